#pragma once
// The registry of every loaded sound and music (shared by identifier with reference counts), the
// sound codecs and the sound drivers with the current one.
#include "engine/core/CodecsManager.h"
#include "engine/core/Singleton.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundDriver.h"

#include <vector>

namespace LLF {

class File;

class SoundSystem : public CodecsManager<Object>, public Singleton<SoundSystem> {
    LLF_OBJECT(SoundSystem, CodecsManager<Object>)
public:
    WString Dump() const override;

    size_t GetDriverCount() const;
    ISoundDriver* GetCurrentDriver() const { return CurrentDriver(); }
    bool RegisterDriver(ISoundDriver* driver);
    bool UnregisterDriver(ISoundDriver* driver);
    ISoundDriver* GetDriverAt(size_t index) const;
    // Makes the driver at that position current without initialising it.
    bool SelectDriver(size_t index);
    // Releases the current driver and forgets it.
    void ReleaseDriver();

    // Loads a sound under `id` (or under the path when `id` is empty). A registered key adds a
    // reference and returns the first object; the other arguments are then ignored. Unmanaged
    // loads are never registered or shared: the caller deletes the object.
    Sound* LoadSound(File& file, const WString& path, bool looped, float volume, float volumeKoeff,
                     const WString& id, bool unmanaged = false);
    Sound* LoadSound(const WString& path, bool looped, float volume, float volumeKoeff, const WString& id,
                     bool unmanaged = false);
    Music* LoadMusic(File& file, const WString& path, bool looped, float volume, float volumeKoeff,
                     const WString& id, bool unmanaged = false);
    Music* LoadMusic(const WString& path, bool looped, float volume, float volumeKoeff, const WString& id,
                     bool unmanaged = false);
    // Drops one reference; the last one destroys the object.
    bool FreeSound(Sound* sound);
    bool FreeMusic(Music* music);
    Sound* FindSound(const WString& id) const;
    Music* FindMusic(const WString& id) const;
    // Destroys everything still registered; unless quiet, first logs the leak list.
    void CleanupEverything(bool quiet);

    // The current driver, readable at any time (also while the program exits); null when none.
    static ISoundDriver* CurrentDriver();
    // Called by a driver that goes away.
    static void ForgetDriver(ISoundDriver* driver);

private:
    friend class Singleton<SoundSystem>;
    SoundSystem() = default;
    ~SoundSystem() override;

    template <typename T>
    T* Load(File& file, const WString& path, bool looped, float volume, float volumeKoeff, const WString& id,
            bool unmanaged);
    template <typename T>
    T* LoadPath(const WString& path, bool looped, float volume, float volumeKoeff, const WString& id,
                bool unmanaged);
    template <typename T> bool Free(T* object);
    template <typename T> T* FindAs(const WString& id) const;

    std::vector<ISoundDriver*> drivers_;
};

} // namespace LLF

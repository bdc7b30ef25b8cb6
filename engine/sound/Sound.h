#pragma once
// Sounds and musics: small records (loop flag, volume, volume factor, a driver handle). Everything
// audible is done by the current sound driver.
#include "engine/core/Object.h"

#include <atomic>
#include <memory>

namespace LLF {

// The driver's record behind a sound or a music. Each driver derives its own; the object owns it.
struct SoundHandle {
    virtual ~SoundHandle() = default;
};

// The members and operations sounds and musics share. Not a class of its own for IsKindOf: a
// sound answers "Sound" and "Object", a music "Music" and "Object".
class AudioObject : public Object {
public:
    AudioObject() = default;
    AudioObject(const AudioObject&) = delete;
    AudioObject& operator=(const AudioObject&) = delete;
    ~AudioObject() override;

    virtual bool IsLooped() const { return looped_.load(); }
    virtual float GetVolume() const { return volume_.load(); }
    virtual SoundHandle* GetHandle() const { return handle_.get(); }
    virtual float GetVolumeKoeff() const { return volumeKoeff_.load(); }
    // Stores the flag and has the current driver apply it.
    virtual void SetLooped(bool looped);
    // Stores the volume clamped to 0..100 and has the current driver apply it.
    virtual void SetVolume(float volume);
    // Takes ownership of the handle (a previous one is deleted without calling a driver).
    virtual void SetHandle(SoundHandle* handle) { handle_.reset(handle); }
    // Only stores; the factor takes effect at the next driver update.
    virtual void SetVolumeKoeff(float koeff) { volumeKoeff_.store(koeff); }

protected:
    virtual void ApplyToDriver() = 0;
    WString DumpAs(const char16_t* kind) const;

    std::atomic<bool> looped_{false};
    std::atomic<float> volume_{100.0f};
    std::atomic<float> volumeKoeff_{100.0f};
    std::unique_ptr<SoundHandle> handle_;
};

class Sound : public AudioObject {
    LLF_OBJECT(Sound, AudioObject)
public:
    ~Sound() override;
    WString Dump() const override { return DumpAs(u"Sound"); }

protected:
    void ApplyToDriver() override;
};

class Music : public AudioObject {
    LLF_OBJECT(Music, AudioObject)
public:
    ~Music() override;
    WString Dump() const override { return DumpAs(u"Music"); }

protected:
    void ApplyToDriver() override;
};

} // namespace LLF

#pragma once
// The audible sound driver on OpenAL Soft, with its codec (decoding by libsndfile). Sounds are
// decoded whole into one buffer each; musics are streamed in chunks through a queue of buffers
// that Update refills. Losing the output device makes playback silent, and Update tries to open
// the default device again from time to time.
#include "engine/core/Singleton.h"
#include "engine/platform/openal/SoundDecoder.h"
#include "engine/sound/SoundCodec.h"
#include "engine/sound/SoundDriver.h"

#include <memory>
#include <string>

namespace LLF {

class SoundDriverOpenAL : public ISoundDriver, public Singleton<SoundDriverOpenAL> {
    LLF_OBJECT(SoundDriverOpenAL, ISoundDriver)
public:
    // Music queue: this many buffers of this length each (one second of audio in all).
    static constexpr int kMusicBuffers = 4;
    static constexpr int kMusicBufferMs = 250;
    // After the device is lost, a new one is tried this often.
    static constexpr uint32_t kReopenIntervalMs = 2000;

    WString Dump() const override;
    bool IsAudible() const override { return true; }
    bool Init(const SoundSettings& settings) override;
    void Release() override;
    void Update() override;
    bool ResumeAll() override;
    bool PauseAll() override;
    bool StopAll() override;
    bool PlaySound(Sound* sound) override;
    bool PlayMusic(Music* music) override;
    void FreeSoundHandle(Sound* sound) override;
    void FreeMusicHandle(Music* music) override;
    bool PauseSound(Sound* sound) override;
    bool ResumeSound(Sound* sound) override;
    bool StopSound(Sound* sound) override;
    bool PauseMusic(Music* music) override;
    bool ResumeMusic(Music* music) override;
    bool StopMusic(Music* music) override;
    void UpdateMusic(Music* music) override;
    void UpdateSound(Sound* sound) override;
    bool IsSoundPlaying(const Sound* sound) const override;
    bool IsMusicPlaying(const Music* music) const override;

    // Used by the codec (from any thread): decode the file and give the object its handle.
    // False with the reason in `error` when the bytes are not a playable sound.
    bool AttachSound(Sound& sound, std::shared_ptr<const SoundBytes> bytes, std::string& error);
    bool AttachMusic(Music& music, std::shared_ptr<const SoundBytes> bytes, std::string& error);

    bool IsInitialized() const;
    // True between the loss of the output device and its successful reopening.
    bool IsDeviceLost() const;
    WString GetDeviceName() const;

    struct Impl;

protected:
    void OnMasterVolumeChanged() override;

private:
    friend class Singleton<SoundDriverOpenAL>;
    SoundDriverOpenAL();
    ~SoundDriverOpenAL() override;

    std::unique_ptr<Impl> impl_;
};

class SoundCodecOpenAL : public SoundCodec, public Singleton<SoundCodecOpenAL> {
    LLF_OBJECT(SoundCodecOpenAL, SoundCodec)
public:
    using SoundCodec::LoadMusic;
    using SoundCodec::LoadSound;
    // Null unless SoundDriverOpenAL is current; GetLastError tells why a file was refused.
    Sound* LoadSound(File& file) override;
    Music* LoadMusic(File& file) override;

private:
    friend class Singleton<SoundCodecOpenAL>;
    SoundCodecOpenAL();
};

} // namespace LLF

#pragma once
// The silent driver: needs no device, accepts every request and produces no sound. Its codec makes
// sounds and musics without handle for any file name while it is the current driver.
#include "engine/core/Singleton.h"
#include "engine/sound/SoundCodec.h"
#include "engine/sound/SoundDriver.h"

namespace LLF {

class SoundDriverSilent : public ISoundDriver, public Singleton<SoundDriverSilent> {
    LLF_OBJECT(SoundDriverSilent, ISoundDriver)
public:
    WString Dump() const override { return u"SoundDriverSilent. Sound API: DUMMY"; }
    bool IsAudible() const override { return false; }
    bool Init(const SoundSettings& settings) override;
    void Release() override;
    void Update() override {}
    bool ResumeAll() override { return true; }
    bool PauseAll() override { return true; }
    bool StopAll() override { return true; }
    bool PlaySound(Sound*) override { return true; }
    bool PlayMusic(Music*) override { return true; }
    void FreeSoundHandle(Sound*) override {}
    void FreeMusicHandle(Music*) override {}
    bool PauseSound(Sound*) override { return true; }
    bool ResumeSound(Sound*) override { return true; }
    bool StopSound(Sound*) override { return true; }
    bool PauseMusic(Music*) override { return true; }
    bool ResumeMusic(Music*) override { return true; }
    bool StopMusic(Music*) override { return true; }
    void UpdateMusic(Music*) override {}
    void UpdateSound(Sound*) override {}

private:
    friend class Singleton<SoundDriverSilent>;
    SoundDriverSilent() = default;
};

class SoundCodecSilent : public SoundCodec, public Singleton<SoundCodecSilent> {
    LLF_OBJECT(SoundCodecSilent, SoundCodec)
public:
    using SoundCodec::LoadMusic;
    using SoundCodec::LoadSound;
    // Any file name: the silent driver plays everything.
    bool CanHandle(const WString&) const override { return true; }
    // A sound without handle, without reading the file, while the silent driver is current.
    Sound* LoadSound(File& file) override;
    Music* LoadMusic(File& file) override;

private:
    friend class Singleton<SoundCodecSilent>;
    SoundCodecSilent();
};

} // namespace LLF

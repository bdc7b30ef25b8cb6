#pragma once
// A sound driver that needs no device and does nothing: every operation succeeds. Tests derive
// from it and override only the calls they want to record.
#include "engine/sound/SoundDriver.h"

namespace LLFTest {

class NullSoundDriver : public LLF::ISoundDriver {
public:
    bool IsAudible() const override { return false; }
    bool Init(const LLF::SoundSettings&) override { return true; }
    void Release() override {}
    void Update() override {}
    bool ResumeAll() override { return true; }
    bool PauseAll() override { return true; }
    bool StopAll() override { return true; }
    bool PlaySound(LLF::Sound*) override { return true; }
    bool PlayMusic(LLF::Music*) override { return true; }
    void FreeSoundHandle(LLF::Sound*) override {}
    void FreeMusicHandle(LLF::Music*) override {}
    bool PauseSound(LLF::Sound*) override { return true; }
    bool ResumeSound(LLF::Sound*) override { return true; }
    bool StopSound(LLF::Sound*) override { return true; }
    bool PauseMusic(LLF::Music*) override { return true; }
    bool ResumeMusic(LLF::Music*) override { return true; }
    bool StopMusic(LLF::Music*) override { return true; }
    void UpdateMusic(LLF::Music*) override {}
    void UpdateSound(LLF::Sound*) override {}
};

} // namespace LLFTest

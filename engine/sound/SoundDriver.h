#pragma once
// The interface every sound driver implements, with the volume arithmetic they share.
#include "engine/core/Application.h"
#include "engine/core/Object.h"

#include <atomic>

namespace LLF {

class Sound;
class Music;

class ISoundDriver : public Object {
    LLF_OBJECT(ISoundDriver, Object)
public:
    ~ISoundDriver() override;

    // False only for the silent driver; the driver choice tries audible drivers first.
    virtual bool IsAudible() const = 0;
    virtual bool Init(const SoundSettings& settings) = 0;
    virtual void Release() = 0;
    // Once per frame from the main loop.
    virtual void Update() = 0;
    // Resumes what PauseAll paused (or restarts what StopAll stopped).
    virtual bool ResumeAll() = 0;
    virtual bool PauseAll() = 0;
    virtual bool StopAll() = 0;
    // Plays from the start (a playing sound restarts).
    virtual bool PlaySound(Sound* sound) = 0;
    virtual bool PlayMusic(Music* music) = 0;
    virtual void FreeSoundHandle(Sound* sound) = 0;
    virtual void FreeMusicHandle(Music* music) = 0;
    virtual bool PauseSound(Sound* sound) = 0;
    // Continues a paused sound; a stopped one starts from the beginning.
    virtual bool ResumeSound(Sound* sound) = 0;
    virtual bool StopSound(Sound* sound) = 0;
    virtual bool PauseMusic(Music* music) = 0;
    // Continues a paused music where it was; a stopped one starts from the beginning; a playing
    // one goes on.
    virtual bool ResumeMusic(Music* music) = 0;
    virtual bool StopMusic(Music* music) = 0;
    // Pushes the loop flag and the computed volume to the output.
    virtual void UpdateMusic(Music* music) = 0;
    virtual void UpdateSound(Sound* sound) = 0;
    // Master volumes, clamped to 0..100; playing objects follow at once.
    virtual void SetMusicVolume(float volume);
    virtual void SetSoundVolume(float volume);
    // volume × koeff × master ÷ 10000: 100 when all three are 100.
    virtual float ComputeMusicVolume(float volume, float koeff) const;
    virtual float ComputeSoundVolume(float volume, float koeff) const;

    // Whether the object is audible right now (playing, not paused, not finished).
    virtual bool IsSoundPlaying(const Sound*) const { return false; }
    virtual bool IsMusicPlaying(const Music*) const { return false; }

    float GetMusicVolume() const { return musicVolume_.load(); }
    float GetSoundVolume() const { return soundVolume_.load(); }
    const SoundSettings& GetSettings() const { return settings_; }

protected:
    // Called after a master volume changed.
    virtual void OnMasterVolumeChanged() {}

    std::atomic<float> musicVolume_{100.0f};
    std::atomic<float> soundVolume_{100.0f};
    SoundSettings settings_;
};

} // namespace LLF

/*
 * Master volumes are clamped and stored atomically, and OnMasterVolumeChanged lets a driver
 * reapply them. The destructor clears the current-driver pointer if it still points here, so later
 * lookups do not reach a destroyed driver.
 */
#include "engine/sound/SoundDriver.h"

#include "engine/sound/SoundSystem.h"

#include <algorithm>

namespace LLF {

namespace {
float ClampVolume(float v) {
    // NaN fails v >= 0 and so becomes 0.
    return v >= 0.0f ? std::min(v, 100.0f) : 0.0f;
}
} // namespace

ISoundDriver::~ISoundDriver() {
    SoundSystem::ForgetDriver(this);
}

void ISoundDriver::SetMusicVolume(float volume) {
    musicVolume_.store(ClampVolume(volume));
    OnMasterVolumeChanged();
}

void ISoundDriver::SetSoundVolume(float volume) {
    soundVolume_.store(ClampVolume(volume));
    OnMasterVolumeChanged();
}

float ISoundDriver::ComputeMusicVolume(float volume, float koeff) const {
    // With all three values at most 100, the result is at most 100. For example, 50 × 100 × 80 /
    // 10000 = 40.
    return volume * koeff * musicVolume_.load() / 10000.0f;
}

float ISoundDriver::ComputeSoundVolume(float volume, float koeff) const {
    return volume * koeff * soundVolume_.load() / 10000.0f;
}

} // namespace LLF

/*
 * Stores the loop flag and volume shared by sounds and musics. Each setter stores the atomic value
 * and then calls ApplyToDriver, which Sound and Music route to the current driver's UpdateSound or
 * UpdateMusic. Their destructors ask the current driver, if there is one, to free the handle
 * before deleting it.
 */
#include "engine/sound/Sound.h"

#include "engine/core/Strings.h"
#include "engine/sound/SoundSystem.h"

#include <algorithm>

namespace LLF {

AudioObject::~AudioObject() = default;

void AudioObject::SetLooped(bool looped) {
    looped_.store(looped);
    ApplyToDriver();
}

void AudioObject::SetVolume(float volume) {
    // The negated comparison also catches NaN, which fails every comparison. With the cap below,
    // 150 stores 100 and -3 stores 0.
    if (!(volume >= 0.0f)) // also NaN
        volume = 0.0f;
    volume_.store(std::min(volume, 100.0f));
    ApplyToDriver();
}

WString AudioObject::DumpAs(const char16_t* kind) const {
    return WString(kind) + u": Looped - " + (IsLooped() ? u"yes" : u"no") + u" Volume - " +
           WFormat("%g", double(GetVolume())) + u" Handle - " +
           WFormat("%p", static_cast<void*>(handle_.get()));
}

void Sound::ApplyToDriver() {
    if (ISoundDriver* driver = SoundSystem::CurrentDriver())
        driver->UpdateSound(this);
}

void Music::ApplyToDriver() {
    if (ISoundDriver* driver = SoundSystem::CurrentDriver())
        driver->UpdateMusic(this);
}

// With no current driver nothing is called: the handle record detaches itself from the driver
// that made it when it is deleted.
Sound::~Sound() {
    if (!handle_)
        return;
    if (ISoundDriver* driver = SoundSystem::CurrentDriver())
        driver->FreeSoundHandle(this);
    handle_.reset();
}

Music::~Music() {
    if (!handle_)
        return;
    if (ISoundDriver* driver = SoundSystem::CurrentDriver())
        driver->FreeMusicHandle(this);
    handle_.reset();
}

} // namespace LLF

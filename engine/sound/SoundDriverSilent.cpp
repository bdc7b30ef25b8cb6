/*
 * The silent driver only records its settings and logs on Init and Release. Its codec builds
 * handle-less sounds and musics without reading the file, but only while the silent driver is
 * current. Under another driver it returns null with an empty last error, and SoundSystem goes on
 * to the next codec.
 */
#include "engine/sound/SoundDriverSilent.h"

#include "engine/core/Log.h"
#include "engine/sound/SoundSystem.h"

namespace LLF {

bool SoundDriverSilent::Init(const SoundSettings& settings) {
    settings_ = settings;
    Log::GetInstance().PrintLine(
        u"SoundDriverSilent initialized successfully. Application sound output is disabled.");
    return true;
}

void SoundDriverSilent::Release() {
    Log::GetInstance().PrintLine(u"SoundDriverSilent destroyed successfully.");
}

SoundCodecSilent::SoundCodecSilent() {
    author_ = u"Quillfen Games, 2007";
    version_ = u"1.0";
    description_ = u"Sound codecs for SoundDriverSilent";
    shortDescription_ = u"Silent sound codecs";
    extensions_ = u"anything! This will be ignored because of overloaded check function.";
}

namespace {
bool SilentIsCurrent() {
    ISoundDriver* driver = SoundSystem::CurrentDriver();
    return driver && driver->IsKindOf("SoundDriverSilent");
}
} // namespace

Sound* SoundCodecSilent::LoadSound(File&) {
    // Clearing the error first makes a null return carry no reason, so SoundSystem's load adds no
    // "Reason" line for this codec.
    SetLastError({});
    return SilentIsCurrent() ? new Sound : nullptr;
}

Music* SoundCodecSilent::LoadMusic(File&) {
    SetLastError({});
    return SilentIsCurrent() ? new Music : nullptr;
}

} // namespace LLF

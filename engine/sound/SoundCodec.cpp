/*
 * The base file loads return null. The path loads open the file for reading, log when that fails,
 * and pass the file to the file-based virtual, so a derived codec needs to override only the file
 * forms. The last error is one thread-local string shared by every codec on that thread.
 */
#include "engine/sound/SoundCodec.h"

#include "engine/core/File.h"
#include "engine/core/Log.h"

namespace LLF {

namespace {
// Keeping one string per thread stops loads on different threads from overwriting each other's
// reasons.
thread_local WString t_lastError;
} // namespace

SoundCodec::SoundCodec() {
    description_ = u"Abstract SoundCodec class";
    shortDescription_ = u"SoundCodec class";
}

Sound* SoundCodec::LoadSound(File&) {
    return nullptr;
}
Music* SoundCodec::LoadMusic(File&) {
    return nullptr;
}

Sound* SoundCodec::LoadSound(const WString& path) {
    File file;
    if (!file.OpenExisting(path, FileOperations::Read)) {
        Log::GetInstance().PrintLine(u"Can't open sound file " + path);
        return nullptr;
    }
    return LoadSound(file);
}

Music* SoundCodec::LoadMusic(const WString& path) {
    File file;
    if (!file.OpenExisting(path, FileOperations::Read)) {
        Log::GetInstance().PrintLine(u"Can't open music file " + path);
        return nullptr;
    }
    return LoadMusic(file);
}

WString SoundCodec::GetLastError() const {
    return t_lastError;
}
void SoundCodec::SetLastError(const WString& error) {
    t_lastError = error;
}

} // namespace LLF

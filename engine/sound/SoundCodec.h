#pragma once
// Base of the sound codecs: each one makes sounds and musics for its own driver only.
#include "engine/core/Codec.h"
#include "engine/sound/Sound.h"

namespace LLF {

class File;

class SoundCodec : public ICodec {
    LLF_OBJECT(SoundCodec, ICodec)
public:
    SoundCodec();

    // A new sound (owned by the caller) or null.
    [[nodiscard]] virtual Sound* LoadSound(File& file);
    // Opens the file for reading, loads and closes it; logs "Can't open sound file ..." on failure.
    [[nodiscard]] virtual Sound* LoadSound(const WString& path);
    [[nodiscard]] virtual Music* LoadMusic(File& file);
    [[nodiscard]] virtual Music* LoadMusic(const WString& path);
    // Why the last load on the calling thread returned null (empty when the codec simply does
    // not apply, e.g. another driver is current).
    WString GetLastError() const override;

protected:
    static void SetLastError(const WString& error);
};

} // namespace LLF

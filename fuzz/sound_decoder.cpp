// Sound files from outside: the decoder (libsndfile reading from memory) as the sound codec uses
// it, whole, and as the music streaming uses it, in chunks with a rewind for a loop.
#include "engine/platform/openal/SoundDecoder.h"

#include <cstddef>
#include <cstdint>

// libsndfile 1.2.0 leaks libvorbis's header record when an Ogg file breaks off inside its headers.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:vorbis_info_init\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<LLF::SoundBytes>(data, data + size);
    std::vector<int16_t> pcm;
    int rate = 0;
    std::string error;
    LLF::DecodeSound(bytes, pcm, rate, error, 5.0);

    LLF::SoundDecoder decoder;
    if (!decoder.Open(bytes, error))
        return 0;
    std::vector<int16_t> chunk(2 * 2048);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 32 && decoder.ReadStereo16(chunk.data(), 2048) > 0; ++i) {
        }
        if (!decoder.Rewind())
            break;
    }
    return 0;
}

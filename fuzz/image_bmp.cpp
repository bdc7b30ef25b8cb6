// Feeds arbitrary bytes to the bmp decoder. Whatever it accepts must survive a save and reload
// (24-bit: colour only).
#include "engine/graphics/codecs/CodecBmp.h"
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& codec = LLF::CodecBmp::GetInstance();
    if (auto image = ImageFuzz::Decode(codec, data, size))
        ImageFuzz::CheckRoundTrip(codec, *image, 3);
    return 0;
}

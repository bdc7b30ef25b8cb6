// Feeds arbitrary bytes to the gif decoder (reading only): what it accepts is an opaque picture.
#include "engine/graphics/codecs/CodecGif.h"
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = ImageFuzz::Decode(LLF::CodecGif::GetInstance(), data, size);
    if (image && image->GetFormat() != LLF::IMGFORMAT_R8G8B8X8)
        __builtin_trap();
    return 0;
}

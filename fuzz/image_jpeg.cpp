// Feeds arbitrary bytes to the jpeg decoder. Encoding what it accepts must work (small pictures
// only, to keep the runs fast; JPEG is lossy, so the pixels are not compared).
#include "engine/graphics/codecs/CodecJpg.h"
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& codec = LLF::CodecJpg::GetInstance();
    auto image = ImageFuzz::Decode(codec, data, size);
    if (image && image->GetWidth() * image->GetHeight() <= 256 * 256) {
        std::vector<uint8_t> encoded;
        LLF::WString error;
        if (!codec.Encode(*image, u"fuzz", encoded, error) || encoded.size() < 4)
            __builtin_trap();
    }
    return 0;
}

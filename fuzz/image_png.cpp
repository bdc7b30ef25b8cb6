// Feeds arbitrary bytes to the png decoder. Whatever it accepts must survive a save and reload unchanged.
#include "engine/graphics/codecs/CodecPng.h"
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& codec = LLF::CodecPng::GetInstance();
    const std::vector<uint8_t> input = ImageFuzz::WithFixedCrcs(data, size);
    if (auto image = ImageFuzz::Decode(codec, input.data(), input.size()))
        ImageFuzz::CheckRoundTrip(codec, *image, image->GetFormat() == LLF::IMGFORMAT_R8G8B8A8 ? 4 : 3);
    return 0;
}

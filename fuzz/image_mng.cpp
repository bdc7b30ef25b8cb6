// Feeds arbitrary bytes (with chunk CRCs made valid) to the mng decoder.
#include "engine/graphics/codecs/CodecMng.h"
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> input = ImageFuzz::WithFixedCrcs(data, size);
    ImageFuzz::Decode(LLF::CodecMng::GetInstance(), input.data(), input.size());
    return 0;
}

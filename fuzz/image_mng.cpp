// Feeds arbitrary bytes to the mng decoder.
#include "engine/core/File.h"
#include "engine/graphics/codecs/CodecMng.h"

#include <cstring>
#include <vector>

#include <memory>
#include <zlib.h>

using namespace LLF;

// Mutations nearly always break a chunk's CRC, which stops the decoder at the first chunk; the
// CRCs of whole chunks are rewritten so that the chunk contents get exercised (CRC failures
// themselves are covered by the unit tests).
static std::vector<uint8_t> WithFixedCrcs(const uint8_t* data, size_t size) {
    std::vector<uint8_t> b(data, data + size);
    size_t pos = 8;
    while (pos + 12 <= b.size()) {
        uint32_t len =
            uint32_t(b[pos]) << 24 | uint32_t(b[pos + 1]) << 16 | uint32_t(b[pos + 2]) << 8 | b[pos + 3];
        if (len > b.size() - pos - 12)
            break;
        uint32_t crc = uint32_t(crc32(0, b.data() + pos + 4, uInt(len + 4)));
        for (int i = 0; i < 4; ++i)
            b[pos + 8 + len + i] = uint8_t(crc >> (24 - 8 * i));
        pos += size_t(len) + 12;
    }
    return b;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keep single inputs fast: pictures above 4 Mi pixels are refused like absurd ones.
    static const bool limited = (SetMaxImagePixels(uint64_t(1) << 22), true);
    (void)limited;
    const std::vector<uint8_t> input = WithFixedCrcs(data, size);
    File file;
    if (!file.OpenMemory(input.data(), input.size(), FILEOPS_READ))
        return 0;
    WString error;
    std::unique_ptr<Image> image(CodecMng::GetInstance().Load(file, error));
    if (!image) {
        if (error.empty())
            __builtin_trap(); // every refusal has a reason
        return 0;
    }
    if (image->GetByteSize() != size_t(image->GetWidth()) * image->GetHeight() * 4)
        __builtin_trap();

    return 0;
}

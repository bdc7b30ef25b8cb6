// Feeds arbitrary bytes to the png decoder. Whatever it accepts must survive a save and reload unchanged.
#include "engine/core/File.h"
#include "engine/graphics/codecs/CodecPng.h"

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
    std::unique_ptr<Image> image(CodecPng::GetInstance().Load(file, error));
    if (!image) {
        if (error.empty())
            __builtin_trap(); // every refusal has a reason
        return 0;
    }
    if (image->GetByteSize() != size_t(image->GetWidth()) * image->GetHeight() * 4)
        __builtin_trap();
    // What was decoded encodes and decodes back to the same pixels.
    std::vector<uint8_t> encoded;
    if (!CodecPng::GetInstance().Encode(*image, u"fuzz", encoded, error))
        __builtin_trap();
    File again;
    if (!again.OpenMemory(encoded.data(), encoded.size(), FILEOPS_READ))
        __builtin_trap();
    std::unique_ptr<Image> back(CodecPng::GetInstance().Load(again, error));
    if (!back || back->GetWidth() != image->GetWidth() || back->GetHeight() != image->GetHeight())
        __builtin_trap();
    const size_t pixels = size_t(image->GetWidth()) * image->GetHeight();
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* a = image->GetPixels() + i * 4;
        const uint8_t* b = back->GetPixels() + i * 4;
        if (std::memcmp(a, b, image->GetFormat() == IMGFORMAT_R8G8B8A8 ? 4 : 3) != 0)
            __builtin_trap();
    }
    return 0;
}

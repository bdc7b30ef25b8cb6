#pragma once
// What every image-codec fuzz target shares: the size limit, decoding arbitrary bytes through a
// codec, and the checks every decoded picture must pass.
#include "engine/core/File.h"
#include "engine/graphics/ImageCodec.h"

#include <cstring>
#include <memory>
#include <vector>
#include <zlib.h>

namespace ImageFuzz {

// Decodes `data` with `codec`. Null when refused; a refusal without a reason, or a picture whose
// buffer does not match its size, stops the run.
inline std::unique_ptr<LLF::Image> Decode(LLF::ImageCodec& codec, const uint8_t* data, size_t size) {
    // Keep single inputs fast: pictures above 4 Mi pixels are refused like absurd ones.
    static const bool limited = (LLF::SetMaxImagePixels(uint64_t(1) << 22), true);
    (void)limited;
    LLF::File file;
    if (!file.OpenMemory(data, size, LLF::FileOperations::Read))
        return nullptr;
    LLF::WString error;
    std::unique_ptr<LLF::Image> image(codec.Load(file, error));
    if (!image) {
        if (error.empty())
            __builtin_trap(); // every refusal has a reason
        return nullptr;
    }
    if (image->GetByteSize() != size_t(image->GetWidth()) * image->GetHeight() * 4)
        __builtin_trap();
    return image;
}

// What was decoded encodes and decodes back to the same pixels (the first `bytesPerPixel` bytes
// of each pixel are compared).
inline void CheckRoundTrip(LLF::ImageCodec& codec, const LLF::Image& image, size_t bytesPerPixel) {
    LLF::WString error;
    std::vector<uint8_t> encoded;
    if (!codec.Encode(image, u"fuzz", encoded, error))
        __builtin_trap();
    LLF::File again;
    if (!again.OpenMemory(encoded.data(), encoded.size(), LLF::FileOperations::Read))
        __builtin_trap();
    std::unique_ptr<LLF::Image> back(codec.Load(again, error));
    if (!back || back->GetWidth() != image.GetWidth() || back->GetHeight() != image.GetHeight())
        __builtin_trap();
    const size_t pixels = size_t(image.GetWidth()) * image.GetHeight();
    for (size_t i = 0; i < pixels; ++i)
        if (std::memcmp(image.GetPixels() + i * 4, back->GetPixels() + i * 4, bytesPerPixel) != 0)
            __builtin_trap();
}

// Mutations nearly always break a chunk's CRC, which stops PNG and MNG decoders at the first chunk;
// the CRCs of whole chunks after the 8-byte signature are rewritten so that chunk contents get
// exercised (CRC failures themselves are covered by the unit tests).
inline std::vector<uint8_t> WithFixedCrcs(const uint8_t* data, size_t size) {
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

} // namespace ImageFuzz

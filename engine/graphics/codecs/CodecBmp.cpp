/*
 * Reads and writes Windows bitmaps over byte buffers passed in by the ImageCodec base. Decode
 * checks the file header and the info header, and accepts only uncompressed 24- or 32-bit
 * bottom-up pixels, or 32-bit bitfields whose masks match the plain layout. It then copies each
 * row into a new image, turning the stored blue-green-red order into red-green-blue. EncodeImage
 * always writes a 24-bit file with a 40-byte info header and drops the fourth byte of each pixel.
 * The little-endian helpers read and write header fields byte by byte, whatever the host byte
 * order.
 */
#include "engine/graphics/codecs/CodecBmp.h"

#include "engine/core/File.h"

#include <cstring>

namespace LLF {

namespace {

// Two signature bytes, the file size, two reserved words and the pixel offset at byte 10; the info
// header begins right after.
constexpr size_t kFileHeaderSize = 14;

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Bytes of one stored row: rows are padded to a multiple of 4 bytes.
uint64_t RowBytes(uint64_t width, unsigned bitCount) {
    // Rounds the bits up to whole 32-bit words: width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes, 3 of them padding.
    return (width * bitCount + 31) / 32 * 4;
}

} // namespace

CodecBmp::CodecBmp() {
    author_ = u"Quillfen Games, 2007";
    version_ = u"1.0";
    description_ = u"Image codec for Windows BMP image files.";
    shortDescription_ = u"BMP image codec";
    extensions_ = u"bmp";
}

bool CodecBmp::CheckSignature(File& file) {
    return PeekSignature(file, {"BM"});
}

Image* CodecBmp::Decode(const uint8_t* data, size_t size, const WString& name, WString& error) {
    if (size < 2 || data[0] != 'B' || data[1] != 'M') {
        error = u"Not a valid bmp file. Filename: " + name;
        return nullptr;
    }
    // Four more bytes are needed to read the info header's size, which decides how much header
    // follows.
    if (size < kFileHeaderSize + 4) {
        error = u"Unknown bitmap file format. Filename: " + name;
        return nullptr;
    }
    const uint32_t pixelOffset = U32(data + 10);
    const uint32_t infoSize = U32(data + kFileHeaderSize);
    // Only these three info header sizes are read; width, height, bit count and compression sit at
    // the same offsets in each.
    if (infoSize != 40 && infoSize != 108 && infoSize != 124) {
        error = u"Unknown bitmap file format. Filename: " + name;
        return nullptr;
    }
    if (size < kFileHeaderSize + infoSize) {
        error = u"The bmp file is too short for its header. Filename: " + name;
        return nullptr;
    }
    const uint8_t* info = data + kFileHeaderSize;
    const int32_t width = int32_t(U32(info + 4));
    const int32_t height = int32_t(U32(info + 8));
    const unsigned bitCount = U16(info + 14);
    const uint32_t compression = U32(info + 16);
    size_t headersEnd = kFileHeaderSize + infoSize;

    // BI_BITFIELDS with the standard byte masks is the plain layout in other words (many programs
    // write 32-bit files so); any other mask set is a real conversion and is refused.
    bool plainFields = false;
    if (compression == 3 && bitCount == 32) {
        const uint8_t* masks = info + 40;
        // With the 40-byte header the three colour masks follow it as 12 extra bytes that push the
        // pixel data back, and there is no alpha mask. The larger headers carry the masks inside,
        // with the alpha mask 12 bytes after the red one.
        if (infoSize == 40) {
            if (size < headersEnd + 12) {
                error = u"The bmp file is too short for its header. Filename: " + name;
                return nullptr;
            }
            masks = data + headersEnd;
            headersEnd += 12;
        }
        const uint32_t alphaMask = infoSize == 40 ? 0xFF000000u : U32(masks + 12);
        plainFields = U32(masks) == 0x00FF0000u && U32(masks + 4) == 0x0000FF00u &&
                      U32(masks + 8) == 0x000000FFu && (alphaMask == 0xFF000000u || alphaMask == 0);
    }
    if (compression != 0 && !plainFields) {
        error = u"Compressed BMP files are not supported. Filename: " + name;
        return nullptr;
    }
    if (bitCount != 24 && bitCount != 32) {
        error = u"Only 24 and 32 bit bmp files supported. Filename: " + name;
        return nullptr;
    }
    if (height < 0) {
        error = u"Top-down bmp files are not supported. Filename: " + name;
        return nullptr;
    }
    if (width <= 0 || height == 0) {
        error = u"The bmp file has an empty image size. Filename: " + name;
        return nullptr;
    }
    WString sizeError;
    if (!CheckImageSize(uint64_t(width), uint64_t(height), &sizeError)) {
        error = sizeError + u" Filename: " + name;
        return nullptr;
    }
    // Pixel data starts at the offset of the file header; writers that leave it zero (or point
    // into the headers) mean "right after the headers".
    const uint64_t offset = pixelOffset >= headersEnd ? pixelOffset : headersEnd;
    const unsigned bytesPP = bitCount / 8;
    const uint64_t stride = RowBytes(uint64_t(width), bitCount);
    // The last row's padding may be missing; everything else must be there.
    const uint64_t needed = offset + stride * uint64_t(height - 1) + uint64_t(width) * bytesPP;
    if (needed > size) {
        error = u"The bmp file is too short for its image size. Filename: " + name;
        return nullptr;
    }

    // Held in a unique_ptr so each early return below frees it.
    auto image = std::make_unique<Image>();
    // 24-bit files get the format whose fourth byte is unused; 32-bit files keep their stored
    // fourth byte as alpha.
    if (!image->CreateUninitialized(unsigned(width), unsigned(height),
                                    bitCount == 24 ? IMGFORMAT_R8G8B8X8 : IMGFORMAT_R8G8B8A8)) {
        error = u"Can't create the image. Filename: " + name;
        return nullptr;
    }
    // File rows are bottom-up, like the canvas.
    for (int32_t r = 0; r < height; ++r) {
        // Row r starts at offset + r * stride, so each row's padding is skipped.
        const uint8_t* s = data + offset + uint64_t(r) * stride;
        uint8_t* d = image->GetBufferRow(unsigned(r));
        if (bitCount == 24) {
            for (int32_t x = 0; x < width; ++x, s += 3, d += 4) {
                // The file stores blue, green, red; the canvas takes red first.
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = 255;
            }
        } else {
            for (int32_t x = 0; x < width; ++x, s += 4, d += 4) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = s[3];
            }
        }
    }
    return image.release();
}

bool CodecBmp::EncodeImage(const Image& image, const WString& name, std::vector<uint8_t>& out,
                           WString& error) {
    const unsigned width = image.GetWidth(), height = image.GetHeight();
    const uint64_t stride = RowBytes(width, 24);
    // 54 is the 14-byte file header plus the 40-byte info header; 1000x1000 pixels need a stride
    // of 3000 and 3,000,054 bytes in all.
    const uint64_t fileSize = 54 + stride * height;
    // The file size field is 32 bits, so a larger file can't be described.
    if (fileSize > 0xFFFFFFFFu) {
        error = u"The image is too large for a bmp file. Filename: " + name;
        return false;
    }
    // The zero fill leaves the reserved words, compression, image size, palette counts and row
    // padding at zero.
    out.assign(size_t(fileSize), 0);
    uint8_t* h = out.data();
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, uint32_t(fileSize));
    Put32(h + 10, 54); // pixel data offset; the reserved words stay zero
    uint8_t* info = h + kFileHeaderSize;
    Put32(info, 40);
    Put32(info + 4, width);
    Put32(info + 8, height); // positive: bottom-up rows
    Put16(info + 12, 1);     // planes
    Put16(info + 14, 24);    // bits per pixel
    // compression 0 and image size 0 (allowed for uncompressed files) stay zero
    Put32(info + 24, 72); // horizontal resolution
    Put32(info + 28, 72); // vertical resolution
    for (unsigned r = 0; r < height; ++r) {
        const uint8_t* s = image.GetBufferRow(r);
        // Rows are copied in buffer order, the same bottom-up order the file uses; each four-byte
        // pixel gives its first three bytes, reordered to blue, green, red.
        uint8_t* d = h + 54 + r * stride;
        for (unsigned x = 0; x < width; ++x, s += 4, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return true;
}

} // namespace LLF

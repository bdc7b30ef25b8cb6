#include "engine/graphics/codecs/CodecPng.h"

#include "engine/core/File.h"
#include "engine/core/Strings.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace LLF {

namespace {

// State shared with libpng's callbacks. libpng reports errors by calling PngError, which keeps
// the message and jumps back to the setjmp of the decoding or encoding function; nothing throws
// through the library.
struct PngIo {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    std::vector<uint8_t>* out = nullptr;
    char message[160] = {};
};

void PngError(png_structp png, png_const_charp msg) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    if (io)
        std::snprintf(io->message, sizeof io->message, "%s", msg ? msg : "");
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep buffer, size_t count) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (count > io->size - io->pos)
        png_error(png, "the file is truncated");
    std::memcpy(buffer, io->data + io->pos, count);
    io->pos += count;
}

void PngWrite(png_structp png, png_bytep buffer, size_t count) noexcept {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    bool ok = true;
    try {
        io->out->insert(io->out->end(), buffer, buffer + count);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        png_error(png, "out of memory");
}

void PngFlush(png_structp) {}

enum class Step { Ok, LibraryError, TooLarge };

// Ancillary chunks that do not change the decoded pixels (gAMA, sRGB and tRNS do and are kept).
const png_byte kSkippedChunks[] = "bKGD\0cHRM\0eXIf\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0"
                                  "sTER\0tEXt\0tIME\0zTXt";

// Everything between setjmp and the end lives in the caller's frame (`image`, `rows`), so a jump
// out of libpng skips no destructor.
Step ReadPng(png_structp png, png_infop info, PngIo& io, Image& image, std::vector<png_bytep>& rows,
             WString& sizeError) {
    if (setjmp(png_jmpbuf(png)))
        return Step::LibraryError;
    png_set_read_fn(png, &io, PngRead);
    // Only the chunks that change pixels are read; text, profiles and the like are skipped
    // unread, and no ancillary chunk may ask for more memory than the file itself holds.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, int(sizeof kSkippedChunks / 5));
    png_set_chunk_malloc_max(png, std::min<png_alloc_size_t>(io.size + 1, 8000000));
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (!CheckImageSize(width, height, &sizeError))
        return Step::TooLarge;

    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png); // palette -> RGB, grey below 8 bits -> 8 bits, transparency -> alpha
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    double gamma = 0;
    if (png_get_gAMA(png, info, &gamma))
        png_set_gamma(png, PNG_DEFAULT_sRGB, gamma);
    if (!hasAlpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "unexpected row size after the transformations");

    if (!image.CreateUninitialized(width, height, hasAlpha ? IMGFORMAT_R8G8B8A8 : IMGFORMAT_R8G8B8X8))
        png_error(png, "can't create the image");
    rows.resize(height); // may throw: we are in our own frame here, not inside libpng
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.GetRow(y); // picture rows top-down into the bottom-up buffer
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return Step::Ok;
}

Step WritePng(png_structp png, png_infop info, PngIo& io, const Image& image, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png)))
        return Step::LibraryError;
    png_set_write_fn(png, &io, PngWrite, PngFlush);
    const bool alpha = image.GetFormat() == IMGFORMAT_R8G8B8A8;
    png_set_IHDR(png, info, image.GetWidth(), image.GetHeight(), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // None, Sub and Up only: libpng undoes Average and Paeth one byte at a time. Without them the
    // scene pictures decode about 15% faster, and the files come out no bigger.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
    png_write_info(png, info);
    if (!alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER); // drops the ignored fourth byte
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return Step::Ok;
}

WString LibraryFailure(const WString& name, const PngIo& io) {
    WString text = u"Exception caught inside of PNGLib. Filename: " + name;
    if (io.message[0])
        text += u" (" + W(io.message) + u")";
    return text;
}

} // namespace

CodecPng::CodecPng() {
    author_ = u"Quillfen Games, 2007";
    version_ = u"1.0";
    description_ = u"Image codec for PNG image files.";
    shortDescription_ = u"PNG image codec";
    extensions_ = u"png";
}

const char* CodecPng::LibraryName() const {
    return "PNGLib";
}

bool CodecPng::CheckSignature(File& file) {
    return PeekSignature(file, {"\x89PNG\r\n\x1A\n"});
}

Image* CodecPng::Decode(const uint8_t* data, size_t size, const WString& name, WString& error) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = u"Not a valid png file. Filename: " + name;
        return nullptr;
    }
    PngIo io;
    io.data = data;
    io.size = size;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, PngError, PngWarning);
    if (!png) {
        error = u"Can't create read struct png_structp. Filename: " + name;
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = u"Can't create structure with file information png_infop. Filename: " + name;
        return nullptr;
    }
    auto image = std::make_unique<Image>();
    std::vector<png_bytep> rows;
    WString sizeError;
    Step step = ReadPng(png, info, io, *image, rows, sizeError);
    png_destroy_read_struct(&png, &info, nullptr);
    switch (step) {
    case Step::Ok:
        return image.release();
    case Step::TooLarge:
        error = sizeError + u" Filename: " + name;
        return nullptr;
    case Step::LibraryError:
        break;
    }
    error = LibraryFailure(name, io);
    return nullptr;
}

bool CodecPng::EncodeImage(const Image& image, const WString& name, std::vector<uint8_t>& out,
                           WString& error) {
    PngIo io;
    io.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, PngError, PngWarning);
    if (!png) {
        error = u"Can't create write struct png_structp. Filename: " + name;
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = u"Can't create structure with file information png_infop. Filename: " + name;
        return false;
    }
    std::vector<png_bytep> rows(image.GetHeight());
    for (unsigned y = 0; y < image.GetHeight(); ++y)
        rows[y] = const_cast<png_bytep>(image.GetRow(y)); // top of the picture first
    Step step = WritePng(png, info, io, image, rows);
    png_destroy_write_struct(&png, &info);
    if (step != Step::Ok) {
        error = LibraryFailure(name, io);
        return false;
    }
    return true;
}

} // namespace LLF

/*
 * Reference decoders built directly on libpng and libjpeg, plus two shell helpers, let the image
 * tests check the engine's codecs against an independent decode and find out whether an outside
 * tool is installed. Both decoders return tightly packed RGBA, four bytes per pixel, top row
 * first, with alpha 255 where the file carries none. HaveProgram is built on RunCommand and reads
 * only its exit status.
 */
#include "tests/engine/graphics/GraphicsTestSupport.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

namespace GfxTest {

namespace {

// Only trivially destructible locals live here: libpng may jump out of png_read_png.
bool ReadPngPlain(FILE* f, std::vector<uint8_t>& out, unsigned& width, unsigned& height) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when libpng reports an error by jumping back here; both structs are
    // then freed, and false tells LibpngDecode to discard whatever was already written to out.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    // After these transforms each row holds 8-bit samples with 3 channels (RGB) or 4 (RGBA):
    // palettes and low-bit grey expand, transparency becomes alpha, 16-bit samples drop to 8 and
    // grey widens to RGB.
    png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_GRAY_TO_RGB,
                 nullptr);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    const unsigned channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    // Example: a 3 by 2 image needs 3 * 2 * 4 = 24 bytes; the size_t cast makes the product in
    // size_t rather than unsigned.
    out.resize(size_t(width) * height * 4);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            uint8_t* d = &out[(size_t(y) * width + x) * 4];
            // channels is the source pixel step, so an RGB row is read 3 bytes apart while the
            // output always steps 4.
            const png_byte* s = rows[y] + size_t(x) * channels;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = channels == 4 ? s[3] : 255;
        }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

std::vector<uint8_t> LibpngDecode(const std::string& path, unsigned& width, unsigned& height) {
    std::vector<uint8_t> out;
    // Zeroed first, so a file that cannot be opened gives an empty vector and a 0 by 0 size.
    width = height = 0;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        if (!ReadPngPlain(f, out, width, height))
            out.clear();
        std::fclose(f);
    }
    return out;
}

std::vector<uint8_t> LibjpegDecode(const std::string& path, unsigned& width, unsigned& height) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err); // valid fixtures only: the default handler exits on errors
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // Asking for RGB makes greyscale JPEGs come out as three samples per pixel too, which matches
    // the width * 3 row buffer.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    width = cinfo.output_width;
    height = cinfo.output_height;
    std::vector<uint8_t> row(size_t(width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        for (unsigned x = 0; x < width; ++x)
            out.insert(out.end(), {row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255});
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return out;
}

std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        if (status)
            *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    // pclose gives the command's wait status, which is 0 only when it exited normally with code 0;
    // -1 above marks a popen failure instead.
    int rc = pclose(p);
    if (status)
        *status = rc;
    return out;
}

bool HaveProgram(const std::string& name) {
    int status = 0;
    // Both output streams of the command -v lookup are discarded, so only its status answers the
    // question.
    RunCommand("command -v " + name + " >/dev/null 2>&1", &status);
    return status == 0;
}

} // namespace GfxTest

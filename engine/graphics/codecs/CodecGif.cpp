/*
 * Decodes the first frame of a GIF from a memory buffer with giflib, which pulls bytes through a
 * read callback over a cursor struct. A unique_ptr deleter closes the giflib handle on every
 * return. Decode fills a canvas of the logical screen size with the background colour, then walks
 * the record stream. Extension records only update the pending animation delay, and each image
 * record is decoded line by line through a 256-entry palette into its rectangle. Encoding always
 * fails with an error text.
 */
#include "engine/graphics/codecs/CodecGif.h"

#include "engine/core/File.h"
#include "engine/core/Strings.h"

#include <gif_lib.h>

#include <cstring>

namespace LLF {

namespace {

// The cursor that GifRead advances; pos never passes size.
struct GifInput {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// giflib's read callback; a short count tells giflib the file ended early.
int GifRead(GifFileType* gif, GifByteType* out, int count) {
    auto* in = static_cast<GifInput*>(gif->UserData);
    if (count <= 0)
        return 0;
    // Clamped to the bytes left: with 10 left and count 16, it copies 10 and returns 10.
    size_t n = std::min(size_t(count), in->size - in->pos);
    if (n)
        std::memcpy(out, in->data + in->pos, n);
    in->pos += n;
    return int(n);
}

// Deleter for the unique_ptr; the error code from closing is ignored.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

// Colour of each index through a colour map; indices the map does not have are black.
void BuildPalette(const ColorMapObject* map, uint32_t palette[256]) {
    // All 256 entries are filled because a line's index bytes can reach 255 whatever the map's
    // colour count.
    for (int i = 0; i < 256; ++i) {
        uint8_t px[4] = {0, 0, 0, 255};
        if (i < map->ColorCount) {
            px[0] = map->Colors[i].Red;
            px[1] = map->Colors[i].Green;
            px[2] = map->Colors[i].Blue;
        }
        // Copied in red, green, blue, alpha memory order, so one 32-bit store puts a pixel in the
        // image's byte layout.
        std::memcpy(&palette[i], px, 4);
    }
}

} // namespace

CodecGif::CodecGif() {
    author_ = u"Quillfen Games, 2007";
    version_ = u"1.0";
    description_ = u"Image codec for GIF image files.";
    shortDescription_ = u"GIF image codec";
    extensions_ = u"gif";
}

const char* CodecGif::LibraryName() const {
    return "GIFLib";
}

bool CodecGif::CheckSignature(File& file) {
    return PeekSignature(file, {"GIF87a", "GIF89a"});
}

// The picture is the first frame of the file: image records are drawn in order, each at its
// place through its own colour map (or the global one), until one that an animation delay
// follows. A still file made of several tiles is thus drawn whole, an animation gives its first
// frame. Pixels outside every record keep the background colour; the result is opaque, format 0.
Image* CodecGif::Decode(const uint8_t* data, size_t size, const WString& name, WString& error) {
    // Sets the error text and yields nullptr, so each failure is written as return fail(...); the
    // unique_ptrs then free the handle and the image.
    auto fail = [&](const char* step) {
        error = u"Can't open gif file. " + W(step) + u" Filename: " + name;
        return nullptr;
    };
    GifInput input{data, size, 0};
    int openError = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, GifRead, &openError));
    if (!gif)
        return fail("DGifOpen failed.");
    const int screenW = gif->SWidth, screenH = gif->SHeight;
    if (screenW <= 0 || screenH <= 0)
        return fail("The logical screen is empty, aborted.");
    WString sizeError;
    // Checked before any pixel memory is allocated.
    if (!CheckImageSize(uint64_t(screenW), uint64_t(screenH), &sizeError)) {
        error = u"Can't open gif file. " + sizeError + u" Filename: " + name;
        return nullptr;
    }
    auto image = std::make_unique<Image>();
    if (!image->CreateUninitialized(unsigned(screenW), unsigned(screenH), IMGFORMAT_R8G8B8X8))
        return fail("Can't create the image.");
    Color background(0, 0, 0, 255);
    // A missing global map or an out-of-range background index leaves the fill black.
    if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
        background = Color(c.Red, c.Green, c.Blue, 255);
    }
    image->Fill(background);

    // One line buffer of screen width serves every record, since each record is checked to fit
    // inside the screen.
    std::vector<GifPixelType> line(static_cast<size_t>(screenW));
    uint32_t palette[256];
    int images = 0;
    int delay = 0; // of the graphic control block before the next image
    bool done = false;
    while (!done) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return fail("DGifGetRecordType failed.");
        switch (record) {
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
                return fail("DGifGetImageDesc failed.");
            const GifImageDesc& desc = gif->Image;
            // Widened to 64 bits so left + w can't overflow before it is compared with the screen
            // size.
            const int64_t left = desc.Left, top = desc.Top, w = desc.Width, h = desc.Height;
            if (left < 0 || top < 0 || w < 0 || h < 0 || left + w > screenW || top + h > screenH)
                return fail("Image is not confined to screen dimension, aborted.");
            // The record's own colour map wins over the global one.
            const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            if (!map || !map->Colors || map->ColorCount <= 0)
                return fail("Image has no colour map, aborted.");
            BuildPalette(map, palette);
            if (w == 0 || h == 0) {
                // Nothing to draw; skip the compressed data.
                int codeSize = 0;
                GifByteType* block = nullptr;
                if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR)
                    return fail("DGifGetLine failed.");
                // Every sub-block is read until giflib hands back a null block, so the stream
                // stands at the next record.
                while (block)
                    if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR)
                        return fail("DGifGetLine failed.");
            } else {
                // Interlaced rows arrive in four passes: for h = 10, rows 0 and 8, then 4, then 2
                // and 6, then 1, 3, 5, 7 and 9; a plain image is one pass over every row.
                static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
                const int passes = desc.Interlace ? 4 : 1;
                for (int pass = 0; pass < passes; ++pass) {
                    const int start = desc.Interlace ? kStart[pass] : 0,
                              step = desc.Interlace ? kStep[pass] : 1;
                    for (int64_t y = start; y < h; y += step) {
                        if (DGifGetLine(gif.get(), line.data(), int(w)) == GIF_ERROR)
                            return fail("DGifGetLine failed.");
                        // Record row y lands on screen row top + y, starting left pixels in.
                        uint32_t* row = reinterpret_cast<uint32_t*>(image->GetRow(unsigned(top + y))) + left;
                        for (int64_t x = 0; x < w; ++x)
                            row[x] = palette[line[size_t(x)]];
                    }
                }
            }
            ++images;
            // A control block with delay 10 before the first image ends the loop after that image;
            // tiles with no control block or zero delays go on to the terminator.
            if (delay > 0)
                done = true; // the first frame of an animation is complete
            // Reset so a delay counts only for the image right after its control block.
            delay = 0;
            break;
        }
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR)
                return fail("DGifGetExtension failed.");
            // ext[0] is the sub-block's length; four or more bytes make the delay, stored
            // little-endian in bytes 2 and 3, readable.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                delay = ext[2] | ext[3] << 8;
            // The remaining sub-blocks are read and dropped.
            while (ext)
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR)
                    return fail("DGifGetExtensionNext failed.");
            break;
        }
        case TERMINATE_RECORD_TYPE:
            done = true;
            break;
        // Any other record reads nothing here; the loop asks giflib for the next one.
        default:
            break;
        }
    }
    // A stream of only extensions is refused rather than returned as a plain background fill.
    if (images == 0)
        return fail("The file holds no image.");
    return image.release();
}

// Always fails and leaves out untouched.
bool CodecGif::EncodeImage(const Image&, const WString& name, std::vector<uint8_t>&, WString& error) {
    error = u"Saving GIF files is not supported. Filename: " + name;
    return false;
}

} // namespace LLF

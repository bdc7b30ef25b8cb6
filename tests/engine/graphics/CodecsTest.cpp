/*
 * Tests the image codecs through ImagesManager and the codec singletons: reference files must
 * decode to known pixels and to what libpng and libjpeg produce, saved files must load back and be
 * accepted by outside tools, and damaged files must fail with exactly one error line. Pixels are
 * compared top row first through TopDown, against raw RGBA dumps stored next to each fixture.
 * Small helpers write little- and big-endian fields into byte buffers, find byte sequences and
 * recompute PNG/MNG chunk CRCs. This lets a test edit a header and still pass the checksum, so the
 * codec's own size and format checks are what reject the file.
 */
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/codecs/CodecBmp.h"
#include "engine/graphics/codecs/CodecGif.h"
#include "engine/graphics/codecs/CodecJpg.h"
#include "engine/graphics/codecs/CodecMng.h"
#include "engine/graphics/codecs/CodecPng.h"
#include "tests/engine/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace LLF;
using namespace GfxTest;

namespace {

// EnsureCodecs runs before every load. The result is held by the unique_ptr, so the test deletes
// the image when the variable goes out of scope. A null result means the load failed.
std::unique_ptr<Image> LoadUnmanaged(const std::string& path) {
    EnsureCodecs();
    return std::unique_ptr<Image>(ImagesManager::GetInstance().LoadImage(W(path), u"", true, true));
}

// Writes v little-endian, the byte order of BMP header fields; 0x12345678 at offset 2 becomes
// bytes 78 56 34 12 at offsets 2 to 5. The four bytes must already exist in b.
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}
void Set16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// Big-endian, the order PNG, MNG and JPEG use for their fields; 0x12345678 becomes 12 34 56 78.
void SetBE32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}
void SetBE16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
// Where a byte sequence first occurs.
size_t Find(const std::vector<uint8_t>& b, std::initializer_list<uint8_t> what) {
    // Returns npos when the sequence is absent. Callers that add an offset to the result rely on
    // the sequence being present in the fixture.
    auto it = std::search(b.begin(), b.end(), what.begin(), what.end());
    return it == b.end() ? std::string::npos : size_t(it - b.begin());
}
// Rewrites the CRC of the PNG/MNG chunk whose type starts at `typeAt`.
void FixChunkCrc(std::vector<uint8_t>& b, size_t typeAt) {
    // The chunk length is the four big-endian bytes just before the type. The CRC covers the type
    // plus the data (len + 4 bytes) and sits right after the data. Example: for IHDR with typeAt
    // 12 and len 13, the CRC covers bytes 12 to 28 and is written at 29 to 32.
    uint32_t len = uint32_t(b[typeAt - 4]) << 24 | uint32_t(b[typeAt - 3]) << 16 |
                   uint32_t(b[typeAt - 2]) << 8 | b[typeAt - 1];
    uint32_t crc = uint32_t(crc32(0, b.data() + typeAt, uInt(len + 4)));
    SetBE32(b, typeAt + 4 + len, crc);
}

// Fully transparent pixels all become 0,0,0,0: their colour is never seen (libmng keeps none).
std::vector<uint8_t> Visible(std::vector<uint8_t> px) {
    // The i + 3 bound visits only whole pixels. A pixel 9,8,7,0 becomes 0,0,0,0, while 9,8,7,1 is
    // kept, so only the colours of fully transparent pixels stop mattering in comparisons.
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        if (px[i + 3] == 0)
            px[i] = px[i + 1] = px[i + 2] = 0;
    return px;
}

} // namespace

// Files written by other programs (ImageMagick; see tests/fixtures/graphics/make_fixtures.py)
// decode to the pixels ImageMagick itself reads from them.
TEST(ImageCodecs, ReferenceFilesDecodeToTheirExpectedPixels) {
    // Each fixture has a raw dump named after its stem plus ".rgba", holding the expected pixels
    // top row first; format is the value GetFormat must return after loading.
    struct Case {
        const char* file;
        int format;
    } cases[] = {
        {"png_rgb.png", 0},        {"png_rgba.png", 1},
        {"png_palette.png", 0},    {"png_palette_trns.png", 1},
        {"png_grey.png", 0},       {"png_grey2.png", 0},
        {"png_grey_alpha.png", 1}, {"png_rgb16.png", 0},
        {"png_interlaced.png", 1}, {"bmp_24_v3.bmp", 0},
        {"bmp_24_v5.bmp", 0},      {"bmp_32_alpha.bmp", 1},
        {"gif_still.gif", 0},      {"gif_interlaced.gif", 0},
        {"gif_anim.gif", 0},       {"gif_index_outside_map.gif", 0},
        {"mng_rgb.mng", 0},        {"mng_rgba.mng", 1},
        {"mng_anim.mng", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Example: "png_rgb.png" gives the stem "png_rgb", so its expected pixels come from
        // "png_rgb.rgba".
        std::string stem = std::string(c.file).substr(0, std::string(c.file).rfind('.'));
        auto img = LoadUnmanaged(Fixture(c.file));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->GetFormat(), c.format);
        // Visible is applied to both sides, so a decoder may keep any colour under zero alpha.
        EXPECT_EQ(Visible(TopDown(*img)), Visible(Bytes(Fixture(stem + ".rgba"))));
    }
    // The animation's first frame is the picture; the indices outside the two-colour map are black.
    EXPECT_EQ(Bytes(Fixture("gif_anim.rgba")), Bytes(Fixture("source_rgb.rgba")));
    // The MNG animation's dump must also equal the source picture.
    EXPECT_EQ(Bytes(Fixture("mng_anim.rgba")), Bytes(Fixture("source_rgb.rgba")));
}

TEST(ImageCodecs, PngAndJpegMatchTheLibrariesOwnDecode) {
    for (const char* f :
         {"png_rgb.png", "png_rgba.png", "png_palette.png", "png_palette_trns.png", "png_grey.png",
          "png_grey2.png", "png_grey_alpha.png", "png_rgb16.png", "png_interlaced.png"}) {
        SCOPED_TRACE(f);
        unsigned w = 0, h = 0;
        // LibpngDecode returns the width and height through w and h; the size is checked before
        // the pixels so a mismatch stops this case early.
        std::vector<uint8_t> plain = LibpngDecode(Fixture(f), w, h);
        auto img = LoadUnmanaged(Fixture(f));
        ASSERT_TRUE(img);
        ASSERT_EQ(img->GetSize(), Point(int(w), int(h)));
        EXPECT_EQ(TopDown(*img), plain);
    }
    // JPEG is lossy, so colour files are held to within 12 of the source picture while matching
    // libjpeg's own decode exactly.
    const std::vector<uint8_t> source = Bytes(Fixture("source_smooth.rgba"));
    for (const char* f : {"jpg_baseline.jpg", "jpg_progressive.jpg", "jpg_grey.jpg"}) {
        SCOPED_TRACE(f);
        unsigned w = 0, h = 0;
        std::vector<uint8_t> plain = LibjpegDecode(Fixture(f), w, h);
        auto img = LoadUnmanaged(Fixture(f));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->GetFormat(), IMGFORMAT_R8G8B8X8);
        ASSERT_EQ(img->GetSize(), Point(24, 16));
        EXPECT_EQ(TopDown(*img), plain); // alpha 255 included
        // The grey file keeps no colour, so it cannot come near the colour source and is checked
        // only against libjpeg.
        if (std::string(f) != "jpg_grey.jpg") {
            EXPECT_LE(MaxDiff(TopDown(*img), source), 12);
        }
    }
}

TEST(ImageCodecs, SavedFilesLoadBackAndOpenElsewhere) {
    EnsureCodecs();
    LLFTest::TempDir dir;
    ImagesManager& mgr = ImagesManager::GetInstance();
    LLFTest::LogCapture log;
    Image rgba, rgbx, smooth;
    Pattern(rgba, 13, 9, IMGFORMAT_R8G8B8A8);
    Pattern(rgbx, 13, 9, IMGFORMAT_R8G8B8X8);
    smooth.Create(40, 24, IMGFORMAT_R8G8B8X8);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            smooth.SetPixel(x, y,
                            Color(uint8_t(20 + x * 5), uint8_t(200 - y * 6), uint8_t(60 + x * 2 + y), 255));
    // The rgba pattern with every alpha forced to 255. This is what a saved file without alpha
    // should read back as; case b expects the rgbx pattern to equal it, so both patterns must
    // share their colours.
    std::vector<uint8_t> opaque = TopDown(rgba);
    for (size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 255;

    struct Case {
        const Image* image;
        const char* name;
        int format;
        // A tolerance of 0 demands exact pixels; the JPEG case allows 10 for lossy encoding.
        const std::vector<uint8_t>* want; // null: the image's own pixels
        int tolerance;
    } cases[] = {
        {&rgba, "a.png", IMGFORMAT_R8G8B8A8, nullptr, 0},
        {&rgbx, "b.png", IMGFORMAT_R8G8B8X8, &opaque, 0},
        {&rgba, "c.bmp", IMGFORMAT_R8G8B8X8, &opaque, 0}, // 24-bit: alpha is dropped
        {&smooth, "d.jpg", IMGFORMAT_R8G8B8X8, nullptr, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WString path = dir.WFile(c.name);
        ASSERT_TRUE(mgr.SaveImage(c.image, path));
        // Each save must log a line naming the path in UTF-8.
        EXPECT_TRUE(log.Contains("Image saved \"" + ToUtf8(path) + "\""));
        auto back = LoadUnmanaged(dir.File(c.name));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetFormat(), c.format);
        EXPECT_LE(MaxDiff(TopDown(*back), c.want ? *c.want : TopDown(*c.image)), c.tolerance);
    }
    // A 24-bit file of a width that is not a multiple of 4 has padded rows: 13 * 3 -> 40 bytes.
    EXPECT_EQ(Bytes(dir.File("c.bmp")).size(), 54u + 40 * 9);
    // Eight pixels of 3 bytes make 24-byte rows, already a multiple of 4, so the file is 54 + 8 *
    // 3 * 3 = 126 bytes with no padding.
    Image wide;
    Pattern(wide, 8, 3, IMGFORMAT_R8G8B8A8);
    ASSERT_TRUE(mgr.SaveImage(&wide, dir.WFile("e.bmp")));
    EXPECT_EQ(Bytes(dir.File("e.bmp")).size(), 8u * 3 * 3 + 54);

    // Other programs read what we wrote, with the same pixels.
    if (!HaveProgram("identify") || !HaveProgram("pngcheck") || !HaveProgram("file"))
        GTEST_SKIP() << "ImageMagick, pngcheck or file is not installed";
    // RunCommand fills status with pngcheck's exit code; 0 means both files passed.
    int status = -1;
    RunCommand("pngcheck -q " + dir.File("a.png") + " " + dir.File("b.png"), &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(RunCommand("file -b " + dir.File("c.bmp")).find("PC bitmap"), std::string::npos);
    // In identify's format, %z is the depth, expected to be 8 bits per channel.
    EXPECT_EQ(RunCommand("identify -format '%w %h %z' " + dir.File("c.bmp")), "13 9 8");
    EXPECT_EQ(RunCommand("identify -format '%w %h %m' " + dir.File("a.png")), "13 9 PNG");
    for (const char* f : {"a.png", "c.bmp"}) {
        // convert writes raw 8-bit RGBA to stdout, top row first, the same layout TopDown returns.
        std::string theirs = RunCommand("convert " + dir.File(f) + " -depth 8 RGBA:-");
        auto ours = LoadUnmanaged(dir.File(f));
        ASSERT_TRUE(ours);
        std::vector<uint8_t> mine = TopDown(*ours);
        EXPECT_EQ(std::vector<uint8_t>(theirs.begin(), theirs.end()), mine) << f;
    }
}

// Saved PNG rows use only the None, Sub and Up filters, which load fastest: a gradient, where the
// encoder's own choice would be Paeth for most rows, checked row by row in the inflated data.
TEST(ImageCodecs, SavedPngRowsUseOnlyTheFastFilters) {
    EnsureCodecs();
    LLFTest::TempDir dir;
    for (const int format : {IMGFORMAT_R8G8B8A8, IMGFORMAT_R8G8B8X8}) {
        Image gradient;
        gradient.Create(64, 48, format);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                gradient.SetPixel(x, y,
                                  Color(uint8_t(x * 3 + y), uint8_t(y * 5 + x / 2), uint8_t((x * y) / 16),
                                        uint8_t(255 - x - y)));
        const WString path = dir.WFile("gradient.png");
        ASSERT_TRUE(ImagesManager::GetInstance().SaveImage(&gradient, path));
        const std::vector<uint8_t> file = Bytes(dir.File("gradient.png"));
        std::vector<uint8_t> idat;
        // Chunks start after the 8-byte signature. Each chunk is 4 length bytes, 4 type bytes, the
        // data and a 4-byte CRC, so the next one is 12 + length further on. The data of every IDAT
        // is joined because one zlib stream may span several chunks.
        for (size_t at = 8; at + 12 <= file.size();) {
            const size_t length = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 |
                                  size_t(file[at + 2]) << 8 | size_t(file[at + 3]);
            if (std::equal(file.begin() + long(at) + 4, file.begin() + long(at) + 8, "IDAT"))
                idat.insert(idat.end(), file.begin() + long(at) + 8, file.begin() + long(at + 8 + length));
            at += 12 + length;
        }
        // Each inflated row is one filter-type byte followed by 64 pixels of 4 or 3 bytes: 257 or
        // 193 bytes.
        const size_t stride = 1 + 64 * (format == IMGFORMAT_R8G8B8A8 ? 4 : 3);
        std::vector<uint8_t> raw(stride * 48);
        uLongf rawSize = uLongf(raw.size());
        // uncompress must succeed into a buffer of exactly 48 rows, and rawSize must show that all
        // of it was filled.
        ASSERT_EQ(uncompress(raw.data(), &rawSize, idat.data(), uLong(idat.size())), Z_OK);
        ASSERT_EQ(rawSize, raw.size());
        // Filter types 0, 1 and 2 are None, Sub and Up; a bound of 2 rules out Average and Paeth.
        for (size_t row = 0; row < 48; ++row)
            EXPECT_LE(raw[row * stride], 2)
                << "row " << row << " of format " << format << " uses filter " << int(raw[row * stride]);
    }
}

TEST(ImageCodecs, BmpRowsHonourPaddingAndThePixelOffset) {
    // Width a multiple of 4: rows need no padding, and a file with its pixels right after the
    // headers reads as it always did.
    std::vector<uint8_t> bmp(54 + 4 * 2 * 3, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    Set32(bmp, 2, uint32_t(bmp.size()));
    // Header fields by offset: 10 pixel-data offset, 14 info-header size, 18 width, 22 height, 26
    // planes, 28 bits per pixel.
    Set32(bmp, 10, 0); // some writers leave the offset zero
    Set32(bmp, 14, 40);
    Set32(bmp, 18, 4);
    Set32(bmp, 22, 2);
    Set16(bmp, 26, 1);
    Set16(bmp, 28, 24);
    // Each pixel byte holds its own offset, so a read pixel shows where it came from.
    for (size_t i = 54; i < bmp.size(); ++i)
        bmp[i] = uint8_t(i);
    LLFTest::TempDir dir;
    Write(dir.File("a.bmp"), bmp);
    auto img = LoadUnmanaged(dir.File("a.bmp"));
    ASSERT_TRUE(img);
    // The first stored row is the bottom one, y = 1. Its first pixel is bytes 54, 55 and 56 as
    // blue, green, red. Pixel (3, 0) lies in the second stored row, 54 + 12 + 9 = 75, giving 77,
    // 76, 75.
    EXPECT_EQ(img->GetPixel(0, 1), Color(56, 55, 54, 255)); // bottom row first, blue green red
    EXPECT_EQ(img->GetPixel(3, 0), Color(77, 76, 75, 255));

    // The pixel data starts where the header says, here after a gap.
    std::vector<uint8_t> gap(bmp.size() + 10, 0xEE);
    // The headers stay at 0 to 53 and the pixels move to 64. The 0xEE bytes at 54 to 63 would show
    // up in the image if the offset were ignored.
    std::copy(bmp.begin(), bmp.begin() + 54, gap.begin());
    std::copy(bmp.begin() + 54, bmp.end(), gap.begin() + 64);
    Set32(gap, 10, 64);
    Write(dir.File("b.bmp"), gap);
    auto shifted = LoadUnmanaged(dir.File("b.bmp"));
    ASSERT_TRUE(shifted);
    EXPECT_EQ(TopDown(*shifted), TopDown(*img));
}

// Truncated, corrupted and absurd files of every format are refused with one error line.
TEST(ImageCodecs, BrokenFilesAreRefusedWithOneErrorLine) {
    EnsureCodecs();
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    // Truncates to at most n bytes and never grows the buffer; cut(0) leaves an empty file.
    auto cut = [](size_t n) {
        return Edit([n](std::vector<uint8_t>& b) { b.resize(std::min(n, b.size())); });
    };
    auto half = Edit([](std::vector<uint8_t>& b) { b.resize(b.size() / 2); });
    // IHDR's type starts at 12, with the width at 16 and the height at 20. The CRC is refreshed so
    // the edit is not rejected as a checksum error.
    auto png_ihdr = [](uint32_t w, uint32_t h) {
        return Edit([w, h](std::vector<uint8_t>& b) {
            SetBE32(b, 16, w);
            SetBE32(b, 20, h);
            FixChunkCrc(b, 12);
        });
    };
    // Looks for the baseline (FF C0) or progressive (FF C2) frame header. After the marker come a
    // 2-byte length, 1-byte precision, 2-byte height and 2-byte width, hence offsets 5 and 7.
    auto jpeg_sof = [](uint16_t w, uint16_t h) {
        return Edit([w, h](std::vector<uint8_t>& b) {
            size_t sof = Find(b, {0xFF, 0xC0});
            if (sof == std::string::npos)
                sof = Find(b, {0xFF, 0xC2});
            SetBE16(b, sof + 5, h);
            SetBE16(b, sof + 7, w);
        });
    };
    // reason is a substring that the single error line must contain.
    struct Case {
        const char* file;
        const char* saveAs;
        Edit edit;
        const char* reason;
    } cases[] = {
        {"bmp_24_v3.bmp", "t.bmp", cut(0), "Not a valid bmp file."},
        {"bmp_24_v3.bmp", "t.bmp", cut(16), "Unknown bitmap file format."},
        {"bmp_24_v3.bmp", "t.bmp", cut(40), "The bmp file is too short for its header."},
        {"bmp_24_v3.bmp", "t.bmp", half, "The bmp file is too short for its image size."},
        {"bmp_24_v3.bmp", "t.bmp", [](auto& b) { Set32(b, 10, 100000); }, "too short for its image size"},
        {"bmp_24_v3.bmp", "t.bmp", [](auto& b) { Set32(b, 14, 56); }, "Unknown bitmap file format."},
        {"bmp_24_v3.bmp", "t.bmp", [](auto& b) { Set16(b, 28, 8); },
         "Only 24 and 32 bit bmp files supported."},
        {"bmp_24_v3.bmp", "t.bmp", [](auto& b) { Set32(b, 18, 100000); },
         "Image size 100000 x 7 is too large"},
        {"bmp_24_v3.bmp", "t.bmp", [](auto& b) { Set32(b, 18, 0x10000), Set32(b, 22, 0x10000); },
         "too large"},
        {"bmp_24_v3.bmp", "t.bmp", [](auto& b) { Set32(b, 18, 0); }, "The bmp file has an empty image size."},
        {"bmp_topdown.bmp", "t.bmp", nullptr, "Top-down bmp files are not supported."},
        {"bmp_8bit.bmp", "t.bmp", nullptr, "Compressed BMP files are not supported."},
        {"png_rgb.png", "t.png", cut(0), "Not a valid png file."},
        {"png_rgb.png", "t.png", [](auto& b) { b[1] = 'Q'; }, "Not a valid png file."},
        {"png_rgb.png", "t.png", cut(30), "Exception caught inside of PNGLib."},
        {"png_rgb.png", "t.png", half, "Exception caught inside of PNGLib."},
        {"png_interlaced.png", "t.png", [](auto& b) { b.resize(b.size() - 20); }, "PNGLib"},
        {"png_rgb.png", "t.png",
         [](auto& b) {
             // Find points at the chunk type, data starts 4 bytes on, so this flips bits in the
             // third data byte and leaves the CRC stale.
             b[Find(b, {'I', 'D', 'A', 'T'}) + 6] ^= 0x55;
         },
         "PNGLib"},
        {"png_rgb.png", "t.png", png_ihdr(20000, 20000), "Image size 20000 x 20000 is too large"},
        {"png_rgb.png", "t.png", png_ihdr(16000, 16000), "at most 67108864 pixels"},
        {"png_rgb.png", "t.png", png_ihdr(0, 7), "Exception caught inside of PNGLib."},
        {"jpg_baseline.jpg", "t.jpg", cut(0), "Not a valid jpeg file."},
        {"jpg_baseline.jpg", "t.jpg", cut(100), "Exception caught inside of JPGLib."},
        {"jpg_baseline.jpg", "t.jpg", half, "Exception caught inside of JPGLib."},
        {"jpg_progressive.jpg", "t.jpg", half, "Exception caught inside of JPGLib."},
        {"jpg_baseline.jpg", "t.jpg", jpeg_sof(0, 16), "Exception caught inside of JPGLib."},
        {"jpg_baseline.jpg", "t.jpg", jpeg_sof(60000, 60000), "Image size 60000 x 60000 is too large"},
        {"gif_still.gif", "t.gif", cut(0), "Can't open gif file. DGifOpen failed."},
        {"gif_still.gif", "t.gif", cut(10), "Can't open gif file. DGifOpen failed."},
        {"gif_still.gif", "t.gif", cut(250), "Can't open gif file. DGifGetLine failed."},
        {"gif_still.gif", "t.gif", [](auto& b) { b.pop_back(); },
         "Can't open gif file. DGifGetRecordType failed."},
        {"gif_no_colour_map.gif", "t.gif", nullptr, "Can't open gif file. Image has no colour map, aborted."},
        {"gif_still.gif", "t.gif", [](auto& b) { Set16(b, 6, 65000), Set16(b, 8, 65000); }, "is too large"},
        {"gif_still.gif", "t.gif", [](auto& b) { Set16(b, 6, 4); },
         "Image is not confined to screen dimension"},
        {"mng_rgb.mng", "t.mng", cut(0), "Can't read mng file"},
        {"mng_rgb.mng", "t.mng", half, "Can't read mng file"},
        {"mng_rgb.mng", "t.mng",
         [](auto& b) {
             // The same corruption as the PNG case, applied to the picture data inside the MNG.
             b[Find(b, {'I', 'D', 'A', 'T'}) + 6] ^= 0x55;
         },
         "Can't read mng file"},
        {"mng_rgb.mng", "t.mng", [](auto& b) { SetBE32(b, 16, 50000), FixChunkCrc(b, 12); }, "is too large"},
        // An embedded picture header whose width overflows 32-bit row sizes, with a valid CRC.
        {"mng_rgb.mng", "t.mng",
         [](auto& b) {
             // 0x40000009 is the 1073741833 that the expected message quotes.
             size_t ihdr = Find(b, {'I', 'H', 'D', 'R'});
             SetBE32(b, ihdr + 4, 0x40000009);
             FixChunkCrc(b, ihdr);
         },
         "Image size 1073741833 x 7 is too large"},
        {"mng_rgb.mng", "t.mng",
         [](auto& b) {
             // Renames the embedded IHDR to MAGN and re-signs it, so the chunk is well formed but
             // of a type the loader refuses.
             size_t ihdr = Find(b, {'I', 'H', 'D', 'R'});
             b[ihdr] = 'M', b[ihdr + 1] = 'A', b[ihdr + 2] = 'G', b[ihdr + 3] = 'N';
             FixChunkCrc(b, ihdr);
         },
         "unsupported chunk MAGN"},
    };
    LLFTest::TempDir dir;
    int n = 0;
    for (const auto& c : cases) {
        // A case with no edit loads its fixture unchanged.
        std::vector<uint8_t> bytes = Bytes(Fixture(c.file));
        if (c.edit)
            c.edit(bytes);
        // The running number gives each case its own file.
        std::string path = dir.File(std::to_string(n++) + c.saveAs);
        Write(path, bytes);
        SCOPED_TRACE(path + " from " + c.file);
        // A fresh capture per case makes the line count apply to this file alone.
        LLFTest::LogCapture log;
        EXPECT_EQ(ImagesManager::GetInstance().LoadImage(W(path), u"broken", false, true), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        // An rfind starting at position 0 is a starts-with test.
        EXPECT_EQ(log.Lines()[0].rfind("Error: LoadImage failed. ", 0), 0u) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(c.reason), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find("Image ID: broken"), std::string::npos);
    }
    // No failed load may leave an image registered under the ID "broken".
    EXPECT_EQ(ImagesManager::GetInstance().Find(u"broken"), nullptr);
}

TEST(ImageCodecs, CodecDescriptionsAndSignatures) {
    struct Case {
        ImageCodec* codec;
        const char16_t* shortDescription;
        const char16_t* extensions;
        const char* good;
    } cases[] = {
        {&CodecBmp::GetInstance(), u"BMP image codec", u"bmp", "bmp_24_v3.bmp"},
        {&CodecJpg::GetInstance(), u"JPEG image codec", u"jpg jpeg jfif", "jpg_baseline.jpg"},
        {&CodecPng::GetInstance(), u"PNG image codec", u"png", "png_rgb.png"},
        {&CodecGif::GetInstance(), u"GIF image codec", u"gif", "gif_still.gif"},
        {&CodecMng::GetInstance(), u"MNG image codec", u"mng", "mng_rgb.mng"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.good);
        EXPECT_TRUE(c.codec->IsKindOf("ImageCodec") && c.codec->IsKindOf("ICodec"));
        EXPECT_EQ(c.codec->GetShortDescription(), c.shortDescription);
        EXPECT_EQ(c.codec->GetExtensions(), c.extensions);
        EXPECT_EQ(c.codec->GetAuthor(), u"Quillfen Games, 2007");
        File f;
        ASSERT_TRUE(f.OpenExisting(W(Fixture(c.good)), FileOperations::Read));
        f.Seek(SeekOrigin::Start, 0);
        EXPECT_TRUE(c.codec->CheckSignature(f));
        // CheckSignature must rewind the file to where it was opened, position 0.
        EXPECT_EQ(f.Tell(), 0);
        File other;
        // Each codec is fed another format's file: the BMP codec gets a PNG, and every other codec
        // gets a BMP.
        ASSERT_TRUE(other.OpenExisting(
            W(Fixture(c.codec == cases[0].codec ? "png_rgb.png" : "bmp_24_v3.bmp")), FileOperations::Read));
        EXPECT_FALSE(c.codec->CheckSignature(other));
    }
    // Matching the extension ignores case, and a name without an extension is refused.
    EXPECT_TRUE(CodecJpg::GetInstance().CanHandle(u"PHOTO.JPG"));
    EXPECT_FALSE(CodecJpg::GetInstance().CanHandle(u"photo"));
    // A missing file returns null and leaves the reason, with the path, as the last error.
    EXPECT_EQ(CodecPng::GetInstance().LoadFile(u"/nonexistent/x.png"), nullptr);
    EXPECT_EQ(CodecPng::GetInstance().GetLastError(), u"Can't open file /nonexistent/x.png");
}

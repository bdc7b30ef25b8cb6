#include "engine/core/Exception.h"
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace LLF;

namespace {

// The picture as text, top row first: one character per pixel from its red byte via `key`
// ('.' for anything not in the key).
std::string Picture(const Canvas& c, const std::string& key = "") {
    std::string out;
    for (unsigned y = 0; y < c.GetHeight(); ++y) {
        for (unsigned x = 0; x < c.GetWidth(); ++x) {
            uint8_t r = c.GetRow(y)[x * 4];
            size_t k = key.find(char(r));
            out += k == std::string::npos ? '.' : char(r);
        }
        out += '\n';
    }
    return out;
}

// Paints a picture given as rows of characters; each pixel's four bytes are the character.
void Paint(Canvas& c, const std::vector<std::string>& rows, int format = IMGFORMAT_R8G8B8A8) {
    ASSERT_TRUE(c.Create(unsigned(rows[0].size()), unsigned(rows.size()), format));
    for (unsigned y = 0; y < rows.size(); ++y)
        for (unsigned x = 0; x < rows[y].size(); ++x) {
            uint8_t v = uint8_t(rows[y][x]);
            c.SetPixel(int(x), int(y), Color(v, v, v, v));
        }
}

std::string Text(const std::vector<std::string>& rows) {
    std::string s;
    for (const auto& r : rows)
        s += r + "\n";
    return s;
}

} // namespace

TEST(Canvas, RowsAreStoredBottomUpInOneBlock) {
    Canvas c(2, 2, IMGFORMAT_R8G8B8A8);
    c.SetPixel(0, 0, Color(1, 2, 3, 4));
    const uint8_t* p = c.GetPixels();
    EXPECT_EQ(std::vector<uint8_t>(p + 8, p + 12), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(c.GetRow(0), c.GetPixels() + 8);
    EXPECT_EQ(c.GetBufferRow(0), c.GetPixels());
    EXPECT_EQ(c.GetStride(), 8u);
    EXPECT_EQ(c.GetByteSize(), 16u);
    EXPECT_EQ(c.GetPixel(0, 0), Color(1, 2, 3, 4));
    // Outside the canvas: nothing is read or written.
    c.SetPixel(2, 0, Color(9, 9, 9, 9));
    c.SetPixel(-1, 1, Color(9, 9, 9, 9));
    EXPECT_EQ(c.GetPixel(0, 2), Color(0, 0, 0, 0));
    EXPECT_EQ(std::count(p, p + 16, 9), 0);
}

TEST(Canvas, DumpCreateResizeAndFormats) {
    Canvas c;
    EXPECT_EQ(c.GetSize(), Point(0, 0));
    EXPECT_EQ(c.Dump(), u"Canvas: Width - 0 Height - 0 Format - IMGFORMAT_R8G8B8X8");
    ASSERT_TRUE(c.Create(3, 2, IMGFORMAT_R8G8B8A8));
    EXPECT_EQ(c.Dump(), u"Canvas: Width - 3 Height - 2 Format - IMGFORMAT_R8G8B8A8");
    for (size_t i = 0; i < 24; ++i)
        EXPECT_EQ(c.GetPixels()[i], 0);

    // Resize keeps the bytes in buffer order; new bytes are zero.
    for (size_t i = 0; i < 24; ++i)
        c.GetPixels()[i] = uint8_t(i + 1);
    ASSERT_TRUE(c.Resize(2, 4));
    EXPECT_EQ(c.GetSize(), Point(2, 4));
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(c.GetPixels()[i], i < 24 ? i + 1 : 0) << i;

    // 0 <-> 1 relabels the fourth byte; nothing else is touched.
    Canvas x(1, 1, IMGFORMAT_R8G8B8X8);
    x.SetPixel(0, 0, Color(5, 6, 7, 8));
    EXPECT_TRUE(x.ChangeFormat(IMGFORMAT_R8G8B8A8));
    EXPECT_EQ(x.GetFormat(), IMGFORMAT_R8G8B8A8);
    EXPECT_EQ(x.GetPixel(0, 0), Color(5, 6, 7, 8));
    try {
        x.ChangeFormat(7);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_EQ(e.GetDescription(), u"ChangeFormat feature is not implemented yet!");
    }

    // Unknown formats have no pixels and every pixel operation refuses them.
    Canvas u(4, 4, 9);
    EXPECT_EQ(u.GetByteSize(), 0u);
    EXPECT_EQ(u.Dump(), u"Canvas: Width - 4 Height - 4 Format - Unknown format");
    Rect area;
    EXPECT_FALSE(u.Fill(Color()));
    EXPECT_FALSE(u.FillRect(Rect(0, 0, 1, 1), Color()));
    EXPECT_FALSE(u.Grayscale());
    EXPECT_FALSE(u.FlipVertical());
    EXPECT_FALSE(u.Trim(area, false));
    EXPECT_FALSE(u.Scale(2, 2));
    EXPECT_FALSE(u.CopyRect(Rect(0, 0, 1, 1), c, Point(0, 0)));
    EXPECT_FALSE(c.SetAlphaFromMask(u));
}

TEST(Canvas, AbsurdSizesAreRefusedWithoutAllocating) {
    LLFTest::LogCapture log;
    Canvas c(2, 2, IMGFORMAT_R8G8B8X8);
    EXPECT_FALSE(c.Create(70000, 2, IMGFORMAT_R8G8B8X8));
    EXPECT_FALSE(c.Create(16384, 16384, IMGFORMAT_R8G8B8X8)); // 2^28 pixels, above the pixel limit
    EXPECT_FALSE(c.Resize(100000, 100000));
    EXPECT_EQ(c.GetSize(), Point(2, 2));
    EXPECT_EQ(log.Count("Error: Canvas::"), 3u);
    EXPECT_TRUE(log.Contains("Image size 70000 x 2 is too large (at most 16384 pixels a side)."));
    WString why;
    EXPECT_TRUE(CheckImageSize(16384, 4096, &why));
    EXPECT_FALSE(CheckImageSize(0xFFFFFFFFull, 0xFFFFFFFFull, &why));
}

TEST(Canvas, FillFillRectAndDrawRectClip) {
    struct Case {
        Rect rect;
        bool outline;
        std::vector<std::string> want;
    } cases[] = {
        {{1, 1, 2, 2}, false, {"....", ".##.", ".##.", "...."}},
        {{-2, -1, 4, 3}, false, {"##..", "##..", "....", "...."}},
        {{3, 3, 100, 100}, false, {"....", "....", "....", "...#"}},
        {{0, 0, 0, 3}, false, {"....", "....", "....", "...."}},
        {{0, 0, 4, 4}, true, {"####", "#..#", "#..#", "####"}},
        {{-1, 1, 3, 5}, true, {"....", "##..", ".#..", ".#.."}},
        {{2, 0, 1, 1}, true, {"..#.", "....", "....", "...."}},
        {{0, 2, 4, 1}, true, {"....", "....", "####", "...."}},
        {{1, 0, 1, 3}, true, {".#..", ".#..", ".#..", "...."}},
        {{2147483600, 0, 2147483600, 4}, true, {"....", "....", "....", "...."}},
    };
    for (const auto& c : cases) {
        Canvas canvas(4, 4, IMGFORMAT_R8G8B8X8);
        canvas.Fill(Color('.', 0, 0, 0));
        if (c.outline)
            canvas.DrawRect(c.rect, Color('#', 0, 0, 0));
        else
            canvas.FillRect(c.rect, Color('#', 0, 0, 0));
        EXPECT_EQ(Picture(canvas, ".#"), Text(c.want)) << c.rect.x << "," << c.rect.y << " " << c.outline;
    }
}

TEST(Canvas, CopyRectClipsAgainstBothCanvases) {
    Canvas src;
    Paint(src, {"abc", "def"});
    struct Case {
        Rect dest;
        Point from;
        std::vector<std::string> want;
    } cases[] = {
        {{0, 0, 3, 2}, {0, 0}, {"abc.", "def.", "....", "...."}},
        {{1, 1, 2, 2}, {1, 0}, {"....", ".bc.", ".ef.", "...."}},
        // The rectangle reaches past the source's right and bottom edges: only real pixels copy.
        {{0, 0, 4, 4}, {1, 1}, {"ef..", "....", "....", "...."}},
        // Source position left of / above the source.
        {{0, 0, 4, 4}, {-2, -1}, {"....", "..ab", "..de", "...."}},
        // Destination partly outside this canvas.
        {{-1, 3, 3, 3}, {0, 0}, {"....", "....", "....", "bc.."}},
        {{0, 0, 4, 4}, {5, 0}, {"....", "....", "....", "...."}},
        {{0, 0, 2147483647, 2147483647}, {-2147483647, 0}, {"....", "....", "....", "...."}},
    };
    for (const auto& c : cases) {
        Canvas dst(4, 4, IMGFORMAT_R8G8B8A8);
        dst.Fill(Color('.', '.', '.', '.'));
        EXPECT_TRUE(dst.CopyRect(c.dest, src, c.from));
        EXPECT_EQ(Picture(dst, ".abcdef"), Text(c.want))
            << c.dest.x << "," << c.dest.y << " from " << c.from.x;
    }
    // Overlapping areas of one canvas copy as if through a temporary.
    Canvas self;
    Paint(self, {"abcd", "efgh"});
    EXPECT_TRUE(self.CopyRect(Rect(1, 0, 3, 2), self, Point(0, 0)));
    EXPECT_EQ(Picture(self, "abcdefgh"), Text({"aabc", "eefg"}));
}

TEST(Canvas, MaskFlipsAndGrayscale) {
    Canvas c;
    Paint(c, {"ab", "cd"}, IMGFORMAT_R8G8B8X8);
    Canvas mask(2, 2, IMGFORMAT_R8G8B8X8);
    mask.SetPixel(1, 0, Color(200, 1, 1, 1));
    EXPECT_TRUE(c.SetAlphaFromMask(mask));
    EXPECT_EQ(c.GetFormat(), IMGFORMAT_R8G8B8A8);
    EXPECT_EQ(c.GetPixel(1, 0), Color('b', 'b', 'b', 200));
    EXPECT_EQ(c.GetPixel(0, 1), Color('c', 'c', 'c', 0));
    EXPECT_FALSE(c.SetAlphaFromMask(Canvas(2, 3, IMGFORMAT_R8G8B8X8)));

    Paint(c, {"abc", "def"});
    EXPECT_TRUE(c.FlipHorizontal());
    EXPECT_EQ(Picture(c, "abcdef"), Text({"cba", "fed"}));
    EXPECT_TRUE(c.FlipVertical());
    EXPECT_EQ(Picture(c, "abcdef"), Text({"fed", "cba"}));
    Paint(c, {"abc", "def", "ghi"});
    EXPECT_TRUE(c.FlipVertical());
    EXPECT_EQ(Picture(c, "abcdefghi"), Text({"ghi", "def", "abc"}));

    Canvas g(3, 1, IMGFORMAT_R8G8B8A8);
    g.SetPixel(0, 0, Color(255, 0, 0, 17));
    g.SetPixel(1, 0, Color(0, 255, 0, 18));
    g.SetPixel(2, 0, Color(10, 20, 30, 19));
    EXPECT_TRUE(g.Grayscale());
    EXPECT_EQ(g.GetPixel(0, 0), Color(76, 76, 76, 17)); // 76.5 truncated
    EXPECT_EQ(g.GetPixel(1, 0), Color(150, 150, 150, 18));
    EXPECT_EQ(g.GetPixel(2, 0), Color(18, 18, 18, 19)); // 3 + 11.8 + 3.3
}

TEST(Canvas, TrimFindsTheOpaqueArea) {
    Canvas c(10, 10, IMGFORMAT_R8G8B8A8);
    c.SetPixel(3, 4, Color(1, 2, 3, 4));
    Rect area;
    EXPECT_TRUE(c.Trim(area, false));
    EXPECT_EQ(area, Rect(3, 4, 1, 1));
    EXPECT_EQ(c.GetSize(), Point(1, 1));
    EXPECT_EQ(c.GetPixel(0, 0), Color(1, 2, 3, 4));

    Canvas p(10, 10, IMGFORMAT_R8G8B8A8);
    p.SetPixel(3, 4, Color(1, 2, 3, 4));
    EXPECT_TRUE(p.Trim(area, true));
    EXPECT_EQ(p.GetSize(), Point(2, 2));
    EXPECT_EQ(p.GetPixel(0, 0), Color(1, 2, 3, 4));
    EXPECT_EQ(p.GetPixel(1, 1), Color(0, 0, 0, 0));

    // Power-of-two sizes are strictly above: 100 -> 128, 128 -> 256.
    Canvas big(300, 130, IMGFORMAT_R8G8B8A8);
    big.FillRect(Rect(10, 1, 100, 128), Color(9, 9, 9, 255));
    EXPECT_TRUE(big.Trim(area, true));
    EXPECT_EQ(area, Rect(10, 1, 100, 128));
    EXPECT_EQ(big.GetSize(), Point(128, 256));
    EXPECT_EQ(big.GetPixel(99, 127), Color(9, 9, 9, 255));
    EXPECT_EQ(big.GetPixel(100, 127), Color(0, 0, 0, 0));

    // Nothing opaque: the canvas is left as it was.
    Canvas clear(5, 4, IMGFORMAT_R8G8B8A8);
    clear.Fill(Color(7, 7, 7, 0));
    area = Rect(1, 1, 1, 1);
    EXPECT_FALSE(clear.Trim(area, true));
    EXPECT_TRUE(area.IsEmpty());
    EXPECT_EQ(clear.GetSize(), Point(5, 4));
    EXPECT_EQ(clear.GetPixel(4, 3), Color(7, 7, 7, 0));
}

TEST(Canvas, ScaleMixesWhenShrinkingAndRepeatsWhenEnlarging) {
    // Shrinking 4 -> 2: each output pixel is the first source pixel mixed with the next at half.
    Canvas c(4, 1, IMGFORMAT_R8G8B8A8);
    const uint8_t v[4] = {100, 200, 51, 7};
    for (int x = 0; x < 4; ++x)
        c.SetPixel(x, 0, Color(v[x], v[x], v[x], v[x]));
    EXPECT_TRUE(c.Scale(2, 1));
    EXPECT_EQ(c.GetPixel(0, 0).r, 100 / 2 + 200 / 2);
    EXPECT_EQ(c.GetPixel(1, 0).r, 51 / 2 + 7 / 2);
    // Three pixels into one: later ones weigh more.
    Canvas t(3, 1, IMGFORMAT_R8G8B8A8);
    for (int x = 0; x < 3; ++x)
        t.SetPixel(x, 0, Color(uint8_t(x * 100), 0, 0, 255));
    EXPECT_TRUE(t.Scale(1, 1));
    EXPECT_EQ(t.GetPixel(0, 0).r, (0 / 2 + 100 / 2) / 2 + 200 / 2);

    // Enlarging repeats; the picture keeps its orientation (top stays on top).
    Canvas e;
    Paint(e, {"ab", "cd"});
    EXPECT_TRUE(e.Scale(4, 3));
    EXPECT_EQ(Picture(e, "abcd"), Text({"aabb", "aabb", "ccdd"}));
    Canvas s;
    Paint(s, {"bbdd", "bbdd", "ffhh", "ffhh"}); // even values survive the halving unchanged
    EXPECT_TRUE(s.Scale(2, 2));
    EXPECT_EQ(Picture(s, "bdfh"), Text({"bd", "fh"}));
    EXPECT_TRUE(s.Scale(0, 5));
    EXPECT_EQ(s.GetSize(), Point(0, 5));
}

TEST(Canvas, BlurWeightsNeighboursByDistance) {
    // Kernel for radius 1: 1 4 1 along rows, then along columns; edges use the weights present.
    Canvas c(3, 3, IMGFORMAT_R8G8B8A8);
    c.SetPixel(1, 1, Color(255, 255, 255, 255));
    EXPECT_TRUE(c.Blur(1));
    EXPECT_EQ(c.GetPixel(1, 1).r, 255 * 4 / 6 * 4 / 6);
    EXPECT_EQ(c.GetPixel(0, 1).r, 255 * 1 / 5 * 4 / 6); // left edge: weights 4 + 1
    EXPECT_EQ(c.GetPixel(0, 0).r, 255 * 1 / 5 * 1 / 5);
    EXPECT_EQ(c.GetPixel(2, 2), c.GetPixel(0, 0));

    Canvas flat(6, 5, IMGFORMAT_R8G8B8A8);
    flat.Fill(Color(90, 91, 92, 93));
    EXPECT_TRUE(flat.Blur(3));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(flat.GetPixel(x, y), Color(90, 91, 92, 93));

    // A kernel wider than 64 is ignored.
    Canvas same(3, 3, IMGFORMAT_R8G8B8A8);
    same.SetPixel(1, 1, Color(255, 255, 255, 255));
    EXPECT_TRUE(same.Blur(32));
    EXPECT_EQ(same.GetPixel(1, 1).r, 255);
    EXPECT_EQ(same.GetPixel(0, 1).r, 0);
}

TEST(Image, FrameGrid) {
    LLFTest::LogCapture log;
    Image img(100, 40, IMGFORMAT_R8G8B8A8);
    EXPECT_TRUE(img.IsKindOf("Image") && img.IsKindOf("Canvas") && img.IsKindOf("Object"));
    EXPECT_EQ(img.GetCellWidth(), 100u);
    img.SetCells(3, true);
    img.SetLoops(2, true);
    EXPECT_EQ(img.GetCellWidth(), 33u); // the last column belongs to no frame
    EXPECT_EQ(img.GetCellHeight(), 20u);
    EXPECT_EQ(img.GetFrameRect(2, 1), Rect(66, 20, 33, 20));
    EXPECT_EQ(img.Dump(),
              u"Canvas: Width - 100 Height - 40 Format - IMGFORMAT_R8G8B8A8. Cells: 3 Loops count: 2");
    img.Scale(60, 10);
    EXPECT_EQ(img.GetCellWidth(), 20u);
    EXPECT_EQ(img.GetCellHeight(), 5u);
    img.Resize(9, 9);
    EXPECT_EQ(img.GetCellWidth(), 3u);
    img.Create(12, 8, IMGFORMAT_R8G8B8X8);
    EXPECT_EQ(img.GetCellHeight(), 4u);
    EXPECT_TRUE(log.Lines().empty());

    // Counts from data files may be 0, or more than the pixels (frames nothing could show): taken
    // as 1, with a warning, never a division by zero or an empty frame. 12 x 8 holds 12 x 8.
    struct Case {
        unsigned cells, loops, width, height;
    };
    for (const Case& c :
         {Case{0, 0, 12, 8}, Case{13, 9, 12, 8}, Case{99999999, 1, 12, 8}, Case{12, 8, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.cells) + " x " + std::to_string(c.loops));
        img.SetCells(c.cells, true);
        img.SetLoops(c.loops, true);
        EXPECT_EQ(img.GetCellWidth(), c.width);
        EXPECT_EQ(img.GetCellHeight(), c.height);
    }
    EXPECT_EQ(log.Count("Warning: Image::SetCells got 0 cells; 1 is used."), 1u);
    EXPECT_EQ(log.Count("Warning: Image::SetLoops got 0 loops; 1 is used."), 1u);
    EXPECT_EQ(log.Count("Warning: Image::SetCells got 13 cells; 1 is used."), 1u);
    EXPECT_EQ(log.Count("Warning: Image::SetLoops got 9 loops; 1 is used."), 1u);
    EXPECT_EQ(log.Count("Warning: Image::SetCells got 99999999 cells; 1 is used."), 1u);
    EXPECT_EQ(log.Lines().size(), 5u);
}

namespace {

int g_releasedData = 0;
struct CountedData : ImageRenderData {
    ~CountedData() override { ++g_releasedData; }
};

} // namespace

TEST(Image, UpdateWithoutRenderSystemReturnsFalseAndTheDataIsFreed) {
    ASSERT_EQ(RendersManager::GetInstance().GetCurrent(), nullptr);
    g_releasedData = 0;
    {
        Image img(4, 4, IMGFORMAT_R8G8B8X8);
        EXPECT_FALSE(img.Update(0, 0, true));
        img.SetCells(2); // no render system: nothing to upload, no exception
        img.SetRenderData(new CountedData);
    }
    EXPECT_EQ(g_releasedData, 1);
}

// With a render system current, Update creates the back-end's copy and the image's destructor has
// the back-end free it (a leak would show under the leak checker).
TEST(Image, UploadsAndReleasesThroughTheCurrentRenderSystem) {
    RenderSystemSoftware& render = RenderSystemSoftware::GetInstance();
    RendersManager::GetInstance().SetCurrent(&render);
    {
        Image img(8, 4, IMGFORMAT_R8G8B8A8);
        img.Fill(Color(10, 20, 30, 255));
        EXPECT_TRUE(img.Update(0, 0, true));
        auto* data = dynamic_cast<SoftwareImageData*>(img.GetRenderData());
        ASSERT_NE(data, nullptr);
        img.SetCells(2); // uploads again into the same record
        EXPECT_EQ(img.GetRenderData(), data);
        Image other(2, 2, IMGFORMAT_R8G8B8X8);
        EXPECT_TRUE(other.Update());
    }
    RendersManager::GetInstance().SetCurrent(nullptr);
}

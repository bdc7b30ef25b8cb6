#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/fonts/FontCodec.h"
#include "engine/graphics/fonts/FontCodecXML.h"
#include "engine/graphics/fonts/FontsManager.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <regex>

using namespace LLF;

namespace {
const WString kDejaVu = u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Fonts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EngineParts::RegisterImageCodecs();
        EngineParts::RegisterFontCodecs();
    }
    void SetUp() override {
        RenderSettings s;
        s.vsync = false;
        ASSERT_TRUE(r().Init(s));
        RendersManager::GetInstance().SetCurrent(&r());
        r().BeginFrame();
        r().Clear(Color(0, 0, 0, 255));
    }
    void TearDown() override {
        FontsManager::GetInstance().CleanupEverything(true);
        RendersManager::GetInstance().SetCurrent(nullptr);
        r().Shutdown();
    }
    static RenderSystemSoftware& r() { return RenderSystemSoftware::GetInstance(); }
    static uint32_t At(int x, int y) { return r().GetFramebuffer()[size_t(y) * 800 + size_t(x)] & 0xFFFFFF; }

    // A font whose sheet has two 8x8 cells: 'A' (cell 0, solid 4x6) and 'g' (cell 1, 3x5, descends 2).
    static std::unique_ptr<Font> TinyFont() {
        auto f = std::make_unique<Font>();
        Image& img = f->GetImage();
        img.Create(16, 8, 1);
        // Glyphs sit sidesOffset (1, 1) right of and above their cell's bottom-left corner.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 4; ++x)
                img.SetPixel(1 + x, 8 - 1 - 1 - y, Color(255, 255, 255, 255));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x)
                img.SetPixel(8 + 1 + x, 8 - 1 - 1 - y, Color(255, 255, 255, 255));
        f->SetCharBox(Point(8, 8));
        f->SetSidesOffset(Point(1, 1));
        f->SetFontHeight(10);
        f->SetSpaceWidth(3);
        f->GetGlyphs()[u'A'] = FontGlyph{u'A', Point(0, 0), Point(4, 6), Point(1, 0)};
        f->GetGlyphs()[u'g'] = FontGlyph{u'g', Point(1, 0), Point(3, 5), Point(0, -2)};
        return f;
    }

    // A font of solid coloured blocks, one 8x8 cell each, all standing on the baseline, so that a
    // row of the screen shows which glyph lands where.
    struct Block {
        WChar c;
        int width;
        int bearing;
        std::optional<int> advance;
        Color colour;
    };
    static std::unique_ptr<Font> BlockFont(const std::vector<Block>& blocks) {
        auto f = std::make_unique<Font>();
        Image& img = f->GetImage();
        img.Create(unsigned(8 * blocks.size()), 8, 1);
        for (size_t i = 0; i < blocks.size(); ++i) {
            const Block& b = blocks[i];
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < b.width; ++x)
                    img.SetPixel(int(i) * 8 + 1 + x, 8 - 1 - 1 - y, b.colour);
            f->GetGlyphs()[b.c] =
                FontGlyph{b.c, Point(int(i), 0), Point(b.width, 6), Point(b.bearing, 0), b.advance};
        }
        f->SetCharBox(Point(8, 8));
        f->SetSidesOffset(Point(1, 1));
        f->SetFontHeight(10);
        f->SetSpaceWidth(3);
        return f;
    }
    // 'f' hangs 2 pixels left of its pen; 'f' followed by 'e' is kerned 1 pixel closer.
    static std::unique_ptr<Font> KernedBlocks(bool withAdvances) {
        auto adv = [&](int a) { return withAdvances ? std::optional<int>(a) : std::nullopt; };
        auto f = BlockFont({{u'f', 4, -2, adv(3), Color(255, 0, 0, 255)},
                            {u'e', 3, 0, adv(4), Color(0, 255, 0, 255)},
                            {u'A', 3, 1, adv(5), Color(0, 0, 255, 255)}});
        if (withAdvances)
            f->GetKerning()[{u'f', u'e'}] = -1;
        return f;
    }
    // Screen row y from x0 on, one letter per pixel: the glyph whose colour it shows, '.' for none.
    static std::string Row(int y, int x0, int count) {
        const std::map<uint32_t, char> names{{0xFF0000u, 'f'}, {0x00FF00u, 'e'}, {0x0000FFu, 'A'}, {0u, '.'}};
        std::string row;
        for (int x = x0; x < x0 + count; ++x) {
            auto it = names.find(At(x, y));
            row += it == names.end() ? '?' : it->second;
        }
        return row;
    }
};
} // namespace

TEST(FontLayout, GlyphSheetSizing) {
    SheetLayout l = ComputeSheetLayout(14, 17, Point(2, 2), 95);
    EXPECT_EQ(l.cell, 32);
    EXPECT_EQ(l.width, 512);
    EXPECT_EQ(l.height, 256);
    l = ComputeSheetLayout(3, 3, Point(0, 0), 1);
    EXPECT_EQ(l.cell, 4);
    EXPECT_EQ(l.width, 4);
    EXPECT_EQ(l.height, 4);
}

TEST_F(Fonts, MeasurementFollowsSpacesGlyphsAndScale) {
    auto f = TinyFont();
    TextParams p;
    p.text = u"A gA?";
    EXPECT_EQ(f->GetTextWidth(p), 5 + 3 + 3 + 5); // '?' has no glyph and adds nothing
    EXPECT_EQ(f->GetHeight(p), 10);
    p.scale = {1.5f, 1.25f};
    EXPECT_EQ(f->GetTextWidth(p), 24);
    EXPECT_EQ(f->GetHeight(p), 12); // 12.5 truncated
    p.text = u"   ";
    p.scale = {1, 1};
    EXPECT_EQ(f->GetTextWidth(p), 9);
    // The no-break spaces of French text move the pen without a glyph: a whole space before
    // punctuation, half of one (rounded up) between digit groups.
    p.text = u"A\u00A0A";
    EXPECT_EQ(f->GetTextWidth(p), 5 + 3 + 5);
    p.text = u"A\u202FA";
    EXPECT_EQ(f->GetTextWidth(p), 5 + 2 + 5);
}

TEST_F(Fonts, TextLayoutPlacesGlyphsOnTheBaseline) {
    auto f = TinyFont();
    TextParams p;
    p.text = u"Ag";
    p.position = {100, 50};
    r().DrawText(*f, p);
    // top = height - charBox.y + sides.y = 10 - 8 + 1 = 3; pen starts at -sides.x = -1.
    // 'A' cell drawn at (99, 53); its glyph pixels start 1 in and end 1 above the cell bottom:
    // x 100..103, y 54..59, so the glyph's bottom row sits on the baseline row 59 (y + height - 1).
    EXPECT_EQ(At(100, 54), 0xFFFFFFu);
    EXPECT_EQ(At(103, 59), 0xFFFFFFu);
    EXPECT_EQ(At(99, 54), 0u);
    EXPECT_EQ(At(100, 60), 0u);
    // 'g' follows after dims.x + renderOffset.x = 5 and is lowered by 2: x 105..107, y 57..61.
    EXPECT_EQ(At(105, 57), 0xFFFFFFu);
    EXPECT_EQ(At(107, 61), 0xFFFFFFu);
    EXPECT_EQ(At(105, 56), 0u);
}

TEST_F(Fonts, GlyphsFollowTheirAdvanceBearingAndKerning) {
    // Text drawn at x 100; the row lists x 96..111. The width is what measuring gives, and so
    // where centring, wrapping and the edit box's caret put the end of the text.
    struct Case {
        bool withAdvances;
        std::u16string text;
        std::string row;
        int width;
    } cases[] = {
        // By advance: 'f' starts 2 left of the pen and moves it 3; the pair "fe" is kerned by -1.
        {true, u"fe", "..ffffeee.......", 3 - 1 + 4},
        {true, u"ef", "....eeffff......", 4 + 3},      // no pair: 'f' overhangs 'e' and is drawn over it
        {true, u"f?e", "..ffffeee.......", 3 - 1 + 4}, // a character without a glyph takes no room
        {true, u"A f", ".....AAA..ffff..", 5 + 3 + 3}, // a space breaks the pair chain
        // Descriptions without advances: drawn at the pen, advancing width + bearing.
        {false, u"fe", "....ffeee.......", (4 - 2) + 3},
        {false, u"A f", "....AAA....ffff.", (3 + 1) + 3 + (4 - 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text) + (c.withAdvances ? " by advance" : " by width + bearing"));
        auto font = KernedBlocks(c.withAdvances);
        r().Clear(Color(0, 0, 0, 255));
        TextParams p;
        p.text = c.text;
        p.position = {100, 50};
        r().DrawText(*font, p);
        EXPECT_EQ(Row(57, 96, 16), c.row);
        EXPECT_EQ(font->GetTextWidth(p), c.width);
    }
}

TEST_F(Fonts, TextDrawnPieceByPieceAtItsMeasuredWidthMatchesTheWholeText) {
    auto font = KernedBlocks(true);
    TextParams p;
    p.position = {100, 50};
    p.text = u"fe A";
    r().DrawText(*font, p);
    const std::string whole = Row(57, 90, 30);
    r().Clear(Color(0, 0, 0, 255));
    p.text = u"fe";
    r().DrawText(*font, p);
    p.position.x += float(font->GetTextWidth(p));
    p.text = u" A";
    r().DrawText(*font, p);
    EXPECT_EQ(Row(57, 90, 30), whole);
    EXPECT_NE(whole.find('A'), std::string::npos);
}

TEST_F(Fonts, DescriptionsKeepAdvancesAndKerningAndOlderOnesKeepTheirLayout) {
    LLFTest::TempDir dir;
    FontsManager& fm = FontsManager::GetInstance();
    auto font = KernedBlocks(true);
    ASSERT_TRUE(fm.SaveFont(font.get(), dir.WFile("blocks.xml")));
    std::unique_ptr<Font> back(fm.LoadFont(dir.WFile("blocks.xml"), 0, u"", u"", true, true));
    ASSERT_NE(back, nullptr);
    for (const auto& [c, g] : font->GetGlyphs())
        EXPECT_EQ(back->FindGlyph(c)->advance, g.advance) << char(c);
    EXPECT_EQ(back->GetKerning(), font->GetKerning());
    TextParams p;
    p.text = u"fe A";
    EXPECT_EQ(back->GetTextWidth(p), font->GetTextWidth(p));

    // The same description as written before advances and kerning were kept.
    const std::string saved = LLFTest::ReadFileBytes(dir.File("blocks.xml"));
    std::string old = std::regex_replace(saved, std::regex(" advance=\"[^\"]*\""), "");
    old = std::regex_replace(old, std::regex("<kerning[\\s\\S]*</kerning>"), "");
    ASSERT_EQ(old.find("advance"), std::string::npos);
    ASSERT_EQ(old.find("kerning"), std::string::npos);
    LLFTest::WriteFileBytes(dir.File("blocks.xml"), old);
    std::unique_ptr<Font> older(fm.LoadFont(dir.WFile("blocks.xml"), 0, u"", u"", true, true));
    ASSERT_NE(older, nullptr);
    EXPECT_FALSE(older->FindGlyph(u'f')->advance.has_value());
    EXPECT_TRUE(older->GetKerning().empty());
    EXPECT_EQ(older->GetTextWidth(p), KernedBlocks(false)->GetTextWidth(p));

    // Pairs that do not name two characters are skipped, one line each; the others stay.
    std::string odd = saved;
    odd.replace(odd.find('>', odd.find("<kerning")) + 1, 0,
                "<pair first=\"\" second=\"e\" amount=\"2\"/><pair first=\"AV\" second=\"e\" amount=\"2\"/>"
                "<other/>");
    LLFTest::WriteFileBytes(dir.File("blocks.xml"), odd);
    LLFTest::LogCapture log;
    std::unique_ptr<Font> partly(fm.LoadFont(dir.WFile("blocks.xml"), 0, u"", u"", true, true));
    ASSERT_NE(partly, nullptr);
    EXPECT_EQ(partly->GetKerning(), font->GetKerning());
    EXPECT_EQ(log.Count("does not name two characters and is skipped"), 2u);
}

TEST_F(Fonts, TrueTypeGlyphsTakeTheFacesAdvancesAndKerning) {
    FontsManager& fm = FontsManager::GetInstance();
    std::unique_ptr<Font> f(fm.LoadFont(kDejaVu, 16, u"AVf", u"", true, true));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FindGlyph(u'A')->advance, 14); // its bitmap is 15 wide
    EXPECT_EQ(f->GetKerning(u'A', u'V'), -1);
    EXPECT_EQ(f->GetKerning(u'V', u'f'), 0);
    EXPECT_EQ(f->GetSpaceWidth(), 7); // the face's own space, not half the size

    // Appending keeps a pair only when both its glyphs come from the font that kerns them.
    std::unique_ptr<Font> a(fm.LoadFont(kDejaVu, 14, u"AV", u"", true, true));
    std::unique_ptr<Font> b(fm.LoadFont(kDejaVu, 14, u"VTo", u"", true, true));
    ASSERT_NE(b->GetKerning(u'V', u'o'), 0);
    std::unique_ptr<Font> joined(fm.AppendFont(*a, *b, Point(2, 2)));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->GetSpaceWidth(), 6); // the base face's space, not half the height
    EXPECT_EQ(joined->GetKerning(u'A', u'V'), a->GetKerning(u'A', u'V'));
    EXPECT_EQ(joined->GetKerning(u'T', u'o'), b->GetKerning(u'T', u'o'));
    EXPECT_EQ(joined->GetKerning(u'V', u'o'), 0); // its 'V' is the base font's
    EXPECT_EQ(joined->FindGlyph(u'T')->advance, b->FindGlyph(u'T')->advance);

    const WString lobster = u"/usr/share/fonts/opentype/lobster/lobster.otf";
    if (!OS_FileExists(lobster))
        GTEST_SKIP() << "fonts-lobster is not installed";
    std::unique_ptr<Font> title(fm.LoadFont(lobster, 64, u"Reef", u"", true, true));
    ASSERT_NE(title, nullptr);
    const FontGlyph* ff = title->FindGlyph(u'f');
    EXPECT_LT(ff->renderOffset.x, 0); // the script 'f' reaches back under the letter before it
    EXPECT_EQ(ff->advance, 23);
    EXPECT_FALSE(title->GetKerning().empty());
}

TEST_F(Fonts, TrueTypeRendersLikeTheReferencePicture) {
    LLFTest::LogCapture log;
    FontsManager& fm = FontsManager::GetInstance();
    Font* font = fm.LoadFont(kDejaVu, 16, u"Reef Runr!", u"dejavu16");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(log.Count("WARNING: Char \" \" is not found in font file"), 1u); // a space has no bitmap
    EXPECT_EQ(fm.LoadFont(kDejaVu, 30, u"x", u"dejavu16"), font);              // same id: same font
    std::unique_ptr<Font> own(fm.LoadFont(kDejaVu, 16, u"R", u"dejavu16", true, true));
    EXPECT_NE(own.get(), font); // an unmanaged load is the caller's own font
    EXPECT_EQ(fm.GetRefCount(u"dejavu16"), 2);
    TextParams p;
    p.text = u"Reef Runner!";
    p.position = {10, 10};
    p.colour = Color(255, 220, 120, 255);
    r().DrawText(*font, p);
    std::unique_ptr<Image> shot(r().GrabScreen());
    ASSERT_TRUE(shot->Scale(800, 600)); // no-op size, exercises the call
    const std::string refPath = LLFTest::FixturesDir() + "fonts/dejavu16_reef_runner.png";
    Image crop(160, 40, 0);
    crop.CopyRect(Rect(0, 0, 160, 40), *shot, Point(0, 0));
    if (std::getenv("LLF_UPDATE_REFERENCES")) {
        OS_CreateDirTree(FromUtf8(LLFTest::FixturesDir() + "fonts/"));
        ASSERT_TRUE(ImagesManager::GetInstance().SaveImage(&crop, FromUtf8(refPath)));
    }
    std::unique_ptr<Image> ref(ImagesManager::GetInstance().LoadImage(FromUtf8(refPath), u"", true, true));
    ASSERT_NE(ref, nullptr) << "missing reference " << refPath;
    int far = 0, lit = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x) {
            Color a = crop.GetPixel(x, y), b = ref->GetPixel(x, y);
            lit += a.r > 128;
            far += std::abs(a.r - b.r) > 16 || std::abs(a.g - b.g) > 16 || std::abs(a.b - b.b) > 16;
        }
    EXPECT_GT(lit, 100); // the text is there
    EXPECT_LE(far, 8);
    EXPECT_TRUE(fm.FreeFont(font));
    EXPECT_TRUE(log.Contains("Font \"dejavu16\" reference removed."));
    EXPECT_TRUE(fm.FreeFont(font));
    EXPECT_TRUE(log.Contains("Font \"dejavu16\" deleted."));
    EXPECT_FALSE(fm.FreeFont(font));
}

TEST_F(Fonts, AtAnOutputScaleGlyphsAreRasterisedAtTheirFinalSize) {
    FontsManager& fm = FontsManager::GetInstance();
    Font* font = fm.LoadFont(kDejaVu, 16, u"RWef", u"dejavu16");
    std::unique_ptr<Font> twice(fm.LoadFont(kDejaVu, 32, u"RWef", u"", true, true));
    ASSERT_TRUE(font && twice);
    auto drawn = [&](const Font& f, PointF at, const WString& text) {
        r().BeginFrame();
        r().Clear(Color(0, 0, 0, 255));
        TextParams p;
        p.text = text;
        p.position = at;
        r().DrawText(const_cast<Font&>(f), p);
        r().EndFrame();
        return std::unique_ptr<Image>(r().GrabScreen());
    };
    auto same = [](const Image& a, const Image& b) {
        for (unsigned y = 0; y < a.GetHeight(); ++y)
            for (unsigned x = 0; x < a.GetWidth(); ++x)
                if (a.GetPixel(int(x), int(y)) != b.GetPixel(int(x), int(y)))
                    return false;
        return true;
    };
    // At twice the output a glyph is the font's face rendered at twice the size, where the text
    // drawn at 1x would be scaled to, pixel for pixel.
    r().Resize(1600, 1200);
    auto scaled = drawn(*font, {10, 20}, u"W");
    r().Resize(800, 600);
    auto reference = drawn(*twice, {20, 40}, u"W");
    r().Resize(1600, 1200);
    Image crop(800, 600, 0);
    crop.CopyRect(Rect(0, 0, 800, 600), *scaled, Point(0, 0));
    EXPECT_TRUE(same(crop, *reference));
    EXPECT_EQ(font->GetDetail(2.0f), font->GetDetail(2.0f)); // made once per scale
    EXPECT_EQ(font->GetDetail(1.0f), nullptr);

    // A line keeps its layout: it spans twice its measured width, give or take a pixel per glyph.
    TextParams p;
    p.text = u"RefWRef";
    auto line = drawn(*font, {10, 20}, p.text);
    int first = 1600, last = -1;
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x)
            if (line->GetPixel(x, y) != Color(0, 0, 0)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    EXPECT_NEAR(last + 1 - first, 2 * font->GetTextWidth(p), 8);
    r().Resize(800, 600);
}

TEST_F(Fonts, XmlFontsSaveAndLoadBackAndDropGlyphsOutsideTheSheet) {
    LLFTest::TempDir dir;
    FontsManager& fm = FontsManager::GetInstance();
    std::unique_ptr<Font> ttf(fm.LoadFont(kDejaVu, 12, u"abc", u"", true, true));
    ASSERT_NE(ttf, nullptr);
    const WString path = dir.WFile("small.xml");
    ASSERT_TRUE(fm.SaveFont(ttf.get(), path));
    EXPECT_TRUE(OS_FileExists(path + u".png"));
    std::unique_ptr<Font> back(fm.LoadFont(path, 0, u"", u"", true, true));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetGlyphs().size(), 3u);
    for (WChar c : WString(u"abc")) {
        EXPECT_EQ(back->FindGlyph(c)->dims, ttf->FindGlyph(c)->dims);
        EXPECT_EQ(back->FindGlyph(c)->renderOffset, ttf->FindGlyph(c)->renderOffset);
    }
    EXPECT_EQ(back->GetCharBox(), ttf->GetCharBox());

    // A description whose glyph points past the picture: that glyph is dropped with a warning.
    std::string xml = LLFTest::ReadFileBytes(dir.File("small.xml"));
    size_t at = xml.find("imgOffset=\"", xml.find("id=\"b\""));
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, xml.find('"', at + 11) - at + 1, "imgOffset=\"40,40\"");
    LLFTest::WriteFileBytes(dir.File("broken.xml"), xml);
    LLFTest::WriteFileBytes(dir.File("broken.xml.png"), LLFTest::ReadFileBytes(dir.File("small.xml.png")));
    xml = LLFTest::ReadFileBytes(dir.File("broken.xml"));
    size_t img = xml.find("small.xml.png");
    xml.replace(img, 13, "broken.xml.png");
    LLFTest::WriteFileBytes(dir.File("broken.xml"), xml);
    LLFTest::LogCapture log;
    std::unique_ptr<Font> broken(fm.LoadFont(dir.WFile("broken.xml"), 0, u"", u"", true, true));
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetGlyphs().size(), 2u);
    EXPECT_EQ(broken->FindGlyph(u'b'), nullptr);
    EXPECT_TRUE(log.Contains("lies outside the glyph picture"));
}

TEST_F(Fonts, RefusedDescriptionsAndAppendedFonts) {
    LLFTest::TempDir dir;
    LLFTest::WriteFileBytes(
        dir.File("zero.xml"),
        "<?xml version=\"1.0\"?><font imgFile=\"x.png\" charBox=\"8,8\" sidesOffset=\"0,0\" "
        "spaceWidth=\"3\" fontHeight=\"10\"/>");
    LLFTest::LogCapture log;
    FontsManager& fm = FontsManager::GetInstance();
    EXPECT_EQ(fm.LoadFont(dir.WFile("zero.xml"), 0, u""), nullptr);
    EXPECT_TRUE(log.Contains("don't have sidesOffset attribute or it equals (0,0)"));
    EXPECT_EQ(fm.LoadFont(dir.WFile("missing.ttf"), 12, u"a"), nullptr);
    EXPECT_TRUE(log.Contains("Error: LoadFont failed. Can't open font file."));

    std::unique_ptr<Font> a(fm.LoadFont(kDejaVu, 14, u"ab", u"", true, true));
    std::unique_ptr<Font> b(fm.LoadFont(kDejaVu, 14, u"bcd", u"", true, true));
    std::unique_ptr<Font> big(fm.LoadFont(kDejaVu, 20, u"x", u"", true, true));
    std::unique_ptr<Font> joined(fm.AppendFont(*a, *b, Point(2, 2)));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->GetGlyphs().size(), 4u);
    EXPECT_EQ(joined->FindGlyph(u'b')->dims, a->FindGlyph(u'b')->dims);
    EXPECT_EQ(fm.AppendFont(*a, *big, Point(2, 2)), nullptr);
    EXPECT_TRUE(log.Contains("Error: Fonts you are trying to append have different sizes."));
}

TEST_F(Fonts, OpenTypeFacesLoadThroughTheTrueTypeCodec) {
    const WString lobster = u"/usr/share/fonts/opentype/lobster/lobster.otf";
    if (!OS_FileExists(lobster))
        GTEST_SKIP() << "fonts-lobster is not installed";
    std::unique_ptr<Font> f(FontsManager::GetInstance().LoadFont(lobster, 24, u"Reef", u"", true, true));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetGlyphs().size(), 3u); // 'e' twice keeps one entry
}

TEST_F(Fonts, ScreenshotsIncludeTheOverlay) {
    LLFTest::TempDir dir;
    r().FillRect(RectF(0, 0, 800, 600), Color(200, 100, 50, 255));
    r().SetOverlayColor(Color(0, 0, 0, 255));
    ASSERT_TRUE(r().RequestScreenshot(dir.WFile("shot_0000.png")));
    r().EndFrame();
    r().SetOverlayColor(Color(0, 0, 0, 0));
    std::unique_ptr<Image> shot(
        ImagesManager::GetInstance().LoadImage(dir.WFile("shot_0000.png"), u"", true, true));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetWidth(), 800u);
    EXPECT_EQ(shot->GetPixel(10, 10), Color(0, 0, 0, 255));
    EXPECT_TRUE(r().RequestScreenshot(dir.WFile("again.png"))); // the request was used up
}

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
#include <memory>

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

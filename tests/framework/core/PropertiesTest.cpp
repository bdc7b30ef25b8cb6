// The image, text and sound properties widgets mix in.
#include "engine/core/EngineParts.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/fonts/Font.h"
#include "engine/sound/Sound.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/ImageProperty.h"
#include "framework/core/SoundProperty.h"
#include "framework/core/TextProperty.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace HLF;
using LLF::Color;
using LLF::PointF;
using LLF::WString;

namespace {

// SetOwner(this) hands the mixed-in property the control it acts on.
class ImageWidget : public Control, public ImageProperty {
    LLF_OBJECT2(ImageWidget, Control, ImageProperty)
public:
    ImageWidget() {
        SetTypeName(u"imagewidget");
        SetOwner(this);
    }
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<ImageWidget>(); }
    // The control's own attributes are read first; because of `&&`, a failure there skips the
    // image attributes.
    bool LoadFromXml(LLF::XmlElement* e) override { return Control::LoadFromXml(e) && LoadImageProperty(e); }
};

// TextWidget keeps Control::LoadFromXml, so the tests below feed text attributes through
// LoadTextProperty directly.
class TextWidget : public Control, public TextProperty {
    LLF_OBJECT2(TextWidget, Control, TextProperty)
public:
    TextWidget() {
        SetTypeName(u"textwidget");
        SetOwner(this);
    }
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<TextWidget>(); }
};

// Without a constructor no type name or owner is set; the sound test only uses bindings and
// lookups.
class SoundWidget : public Control, public SoundProperty {
    LLF_OBJECT2(SoundWidget, Control, SoundProperty)
};

// A font of fixed-width glyphs: every character 6 pixels wide, lines 10 high.
struct FixedFont {
    // The char box is 8 wide but each glyph is 6, and the widths in the tests follow the glyph:
    // "ABCD" is 4 × 6 = 24 wide.
    FixedFont() {
        font.SetCharBox(LLF::Point(8, 10));
        font.SetFontHeight(10);
        font.SetSpaceWidth(6);
        // Only capital letters get glyphs, and the tests draw nothing else.
        for (char16_t c = u'A'; c <= u'Z'; ++c)
            font.GetGlyphs()[c] = LLF::FontGlyph{c, LLF::Point(0, 0), LLF::Point(6, 10), LLF::Point(0, 0)};
    }
    LLF::Font font;
};

class PropertiesTest : public ::testing::Test {
protected:
    FwTest::Services env;
};

} // namespace

TEST_F(PropertiesTest, ImageNameSetsTheImageAndOverridesTheSize) {
    LLF::EngineParts::RegisterImageCodecs();
    LLFTest::TempDir dir;
    LLF::Image source(128, 32, 1);
    ASSERT_TRUE(LLF::ImagesManager::GetInstance().SaveImage(&source, dir.WFile("strip.png")));
    // Registering the image under "test_strip" is what lets the `imageName` attribute find it.
    LLF::Image* image = LLF::ImagesManager::GetInstance().LoadImage(dir.WFile("strip.png"), u"test_strip");
    ASSERT_NE(image, nullptr);
    image->SetCells(2, true);

    ImageWidget w;
    LLF::XmlDoc doc;
    ASSERT_TRUE(doc.Parse(u"<imagewidget size=\"10,10\" imageName=\"test_strip\" imageCell=\"1\" "
                          u"imageBackColor=\"1,2,3\"/>"));
    ASSERT_TRUE(w.LoadFromXml(doc.GetRoot()->GetChildAt(0)));
    EXPECT_EQ(w.GetImage(), image);
    // The `size="10,10"` attribute is overridden by one cell of the image: 128 / 2 = 64 wide, 32
    // high.
    EXPECT_EQ(w.GetSize(), LLF::Point(64, 32));
    EXPECT_EQ(w.GetImageCell(), 1);
    EXPECT_TRUE(w.IsKindOf("ImageProperty"));
    EXPECT_TRUE(w.IsKindOf("Control"));

    LLF::XmlElement saved(u"saved");
    ImageWidget def;
    // Only image attributes are written, and the back colour gains its alpha, 255.
    w.SaveImageProperty(&saved, &def);
    EXPECT_EQ(saved.ToXml(u""),
              u"<saved imageName=\"test_strip\" imageCell=\"1\" imageBackColor=\"1,2,3,255\" />\r\n");

    LLFTest::LogCapture log;
    // A failed lookup clears the image rather than keeping the one set before.
    EXPECT_FALSE(w.SetImageByName(u"no_such_image"));
    EXPECT_EQ(w.GetImage(), nullptr);
    EXPECT_TRUE(log.Contains("Error: Can't set image no_such_image"));
    LLF::ImagesManager::GetInstance().FreeImage(image);
}

TEST_F(PropertiesTest, ImagePlaceholderUsesTheStateColours) {
    ImageWidget w;
    w.SetSize(30, 20);
    w.SetImageColors(Color(1, 1, 1), Color(2, 2, 2), Color(3, 3, 3), Color(4, 4, 4));
    FwTest::RecordingRenderer r;
    // The state's alpha replaces each colour's alpha, giving 51 on every fill.
    DrawState state;
    state.alpha = 51;
    w.DrawImage(&r, state);
    // After OnMouseEnter the third colour is used, after OnMouseDown the fourth; the second is not
    // reached here.
    w.OnMouseEnter();
    w.DrawImage(&r, state);
    w.OnMouseDown(env.Mouse(LLF::MSG_MOUSE_DOWN, 0, 0));
    w.DrawImage(&r, state);
    ASSERT_EQ(r.fills.size(), 3u);
    EXPECT_EQ(r.fills[0].colour, Color(1, 1, 1, 51));
    EXPECT_EQ(r.fills[1].colour, Color(3, 3, 3, 51));
    EXPECT_EQ(r.fills[2].colour, Color(4, 4, 4, 51));
    // With no image the placeholder fills the whole control in its local coordinates.
    EXPECT_EQ(r.fills[0].rect, LLF::RectF(0, 0, 30, 20));
}

// The expected positions follow from the 100 × 50 box and the 24 × 10 text: right edge 100 − 24 =
// 76, centred (100 − 24) / 2 = 38, bottom 50 − 10 = 40, centred vertically (50 − 10) / 2 = 20.
TEST_F(PropertiesTest, TextAlignment) {
    FixedFont f;
    TextWidget w;
    w.SetSize(100, 50);
    w.SetFont(&f.font);
    w.SetText(u"ABCD"); // 24 x 10
    struct Case {
        int alignment;
        float x, y;
    } cases[] = {
        {0, 0, 0},   {1, 0, 0},  {5, 0, 0},   {4, 76, 0},   {2, 38, 0}, {18, 38, 20},
        {32, 0, 40}, {40, 0, 0}, {48, 0, 40}, {36, 76, 40}, {6, 76, 0},
    };
    for (const auto& c : cases) {
        // A fresh renderer per case leaves exactly one recorded text to check.
        FwTest::RecordingRenderer r;
        w.SetAlignment(c.alignment);
        w.DrawText(&r, DrawState());
        ASSERT_EQ(r.texts.size(), 1u) << c.alignment;
        EXPECT_EQ(r.texts[0].position, PointF(c.x, c.y)) << c.alignment;
    }
    // The sides offset shrinks the box; the permanent offset moves the text.
    w.SetSidesOffset(Sides{10, 5, 10, 5});
    w.SetTextPermanentOffset(PointF(1, 2));
    w.SetAlignment(18);
    FwTest::RecordingRenderer r;
    w.DrawText(&r, DrawState());
    EXPECT_EQ(r.texts[0].position, PointF(39, 22));
}

TEST_F(PropertiesTest, TextColoursShadowAndLines) {
    FixedFont f;
    TextWidget w;
    w.SetSize(100, 100);
    w.SetFont(&f.font);
    w.SetText(u"AB");
    LLF::XmlDoc doc;
    ASSERT_TRUE(doc.Parse(u"<t drawShadow=\"true\" shadowOffset=\"3,4\" textColor=\"10,10,10\" "
                          u"textColorMousePressed=\"20,20,20\" textPressShift=\"1,1\"/>"));
    ASSERT_TRUE(w.LoadTextProperty(doc.GetRoot()->GetChildAt(0)));
    EXPECT_FALSE(w.IsShadowDrawn()); // no shadowColor: the shadow stays off
    w.SetShadow(true, PointF(3, 4), Color(0, 0, 0, 100));
    // The pressed state picks `textColorMousePressed` and shifts the text by `textPressShift`.
    w.OnMouseDown(env.Mouse(LLF::MSG_MOUSE_DOWN, 0, 0));
    FwTest::RecordingRenderer r;
    DrawState half;
    half.alpha = 128;
    // Alpha 128 scales each colour's alpha: the shadow's 100 × 128 / 255 rounds to 50, and the
    // text's 255 becomes 128.
    w.DrawText(&r, half);
    ASSERT_EQ(r.texts.size(), 2u);
    EXPECT_EQ(r.texts[0].colour, Color(0, 0, 0, 50));
    // The shadow sits at the press shift (1, 1) plus the shadow offset (3, 4).
    EXPECT_EQ(r.texts[0].position, PointF(4, 5));
    EXPECT_EQ(r.texts[1].colour, Color(20, 20, 20, 128));
    EXPECT_EQ(r.texts[1].position, PointF(1, 1));

    TextWidget lines;
    lines.SetSize(100, 100);
    lines.SetFont(&f.font);
    lines.SetAlignment(18);
    FwTest::RecordingRenderer r2;
    // The 24-high block is centred at (100 − 24) / 2 = 38, and the second line starts 10 + 4 lower
    // at 52; each line is centred alone: (100 − 12) / 2 = 44 and (100 − 24) / 2 = 38.
    lines.DrawTextLines(&r2, DrawState(), {u"AB", u"ABCD"}, 4); // block 10 + 4 + 10
    ASSERT_EQ(r2.texts.size(), 2u);
    EXPECT_EQ(r2.texts[0].position, PointF(44, 38));
    EXPECT_EQ(r2.texts[1].position, PointF(38, 52));
}

TEST_F(PropertiesTest, TextFontNamesAndTheEditorFont) {
    TextWidget w;
    LLFTest::LogCapture log;
    LLF::XmlDoc doc;
    ASSERT_TRUE(doc.Parse(u"<t font=\"no_font\" text=\"hi\"/><t font=\"##font_editor;\"/>"));
    EXPECT_TRUE(w.LoadTextProperty(doc.GetRoot()->GetChildAt(0))); // a missing font only logs
    EXPECT_TRUE(log.Contains("Error: Can't set font no_font"));
    EXPECT_EQ(w.GetText(), u"hi");
    // This value names the editor font, and the load fails while the services have none set.
    EXPECT_FALSE(w.LoadTextProperty(doc.GetRoot()->GetChildAt(1))); // no editor
    FixedFont f;
    env.services.SetEditorFont(&f.font);
    EXPECT_TRUE(w.LoadTextProperty(doc.GetRoot()->GetChildAt(1)));
    EXPECT_EQ(w.GetFont(), &f.font);
}

TEST_F(PropertiesTest, SoundBindingsStopAtTheFirstUnknownSound) {
    SoundWidget w;
    LLF::Sound known;
    w.BindSound(&known, u"soundMouseEnter");
    EXPECT_FALSE(w.BindSound(nullptr, u"soundX"));
    LLFTest::LogCapture log;
    LLF::XmlDoc doc;
    ASSERT_TRUE(doc.Parse(u"<w name=\"x\" soundClick=\"nothing_here\" soundMouseEnter=\"also_missing\"/>"));
    // `soundClick` comes first and fails, so `soundMouseEnter` is never read: no log line for it,
    // and the earlier binding stays.
    EXPECT_FALSE(w.LoadSoundProperty(doc.GetRoot()->GetChildAt(0)));
    EXPECT_TRUE(log.Contains("Error: Can't set sound nothing_here"));
    EXPECT_FALSE(log.Contains("also_missing"));
    EXPECT_EQ(w.GetSound(u"soundMouseEnter"), &known);
    EXPECT_EQ(w.GetSound(u"soundClick"), nullptr);
    w.PlaySound(u"soundMouseEnter"); // no driver: nothing happens
    w.PlaySound(u"unbound");
}

// The progress bar: its range, the fill drawn on the software renderer (with a minimum other than
// 0, margins, one- and two-loop pictures) and the shipped bar picture at 0, 50 and 100 %.
#include "framework/widgets/Progress.h"
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "framework/core/PropertyTable.h"
#include "framework/widgets/Slider.h"
#include "tests/framework/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace HLF;
using LLF::Color;
using LLF::WString;

namespace {

const Color kTrack(255, 0, 0), kFill(0, 255, 0), kClear(0, 0, 0);

class ProgressTest : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        LLF::RenderSettings settings;
        settings.filtering = false;
        settings.vsync = false;
        ASSERT_TRUE(r.Init(settings));
        LLF::RendersManager::GetInstance().SetCurrent(&r);
    }
    void TearDown() override {
        LLF::RendersManager::GetInstance().SetCurrent(nullptr);
        r.Shutdown();
        Fixture::TearDown();
    }
    // A bar picture of one cell `w` x 10 per loop: with two loops the track is red and the fill
    // green; with one loop the fill is green.
    static std::unique_ptr<LLF::Image> Bar(int loops, int w = 100) {
        auto image = std::make_unique<LLF::Image>(w, 10 * loops, LLF::IMGFORMAT_R8G8B8A8);
        image->FillRect(LLF::Rect(0, 0, w, 10), loops == 2 ? kTrack : kFill);
        if (loops == 2)
            image->FillRect(LLF::Rect(0, 10, w, 10), kFill);
        image->SetLoops(loops, true);
        return image;
    }
    // Draws the control on a black screen and keeps the frame.
    void Show(Control& c) {
        ASSERT_TRUE(r.BeginFrame());
        r.Clear(Color(0, 0, 0, 255), true, true);
        c.Draw(&r, nullptr);
        frame.assign(r.GetFramebuffer(), r.GetFramebuffer() + 800 * 600);
        r.EndFrame();
    }
    Color At(int x, int y) const {
        const uint32_t p = frame[size_t(y) * 800 + size_t(x)];
        return Color(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255);
    }
    // Pixels of `colour` on row y between x0 and x1 (excluded).
    int Count(int y, int x0, int x1, Color colour) const {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += At(x, y) == colour ? 1 : 0;
        return n;
    }

    LLF::RenderSystemSoftware& r = LLF::RenderSystemSoftware::GetInstance();
    std::vector<uint32_t> frame;
};

} // namespace

// The fill covers (value - min) / (max - min) of the scale between the margins, whatever the
// minimum; an empty range fills nothing. Values come from XML, each setter clamping in turn.
TEST_F(ProgressTest, FillFollowsTheValueWithinTheRange) {
    struct Case {
        const char16_t* xml;
        int left, right;
        int filled; // green pixels of the 100-pixel bar
    } cases[] = {
        {u"minValue=\"0\" maxValue=\"100\" curValue=\"50\"", 0, 0, 50},
        {u"minValue=\"50\" maxValue=\"150\" curValue=\"100\"", 0, 0, 50},
        {u"minValue=\"50\" maxValue=\"150\" curValue=\"50\"", 0, 0, 0},
        {u"minValue=\"50\" maxValue=\"150\" curValue=\"150\"", 0, 0, 100},
        {u"minValue=\"-100\" maxValue=\"100\" curValue=\"-50\"", 0, 0, 25},
        {u"minValue=\"200\" maxValue=\"300\" curValue=\"275\"", 0, 0, 75},
        {u"minValue=\"10\" maxValue=\"20\" curValue=\"900\"", 0, 0, 100}, // clamped to max
        {u"minValue=\"10\" maxValue=\"20\" curValue=\"-5\"", 0, 0, 0},    // clamped to min
        {u"minValue=\"10\" maxValue=\"10\" curValue=\"10\"", 0, 0, 0},    // empty range
        {u"minValue=\"0\" maxValue=\"100\" curValue=\"50\"", 10, 10, 10 + 40},
        {u"minValue=\"50\" maxValue=\"150\" curValue=\"100\"", 10, 30, 10 + 30},
        {u"minValue=\"50\" maxValue=\"150\" curValue=\"50\"", 10, 30, 10}, // the left margin always shows
    };
    const auto picture = Bar(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(LLF::ToUtf8(c.xml) + " margins " + std::to_string(c.left) + "," +
                     std::to_string(c.right));
        std::unique_ptr<Control> made = Create(u"<progress name=\"p\" " + WString(c.xml) + u"/>");
        auto* p = dynamic_cast<Progress*>(made.get());
        ASSERT_NE(p, nullptr);
        p->SetImage(picture.get());
        p->SetMargins(c.left, c.right);
        p->SetPos(100, 100);
        Show(*p);
        EXPECT_EQ(Count(105, 100, 200, kFill), c.filled);
        EXPECT_EQ(Count(105, 100, 200, kTrack), 100 - c.filled); // the track shows under the rest
        EXPECT_EQ(At(100 + c.filled, 105), c.filled < 100 ? kTrack : kClear);
    }
}

// A one-loop picture is the fill alone: no track behind the empty part.
TEST_F(ProgressTest, OneLoopPictureHasNoTrack) {
    const auto picture = Bar(1);
    Progress p;
    p.SetImage(picture.get());
    p.SetMin(-1);
    p.SetMax(3);
    p.SetValue(2);
    Show(p);
    EXPECT_EQ(Count(5, 0, 100, kFill), 75);
    EXPECT_EQ(Count(5, 0, 100, kClear), 25);
}

// The value stays between min and max through every setter; margins are stored as given.
TEST_F(ProgressTest, ValueStaysInRange) {
    Progress p;
    EXPECT_EQ(p.GetMax(), 100.0f);
    p.SetValue(150);
    EXPECT_EQ(p.GetValue(), 100.0f);
    p.SetMax(40);
    EXPECT_EQ(p.GetValue(), 40.0f);
    p.SetMin(60); // min above max: the value follows min, and the empty range fills nothing
    EXPECT_EQ(p.GetValue(), 60.0f);
    EXPECT_EQ(p.GetFillShare(), 0.0f);
    p.SetValue(10);
    EXPECT_EQ(p.GetValue(), 60.0f);
    p.SetMax(80);
    EXPECT_EQ(p.GetValue(), 60.0f);
    EXPECT_EQ(p.GetFillShare(), 0.0f);
    p.SetMargins(300, 300);
    int left = 0, right = 0;
    p.GetMargins(left, right);
    EXPECT_EQ(left + right, 600);
    EXPECT_EQ(p.GetFillWidth(100), 300); // margins wider than the cell: only the left one
}

// The slider is a progress bar: same table, same fill, plus its thumb.
TEST_F(ProgressTest, SliderIsAProgressBar) {
    Slider s;
    EXPECT_TRUE(s.IsKindOf("Progress"));
    const auto picture = Bar(2);
    s.SetImage(picture.get());
    s.SetMin(50);
    s.SetMax(150);
    s.SetValue(125);
    s.GetThumb()->SetVisible(false);
    Show(s);
    EXPECT_EQ(Count(5, 0, 100, kFill), 75);
    const auto& progressRows = Progress::Properties().GetRows();
    const auto& sliderRows = Slider::Properties().GetRows();
    ASSERT_GT(sliderRows.size(), progressRows.size());
    for (size_t i = 0; i < progressRows.size(); ++i)
        EXPECT_EQ(sliderRows[i].xmlName, progressRows[i].xmlName);
}

// The game's own bar picture at 0, 50 and 100 %, left in the test's build folder for a look.
TEST_F(ProgressTest, ShippedPictureAtZeroHalfAndFull) {
    const std::string path = PROGRESS_TEST_DATA "/images/gui/progress_rich.png";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "the game's pictures are not built: " << path;
    LLF::Image* picture = LLF::ImagesManager::GetInstance().LoadImage(LLF::FromUtf8(path), u"progress_rich");
    ASSERT_NE(picture, nullptr);
    images.push_back(picture);
    picture->SetLoops(2, true);
    Control screen;
    screen.SetSize(800, 600);
    screen.SetRenderable(false);
    for (int i = 0; i < 3; ++i) {
        auto* p = screen.Add<Progress>();
        p->SetImage(picture);
        p->SetValue(float(i * 50));
        p->SetPos(float(400 - int(picture->GetCellWidth()) / 2), float(150 + i * 120));
    }
    ASSERT_TRUE(r.BeginFrame());
    r.Clear(Color(40, 60, 90, 255), true, true);
    screen.Draw(&r, nullptr);
    std::unique_ptr<LLF::Image> shot(r.GrabScreen());
    r.EndFrame();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(LLF::ImagesManager::GetInstance().SaveImage(
        shot.get(), LLF::FromUtf8(PROGRESS_TEST_OUTPUT "/progress_rich.png")));
    // Row by row the empty bar and the full bar differ somewhere; the half bar matches the full
    // one on its left half and the empty one on its right half.
    const int w = int(picture->GetCellWidth()), h = int(picture->GetCellHeight());
    const int x0 = 400 - w / 2, y = h / 2;
    auto px = [&](int bar, int x) { return shot->GetPixel(x0 + x, 150 + bar * 120 + y); };
    int differ = 0;
    for (int x = 0; x < w; ++x)
        differ += px(0, x) != px(2, x) ? 1 : 0;
    EXPECT_GT(differ, w / 2);
    for (int x = 0; x < w; ++x) {
        if (x < w / 2 - 1) {
            EXPECT_EQ(px(1, x), px(2, x)) << x;
        } else if (x > w / 2 + 1) {
            EXPECT_EQ(px(1, x), px(0, x)) << x;
        }
    }
}

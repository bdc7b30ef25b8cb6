// 2x art: a picture with a "@2x" twin is drawn from the twin at high output scales, in the same
// place and with the same frames, and from its own pixels below them.
#include "engine/core/EngineParts.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace LLF;

namespace {

class DetailArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool once = [] {
            EngineParts::RegisterImageCodecs();
            return true;
        }();
        (void)once;
    }
    void SetUp() override {
        RenderSettings s;
        s.filtering = false;
        s.vsync = false;
        ASSERT_TRUE(r().Init(s));
        RendersManager::GetInstance().SetCurrent(&r());
    }
    void TearDown() override {
        ImagesManager::GetInstance().CleanupEverything(true);
        RendersManager::GetInstance().SetCurrent(nullptr);
        r().Shutdown();
        ImagesManager::GetInstance().SetOutputScale(1.0f);
    }
    static RenderSystemSoftware& r() { return RenderSystemSoftware::GetInstance(); }
    // A picture of one colour, saved as PNG.
    void Write(const std::string& name, unsigned w, unsigned h, Color c) {
        Image img(w, h, IMGFORMAT_R8G8B8A8);
        img.Fill(c);
        ASSERT_TRUE(ImagesManager::GetInstance().SaveImage(&img, dir.WFile(name)));
    }
    // The output pixel at the centre of the layout point, after drawing cell 1 of the image at
    // (10, 10) over black.
    uint32_t DrawnAt(Image& image, float x, float y) {
        r().BeginFrame();
        r().Clear(Color(0, 0, 0, 255));
        DrawParams p;
        p.cell = 1;
        p.position = {10, 10};
        r().DrawImage(image, p);
        r().EndFrame();
        const ViewMapping& v = r().GetView();
        const int px = int(float(v.x) + x * v.scale), py = int(float(v.y) + y * v.scale);
        return r().GetFramebuffer()[size_t(py) * size_t(r().GetTargetWidth()) + size_t(px)] & 0xFFFFFFu;
    }
    LLFTest::TempDir dir;
};

const Color kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255);

} // namespace

TEST(DetailArtPath, TheTwinSitsBesideThePicture) {
    const std::pair<WString, WString> cases[] = {
        {u"images/gui/button.png", u"images/gui/button@2x.png"},
        {u"a.b/pic.jpg", u"a.b/pic@2x.jpg"},
        {u"a.b/noext", u""},
        {u"pic@2x.png", u""},
        {u".png", u""},
    };
    for (const auto& [path, twin] : cases)
        EXPECT_EQ(ImagesManager::DetailPath(path), twin) << ToUtf8(path);
}

TEST_F(DetailArt, TheTwinIsDrawnFromOnePointFiveTimesTheOutputAndDroppedBelow) {
    Write("pic.png", 8, 2, kRed);
    Write("pic@2x.png", 16, 4, kGreen);
    ImagesManager& images = ImagesManager::GetInstance();
    r().Resize(1600, 1200);
    Image* pic = images.LoadImage(dir.WFile("pic.png"), u"pic");
    ASSERT_NE(pic, nullptr);
    ASSERT_NE(pic->GetDetail(), nullptr); // loaded with the picture at this scale
    pic->SetCells(2);
    EXPECT_EQ(pic->GetDetail()->GetCells(), 2u);
    EXPECT_EQ(pic->GetDetail()->GetFrameRect(1, 0), Rect(8, 0, 8, 4));
    // Cell 1 covers (10..14, 10..12) in layout units wherever the scale puts it.
    EXPECT_EQ(DrawnAt(*pic, 13.5f, 11.5f), 0x00FF00u);
    EXPECT_EQ(DrawnAt(*pic, 14.5f, 11.5f), 0u);
    r().Resize(1200, 900);
    EXPECT_EQ(DrawnAt(*pic, 13.5f, 11.5f), 0x00FF00u);
    r().Resize(1000, 750); // 1.25: the picture's own pixels, and the twin's memory is given back
    EXPECT_EQ(DrawnAt(*pic, 13.5f, 11.5f), 0xFF0000u);
    EXPECT_EQ(pic->GetDetail(), nullptr);
    r().Resize(1600, 1200); // back up: loaded again on first use
    EXPECT_EQ(DrawnAt(*pic, 13.5f, 11.5f), 0x00FF00u);

    // Changes with a 2x counterpart follow the picture; any other change of its pixels drops the
    // twin for good.
    pic->Grayscale();
    EXPECT_EQ(pic->GetDetail()->GetPixel(3, 3), Color(150, 150, 150, 255));
    pic->SetPixel(0, 0, kGreen);
    pic->Update(); // uploaded again, as whoever changes a picture does
    EXPECT_EQ(pic->GetDetail(), nullptr);
    EXPECT_EQ(images.UseDetail(*pic), nullptr);
    EXPECT_EQ(DrawnAt(*pic, 13.5f, 11.5f), 0x4C4C4Cu); // its own grey pixels
    images.FreeImage(pic);

    // Below the scale nothing of the twin is read at all.
    r().Resize(800, 600);
    Image* small = images.LoadImage(dir.WFile("pic.png"), u"small");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetDetail(), nullptr);
    EXPECT_EQ(small->GetDetailPath(), dir.WFile("pic@2x.png"));
    images.FreeImage(small);
}

TEST_F(DetailArt, ATwinOfTheWrongSizeOrBrokenLeavesOneWarningAndThePictureAsItIs) {
    Write("odd.png", 8, 2, kRed);
    Write("odd@2x.png", 15, 4, kGreen);
    Write("bad.png", 8, 2, kRed);
    LLFTest::WriteFileBytes(dir.File("bad@2x.png"), "not a picture");
    r().Resize(1600, 1200);
    LLFTest::LogCapture log;
    for (const char* name : {"odd.png", "bad.png"}) {
        Image* pic = ImagesManager::GetInstance().LoadImage(dir.WFile(name));
        ASSERT_NE(pic, nullptr) << name;
        pic->SetCells(2);
        EXPECT_EQ(pic->GetDetail(), nullptr);
        EXPECT_EQ(DrawnAt(*pic, 13.5f, 11.5f), 0xFF0000u);
        EXPECT_EQ(DrawnAt(*pic, 13.5f, 11.5f), 0xFF0000u);
    }
    EXPECT_EQ(log.Count("is not twice the size of its picture"), 1u);
    EXPECT_EQ(log.Count("bad@2x.png can't be loaded"), 1u);
}

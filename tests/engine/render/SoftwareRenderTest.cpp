// Pixel tests of the software back-end, the reference for every drawing operation.
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "tests/engine/render/Scenes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace LLF;
using namespace RenderTest;

namespace {
class SoftwareRender : public ::testing::Test {
protected:
    void SetUp() override {
        RenderSettings s;
        s.filtering = false;
        s.vsync = false;
        ASSERT_TRUE(r().Init(s));
        RendersManager::GetInstance().SetCurrent(&r());
        ASSERT_TRUE(r().BeginFrame());
        r().Clear(Color(0, 0, 0, 255));
    }
    void TearDown() override {
        images.clear();
        RendersManager::GetInstance().SetCurrent(nullptr);
        r().Shutdown();
    }
    static RenderSystemSoftware& r() { return RenderSystemSoftware::GetInstance(); }
    static Color At(int x, int y) {
        uint32_t p = r().GetFramebuffer()[size_t(y) * 800 + size_t(x)];
        return Color(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255);
    }
    static bool Near(Color a, Color b, int tol = 1) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }
    void Draw(const std::string& name) {
        for (auto& s : AllScenes())
            if (s.name == name)
                s.draw(r(), images);
    }
    std::vector<std::unique_ptr<Image>> images;
};

const Color kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kBlack(0, 0, 0);
} // namespace

TEST_F(SoftwareRender, FramePlacementWithPivotScaleRotationAndOffset) {
    float x = 0, y = 0;
    PlacementMatrix(50, 25, 2, 1, 90, 0, 0, 200, 100).Apply(0, 0, x, y);
    EXPECT_NEAR(x, 275.0f, 1e-3f);
    EXPECT_NEAR(y, 25.0f, 1e-3f);
    Draw("placement");
    // Unrotated at (20, 30): the markers sit at the frame's corners.
    EXPECT_EQ(At(20, 30), kRed);
    EXPECT_EQ(At(119, 30), kGreen);
    EXPECT_EQ(At(20, 79), kBlue);
    EXPECT_EQ(At(19, 30), kBlack);
    // Rotated 90 degrees clockwise and stretched 2x along the frame's x: the top-left source
    // pixel covers (274..275, 25..27) and the top edge runs downwards from there.
    EXPECT_EQ(At(274, 25), kRed);
    EXPECT_EQ(At(274, 26), kRed);
    EXPECT_EQ(At(274, 224), kGreen); // top-right source pixel: 2 x 99 = 198 further down
    EXPECT_EQ(At(225, 25), kBlue);   // bottom-left: 49 pixels to the left
}

TEST_F(SoftwareRender, TiledAndCroppedDrawing) {
    Draw("tiled_cropped");
    const Color frameTopLeft = images[0]->GetPixel(20, 0); // cell 1 starts at x = 20
    for (int x : {10, 30, 50, 70})
        EXPECT_EQ(At(x, 10), frameTopLeft) << x;
    EXPECT_NE(At(79, 10), kBlack);
    EXPECT_EQ(At(80, 10), kBlack); // 70 pixels wide: the last tile is cut to 10
    EXPECT_NE(At(10, 59), kBlack);
    EXPECT_EQ(At(10, 60), kBlack);
    EXPECT_EQ(At(200, 10), frameTopLeft);
    EXPECT_NE(At(211, 16), kBlack);
    EXPECT_EQ(At(212, 10), kBlack);
    EXPECT_EQ(At(200, 17), kBlack);
}

TEST_F(SoftwareRender, TransformStackClipAndBlendModes) {
    Draw("stack_clip_blend");
    const Color bg(30, 60, 90);
    // Scaling pushed after the translation applies first: (10,10) -> (20,20) -> (120,20), 80 wide.
    EXPECT_EQ(At(119, 20), bg);
    EXPECT_TRUE(Near(At(120, 20), Color(115, 55, 70))) << int(At(120, 20).r);
    EXPECT_TRUE(Near(At(199, 99), Color(115, 55, 70)));
    EXPECT_EQ(At(200, 100), bg);
    // Clip rectangle (50, 150, 60, 40).
    EXPECT_EQ(At(50, 150), Color(250, 250, 0));
    EXPECT_EQ(At(109, 189), Color(250, 250, 0));
    EXPECT_EQ(At(49, 150), bg);
    EXPECT_EQ(At(110, 189), bg);
    EXPECT_EQ(At(50, 190), bg);
    // Additive: source x alpha + destination; normal: source x alpha + destination x (1 - alpha).
    EXPECT_TRUE(Near(At(260, 160), Color(130, 85, 115)));
    EXPECT_TRUE(Near(At(310, 160), Color(115, 55, 70)));
    r().SetBlendMode(BlendMode::Additive);
    r().SetBlendMode(BlendMode(2)); // not a mode: additive stays
    EXPECT_EQ(r().GetBlendMode(), BlendMode::Additive);
}

TEST_F(SoftwareRender, OverlayIsDrawnAtTheEndOfTheFrame) {
    Draw("overlay");
    EXPECT_EQ(At(400, 300), Color(200, 200, 200));
    r().EndFrame();
    EXPECT_TRUE(Near(At(400, 300), Color(100, 100, 100)));
    EXPECT_TRUE(Near(At(0, 0), Color(100, 100, 100)));
}

TEST_F(SoftwareRender, LinesSitOnePixelLower) {
    r().DrawLine({10, 10}, {20, 10}, Color(255, 0, 0, 255));
    EXPECT_EQ(At(10, 10), kBlack);
    EXPECT_EQ(At(10, 11), kRed);
    EXPECT_EQ(At(19, 11), kRed);
    r().DrawPolyline({{100, 100}, {100, 110}, {110, 110}}, Color(0, 255, 0, 255));
    EXPECT_EQ(At(100, 101), kGreen);
    EXPECT_EQ(At(105, 111), kGreen);
}

TEST_F(SoftwareRender, OutOfRangeFramesDrawNothingAndWarnOnce) {
    auto img = MakeMarkedImage();
    LLFTest::LogCapture log;
    DrawParams p;
    p.cell = 1;
    r().DrawImage(*img, p);
    p.cell = 0;
    p.loop = -1;
    r().DrawImage(*img, p);
    r().DrawImageTiled(*img, p);
    EXPECT_EQ(At(0, 0), kBlack);
    EXPECT_EQ(log.Count("is outside the image's"), 1u);
    p.loop = 0;
    r().DrawImage(*img, p);
    EXPECT_EQ(At(0, 0), kRed);
}

TEST_F(SoftwareRender, MeshNeedsPowerOfTwoImagesAndScreenshotRequestsDoNotStack) {
    auto img = MakeMarkedImage(); // 100 x 50
    LLFTest::LogCapture log;
    MeshVertex v[3];
    r().DrawImageMesh(*img, DrawParams{}, v, 3);
    EXPECT_TRUE(log.Contains("Error: Can't draw array of images. Image has not power of 2 dimensions."));
    EXPECT_TRUE(r().RequestScreenshot(u"/nonexistent/a.png"));
    EXPECT_FALSE(r().RequestScreenshot(u"/nonexistent/b.png"));
}

TEST_F(SoftwareRender, AlphaFromTheDrawAndHalfTransparentPixels) {
    r().FillRect(RectF(0, 0, 100, 100), Color(255, 255, 255, 255));
    auto img = MakeSolid(10, Color(0, 0, 0, 128));
    DrawParams p;
    p.position = {5, 5};
    r().DrawImage(*img, p);
    p.position = {30, 5};
    p.alpha = 0;
    r().DrawImage(*img, p);
    EXPECT_TRUE(Near(At(5, 5), Color(127, 127, 127)));
    EXPECT_EQ(At(30, 5), Color(255, 255, 255));
}

TEST(SoftwareTextures, OpacityFollowsTheWholePictureThroughPartialUpdates) {
    Image rgb(4, 4, 0), rgba(4, 4, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            rgba.SetPixel(x, y, Color(10, 20, 30, 255));
    Raster::Texture a, b;
    ConvertImagePixels(rgb, a, nullptr);
    ConvertImagePixels(rgba, b, nullptr);
    EXPECT_TRUE(a.opaque);
    EXPECT_TRUE(b.opaque);

    const Rect corner(2, 2, 2, 2), elsewhere(0, 0, 2, 2);
    rgba.SetPixel(3, 3, Color(10, 20, 30, 100));
    ConvertImagePixels(rgba, b, &corner);
    EXPECT_FALSE(b.opaque);
    ConvertImagePixels(rgba, b, &elsewhere); // an opaque part does not make the picture opaque
    EXPECT_FALSE(b.opaque);
    rgba.SetPixel(3, 3, Color(10, 20, 30, 255));
    ConvertImagePixels(rgba, b, nullptr);
    EXPECT_TRUE(b.opaque);
}

namespace {

// One frame of a small animated screen: an opaque background, a sprite that moves every frame,
// a turned picture that is still, a line, text-sized blits. Frame 2 changes a picture's pixels
// without moving anything, frame 3 draws one thing more, frame 4 clips the background.
void DrawAnimatedFrame(IRenderSystem& r, int k, std::vector<std::unique_ptr<Image>>& images) {
    if (images.empty()) {
        images.push_back(MakeMarkedImage(800, 600));
        images.push_back(MakeSolid(40, Color(220, 40, 40, 160)));
        images.push_back(MakeMarkedImage());
    }
    if (k == 2) {
        images[2]->SetPixel(10, 10, Color(255, 255, 255, 255));
        images[2]->Update();
    }
    r.BeginFrame();
    r.Clear(Color(10, 20, 30, 255));
    DrawParams p;
    if (k == 4) {
        const Rect clip(0, 0, 800, 300);
        r.SetClipRect(&clip);
    }
    r.DrawImage(*images[0], p);
    r.SetClipRect(nullptr);
    p.position = {100.0f + 7.5f * float(k), 200};
    r.DrawImage(*images[1], p);
    p = DrawParams();
    p.transformed = true;
    p.rotation = 20;
    p.scale = {1.3f, 1.3f};
    p.position = {500, 350};
    r.DrawImage(*images[2], p);
    r.DrawLine({600, 50}, {700, 90}, Color(0, 255, 0, 255));
    if (k == 3) {
        p = DrawParams();
        p.position = {650, 500};
        r.DrawImage(*images[1], p);
    }
    r.EndFrame();
}

} // namespace

TEST(SoftwareDamage, RedrawingOnlyTheChangesGivesTheSamePixelsAsAFullRedraw) {
    RenderSystemSoftware& r = RenderSystemSoftware::GetInstance();
    RenderSettings s;
    s.vsync = false;
    std::vector<std::vector<uint32_t>> frames[2];
    std::vector<uint64_t> areas;
    for (int tracked = 0; tracked < 2; ++tracked) {
        ASSERT_TRUE(r.Init(s));
        RendersManager::GetInstance().SetCurrent(&r);
        r.SetDamageTracking(tracked == 1);
        std::vector<std::unique_ptr<Image>> images;
        for (int k = 0; k < 7; ++k) {
            DrawAnimatedFrame(r, k, images);
            frames[tracked].emplace_back(r.GetFramebuffer(), r.GetFramebuffer() + 800 * 600);
            if (tracked)
                areas.push_back(r.GetLastFrameArea());
        }
        images.clear();
        RendersManager::GetInstance().SetCurrent(nullptr);
        r.Shutdown();
    }
    for (size_t k = 0; k < frames[0].size(); ++k)
        EXPECT_TRUE(frames[0][k] == frames[1][k]) << "frame " << k;
    const uint64_t screen = 800 * 600;
    EXPECT_EQ(areas[0], screen);      // nothing to compare with
    EXPECT_LT(areas[1], screen / 20); // the sprite's old and new places
    EXPECT_LT(areas[2], screen / 4);  // the turned picture whose pixels changed, and the sprite
    EXPECT_EQ(areas[3], screen);      // one draw more: no longer comparable
    EXPECT_EQ(areas[4], screen);      // one draw fewer
    EXPECT_EQ(areas[5], screen);      // the background's clip changed back: it covers the screen
    EXPECT_LT(areas[6], screen / 20);
}

TEST(SoftwareDamage, AStillFrameRasterisesNothingAndAMidFrameReadShowsTheDrawingSoFar) {
    RenderSystemSoftware& r = RenderSystemSoftware::GetInstance();
    RenderSettings s;
    s.vsync = false;
    ASSERT_TRUE(r.Init(s));
    RendersManager::GetInstance().SetCurrent(&r);
    auto solid = MakeSolid(20, Color(0, 0, 255, 255));
    for (int k = 0; k < 3; ++k) {
        r.BeginFrame();
        r.Clear(Color(0, 0, 0, 255));
        DrawParams p;
        p.position = {10, 10};
        r.DrawImage(*solid, p);
        r.EndFrame();
    }
    EXPECT_EQ(r.GetLastFrameArea(), 0u);
    EXPECT_EQ(r.GetFramebuffer()[15 * 800 + 15] & 0xFFFFFFu, 0x0000FFu);

    // Read halfway: the clear is there, the sprite not yet; the frame still ends whole.
    r.BeginFrame();
    r.Clear(Color(255, 0, 0, 255));
    EXPECT_EQ(r.GetFramebuffer()[15 * 800 + 15] & 0xFFFFFFu, 0xFF0000u);
    DrawParams p;
    p.position = {10, 10};
    r.DrawImage(*solid, p);
    r.EndFrame();
    EXPECT_EQ(r.GetFramebuffer()[15 * 800 + 15] & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(r.GetFramebuffer()[5 * 800 + 5] & 0xFFFFFFu, 0xFF0000u);

    // A picture released before its frame is rasterised still draws (under ASan: no stale read).
    r.BeginFrame();
    r.Clear(Color(0, 0, 0, 255));
    {
        auto gone = MakeSolid(20, Color(0, 255, 0, 255));
        gone->Update();
        r.DrawImage(*gone, p);
    }
    r.EndFrame();
    EXPECT_EQ(r.GetFramebuffer()[15 * 800 + 15] & 0xFFFFFFu, 0x00FF00u);
    solid.reset();
    RendersManager::GetInstance().SetCurrent(nullptr);
    r.Shutdown();
}

namespace {
// Every scene drawn into a target of the given size; the pictures as screenshots.
std::vector<std::unique_ptr<Image>> DrawScenesAt(int width, int height) {
    RenderSystemSoftware& r = RenderSystemSoftware::GetInstance();
    RenderSettings s;
    s.filtering = false;
    s.vsync = false;
    EXPECT_TRUE(r.Init(s));
    RendersManager::GetInstance().SetCurrent(&r);
    r.Resize(width, height);
    std::vector<std::unique_ptr<Image>> shots;
    for (const Scene& scene : AllScenes()) {
        std::vector<std::unique_ptr<Image>> keep;
        r.BeginFrame();
        r.Clear(Color(0, 0, 0, 255));
        scene.draw(r, keep);
        r.EndFrame();
        shots.emplace_back(r.GrabScreen());
        keep.clear();
    }
    RendersManager::GetInstance().SetCurrent(nullptr);
    r.Shutdown();
    return shots;
}
} // namespace

TEST(SoftwareOutputScale, EveryDrawingLandsInTheLetterboxAtTheOutputScale) {
    const auto base = DrawScenesAt(800, 600);
    // Twice the size, and twice the height in a wider output: 200 pixels of black bar each side.
    for (const auto& [w, h, left] : {std::tuple{1600, 1200, 0}, std::tuple{2000, 1200, 200}}) {
        const auto big = DrawScenesAt(w, h);
        ASSERT_EQ(big.size(), base.size());
        for (size_t i = 0; i < base.size(); ++i) {
            ASSERT_EQ(int(big[i]->GetWidth()), w);
            ASSERT_EQ(int(big[i]->GetHeight()), h);
            // Each layout pixel is a block of 2 x 2; sampled at the block's centre it matches
            // the 1x picture but where rotated or scaled edges round differently.
            size_t far = 0;
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x) {
                    const Color p = base[i]->GetPixel(x, y),
                                q = big[i]->GetPixel(left + 2 * x + 1, 2 * y + 1);
                    far += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 4;
                }
            EXPECT_LE(far, size_t(800 * 600 / 500)) << AllScenes()[i].name << " at " << w << " x " << h;
            size_t lit = 0;
            for (int y = 0; y < h; y += 3)
                for (int x = 0; x < left; x += 3)
                    lit += big[i]->GetPixel(x, y) != Color(0, 0, 0) ||
                           big[i]->GetPixel(w - 1 - x, y) != Color(0, 0, 0);
            EXPECT_EQ(lit, 0u) << AllScenes()[i].name << ": the bars stay black, overlay and all";
        }
    }
}

TEST(SoftwareOutputScale, AStillFrameAtAnotherOutputSizeRasterisesNothingAndAMovedSpriteOnlyItsPlaces) {
    RenderSystemSoftware& r = RenderSystemSoftware::GetInstance();
    RenderSettings s;
    s.vsync = false;
    ASSERT_TRUE(r.Init(s));
    RendersManager::GetInstance().SetCurrent(&r);
    r.Resize(1920, 1080);
    EXPECT_FLOAT_EQ(r.GetOutputScale(), 1.8f);
    EXPECT_EQ(r.GetViewRect(), Rect(240, 0, 1440, 1080));
    auto solid = MakeSolid(20, Color(0, 0, 255, 255));
    // The frame starts with a clear, or (as the menu does) with an opaque picture of the game's
    // size, stretched over the screen: either way it can be compared with the last one.
    Image backdrop(800, 600, 0);
    backdrop.Fill(Color(90, 0, 0, 255));
    for (bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "cleared" : "backdrop");
        std::vector<uint64_t> areas;
        r.Resize(1000, 1000);
        r.Resize(1920, 1080);
        for (float x : {10.0f, 10.0f, 10.0f, 30.0f}) {
            r.BeginFrame();
            if (cleared)
                r.Clear(Color(90, 0, 0, 255));
            else
                r.DrawImage(backdrop, DrawParams());
            DrawParams p;
            p.position = {x, 10};
            r.DrawImage(*solid, p);
            const Rect clip(700, 500, 50, 50);
            r.SetClipRect(&clip);
            r.FillRect(Rect(0, 0, 800, 600), Color(0, 255, 0, 255));
            r.SetClipRect(nullptr);
            r.EndFrame();
            areas.push_back(r.GetLastFrameArea());
        }
        EXPECT_EQ(areas[0], 1440u * 1080u); // the game's area, not the bars
        EXPECT_EQ(areas[2], 0u);
        EXPECT_GT(areas[3], 0u);
        EXPECT_LT(areas[3], 100u * 60u); // the old and new place, 1.8 times as large each way
        const uint32_t* fb = r.GetFramebuffer();
        auto at = [&](int x, int y) { return fb[size_t(y) * 1920 + size_t(x)] & 0xFFFFFFu; };
        EXPECT_EQ(at(240 + 54, 18), 0x0000FFu);    // layout (30, 10)
        EXPECT_EQ(at(240 + 53, 18), 0x5A0000u);    // just left of it
        EXPECT_EQ(at(240 + 1260, 900), 0x00FF00u); // the clip's corner (700, 500)
        EXPECT_EQ(at(240 + 1259, 900), 0x5A0000u);
        EXPECT_EQ(at(240 + 1349, 989), 0x00FF00u); // and its far corner (750, 550), exclusive
        EXPECT_EQ(at(240 + 1350, 989), 0x5A0000u);
        EXPECT_EQ(at(239, 500), 0u);
        EXPECT_EQ(at(1680, 500), 0u);
    }
    solid.reset();
    RendersManager::GetInstance().SetCurrent(nullptr);
    r.Shutdown();
}

TEST(SoftwareDamage, NearbyRectanglesMergeAndManyCollapse) {
    DamageList d;
    d.Add(Rect(0, 0, 10, 10));
    d.Add(Rect(20, 0, 10, 10)); // 10 apart: merged
    d.Add(Rect(200, 200, 5, 5));
    d.Add(Rect());
    ASSERT_EQ(d.GetRects().size(), 2u);
    EXPECT_EQ(d.GetRects()[0], Rect(0, 0, 30, 10));
    EXPECT_EQ(d.GetRects()[1], Rect(200, 200, 5, 5));
    d.Add(Rect(25, 5, 180, 197)); // bridges both
    ASSERT_EQ(d.GetRects().size(), 1u);
    EXPECT_EQ(d.GetRects()[0], Rect(0, 0, 205, 205));
    d.Clear();
    for (int i = 0; i < 20; ++i)
        d.Add(Rect(i * 40, i * 30, 4, 4));
    ASSERT_LE(d.GetRects().size(), DamageList::kMaxRects);
    Rect all;
    for (const Rect& r : d.GetRects())
        all = Bound(all, r);
    EXPECT_EQ(all, Rect(0, 0, 764, 574));
}

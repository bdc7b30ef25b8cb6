// The OpenGL back-end (Mesa's software OpenGL under SDL's offscreen driver) draws the same scenes
// as the software back-end within a small per-pixel tolerance, at every output size.
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/platform/AppWindow.h"
#include "engine/platform/gl/RenderSystemGL.h"
#include "tests/engine/render/Scenes.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace LLF;
using namespace RenderTest;

// The system's OpenGL driver keeps allocations until exit that are not ours to free.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace {
std::unique_ptr<Image> Render(IRenderSystem& r, const Scene& scene) {
    RendersManager::GetInstance().SetCurrent(&r);
    std::vector<std::unique_ptr<Image>> keep;
    EXPECT_TRUE(r.BeginFrame());
    r.Clear(Color(0, 0, 0, 255));
    scene.draw(r, keep);
    r.EndFrame();
    std::unique_ptr<Image> shot(r.GrabScreen());
    keep.clear(); // images release their render data while their back-end is current
    RendersManager::GetInstance().SetCurrent(nullptr);
    return shot;
}
} // namespace

TEST(GLCompare, ScenesMatchTheSoftwareBackEnd) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("LLF_RENDER");
    AppWindow& window = AppWindow::GetInstance();
    WindowSettings ws;
    ws.title = u"GL comparison";
    if (!window.Create(ws) || !window.SupportsOpenGL())
        GTEST_SKIP() << "no OpenGL window available here";
    RenderSettings settings;
    settings.vsync = false;
    RenderSystemGL& gl = RenderSystemGL::GetInstance();
    RenderSystemSoftware& sw = RenderSystemSoftware::GetInstance();
    ASSERT_TRUE(gl.Init(settings)) << "OpenGL 3.3 could not be initialised";
    ASSERT_TRUE(sw.Init(settings));
    // At the window's size, at twice it, and letterboxed into a wider window.
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1600, 1200}, std::pair{1000, 600}})
        for (const Scene& scene : AllScenes()) {
            window.ResizeWindow(w, h);
            sw.Resize(w, h);
            auto a = Render(gl, scene);
            auto b = Render(sw, scene);
            ASSERT_TRUE(a && b);
            ASSERT_EQ(int(a->GetWidth()), w);
            ASSERT_EQ(a->GetWidth(), b->GetWidth());
            ASSERT_EQ(a->GetHeight(), b->GetHeight());
            size_t far = 0, total = size_t(a->GetWidth()) * a->GetHeight();
            int worst = 0;
            for (unsigned y = 0; y < a->GetHeight(); ++y)
                for (unsigned x = 0; x < a->GetWidth(); ++x) {
                    Color p = a->GetPixel(int(x), int(y)), q = b->GetPixel(int(x), int(y));
                    int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
                    worst = std::max(worst, d);
                    if (d > 4)
                        ++far;
                }
            // Edges of rotated and scaled sprites may round differently; everything else must match.
            EXPECT_LE(far, total / 500) << scene.name << " at " << w << " x " << h << ": " << far
                                        << " pixels differ by more than 4 (worst " << worst << ")";
        }
    gl.Shutdown();
    sw.Shutdown();
    window.Destroy();
}

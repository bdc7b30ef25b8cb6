// The OpenGL back-end with other threads (uploads queued for the main thread, images released
// anywhere) and the render choice on a driver that rasterises on the processor.
#include "engine/core/EngineParts.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/platform/AppWindow.h"
#include "engine/platform/gl/RenderSystemGL.h"
#include "tests/support/TestSupport.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using namespace LLF;

// IsSoftwareRasteriser is judged on the renderer string alone: a processor rasteriser counts even
// when it is wrapped inside another driver's name, as with zink, while a hardware name that merely
// mentions LLVM does not, and an empty name counts as hardware.
TEST(GLRenderer, SoftwareRasterisersAreKnownByName) {
    struct Case {
        const char* name;
        bool cpu;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
    };
    // The name is printed in quotes so that a failing empty case is still visible.
    for (const Case& c : cases)
        EXPECT_EQ(IsSoftwareRasteriser(c.name), c.cpu) << '"' << c.name << '"';
}

namespace {
// An OpenGL window under SDL's offscreen driver with the GL back-end current, or a skipped test.
class GLThreads : public ::testing::Test {
protected:
    // The offscreen driver gives a window with no display. Clearing LLF_RENDER keeps a value left
    // by another test from steering the choice. A missing OpenGL window skips the test, but a
    // failed Init once the window exists is a failure.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        unsetenv("LLF_RENDER");
        WindowSettings ws;
        ws.title = u"GL threads";
        if (!window().Create(ws) || !window().SupportsOpenGL())
            GTEST_SKIP() << "no OpenGL window available here";
        RenderSettings settings;
        settings.vsync = false;
        ASSERT_TRUE(gl().Init(settings)) << "OpenGL 3.3 could not be initialised";
        // The pictures the tests make upload to, and release through, the system made current
        // here; TearDown clears it before shutting down, in the reverse order.
        RendersManager::GetInstance().SetCurrent(&gl());
    }
    void TearDown() override {
        RendersManager::GetInstance().SetCurrent(nullptr);
        gl().Shutdown();
        window().Destroy();
    }
    static AppWindow& window() { return AppWindow::GetInstance(); }
    static RenderSystemGL& gl() { return RenderSystemGL::GetInstance(); }
    // Returned in a unique_ptr so that a test can destroy the picture on whichever thread it
    // chooses.
    static std::unique_ptr<Image> Picture(unsigned side) {
        auto image = std::make_unique<Image>(side, side, 1);
        image->FillRect(Rect(0, 0, int(side), int(side)), Color(200, 40, 40, 255));
        return image;
    }
    // The tests rely on this empty frame to carry out work that other threads left for the main
    // thread. A failed ASSERT here returns only from the helper, not from the calling test.
    void Frame() {
        ASSERT_TRUE(gl().BeginFrame());
        gl().Clear(Color(0, 0, 0, 255));
        gl().EndFrame();
    }
};
} // namespace

TEST_F(GLThreads, AnImageDeletedBeforeItsQueuedUploadIsDroppedFromTheQueue) {
    std::unique_ptr<Image> kept;
    std::thread worker([&] {
        kept = Picture(16);
        EXPECT_TRUE(kept->Update());
        auto dropped = Picture(16);
        EXPECT_TRUE(dropped->Update());
        EXPECT_TRUE(dropped->IsUploadQueued());
    }); // `dropped` is gone before the main thread's next frame
    worker.join();
    // An update made on the worker only queues; nothing is uploaded until the main thread ends a
    // frame.
    EXPECT_EQ(kept->GetRenderData(), nullptr);
    Frame(); // uploads `kept` only
    EXPECT_NE(kept->GetRenderData(), nullptr);
    EXPECT_FALSE(kept->IsUploadQueued());
}

TEST_F(GLThreads, AnImageReleasedOnAnotherThreadFreesItsTexturesAtTheNextFrame) {
    // Both entry points are looked up from the current context at run time, and the test stops if
    // either one is absent.
    auto isTexture = reinterpret_cast<unsigned char (*)(unsigned)>(SDL_GL_GetProcAddress("glIsTexture"));
    auto getInteger = reinterpret_cast<void (*)(unsigned, int*)>(SDL_GL_GetProcAddress("glGetIntegerv"));
    ASSERT_TRUE(isTexture && getInteger);
    auto image = Picture(8);
    ASSERT_TRUE(image->Update()); // on the main thread: uploaded at once, its texture left bound
    // Reading the binding straight after Update depends on Update leaving its texture bound.
    int texture = 0;
    getInteger(0x8069 /* GL_TEXTURE_BINDING_2D */, &texture);
    ASSERT_TRUE(texture != 0 && isTexture(unsigned(texture)));
    // The image is destroyed on a worker thread; the name stops being a texture only after the
    // main thread's next frame.
    std::thread([&] { image.reset(); }).join();
    Frame();
    EXPECT_FALSE(isTexture(unsigned(texture)));
}

// Only every third picture survives its step: 0, 3, 6 and so on. At i = 30 the eleventh survivor
// pushes out the oldest, the one from i = 0, so frames meet pictures that are queued, uploaded and
// deleted in every mix.
TEST_F(GLThreads, ImagesComeAndGoOnAWorkerWhileFramesRun) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        std::vector<std::unique_ptr<Image>> alive;
        for (int i = 0; i < 300; ++i) {
            alive.push_back(Picture(32));
            alive.back()->Update();
            if (i % 3 != 0) // most go at once, some wait until a later frame has uploaded them
                alive.pop_back();
            if (alive.size() > 10)
                alive.erase(alive.begin());
            if (i % 16 == 0)
                std::this_thread::yield();
        }
        done = true;
    });
    int frames = 0;
    // Frames run for as long as the worker is busy; the check is that they keep working, with at
    // least one frame run.
    while (!done) {
        Frame();
        ++frames;
    }
    worker.join();
    // This frame takes whatever the worker queued last.
    Frame();
    EXPECT_GT(frames, 0);
}

// The renderer name needs the OpenGL window, so the window is created before the check and
// destroyed before any skip.
TEST(GLRenderChoice, AProcessorRasteriserGivesWayToTheSoftwareBackEndUnlessOpenGLIsForced) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("LLF_RENDER");
    AppWindow& window = AppWindow::GetInstance();
    WindowSettings ws;
    ws.title = u"GL choice";
    if (!window.Create(ws) || !window.SupportsOpenGL())
        GTEST_SKIP() << "no OpenGL window available here";
    const std::string renderer = RenderSystemGL::QueryRendererName();
    if (!IsSoftwareRasteriser(renderer)) {
        window.Destroy();
        GTEST_SKIP() << "OpenGL here is not drawn on the processor: " << renderer;
    }
    // The back-ends must be registered before ChooseRender can pick among them.
    EngineParts::RegisterRenderSystems();
    RenderSettings settings;
    settings.vsync = false;
    {
        LLFTest::LogCapture log;
        ASSERT_TRUE(EngineParts::ChooseRender(settings));
        ASSERT_NE(CurrentRenderSystem(), nullptr);
        EXPECT_FALSE(CurrentRenderSystem()->IsHardware());
        EXPECT_EQ(log.Count("draws on the processor: the software renderer is used instead"), 1u);
        EXPECT_FALSE(log.Contains("Initializing RenderSystemHardware"));
        EXPECT_FALSE(log.Contains("Preferred render is not found"));
        // The window surface is not shown through the same OpenGL driver either.
        EXPECT_STREQ(SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION), "0");
        EngineParts::ReleaseRender();
    }
    {
        // Forcing OpenGL overrides the processor check. The variable is removed afterwards so that
        // later tests choose as usual.
        setenv("LLF_RENDER", "opengl", 1);
        LLFTest::LogCapture log;
        ASSERT_TRUE(EngineParts::ChooseRender(settings));
        ASSERT_NE(CurrentRenderSystem(), nullptr);
        EXPECT_TRUE(CurrentRenderSystem()->IsHardware());
        EXPECT_FALSE(log.Contains("draws on the processor"));
        EngineParts::ReleaseRender();
        unsetenv("LLF_RENDER");
    }
    window.Destroy();
}

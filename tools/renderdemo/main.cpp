// Opens the game window and draws a test picture (images, rotated sprites, text, lines, an
// overlay) with either render back-end. Options:
//   --software | --opengl    which back-end to try first (default: OpenGL, falling back)
//   --frames N               quit after N frames (default: run until the window closes)
//   --screenshot PATH        save the last frame as PNG
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/graphics/fonts/FontsManager.h"
#include "engine/platform/AppWindow.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace LLF;

namespace {
// The engine calls OnInit once, Update once per frame and OnShutdown at the end; Update both draws
// the picture and counts frames toward the --frames limit.
class RenderDemo : public Application {
public:
    // Any value of zero or below means there is no frame limit, because the last-frame test in
    // Update requires frames to be greater than zero.
    int frames = -1;
    std::string screenshot;
    bool software = false;

    WString GetName() const override { return u"Render Demo"; }
    bool IsSingleInstance() const override { return false; }
    WindowSettings GetWindowSettings() const override {
        WindowSettings s;
        s.title = u"Reef Runner render demo";
        s.style = 2 | 1;
        return s;
    }
    RenderSettings GetRenderSettings() const override {
        RenderSettings s;
        // preferHardware is simply the inverse of --software, so it stays true when no back-end
        // option is given.
        s.preferHardware = !software;
        return s;
    }
    bool OnInit(const WString&) override {
        sprite_ = MakeSprite(64);
        background_ = MakeBackground();
        // If no font is loaded, font_ stays null; Update then skips the text and OnShutdown skips
        // FreeFont.
        font_ = FontsManager::GetInstance().LoadFont(
            u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 18,
            u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:!?-()", u"demo_font");
        return true;
    }
    void OnShutdown() override {
        sprite_.reset();
        background_.reset();
        if (font_)
            FontsManager::GetInstance().FreeFont(font_);
    }
    void Update() override {
        IRenderSystem* r = CurrentRenderSystem();
        // A frame that cannot begin returns before frame_ is incremented, so --frames counts only
        // frames that were actually drawn.
        if (!r || !r->BeginFrame())
            return;
        r->Clear(Color(0, 0, 0, 255));
        DrawParams bg;
        r->DrawImage(*background_, bg);
        // t grows by 0.05 per frame, so each sprite's rotation (t * 40) advances by 2 degrees per
        // frame.
        const float t = float(frame_) * 0.05f;
        for (int i = 0; i < 8; ++i) {
            DrawParams p;
            p.transformed = true;
            p.pivot = {32, 32};
            p.position = {60.0f + float(i) * 90.0f, 200.0f};
            // For example, sprite 3 on frame 10 has t = 0.5, so its rotation is 67.5 + 20 = 87.5
            // degrees.
            p.rotation = float(i) * 22.5f + t * 40.0f;
            // Across i = 0..7 the scale runs from 0.6 to 1.3 and the alpha from 120 to 232.
            p.scale = {0.6f + 0.1f * float(i), 0.6f + 0.1f * float(i)};
            p.alpha = uint8_t(120 + i * 16);
            r->DrawImage(*sprite_, p);
        }
        r->SetBlendMode(LLF::BlendMode::Additive);
        DrawParams glow;
        glow.position = {360, 330};
        r->DrawImage(*sprite_, glow);
        // Normal blending is restored at once so the polyline, the text and the fill are not drawn
        // additively.
        r->SetBlendMode(LLF::BlendMode::Normal);
        r->DrawPolyline({{40, 420}, {200, 380}, {360, 440}, {520, 390}, {760, 430}},
                        Color(255, 255, 255, 255));
        if (font_) {
            TextParams tp;
            tp.text = u"Reef Runner: the quick brown fox jumps over the lazy dog.";
            tp.position = {40, 470};
            tp.colour = Color(255, 230, 140, 255);
            r->DrawText(*font_, tp);
            tp.text = u"Rotated text!";
            tp.transformed = true;
            tp.position = {600, 520};
            tp.rotation = -12;
            tp.scale = {1.4f, 1.4f};
            r->DrawText(*font_, tp);
        }
        Rect clip(600, 40, 150, 100);
        // The 150x100 clip cuts the 300x200 fill down to the clip area; clearing the clip
        // afterwards keeps it from affecting the next frame.
        r->SetClipRect(&clip);
        r->FillRect(RectF(560, 20, 300, 200), Color(40, 160, 200, 200));
        r->SetClipRect(nullptr);
        ++frame_;
        // With --frames 3, frame_ becomes 3 after the third drawn frame, which makes that frame
        // the last one.
        const bool last = frames > 0 && frame_ >= frames;
        if (last && !screenshot.empty())
            r->RequestScreenshot(FromUtf8(screenshot));
        r->EndFrame();
        if (last)
            AppWindow::GetInstance().RequestClose();
    }

private:
    // Alpha falls off as 1 - d² with the normalised distance d and is zero outside the circle;
    // pixels within 6 of either centre line form a pale cross. For size 64, c = 32 and pixel
    // (31,31) has d ≈ 0.022, giving alpha ≈ 254.
    static std::unique_ptr<Image> MakeSprite(int size) {
        auto img = std::make_unique<Image>(unsigned(size), unsigned(size), 1);
        const float c = float(size) / 2.0f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
                const float d = std::sqrt(dx * dx + dy * dy) / c;
                const bool star = std::fabs(dx) < 6 || std::fabs(dy) < 6;
                const uint8_t a = d > 1 ? 0 : uint8_t(255 * (1 - d * d));
                img->SetPixel(
                    x, y, star ? Color(255, 250, 200, a) : Color(255, uint8_t(120 + 100 * (1 - d)), 40, a));
            }
        return img;
    }
    static std::unique_ptr<Image> MakeBackground() {
        auto img = std::make_unique<Image>(800, 600, 0);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                // The horizon is a sine wave of amplitude 10 around y = 300; at x = 0 the sea
                // starts just below y = 300.
                const bool sea = y > 300 + int(10 * std::sin(float(x) * 0.03f));
                img->SetPixel(x, y,
                              sea ? Color(20, uint8_t(80 + y / 8), uint8_t(140 + y / 10))
                                  : Color(uint8_t(250 - y / 3), uint8_t(170 + y / 6), uint8_t(120 + y / 3)));
            }
        return img;
    }
    std::unique_ptr<Image> sprite_, background_;
    Font* font_ = nullptr;
    int frame_ = 0;
};
} // namespace

int main(int argc, char** argv) {
    RenderDemo app;
    for (int i = 1; i < argc; ++i) {
        // An unknown option, or --frames or --screenshot with no value after it, falls through to
        // the usage message.
        if (std::strcmp(argv[i], "--software") == 0)
            app.software = true;
        else if (std::strcmp(argv[i], "--opengl") == 0)
            app.software = false;
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            app.frames = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
            app.screenshot = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--software|--opengl] [--frames N] [--screenshot PATH]\n",
                         argv[0]);
            // Bad arguments end the program with status 2 before the application runs.
            return 2;
        }
    }
    return RunApplication(u"", app);
}

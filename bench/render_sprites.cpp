// Software rendering throughput: 32x32 alpha-blended sprites at 800x600 through our software
// back-end against SDL2's own software renderer doing the same draws, both headless; then the
// frame time of a typical scene (opaque background, 60 mid-sized sprites, 40 lines of text), all
// redrawn whole every frame as SDL does; then the same scene sitting still but for one small
// sprite, redrawn whole and redrawn only where it changed (the renderer's damage tracking).
// Times are the CPU time of the drawing thread (the machine is shared), each the median of
// several runs: `bench_render [runs]`, 5 by default.
#include "engine/core/EngineParts.h"
#include "engine/graphics/fonts/FontsManager.h"
#include "engine/graphics/render/RenderSystemSoftware.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <stdlib.h>
#include <time.h>
#include <vector>

using namespace LLF;

namespace {
// The calling thread's CPU time, so that other work on the machine does not count.
struct Clock {
    using time_point = std::chrono::duration<double>;
    // Thread CPU time in seconds, held as a duration so that subtracting two reads gives a
    // duration; time spent by other threads or processes is not counted.
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9);
    }
};

// Sorts a copy; an even count averages the middle two, so {1, 2, 3, 4} gives 2.5. main calls it
// only with at least one value, since runs is at least 1.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
} // namespace

namespace {
// 2,000 sprites in each of 60 frames make 120,000 draws per throughput measure.
constexpr int kSprites = 2000;
constexpr int kFrames = 60;

std::unique_ptr<Image> MakeSprite(int size) {
    auto img = std::make_unique<Image>(unsigned(size), unsigned(size), 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = float(x) - size / 2.0f, dy = float(y) - size / 2.0f;
            // d is the distance from the centre over the radius: for size 32 the centre gets alpha
            // 255 and green 200, a pixel 8 away gets d = 0.5, alpha 127 and green 100, and the
            // corners get alpha 0.
            float d = std::sqrt(dx * dx + dy * dy) / (size / 2.0f);
            img->SetPixel(
                x, y,
                Color(255, uint8_t(200 * (1 - std::min(d, 1.0f))), 60, uint8_t(d > 1 ? 0 : 255 * (1 - d))));
        }
    return img;
}

std::vector<SDL_Point> Positions(int count) {
    // Seed 7 gives the same positions on every call, so both renderers and every run draw the same
    // scene; the ranges keep a 32 x 32 sprite wholly on the 800 x 600 target.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, 800 - 32), y(0, 600 - 32);
    std::vector<SDL_Point> p(static_cast<size_t>(count));
    for (auto& q : p)
        q = {x(rng), y(rng)};
    return p;
}

// Times only the frame loop, in which each frame clears and redraws everything, and returns draws
// per second; for example, 120,000 draws in 0.5 s is 240,000 per second, which main prints as
// 4,000 sprites per frame at 60 fps.
double OursSpritesPerSecond(const std::vector<SDL_Point>& pos) {
    RenderSystemSoftware& r = RenderSystemSoftware::GetInstance();
    auto sprite = MakeSprite(32);
    DrawParams p;
    auto start = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        r.BeginFrame();
        r.Clear(Color(0, 0, 0, 255));
        for (const auto& q : pos) {
            p.position = {float(q.x), float(q.y)};
            r.DrawImage(*sprite, p);
        }
        r.EndFrame();
    }
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    return double(pos.size()) * kFrames / s;
}

double SdlSpritesPerSecond(const std::vector<SDL_Point>& pos) {
    // SDL draws into an 800 x 600 memory surface with no window; the surfaces, renderer and
    // texture are made and freed outside the timed loop.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* ren = SDL_CreateSoftwareRenderer(target);
    auto img = MakeSprite(32);
    // On a little-endian machine SDL's ABGR8888 stores the bytes R, G, B, A in memory; each
    // 128-byte sprite row is copied byte for byte.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ABGR8888);
    for (int y = 0; y < 32; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, img->GetRow(unsigned(y)), 32 * 4);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(ren, s);
    // Blending gives SDL the same alpha-blended work as ours.
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    auto start = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
        SDL_RenderClear(ren);
        for (const auto& q : pos) {
            SDL_Rect dst{q.x, q.y, 32, 32};
            SDL_RenderCopy(ren, tex, nullptr, &dst);
        }
        SDL_RenderPresent(ren);
    }
    double sec = std::chrono::duration<double>(Clock::now() - start).count();
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(s);
    SDL_DestroyRenderer(ren);
    SDL_FreeSurface(target);
    return double(pos.size()) * kFrames / sec;
}

struct FrameParts {
    // Milliseconds per frame: each frame adds its share divided by the frame count, so after the
    // loop each field holds the mean.
    double background = 0, sprites = 0, text = 0, raster = 0; // recording each, then rasterising
};

double TypicalFrameMs(FrameParts& parts) {
    RenderSystemSoftware& r = RenderSystemSoftware::GetInstance();
    // An opaque background whose x and y values are cut to 8 bits, so the gradient repeats every
    // 256 pixels.
    auto background = std::make_unique<Image>(800, 600, 0);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            background->SetPixel(x, y, Color(uint8_t(x), uint8_t(y), 128));
    auto sprite = MakeSprite(96);
    // The font comes from a fixed system path; if it does not load, the text is skipped and its
    // time is near zero.
    Font* font = FontsManager::GetInstance().LoadFont(
        u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12,
        u"abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,", u"bench", true, false);
    auto pos = Positions(60);
    TextParams tp;
    tp.text = u"The quick brown fox jumps over the lazy dog, 0123456789.";
    const int frames = 200;
    auto start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        r.BeginFrame();
        auto t0 = Clock::now();
        r.DrawImage(*background, DrawParams{});
        auto t1 = Clock::now();
        DrawParams p;
        for (size_t i = 0; i < pos.size(); ++i) {
            // Positions are folded into 700 x 500 so that the 96 x 96 sprites stay inside the
            // screen; sprites 0, 3, 6 and so on (20 of 60) are rotated about their centre, at an
            // angle that changes with the frame.
            p.position = {float(pos[i].x % 700), float(pos[i].y % 500)};
            p.transformed = (i % 3) == 0; // a third of them rotated
            p.rotation = float(i * 7 + f);
            p.pivot = {48, 48};
            r.DrawImage(*sprite, p);
        }
        auto t2 = Clock::now();
        if (font)
            for (int line = 0; line < 40; ++line) {
                tp.position = {10, float(10 + line * 14)};
                r.DrawText(*font, tp);
            }
        auto t3 = Clock::now();
        // EndFrame is timed apart as rasterising, and the draw calls before it count as recording.
        r.EndFrame();
        parts.raster += std::chrono::duration<double, std::milli>(Clock::now() - t3).count() / frames;
        parts.background += std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
        parts.sprites += std::chrono::duration<double, std::milli>(t2 - t1).count() / frames;
        parts.text += std::chrono::duration<double, std::milli>(t3 - t2).count() / frames;
    }
    // The mean over the whole loop, BeginFrame and the clock reads included.
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
    delete font;
    return ms;
}
// The typical scene still, but for one 32x32 sprite crossing it: the frame time with the damage
// tracking off (whole redraw) and on.
double StillFrameMs(bool tracked) {
    RenderSystemSoftware& r = RenderSystemSoftware::GetInstance();
    // Tracking is set to the requested mode for this measure and switched back off at the end, so
    // the next TypicalFrameMs in main again redraws whole.
    r.SetDamageTracking(tracked);
    auto background = std::make_unique<Image>(800, 600, 0);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            background->SetPixel(x, y, Color(uint8_t(x), uint8_t(y), 128));
    auto sprite = MakeSprite(96);
    auto small = MakeSprite(32);
    auto pos = Positions(60);
    const int frames = 200;
    auto start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        r.BeginFrame();
        r.DrawImage(*background, DrawParams{});
        DrawParams p;
        for (size_t i = 0; i < pos.size(); ++i) {
            p.position = {float(pos[i].x % 700), float(pos[i].y % 500)};
            p.transformed = (i % 3) == 0;
            // Unlike in TypicalFrameMs, the angle does not depend on f, so these sprites are the
            // same in every frame.
            p.rotation = float(i * 7);
            p.pivot = {48, 48};
            r.DrawImage(*sprite, p);
        }
        DrawParams q;
        // The only moving part: over the 200 frames x = f % 760 runs from 0 to 199, at y 300.
        q.position = {float(f % 760), 300};
        r.DrawImage(*small, q);
        r.EndFrame();
    }
    r.SetDamageTracking(false);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}
} // namespace

int main(int argc, char** argv) {
    // With no argument there are 5 runs; a zero or unparsable count gives 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The dummy video driver lets SDL run without a display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    EngineParts::RegisterFontCodecs();
    RenderSettings settings;
    settings.vsync = false;
    settings.filtering = true;
    RenderSystemSoftware& r = RenderSystemSoftware::GetInstance();
    if (!r.Init(settings))
        return 1;
    RendersManager::GetInstance().SetCurrent(&r);
    r.SetDamageTracking(false); // a whole redraw every frame, as SDL's renderer does
    auto pos = Positions(kSprites);
    std::vector<double> ours, sdl, frame, background, sprites, text, raster, stillWhole, stillTracked;
    // Each run takes every measure in turn, so our sprites and SDL's are measured close together
    // under the same load.
    for (int i = 0; i < runs; ++i) {
        ours.push_back(OursSpritesPerSecond(pos));
        sdl.push_back(SdlSpritesPerSecond(pos));
        FrameParts parts;
        frame.push_back(TypicalFrameMs(parts));
        background.push_back(parts.background);
        sprites.push_back(parts.sprites);
        text.push_back(parts.text);
        raster.push_back(parts.raster);
        stillWhole.push_back(StillFrameMs(false));
        stillTracked.push_back(StillFrameMs(true));
    }
    double load[3] = {0, 0, 0};
    // The load average is printed beside the times; if getloadavg fails, the zeros stay.
    getloadavg(load, 3);
    std::printf("Medians of %d runs, CPU time of the drawing thread; load average %.2f %.2f %.2f\n", runs,
                load[0], load[1], load[2]);
    std::printf("32x32 alpha sprites, 800x600, software:\n");
    std::printf("  ours: %8.0f sprites per frame at 60 fps\n", Median(ours) / 60.0);
    std::printf("  SDL2: %8.0f sprites per frame at 60 fps\n", Median(sdl) / 60.0);
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i)
        ratios.push_back(ours[size_t(i)] / sdl[size_t(i)]);
    std::printf("  ratio ours / SDL2: %.2f\n", Median(ratios));
    std::printf("Typical frame (800x600 background, 60 sprites of 96x96 (a third rotated), 40 lines of "
                "text): %.2f ms\n"
                "  recording: background %.2f ms, sprites %.2f ms, text %.2f ms; rasterising %.2f ms\n",
                Median(frame), Median(background), Median(sprites), Median(text), Median(raster));
    std::printf("The same scene still but for one 32x32 sprite: whole redraw %.3f ms, changed parts only "
                "%.3f ms\n",
                Median(stillWhole), Median(stillTracked));
    RendersManager::GetInstance().SetCurrent(nullptr);
    r.Shutdown();
    return 0;
}

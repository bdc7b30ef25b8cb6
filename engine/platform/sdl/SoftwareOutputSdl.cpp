// Shows the software renderer's frames through the SDL window surface, letterboxed.
#include "engine/platform/sdl/SoftwareOutputSdl.h"

#include "engine/platform/AppWindow.h"

#include <SDL2/SDL.h>
#include <cstdint>
#include <cstring>

namespace LLF {

namespace {
// The SDL window behind the application window's native handle, or null. It is fetched on every
// call rather than cached.
SDL_Window* Window() {
    return static_cast<SDL_Window*>(AppWindow::GetInstance().GetNativeHandle());
}
} // namespace

// Opening succeeds only when the window exists and SDL can give it a surface.
bool SoftwareOutputSdl::Open() {
    return Window() != nullptr && SDL_GetWindowSurface(Window()) != nullptr;
}

// There is nothing to release: the window surface belongs to SDL's window.
void SoftwareOutputSdl::Close() {}

void SoftwareOutputSdl::Present(const uint32_t* pixels, int width, int height,
                                const std::vector<Rect>* changed) {
    SDL_Window* win = Window();
    if (!win)
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(win); // recreated by SDL after a resize
    if (!surface)
        return;
    AppWindow& appWindow = AppWindow::GetInstance();
    // The frame holds the game where the renderer placed it, by the same rule as the window's.
    appWindow.SetViewMapping(appWindow.ComputeLetterbox());
    // The direct copy needs a surface of exactly the frame's size holding 32-bit words in a layout
    // that matches the frame. Anything else goes through an SDL blit below.
    const Uint32 format = surface->format->format;
    if (surface->w == width && surface->h == height &&
        (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)) {
        // The window keeps 32-bit words in our own layout: copy the rows as they are, only the
        // changed ones while the surface is the one we filled before.
        const bool partial = changed && surface == lastSurface_ && ++framesSinceWhole_ < 60;
        // Nothing changed and no whole copy is due, so the window already shows this frame.
        if (partial && changed->empty())
            return;
        std::vector<Rect> whole;
        if (!partial) {
            whole.assign(1, Rect(0, 0, width, height));
            framesSinceWhole_ = 0;
            lastSurface_ = surface;
        }
        const std::vector<Rect>& rects = partial ? *changed : whole;
        // Surfaces that need locking are locked around the copy. If locking fails, this frame is
        // not shown.
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return;
        std::vector<SDL_Rect> update;
        for (const Rect& r : rects) {
            // Each rectangle is clipped to the frame, and empty results are skipped. For example,
            // Rect(-5, 10, 20, 5) becomes columns 0 to 15 and rows 10 to 15.
            const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
            const int x1 = std::min(r.x + r.width, width), y1 = std::min(r.y + r.height, height);
            if (x1 <= x0 || y1 <= y0)
                continue;
            // Rows are copied one at a time because the surface pitch may differ from width × 4
            // bytes.
            for (int y = y0; y < y1; ++y)
                std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch) +
                                size_t(x0) * 4,
                            pixels + size_t(y) * size_t(width) + x0, size_t(x1 - x0) * 4);
            update.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        // Only the copied areas are pushed to the screen.
        if (!update.empty())
            SDL_UpdateWindowSurfaceRects(win, update.data(), int(update.size()));
        return;
    }
    // Wraps the frame's pixels without copying them, so that SDL converts the format and scales.
    // The wrapper is used only as a blit source.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                            width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!frame)
        return;
    // With blending off, the frame's top byte replaces the surface contents instead of mixing with
    // them.
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    if (surface->w == width && surface->h == height) {
        SDL_BlitSurface(frame, nullptr, surface, nullptr);
    } else {
        // The surface is first filled with black, then the frame is scaled into the letterbox
        // rectangle, with its size rounded to the nearest pixel. For example, a 320×240 frame at
        // scale 2.5 fills 800×600.
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        const ViewMapping m = Letterbox(width, height, surface->w, surface->h);
        SDL_Rect dst{m.x, m.y, int(float(width) * m.scale + 0.5f), int(float(height) * m.scale + 0.5f)};
        SDL_BlitScaled(frame, nullptr, surface, &dst);
    }
    SDL_FreeSurface(frame);
    // A blit leaves content that the change lists do not track. Clearing the pointer makes the
    // next direct copy take the whole frame.
    lastSurface_ = nullptr; // the next direct copy is whole again
    SDL_UpdateWindowSurface(win);
}

bool SoftwareOutputSdl::SetFullscreen(bool fullscreen) {
    return AppWindow::GetInstance().SetFullscreen(fullscreen);
}

bool SoftwareOutputSdl::GetSize(int& width, int& height) const {
    SDL_Window* win = Window();
    SDL_Surface* surface = win ? SDL_GetWindowSurface(win) : nullptr;
    // A missing window, a missing surface or a non-positive size reports failure and leaves the
    // outputs untouched.
    if (!surface || surface->w <= 0 || surface->h <= 0)
        return false;
    width = surface->w;
    height = surface->h;
    return true;
}

int SoftwareOutputSdl::GetRefreshRate() const {
    SDL_DisplayMode mode{};
    SDL_Window* win = Window();
    // A negative display index means the lookup failed, so display 0 is asked instead. A return
    // value of 0 means the rate is unknown.
    int index = win ? SDL_GetWindowDisplayIndex(win) : 0;
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 0;
}

} // namespace LLF

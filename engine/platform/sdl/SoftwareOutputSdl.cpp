// Shows the software renderer's frames through the SDL window surface, letterboxed.
#include "engine/platform/sdl/SoftwareOutputSdl.h"

#include "engine/platform/AppWindow.h"

#include <SDL2/SDL.h>
#include <cstdint>
#include <cstring>

namespace LLF {

namespace {
SDL_Window* Window() {
    return static_cast<SDL_Window*>(AppWindow::GetInstance().GetNativeHandle());
}
} // namespace

bool SoftwareOutputSdl::Open() {
    return Window() != nullptr && SDL_GetWindowSurface(Window()) != nullptr;
}

void SoftwareOutputSdl::Close() {}

void SoftwareOutputSdl::Present(const uint32_t* pixels, int width, int height) {
    SDL_Window* win = Window();
    if (!win)
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(win); // recreated by SDL after a resize
    if (!surface)
        return;
    AppWindow& appWindow = AppWindow::GetInstance();
    ViewMapping m;
    m.scale = std::min(float(surface->w) / float(width), float(surface->h) / float(height));
    m.x = int((float(surface->w) - float(width) * m.scale) / 2.0f + 0.5f);
    m.y = int((float(surface->h) - float(height) * m.scale) / 2.0f + 0.5f);
    appWindow.SetViewMapping(m);
    const Uint32 format = surface->format->format;
    if (surface->w == width && surface->h == height &&
        (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)) {
        // The window keeps 32-bit words in our own layout: copy the rows as they are.
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return;
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch),
                        pixels + size_t(y) * size_t(width), size_t(width) * 4);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(win);
        return;
    }
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                            width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!frame)
        return;
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    if (surface->w == width && surface->h == height) {
        SDL_BlitSurface(frame, nullptr, surface, nullptr);
    } else {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_Rect dst{m.x, m.y, int(float(width) * m.scale + 0.5f), int(float(height) * m.scale + 0.5f)};
        SDL_BlitScaled(frame, nullptr, surface, &dst);
    }
    SDL_FreeSurface(frame);
    SDL_UpdateWindowSurface(win);
}

bool SoftwareOutputSdl::SetFullscreen(bool fullscreen) {
    return AppWindow::GetInstance().SetFullscreen(fullscreen);
}

int SoftwareOutputSdl::GetRefreshRate() const {
    SDL_DisplayMode mode{};
    SDL_Window* win = Window();
    int index = win ? SDL_GetWindowDisplayIndex(win) : 0;
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 0;
}

} // namespace LLF

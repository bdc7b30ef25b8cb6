// The render steps of the application: which back-ends exist and which one becomes current.
#include "engine/core/EngineParts.h"
#include "engine/core/Log.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/platform/gl/RenderSystemGL.h"
#include "engine/platform/sdl/SoftwareOutputSdl.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace LLF::EngineParts {

void RegisterRenderSystems() {
    RendersManager& rm = RendersManager::GetInstance();
    RenderSystemSoftware& sw = RenderSystemSoftware::GetInstance();
    if (rm.GetCount() == 0)
        sw.SetOutput(std::make_unique<SoftwareOutputSdl>());
    rm.Register(&sw);
    rm.Register(&RenderSystemGL::GetInstance());
}

bool ChooseRender(const RenderSettings& requested) {
    RenderSettings settings = requested;
    Log& log = Log::GetInstance();
    // LLF_RENDER=software (or opengl) overrides which kind is tried first.
    bool forcedHardware = false;
    if (const char* forced = std::getenv("LLF_RENDER")) {
        if (std::strcmp(forced, "software") == 0)
            settings.preferHardware = false;
        else if (std::strcmp(forced, "opengl") == 0 || std::strcmp(forced, "hardware") == 0)
            settings.preferHardware = forcedHardware = true;
    }
    // OpenGL drawn by a rasteriser on the processor takes many times the processor time of the
    // software back-end for the same picture, so the software back-end goes first there.
    if (settings.preferHardware && !forcedHardware) {
        const std::string renderer = RenderSystemGL::QueryRendererName();
        if (IsSoftwareRasteriser(renderer)) {
            log.Print("OpenGL driver %s draws on the processor: the software renderer is used instead "
                      "(LLF_RENDER=opengl keeps OpenGL).",
                      renderer.c_str());
            settings.preferHardware = false;
            // SDL would otherwise show the window surface through that same OpenGL driver, which
            // costs several times the drawing itself; the window system's own copy is cheap.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
    }
    RendersManager& rm = RendersManager::GetInstance();
    for (int pass = 0; pass < 2; ++pass) {
        const bool wantHardware = pass == 0 ? settings.preferHardware : !settings.preferHardware;
        if (pass == 1)
            log.PrintLine(u"Warning: Preferred render is not found. Looking for other available renders.");
        for (IRenderSystem* r : rm.GetRenderSystems()) {
            if (r->IsHardware() != wantHardware)
                continue;
            if (r->Init(settings)) {
                rm.SetCurrent(r);
                return true;
            }
        }
    }
    log.PrintStars();
    log.PrintLine(u"Error: Can't find appropriate render, or it can't be initialized.");
    log.PrintStars();
    return false;
}

void ReleaseRender() {
    RendersManager::GetInstance().ReleaseCurrent();
}

void SwitchRenderToWindowed() {
    if (IRenderSystem* r = RendersManager::GetInstance().GetCurrent())
        r->SwitchMode(true);
}

void ResizeRender(int width, int height) {
    if (IRenderSystem* r = RendersManager::GetInstance().GetCurrent())
        r->Resize(width, height);
}

} // namespace LLF::EngineParts

#pragma once
#include "engine/graphics/render/RenderSystemSoftware.h"

namespace LLF {

class SoftwareOutputSdl : public ISoftwareOutput {
public:
    bool Open() override;
    void Close() override;
    // Copies only the changed rectangles while the window surface stays the same, and the whole
    // frame at least once a second (a window uncovered on a desktop without compositing).
    void Present(const uint32_t* pixels, int width, int height, const std::vector<Rect>* changed) override;
    bool SetFullscreen(bool fullscreen) override;
    int GetRefreshRate() const override;

private:
    const void* lastSurface_ = nullptr;
    int framesSinceWhole_ = 0;
};

} // namespace LLF

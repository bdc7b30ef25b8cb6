#pragma once
#include "engine/graphics/render/RenderSystemSoftware.h"

namespace LLF {

class SoftwareOutputSdl : public ISoftwareOutput {
public:
    bool Open() override;
    void Close() override;
    // Copies only the changed rectangles while the window surface stays the same, and the whole
    // frame at least once a second (a window uncovered on a desktop without compositing). A frame
    // of another size than the surface (the window was just resized) is scaled into it whole.
    void Present(const uint32_t* pixels, int width, int height, const std::vector<Rect>* changed) override;
    bool SetFullscreen(bool fullscreen) override;
    // The window surface's size.
    bool GetSize(int& width, int& height) const override;
    int GetRefreshRate() const override;

private:
    const void* lastSurface_ = nullptr;
    int framesSinceWhole_ = 0;
};

} // namespace LLF

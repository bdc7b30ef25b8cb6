#pragma once
#include "engine/graphics/render/RenderSystemSoftware.h"

namespace LLF {

class SoftwareOutputSdl : public ISoftwareOutput {
public:
    bool Open() override;
    void Close() override;
    void Present(const uint32_t* pixels, int width, int height) override;
    bool SetFullscreen(bool fullscreen) override;
    int GetRefreshRate() const override;
};

} // namespace LLF

#pragma once
// The software render back-end: our own rasteriser into a 32-bit framebuffer of the game's size.
// It is the reference for every pixel test and runs with no display at all.
#include "engine/core/Singleton.h"
#include "engine/graphics/render/Raster.h"
#include "engine/graphics/render/RenderCore.h"

#include <memory>

namespace LLF {

// Where the software back-end shows its frames (a window surface, or nothing when headless).
class ISoftwareOutput {
public:
    virtual ~ISoftwareOutput() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Shows a frame of 0xAARRGGBB pixels, rows top-down, letterboxed into the window.
    virtual void Present(const uint32_t* pixels, int width, int height) = 0;
    virtual bool SetFullscreen(bool fullscreen) = 0;
    // The display's refresh rate in Hz (0 when unknown).
    virtual int GetRefreshRate() const { return 0; }
};

// The software back-end's copy of an image: premultiplied pixels, rows top-down.
class SoftwareImageData : public ImageRenderData {
public:
    Raster::Texture texture;
};

class RenderSystemSoftware : public RenderSystemBase, public Singleton<RenderSystemSoftware> {
    LLF_OBJECT(RenderSystemSoftware, RenderSystemBase)
public:
    WString Dump() const override { return u"RenderSystemSoftware. Render API: CPU rasteriser"; }
    bool IsHardware() const override { return false; }
    // The output is owned by the back-end; null renders into memory only.
    void SetOutput(std::unique_ptr<ISoftwareOutput> output) { output_ = std::move(output); }
    bool Init(const RenderSettings& settings) override;
    void Shutdown() override;
    void Resize(int width, int height) override;
    bool UpdateImage(Image& image, const Rect* rect) override;
    void ReleaseImage(Image& image) override;
    bool BeginFrame() override { return initialised_; }
    void Clear(Color colour, bool clearTarget = true, bool clearDepth = false) override;

    // The framebuffer (0xAARRGGBB, rows top-down), for tests and tools.
    const uint32_t* GetFramebuffer() const { return framebuffer_.data(); }
    bool IsInitialised() const { return initialised_; }

protected:
    void SubmitTriangles(Image* image, const RenderVertex* v, size_t count, const Rect* frame) override;
    void SubmitLines(const RenderVertex* v, size_t count) override;
    bool SubmitBlit(Image& image, const Rect& src, int dx, int dy, Color tint) override;
    void ApplyClip() override { target_.clip = GetClip(); }
    Image* ReadPixels() override;
    void Present() override;
    bool SetFullscreenOutput(bool fullscreen) override;

private:
    friend class Singleton<RenderSystemSoftware>;
    RenderSystemSoftware() = default;
    std::unique_ptr<ISoftwareOutput> output_;
    std::vector<uint32_t> framebuffer_;
    Raster::Target target_;
    void ResetStateForSize(int width, int height);
    std::vector<Raster::Vertex> scratch_;
    bool initialised_ = false;
};

// Converts an image (or a rectangle of it) to premultiplied top-down pixels.
void ConvertImagePixels(const Image& image, Raster::Texture& texture, const Rect* rect);

} // namespace LLF

#pragma once
// The hardware render back-end: OpenGL 3.3 core through SDL. Each image frame is its own
// texture; the game is drawn at the output scale into an off-screen target of the window's
// drawable size, which is copied to the window when the frame is shown.
#include "engine/core/Mutex.h"
#include "engine/core/Singleton.h"
#include "engine/graphics/render/RenderCore.h"

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

namespace LLF {

// True when an OpenGL renderer name (GL_RENDERER) is one of Mesa's rasterisers that draw on the
// processor (llvmpipe, softpipe, swrast, "Software Rasterizer"). Such a driver costs far more
// processor time than the engine's own software back-end for the same picture.
bool IsSoftwareRasteriser(std::string_view rendererName);

class RenderSystemGL : public RenderSystemBase, public Singleton<RenderSystemGL> {
public:
    bool IsKindOf(std::string_view name) const override {
        return name == "RenderSystemHardware" || name == "RenderSystemGL" || RenderSystemBase::IsKindOf(name);
    }
    WString Dump() const override { return u"RenderSystemHardware. Render API: OpenGL 3.3"; }
    bool IsHardware() const override { return true; }
    bool Init(const RenderSettings& settings) override;
    void Shutdown() override;
    void Resize(int width, int height) override;
    bool UpdateImage(Image& image, const Rect* rect) override;
    void ReleaseImage(Image& image) override;
    bool BeginFrame() override;
    void Clear(Color colour, bool clearTarget = true, bool clearDepth = false) override;
    void SetBlendMode(BlendMode mode) override;

    // The renderer name (GL_RENDERER) of the OpenGL driver behind the main window, read through a
    // short-lived context; empty when the window takes no OpenGL context or none can be made.
    // Only before Init or after Shutdown.
    static std::string QueryRendererName();

protected:
    void SubmitTriangles(Image* image, const RenderVertex* v, size_t count, const Rect* frame) override;
    void SubmitLines(const RenderVertex* v, size_t count) override;
    void ApplyClip() override;
    Image* ReadPixels() override;
    void FinishScene() override { Flush(); }
    void Present() override;
    bool SetFullscreenOutput(bool fullscreen) override;

private:
    friend class Singleton<RenderSystemGL>;
    RenderSystemGL();
    ~RenderSystemGL() override;
    struct Impl;
    void Flush();
    // Gives the off-screen target the drawable's size when it changed; false when it can't be
    // drawn into.
    bool SizeTarget();
    bool Upload(Image& image);
    // Deletes the textures left by releases on other threads; with pendingLock_ held.
    void DeletePendingTextures();
    std::unique_ptr<Impl> impl_;
    bool initialised_ = false;
    std::thread::id mainThread_;
    // Work other threads leave for the main thread, done at the next BeginFrame. The lock also
    // guards the set of live render data, and BeginFrame holds it while it uploads, so an image
    // cannot be destroyed half-way through its upload.
    Mutex pendingLock_;
    std::unordered_set<Image*> pendingUploads_; // each marked with SetUploadQueued
    std::vector<unsigned> pendingDeletes_;      // textures of images released off the main thread
};

} // namespace LLF

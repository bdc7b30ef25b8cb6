#pragma once
// The hardware render back-end: OpenGL 3.3 core through SDL. Each image frame is its own
// texture; the game is drawn into an off-screen target of the game's size, which is scaled and
// letterboxed into the window when the frame is shown.
#include "engine/core/Mutex.h"
#include "engine/core/Singleton.h"
#include "engine/graphics/render/RenderCore.h"

#include <memory>
#include <thread>
#include <unordered_set>

namespace LLF {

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
    bool Upload(Image& image);
    std::unique_ptr<Impl> impl_;
    bool initialised_ = false;
    std::thread::id mainThread_;
    Mutex pendingLock_;
    std::unordered_set<Image*> pendingUploads_;
};

} // namespace LLF

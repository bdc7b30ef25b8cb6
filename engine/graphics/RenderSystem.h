#pragma once
// The 2D drawing interface everything on screen goes through, and the manager that holds the
// registered back-ends.
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Singleton.h"
#include "engine/graphics/DrawParams.h"
#include "engine/graphics/Matrix.h"

#include <vector>

namespace LLF {

class Image;
class Font;

class IRenderSystem : public Object {
    LLF_OBJECT(IRenderSystem, Object)
public:
    virtual bool IsHardware() const = 0;
    virtual bool IsAccelerated() const { return IsHardware(); }
    virtual RenderSettings& GetSettings() = 0;
    virtual void SetBlendMode(BlendMode mode) = 0;
    virtual BlendMode GetBlendMode() const = 0;
    virtual void PushTransform(const Matrix4& matrix) = 0;
    virtual bool GetTransform(Matrix4& out) const = 0;
    virtual void PopTransform() = 0;
    virtual bool Init(const RenderSettings& settings) = 0;
    virtual void Shutdown() = 0;
    virtual bool SwitchMode(bool windowed) = 0;
    virtual bool IsWindowed() const = 0;
    virtual void Resize(int width, int height) = 0;
    // A copy of the picture shown last, as a new format-0 image owned by the caller, or null.
    virtual Image* GrabScreen() = 0;
    // False when a request is already pending; the picture is saved at the end of the next frame.
    virtual bool RequestScreenshot(const WString& path) = 0;
    // Makes the back-end's copy of the image's pixels current: the whole image when `rect` is
    // null, else that rectangle. May be called from any thread; a back-end that can only upload
    // on the main thread queues the request. False when the upload failed.
    virtual bool UpdateImage(Image& image, const Rect* rect) = 0;
    // Frees the back-end's data of an image that is going away.
    virtual void ReleaseImage(Image& image) = 0;
    virtual bool BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void Clear(Color colour, bool clearTarget = true, bool clearDepth = false) = 0;
    virtual void SetClipRect(const Rect* rect) = 0;
    virtual void FillRect(const RectF& rect, Color colour) = 0;
    void FillRect(const Rect& r, Color colour) {
        FillRect(RectF(float(r.x), float(r.y), float(r.width), float(r.height)), colour);
    }
    virtual void FillQuad(const PointF points[4], Color colour) = 0;
    virtual void DrawLine(PointF from, PointF to, Color colour) = 0;
    virtual void DrawPolyline(const std::vector<PointF>& points, Color colour) = 0;
    virtual void DrawImage(Image& image, const DrawParams& params) = 0;
    virtual void DrawImageTiled(Image& image, const DrawParams& params) = 0;
    virtual void DrawImageCropped(Image& image, const DrawParams& params) = 0;
    virtual void DrawImageMesh(Image& image, const DrawParams& params, const MeshVertex* vertices,
                               int count) = 0;
    virtual void DrawText(Font& font, const TextParams& params) = 0;
    virtual void SetOverlayColor(Color colour) = 0;
    virtual Color GetOverlayColor() const = 0;
};

class RendersManager : public Object, public Singleton<RendersManager> {
    LLF_OBJECT(RendersManager, Object)
public:
    WString Dump() const override;
    size_t GetCount() const { return systems_.size(); }
    IRenderSystem* GetCurrent() const { return current_; }
    bool Register(IRenderSystem* system);
    bool Unregister(IRenderSystem* system);
    IRenderSystem* GetAt(size_t index) const { return index < systems_.size() ? systems_[index] : nullptr; }
    bool Select(size_t index);
    void SetCurrent(IRenderSystem* system) { current_ = system; }
    // Shuts the current render system down and forgets it.
    void ReleaseCurrent();
    const std::vector<IRenderSystem*>& GetRenderSystems() const { return systems_; }

private:
    friend class Singleton<RendersManager>;
    RendersManager() = default;
    std::vector<IRenderSystem*> systems_;
    IRenderSystem* current_ = nullptr;
};

// Shorthand for the current render system (null when none).
inline IRenderSystem* CurrentRenderSystem() {
    return RendersManager::GetInstance().GetCurrent();
}

} // namespace LLF

#pragma once
// What every render back-end shares: settings, the transform stack, draw placement, clip, blend
// mode, overlay, screenshot timing and text layout. A back-end only supplies how triangles, lines
// and blits reach pixels, how images become textures, and how a frame is shown.
//
// The game draws in layout units (its window size, 800 x 600); the target is the output's own
// pixels (the window, or the whole display in full screen). Every vertex, blit and clip rectangle
// goes through the view (Letterbox of the game in the target) on its way to the back-end, so
// pictures and text are rasterised once, at their final size, and nothing is drawn outside the
// game's area: the bars around it stay black.
#include "engine/core/ViewMapping.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/RenderSystem.h"

#include <chrono>
#include <mutex>
#include <unordered_set>

namespace LLF {

struct RenderVertex {
    float x, y; // target pixels
    float u, v; // texels of the image, top-down
    Color c;
};

class RenderSystemBase : public IRenderSystem {
    LLF_OBJECT(RenderSystemBase, IRenderSystem)
public:
    RenderSettings& GetSettings() override { return settings_; }
    void SetBlendMode(BlendMode mode) override;
    BlendMode GetBlendMode() const override { return blend_; }
    void PushTransform(const Matrix4& matrix) override;
    bool GetTransform(Matrix4& out) const override;
    void PopTransform() override;
    bool RequestScreenshot(const WString& path) override;
    void SetOverlayColor(Color colour) override { overlay_ = colour; }
    Color GetOverlayColor() const override { return overlay_; }
    void SetClipRect(const Rect* rect) override;
    void FillRect(const RectF& rect, Color colour) override;
    using IRenderSystem::FillRect;
    void FillQuad(const PointF points[4], Color colour) override;
    void DrawLine(PointF from, PointF to, Color colour) override;
    void DrawPolyline(const std::vector<PointF>& points, Color colour) override;
    void DrawImage(Image& image, const DrawParams& params) override;
    void DrawImageTiled(Image& image, const DrawParams& params) override;
    void DrawImageCropped(Image& image, const DrawParams& params) override;
    void DrawImageMesh(Image& image, const DrawParams& params, const MeshVertex* vertices,
                       int count) override;
    void DrawText(Font& font, const TextParams& params) override;
    void EndFrame() override;
    Image* GrabScreen() override { return ReadPixels(); }
    bool IsWindowed() const override { return settings_.windowed; }
    // Asks the back-end's output to change (SetFullscreenOutput) and logs the result.
    bool SwitchMode(bool windowed) override;

    // The target in output pixels.
    int GetTargetWidth() const { return targetWidth_; }
    int GetTargetHeight() const { return targetHeight_; }
    // The game's size in layout units.
    int GetGameWidth() const { return gameWidth_; }
    int GetGameHeight() const { return gameHeight_; }
    // Where the game's picture sits in the target, and its output pixels per layout unit.
    const ViewMapping& GetView() const { return view_; }
    float GetOutputScale() const { return view_.scale; }
    // The game's area in target pixels (the whole target when the sizes match).
    const Rect& GetViewRect() const { return viewRect_; }
    // Frames presented so far (screenshot tests wait on it).
    uint64_t GetPresentedFrames() const { return presentedFrames_; }

protected:
    // -- what a back-end supplies
    // Triangles in target pixels (count a multiple of 3); `image` null draws flat colour.
    // `frame` is the image rectangle the texture coordinates stay inside.
    virtual void SubmitTriangles(Image* image, const RenderVertex* v, size_t count, const Rect* frame) = 0;
    // Line segments (pairs of vertices).
    virtual void SubmitLines(const RenderVertex* v, size_t count) = 0;
    // An unscaled, unrotated copy of an image rectangle to an integer position; false to fall
    // back to triangles.
    virtual bool SubmitBlit(Image&, const Rect&, int, int, Color) { return false; }
    // The clip rectangle changed (GetClip() gives the new one).
    virtual void ApplyClip() = 0;
    // The target as a new format-0 image (rows bottom-up), or null.
    virtual Image* ReadPixels() = 0;
    // Ends the frame's drawing before screenshots are taken.
    virtual void FinishScene() {}
    virtual void Present() = 0;
    // Shows the picture full screen or in the window; false when the display refused.
    virtual bool SetFullscreenOutput(bool fullscreen) = 0;

    // -- helpers for back-ends
    // Sets the game's size (at least 800 x 600) and a target of the same size, and resets all
    // drawing state.
    void ResetState(int windowWidth, int windowHeight);
    // Sets the target's size in output pixels (at least 1 x 1) and the view of the game in it;
    // the clip becomes the whole game. Other drawing state is kept.
    void SetTargetSize(int width, int height);
    const Rect& GetClip() const { return clip_; }
    // Waits for the rest of the frame period when presentation is not synchronised by the display.
    void PaceFrame(int refreshHz);
    // Uploads an image that has no render data yet; false when it still has none.
    bool PrepareImage(Image& image);
    // Forgets that a warning about the image was logged (it is going away). Any thread.
    void ForgetImage(const Image& image) {
        std::lock_guard lock(warnedLock_);
        warned_.erase(&image);
    }

    RenderSettings settings_;

private:
    bool CheckFrame(Image& image, int cell, int loop);
    void EmitQuad(Image* image, const Rect* frame, float x0, float y0, float x1, float y1, float u0, float v0,
                  float u1, float v1, Color c);
    void EmitImageRect(Image& image, const Rect& src, float x, float y, Color c, bool allowBlit);
    // The image's 2x art ready to draw, when the output scale asks for it and it has some.
    Image* DetailOf(Image& image);
    // An image rectangle at the draw's position, through its placement when it is transformed.
    void EmitPlaced(Image& image, const Rect& src, const DrawParams& p);
    bool TopIsTranslation(float& tx, float& ty) const;
    // Text at an output scale other than 1 in glyphs rasterised at that scale (Font::GetDetail),
    // when the text is untransformed; false when it has to be drawn from the font's own sheet.
    bool DrawTextDetailed(Font& font, const TextParams& params);
    // An image rectangle 1:1 at an output pixel position.
    void EmitOutputRect(Image& image, const Rect& src, int x, int y, Color c);
    // A point in layout units through the transform on top of the stack and the view.
    void Place(float& x, float& y) const;
    void SaveScreenshot();

    std::vector<Matrix4> stack_;
    std::vector<RenderVertex> meshScratch_;
    Color overlay_{0, 0, 0, 0};
    WString pendingShot_;
    Rect clip_;
    BlendMode blend_ = BlendMode::Normal;
    int targetWidth_ = 800, targetHeight_ = 600;
    int gameWidth_ = 800, gameHeight_ = 600;
    ViewMapping view_;
    Rect viewRect_{0, 0, 800, 600};
    // Images already warned about, so that a warning is logged once per image. Images are released
    // on any thread, so the set has its own lock.
    std::mutex warnedLock_;
    std::unordered_set<const Image*> warned_;
    uint64_t presentedFrames_ = 0;
    std::chrono::steady_clock::time_point nextFrame_{};
};

} // namespace LLF

#pragma once
// The software render back-end: our own rasteriser into a 32-bit framebuffer of the output's size
// (the game's size when there is no output, or as Resize sets it). It is the reference for every
// pixel test and runs with no display at all.
//
// Drawing is recorded and rasterised when the frame ends. A frame that starts by covering the whole
// game (a clear, or an opaque picture drawn over all of it) and draws the same number of things as the
// one before is redrawn only where its drawing differs (a thing with other vertices, colours, clip, blend or
// texture contents): the rest of the framebuffer already holds those pixels. An idle menu whose ship bobs in
// a corner thus costs a corner a frame, not the screen. The pixels are the same as a full redraw's in every
// case. Reading the framebuffer in the middle of a frame rasterises what was recorded so far.
#include "engine/core/Singleton.h"
#include "engine/graphics/render/Damage.h"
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
    // Shows a frame of 0xAARRGGBB pixels, rows top-down, normally of the output's size (else it is
    // scaled into the window until the framebuffer follows the new size). `changed`
    // lists the only rectangles that differ from the frame presented before (empty: none); null
    // means the whole frame may have changed.
    virtual void Present(const uint32_t* pixels, int width, int height, const std::vector<Rect>* changed) = 0;
    virtual bool SetFullscreen(bool fullscreen) = 0;
    // The output's size in pixels, which the framebuffer follows; false when it has none of its
    // own (the framebuffer then keeps the size it was given).
    virtual bool GetSize(int& width, int& height) const {
        (void)width;
        (void)height;
        return false;
    }
    // The display's refresh rate in Hz (0 when unknown).
    virtual int GetRefreshRate() const { return 0; }
};

// The software back-end's copy of an image: premultiplied pixels, rows top-down. Recorded drawing
// shares the texture, so an image released before its frame is rasterised still draws.
class SoftwareImageData : public ImageRenderData {
public:
    std::shared_ptr<Raster::Texture> texture = std::make_shared<Raster::Texture>();
    // Changes with every upload; unique across images, so a new image at a freed one's address
    // never passes for it.
    uint64_t version = 0;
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
    // Follows the output's size first.
    bool BeginFrame() override;
    void Clear(Color colour, bool clearTarget = true, bool clearDepth = false) override;

    // The framebuffer (0xAARRGGBB, rows top-down), for tests and tools; what was drawn so far.
    const uint32_t* GetFramebuffer() {
        Rasterise(false);
        return framebuffer_.data();
    }
    bool IsInitialised() const { return initialised_; }
    // Redraws only the changed parts of the screen (on by default); off redraws every frame whole.
    void SetDamageTracking(bool on) {
        damageTracking_ = on;
        previous_.clear();
    }
    // Pixels rasterised by the last frame's clearing and redrawn parts (for benchmarks).
    uint64_t GetLastFrameArea() const { return lastFrameArea_; }

protected:
    void SubmitTriangles(Image* image, const RenderVertex* v, size_t count, const Rect* frame) override;
    void SubmitLines(const RenderVertex* v, size_t count) override;
    bool SubmitBlit(Image& image, const Rect& src, int dx, int dy, Color tint) override;
    void ApplyClip() override {}
    Image* ReadPixels() override;
    void FinishScene() override { Rasterise(true); }
    void Present() override;
    bool SetFullscreenOutput(bool fullscreen) override;

private:
    friend class Singleton<RenderSystemSoftware>;
    RenderSystemSoftware() = default;
    std::unique_ptr<ISoftwareOutput> output_;
    std::vector<uint32_t> framebuffer_;
    Raster::Target target_;
    void ResetStateForSize(int width, int height);
    // A black framebuffer of the new size, drawn whole next frame.
    void ResizeTarget(int width, int height);

    // One recorded drawing call.
    struct Command {
        enum class Kind : uint8_t { Clear, Triangles, Lines, Blit };
        Kind kind = Kind::Clear;
        BlendMode blend = BlendMode::Normal;
        bool filter = false;
        bool hasFrame = false;
        Rect clip;
        Rect frame;         // triangles: the texture rectangle sampling stays in
        Rect src;           // blit: the texture rectangle
        int dx = 0, dy = 0; // blit: where it goes
        Color colour;       // clear colour, blit tint
        uint32_t first = 0; // triangles, lines: their vertices in the frame's pool
        uint32_t count = 0;
        std::shared_ptr<const Raster::Texture> texture; // dropped once rasterised
        const void* textureId = nullptr;
        uint64_t textureVersion = 0;
        Rect bounds; // the pixels it can touch, inside its clip
    };
    Command& Record(Command::Kind kind);
    bool SameDrawing(const Command& a, const Command& b) const;
    bool CoversScreen(const Command& c, const Rect& screen) const;
    void Execute(const Command& c, const Rect& area);
    // Rasterises the recorded commands; at the end of a frame only where they differ from the
    // last frame's.
    void Rasterise(bool endOfFrame);

    std::vector<Command> commands_, previous_;
    std::vector<Raster::Vertex> vertices_, previousVertices_;
    size_t rasterised_ = 0; // commands of this frame already rasterised by a mid-frame read
    DamageList damage_;
    bool damageTracking_ = true;
    uint64_t frameArea_ = 0, lastFrameArea_ = 0;
    bool wholeFrameChanged_ = true; // since the last present
    bool initialised_ = false;
};

// Converts an image (or a rectangle of it) to premultiplied top-down pixels.
void ConvertImagePixels(const Image& image, Raster::Texture& texture, const Rect* rect);

} // namespace LLF

#include "engine/graphics/render/RenderSystemSoftware.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"

#include <algorithm>

namespace LLF {

void ConvertImagePixels(const Image& image, Raster::Texture& tex, const Rect* rect) {
    const int w = int(image.GetWidth()), h = int(image.GetHeight());
    if (tex.width != w || tex.height != h || !rect) {
        tex.width = w;
        tex.height = h;
        tex.pixels.assign(size_t(w) * size_t(h), 0);
        rect = nullptr;
    }
    Rect r = rect ? *rect : Rect(0, 0, w, h);
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(w, r.x + r.width), y1 = std::min(h, r.y + r.height);
    const bool alpha = image.GetFormat() == 1;
    // A whole update decides whether the picture is opaque; a partial one can only keep it so.
    bool opaque = rect ? tex.opaque : true;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* src = image.GetRow(unsigned(y)) + size_t(x0) * 4;
        uint32_t* dst = tex.pixels.data() + size_t(y) * size_t(w);
        for (int x = x0; x < x1; ++x, src += 4) {
            const uint8_t a = alpha ? src[3] : 255;
            opaque = opaque && a == 255;
            dst[x] = Raster::Premultiply(src[0], src[1], src[2], a);
        }
    }
    tex.opaque = opaque;
}

bool RenderSystemSoftware::Init(const RenderSettings& settings) {
    Log& log = Log::GetInstance();
    settings_ = settings;
    log.PrintLine(u"Initializing RenderSystemSoftware...");
    if (output_ && !output_->Open()) {
        log.PrintLine(
            u"Initialization of software render system failed - the window has no drawable surface.\r\n"
            u"Render information:\r\n" +
            Dump());
        log.PrintStars();
        return false;
    }
    const Application* app = GetApplication();
    WindowSettings ws = app ? app->GetWindowSettings() : WindowSettings{};
    ResetStateForSize(ws.width, ws.height);
    if (!settings.windowed && output_)
        output_->SetFullscreen(true);
    log.Print("Video mode: %u x %u x 32. Format: %d", unsigned(GetTargetWidth()), unsigned(GetTargetHeight()),
              0);
    log.PrintLine(u"RenderSystemSoftware initialized successfully.");
    initialised_ = true;
    return true;
}

void RenderSystemSoftware::ResetStateForSize(int w, int h) {
    ResetState(w, h);
    framebuffer_.assign(size_t(GetTargetWidth()) * size_t(GetTargetHeight()), 0xFF000000u);
    target_.pixels = framebuffer_.data();
    target_.width = GetTargetWidth();
    target_.height = GetTargetHeight();
    target_.stride = GetTargetWidth();
    target_.clip = GetClip();
}

void RenderSystemSoftware::Shutdown() {
    if (!initialised_)
        return;
    if (output_)
        output_->Close();
    framebuffer_.clear();
    target_ = Raster::Target{};
    initialised_ = false;
    Log::GetInstance().PrintLine(u"RenderSystemSoftware shut down successfully.");
}

bool RenderSystemSoftware::SetFullscreenOutput(bool fullscreen) {
    return !output_ || output_->SetFullscreen(fullscreen);
}

void RenderSystemSoftware::Resize(int, int) {
    // The framebuffer keeps the game's size; the output letterboxes it into the new window size.
}

bool RenderSystemSoftware::UpdateImage(Image& image, const Rect* rect) {
    if (image.GetFormat() != 0 && image.GetFormat() != 1) {
        Log::GetInstance().PrintLine(u"Image format is not supported. Image src: " + image.Dump());
        return false;
    }
    CanvasLock guard(image.GetMutex());
    auto* data = dynamic_cast<SoftwareImageData*>(image.GetRenderData());
    if (!data) {
        if (image.GetRenderData())
            return false; // another back-end's data
        data = new SoftwareImageData;
        image.SetRenderData(data);
        rect = nullptr;
    }
    ConvertImagePixels(image, data->texture, rect);
    return true;
}

void RenderSystemSoftware::ReleaseImage(Image& image) {
    ForgetImage(image);
    if (auto* data = dynamic_cast<SoftwareImageData*>(image.GetRenderData())) {
        image.SetRenderData(nullptr);
        delete data;
    }
}

void RenderSystemSoftware::Clear(Color colour, bool clearTarget, bool) {
    if (clearTarget && initialised_)
        Raster::Clear(target_, colour);
}

void RenderSystemSoftware::SubmitTriangles(Image* image, const RenderVertex* v, size_t count,
                                           const Rect* frame) {
    if (!initialised_)
        return;
    const Raster::Texture* tex = nullptr;
    if (image) {
        auto* data = dynamic_cast<SoftwareImageData*>(image->GetRenderData());
        if (!data)
            return;
        tex = &data->texture;
    }
    scratch_.resize(count);
    for (size_t i = 0; i < count; ++i)
        scratch_[i] = Raster::Vertex{v[i].x, v[i].y, v[i].u, v[i].v, v[i].c};
    Raster::DrawTriangles(target_, scratch_.data(), count, tex, frame, GetBlendMode(), settings_.filtering);
}

void RenderSystemSoftware::SubmitLines(const RenderVertex* v, size_t count) {
    if (!initialised_)
        return;
    for (size_t i = 0; i + 1 < count; i += 2)
        Raster::DrawLine(target_, v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, v[i].c, GetBlendMode());
}

bool RenderSystemSoftware::SubmitBlit(Image& image, const Rect& src, int dx, int dy, Color tint) {
    if (!initialised_)
        return true;
    auto* data = dynamic_cast<SoftwareImageData*>(image.GetRenderData());
    if (!data)
        return true;
    Raster::Blit(target_, data->texture, src, dx, dy, tint, GetBlendMode());
    return true;
}

Image* RenderSystemSoftware::ReadPixels() {
    if (!initialised_)
        return nullptr;
    const int w = GetTargetWidth(), h = GetTargetHeight();
    auto* img = new Image(unsigned(w), unsigned(h), 0);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = framebuffer_.data() + size_t(y) * size_t(w);
        uint8_t* dst = img->GetRow(unsigned(y));
        for (int x = 0; x < w; ++x) {
            dst[4 * x + 0] = uint8_t(src[x] >> 16);
            dst[4 * x + 1] = uint8_t(src[x] >> 8);
            dst[4 * x + 2] = uint8_t(src[x]);
            dst[4 * x + 3] = 255;
        }
    }
    return img;
}

void RenderSystemSoftware::Present() {
    if (!initialised_)
        return;
    if (output_)
        output_->Present(framebuffer_.data(), GetTargetWidth(), GetTargetHeight());
    if (settings_.vsync) {
        const int hz = output_ ? output_->GetRefreshRate() : 0;
        PaceFrame(hz > 0 ? hz : 60);
    }
}

} // namespace LLF

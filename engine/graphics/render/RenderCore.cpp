#include "engine/graphics/render/RenderCore.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/fonts/Font.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace LLF {

namespace {
bool IsPowerOfTwo(unsigned v) {
    return v != 0 && (v & (v - 1)) == 0;
}
Color WithAlpha(uint8_t a) {
    return Color(255, 255, 255, a);
}

// The placement of a transformed draw (image or text): pivot, scale, rotation, offset, position.
template <typename Params> Matrix4 Placement(const Params& p) {
    return PlacementMatrix(p.pivot.x, p.pivot.y, p.scale.x, p.scale.y, p.rotation, p.offset.x, p.offset.y,
                           p.position.x, p.position.y);
}
} // namespace

void RenderSystemBase::ResetState(int windowWidth, int windowHeight) {
    targetWidth_ = std::max(windowWidth, 800);
    targetHeight_ = std::max(windowHeight, 600);
    stack_.clear();
    overlay_ = Color(0, 0, 0, 0);
    pendingShot_.clear();
    blend_ = BlendMode::Normal;
    clip_ = Rect(0, 0, targetWidth_, targetHeight_);
    ApplyClip();
}

void RenderSystemBase::SetBlendMode(BlendMode mode) {
    if (mode == BlendMode::Normal || mode == BlendMode::Additive)
        blend_ = mode;
}

void RenderSystemBase::PushTransform(const Matrix4& matrix) {
    stack_.push_back(stack_.empty() ? matrix : matrix * stack_.back());
}

bool RenderSystemBase::GetTransform(Matrix4& out) const {
    if (stack_.empty())
        return false;
    out = stack_.back();
    return true;
}

void RenderSystemBase::PopTransform() {
    if (!stack_.empty())
        stack_.pop_back();
}

bool RenderSystemBase::SwitchMode(bool windowed) {
    if (windowed == settings_.windowed)
        return true;
    if (!SetFullscreenOutput(!windowed)) {
        Log::GetInstance().Print("SwitchMode failed. Was trying switch to %s.",
                                 windowed ? "windowed" : "fullscreen");
        return false;
    }
    settings_.windowed = windowed;
    Log::GetInstance().Print("SwitchMode successull. Switched to %s.", windowed ? "windowed" : "fullscreen");
    return true;
}

bool RenderSystemBase::RequestScreenshot(const WString& path) {
    if (!pendingShot_.empty() || path.empty())
        return false;
    pendingShot_ = path;
    return true;
}

void RenderSystemBase::SetClipRect(const Rect* rect) {
    const Rect whole(0, 0, targetWidth_, targetHeight_);
    if (!rect) {
        clip_ = whole;
    } else {
        int x0 = std::max(rect->x, 0), y0 = std::max(rect->y, 0);
        int x1 = std::min(rect->x + rect->width, whole.width),
            y1 = std::min(rect->y + rect->height, whole.height);
        clip_ = Rect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    ApplyClip();
}

bool RenderSystemBase::TopIsTranslation(float& tx, float& ty) const {
    tx = ty = 0;
    if (stack_.empty())
        return true;
    const Matrix4& m = stack_.back();
    if (m.m[0][0] != 1 || m.m[0][1] != 0 || m.m[1][0] != 0 || m.m[1][1] != 1)
        return false;
    tx = m.m[3][0];
    ty = m.m[3][1];
    return true;
}

void RenderSystemBase::EmitQuad(Image* image, const Rect* frame, float x0, float y0, float x1, float y1,
                                float u0, float v0, float u1, float v1, Color c) {
    RenderVertex q[4] = {{x0, y0, u0, v0, c}, {x1, y0, u1, v0, c}, {x1, y1, u1, v1, c}, {x0, y1, u0, v1, c}};
    if (!stack_.empty())
        for (auto& p : q)
            stack_.back().Apply(p.x, p.y, p.x, p.y);
    RenderVertex tri[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
    SubmitTriangles(image, tri, 6, frame);
}

void RenderSystemBase::EmitImageRect(Image& image, const Rect& src, float x, float y, Color c,
                                     bool allowBlit) {
    if (src.width <= 0 || src.height <= 0)
        return;
    float tx = 0, ty = 0;
    if (allowBlit && TopIsTranslation(tx, ty)) {
        const float fx = x + tx, fy = y + ty;
        if (fx == std::floor(fx) && fy == std::floor(fy) && std::fabs(fx) < 1e6f && std::fabs(fy) < 1e6f &&
            SubmitBlit(image, src, int(fx), int(fy), c))
            return;
    }
    EmitQuad(&image, &src, x, y, x + float(src.width), y + float(src.height), float(src.x), float(src.y),
             float(src.x + src.width), float(src.y + src.height), c);
}

bool RenderSystemBase::CheckFrame(Image& image, int cell, int loop) {
    if (cell >= 0 && loop >= 0 && unsigned(cell) < image.GetCells() && unsigned(loop) < image.GetLoops() &&
        image.GetCellWidth() > 0 && image.GetCellHeight() > 0)
        return true;
    bool first;
    {
        std::lock_guard lock(warnedLock_);
        first = warned_.insert(&image).second;
    }
    if (first)
        Log::GetInstance().Print("Warning: Frame cell %d loop %d is outside the image's %u x %u frames: %s",
                                 cell, loop, image.GetCells(), image.GetLoops(),
                                 ToUtf8(image.Dump()).c_str());
    return false;
}

bool RenderSystemBase::PrepareImage(Image& image) {
    if (!image.GetRenderData())
        UpdateImage(image, nullptr);
    return image.GetRenderData() != nullptr;
}

void RenderSystemBase::FillRect(const RectF& r, Color colour) {
    EmitQuad(nullptr, nullptr, r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 0, 0, colour);
}

void RenderSystemBase::FillQuad(const PointF p[4], Color colour) {
    RenderVertex q[4];
    for (int i = 0; i < 4; ++i) {
        q[i] = {p[i].x, p[i].y, 0, 0, colour};
        if (!stack_.empty())
            stack_.back().Apply(q[i].x, q[i].y, q[i].x, q[i].y);
    }
    RenderVertex tri[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
    SubmitTriangles(nullptr, tri, 6, nullptr);
}

void RenderSystemBase::DrawLine(PointF from, PointF to, Color colour) {
    DrawPolyline({from, to}, colour);
}

void RenderSystemBase::DrawPolyline(const std::vector<PointF>& points, Color colour) {
    if (points.size() < 2)
        return;
    std::vector<RenderVertex> v;
    v.reserve((points.size() - 1) * 2);
    auto place = [&](PointF p) {
        RenderVertex r{p.x, p.y + 1.0f, 0, 0, colour}; // lines sit one pixel lower
        if (!stack_.empty())
            stack_.back().Apply(r.x, r.y, r.x, r.y);
        return r;
    };
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        v.push_back(place(points[i]));
        v.push_back(place(points[i + 1]));
    }
    SubmitLines(v.data(), v.size());
}

void RenderSystemBase::EmitPlaced(Image& image, const Rect& src, const DrawParams& p) {
    if (!p.transformed) {
        EmitImageRect(image, src, p.position.x - p.offset.x, p.position.y - p.offset.y, WithAlpha(p.alpha),
                      true);
        return;
    }
    PushTransform(Placement(p));
    EmitImageRect(image, src, 0, 0, WithAlpha(p.alpha), true);
    PopTransform();
}

void RenderSystemBase::DrawImage(Image& image, const DrawParams& p) {
    if (!CheckFrame(image, p.cell, p.loop) || !PrepareImage(image))
        return;
    const Rect src = image.GetFrameRect(unsigned(p.cell), unsigned(p.loop));
    EmitPlaced(image, src, p);
}

void RenderSystemBase::DrawImageTiled(Image& image, const DrawParams& p) {
    if (!CheckFrame(image, p.cell, p.loop) || !PrepareImage(image))
        return;
    const Rect frame = image.GetFrameRect(unsigned(p.cell), unsigned(p.loop));
    const int width = std::max(p.width, frame.width), height = std::max(p.height, frame.height);
    float ox = p.position.x - p.offset.x, oy = p.position.y - p.offset.y;
    if (p.transformed) {
        PushTransform(Placement(p));
        ox = oy = 0;
    }
    for (int ty = 0; ty < height; ty += frame.height)
        for (int tx = 0; tx < width; tx += frame.width) {
            Rect src(frame.x, frame.y, std::min(frame.width, width - tx),
                     std::min(frame.height, height - ty));
            EmitImageRect(image, src, ox + float(tx), oy + float(ty), WithAlpha(p.alpha), true);
        }
    if (p.transformed)
        PopTransform();
}

void RenderSystemBase::DrawImageCropped(Image& image, const DrawParams& p) {
    if (!CheckFrame(image, p.cell, p.loop) || !PrepareImage(image))
        return;
    Rect src = image.GetFrameRect(unsigned(p.cell), unsigned(p.loop));
    src.width = std::min(src.width, p.width);
    src.height = std::min(src.height, p.height);
    EmitPlaced(image, src, p);
}

void RenderSystemBase::DrawImageMesh(Image& image, const DrawParams& p, const MeshVertex* vertices,
                                     int count) {
    if (!IsPowerOfTwo(image.GetWidth()) || !IsPowerOfTwo(image.GetHeight())) {
        Log::GetInstance().PrintLine(
            u"Error: Can't draw array of images. Image has not power of 2 dimensions.");
        return;
    }
    if (!vertices || count < 3 || !CheckFrame(image, p.cell, p.loop) || !PrepareImage(image))
        return;
    const Rect frame = image.GetFrameRect(unsigned(p.cell), unsigned(p.loop));
    PushTransform(p.transformed ? Placement(p)
                                : Matrix4::Translation(p.position.x - p.offset.x, p.position.y - p.offset.y));
    std::vector<RenderVertex>& v = meshScratch_; // kept between calls: no allocation per frame
    v.resize(size_t(count / 3) * 3);
    for (size_t i = 0; i < v.size(); ++i) {
        const MeshVertex& m = vertices[i];
        Color c = m.colour;
        c.a = uint8_t(unsigned(c.a) * p.alpha / 255);
        v[i] = {m.x, m.y, float(frame.x) + m.u * float(frame.width),
                float(frame.y) + m.v * float(frame.height), c};
        stack_.back().Apply(v[i].x, v[i].y, v[i].x, v[i].y);
    }
    SubmitTriangles(&image, v.data(), v.size(), &frame);
    PopTransform();
}

void RenderSystemBase::DrawText(Font& font, const TextParams& params) {
    Image& sheet = font.GetImage();
    if (!sheet.GetRenderData())
        sheet.Update(1, 1, true);
    if (!sheet.GetRenderData())
        return;
    float ox = params.position.x, oy = params.position.y;
    if (params.transformed) {
        PushTransform(Placement(params));
        ox = oy = 0;
    }
    const Point box = font.GetCharBox(), sides = font.GetSidesOffset();
    const int top = font.GetHeight(params) - box.y + sides.y;
    font.LayOutLine(params.text, [&](const FontGlyph& g, int x) {
        // Only the glyph with its padding, which holds every pixel the sheet gives it (the glyph's
        // bottom-left corner sits one padding in from its cell's); the rest of the cell is empty.
        const int w = std::clamp(g.dims.x + 2 * sides.x, 0, box.x);
        const int h = std::clamp(g.dims.y + 2 * sides.y, 0, box.y);
        const Rect part(g.imgOffset.x * box.x, g.imgOffset.y * box.y + box.y - h, w, h);
        EmitImageRect(sheet, part, ox + float(x) - float(sides.x),
                      oy + float(top) - float(g.renderOffset.y) + float(box.y - h), params.colour, true);
    });
    if (params.transformed)
        PopTransform();
}

void RenderSystemBase::EndFrame() {
    if (overlay_.a != 0) {
        const Rect saved = clip_;
        std::vector<Matrix4> savedStack;
        savedStack.swap(stack_);
        clip_ = Rect(0, 0, targetWidth_, targetHeight_);
        ApplyClip();
        FillRect(RectF(0, 0, float(targetWidth_), float(targetHeight_)), overlay_);
        stack_.swap(savedStack);
        clip_ = saved;
        ApplyClip();
    }
    FinishScene();
    if (!pendingShot_.empty())
        SaveScreenshot();
    Present();
    ++presentedFrames_;
}

void RenderSystemBase::SaveScreenshot() {
    const WString path = pendingShot_;
    pendingShot_.clear();
    Image* shot = ReadPixels();
    if (!shot) {
        Log::GetInstance().PrintLine(u"Failed to get front buffer for screenshot image.");
        return;
    }
    ImagesManager::GetInstance().SaveImage(shot, path);
    delete shot;
}

void RenderSystemBase::PaceFrame(int refreshHz) {
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(1000000 / std::max(refreshHz, 1));
    const auto now = clock::now();
    if (nextFrame_.time_since_epoch().count() == 0 || now > nextFrame_ + period) {
        nextFrame_ = now + period; // first frame, or we fell behind: start a new schedule
        return;
    }
    if (now < nextFrame_)
        std::this_thread::sleep_until(nextFrame_);
    nextFrame_ += period;
}

} // namespace LLF

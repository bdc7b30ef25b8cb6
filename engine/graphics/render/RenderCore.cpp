/*
 * Carries out the drawing work every back-end shares. Draw calls arrive in layout units, go
 * through the top of the transform stack and then the letterbox view in Place, and reach the
 * back-end as SubmitTriangles, SubmitLines or SubmitBlit. ResetState sets the game size and then
 * calls SetTargetSize, which derives the view, viewRect_ and the clip; every clip change ends in
 * ApplyClip. Image draws check the frame, upload the image, switch to detail art when there is
 * some, and try a 1:1 blit before falling back to two triangles. EndFrame draws the overlay,
 * finishes the scene, saves a pending screenshot, presents and counts the frame.
 */
#include "engine/graphics/render/RenderCore.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/fonts/Font.h"
#include "engine/graphics/render/Damage.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace LLF {

namespace {
// Zero is excluded first; v & (v - 1) clears the lowest set bit, so the result is zero only for a
// single bit: 8 & 7 = 0, but 6 & 5 = 4.
bool IsPowerOfTwo(unsigned v) {
    return v != 0 && (v & (v - 1)) == 0;
}
// A white tint leaves texture colours unchanged when it modulates them, so only the opacity
// changes.
Color WithAlpha(uint8_t a) {
    return Color(255, 255, 255, a);
}

// The placement of a transformed draw (image or text): pivot, scale, rotation, offset, position.
template <typename Params> Matrix4 Placement(const Params& p) {
    return PlacementMatrix(p.pivot.x, p.pivot.y, p.scale.x, p.scale.y, p.rotation, p.offset.x, p.offset.y,
                           p.position.x, p.position.y);
}
} // namespace

// The game is never smaller than 800 x 600, so a 640 x 480 window still gives 800 x 600.
// SetTargetSize comes last because it reads the new game size. A transparent overlay is one that
// EndFrame skips.
void RenderSystemBase::ResetState(int windowWidth, int windowHeight) {
    gameWidth_ = std::max(windowWidth, 800);
    gameHeight_ = std::max(windowHeight, 600);
    stack_.clear();
    overlay_ = Color(0, 0, 0, 0);
    pendingShot_.clear();
    blend_ = BlendMode::Normal;
    SetTargetSize(gameWidth_, gameHeight_);
}

void RenderSystemBase::SetTargetSize(int width, int height) {
    targetWidth_ = std::max(width, 1);
    targetHeight_ = std::max(height, 1);
    view_ = Letterbox(gameWidth_, gameHeight_, targetWidth_, targetHeight_);
    // The game's far edges rounded as its pixel centres are: the output pixels that show it.
    const int x1 = int(std::lround(float(view_.x) + float(gameWidth_) * view_.scale));
    const int y1 = int(std::lround(float(view_.y) + float(gameHeight_) * view_.scale));
    // For example, with view x 0, scale 1.5 and a game 800 wide, x1 = lround(1200) = 1200. The
    // intersection keeps the rectangle inside the target.
    viewRect_ = Intersect(Rect(view_.x, view_.y, x1 - view_.x, y1 - view_.y),
                          Rect(0, 0, targetWidth_, targetHeight_));
    // Any clip set by SetClipRect is dropped here, so a resize always restores the whole game
    // area.
    clip_ = viewRect_;
    ApplyClip();
    ImagesManager::GetInstance().SetOutputScale(view_.scale);
}

// Nested transforms are already combined in the top matrix, so each point is multiplied once. With
// view (100, 0) at scale 2, the point (10, 5) becomes (120, 10).
void RenderSystemBase::Place(float& x, float& y) const {
    if (!stack_.empty())
        stack_.back().Apply(x, y, x, y);
    x = float(view_.x) + x * view_.scale;
    y = float(view_.y) + y * view_.scale;
}

void RenderSystemBase::SetBlendMode(BlendMode mode) {
    // Any other mode is ignored and blend_ keeps its previous value.
    if (mode == BlendMode::Normal || mode == BlendMode::Additive)
        blend_ = mode;
}

void RenderSystemBase::PushTransform(const Matrix4& matrix) {
    // The top always holds the whole composition, so PopTransform restores the previous one
    // exactly, without inverting anything.
    stack_.push_back(stack_.empty() ? matrix : matrix * stack_.back());
}

bool RenderSystemBase::GetTransform(Matrix4& out) const {
    if (stack_.empty())
        return false;
    out = stack_.back();
    return true;
}

// An unbalanced pop on an empty stack does nothing.
void RenderSystemBase::PopTransform() {
    if (!stack_.empty())
        stack_.pop_back();
}

bool RenderSystemBase::SwitchMode(bool windowed) {
    // When the output is already in the requested mode, the back-end is not asked to change.
    // settings_ changes only after SetFullscreenOutput succeeds.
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
    // Only one screenshot can be pending: a second request before EndFrame is refused, and so is
    // an empty path.
    if (!pendingShot_.empty() || path.empty())
        return false;
    pendingShot_ = path;
    return true;
}

void RenderSystemBase::SetClipRect(const Rect* rect) {
    if (!rect) {
        clip_ = viewRect_;
    } else {
        // Clip edges in layout units go where the same edges of a drawn rectangle go.
        auto out = [&](int v, int origin) {
            return int(std::lround(float(origin) + float(v) * view_.scale));
        };
        // Edges are clamped to the game in 64 bits, so x + width cannot overflow int. They are
        // then scaled and rounded as vertex edges are. At scale 1.5 with view x 0, a rect at x 10
        // with width 5 gives x0 = 15 and x1 = lround(22.5) = 23.
        auto edge = [](int64_t v, int size) { return int(std::clamp<int64_t>(v, 0, size)); };
        const int x0 = out(edge(rect->x, gameWidth_), view_.x);
        const int y0 = out(edge(rect->y, gameHeight_), view_.y);
        const int x1 = out(edge(int64_t(rect->x) + rect->width, gameWidth_), view_.x);
        const int y1 = out(edge(int64_t(rect->y) + rect->height, gameHeight_), view_.y);
        clip_ = Intersect(Rect(x0, y0, x1 - x0, y1 - y0), viewRect_);
    }
    ApplyClip();
}

bool RenderSystemBase::TopIsTranslation(float& tx, float& ty) const {
    tx = ty = 0;
    if (stack_.empty())
        return true;
    const Matrix4& m = stack_.back();
    // An exact comparison: any rotation or scaling, however small, takes the triangle path. The
    // translation is read from row 3, and an empty stack counts as a zero translation.
    if (m.m[0][0] != 1 || m.m[0][1] != 0 || m.m[1][0] != 0 || m.m[1][1] != 1)
        return false;
    tx = m.m[3][0];
    ty = m.m[3][1];
    return true;
}

void RenderSystemBase::EmitQuad(Image* image, const Rect* frame, float x0, float y0, float x1, float y1,
                                float u0, float v0, float u1, float v1, Color c) {
    // Corners run top-left, top-right, bottom-right, bottom-left. Each is placed once and then
    // split into two triangles that share the q0-q2 diagonal.
    RenderVertex q[4] = {{x0, y0, u0, v0, c}, {x1, y0, u1, v0, c}, {x1, y1, u1, v1, c}, {x0, y1, u0, v1, c}};
    for (auto& p : q)
        Place(p.x, p.y);
    RenderVertex tri[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
    SubmitTriangles(image, tri, 6, frame);
}

Image* RenderSystemBase::DetailOf(Image& image) {
    Image* detail = ImagesManager::GetInstance().UseDetail(image);
    // Null when there is no detail art or it cannot be uploaded, so callers fall back to the base
    // image.
    return detail && PrepareImage(*detail) ? detail : nullptr;
}

void RenderSystemBase::EmitImageRect(Image& image, const Rect& src, float x, float y, Color c,
                                     bool allowBlit) {
    if (src.width <= 0 || src.height <= 0)
        return;
    // The picture's 2x art, when it has some for this scale, in the same place.
    Image* detail = DetailOf(image);
    Image& texture = detail ? *detail : image;
    const int f = detail ? int(Image::kDetailFactor) : 1;
    // The source rectangle is scaled into detail texels. With a factor of 2, (4, 8, 16, 16)
    // becomes (8, 16, 32, 32), while the destination keeps the layout size of src.
    const Rect t(src.x * f, src.y * f, src.width * f, src.height * f);
    float tx = 0, ty = 0;
    // A 1:1 copy where the texture's pixels are output pixels.
    if (allowBlit && view_.scale == float(f) && TopIsTranslation(tx, ty)) {
        const float fx = float(view_.x) + (x + tx) * view_.scale,
                    fy = float(view_.y) + (y + ty) * view_.scale;
        // The corner must fall on a whole output pixel. The 1e6 bound keeps the int conversion in
        // range. A false from SubmitBlit falls through to the quad.
        if (fx == std::floor(fx) && fy == std::floor(fy) && std::fabs(fx) < 1e6f && std::fabs(fy) < 1e6f &&
            SubmitBlit(texture, t, int(fx), int(fy), c))
            return;
    }
    EmitQuad(&texture, &t, x, y, x + float(src.width), y + float(src.height), float(t.x), float(t.y),
             float(t.x + t.width), float(t.y + t.height), c);
}

bool RenderSystemBase::CheckFrame(Image& image, int cell, int loop) {
    if (cell >= 0 && loop >= 0 && unsigned(cell) < image.GetCells() && unsigned(loop) < image.GetLoops() &&
        image.GetCellWidth() > 0 && image.GetCellHeight() > 0)
        return true;
    // insert().second is true only the first time an image is recorded, so each bad image logs
    // once. The lock covers only the set, not the logging.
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
    // UpdateImage is asked to build render data only when the image has none, so repeated calls do
    // not upload again.
    if (!image.GetRenderData())
        UpdateImage(image, nullptr);
    return image.GetRenderData() != nullptr;
}

void RenderSystemBase::FillRect(const RectF& r, Color colour) {
    // Untextured, so the texture coordinates are zero and no frame is passed.
    EmitQuad(nullptr, nullptr, r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 0, 0, colour);
}

void RenderSystemBase::FillQuad(const PointF p[4], Color colour) {
    RenderVertex q[4];
    for (int i = 0; i < 4; ++i) {
        q[i] = {p[i].x, p[i].y, 0, 0, colour};
        Place(q[i].x, q[i].y);
    }
    // The four points are split as a fan from the first point, in the order they were given.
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
    // Each segment gets its own pair of vertices, so inner points are repeated: 4 points give 6
    // vertices.
    v.reserve((points.size() - 1) * 2);
    auto place = [&](PointF p) {
        // The one-pixel shift is in layout units, before Place, so at scale 2 it moves the line
        // two output pixels.
        RenderVertex r{p.x, p.y + 1.0f, 0, 0, colour}; // lines sit one pixel lower
        Place(r.x, r.y);
        return r;
    };
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        v.push_back(place(points[i]));
        v.push_back(place(points[i + 1]));
    }
    SubmitLines(v.data(), v.size());
}

void RenderSystemBase::EmitPlaced(Image& image, const Rect& src, const DrawParams& p) {
    // Without a transform, position minus offset is the top-left corner, and pivot, scale and
    // rotation are ignored. With one, the placement wraps a draw at the origin.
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
    // The tiled area is never smaller than one frame. Tiles step by the frame size and the last
    // ones are cropped: a frame 32 wide over a width of 80 gives tiles 32, 32 and 16 wide.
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
    // Keeps the top-left part of the frame, up to p.width x p.height.
    src.width = std::min(src.width, p.width);
    src.height = std::min(src.height, p.height);
    EmitPlaced(image, src, p);
}

void RenderSystemBase::DrawImageMesh(Image& image, const DrawParams& p, const MeshVertex* vertices,
                                     int count) {
    // Checked before the vertices are, so this error is logged even for an empty mesh.
    if (!IsPowerOfTwo(image.GetWidth()) || !IsPowerOfTwo(image.GetHeight())) {
        Log::GetInstance().PrintLine(
            u"Error: Can't draw array of images. Image has not power of 2 dimensions.");
        return;
    }
    if (!vertices || count < 3 || !CheckFrame(image, p.cell, p.loop) || !PrepareImage(image))
        return;
    Image* detail = DetailOf(image);
    Image& texture = detail ? *detail : image;
    // The frame is taken from the texture actually bound, so the coordinates are in detail texels
    // when detail art is used.
    const Rect frame = texture.GetFrameRect(unsigned(p.cell), unsigned(p.loop));
    PushTransform(p.transformed ? Placement(p)
                                : Matrix4::Translation(p.position.x - p.offset.x, p.position.y - p.offset.y));
    std::vector<RenderVertex>& v = meshScratch_; // kept between calls: no allocation per frame
    // The count is rounded down to whole triangles: 8 vertices draw 6.
    v.resize(size_t(count / 3) * 3);
    for (size_t i = 0; i < v.size(); ++i) {
        const MeshVertex& m = vertices[i];
        Color c = m.colour;
        // The draw's alpha scales the vertex alpha: 200 with p.alpha 128 gives 200 * 128 / 255 =
        // 100.
        c.a = uint8_t(unsigned(c.a) * p.alpha / 255);
        // The mesh u and v are fractions of the frame, mapped into its texel rectangle.
        v[i] = {m.x, m.y, float(frame.x) + m.u * float(frame.width),
                float(frame.y) + m.v * float(frame.height), c};
        Place(v[i].x, v[i].y);
    }
    SubmitTriangles(&texture, v.data(), v.size(), &frame);
    PopTransform();
}

bool RenderSystemBase::DrawTextDetailed(Font& font, const TextParams& params) {
    float tx = 0, ty = 0;
    // Only for untransformed text at a scale other than 1, because glyph positions are rounded to
    // output pixels.
    if (view_.scale == 1.0f || params.transformed || !TopIsTranslation(tx, ty))
        return false;
    Font* detail = font.GetDetail(view_.scale);
    if (!detail || !PrepareImage(detail->GetImage()))
        return false;
    // The text is laid out in layout units by the font itself, so it measures and wraps as at any
    // other scale; each glyph comes from the detail font, whose pixels are output pixels, at its
    // pen position rounded to a whole output pixel.
    Image& sheet = detail->GetImage();
    const float s = view_.scale;
    const Point box = detail->GetCharBox(), sides = detail->GetSidesOffset();
    const float baseline = float(view_.y) + (params.position.y + ty + float(font.GetHeight(params))) * s;
    const float left = float(view_.x) + (params.position.x + tx) * s;
    font.LayOutLine(params.text, [&](const FontGlyph& g, int x) {
        const FontGlyph* d = detail->FindGlyph(g.character);
        if (!d)
            return;
        // The layout position less the base glyph's own render offset gives the pen. The detail
        // glyph's offset is added back after scaling.
        const float pen = float(x - (g.advance ? g.renderOffset.x : 0));
        const int w = std::clamp(d->dims.x + 2 * sides.x, 0, box.x);
        const int h = std::clamp(d->dims.y + 2 * sides.y, 0, box.y);
        // The glyph and its padding sit at the bottom of their cell: with box.y 20 and h 12, the
        // part starts 8 texels into the cell.
        const Rect part(d->imgOffset.x * box.x, d->imgOffset.y * box.y + box.y - h, w, h);
        const int ox = int(std::lround(left + pen * s)) + (d->advance ? d->renderOffset.x : 0) - sides.x;
        // The top row is the rounded baseline less the glyph's rise, its height and the padding.
        const int oy = int(std::lround(baseline)) - d->renderOffset.y - d->dims.y - sides.y;
        EmitOutputRect(sheet, part, ox, oy, params.colour);
    });
    return true;
}

void RenderSystemBase::EmitOutputRect(Image& image, const Rect& src, int x, int y, Color c) {
    // Coordinates are already output pixels, so neither Place nor the transform stack is applied,
    // and a blit is tried first.
    if (src.width <= 0 || src.height <= 0 || SubmitBlit(image, src, x, y, c))
        return;
    const float x0 = float(x), y0 = float(y), x1 = float(x + src.width), y1 = float(y + src.height);
    RenderVertex q[4] = {{x0, y0, float(src.x), float(src.y), c},
                         {x1, y0, float(src.x + src.width), float(src.y), c},
                         {x1, y1, float(src.x + src.width), float(src.y + src.height), c},
                         {x0, y1, float(src.x), float(src.y + src.height), c}};
    RenderVertex tri[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
    SubmitTriangles(&image, tri, 6, &src);
}

void RenderSystemBase::DrawText(Font& font, const TextParams& params) {
    if (DrawTextDetailed(font, params))
        return;
    Image& sheet = font.GetImage();
    // When the sheet has no render data, Update is asked for it. If there is still none, nothing
    // is drawn.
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
    // The y of a cell's top, relative to the text position: font height less the cell height, plus
    // the padding.
    const int top = font.GetHeight(params) - box.y + sides.y;
    font.LayOutLine(params.text, [&](const FontGlyph& g, int x) {
        // Only the glyph with its padding, which holds every pixel the sheet gives it (the glyph's
        // bottom-left corner sits one padding in from its cell's); the rest of the cell is empty.
        const int w = std::clamp(g.dims.x + 2 * sides.x, 0, box.x);
        const int h = std::clamp(g.dims.y + 2 * sides.y, 0, box.y);
        const Rect part(g.imgOffset.x * box.x, g.imgOffset.y * box.y + box.y - h, w, h);
        // Shifting down by box.y - h skips the empty top of the cell, because only its bottom part
        // is drawn.
        EmitImageRect(sheet, part, ox + float(x) - float(sides.x),
                      oy + float(top) - float(g.renderOffset.y) + float(box.y - h), params.colour, true);
    });
    if (params.transformed)
        PopTransform();
}

void RenderSystemBase::EndFrame() {
    // The overlay covers the whole game whatever the current clip and transforms are. Swapping the
    // stack out makes Place use the view alone, and both the stack and the clip are restored
    // afterwards.
    if (overlay_.a != 0) {
        const Rect saved = clip_;
        std::vector<Matrix4> savedStack;
        savedStack.swap(stack_);
        clip_ = viewRect_;
        ApplyClip();
        FillRect(RectF(0, 0, float(gameWidth_), float(gameHeight_)), overlay_);
        stack_.swap(savedStack);
        clip_ = saved;
        ApplyClip();
    }
    // The scene is finished before the screenshot, so the capture holds everything drawn, and the
    // capture comes before Present.
    FinishScene();
    if (!pendingShot_.empty())
        SaveScreenshot();
    Present();
    ++presentedFrames_;
}

void RenderSystemBase::SaveScreenshot() {
    // The request is cleared before reading, so a failure is not retried every frame and a new
    // request is accepted.
    const WString path = pendingShot_;
    pendingShot_.clear();
    Image* shot = ReadPixels();
    if (!shot) {
        Log::GetInstance().PrintLine(u"Failed to get front buffer for screenshot image.");
        return;
    }
    ImagesManager::GetInstance().SaveImage(shot, path);
    // ReadPixels hands over a new image, which is deleted here once it has been saved.
    delete shot;
}

void RenderSystemBase::PaceFrame(int refreshHz) {
    using clock = std::chrono::steady_clock;
    // The period is in whole microseconds: 60 Hz gives 16666 µs. A rate below 1 is treated as 1.
    const auto period = std::chrono::microseconds(1000000 / std::max(refreshHz, 1));
    const auto now = clock::now();
    // A zero time point means no schedule yet. Falling more than one period behind starts a new
    // schedule instead of catching up with short frames.
    if (nextFrame_.time_since_epoch().count() == 0 || now > nextFrame_ + period) {
        nextFrame_ = now + period; // first frame, or we fell behind: start a new schedule
        return;
    }
    if (now < nextFrame_)
        std::this_thread::sleep_until(nextFrame_);
    // Advancing from the scheduled time rather than from now keeps the cadence steady when a sleep
    // overshoots.
    nextFrame_ += period;
}

} // namespace LLF

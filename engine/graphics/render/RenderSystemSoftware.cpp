/*
 * Records drawing calls made through the render system base and later rasterises them into a
 * 32-bit framebuffer that the optional output presents. Submit calls only append commands and
 * vertices to per-frame pools. FinishScene, or a mid-frame framebuffer read, runs the commands
 * through Execute, clipped to damage rectangles. At the end of a frame whose first command covers
 * the screen, the commands are compared one by one with the previous frame's, and only the bounds
 * of those that differ are repainted. ResizeTarget must run whenever the size changes, because it
 * drops both command lists and points the raster target at the new buffer.
 */
#include "engine/graphics/render/RenderSystemSoftware.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

namespace LLF {

namespace {

// Shared by every image, so each upload gets a version no other upload has; the pre-increment in
// UpdateImage makes versions start at 1.
std::atomic<uint64_t> g_textureVersions{0};

// The pixels whose centres a set of vertices can cover, one pixel wider on each side for lines
// and rounding, inside the clip.
Rect VertexBounds(const Raster::Vertex* v, size_t count, const Rect& clip) {
    // No vertices touch no pixels: the empty rectangle makes Execute skip the command.
    if (count == 0)
        return Rect();
    float x0 = v[0].x, y0 = v[0].y, x1 = v[0].x, y1 = v[0].y;
    for (size_t i = 1; i < count; ++i) {
        x0 = std::min(x0, v[i].x);
        y0 = std::min(y0, v[i].y);
        x1 = std::max(x1, v[i].x);
        y1 = std::max(y1, v[i].y);
    }
    // Only NaN fails x == x, so any NaN coordinate falls back to the whole clip rather than
    // feeding NaN into floor and int.
    if (!(x0 == x0 && y0 == y0 && x1 == x1 && y1 == y1)) // NaN: let the rasteriser decide, anywhere
        return clip;
    // Clamping before the int conversions keeps huge coordinates within int range. Example: x from
    // 10.2 to 20.7 gives ix0 = 10 - 1 = 9 and ix1 = 21 + 1 = 22, a width of 13.
    const float lim = 1e6f;
    const int ix0 = int(std::floor(std::clamp(x0, -lim, lim))) - 1;
    const int iy0 = int(std::floor(std::clamp(y0, -lim, lim))) - 1;
    const int ix1 = int(std::ceil(std::clamp(x1, -lim, lim))) + 1;
    const int iy1 = int(std::ceil(std::clamp(y1, -lim, lim))) + 1;
    return Intersect(Rect(ix0, iy0, ix1 - ix0, iy1 - iy0), clip);
}

} // namespace

void ConvertImagePixels(const Image& image, Raster::Texture& tex, const Rect* rect) {
    const int w = int(image.GetWidth()), h = int(image.GetHeight());
    // A size change or a null rect forces a whole conversion, since the resized pixel vector's old
    // contents no longer line up with the image.
    if (tex.width != w || tex.height != h || !rect) {
        tex.width = w;
        tex.height = h;
        tex.pixels.resize(size_t(w) * size_t(h)); // every pixel is written below
        rect = nullptr;
    }
    Rect r = rect ? *rect : Rect(0, 0, w, h);
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(w, r.x + r.width), y1 = std::min(h, r.y + r.height);
    const bool alpha = image.GetFormat() == 1;
    // A whole update decides whether the picture is opaque; a partial one can only keep it so.
    bool opaque = rect ? tex.opaque : true;
    // The x0 < x1 test skips every row when the clamped rectangle has no width.
    for (int y = y0; y < y1 && x0 < x1; ++y) {
        // Source rows hold 4 bytes per pixel, hence the offset of x0 * 4.
        const uint8_t* src = image.GetRow(unsigned(y)) + size_t(x0) * 4;
        uint32_t* dst = tex.pixels.data() + size_t(y) * size_t(w) + x0;
        // PremultiplyRow is called first so every row is converted even after opaque has become
        // false; written the other way round, && would skip the call.
        opaque = Raster::PremultiplyRow(src, dst, size_t(x1 - x0), alpha) && opaque;
    }
    tex.opaque = opaque;
}

bool RenderSystemSoftware::Init(const RenderSettings& settings) {
    Log& log = Log::GetInstance();
    settings_ = settings;
    log.PrintLine(u"Initializing RenderSystemSoftware...");
    // With no output the back-end renders into memory only, so only a real output can fail
    // initialisation here.
    if (output_ && !output_->Open()) {
        log.PrintLine(
            u"Initialization of software render system failed - the window has no drawable surface.\r\n"
            u"Render information:\r\n" +
            Dump());
        log.PrintStars();
        return false;
    }
    const Application* app = GetApplication();
    // Without an application the default window settings size the target; the output's own size,
    // if it reports one, replaces it below.
    WindowSettings ws = app ? app->GetWindowSettings() : WindowSettings{};
    ResetStateForSize(ws.width, ws.height);
    if (!settings.windowed && output_)
        output_->SetFullscreen(true);
    int ow = 0, oh = 0;
    if (output_ && output_->GetSize(ow, oh))
        ResizeTarget(ow, oh);
    log.Print("Video mode: %u x %u x 32. Format: %d", unsigned(GetTargetWidth()), unsigned(GetTargetHeight()),
              0);
    log.PrintLine(u"RenderSystemSoftware initialized successfully.");
    initialised_ = true;
    return true;
}

void RenderSystemSoftware::ResetStateForSize(int w, int h) {
    // ResizeTarget is given the size the base reports after ResetState, so the framebuffer matches
    // whatever ResetState chose.
    ResetState(w, h);
    ResizeTarget(GetTargetWidth(), GetTargetHeight());
}

void RenderSystemSoftware::ResizeTarget(int w, int h) {
    // Recorded and previous commands refer to the old size and clip, so none may be compared or
    // replayed against the new buffer.
    commands_.clear();
    vertices_.clear();
    previous_.clear();
    rasterised_ = 0;
    wholeFrameChanged_ = true;
    // The base's size must be set first, because every line below reads it back.
    SetTargetSize(w, h);
    // Opaque black; assign may reallocate, so target_.pixels is taken again on the next line.
    framebuffer_.assign(size_t(GetTargetWidth()) * size_t(GetTargetHeight()), 0xFF000000u);
    target_.pixels = framebuffer_.data();
    target_.width = GetTargetWidth();
    target_.height = GetTargetHeight();
    target_.stride = GetTargetWidth();
    target_.clip = GetClip();
}

void RenderSystemSoftware::Shutdown() {
    // Also makes a second Shutdown do nothing.
    if (!initialised_)
        return;
    if (output_)
        output_->Close();
    framebuffer_.clear();
    target_ = Raster::Target{};
    commands_.clear();
    vertices_.clear();
    previous_.clear();
    rasterised_ = 0;
    initialised_ = false;
    Log::GetInstance().PrintLine(u"RenderSystemSoftware shut down successfully.");
}

bool RenderSystemSoftware::SetFullscreenOutput(bool fullscreen) {
    // With no output there is nothing to switch, which counts as success.
    return !output_ || output_->SetFullscreen(fullscreen);
}

void RenderSystemSoftware::Resize(int width, int height) {
    // Repeating the same size is ignored, so BeginFrame polling the output every frame does not
    // wipe and fully redraw the framebuffer.
    if (initialised_ && width > 0 && height > 0 && (width != GetTargetWidth() || height != GetTargetHeight()))
        ResizeTarget(width, height);
}

bool RenderSystemSoftware::BeginFrame() {
    if (!initialised_)
        return false;
    // A window resized or switched to full screen shows up here even when its event comes late.
    int w = 0, h = 0;
    if (output_ && output_->GetSize(w, h))
        Resize(w, h);
    return true;
}

bool RenderSystemSoftware::UpdateImage(Image& image, const Rect* rect) {
    // Only formats 0 and 1 are converted; ConvertImagePixels treats format 1 as having alpha.
    if (image.GetFormat() != 0 && image.GetFormat() != 1) {
        Log::GetInstance().PrintLine(u"Image format is not supported. Image src: " + image.Dump());
        return false;
    }
    CanvasLock guard(image.GetMutex());
    auto* data = dynamic_cast<SoftwareImageData*>(image.GetRenderData());
    if (!data) {
        // Render data of another type belongs to another back-end and is left untouched.
        if (image.GetRenderData())
            return false; // another back-end's data
        data = new SoftwareImageData;
        image.SetRenderData(data);
        // A new texture is empty, so a partial update must become a whole one.
        rect = nullptr;
    }
    ConvertImagePixels(image, *data->texture, rect);
    // The new version makes SameDrawing treat every command that uses this texture as changed,
    // even at the same address.
    data->version = ++g_textureVersions;
    return true;
}

void RenderSystemSoftware::ReleaseImage(Image& image) {
    // Commands already recorded keep their shared_ptr to the texture, so deleting the data does
    // not stop them drawing.
    ForgetImage(image);
    if (auto* data = dynamic_cast<SoftwareImageData*>(image.GetRenderData())) {
        image.SetRenderData(nullptr);
        delete data;
    }
}

// Captures blend, filtering and clip as they are at the time of the call. The returned reference
// is only valid until the next emplace_back, so callers fill it in immediately.
RenderSystemSoftware::Command& RenderSystemSoftware::Record(Command::Kind kind) {
    Command& c = commands_.emplace_back();
    c.kind = kind;
    c.blend = GetBlendMode();
    c.filter = settings_.filtering;
    c.clip = GetClip();
    return c;
}

void RenderSystemSoftware::Clear(Color colour, bool clearTarget, bool) {
    if (!clearTarget || !initialised_)
        return;
    Command& c = Record(Command::Kind::Clear);
    c.colour = colour;
    // A clear touches its whole clip.
    c.bounds = c.clip;
}

void RenderSystemSoftware::SubmitTriangles(Image* image, const RenderVertex* v, size_t count,
                                           const Rect* frame) {
    if (!initialised_ || count == 0)
        return;
    SoftwareImageData* data = nullptr;
    if (image) {
        data = dynamic_cast<SoftwareImageData*>(image->GetRenderData());
        // A textured draw whose image has no software data is dropped, not drawn untextured.
        if (!data)
            return;
    }
    Command& c = Record(Command::Kind::Triangles);
    if (data) {
        c.texture = data->texture;
        // The raw pointer serves only as an identity for SameDrawing, because the shared_ptr is
        // reset once the frame is rasterised.
        c.textureId = data->texture.get();
        c.textureVersion = data->version;
    }
    if (frame) {
        c.hasFrame = true;
        c.frame = *frame;
    }
    c.first = uint32_t(vertices_.size());
    c.count = uint32_t(count);
    for (size_t i = 0; i < count; ++i)
        vertices_.push_back(Raster::Vertex{v[i].x, v[i].y, v[i].u, v[i].v, v[i].c});
    // Bounds are measured on the pooled copy, which is the data Execute will draw.
    c.bounds = VertexBounds(vertices_.data() + c.first, count, c.clip);
}

void RenderSystemSoftware::SubmitLines(const RenderVertex* v, size_t count) {
    // Fewer than two vertices make no segment.
    if (!initialised_ || count < 2)
        return;
    Command& c = Record(Command::Kind::Lines);
    c.first = uint32_t(vertices_.size());
    c.count = uint32_t(count);
    for (size_t i = 0; i < count; ++i)
        vertices_.push_back(Raster::Vertex{v[i].x, v[i].y, v[i].u, v[i].v, v[i].c});
    c.bounds = VertexBounds(vertices_.data() + c.first, count, c.clip);
}

bool RenderSystemSoftware::SubmitBlit(Image& image, const Rect& src, int dx, int dy, Color tint) {
    // A skipped blit still reports true.
    if (!initialised_)
        return true;
    auto* data = dynamic_cast<SoftwareImageData*>(image.GetRenderData());
    if (!data)
        return true;
    Command& c = Record(Command::Kind::Blit);
    c.texture = data->texture;
    c.textureId = data->texture.get();
    c.textureVersion = data->version;
    c.src = src;
    c.dx = dx;
    c.dy = dy;
    c.colour = tint;
    // A blit touches exactly its destination rectangle, cut to the clip.
    c.bounds = Intersect(Rect(dx, dy, src.width, src.height), c.clip);
    return true;
}

bool RenderSystemSoftware::CoversScreen(const Command& c, const Rect& screen) const {
    if (c.kind == Command::Kind::Clear)
        return c.clip == screen;
    // Anything that blends, or lets earlier pixels show through, leaves the frame depending on the
    // previous pixels.
    if (c.blend != BlendMode::Normal || !c.texture || !c.texture->opaque || c.bounds != screen)
        return false;
    if (c.kind == Command::Kind::Blit)
        return c.colour.a == 255;
    // A picture scaled over the whole screen (the output is larger than the game): one quad of
    // opaque colour whose corners reach the screen's.
    if (c.kind != Command::Kind::Triangles || c.count != 6)
        return false;
    const Raster::Vertex* v = vertices_.data() + c.first;
    auto same = [](const Raster::Vertex& a, const Raster::Vertex& b) { return a.x == b.x && a.y == b.y; };
    // The quad is two triangles, (0,1,2) and (3,4,5), sharing the diagonal 0–2. Example: v0=(0,0),
    // v1=(W,0), v2=(W,H), v3=(0,0), v4=(W,H), v5=(0,H).
    if (!same(v[0], v[3]) || !same(v[2], v[4]) || v[0].x == v[2].x || v[0].y == v[2].y)
        return false;
    const float x0 = std::min(v[0].x, v[2].x), x1 = std::max(v[0].x, v[2].x);
    const float y0 = std::min(v[0].y, v[2].y), y1 = std::max(v[0].y, v[2].y);
    // The other two vertices are the other two corners.
    auto corner = [&](const Raster::Vertex& p) {
        return (p.x == x0 || p.x == x1) && (p.y == y0 || p.y == y1) && !same(p, v[0]) && !same(p, v[2]);
    };
    // v1 and v5 must be the two distinct corners off the diagonal, or the triangles overlap and
    // leave part of the rectangle uncovered.
    if (!corner(v[1]) || !corner(v[5]) || same(v[1], v[5]))
        return false;
    for (int i = 0; i < 6; ++i)
        if (v[i].c.a != 255)
            return false;
    // The rectangle may reach past the screen but must not fall short of it on any side.
    return x0 <= float(screen.x) && y0 <= float(screen.y) && x1 >= float(screen.x + screen.width) &&
           y1 >= float(screen.y + screen.height);
}

bool RenderSystemSoftware::SameDrawing(const Command& a, const Command& b) const {
    // With no padding, memcmp equality is field-by-field byte equality, so 0.0 and -0.0 count as
    // different drawings.
    static_assert(sizeof(Raster::Vertex) == 4 * sizeof(float) + sizeof(Color), "vertices compare bytewise");
    // Any change of state, texture identity or texture contents counts as a different drawing; a
    // count of 0 matches for clears and blits.
    if (a.kind != b.kind || a.blend != b.blend || a.filter != b.filter || a.clip != b.clip ||
        a.textureId != b.textureId || a.textureVersion != b.textureVersion || a.count != b.count)
        return false;
    switch (a.kind) {
    case Command::Kind::Clear:
        return a.colour == b.colour;
    case Command::Kind::Blit:
        return a.src == b.src && a.dx == b.dx && a.dy == b.dy && a.colour == b.colour;
    case Command::Kind::Triangles:
        if (a.hasFrame != b.hasFrame || (a.hasFrame && a.frame != b.frame))
            return false;
        [[fallthrough]];
    case Command::Kind::Lines:
        // b must come from previous_, because its vertices are read from previousVertices_.
        return std::memcmp(vertices_.data() + a.first, previousVertices_.data() + b.first,
                           a.count * sizeof(Raster::Vertex)) == 0;
    }
    return false;
}

void RenderSystemSoftware::Execute(const Command& c, const Rect& area) {
    // The command's clip is narrowed to the damage area, so each pass writes only inside that
    // rectangle.
    target_.clip = Intersect(c.clip, area);
    if (target_.clip.IsEmpty() || Intersect(c.bounds, area).IsEmpty())
        return;
    switch (c.kind) {
    case Command::Kind::Clear:
        Raster::Clear(target_, c.colour);
        break;
    case Command::Kind::Triangles:
        Raster::DrawTriangles(target_, vertices_.data() + c.first, c.count, c.texture.get(),
                              c.hasFrame ? &c.frame : nullptr, c.blend, c.filter);
        break;
    case Command::Kind::Lines:
        // Vertices are taken in pairs (0–1, 2–3, …), and an odd last vertex is ignored; each
        // segment uses its first vertex's colour.
        for (uint32_t i = c.first; i + 1 < c.first + c.count; i += 2)
            Raster::DrawLine(target_, vertices_[i].x, vertices_[i].y, vertices_[i + 1].x, vertices_[i + 1].y,
                             vertices_[i].c, c.blend);
        break;
    case Command::Kind::Blit:
        Raster::Blit(target_, *c.texture, c.src, c.dx, c.dy, c.colour, c.blend);
        break;
    }
}

// endOfFrame is false for mid-frame reads, which rasterise without comparing or clearing anything.
void RenderSystemSoftware::Rasterise(bool endOfFrame) {
    if (!initialised_)
        return;
    const Rect& screen = GetViewRect(); // nothing is drawn outside the game's area
    // Only a whole frame that starts by covering the screen (a clear, or an opaque picture over all
    // of it) can be compared with the last one: then every pixel of it depends on this frame's
    // drawing alone.
    const bool comparable = endOfFrame && damageTracking_ && rasterised_ == 0 && !commands_.empty() &&
                            CoversScreen(commands_.front(), screen);
    // damage_ also serves Present, so it holds only this call's rectangles.
    damage_.Clear();
    // Comparison needs the same number of commands, because commands are matched by position.
    // Example: 40 commands, and one sprite moves from x=10 to x=12: the damage is that sprite's
    // old and new bounds.
    if (comparable && previous_.size() == commands_.size()) {
        for (size_t i = 0; i < commands_.size(); ++i)
            if (!SameDrawing(commands_[i], previous_[i])) {
                // The old bounds are added too, because the pixels where the thing was must be
                // repainted as well.
                damage_.Add(commands_[i].bounds);
                damage_.Add(previous_[i].bounds);
            }
    } else if (rasterised_ < commands_.size()) {
        damage_.Add(screen);
    }
    // Presenting a damage list is only valid for a compared frame; any other redraw makes Present
    // send the whole frame.
    if (!comparable && rasterised_ < commands_.size())
        wholeFrameChanged_ = true;
    for (const Rect& area : damage_.GetRects()) {
        frameArea_ += uint64_t(area.width) * uint64_t(area.height);
        // Every remaining command runs once per damage rectangle, each pass clipped to that
        // rectangle by Execute.
        for (size_t i = rasterised_; i < commands_.size(); ++i)
            Execute(commands_[i], area);
    }
    rasterised_ = commands_.size();
    if (!endOfFrame)
        return;
    lastFrameArea_ = std::exchange(frameArea_, 0);

    // Keep what is needed to compare the next frame with this one; the textures may go.
    for (Command& c : commands_)
        c.texture.reset();
    if (comparable) {
        // After the swaps the old lists land in commands_ and vertices_ and are cleared just
        // below.
        previous_.swap(commands_);
        previousVertices_.swap(vertices_);
    } else {
        // An empty previous_ makes the next frame's size test fail, so that frame is redrawn
        // whole.
        previous_.clear();
    }
    commands_.clear();
    vertices_.clear();
    rasterised_ = 0;
}

Image* RenderSystemSoftware::ReadPixels() {
    if (!initialised_)
        return nullptr;
    // Draws whatever was recorded so far, so the read shows the frame as it stands.
    Rasterise(false);
    const int w = GetTargetWidth(), h = GetTargetHeight();
    auto* img = new Image(unsigned(w), unsigned(h), 0);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = framebuffer_.data() + size_t(y) * size_t(w);
        uint8_t* dst = img->GetRow(unsigned(y));
        for (int x = 0; x < w; ++x) {
            // 0xAARRGGBB becomes the bytes R, G, B, A, with alpha forced to 255; the caller
            // receives a newly allocated Image.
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
        output_->Present(framebuffer_.data(), GetTargetWidth(), GetTargetHeight(),
                         wholeFrameChanged_ ? nullptr : &damage_.GetRects());
    wholeFrameChanged_ = false;
    if (settings_.vsync) {
        const int hz = output_ ? output_->GetRefreshRate() : 0;
        // Pacing falls back to 60 Hz when the rate is unknown or there is no output.
        PaceFrame(hz > 0 ? hz : 60);
    }
}

} // namespace LLF

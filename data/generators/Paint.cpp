/*
 * Supplies the shared toolkit that the generators use to build image and sound assets: colour
 * arithmetic, seeded hashing and noise, Cairo image surfaces with box blur and drop shadows, lit
 * gradient painting of paths, per-pixel light grading and grain, FreeType text, and writers for
 * PNG, JPEG, WAV and Ogg Vorbis. Pixels are Cairo ARGB32 words with premultiplied alpha, so Grade
 * and Grain clamp colour to alpha, code that edits pixels directly calls MarkDirty, and WritePng
 * un-premultiplies. Fonts sit in file-scope state, so InitFonts must run before UseFace or
 * TitleText. Each Out writer puts a file at Abs(rel) and then records an Entry under a mutex
 * shared with Entries.
 */
#include "Paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>
#include <ogg/ogg.h>
#include <png.h>
#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace art {

// ---------------------------------------------------------------- colours
Col Hex(uint32_t rgb, double a) {
    // Unpacks 0xRRGGBB into channels from 0 to 1; for example 0xFF8000 gives r 1, g 128/255 ≈
    // 0.502 and b 0.
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}
Col Mix(const Col& x, const Col& y, double t) {
    // Linear blend of every channel, alpha included: t 0 gives x, t 1 gives y, and values outside
    // 0..1 extrapolate.
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
Col Dark(const Col& c, double k) {
    // Scales the colour toward black by k and leaves alpha alone, so k 1 changes nothing and k 0
    // gives black.
    return {c.r * k, c.g * k, c.b * k, c.a};
}
Col Light(const Col& c, double k) {
    // Moves each channel the fraction k of the way to white; r 0.4 with k 0.5 becomes 0.7.
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
Col WithA(const Col& c, double a) {
    return {c.r, c.g, c.b, a};
}
void SetCol(cairo_t* cr, const Col& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}
Col Ink(const Col& c) {
    // The outline colour: darken to 38%, then blend 40% toward a fixed dark brown, and raise alpha
    // by a fifth with a cap at 1, so a 0.9 becomes 1.0.
    Col d = Mix(Dark(c, 0.38), Hex(0x24140c), 0.4);
    d.a = std::min(1.0, c.a * 1.2);
    return d;
}

// ---------------------------------------------------------------- random numbers
static uint64_t HashStr(const std::string& s) {
    // 64-bit FNV-1a: XOR each byte, then multiply by the FNV prime. The result depends only on the
    // string, so seeds and the Ogg serial number are the same from run to run.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : s) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}
// Seeds from the name hash, so a given name always yields the same number sequence.
Rng::Rng(const std::string& name) : Rng(HashStr(name)) {}
uint64_t Rng::Next() {
    // SplitMix64 step: advance the state by the golden-ratio increment, then mix it with two
    // xor-shift multiplies and a final xor-shift.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// ---------------------------------------------------------------- noise
static inline uint32_t Hash2(int x, int y, uint32_t seed) {
    // Lattice hash for integer points; the unsigned arithmetic wraps mod 2^32, and negative
    // coordinates hash through their unsigned casts.
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
double ValueNoise(double x, double y, uint32_t seed) {
    // floor rather than truncation, so negative inputs pick the right cell: x -0.25 gives xi -1
    // and fx 0.75.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    double fx = x - xi, fy = y - yi;
    // Corner value from the low 16 hash bits, scaled into 0..1.
    auto v = [&](int a, int b) { return (Hash2(xi + a, yi + b, seed) & 0xFFFF) / 65535.0; };
    // Smoothstep 3t²-2t³ flattens the slope at cell edges: fx 0.25 gives 0.15625 and fx 0.5 gives
    // 0.5.
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // Bilinear blend of the four corners along smoothed weights, so the result stays within 0..1.
    double top = v(0, 0) + (v(1, 0) - v(0, 0)) * sx;
    double bot = v(0, 1) + (v(1, 1) - v(0, 1)) * sx;
    return top + (bot - top) * sy;
}
double Fbm(double x, double y, uint32_t seed, int octaves) {
    // Sums octaves with amplitude halving each time; dividing by the summed amplitudes keeps the
    // result in 0..1 (three octaves give norm 0.875). octaves must be at least 1, because norm
    // starts at zero.
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own seed, and the 2.03 step keeps octave lattices from lining up as
        // an exact doubling would.
        sum += amp * ValueNoise(x, y, seed + i * 101u);
        norm += amp;
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    return sum / norm;
}

// ---------------------------------------------------------------- surfaces
Img::Img(int w, int h, cairo_format_t fmt) : s_(cairo_image_surface_create(fmt, w, h)), w_(w), h_(h) {
    if (cairo_surface_status(s_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a surface");
}
Img ScaledImg(int w, int h, int scale) {
    // The buffer holds scale times the pixels on each axis, and the device scale lets drawing code
    // keep using w×h logical coordinates; 64×64 at scale 2 stores 128×128 pixels.
    Img img(w * scale, h * scale);
    cairo_surface_set_device_scale(img.Surf(), scale, scale);
    return img;
}

Img::~Img() {
    // s_ is null after a move, and this check keeps the surface from being destroyed twice.
    if (s_)
        cairo_surface_destroy(s_);
}
Img::Img(Img&& o) noexcept : s_(o.s_), w_(o.w_), h_(o.h_) {
    // Ownership passes to the new object; nulling the source leaves it with nothing to destroy.
    o.s_ = nullptr;
}
Img& Img::operator=(Img&& o) noexcept {
    // Guards self-move, which would otherwise destroy the surface it is about to keep.
    if (this != &o) {
        if (s_)
            cairo_surface_destroy(s_);
        s_ = o.s_;
        w_ = o.w_;
        h_ = o.h_;
        o.s_ = nullptr;
    }
    return *this;
}
uint8_t* Img::Data() const {
    // Flush so pending Cairo drawing reaches memory before raw access; callers that then write
    // pixels must call MarkDirty.
    cairo_surface_flush(s_);
    return cairo_image_surface_get_data(s_);
}
void Img::Clear() {
    Ctx c(*this);
    // CLEAR sets every pixel to fully transparent zero, whatever the source.
    cairo_set_operator(c, CAIRO_OPERATOR_CLEAR);
    cairo_paint(c);
}

// One box pass over `n` samples of one channel with the given step.
static void BoxLine(uint8_t* p, int n, int step, int r, std::vector<int>& tmp) {
    // The samples are copied first because p is overwritten in place while the window still needs
    // the old values.
    tmp.resize(n);
    for (int i = 0; i < n; ++i)
        tmp[i] = p[i * step];
    int win = 2 * r + 1;
    int sum = 0;
    // Seeds the running sum with the window centred on sample 0, repeating the edge sample past
    // either end.
    for (int i = -r; i <= r; ++i)
        sum += tmp[std::clamp(i, 0, n - 1)];
    for (int i = 0; i < n; ++i) {
        // Rounded mean. With r 1 and samples 0,0,9 the sums are 0, 9, 18 and the outputs 0, 3, 6.
        p[i * step] = static_cast<uint8_t>((sum + win / 2) / win);
        // Slides the window one step: drop the sample at i-r and add the one at i+r+1, both
        // clamped to the ends.
        int out = std::clamp(i - r, 0, n - 1), in = std::clamp(i + r + 1, 0, n - 1);
        sum += tmp[in] - tmp[out];
    }
}

// Clips the rectangle to the image, then runs a horizontal and a vertical box pass over every byte
// channel, alpha included, as many times as passes asks; more passes move the result closer to a
// Gaussian.
void BlurRect(Img& img, int radius, int x0, int y0, int x1, int y1, int passes) {
    if (radius <= 0)
        return;
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(img.W(), x1);
    y1 = std::min(img.H(), y1);
    if (x1 <= x0 || y1 <= y0)
        return;
    uint8_t* d = img.Data();
    int stride = img.Stride();
    // Any format other than A8 is treated as 4 bytes per pixel.
    int bpp = cairo_image_surface_get_format(img.Surf()) == CAIRO_FORMAT_A8 ? 1 : 4;
    std::vector<int> tmp;
    for (int p = 0; p < passes; ++p) {
        for (int y = y0; y < y1; ++y)
            for (int ch = 0; ch < bpp; ++ch)
                BoxLine(d + y * stride + x0 * bpp + ch, x1 - x0, bpp, radius, tmp);
        for (int x = x0; x < x1; ++x)
            for (int ch = 0; ch < bpp; ++ch)
                BoxLine(d + y0 * stride + x * bpp + ch, y1 - y0, stride, radius, tmp);
    }
    img.MarkDirty();
}
void Blur(Img& img, int radius, int passes) {
    BlurRect(img, radius, 0, 0, img.W(), img.H(), passes);
}

// Bounding box of the non-transparent pixels of an ARGB image; false when empty.
static bool AlphaBox(const Img& img, int& x0, int& y0, int& x1, int& y1) {
    // The box starts inverted, so the first pixel with nonzero alpha sets all four bounds; x1 and
    // y1 end inclusive.
    x0 = img.W();
    y0 = img.H();
    x1 = -1;
    y1 = -1;
    for (int y = 0; y < img.H(); ++y) {
        const uint32_t* row = img.Row(y);
        for (int x = 0; x < img.W(); ++x)
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    return x1 >= 0;
}

// Copies only the alpha of tmp into an A8 surface and blurs it within the content box plus a
// margin of three radii. The blurred alpha then masks the shadow colour, offset by dx,dy. Fully
// transparent input draws nothing.
static void DropShadow(Img& dst, const Img& tmp, double dx, double dy, int blur, const Col& shadow) {
    int x0, y0, x1, y1;
    if (!AlphaBox(tmp, x0, y0, x1, y1))
        return;
    Img a(tmp.W(), tmp.H(), CAIRO_FORMAT_A8);
    {
        Ctx c(a);
        cairo_set_source_surface(c, tmp.Surf(), 0, 0);
        cairo_paint(c);
    }
    BlurRect(a, blur, x0 - 3 * blur, y0 - 3 * blur, x1 + 3 * blur + 1, y1 + 3 * blur + 1);
    Ctx c(dst);
    SetCol(c, shadow);
    cairo_mask_surface(c, a.Surf(), dx, dy);
}

// Draws fn once into a transparent scratch image, lays the shadow on dst, then paints the drawing
// over it so the shadow sits beneath.
void WithShadow(Img& dst, const DrawFn& fn, double dx, double dy, int blur, const Col& shadow) {
    Img tmp(dst.W(), dst.H());
    {
        Ctx c(tmp);
        fn(c);
    }
    DropShadow(dst, tmp, dx, dy, blur, shadow);
    Ctx c(dst);
    cairo_set_source_surface(c, tmp.Surf(), 0, 0);
    cairo_paint(c);
}
// Same as WithShadow, but only the shadow reaches dst and the drawing itself is dropped.
void ShadowOnly(Img& dst, const DrawFn& fn, double dx, double dy, int blur, const Col& shadow) {
    Img tmp(dst.W(), dst.H());
    {
        Ctx c(tmp);
        fn(c);
    }
    DropShadow(dst, tmp, dx, dy, blur, shadow);
}

void Put(cairo_t* cr, const Img& img, double x, double y, double alpha) {
    // save/restore keeps the caller's source from being replaced by the image.
    cairo_save(cr);
    cairo_set_source_surface(cr, img.Surf(), x, y);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// ---------------------------------------------------------------- painted shapes
double Px(cairo_t* cr, double px) {
    // Turns a device-pixel length into user units, using hypot so rotation is handled; with a
    // uniform scale of 2, Px(cr, 3) is 1.5.
    double dx = px, dy = 0;
    cairo_device_to_user_distance(cr, &dx, &dy);
    return std::hypot(dx, dy);
}

// Builds a device-space linear gradient along the light direction across the current path. The
// four corners of the fill extents are projected onto (0.55, 0.835); the lowest and highest
// projections become the gradient ends, on the line through the origin along that direction.
// Callers must set an identity matrix before using it as a source.
static cairo_pattern_t* LitGradient(cairo_t* cr, const Col& c, double contrast) {
    double ux0, uy0, ux1, uy1;
    cairo_fill_extents(cr, &ux0, &uy0, &ux1, &uy1);
    double xs[4] = {ux0, ux1, ux0, ux1}, ys[4] = {uy0, uy0, uy1, uy1};
    const double lx = 0.55, ly = 0.835; // light from the top left, falling mostly downwards
    double lo = 1e30, hi = -1e30;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        double p = xs[i] * lx + ys[i] * ly;
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
    if (hi - lo < 1)
        hi = lo + 1;
    cairo_pattern_t* g = cairo_pattern_create_linear(lo * lx, lo * ly, hi * lx, hi * ly);
    // With contrast 1 the top stop is 30% toward white and the bottom keeps 58% of each channel;
    // the base colour sits at 0.45. Every stop keeps c's alpha.
    Col a = Light(c, 0.30 * contrast), m = c, b = Dark(c, 1 - 0.42 * contrast);
    cairo_pattern_add_color_stop_rgba(g, 0, a.r, a.g, a.b, c.a);
    cairo_pattern_add_color_stop_rgba(g, 0.45, m.r, m.g, m.b, c.a);
    cairo_pattern_add_color_stop_rgba(g, 1, b.r, b.g, b.b, c.a);
    return g;
}

void PaintFlat(cairo_t* cr, const Col& c, double contrast) {
    cairo_pattern_t* g = LitGradient(cr, c, contrast);
    cairo_save(cr);
    // Identity matrix because LitGradient's coordinates are device pixels; the path is already
    // stored in device space.
    cairo_identity_matrix(cr);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(g);
}

void Paint(cairo_t* cr, const Col& c, double outline, double contrast) {
    cairo_pattern_t* g = LitGradient(cr, c, contrast);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source(cr, g);
    // fill_preserve keeps the path for the outline. The stroke is centred on the edge, so half its
    // width covers the fill.
    cairo_fill_preserve(cr);
    if (outline > 0) {
        SetCol(cr, Ink(c));
        // outline is in device pixels, since the matrix is identity here.
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    cairo_restore(cr);
    // The path is cleared explicitly, because the preserving calls left it in place.
    cairo_new_path(cr);
    cairo_pattern_destroy(g);
}

void Fill(cairo_t* cr, const Col& c) {
    SetCol(cr, c);
    cairo_fill(cr);
}
void Stroke(cairo_t* cr, const Col& c, double widthPx) {
    cairo_save(cr);
    // With the identity matrix, widthPx is in device pixels whatever scale the caller has set.
    cairo_identity_matrix(cr);
    SetCol(cr, c);
    cairo_set_line_width(cr, widthPx);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}
void Gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double a0, double a1, double widthPx,
           double alpha) {
    cairo_save(cr);
    // Builds an elliptical arc by scaling a unit circle. Restoring before Stroke keeps the line
    // width from being squashed by the scale. a0 and a1 are radians on the unscaled circle.
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, a0, a1);
    cairo_restore(cr);
    Stroke(cr, Col{1, 1, 0.92, alpha}, widthPx);
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is capped at half the width and height, so the corner arcs never overlap.
    r = std::min({r, w / 2, h / 2});
    // A new sub-path keeps the outline from joining any earlier current point; the corners run
    // clockwise from the top right.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // The path is built under the scale and stays in device space after restore, so later fills
    // and strokes don't inherit the scale.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}
void Poly(cairo_t* cr, std::initializer_list<double> xy, bool close) {
    // Values are consumed in x,y pairs; the first pair starts the path and the rest add lines.
    auto it = xy.begin();
    bool first = true;
    while (it != xy.end()) {
        double x = *it++;
        double y = *it++;
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    if (close)
        cairo_close_path(cr);
}
void Glow(cairo_t* cr, double cx, double cy, double r, const Col& c) {
    // Radial falloff: full alpha at the centre, 45% at 35% of the radius, transparent at the rim.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(g, 0.35, c.r, c.g, c.b, c.a * 0.45);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_save(cr);
    cairo_set_source(cr, g);
    // Discards any path the caller left, so only the glow disc is filled.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(g);
}

// ---------------------------------------------------------------- light grading
static inline uint8_t Clamp8(double v, double hi) {
    // Caps at hi because a premultiplied channel can't exceed its alpha; the +0.5 rounds.
    return static_cast<uint8_t>(std::clamp(v, 0.0, hi) + 0.5);
}

void Grade(Img& img, const LightFn& fn, int offX, int offY) {
    for (int y = 0; y < img.H(); ++y) {
        uint32_t* row = img.Row(y);
        for (int x = 0; x < img.W(); ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            if (!a)
                continue;
            Lit l = fn(x + offX + 0.5, y + offY + 0.5);
            double r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            r = r * l.mr + l.ar * a;
            g = g * l.mg + l.ag * a;
            b = b * l.mb + l.ab * a;
            row[x] =
                (a << 24) | (uint32_t(Clamp8(r, a)) << 16) | (uint32_t(Clamp8(g, a)) << 8) | Clamp8(b, a);
        }
    }
    img.MarkDirty();
}

void Grain(Img& img, uint32_t seed, double amount) {
    for (int y = 0; y < img.H(); ++y) {
        uint32_t* row = img.Row(y);
        for (int x = 0; x < img.W(); ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            if (!a)
                continue;
            // fine grain plus a soft, larger brush mottling
            double n = ((Hash2(x, y, seed) & 0xFF) / 255.0 - 0.5) * 0.6 +
                       (ValueNoise(x * 0.09, y * 0.09, seed + 7) - 0.5) * 0.8;
            // The offset is scaled by alpha to stay premultiplied, and the same d goes to all
            // three channels; amount 0.1 with n 0.5 at alpha 255 adds 12.75.
            double d = n * amount * a;
            double r = ((p >> 16) & 255) + d, g = ((p >> 8) & 255) + d, b = (p & 255) + d;
            row[x] =
                (a << 24) | (uint32_t(Clamp8(r, a)) << 16) | (uint32_t(Clamp8(g, a)) << 8) | Clamp8(b, a);
        }
    }
    img.MarkDirty();
}

// ---------------------------------------------------------------- text
namespace {
// Created on the first InitFonts call and reused after that.
FT_Library g_ft = nullptr;
// Cairo font faces by Face; loading the same Face again replaces its entry.
std::map<Face, cairo_font_face_t*> g_faces;
} // namespace

void InitFonts(const std::map<Face, std::string>& files) {
    // FreeType is started only once; later calls just add faces.
    if (!g_ft && FT_Init_FreeType(&g_ft))
        throw std::runtime_error("FreeType cannot start");
    for (auto& [f, path] : files) {
        FT_Face face;
        // Throws on the first file that won't open; faces loaded before it stay registered.
        if (FT_New_Face(g_ft, path.c_str(), 0, &face))
            throw std::runtime_error("cannot open font " + path);
        g_faces[f] = cairo_ft_font_face_create_for_ft_face(face, 0);
    }
}

void UseFace(cairo_t* cr, Face f, double size) {
    auto it = g_faces.find(f);
    // A Face that was never loaded falls back to Sans, and it throws only when Sans is missing
    // too.
    if (it == g_faces.end())
        it = g_faces.find(Face::Sans);
    if (it == g_faces.end())
        throw std::runtime_error("no fonts loaded");
    cairo_set_font_face(cr, it->second);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    // Hinting and hint metrics are off, so outlines and advances scale linearly with size and
    // measurements stay consistent at any device scale.
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

double TextWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // The pen advance, not the ink extents, is the width used to centre text.
    return e.x_advance;
}

// Centres text on cx with its baseline at y, inside save/restore, so the caller's font, source and
// line settings survive.
void TitleText(cairo_t* cr, const std::string& text, Face f, double size, double cx, double y,
               const Col& fill, const Col& line, double linePx, bool shadow) {
    cairo_save(cr);
    UseFace(cr, f, size);
    double w = TextWidth(cr, text);
    if (shadow) {
        // Three copies, each shifted a little further down-right at 22% alpha, are filled and
        // stroked to build a soft stacked shadow.
        for (int i = 0; i < 3; ++i) {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - w / 2 + 1 + i * 0.7, y + 1.5 + i * 0.8);
            cairo_text_path(cr, text.c_str());
            SetCol(cr, Col{0.05, 0.03, 0.02, 0.22});
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, linePx + 1.5);
            cairo_stroke(cr);
        }
    }
    cairo_new_path(cr);
    cairo_move_to(cr, cx - w / 2, y);
    cairo_text_path(cr, text.c_str());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (linePx > 0) {
        SetCol(cr, line);
        // The stroke is twice linePx and drawn before the fill, which covers its inner half and
        // leaves linePx showing outside.
        cairo_set_line_width(cr, linePx * 2);
        cairo_stroke_preserve(cr);
    }
    double x0, y0, x1, y1;
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    // Vertical gradient over the text's own extents: 45% lighter at the top, fill in the middle,
    // and 70% of each channel at the bottom.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    Col a = Light(fill, 0.45), b = Dark(fill, 0.7);
    cairo_pattern_add_color_stop_rgba(g, 0, a.r, a.g, a.b, fill.a);
    cairo_pattern_add_color_stop_rgba(g, 0.5, fill.r, fill.g, fill.b, fill.a);
    cairo_pattern_add_color_stop_rgba(g, 1, b.r, b.g, b.b, fill.a);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// ---------------------------------------------------------------- output
void MakeDirs(const std::string& path) {
    // Creates every missing parent directory of a file path.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
}

void WritePng(const std::string& path, const Img& img, bool opaque) {
    MakeDirs(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back here; this branch frees the encoder and closes the
    // file before throwing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("PNG encoder failed on " + path);
    }
    png_init_io(png, f);
    png_set_compression_level(png, 6);
    int w = img.W(), h = img.H();
    png_set_IHDR(png, info, w, h, 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    int ch = opaque ? 3 : 4;
    std::vector<png_byte> row(static_cast<size_t>(w) * ch);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = img.Row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t p = src[x];
            uint32_t a = p >> 24;
            // Bytes are taken from the 32-bit word by shifts, so the output is R,G,B order
            // whatever the host byte order.
            uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (opaque) {
                // composite over black is what premultiplied values already are; opaque sources have a = 255
                row[x * 3] = static_cast<png_byte>(r);
                row[x * 3 + 1] = static_cast<png_byte>(g);
                row[x * 3 + 2] = static_cast<png_byte>(b);
            } else {
                if (a && a < 255) {
                    // Un-premultiplies with rounding: r 64 at alpha 128 gives (16320+64)/128 =
                    // 128. The min below catches rounding past 255.
                    r = (r * 255 + a / 2) / a;
                    g = (g * 255 + a / 2) / a;
                    b = (b * 255 + a / 2) / a;
                }
                row[x * 4] = static_cast<png_byte>(std::min(r, 255u));
                row[x * 4 + 1] = static_cast<png_byte>(std::min(g, 255u));
                row[x * 4 + 2] = static_cast<png_byte>(std::min(b, 255u));
                row[x * 4 + 3] = static_cast<png_byte>(a);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

bool ReadPng(const std::string& path, Img& out) {
    // Cairo returns an error surface rather than null, so it is destroyed on failure too; out is
    // replaced only on success.
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    // Painting into a fresh Img gives out that Img's format, whatever the PNG held.
    Img img(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
    {
        Ctx c(img);
        cairo_set_source_surface(c, s, 0, 0);
        cairo_paint(c);
    }
    cairo_surface_destroy(s);
    out = std::move(img);
    return true;
}

bool ReadJpg(const std::string& path, Img& out) {
    // Returns false only when the file cannot be opened; decoding errors go to libjpeg's standard
    // error manager.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // RGB output is forced, so grayscale files also arrive as three samples per pixel.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Img img(cinfo.output_width, cinfo.output_height);
    std::vector<JSAMPLE> row(cinfo.output_width * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // output_scanline, read before the call, is the index of the row about to be decoded.
        int y = cinfo.output_scanline;
        JSAMPROW rp = row.data();
        jpeg_read_scanlines(&cinfo, &rp, 1);
        uint32_t* d = img.Row(y);
        for (unsigned x = 0; x < cinfo.output_width; ++x)
            d[x] = 0xFF000000u | (row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2];
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    // Pixels were written directly, so Cairo must be told the memory changed.
    img.MarkDirty();
    out = std::move(img);
    return true;
}

void Out::Record(const Entry& e) {
    // Record and Entries share one mutex, so several generator threads can write files at the same
    // time; Entries returns a copy.
    std::lock_guard<std::mutex> g(lock_);
    entries_.push_back(e);
}
std::vector<Entry> Out::Entries() const {
    std::lock_guard<std::mutex> g(lock_);
    return entries_;
}

void Out::Png(const std::string& rel, const Img& img, int cells, int loops, bool opaque,
              const std::string& note) {
    WritePng(Abs(rel), img, opaque);
    Record({rel, cells, loops, note});
}

void Out::PngScaled(const std::string& rel, const std::function<Img(int scale)>& paint, int cells, int loops,
                    bool opaque, const std::string& note) {
    Png(rel, paint(1), cells, loops, opaque, note);
    const size_t dot = rel.rfind('.');
    Png(rel.substr(0, dot) + "@2x" + rel.substr(dot), paint(2), cells, loops, opaque,
        note.empty() ? "2x art" : note + " (2x art)");
}

void Out::Jpg(const std::string& rel, const Img& img, int quality, const std::string& note) {
    std::string path = Abs(rel);
    MakeDirs(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = img.W();
    cinfo.image_height = img.H();
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(img.W() * 3);
    // Alpha is dropped and the premultiplied bytes are written as is, which equals compositing
    // over black.
    for (int y = 0; y < img.H(); ++y) {
        const uint32_t* s = img.Row(y);
        for (int x = 0; x < img.W(); ++x) {
            row[x * 3] = (s[x] >> 16) & 255;
            row[x * 3 + 1] = (s[x] >> 8) & 255;
            row[x * 3 + 2] = s[x] & 255;
        }
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(&cinfo, &rp, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
    Record({rel, 1, 1, note});
}

void Out::Wav(const std::string& rel, const std::vector<float>& mono, int rate, const std::string& note) {
    std::string path = Abs(rel);
    MakeDirs(path);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    std::vector<short> pcm(mono.size());
    for (size_t i = 0; i < mono.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767.0f));
    sf_write_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    sf_close(f);
    Record({rel, 0, 0, note});
}

// Music goes through libvorbis directly: the Ogg stream serial number is derived from the file
// name, so the same music always gives the same bytes.
void Out::Ogg(const std::string& rel, const std::vector<float>& stereo, int rate, const std::string& note) {
    std::string path = Abs(rel);
    MakeDirs(path);
    std::ofstream os(path, std::ios::binary);
    if (!os)
        throw std::runtime_error("cannot write " + path);
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Two-channel VBR at quality 0.45; stereo holds interleaved left and right samples.
    if (vorbis_encode_init_vbr(&vi, 2, rate, 0.45f))
        throw std::runtime_error("vorbis encoder refused the settings");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", rel.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os_;
    // The hash is masked to 31 bits so the serial number fits in a non-negative int.
    ogg_stream_init(&os_, static_cast<int>(HashStr(rel) & 0x7FFFFFFF));
    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os_, &h);
    ogg_stream_packetin(&os_, &hc);
    ogg_stream_packetin(&os_, &hcode);
    ogg_page og;
    auto writePage = [&] {
        os.write(reinterpret_cast<const char*>(og.header), og.header_len);
        os.write(reinterpret_cast<const char*>(og.body), og.body_len);
    };
    // Flushing puts the three header packets on pages of their own, ahead of any audio.
    while (ogg_stream_flush(&os_, &og))
        writePage();
    // Counts whole left-right frames, so a trailing odd sample is ignored.
    size_t frames = stereo.size() / 2, pos = 0;
    bool eos = false;
    while (!eos) {
        // Audio is fed in chunks of up to 4096 frames; a zero-length write tells the encoder the
        // input is over.
        size_t n = std::min<size_t>(4096, frames - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                buf[0][i] = stereo[(pos + i) * 2];
                buf[1][i] = stereo[(pos + i) * 2 + 1];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        // Drains every ready block into packets and pages; the page flagged end-of-stream ends the
        // outer loop.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os_, &op);
                while (ogg_stream_pageout(&os_, &og)) {
                    writePage();
                    if (ogg_page_eos(&og))
                        eos = true;
                }
            }
        }
        // If the final pass produced no end-of-stream page, leftover pages are flushed and the
        // loop stops anyway.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os_, &og)) {
                writePage();
                if (ogg_page_eos(&og))
                    eos = true;
            }
            eos = true;
        }
    }
    // Encoder state is torn down in the reverse order of setup.
    ogg_stream_clear(&os_);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    Record({rel, 0, 0, note});
}

void Out::Copy(const std::string& rel, const std::string& from, const std::string& note) {
    std::string path = Abs(rel);
    MakeDirs(path);
    std::ifstream in(from, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + from);
    std::ofstream o(path, std::ios::binary);
    // Streams the whole source through its buffer; the output stream state is checked only after
    // the copy.
    o << in.rdbuf();
    if (!o)
        throw std::runtime_error("cannot write " + path);
    Record({rel, 0, 0, note});
}

} // namespace art

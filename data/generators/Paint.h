// Painting toolkit of the content generator: colours, a seeded random source, RGBA surfaces over
// Cairo, soft shadows, value noise, scene light grading, text through FreeType, and the writers
// that put every output file on disk and record it for the manifest.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace art {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- colours
struct Col {
    double r = 0, g = 0, b = 0, a = 1;
};
Col Hex(uint32_t rgb, double a = 1.0);
Col Mix(const Col& x, const Col& y, double t);
Col Dark(const Col& c, double k);  // multiplies the colour by k (0..1)
Col Light(const Col& c, double k); // moves the colour towards white by k (0..1)
Col WithA(const Col& c, double a);
void SetCol(cairo_t* cr, const Col& c);

// The outline colour of a fill: a darker, slightly warmer version of it.
Col Ink(const Col& c);

// ---------------------------------------------------------------- random numbers
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    explicit Rng(const std::string& name);
    uint64_t Next();
    double Uni() { return (Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double a, double b) { return a + (b - a) * Uni(); }
    int Int(int a, int b) { return a + static_cast<int>(Uni() * (b - a + 1)); } // inclusive
    bool Chance(double p) { return Uni() < p; }

private:
    uint64_t state_;
};

// ---------------------------------------------------------------- noise
double ValueNoise(double x, double y, uint32_t seed);
double Fbm(double x, double y, uint32_t seed, int octaves = 4);

// ---------------------------------------------------------------- surfaces
class Img {
public:
    Img() = default;
    Img(int w, int h, cairo_format_t fmt = CAIRO_FORMAT_ARGB32);
    ~Img();
    Img(const Img&) = delete;
    Img& operator=(const Img&) = delete;
    Img(Img&& o) noexcept;
    Img& operator=(Img&& o) noexcept;

    int W() const { return w_; }
    int H() const { return h_; }
    int Stride() const { return cairo_image_surface_get_stride(s_); }
    cairo_surface_t* Surf() const { return s_; }
    uint8_t* Data() const;
    uint32_t* Row(int y) const {
        return reinterpret_cast<uint32_t*>(Data() + static_cast<size_t>(y) * Stride());
    }
    void Clear();
    void MarkDirty() const { cairo_surface_mark_dirty(s_); }
    void Flush() const { cairo_surface_flush(s_); }
    bool Valid() const { return s_ != nullptr; }

private:
    cairo_surface_t* s_ = nullptr;
    int w_ = 0, h_ = 0;
};

// An image of w x h painted at `scale` times the pixels each way: its drawing contexts take the
// same coordinates and line widths as at 1x (cairo's device scale), so one drawing paints the
// picture and its 2x art.
Img ScaledImg(int w, int h, int scale);

// A drawing context on an image; closes itself.
class Ctx {
public:
    explicit Ctx(const Img& img) : cr_(cairo_create(img.Surf())) {}
    ~Ctx() { cairo_destroy(cr_); }
    Ctx(const Ctx&) = delete;
    Ctx& operator=(const Ctx&) = delete;
    operator cairo_t*() const { return cr_; }

private:
    cairo_t* cr_;
};

using DrawFn = std::function<void(cairo_t*)>;

// Box-blurs all four channels in place (three passes approximate a Gaussian).
void Blur(Img& img, int radius, int passes = 3);
// Blurs only the rectangle (x0,y0)-(x1,y1).
void BlurRect(Img& img, int radius, int x0, int y0, int x1, int y1, int passes = 3);

// Draws fn into dst with a soft drop shadow of the given colour, offset and blur radius underneath.
void WithShadow(Img& dst, const DrawFn& fn, double dx, double dy, int blur, const Col& shadow);
// Soft shadow only (for contact shadows on the ground).
void ShadowOnly(Img& dst, const DrawFn& fn, double dx, double dy, int blur, const Col& shadow);

// Draws img onto the context at (x, y) with the given opacity.
void Put(cairo_t* cr, const Img& img, double x, double y, double alpha = 1.0);

// ---------------------------------------------------------------- painted shapes
// All painted shapes take the light from the top left of the screen whatever the transform:
// the current path is filled with a gradient from a lit to a shaded version of the colour and
// outlined in the colour's ink. Line widths are in screen pixels. The path is consumed.
void Paint(cairo_t* cr, const Col& c, double outline = 1.2, double contrast = 1.0);
// Fill without outline (gradient as Paint).
void PaintFlat(cairo_t* cr, const Col& c, double contrast = 1.0);
// Solid fill of the current path, path consumed.
void Fill(cairo_t* cr, const Col& c);
// Stroke the current path with a width in screen pixels, path consumed.
void Stroke(cairo_t* cr, const Col& c, double widthPx);
// A curved white highlight (arc of an ellipse) inside a shape, width in screen pixels.
void Gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double a0, double a1, double widthPx,
           double alpha = 0.55);
// Converts a screen distance to the current user space.
double Px(cairo_t* cr, double px);

// Path helpers.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void Poly(cairo_t* cr, std::initializer_list<double> xy, bool close = true);

// Radial glow (light source): colour fading to transparent.
void Glow(cairo_t* cr, double cx, double cy, double r, const Col& c);

// ---------------------------------------------------------------- light grading
// A scene's light: every pixel colour is multiplied by mul and then add (scaled by alpha) is
// added. Applied alike to the background and to every layer so objects sit in the scene's light.
struct Lit {
    double mr = 1, mg = 1, mb = 1;
    double ar = 0, ag = 0, ab = 0;
};
using LightFn = std::function<Lit(double x, double y)>;
void Grade(Img& img, const LightFn& fn, int offX = 0, int offY = 0);

// Adds fine painterly grain (a few levels of luminance noise) to opaque and translucent pixels.
void Grain(Img& img, uint32_t seed, double amount);

// ---------------------------------------------------------------- text
enum class Face { Sans, SansBold, Serif, SerifBold, Display };
void InitFonts(const std::map<Face, std::string>& files);
// Sets the font of the context.
void UseFace(cairo_t* cr, Face f, double size);
// Draws text centred on (cx, baseline y) with an outline and a soft drop shadow.
void TitleText(cairo_t* cr, const std::string& text, Face f, double size, double cx, double y,
               const Col& fill, const Col& line, double linePx, bool shadow = true);
double TextWidth(cairo_t* cr, const std::string& text);

// ---------------------------------------------------------------- output
struct Entry {
    std::string path;
    int cells = 0, loops = 0; // images only
    std::string note;
};

class Out {
public:
    explicit Out(std::string root) : root_(std::move(root)) {}
    const std::string& Root() const { return root_; }
    std::string Abs(const std::string& rel) const { return root_ + "/" + rel; }

    // PNG with alpha (or opaque RGB when opaque is set).
    void Png(const std::string& rel, const Img& img, int cells = 1, int loops = 1, bool opaque = false,
             const std::string& note = "");
    // A picture and its 2x art: paint(1) as `rel` and paint(2) beside it as "<name>@2x.png",
    // which the game draws instead on high-resolution screens (same frame grid).
    void PngScaled(const std::string& rel, const std::function<Img(int scale)>& paint, int cells = 1,
                   int loops = 1, bool opaque = false, const std::string& note = "");
    void Jpg(const std::string& rel, const Img& img, int quality = 90, const std::string& note = "");
    void Wav(const std::string& rel, const std::vector<float>& mono, int rate, const std::string& note = "");
    void Ogg(const std::string& rel, const std::vector<float>& stereo, int rate,
             const std::string& note = "");
    void Copy(const std::string& rel, const std::string& from, const std::string& note = "");
    void Record(const Entry& e);

    std::vector<Entry> Entries() const;

private:
    std::string root_;
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
};

void MakeDirs(const std::string& path); // creates the folder of a file path
void WritePng(const std::string& path, const Img& img, bool opaque);
bool ReadPng(const std::string& path, Img& out);
bool ReadJpg(const std::string& path, Img& out);

} // namespace art

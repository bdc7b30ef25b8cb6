// The rasteriser's rectangle fast paths against its general triangle path: the same random and
// hand-picked cases drawn both ways over the same random framebuffer. Every channel of every
// pixel may differ by at most 1, the tolerance of the software render tests (texture positions
// are computed in a different order, which may move a bilinear weight by one 256th).
#include "engine/graphics/render/Raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

using namespace LLF;
using namespace LLF::Raster;

namespace {

// Every canvas is kW x kH pixels with a stride of kW, so pixel index i is at (i % kW, i / kW), as
// the failure messages print it.
constexpr int kW = 160, kH = 120;

// One rectangle drawn by every path: corners in pixels in either order, texture coordinates that
// matter only when textured is set, a clip defaulting to the whole canvas, and bounds left empty
// unless a case sets a texture rectangle to pass on.
struct Case {
    float x0, y0, x1, y1;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    Color colour{255, 255, 255, 255};
    BlendMode blend = BlendMode::Normal;
    bool textured = false, filter = false;
    Rect clip{0, 0, kW, kH};
    std::optional<Rect> bounds = std::nullopt;
};

// Starts from a copy of the background, so each draw of a case sees identical pixels, and points
// the target at that copy; a copy of a Canvas would still point at the original's pixels.
struct Canvas {
    std::vector<uint32_t> pixels;
    Target target;
    explicit Canvas(const std::vector<uint32_t>& background, const Rect& clip) : pixels(background) {
        target.pixels = pixels.data();
        target.width = kW;
        target.height = kH;
        target.stride = kW;
        target.clip = clip;
    }
};

// General draws the quad as two triangles with detection off, Detected draws the same triangles
// with detection on, and Direct calls FillRect or DrawRect itself.
enum class Path { General, Detected, Direct };

// Draws one case on a fresh canvas and returns the resulting pixels; the general and detected
// paths differ only in the last DrawTriangles argument.
std::vector<uint32_t> Draw(const Case& c, const Texture& tex, const std::vector<uint32_t>& background,
                           Path path) {
    Canvas canvas(background, c.clip);
    // An unset bounds becomes a null pointer, and an untextured case passes a null texture to the
    // triangle paths.
    const Rect* bounds = c.bounds ? &*c.bounds : nullptr;
    const Texture* t = c.textured ? &tex : nullptr;
    if (path == Path::Direct) {
        if (c.textured)
            DrawRect(canvas.target, tex, bounds, c.x0, c.y0, c.x1, c.y1, c.u0, c.v0, c.u1, c.v1, c.colour,
                     c.blend, c.filter);
        else
            FillRect(canvas.target, c.x0, c.y0, c.x1, c.y1, c.colour, c.blend);
        // DrawRect is the only direct call that takes bounds and filtering; FillRect gets corners,
        // colour and blend alone.
        return canvas.pixels;
    }
    // The order the render core emits a quad in: q0 q1 q2, q0 q2 q3, clockwise from (x0, y0).
    const Vertex q0{c.x0, c.y0, c.u0, c.v0, c.colour}, q1{c.x1, c.y0, c.u1, c.v0, c.colour},
        q2{c.x1, c.y1, c.u1, c.v1, c.colour}, q3{c.x0, c.y1, c.u0, c.v1, c.colour};
    // Two triangles sharing the q0-q2 diagonal, all six vertices with the case colour, so the quad
    // has a single colour.
    const Vertex tri[6] = {q0, q1, q2, q0, q2, q3};
    DrawTriangles(canvas.target, tri, 6, t, bounds, c.blend, c.filter, path == Path::Detected);
    return canvas.pixels;
}

// The largest difference of one channel between two framebuffers, with where it is.
int MaxDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int& where) {
    int worst = 0;
    where = -1;
    // Checks all four 8-bit channels of each pixel, alpha included, at shifts 0, 8, 16 and 24; b
    // must be at least as long as a. For 0xFF102030 against 0xFF112030 the shift-16 channels give
    // 0x10 and 0x11, a difference of 1.
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
            // The strict comparison keeps the first pixel that reaches the worst difference; equal
            // buffers leave where at -1 and return 0.
            if (d > worst) {
                worst = d;
                where = int(i);
            }
        }
    return worst;
}

void ExpectSamePixels(const Case& c, const Texture& tex, const std::vector<uint32_t>& background,
                      const std::string& label) {
    // The general path is drawn once as the reference for both fast paths.
    const auto general = Draw(c, tex, background, Path::General);
    for (Path path : {Path::Detected, Path::Direct}) {
        int where = 0;
        // The failure message can only appear when diff is at least 2, so where is then a real
        // pixel index.
        const int diff = MaxDifference(general, Draw(c, tex, background, path), where);
        EXPECT_LE(diff, 1) << label << (path == Path::Direct ? " (direct)" : " (detected)") << " at ("
                           << where % kW << ", " << where / kW << ") rect " << c.x0 << "," << c.y0 << " - "
                           << c.x1 << "," << c.y1 << " uv " << c.u0 << "," << c.v0 << " - " << c.u1 << ","
                           << c.v1 << " filter " << c.filter << " blend " << int(c.blend);
    }
}

// `opaque`: every texel opaque, and the texture says so (plain blits then copy rows).
Texture RandomTexture(std::mt19937& rng, int w, int h, bool opaque = false) {
    Texture t;
    t.width = w;
    t.height = h;
    t.opaque = opaque;
    // kind 0 gives a transparent texel, 1 an opaque one, and 2 or 3 a random alpha, so about half
    // the texels are translucent.
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
    for (int i = 0; i < w * h; ++i) {
        const int k = opaque ? 1 : kind(rng); // transparent, opaque or half-transparent texels
        const uint8_t a = k == 0 ? 0 : k == 1 ? 255 : uint8_t(byte(rng));
        // The three colour draws are function arguments, whose evaluation order C++ leaves
        // unspecified; the tests only compare paths drawn over the same texture, so the exact
        // texels do not matter.
        t.pixels.push_back(Premultiply(uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), a));
    }
    return t;
}

std::vector<uint32_t> RandomBackground(std::mt19937& rng) {
    std::vector<uint32_t> p(size_t(kW) * kH);
    for (auto& q : p)
        q = uint32_t(rng()) | 0xFF000000u;
    return p;
}

// Whether a nearest-sampled case puts a covered pixel centre on (or within rounding of) a texel
// edge, where the two triangles of the general path may each pick a different texel.
bool NearestTie(const Case& c) {
    // For each column or row in [lo, hi) whose pixel centre lies in [min(p0, p1), max(p0, p1)),
    // interpolates the texture coordinate in double and reports a tie within 1e-4 of an integer.
    // With p0 = 10, p1 = 20, t0 = 0, t1 = 20, centre 10.5 gives u = 1, a tie.
    auto ties = [](float p0, float p1, float t0, float t1, int lo, int hi) {
        for (int x = lo; x < hi; ++x) {
            const double centre = x + 0.5;
            // A zero-width span makes the range empty, so every centre is skipped before the
            // division by p1 - p0.
            if (centre < std::min(p0, p1) || centre >= std::max(p0, p1))
                continue;
            const double u = t0 + (centre - p0) * (double(t1) - t0) / (double(p1) - p0);
            if (std::fabs(u - std::round(u)) < 1e-4)
                return true;
        }
        return false;
    };
    // Columns and rows are scanned over the whole canvas, so a tie under a clipped-away pixel
    // still counts.
    return !c.filter && (ties(c.x0, c.x1, c.u0, c.u1, 0, kW) || ties(c.y0, c.y1, c.v0, c.v1, 0, kH));
}

} // namespace

TEST(RasterFastPaths, HandPickedRectanglesMatchTheTrianglePath) {
    // A fixed seed, so the texture, background and any failure repeat run after run.
    std::mt19937 rng(11);
    const Texture tex = RandomTexture(rng, 24, 16);
    const auto background = RandomBackground(rng);
    const Color half(200, 40, 90, 128), opaque(10, 220, 30, 255), tint(90, 200, 255, 200);
    struct Named {
        const char* name;
        Case c;
    };
    // Each Case initialiser fills fields in declaration order, so a case giving a clip must also
    // give blend, textured and filter; clips and bounds are written as x, y, width, height.
    const Named cases[] = {
        {"integer edges, opaque", {10, 10, 50, 40, 0, 0, 0, 0, opaque}},
        {"edges on pixel centres (top-left rule)", {10.5f, 10.5f, 50.5f, 40.5f, 0, 0, 0, 0, half}},
        {"fractional edges, additive", {3.3f, 7.9f, 61.2f, 33.4f, 0, 0, 0, 0, half, BlendMode::Additive}},
        {"corners swapped", {61.2f, 33.4f, 3.3f, 7.9f, 0, 0, 0, 0, half}},
        {"transparent colour", {0, 0, 160, 120, 0, 0, 0, 0, Color(255, 255, 255, 0)}},
        {"zero width", {20, 10, 20, 90, 0, 0, 0, 0, opaque}},
        {"half off the target", {-40.2f, -10.7f, 30.1f, 200.6f, 0, 0, 0, 0, half}},
        {"inside a clip rectangle",
         {0, 0, 160, 120, 0, 0, 0, 0, opaque, BlendMode::Normal, false, false, {17, 23, 41, 9}}},
        {"empty clip rectangle",
         {0, 0, 160, 120, 0, 0, 0, 0, opaque, BlendMode::Normal, false, false, {5, 5, 0, 9}}},
        {"sprite 1:1 at whole pixels, nearest",
         {30, 20, 54, 36, 0, 0, 24, 16, Color(255, 255, 255, 255), BlendMode::Normal, true}},
        {"sprite 1:1 at whole pixels, bilinear",
         {30, 20, 54, 36, 0, 0, 24, 16, Color(255, 255, 255, 255), BlendMode::Normal, true, true}},
        {"sprite doubled, nearest, faded",
         {7, 9, 55, 41, 0, 0, 24, 16, Color(255, 255, 255, 99), BlendMode::Normal, true}},
        {"sprite shrunk, bilinear, tinted",
         {7.25f, 9.75f, 19.5f, 17.1f, 0, 0, 24, 16, tint, BlendMode::Normal, true, true}},
        {"sprite mirrored, bilinear, additive",
         {90.4f, 10.2f, 20.6f, 70.9f, 0, 0, 24, 16, tint, BlendMode::Additive, true, true}},
        {"frame of a sheet stays inside its bounds",
         {10,
          10,
          110,
          90,
          8,
          4,
          16,
          12,
          Color(255, 255, 255, 255),
          BlendMode::Normal,
          true,
          true,
          {0, 0, kW, kH},
          Rect(8, 4, 8, 8)}},
        {"sprite through a clip rectangle",
         {-20.3f,
          -5.6f,
          140.2f,
          130.8f,
          -2,
          -1,
          26,
          17,
          tint,
          BlendMode::Normal,
          true,
          true,
          {33, 12, 70, 61}}},
    };
    // ExpectSamePixels uses EXPECT, so every hand-picked case is checked even after one fails.
    for (const auto& n : cases)
        ExpectSamePixels(n.c, tex, background, n.name);
}

TEST(RasterFastPaths, RandomRectanglesMatchTheTrianglePath) {
    std::mt19937 rng(2024);
    const auto background = RandomBackground(rng);
    std::uniform_real_distribution<float> pos(-30, 190), tpos(-4, 40), unit(0, 1);
    std::uniform_int_distribution<int> byte(0, 255), coin(0, 1), size(1, 33);
    int drawn = 0;
    // Runs until 300 cases are compared, with at most 1000 attempts; skipped ties do not count, so
    // more than 700 skips fails the final EXPECT_EQ.
    for (int i = 0; drawn < 300 && i < 1000; ++i) {
        const Texture tex = RandomTexture(rng, size(rng), size(rng));
        // Corners from -30 to 190, so rectangles often cross the target's edges, and corners come
        // in either order.
        Case c{pos(rng), pos(rng), pos(rng), pos(rng)};
        // Every fourth case rounds each corner to a multiple of 0.5: 37.26 becomes round(74.52) /
        // 2 = 37.5.
        if (i % 4 == 0) { // whole and half pixel edges as well
            for (float* f : {&c.x0, &c.y0, &c.x1, &c.y1})
                *f = std::round(*f * 2) / 2;
        }
        // byte % 3 chooses opaque, transparent or random alpha, each about a third of the time.
        const int alphaKind = byte(rng) % 3;
        c.colour = Color(uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)),
                         alphaKind == 0   ? 255
                         : alphaKind == 1 ? 0
                                          : uint8_t(byte(rng)));
        c.blend = coin(rng) ? BlendMode::Additive : BlendMode::Normal;
        c.textured = coin(rng);
        if (c.textured) {
            // Half the textured cases tint with white at full or random alpha.
            if (coin(rng))
                c.colour = Color(255, 255, 255, coin(rng) ? 255 : uint8_t(byte(rng)));
            c.filter = coin(rng);
            // tpos / 40 scales into -0.1 to 1 times the texture size; a width of 20 gives u from
            // -2 to 20.
            c.u0 = tpos(rng) * float(tex.width) / 40;
            c.u1 = tpos(rng) * float(tex.width) / 40;
            c.v0 = tpos(rng) * float(tex.height) / 40;
            c.v1 = tpos(rng) * float(tex.height) / 40;
            if (coin(rng)) {
                // The bounds stay inside the texture: with width 10 and bx = 7 the width is 1 +
                // byte % 3, so 1 to 3.
                const int bx = byte(rng) % tex.width, by = byte(rng) % tex.height;
                c.bounds = Rect(bx, by, 1 + byte(rng) % (tex.width - bx), 1 + byte(rng) % (tex.height - by));
            }
            // Tie cases are dropped before a clip is chosen, so a skipped attempt draws nothing.
            if (NearestTie(c))
                continue;
        }
        if (coin(rng)) {
            const int cx = byte(rng) % kW, cy = byte(rng) % kH;
            // The clip's width runs from 0 to kW - cx, so it may be empty and never passes the
            // right edge; cx = 150 gives widths 0 to 10.
            c.clip = Rect(cx, cy, byte(rng) % (kW - cx + 1), byte(rng) % (kH - cy + 1));
        }
        ExpectSamePixels(c, tex, background, "random case " + std::to_string(i));
        ++drawn;
    }
    EXPECT_EQ(drawn, 300);
}

TEST(RasterFastPaths, OnlyAxisAlignedQuadsOfOneColourTakeTheFastPath) {
    // A rotated quad, a quad with a colour per corner and a texture turned by 90 degrees must go
    // through the triangles: the same vertices drawn with and without fast paths agree exactly.
    std::mt19937 rng(5);
    const Texture tex = RandomTexture(rng, 8, 8);
    const auto background = RandomBackground(rng);
    const Color a(255, 0, 0, 200), b(0, 0, 255, 200);
    const Vertex rotated[6] = {{20, 10, 0, 0, a}, {60, 30, 8, 0, a}, {40, 70, 8, 8, a},
                               {20, 10, 0, 0, a}, {40, 70, 8, 8, a}, {0, 50, 0, 8, a}};
    const Vertex gradient[6] = {{10, 10, 0, 0, a}, {90, 10, 8, 0, b}, {90, 60, 8, 8, b},
                                {10, 10, 0, 0, a}, {90, 60, 8, 8, b}, {10, 60, 0, 8, a}};
    // The u of each corner follows y and v follows x, so the texture is turned a quarter turn.
    const Vertex turned[6] = {{10, 10, 0, 8, a}, {90, 10, 0, 0, a}, {90, 60, 8, 0, a},
                              {10, 10, 0, 8, a}, {90, 60, 8, 0, a}, {10, 60, 8, 8, a}};
    // Each quad is drawn untextured and textured with bilinear filtering, and EXPECT_EQ on the
    // whole vectors demands identical pixels.
    for (const Vertex* v : {rotated, gradient, turned})
        for (const Texture* t : {static_cast<const Texture*>(nullptr), &tex}) {
            Canvas general(background, Rect(0, 0, kW, kH)), fast(background, Rect(0, 0, kW, kH));
            DrawTriangles(general.target, v, 6, t, nullptr, BlendMode::Normal, true, false);
            DrawTriangles(fast.target, v, 6, t, nullptr, BlendMode::Normal, true, true);
            EXPECT_EQ(general.pixels, fast.pixels);
        }
}

TEST(RasterFastPaths, TexturedTrianglesSampledFourAtATimeMatchExactly) {
    // Rotated and sheared sprites of one colour: the four-wide sampling does the same float
    // operations as the pixel-by-pixel loop, so the pixels are identical.
    std::mt19937 rng(77);
    const auto background = RandomBackground(rng);
    std::uniform_real_distribution<float> pos(-30, 190), tpos(-6, 70);
    std::uniform_int_distribution<int> byte(0, 255), coin(0, 1), size(1, 64);
    for (int i = 0; i < 400; ++i) {
        const Texture tex = RandomTexture(rng, size(rng), size(rng));
        const Color c =
            coin(rng) ? Color(255, 255, 255, 255)
                      : Color(uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)));
        Vertex v[3];
        for (auto& q : v)
            q = {pos(rng), pos(rng), tpos(rng), tpos(rng), c};
        // The frame's x may reach width - 1 while its width may reach the texture's width, so a
        // frame can overhang the texture: width 10 allows x = 9 with width 10.
        const Rect frame(byte(rng) % tex.width, byte(rng) % tex.height, 1 + byte(rng) % tex.width,
                         1 + byte(rng) % tex.height);
        const Rect* bounds = coin(rng) ? &frame : nullptr;
        const BlendMode blend = coin(rng) ? BlendMode::Additive : BlendMode::Normal;
        const bool filter = coin(rng);
        Canvas general(background, Rect(0, 0, kW, kH)), fast(background, Rect(0, 0, kW, kH));
        DrawTriangles(general.target, v, 3, &tex, bounds, blend, filter, false);
        DrawTriangles(fast.target, v, 3, &tex, bounds, blend, filter, true);
        // ASSERT stops at the first mismatching triangle, so the reported case is the first one
        // that differs.
        ASSERT_EQ(general.pixels, fast.pixels) << "case " << i << " filter " << filter;
    }
}

TEST(RasterFastPaths, BlitsMatchTheTrianglePathExactly) {
    // A 1:1 copy samples texel centres, so the blending alone decides: tints white and coloured,
    // faded, both blend modes, through clip rectangles and off the target's edges, from textures
    // with every kind of texel and from opaque ones that are copied.
    std::mt19937 rng(31);
    const auto background = RandomBackground(rng);
    std::uniform_int_distribution<int> byte(0, 255), coin(0, 1), size(1, 40), place(-30, 170);
    for (int i = 0; i < 300; ++i) {
        // Every fourth texture is fully opaque and flagged so, which exercises the row-copying
        // blits.
        const Texture tex = RandomTexture(rng, size(rng), size(rng), i % 4 == 0);
        // The source rectangle may run past the texture's right or bottom edge, and dx, dy from
        // -30 to 170 may put the blit partly or wholly off the target.
        const Rect src(byte(rng) % tex.width, byte(rng) % tex.height, size(rng), size(rng));
        const int dx = place(rng), dy = place(rng);
        const Color tint =
            coin(rng) ? Color(255, 255, 255, uint8_t(coin(rng) ? 255 : byte(rng)))
                      : Color(uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)));
        const BlendMode blend = coin(rng) ? BlendMode::Additive : BlendMode::Normal;
        Rect clip(0, 0, kW, kH);
        if (coin(rng)) {
            const int cx = byte(rng) % kW, cy = byte(rng) % kH;
            clip = Rect(cx, cy, byte(rng) % (kW - cx + 1), byte(rng) % (kH - cy + 1));
        }
        Canvas general(background, clip), blit(background, clip);
        // The part of the source rectangle inside the texture, as a quad.
        const int w = std::min(src.width, tex.width - src.x), h = std::min(src.height, tex.height - src.y);
        const float x0 = float(dx), y0 = float(dy), x1 = float(dx + w), y1 = float(dy + h);
        const float u0 = float(src.x), v0 = float(src.y), u1 = float(src.x + w), v1 = float(src.y + h);
        const Vertex tri[6] = {{x0, y0, u0, v0, tint}, {x1, y0, u1, v0, tint}, {x1, y1, u1, v1, tint},
                               {x0, y0, u0, v0, tint}, {x1, y1, u1, v1, tint}, {x0, y1, u0, v1, tint}};
        // Nearest sampling with detection off, so the general triangle path alone is the
        // reference.
        DrawTriangles(general.target, tri, 6, &tex, nullptr, blend, false, false);
        Blit(blit.target, tex, src, dx, dy, tint, blend);
        ASSERT_EQ(general.pixels, blit.pixels) << "case " << i;
    }
}

TEST(RasterFastPaths, HugeAndNonFiniteCoordinatesStayInsideTheClip) {
    std::mt19937 rng(9);
    const Texture tex = RandomTexture(rng, 4, 4);
    const auto background = RandomBackground(rng);
    // The clip covers x and y from 10 to 29, matching the inside test below.
    Canvas canvas(background, Rect(10, 10, 20, 20));
    // Corners of 1e30 lie far beyond the int range and must still touch only the clip.
    FillRect(canvas.target, -1e30f, -1e30f, 1e30f, 1e30f, Color(1, 2, 3, 255), BlendMode::Normal);
    DrawRect(canvas.target, tex, nullptr, -3e9f, 0, 3e9f, 1e20f, -1e30f, 0, 1e30f, 4,
             Color(255, 255, 255, 255), BlendMode::Normal, true);
    const float inf = INFINITY, nan = NAN;
    // A NaN corner and below it an infinite texture coordinate; inside the clip the pixels must
    // not take this fill's colour.
    FillRect(canvas.target, nan, 0, 50, 50, Color(9, 9, 9, 255), BlendMode::Normal);
    DrawRect(canvas.target, tex, nullptr, 0, 0, 50, 50, 0, inf, 4, 4, Color(255, 255, 255, 255),
             BlendMode::Normal, false);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
            const size_t i = size_t(y) * kW + size_t(x);
            if (!inside)
                ASSERT_EQ(canvas.pixels[i], background[i]) << x << "," << y;
            else
                ASSERT_NE(canvas.pixels[i], 0xFF090909u) << x << "," << y;
        }
}

// Every channel value against every alpha, in rows whose lengths leave each remainder after the
// groups of four, matches the per-pixel conversion exactly; the opaque answer follows the alpha.
TEST(RasterFastPaths, RowPremultiplyMatchesThePerPixelConversion) {
    for (const bool hasAlpha : {true, false}) {
        for (int a = 0; a < 256; ++a) {
            // Counts 256 to 259 leave remainders 0, 1, 2 and 3 after the groups of four, and 3 has
            // no full group at all.
            for (const size_t count : {size_t(256), size_t(257), size_t(258), size_t(259), size_t(3)}) {
                std::vector<uint8_t> rgba(count * 4);
                for (size_t i = 0; i < count; ++i) {
                    // Over 256 pixels i and 255 - i take every channel value, and i * 7 wraps
                    // modulo 256.
                    rgba[4 * i] = uint8_t(i);
                    rgba[4 * i + 1] = uint8_t(255 - i);
                    rgba[4 * i + 2] = uint8_t(i * 7);
                    rgba[4 * i + 3] = uint8_t(a);
                }
                std::vector<uint32_t> out(count);
                // With hasAlpha false the alpha bytes are replaced by 255, so the row always
                // reports opaque.
                const bool opaque = PremultiplyRow(rgba.data(), out.data(), count, hasAlpha);
                const uint8_t expectedAlpha = hasAlpha ? uint8_t(a) : 255;
                EXPECT_EQ(opaque, expectedAlpha == 255) << "alpha " << a;
                for (size_t i = 0; i < count; ++i)
                    ASSERT_EQ(out[i],
                              Premultiply(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], expectedAlpha))
                        << "pixel " << i << " of " << count << ", alpha " << a << ", hasAlpha " << hasAlpha;
            }
        }
    }
    // One translucent pixel among opaque ones, in the SIMD part and in the tail.
    for (const size_t translucent : {size_t(1), size_t(9)}) {
        // Ten opaque pixels: index 1 falls in the first group of four, index 9 in the tail after
        // two groups.
        std::vector<uint8_t> rgba(10 * 4, 255);
        rgba[4 * translucent + 3] = 254;
        std::vector<uint32_t> out(10);
        EXPECT_FALSE(PremultiplyRow(rgba.data(), out.data(), 10, true)) << translucent;
        // The 254 is ignored without alpha, so the same row is opaque.
        EXPECT_TRUE(PremultiplyRow(rgba.data(), out.data(), 10, false)) << translucent;
    }
}

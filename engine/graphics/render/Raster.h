#pragma once
// The CPU rasteriser behind the software renderer: textured and flat triangles, fast blits and
// lines into a 32-bit framebuffer. Pixels are 0xAARRGGBB words, rows top-down; textures hold
// premultiplied alpha. Pixel centres sit at (x + 0.5, y + 0.5), edges follow the top-left rule.
#include "engine/core/Types.h"
#include "engine/graphics/DrawParams.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace LLF::Raster {

struct Target {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int stride = 0; // in pixels
    Rect clip;      // always inside the target
};

// Leaves the elements a vector grows by unset: texture pixels are always written after a resize,
// and filling them first would cost as much memory traffic again.
template <class T> struct UninitialisedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UninitialisedAllocator<U>; };
    UninitialisedAllocator() = default;
    template <class U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A texture: premultiplied 0xAARRGGBB, rows top-down.
struct Texture {
    int width = 0, height = 0;
    std::vector<uint32_t, UninitialisedAllocator<uint32_t>> pixels;
    // Every pixel has alpha 255 (kept by whoever fills `pixels`); unblended blits then copy rows.
    bool opaque = false;
};

// Vertex of the rasteriser: position in target pixels, texture position in texels (top-down),
// colour (not premultiplied) that modulates the texture.
struct Vertex {
    float x, y, u, v;
    Color c;
};

// Converts RGBA bytes (alpha ignored when `hasAlpha` is false) to a premultiplied pixel.
uint32_t Premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Premultiply over a row of `count` RGBA pixels (alpha taken as 255 when `hasAlpha` is false),
// four at a time with SIMD where there is some. True when every pixel is opaque.
bool PremultiplyRow(const uint8_t* rgba, uint32_t* out, size_t count, bool hasAlpha);

void Clear(Target& t, Color c);

// Triangles (count a multiple of 3). `tex` null draws flat colour. `bounds` limits sampling to a
// frame of the texture so neighbouring frames never bleed in. `filter` selects bilinear sampling.
// A pair of triangles that forms an axis-aligned rectangle (the order quads are emitted in:
// q0 q1 q2, q0 q2 q3) with one colour, and texture coordinates that follow the axes, goes through
// FillRect or DrawRect with the same pixels; rows are blended with SIMD and textured rows of one
// colour sampled four pixels at a time. `fastPaths` false draws every triangle one pixel at a
// time with scalar arithmetic (the reference the fast paths are tested against).
void DrawTriangles(Target& t, const Vertex* v, size_t count, const Texture* tex, const Rect* bounds,
                   BlendMode blend, bool filter, bool fastPaths = true);

// Fills the pixels whose centres lie in [x0, x1) x [y0, y1) (the corners in either order) with a
// colour (not premultiplied), as the two triangles of that rectangle would.
void FillRect(Target& t, float x0, float y0, float x1, float y1, Color c, BlendMode blend);

// Draws the texture over [x0, x1) x [y0, y1) with texture position (u0, v0) at corner (x0, y0) and
// (u1, v1) at (x1, y1), scaled and possibly mirrored, sampled as DrawTriangles samples (nearest, or
// bilinear with `filter`, both kept inside `bounds`), modulated by `tint`.
void DrawRect(Target& t, const Texture& tex, const Rect* bounds, float x0, float y0, float x1, float y1,
              float u0, float v0, float u1, float v1, Color tint, BlendMode blend, bool filter);

// Copies a texture rectangle 1:1 to an integer position, modulated by a colour (the fast path for
// unrotated, unscaled sprites and glyphs).
void Blit(Target& t, const Texture& tex, const Rect& src, int dx, int dy, Color tint, BlendMode blend);

// One-pixel line between two points.
void DrawLine(Target& t, float x0, float y0, float x1, float y1, Color c, BlendMode blend);

} // namespace LLF::Raster

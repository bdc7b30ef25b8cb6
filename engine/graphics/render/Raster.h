#pragma once
// The CPU rasteriser behind the software renderer: textured and flat triangles, fast blits and
// lines into a 32-bit framebuffer. Pixels are 0xAARRGGBB words, rows top-down; textures hold
// premultiplied alpha. Pixel centres sit at (x + 0.5, y + 0.5), edges follow the top-left rule.
#include "engine/core/Types.h"

#include <cstdint>
#include <vector>

namespace LLF::Raster {

struct Target {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int stride = 0; // in pixels
    Rect clip;      // always inside the target
};

// A texture: premultiplied 0xAARRGGBB, rows top-down.
struct Texture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Vertex of the rasteriser: position in target pixels, texture position in texels (top-down),
// colour (not premultiplied) that modulates the texture.
struct Vertex {
    float x, y, u, v;
    Color c;
};

enum Blend { BLEND_NORMAL = 0, BLEND_ADDITIVE = 1 };

// Converts RGBA bytes (alpha ignored when `hasAlpha` is false) to a premultiplied pixel.
uint32_t Premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

void Clear(Target& t, Color c);

// Triangles (count a multiple of 3). `tex` null draws flat colour. `bounds` limits sampling to a
// frame of the texture so neighbouring frames never bleed in. `filter` selects bilinear sampling.
void DrawTriangles(Target& t, const Vertex* v, size_t count, const Texture* tex, const Rect* bounds,
                   Blend blend, bool filter);

// Copies a texture rectangle 1:1 to an integer position, modulated by a colour (the fast path for
// unrotated, unscaled sprites and glyphs).
void Blit(Target& t, const Texture& tex, const Rect& src, int dx, int dy, Color tint, Blend blend);

// One-pixel line between two points.
void DrawLine(Target& t, float x0, float y0, float x1, float y1, Color c, Blend blend);

} // namespace LLF::Raster

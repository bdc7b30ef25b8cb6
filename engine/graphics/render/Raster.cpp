#include "engine/graphics/render/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace LLF::Raster {

namespace {

inline uint32_t Div255(uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// d * k / 255 on all four channels at once (k in 0..255).
inline uint32_t ScalePixel(uint32_t d, uint32_t k) {
    uint32_t rb = (d & 0x00FF00FFu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((d >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

inline uint32_t BlendNormal(uint32_t s, uint32_t d) {
    const uint32_t sa = s >> 24;
    if (sa == 255)
        return s;
    if (sa == 0 && (s & 0x00FFFFFFu) == 0)
        return d;
    return s + ScalePixel(d, 255 - sa);
}

inline uint32_t BlendAdd(uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = ((s >> shift) & 0xFF) + ((d >> shift) & 0xFF);
        out |= (c > 255 ? 255u : c) << shift;
    }
    return out;
}

#if defined(__SSE2__)
// x * k / 255 per 16-bit lane (x, k <= 255), rounded as ScalePixel rounds: with p = x * k + 128,
// (p + (p >> 8)) >> 8 equals (p * 257) >> 16 for every such p.
inline __m128i MulDiv255(__m128i x, __m128i k) {
    const __m128i p = _mm_add_epi16(_mm_mullo_epi16(x, k), _mm_set1_epi16(128));
    return _mm_mulhi_epu16(p, _mm_set1_epi16(257));
}

// Four premultiplied source pixels, optionally scaled by a constant alpha, blended over four
// destination pixels (normal blending).
inline __m128i BlendNormal4(__m128i s, __m128i d, bool scale, __m128i k) {
    const __m128i zero = _mm_setzero_si128();
    __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    if (scale) {
        slo = MulDiv255(slo, k);
        shi = MulDiv255(shi, k);
    }
    const __m128i full = _mm_set1_epi16(255);
    __m128i alo = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF));
    __m128i ahi = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF));
    __m128i dlo = MulDiv255(_mm_unpacklo_epi8(d, zero), alo);
    __m128i dhi = MulDiv255(_mm_unpackhi_epi8(d, zero), ahi);
    return _mm_packus_epi16(_mm_add_epi16(slo, dlo), _mm_add_epi16(shi, dhi));
}
#endif

inline uint32_t BlendPixel(uint32_t s, uint32_t d, BlendMode b) {
    return b == BlendMode::Additive ? BlendAdd(s, d) : BlendNormal(s, d);
}

// Modulates a premultiplied pixel by a colour: rgb by colour rgb and alpha, alpha by alpha.
struct Tint {
    uint32_t r, g, b, a;
    bool white; // r = g = b = 255: only alpha scales
    explicit Tint(Color c) : r(c.r), g(c.g), b(c.b), a(c.a), white(c.r == 255 && c.g == 255 && c.b == 255) {}
    inline uint32_t Apply(uint32_t p) const {
        if (white)
            return a == 255 ? p : ScalePixel(p, a);
        uint32_t pr = Div255(((p >> 16) & 0xFF) * r), pg = Div255(((p >> 8) & 0xFF) * g),
                 pb = Div255((p & 0xFF) * b);
        uint32_t px = (p & 0xFF000000u) | (pr << 16) | (pg << 8) | pb;
        return a == 255 ? px : ScalePixel(px, a);
    }
};

inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) { // w in 0..256
    uint32_t rbA = a & 0x00FF00FFu, agA = (a >> 8) & 0x00FF00FFu;
    uint32_t rbB = b & 0x00FF00FFu, agB = (b >> 8) & 0x00FF00FFu;
    uint32_t rb = ((rbA * (256 - w) + rbB * w) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((agA * (256 - w) + agB * w)) & 0xFF00FF00u;
    return rb | ag;
}

// Blends one colour (premultiplied) over a span of pixels.
void FillSpan(uint32_t* d, int n, uint32_t s, BlendMode blend) {
    if (s == 0)
        return; // adds nothing in either mode
    int i = 0;
    if (blend == BlendMode::Additive) {
#if defined(__SSE2__)
        const __m128i ss = _mm_set1_epi32(int(s));
        for (; i + 4 <= n; i += 4) {
            __m128i* dp = reinterpret_cast<__m128i*>(d + i);
            _mm_storeu_si128(dp, _mm_adds_epu8(_mm_loadu_si128(dp), ss));
        }
#endif
        for (; i < n; ++i)
            d[i] = BlendAdd(s, d[i]);
        return;
    }
    const uint32_t sa = s >> 24;
    if (sa == 255) {
        std::fill_n(d, n, s);
        return;
    }
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(s)), zero);
    const __m128i k = _mm_set1_epi16(short(255 - sa));
    for (; i + 4 <= n; i += 4) {
        __m128i* dp = reinterpret_cast<__m128i*>(d + i);
        const __m128i dd = _mm_loadu_si128(dp);
        const __m128i lo = _mm_add_epi16(s16, MulDiv255(_mm_unpacklo_epi8(dd, zero), k));
        const __m128i hi = _mm_add_epi16(s16, MulDiv255(_mm_unpackhi_epi8(dd, zero), k));
        _mm_storeu_si128(dp, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        d[i] = s + ScalePixel(d[i], 255 - sa);
}

// Blends a span of premultiplied source pixels, modulated by a tint, over the destination.
void BlendRow(uint32_t* d, const uint32_t* s, int n, const Tint& k, BlendMode blend) {
    const bool plain = k.white && k.a == 255;
    if (blend == BlendMode::Normal && k.white) {
        int i = 0;
#if defined(__SSE2__)
        const __m128i kk = _mm_set1_epi16(short(k.a));
        const __m128i zero = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4) {
            const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(sp, zero)) == 0xFFFF)
                continue; // fully transparent
            __m128i* dp = reinterpret_cast<__m128i*>(d + i);
            if (plain &&
                _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(sp, 24), _mm_set1_epi32(255))) == 0xFFFF) {
                _mm_storeu_si128(dp, sp); // fully opaque
                continue;
            }
            _mm_storeu_si128(dp, BlendNormal4(sp, _mm_loadu_si128(dp), !plain, kk));
        }
#endif
        if (!plain) {
            for (; i < n; ++i)
                if (s[i] != 0)
                    d[i] = BlendNormal(k.Apply(s[i]), d[i]);
            return;
        }
        for (; i < n; ++i) {
            const uint32_t p = s[i];
            const uint32_t a = p >> 24;
            if (a == 255)
                d[i] = p;
            else if (p != 0)
                d[i] = p + ScalePixel(d[i], 255 - a);
        }
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    // A coloured tint (Tint::Apply: colour channels by Div255, then everything by alpha), or
    // additive blending.
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour =
        _mm_setr_epi16(short(k.b), short(k.g), short(k.r), 255, short(k.b), short(k.g), short(k.r), 255);
    const __m128i alpha = _mm_set1_epi16(short(k.a)), one = _mm_set1_epi16(1);
    auto tint = [&](__m128i x) {
        if (!k.white) {
            const __m128i c = _mm_mullo_epi16(x, colour);
            x = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(c, one), _mm_srli_epi16(c, 8)), 8);
        }
        return k.a == 255 ? x : MulDiv255(x, alpha);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sp, zero)) == 0xFFFF)
            continue; // fully transparent
        __m128i* dp = reinterpret_cast<__m128i*>(d + i);
        const __m128i slo = tint(_mm_unpacklo_epi8(sp, zero)), shi = tint(_mm_unpackhi_epi8(sp, zero));
        const __m128i dd = _mm_loadu_si128(dp);
        if (blend == BlendMode::Additive) {
            _mm_storeu_si128(dp, _mm_adds_epu8(_mm_packus_epi16(slo, shi), dd));
            continue;
        }
        const __m128i full = _mm_set1_epi16(255);
        const __m128i alo = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF));
        const __m128i ahi = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF));
        const __m128i dlo = MulDiv255(_mm_unpacklo_epi8(dd, zero), alo);
        const __m128i dhi = MulDiv255(_mm_unpackhi_epi8(dd, zero), ahi);
        _mm_storeu_si128(dp, _mm_packus_epi16(_mm_add_epi16(slo, dlo), _mm_add_epi16(shi, dhi)));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t p = s[i];
        if (p == 0)
            continue;
        d[i] = BlendPixel(plain ? p : k.Apply(p), d[i], blend);
    }
}

// The pixels whose centres c + 0.5 lie in [min(a, b), max(a, b)), limited to [lo, hi): the
// top-left rule for the edges of an axis-aligned rectangle.
inline void PixelRange(double a, double b, int lo, int hi, int& first, int& end) {
    if (a > b)
        std::swap(a, b);
    first = int(std::clamp(std::ceil(a - 0.5), double(lo), double(hi)));
    end = int(std::clamp(std::ceil(b - 0.5), double(lo), double(hi)));
}

// Scratch rows for rectangles and triangle spans, kept between calls so that steady drawing does
// not allocate.
struct RectScratch {
    std::vector<int> i0, i1;
    std::vector<uint32_t> w, row;
};
thread_local RectScratch g_scratch;

// A texture position kept within one texel of the frame [lo, hi], so that it converts to int
// safely; positions beyond that sample the frame's edge texels either way. NaN goes to lo.
inline float KeepNear(float p, int lo, int hi) {
    const float a = float(lo) - 1.0f, b = float(hi) + 1.0f;
    return p > a ? (p < b ? p : b) : a;
}

// std::floor for values well inside int's range, without a library call.
inline int FloorToInt(float f) {
    const int i = int(f);
    return i - (f < float(i) ? 1 : 0);
}

#if defined(__SSE2__)
// Per-lane max / min of 32-bit integers (SSE2 has only the 16-bit ones).
inline __m128i Max32(__m128i a, __m128i b) {
    const __m128i gt = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(gt, a), _mm_andnot_si128(gt, b));
}
inline __m128i Min32(__m128i a, __m128i b) {
    const __m128i gt = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(gt, b), _mm_andnot_si128(gt, a));
}

// KeepNear and FloorToInt on four lanes (maxps yields its second operand for NaN, as KeepNear
// sends NaN to lo).
inline __m128 KeepNear4(__m128 p, int lo, int hi) {
    return _mm_min_ps(_mm_max_ps(p, _mm_set1_ps(float(lo) - 1.0f)), _mm_set1_ps(float(hi) + 1.0f));
}
inline __m128i FloorToInt4(__m128 f) {
    const __m128i i = _mm_cvttps_epi32(f);
    return _mm_add_epi32(i, _mm_castps_si128(_mm_cmplt_ps(f, _mm_cvtepi32_ps(i))));
}

// Weights of four pixels (32-bit lanes) spread over the 16-bit channels of two pixels each.
inline void SpreadWeights(__m128i w, __m128i& lo, __m128i& hi) {
    const __m128i w16 = _mm_packs_epi32(w, w);
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
    lo = _mm_unpacklo_epi32(pairs, pairs);
    hi = _mm_unpackhi_epi32(pairs, pairs);
}

// Lerp on 16-bit channels.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i w) {
    const __m128i iw = _mm_sub_epi16(_mm_set1_epi16(256), w);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, iw), _mm_mullo_epi16(b, w)), 8);
}

// Lerp of four pixel pairs.
inline __m128i Lerp4(__m128i a, __m128i b, __m128i wlo, __m128i whi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Lerp16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), wlo);
    const __m128i hi = Lerp16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), whi);
    return _mm_packus_epi16(lo, hi);
}

inline __m128i Gather4(const uint32_t* texels, const int32_t* row, const int32_t* col) {
    return _mm_setr_epi32(int(texels[row[0] + col[0]]), int(texels[row[1] + col[1]]),
                          int(texels[row[2] + col[2]]), int(texels[row[3] + col[3]]));
}

// A triangle's edge values at the row start, their steps along x, and 1 / area, on four lanes.
struct Edges4 {
    __m128 e0, e1, e2, a0, a1, a2, inv;
};

// Samples the texture for pixels k .. k + 3 of a row, as the scalar loop of RasterTriangle does.
void SampleFour(const Edges4& ev, int k, const Vertex& v0, const Vertex& v1, const Vertex& v2,
                const Texture& tex, bool filter, int bx0, int bx1, int by0, int by1, uint32_t* out) {
    const __m128 fk = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(k), _mm_setr_epi32(0, 1, 2, 3)));
    const __m128 l0 = _mm_mul_ps(_mm_add_ps(ev.e0, _mm_mul_ps(ev.a0, fk)), ev.inv);
    const __m128 l1 = _mm_mul_ps(_mm_add_ps(ev.e1, _mm_mul_ps(ev.a1, fk)), ev.inv);
    const __m128 l2 = _mm_mul_ps(_mm_add_ps(ev.e2, _mm_mul_ps(ev.a2, fk)), ev.inv);
    const __m128 u =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(l0, _mm_set1_ps(v0.u)), _mm_mul_ps(l1, _mm_set1_ps(v1.u))),
                   _mm_mul_ps(l2, _mm_set1_ps(v2.u)));
    const __m128 v =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(l0, _mm_set1_ps(v0.v)), _mm_mul_ps(l1, _mm_set1_ps(v1.v))),
                   _mm_mul_ps(l2, _mm_set1_ps(v2.v)));
    const __m128i ulo = _mm_set1_epi32(bx0), uhi = _mm_set1_epi32(bx1);
    const __m128i vlo = _mm_set1_epi32(by0), vhi = _mm_set1_epi32(by1);
    const __m128i width = _mm_set1_epi32(tex.width), one = _mm_set1_epi32(1);
    // Row offsets: iv * width, with 16-bit halves multiplied (texture sides fit in 16 bits).
    auto rowOffset = [&](__m128i iv) { return _mm_madd_epi16(iv, width); };
    alignas(16) int32_t c0[4], c1[4], r0[4], r1[4];
    if (!filter) {
        _mm_store_si128(reinterpret_cast<__m128i*>(c0),
                        Min32(Max32(FloorToInt4(KeepNear4(u, bx0, bx1)), ulo), uhi));
        _mm_store_si128(reinterpret_cast<__m128i*>(r0),
                        rowOffset(Min32(Max32(FloorToInt4(KeepNear4(v, by0, by1)), vlo), vhi)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Gather4(tex.pixels.data(), r0, c0));
        return;
    }
    const __m128 half = _mm_set1_ps(0.5f), scale = _mm_set1_ps(256.0f);
    const __m128 fu = KeepNear4(_mm_sub_ps(u, half), bx0, bx1), fv = KeepNear4(_mm_sub_ps(v, half), by0, by1);
    const __m128i iu = FloorToInt4(fu), iv = FloorToInt4(fv);
    const __m128i wu = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(fu, _mm_cvtepi32_ps(iu)), scale));
    const __m128i wv = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(fv, _mm_cvtepi32_ps(iv)), scale));
    _mm_store_si128(reinterpret_cast<__m128i*>(c0), Min32(Max32(iu, ulo), uhi));
    _mm_store_si128(reinterpret_cast<__m128i*>(c1), Min32(Max32(_mm_add_epi32(iu, one), ulo), uhi));
    _mm_store_si128(reinterpret_cast<__m128i*>(r0), rowOffset(Min32(Max32(iv, vlo), vhi)));
    _mm_store_si128(reinterpret_cast<__m128i*>(r1),
                    rowOffset(Min32(Max32(_mm_add_epi32(iv, one), vlo), vhi)));
    const uint32_t* texels = tex.pixels.data();
    __m128i wulo, wuhi, wvlo, wvhi;
    SpreadWeights(wu, wulo, wuhi);
    SpreadWeights(wv, wvlo, wvhi);
    const __m128i top = Lerp4(Gather4(texels, r0, c0), Gather4(texels, r0, c1), wulo, wuhi);
    const __m128i bottom = Lerp4(Gather4(texels, r1, c0), Gather4(texels, r1, c1), wulo, wuhi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Lerp4(top, bottom, wvlo, wvhi));
}
#endif

inline float EdgeFn(float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Top-left rule: a pixel centre exactly on an edge belongs to the triangle only for top or left
// edges (with the orientation normalised to positive area).
inline bool IsTopLeft(float ax, float ay, float bx, float by) {
    return (ay == by && bx > ax) || (by < ay);
}

void RasterTriangle(Target& t, const Vertex& v0, const Vertex& v1in, const Vertex& v2in, const Texture* tex,
                    const Rect* bounds, BlendMode blend, bool filter, bool wide) {
    Vertex v1 = v1in, v2 = v2in;
    float area = EdgeFn(v0.x, v0.y, v1.x, v1.y, v2.x, v2.y);
    if (area == 0 || !std::isfinite(area))
        return;
    if (area < 0) {
        std::swap(v1, v2);
        area = -area;
    }
    const Rect& clip = t.clip;
    float minX = std::min({v0.x, v1.x, v2.x}), maxX = std::max({v0.x, v1.x, v2.x});
    float minY = std::min({v0.y, v1.y, v2.y}), maxY = std::max({v0.y, v1.y, v2.y});
    int x0 = std::max(clip.x, int(std::floor(minX - 0.5f)));
    int x1 = std::min(clip.x + clip.width - 1, int(std::ceil(maxX - 0.5f)));
    int y0 = std::max(clip.y, int(std::floor(minY - 0.5f)));
    int y1 = std::min(clip.y + clip.height - 1, int(std::ceil(maxY - 0.5f)));
    if (x0 > x1 || y0 > y1)
        return;

    const float inv = 1.0f / area;
    // Edge functions: w0 opposite v0 (edge v1->v2), w1 opposite v1 (v2->v0), w2 opposite v2 (v0->v1).
    // Per-pixel steps of the edge functions along x: d/dx of EdgeFn(a, b, p) is a.y - b.y.
    const float a0 = v1.y - v2.y, a1 = v2.y - v0.y, a2 = v0.y - v1.y;
    const bool tl0 = IsTopLeft(v1.x, v1.y, v2.x, v2.y);
    const bool tl1 = IsTopLeft(v2.x, v2.y, v0.x, v0.y);
    const bool tl2 = IsTopLeft(v0.x, v0.y, v1.x, v1.y);

    const bool flatColour = v0.c == v1.c && v1.c == v2.c;
    const Tint flatTint(v0.c);
    const uint32_t flatPixel = Premultiply(v0.c.r, v0.c.g, v0.c.b, v0.c.a);
    int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    if (tex) {
        Rect b = bounds ? *bounds : Rect(0, 0, tex->width, tex->height);
        bx0 = std::max(0, b.x);
        by0 = std::max(0, b.y);
        bx1 = std::min(tex->width, b.x + b.width) - 1;
        by1 = std::min(tex->height, b.y + b.height) - 1;
        if (bx1 < bx0 || by1 < by0)
            return;
    }

    const uint32_t* texels = tex ? tex->pixels.data() : nullptr;
    const size_t tw = tex ? size_t(tex->width) : 0;
    const Tint kNoTint(Color(255, 255, 255, 255));
    if (g_scratch.row.size() < size_t(x1 - x0 + 1))
        g_scratch.row.resize(size_t(x1 - x0 + 1));
    uint32_t* samples = g_scratch.row.data();

    for (int y = y0; y <= y1; ++y) {
        const float py = float(y) + 0.5f;
        const float px = float(x0) + 0.5f;
        const float e0 = EdgeFn(v1.x, v1.y, v2.x, v2.y, px, py);
        const float e1 = EdgeFn(v2.x, v2.y, v0.x, v0.y, px, py);
        const float e2 = EdgeFn(v0.x, v0.y, v1.x, v1.y, px, py);
        // Narrow the row to the span where every edge function can be non-negative (one pixel of
        // slack each side; the exact tests below still decide).
        int kFirst = 0, kLast = x1 - x0;
        const float span = float(kLast) + 2.0f; // keeps the quotients convertible to int
        bool empty = false;
        auto narrow = [&](float w, float a) {
            if (a > 0)
                kFirst = std::max(kFirst, int(std::ceil(std::clamp(-w / a, -1.0f, span))) - 1);
            else if (a < 0)
                kLast = std::min(kLast, int(std::floor(std::clamp(w / -a, -2.0f, span))) + 1);
            else if (w < 0)
                empty = true;
        };
        narrow(e0, a0);
        narrow(e1, a1);
        narrow(e2, a2);
        if (empty || kFirst > kLast)
            continue;
        // Each pixel's edge values come from the row start in one step rather than by summing the
        // steps: summing drifts, and a pixel centre exactly on a vertical edge would land on
        // either side of it from row to row. Each edge's test is then monotonic along the row, so
        // the covered pixels are one run, found from both ends.
        auto covered = [&](int k) {
            const float fk = float(k);
            const float w0 = e0 + a0 * fk, w1 = e1 + a1 * fk, w2 = e2 + a2 * fk;
            return !(w0 < 0 || w1 < 0 || w2 < 0 || (w0 == 0 && !tl0) || (w1 == 0 && !tl1) ||
                     (w2 == 0 && !tl2));
        };
        while (kFirst <= kLast && !covered(kFirst))
            ++kFirst;
        while (kLast > kFirst && !covered(kLast))
            --kLast;
        if (kFirst > kLast)
            continue;
        uint32_t* dst = t.pixels + size_t(y) * size_t(t.stride) + size_t(x0 + kFirst);
        const int n = kLast - kFirst + 1;
        if (!tex && flatColour) {
            if (wide)
                FillSpan(dst, n, flatPixel, blend);
            else
                for (int i = 0; i < n; ++i)
                    dst[i] = BlendPixel(flatPixel, dst[i], blend);
            continue;
        }
        int i = 0;
#if defined(__SSE2__)
        if (wide && tex && flatColour && tex->width < 32768 && tex->height < 32768) {
            // Four pixels at a time with the same float operations, in the same order, as below.
            const Edges4 ev{_mm_set1_ps(e0), _mm_set1_ps(e1), _mm_set1_ps(e2), _mm_set1_ps(a0),
                            _mm_set1_ps(a1), _mm_set1_ps(a2), _mm_set1_ps(inv)};
            for (; i + 4 <= n; i += 4)
                SampleFour(ev, kFirst + i, v0, v1, v2, *tex, filter, bx0, bx1, by0, by1, samples + i);
        }
#endif
        for (; i < n; ++i) {
            const float fk = float(kFirst + i);
            const float l0 = (e0 + a0 * fk) * inv, l1 = (e1 + a1 * fk) * inv, l2 = (e2 + a2 * fk) * inv;
            uint32_t s;
            if (tex) {
                const float u = l0 * v0.u + l1 * v1.u + l2 * v2.u;
                const float v = l0 * v0.v + l1 * v1.v + l2 * v2.v;
                if (filter) {
                    const float fu = KeepNear(u - 0.5f, bx0, bx1), fv = KeepNear(v - 0.5f, by0, by1);
                    const int iu = FloorToInt(fu), iv = FloorToInt(fv);
                    const uint32_t wu = uint32_t((fu - float(iu)) * 256.0f),
                                   wv = uint32_t((fv - float(iv)) * 256.0f);
                    const int u0 = std::clamp(iu, bx0, bx1), u1 = std::clamp(iu + 1, bx0, bx1);
                    const int r0 = std::clamp(iv, by0, by1), r1 = std::clamp(iv + 1, by0, by1);
                    const uint32_t* t0 = texels + size_t(r0) * tw;
                    const uint32_t* t1 = texels + size_t(r1) * tw;
                    s = Lerp(Lerp(t0[u0], t0[u1], wu), Lerp(t1[u0], t1[u1], wu), wv);
                } else {
                    const int iu = std::clamp(FloorToInt(KeepNear(u, bx0, bx1)), bx0, bx1),
                              iv = std::clamp(FloorToInt(KeepNear(v, by0, by1)), by0, by1);
                    s = texels[size_t(iv) * tw + size_t(iu)];
                }
                if (!flatColour) {
                    Color c(uint8_t(l0 * v0.c.r + l1 * v1.c.r + l2 * v2.c.r + 0.5f),
                            uint8_t(l0 * v0.c.g + l1 * v1.c.g + l2 * v2.c.g + 0.5f),
                            uint8_t(l0 * v0.c.b + l1 * v1.c.b + l2 * v2.c.b + 0.5f),
                            uint8_t(l0 * v0.c.a + l1 * v1.c.a + l2 * v2.c.a + 0.5f));
                    s = Tint(c).Apply(s);
                }
            } else {
                s = Premultiply(uint8_t(l0 * v0.c.r + l1 * v1.c.r + l2 * v2.c.r + 0.5f),
                                uint8_t(l0 * v0.c.g + l1 * v1.c.g + l2 * v2.c.g + 0.5f),
                                uint8_t(l0 * v0.c.b + l1 * v1.c.b + l2 * v2.c.b + 0.5f),
                                uint8_t(l0 * v0.c.a + l1 * v1.c.a + l2 * v2.c.a + 0.5f));
            }
            samples[i] = s;
        }
        // A flat colour tints the texels while blending; per-vertex colours are applied above.
        const Tint& k = tex && flatColour ? flatTint : kNoTint;
        if (wide)
            BlendRow(dst, samples, n, k, blend);
        else
            for (int i = 0; i < n; ++i)
                dst[i] = BlendPixel(k.Apply(samples[i]), dst[i], blend);
    }
}

} // namespace

uint32_t Premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (a == 255)
        return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    return (uint32_t(a) << 24) | (Div255(uint32_t(r) * a) << 16) | (Div255(uint32_t(g) * a) << 8) |
           Div255(uint32_t(b) * a);
}

bool PremultiplyRow(const uint8_t* rgba, uint32_t* out, size_t count, bool hasAlpha) {
    size_t i = 0;
    bool opaque = true;
#if defined(__SSE2__)
    // Per 16-bit lane: channel * alpha (alpha lanes times 255), then Div255, then r and b swapped
    // so the bytes read as the 0xAARRGGBB pixel.
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255), one = _mm_set1_epi16(1);
    const __m128i alphaBytes = _mm_set1_epi32(int(0xFF000000u));
    __m128i minAlpha = _mm_set1_epi8(-1);
    auto premultiply2 = [&](__m128i x) {
        __m128i k = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF);
        k = _mm_or_si128(_mm_andnot_si128(alphaLanes, k), _mm_and_si128(alphaLanes, full));
        const __m128i t = _mm_mullo_epi16(x, k);
        const __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8);
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(q, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
    };
    for (; i + 4 <= count; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * i));
        if (hasAlpha)
            minAlpha = _mm_min_epu8(minAlpha, _mm_or_si128(v, _mm_set1_epi32(0x00FFFFFF)));
        else
            v = _mm_or_si128(v, alphaBytes);
        const __m128i pixels = _mm_packus_epi16(premultiply2(_mm_unpacklo_epi8(v, zero)),
                                                premultiply2(_mm_unpackhi_epi8(v, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pixels);
    }
    opaque = _mm_movemask_epi8(_mm_cmpeq_epi8(minAlpha, _mm_set1_epi8(-1))) == 0xFFFF;
#endif
    for (; i < count; ++i) {
        const uint8_t* p = rgba + 4 * i;
        const uint8_t a = hasAlpha ? p[3] : 255;
        opaque = opaque && a == 255;
        out[i] = Premultiply(p[0], p[1], p[2], a);
    }
    return opaque;
}

void Clear(Target& t, Color c) {
    const uint32_t p = 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    for (int y = t.clip.y; y < t.clip.y + t.clip.height; ++y)
        std::fill_n(t.pixels + size_t(y) * size_t(t.stride) + t.clip.x, t.clip.width, p);
}

namespace {

inline bool SameVertex(const Vertex& a, const Vertex& b) {
    return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && a.c == b.c;
}

// Draws v[0..5] through FillRect or DrawRect when they are the two triangles (q0 q1 q2, q0 q2 q3)
// of an axis-aligned rectangle of one colour whose texture coordinates follow the axes.
bool TryRect(Target& t, const Vertex* v, const Texture* tex, const Rect* bounds, BlendMode blend,
             bool filter) {
    const Vertex &q0 = v[0], &q1 = v[1], &q2 = v[2], &q3 = v[5];
    if (!SameVertex(v[3], q0) || !SameVertex(v[4], q2))
        return false;
    if (q1.c != q0.c || q2.c != q0.c || q3.c != q0.c)
        return false;
    // p sits at (xs.x, ys.y) with texture position (xs.u, ys.v).
    auto corner = [tex](const Vertex& p, const Vertex& xs, const Vertex& ys) {
        return p.x == xs.x && p.y == ys.y && (!tex || (p.u == xs.u && p.v == ys.v));
    };
    if (!((corner(q1, q2, q0) && corner(q3, q0, q2)) || (corner(q1, q0, q2) && corner(q3, q2, q0))))
        return false;
    if (!std::isfinite(q0.x) || !std::isfinite(q0.y) || !std::isfinite(q2.x) || !std::isfinite(q2.y))
        return false;
    if (!tex) {
        FillRect(t, q0.x, q0.y, q2.x, q2.y, q0.c, blend);
        return true;
    }
    if (!std::isfinite(q0.u) || !std::isfinite(q0.v) || !std::isfinite(q2.u) || !std::isfinite(q2.v))
        return false;
    DrawRect(t, *tex, bounds, q0.x, q0.y, q2.x, q2.y, q0.u, q0.v, q2.u, q2.v, q0.c, blend, filter);
    return true;
}

} // namespace

void DrawTriangles(Target& t, const Vertex* v, size_t count, const Texture* tex, const Rect* bounds,
                   BlendMode blend, bool filter, bool fastPaths) {
    if (t.clip.IsEmpty())
        return;
    for (size_t i = 0; i + 2 < count;) {
        if (fastPaths && i + 5 < count && TryRect(t, v + i, tex, bounds, blend, filter)) {
            i += 6;
            continue;
        }
        RasterTriangle(t, v[i], v[i + 1], v[i + 2], tex, bounds, blend, filter, fastPaths);
        i += 3;
    }
}

namespace {
// The pixels whose centres lie in the rectangle, inside the clip: [xs, xe) x [ys, ye). False when
// there are none.
bool CoveredPixels(const Rect& clip, float x0, float y0, float x1, float y1, int& xs, int& xe, int& ys,
                   int& ye) {
    PixelRange(x0, x1, clip.x, clip.x + clip.width, xs, xe);
    PixelRange(y0, y1, clip.y, clip.y + clip.height, ys, ye);
    return xs < xe && ys < ye;
}
} // namespace

void FillRect(Target& t, float x0, float y0, float x1, float y1, Color c, BlendMode blend) {
    const Rect& clip = t.clip;
    if (clip.IsEmpty() || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) ||
        !std::isfinite(y1))
        return;
    int xs, xe, ys, ye;
    if (!CoveredPixels(clip, x0, y0, x1, y1, xs, xe, ys, ye))
        return;
    const uint32_t s = Premultiply(c.r, c.g, c.b, c.a);
    for (int y = ys; y < ye; ++y)
        FillSpan(t.pixels + size_t(y) * size_t(t.stride) + size_t(xs), xe - xs, s, blend);
}

void DrawRect(Target& t, const Texture& tex, const Rect* bounds, float x0, float y0, float x1, float y1,
              float u0, float v0, float u1, float v1, Color tint, BlendMode blend, bool filter) {
    const Rect& clip = t.clip;
    for (float f : {x0, y0, x1, y1, u0, v0, u1, v1})
        if (!std::isfinite(f))
            return;
    if (clip.IsEmpty() || x0 == x1 || y0 == y1 || tex.pixels.empty())
        return;
    const Rect b = bounds ? *bounds : Rect(0, 0, tex.width, tex.height);
    const int bx0 = std::max(0, b.x), by0 = std::max(0, b.y);
    const int bx1 = std::min(tex.width, b.x + b.width) - 1, by1 = std::min(tex.height, b.y + b.height) - 1;
    if (bx1 < bx0 || by1 < by0)
        return;
    int xs, xe, ys, ye;
    if (!CoveredPixels(clip, x0, y0, x1, y1, xs, xe, ys, ye))
        return;
    const int n = xe - xs;
    // Texture position at a pixel centre: linear along each axis, as the triangles interpolate it.
    const double su = (double(u1) - u0) / (double(x1) - x0), sv = (double(v1) - v0) / (double(y1) - y0);
    auto uAt = [&](int x) { return double(u0) + (double(x) + 0.5 - x0) * su; };
    auto vAt = [&](int y) { return double(v0) + (double(y) + 0.5 - y0) * sv; };
    // A sample position kept within one texel of the frame, so that it converts to int safely;
    // positions beyond that clamp to the frame's edge texels either way.
    auto keep = [](double p, int lo, int hi) { return std::clamp(p, double(lo) - 1.0, double(hi) + 1.0); };

    RectScratch& sc = g_scratch;
    for (auto* v : {&sc.i0, &sc.i1})
        if (v->size() < size_t(n))
            v->resize(size_t(n));
    for (auto* v : {&sc.w, &sc.row})
        if (v->size() < size_t(n))
            v->resize(size_t(n));
#if defined(__SSE2__)
    static const int32_t zeros[4] = {0, 0, 0, 0};
#endif
    int* i0 = sc.i0.data();
    int* i1 = sc.i1.data();
    uint32_t* wu = sc.w.data();
    uint32_t* row = sc.row.data();
    for (int i = 0; i < n; ++i) {
        if (filter) {
            const double fu = keep(uAt(xs + i) - 0.5, bx0, bx1);
            const double iu = std::floor(fu);
            wu[i] = uint32_t((fu - iu) * 256.0);
            i0[i] = std::clamp(int(iu), bx0, bx1);
            i1[i] = std::clamp(int(iu) + 1, bx0, bx1);
        } else {
            i0[i] = std::clamp(int(std::floor(keep(uAt(xs + i), bx0, bx1))), bx0, bx1);
        }
    }
    const Tint k(tint);
    const uint32_t* texels = tex.pixels.data();
    const size_t tw = size_t(tex.width);
    for (int y = ys; y < ye; ++y) {
        uint32_t* d = t.pixels + size_t(y) * size_t(t.stride) + size_t(xs);
        if (filter) {
            const double fv = keep(vAt(y) - 0.5, by0, by1);
            const double iv = std::floor(fv);
            const uint32_t wv = uint32_t((fv - iv) * 256.0);
            const uint32_t* t0 = texels + size_t(std::clamp(int(iv), by0, by1)) * tw;
            const uint32_t* t1 = texels + size_t(std::clamp(int(iv) + 1, by0, by1)) * tw;
            int i = 0;
#if defined(__SSE2__)
            const __m128i wv16 = _mm_set1_epi16(short(wv));
            for (; i + 4 <= n; i += 4) {
                __m128i wlo, whi;
                SpreadWeights(_mm_loadu_si128(reinterpret_cast<const __m128i*>(wu + i)), wlo, whi);
                const __m128i top = Lerp4(Gather4(t0, zeros, i0 + i), Gather4(t0, zeros, i1 + i), wlo, whi);
                const __m128i bottom =
                    Lerp4(Gather4(t1, zeros, i0 + i), Gather4(t1, zeros, i1 + i), wlo, whi);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), Lerp4(top, bottom, wv16, wv16));
            }
#endif
            for (; i < n; ++i)
                row[i] = Lerp(Lerp(t0[i0[i]], t0[i1[i]], wu[i]), Lerp(t1[i0[i]], t1[i1[i]], wu[i]), wv);
        } else {
            const uint32_t* t0 =
                texels + size_t(std::clamp(int(std::floor(keep(vAt(y), by0, by1))), by0, by1)) * tw;
            for (int i = 0; i < n; ++i)
                row[i] = t0[i0[i]];
        }
        BlendRow(d, row, n, k, blend);
    }
}

void Blit(Target& t, const Texture& tex, const Rect& srcIn, int dx, int dy, Color tint, BlendMode blend) {
    Rect src = srcIn;
    // Clip the source to the texture, then the destination to the clip rectangle.
    if (src.x < 0) {
        dx -= src.x;
        src.width += src.x;
        src.x = 0;
    }
    if (src.y < 0) {
        dy -= src.y;
        src.height += src.y;
        src.y = 0;
    }
    src.width = std::min(src.width, tex.width - src.x);
    src.height = std::min(src.height, tex.height - src.y);
    const Rect& c = t.clip;
    if (dx < c.x) {
        src.x += c.x - dx;
        src.width -= c.x - dx;
        dx = c.x;
    }
    if (dy < c.y) {
        src.y += c.y - dy;
        src.height -= c.y - dy;
        dy = c.y;
    }
    src.width = std::min(src.width, c.x + c.width - dx);
    src.height = std::min(src.height, c.y + c.height - dy);
    if (src.width <= 0 || src.height <= 0 || tint.a == 0)
        return;
    const Tint k(tint);
    const bool copy = tex.opaque && blend == BlendMode::Normal && k.white && k.a == 255;
    for (int row = 0; row < src.height; ++row) {
        const uint32_t* s = tex.pixels.data() + size_t(src.y + row) * size_t(tex.width) + size_t(src.x);
        uint32_t* d = t.pixels + size_t(dy + row) * size_t(t.stride) + size_t(dx);
        if (copy)
            std::memcpy(d, s, size_t(src.width) * sizeof(uint32_t));
        else
            BlendRow(d, s, src.width, k, blend);
    }
}

void DrawLine(Target& t, float x0, float y0, float x1, float y1, Color c, BlendMode blend) {
    const uint32_t s = Premultiply(c.r, c.g, c.b, c.a);
    const float dx = x1 - x0, dy = y1 - y0;
    const int steps = int(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    const Rect& clip = t.clip;
    auto plot = [&](int x, int y) {
        if (x >= clip.x && y >= clip.y && x < clip.x + clip.width && y < clip.y + clip.height) {
            uint32_t& d = t.pixels[size_t(y) * size_t(t.stride) + size_t(x)];
            d = BlendPixel(s, d, blend);
        }
    };
    if (steps == 0) {
        plot(int(std::floor(x0)), int(std::floor(y0)));
        return;
    }
    // The last point is left out, so that connected segments do not blend their joints twice.
    for (int i = 0; i < steps; ++i) {
        float f = float(i) / float(steps);
        plot(int(std::floor(x0 + dx * f)), int(std::floor(y0 + dy * f)));
    }
}

} // namespace LLF::Raster

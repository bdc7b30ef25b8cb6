/*
 * Holds a 4-byte-per-pixel image and provides its edits: sized allocation checked against a
 * per-side and a total pixel limit, resizing, two-pass resampling, a separable blur, flips,
 * greyscale, alpha trimming, and clipped fills and copies. The editing methods take lock_, or
 * PairLock when a second canvas is involved, before touching pixels_, width_, height_ or format_.
 * The ones that change the picture size call OnSizeChanged once the new members are in place. Rows
 * are stored bottom-up: GetRow(y) gives picture row y and GetBufferRow(r) the r-th row in memory,
 * as Trim shows by writing picture row y at buffer row newH - 1 - y.
 */
#include "engine/graphics/Canvas.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace LLF {

namespace {

// The total-pixel limit CheckImageSize enforces; atomic, so SetMaxImagePixels may change it while
// other threads create canvases.
std::atomic<uint64_t> g_maxPixels{kDefaultMaxImagePixels};

// Both canvases' locks for a scope, in a deadlock-free order; one lock when they are the same.
class PairLock {
public:
    // For one canvas copied onto itself both references name one mutex, so b_ stays null and only
    // a single lock is taken instead of locking the same mutex twice.
    PairLock(Mutex& a, Mutex& b) : a_(a), b_(&a == &b ? nullptr : &b) {
        if (b_)
            std::lock(a_, *b_);
        else
            a_.lock();
    }
    ~PairLock() {
        a_.unlock();
        if (b_)
            b_->unlock();
    }
    PairLock(const PairLock&) = delete;
    PairLock& operator=(const PairLock&) = delete;

private:
    Mutex& a_;
    Mutex* b_;
};

// The clipped span [lo, hi) of `start .. start + length` inside [0, limit).
bool ClipSpan(int64_t start, int64_t length, int64_t limit, int64_t& lo, int64_t& hi) {
    // Example: start -3, length 10, limit 5 gives lo 0 and hi 5; start 6 gives lo 6 and hi 5, so
    // the result is false.
    lo = std::max<int64_t>(start, 0);
    hi = std::min<int64_t>(start + length, limit);
    return length > 0 && lo < hi;
}

// Lays the colour out as bytes r, g, b, a in memory, the canvas's pixel order on any host byte
// order, so FillPixels can store it as one 32-bit word.
inline uint32_t Pack(Color c) {
    uint32_t v;
    const uint8_t b[4] = {c.r, c.g, c.b, c.a};
    std::memcpy(&v, b, 4);
    return v;
}

// count is in pixels, not bytes; each pixel takes one 32-bit store.
inline void FillPixels(uint8_t* dst, size_t count, uint32_t value) {
    uint32_t* p = reinterpret_cast<uint32_t*>(dst);
    std::fill(p, p + count, value);
}

// Smallest power of two strictly greater than n (1 -> 2, 100 -> 128, 128 -> 256).
unsigned NextPowerOfTwoAbove(unsigned n) {
    unsigned p = 1;
    while (p <= n)
        p <<= 1;
    return p;
}

// One resampling pass along a line of `srcLen` pixels into `dstLen` pixels; steps are in bytes
// between neighbouring pixels of the line (negative for rows walked through a bottom-up buffer).
void ScaleLine(const uint8_t* src, ptrdiff_t srcStep, unsigned srcLen, uint8_t* dst, ptrdiff_t dstStep,
               unsigned dstLen) {
    // Each destination pixel is either a shrink mix or a nearest-neighbour pick, chosen by
    // comparing the two lengths.
    for (unsigned i = 0; i < dstLen; ++i) {
        uint8_t* d = dst + ptrdiff_t(i) * dstStep;
        if (srcLen > dstLen) {
            // Shrinking: the source pixels [begin, end) fall on this destination pixel; later ones
            // weigh more (each is mixed in at one half).
            unsigned begin = unsigned(uint64_t(i) * srcLen / dstLen);
            // Example: srcLen 10 into dstLen 4 gives source ranges [0,2), [2,5), [5,7) and [7,10).
            unsigned end = unsigned(uint64_t(i + 1) * srcLen / dstLen);
            const uint8_t* s = src + ptrdiff_t(begin) * srcStep;
            uint8_t v[4] = {s[0], s[1], s[2], s[3]};
            // With source values 100, 100, 200 the mix goes 100/2 + 100/2 = 100, then 100/2 +
            // 200/2 = 150; each halving truncates.
            for (unsigned j = begin + 1; j < end; ++j) {
                s = src + ptrdiff_t(j) * srcStep;
                for (int c = 0; c < 4; ++c)
                    v[c] = uint8_t(v[c] / 2 + s[c] / 2);
            }
            std::memcpy(d, v, 4);
        } else {
            // Enlarging or equal length: floor of the scaled index, so srcLen 2 into dstLen 5
            // picks source pixels 0, 0, 0, 1, 1.
            unsigned j = unsigned(uint64_t(i) * srcLen / dstLen);
            std::memcpy(d, src + ptrdiff_t(j) * srcStep, 4);
        }
    }
}

} // namespace

// Any other format gives 0, and byte sizes computed with it then come to zero.
unsigned BytesPerPixel(int format) {
    return format == IMGFORMAT_R8G8B8X8 || format == IMGFORMAT_R8G8B8A8 ? 4 : 0;
}

void SetMaxImagePixels(uint64_t pixels) {
    g_maxPixels = pixels;
}
uint64_t GetMaxImagePixels() {
    return g_maxPixels;
}

// The side limit is checked first, then width * height against the current g_maxPixels; error is
// written only when a check fails and the pointer is non-null.
bool CheckImageSize(uint64_t width, uint64_t height, WString* error) {
    if (width > kMaxImageSide || height > kMaxImageSide) {
        if (error)
            *error = WFormat("Image size %llu x %llu is too large (at most %u pixels a side).",
                             (unsigned long long)width, (unsigned long long)height, unsigned(kMaxImageSide));
        return false;
    }
    if (width * height > g_maxPixels) {
        if (error)
            *error = WFormat("Image size %llu x %llu is too large (at most %llu pixels).",
                             (unsigned long long)width, (unsigned long long)height,
                             (unsigned long long)g_maxPixels.load());
        return false;
    }
    return true;
}

// Create's boolean result is not kept; a rejected size is only logged by Allocate.
Canvas::Canvas(unsigned width, unsigned height, int format) {
    Create(width, height, format);
}

WString Canvas::Dump() const {
    const char* name = format_ == IMGFORMAT_R8G8B8X8   ? "IMGFORMAT_R8G8B8X8"
                       : format_ == IMGFORMAT_R8G8B8A8 ? "IMGFORMAT_R8G8B8A8"
                                                       : "Unknown format";
    return WFormat("Canvas: Width - %u Height - %u Format - %s", width_, height_, name);
}

// Shared by Create (zeroed) and CreateUninitialized. The buffer is replaced only when the byte
// size differs or none exists, so re-creating at the same byte size without zero keeps the old
// bytes.
bool Canvas::Allocate(unsigned width, unsigned height, int format, bool zero) {
    WString error;
    if (!CheckImageSize(width, height, &error)) {
        Log::GetInstance().PrintLine(u"Error: Canvas::Create failed. " + error);
        return false;
    }
    CanvasLock guard(lock_);
    size_t bytes = size_t(width) * height * BytesPerPixel(format);
    // GetByteSize still reflects the old size and format here, because the members are updated
    // only further down.
    if (bytes != GetByteSize() || !pixels_)
        pixels_ = bytes ? std::make_unique_for_overwrite<uint8_t[]>(bytes) : nullptr;
    if (zero && bytes)
        std::memset(pixels_.get(), 0, bytes);
    // Compared before the members are overwritten, so OnSizeChanged fires only for a real change
    // in dimensions.
    bool sizeChanged = width != width_ || height != height_;
    width_ = width;
    height_ = height;
    format_ = format;
    if (sizeChanged)
        OnSizeChanged();
    return true;
}

bool Canvas::Create(unsigned width, unsigned height, int format) {
    return Allocate(width, height, format, true);
}

bool Canvas::CreateUninitialized(unsigned width, unsigned height, int format) {
    return Allocate(width, height, format, false);
}

bool Canvas::CopyFrom(const Canvas& other) {
    if (&other == this)
        return true;
    // Both locks stay held through Allocate and the copy, so the source cannot change size between
    // the two.
    PairLock guard(lock_, other.lock_);
    // Left uninitialised because the memcpy below overwrites every byte.
    if (!Allocate(other.width_, other.height_, other.format_, false))
        return false;
    if (size_t n = GetByteSize())
        std::memcpy(pixels_.get(), other.pixels_.get(), n);
    return true;
}

// Only relabels between the two 4-byte formats; the pixel bytes stay as they are. Any other change
// reaches LLF_THROW.
bool Canvas::ChangeFormat(int format) {
    CanvasLock guard(lock_);
    if (format == format_)
        return true;
    if (KnownFormat() && BytesPerPixel(format)) {
        format_ = format; // the fourth byte becomes (or stops being) alpha
        return true;
    }
    LLF_THROW(0, u"ChangeFormat feature is not implemented yet!", u"Canvas::ChangeFormat");
}

// Keeps the first min(old, new) bytes as they lie in memory and zeroes the rest, without re-laying
// rows: 4x2 to 2x4 keeps all 32 bytes, but rows now split every 8 bytes instead of 16. The format
// is unchanged.
bool Canvas::Resize(unsigned width, unsigned height) {
    CanvasLock guard(lock_);
    WString error;
    if (!CheckImageSize(width, height, &error)) {
        Log::GetInstance().PrintLine(u"Error: Canvas::Resize failed. " + error);
        return false;
    }
    size_t oldBytes = GetByteSize();
    size_t bytes = size_t(width) * height * BytesPerPixel(format_);
    if (bytes != oldBytes) {
        auto fresh = bytes ? std::make_unique_for_overwrite<uint8_t[]>(bytes) : nullptr;
        size_t keep = std::min(bytes, oldBytes);
        if (keep)
            std::memcpy(fresh.get(), pixels_.get(), keep);
        if (bytes > keep)
            std::memset(fresh.get() + keep, 0, bytes - keep);
        pixels_ = std::move(fresh);
    }
    bool sizeChanged = width != width_ || height != height_;
    width_ = width;
    height_ = height;
    if (sizeChanged)
        OnSizeChanged();
    return true;
}

// Resamples separably with ScaleLine: each buffer row into temp at the new width, then each column
// of temp into a fresh buffer at the new height.
bool Canvas::Scale(unsigned width, unsigned height) {
    CanvasLock guard(lock_);
    if (!KnownFormat())
        return false;
    if (width == width_ && height == height_)
        return true;
    WString error;
    if (!CheckImageSize(width, height, &error)) {
        Log::GetInstance().PrintLine(u"Error: Canvas::Scale failed. " + error);
        return false;
    }
    // Any zero side leaves nothing to sample, so Allocate gives a zeroed canvas of the requested
    // size.
    if (width_ == 0 || height_ == 0 || width == 0 || height == 0) {
        // Nothing to resample: the result is a blank canvas of the new size.
        return Allocate(width, height, format_, true);
    }
    const ptrdiff_t newStride = ptrdiff_t(width) * 4;
    // Horizontal pass: every row, old width -> new width. Rows keep their buffer order.
    std::vector<uint8_t> temp(size_t(newStride) * height_);
    for (unsigned r = 0; r < height_; ++r)
        ScaleLine(GetBufferRow(r), 4, width_, temp.data() + r * newStride, 4, width);
    // Vertical pass along picture rows (top-based), walking the bottom-up buffers backwards.
    auto out = std::make_unique_for_overwrite<uint8_t[]>(size_t(newStride) * height);
    // Both pointers start at the last buffer row, which holds picture row 0; a step of -newStride
    // moves down the picture.
    const uint8_t* srcTop = temp.data() + ptrdiff_t(height_ - 1) * newStride;
    uint8_t* dstTop = out.get() + ptrdiff_t(height - 1) * newStride;
    for (unsigned x = 0; x < width; ++x)
        ScaleLine(srcTop + x * 4, -newStride, height_, dstTop + x * 4, -newStride, height);
    pixels_ = std::move(out);
    width_ = width;
    height_ = height;
    // Called unconditionally, since the equal-size case already returned above.
    OnSizeChanged();
    return true;
}

// Copies the first (red) byte of each mask pixel into this canvas's alpha byte and relabels the
// format as having alpha. Both buffers share one row order, so pixel index i matches. The sizes
// must be equal, and the mask's own alpha is not used.
bool Canvas::SetAlphaFromMask(const Canvas& mask) {
    PairLock guard(lock_, mask.lock_);
    if (!KnownFormat() || !mask.KnownFormat() || mask.width_ != width_ || mask.height_ != height_)
        return false;
    format_ = IMGFORMAT_R8G8B8A8;
    const size_t n = size_t(width_) * height_;
    uint8_t* p = pixels_.get();
    const uint8_t* m = mask.pixels_.get();
    for (size_t i = 0; i < n; ++i)
        p[i * 4 + 3] = m[i * 4];
    return true;
}

bool Canvas::Blur(int radius) {
    CanvasLock guard(lock_);
    if (!KnownFormat())
        return false;
    const int size = 2 * radius + 1;
    // A radius of 32 or more makes size exceed the 64-entry kernel, so the call returns true
    // without blurring.
    if (radius <= 0 || size > 64 || width_ == 0 || height_ == 0)
        return true; // nothing to do; over-wide kernels are ignored
    int kernel[64];
    // Weights are squares of a triangle: radius 2 gives 1, 4, 9, 4, 1.
    for (int i = 0; i < size; ++i) {
        int w = radius + 1 - std::abs(i - radius);
        kernel[i] = w * w;
    }
    // Multiplication tables: table[i][v] = kernel[i] * v.
    std::vector<int> table(size_t(size) * 256);
    // Replaces a multiply per tap and channel with a table lookup indexed by tap and byte value.
    for (int i = 0; i < size; ++i)
        for (int v = 0; v < 256; ++v)
            table[size_t(i) * 256 + v] = kernel[i] * v;

    // One pass along lines; pixels outside the picture are left out of both sums.
    auto pass = [&](const uint8_t* src, uint8_t* dst, unsigned lines, unsigned length, size_t lineStep,
                    size_t pixelStep) {
        for (unsigned l = 0; l < lines; ++l) {
            const uint8_t* s = src + l * lineStep;
            uint8_t* d = dst + l * lineStep;
            for (unsigned i = 0; i < length; ++i) {
                int sum[4] = {0, 0, 0, 0};
                int weight = 0;
                // Near an edge the window is cut and weight sums only the taps used, so the
                // average is renormalised: at i = 0 with radius 2 the weights are 9, 4, 1, divided
                // by 14.
                int first = std::max(0, int(i) - radius);
                int last = std::min(int(length) - 1, int(i) + radius);
                for (int j = first; j <= last; ++j) {
                    int k = j - int(i) + radius;
                    const int* t = &table[size_t(k) * 256];
                    const uint8_t* p = s + size_t(j) * pixelStep;
                    // All four bytes are blurred, alpha included.
                    sum[0] += t[p[0]];
                    sum[1] += t[p[1]];
                    sum[2] += t[p[2]];
                    sum[3] += t[p[3]];
                    weight += kernel[k];
                }
                uint8_t* q = d + size_t(i) * pixelStep;
                for (int c = 0; c < 4; ++c)
                    q[c] = uint8_t(sum[c] / weight);
            }
        }
    };
    const size_t stride = GetStride();
    std::vector<uint8_t> temp(GetByteSize());
    // Rows go into temp, then columns go from temp back into pixels_, so one scratch buffer is
    // enough; the kernel is symmetric, so the bottom-up row order does not matter.
    pass(pixels_.get(), temp.data(), height_, width_, stride, 4); // along rows
    pass(temp.data(), pixels_.get(), width_, height_, 4, stride); // along columns
    return true;
}

// Reverses each row as 32-bit words, so the four bytes of each pixel stay together.
bool Canvas::FlipHorizontal() {
    CanvasLock guard(lock_);
    if (!KnownFormat())
        return false;
    for (unsigned r = 0; r < height_; ++r) {
        uint32_t* row = reinterpret_cast<uint32_t*>(GetBufferRow(r));
        std::reverse(row, row + width_);
    }
    return true;
}

bool Canvas::FlipVertical() {
    CanvasLock guard(lock_);
    if (!KnownFormat())
        return false;
    const size_t stride = GetStride();
    // With height 0, b starts at 0, so the loop does not run and no row is addressed; a middle row
    // of an odd height stays in place.
    for (unsigned a = 0, b = height_ ? height_ - 1 : 0; a < b; ++a, --b)
        std::swap_ranges(GetBufferRow(a), GetBufferRow(a) + stride, GetBufferRow(b));
    return true;
}

// Alpha is left alone. Example: 200, 100, 50 gives 60 + 59 + 5.5 = 124.5, truncated to 124.
bool Canvas::Grayscale() {
    CanvasLock guard(lock_);
    if (!KnownFormat())
        return false;
    const size_t n = size_t(width_) * height_;
    uint8_t* p = pixels_.get();
    for (size_t i = 0; i < n; ++i, p += 4) {
        uint8_t grey = uint8_t(0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]);
        p[0] = p[1] = p[2] = grey;
    }
    return true;
}

// Finds the bounding box of the pixels with non-zero alpha, scanning each picture row from both
// ends, and replaces the canvas with that box at its top-left. When powerOfTwo is set, each side
// is padded with zeros up to the next power of two strictly above it, so a side of 64 becomes 128.
// area reports the box in the old picture coordinates.
bool Canvas::Trim(Rect& area, bool powerOfTwo) {
    CanvasLock guard(lock_);
    area = Rect();
    if (!KnownFormat())
        return false;
    // Starts as an inverted box, so if no pixel qualifies it stays with left >= right.
    unsigned left = width_, right = 0, top = height_, bottom = 0; // right/bottom exclusive
    for (unsigned y = 0; y < height_; ++y) {
        const uint8_t* row = GetRow(y);
        unsigned first = width_, last = 0;
        for (unsigned x = 0; x < width_; ++x) {
            if (row[x * 4 + 3]) {
                first = x;
                break;
            }
        }
        if (first == width_)
            continue;
        // Walks x from width_ - 1 down to first, which is known to qualify, so the scan always
        // finds a last.
        for (unsigned x = width_; x-- > first;) {
            if (row[x * 4 + 3]) {
                last = x;
                break;
            }
        }
        left = std::min(left, first);
        right = std::max(right, last + 1);
        top = std::min(top, y);
        // Rows are visited in increasing y, so the latest qualifying row sets bottom.
        bottom = y + 1;
    }
    if (left >= right || top >= bottom)
        return false; // no pixel with alpha: nothing to keep, the canvas stays as it is
    const unsigned w = right - left, h = bottom - top;
    const unsigned newW = powerOfTwo ? NextPowerOfTwoAbove(w) : w;
    const unsigned newH = powerOfTwo ? NextPowerOfTwoAbove(h) : h;
    WString error;
    if (!CheckImageSize(newW, newH, &error)) {
        Log::GetInstance().PrintLine(u"Error: Canvas::Trim failed. " + error);
        return false;
    }
    const size_t newStride = size_t(newW) * 4;
    // Value-initialised to zeros, so any padding is transparent black.
    auto out = std::make_unique<uint8_t[]>(newStride * newH); // zeroed
    for (unsigned y = 0; y < h; ++y)
        std::memcpy(out.get() + size_t(newH - 1 - y) * newStride, GetRow(top + y) + size_t(left) * 4,
                    size_t(w) * 4);
    pixels_ = std::move(out);
    width_ = newW;
    height_ = newH;
    OnSizeChanged();
    area = Rect(int(left), int(top), int(w), int(h));
    return true;
}

// Out of range, or an unknown format, gives (0, 0, 0, 0), the same as a real transparent black
// pixel.
Color Canvas::GetPixel(int x, int y) const {
    CanvasLock guard(lock_);
    if (!KnownFormat() || x < 0 || y < 0 || unsigned(x) >= width_ || unsigned(y) >= height_)
        return Color(0, 0, 0, 0);
    const uint8_t* p = GetRow(unsigned(y)) + size_t(x) * 4;
    return Color(p[0], p[1], p[2], p[3]);
}

void Canvas::SetPixel(int x, int y, Color color) {
    CanvasLock guard(lock_);
    if (!KnownFormat() || x < 0 || y < 0 || unsigned(x) >= width_ || unsigned(y) >= height_)
        return;
    uint8_t* p = GetRow(unsigned(y)) + size_t(x) * 4;
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

bool Canvas::Fill(Color color) {
    CanvasLock guard(lock_);
    if (!KnownFormat())
        return false;
    FillPixels(pixels_.get(), size_t(width_) * height_, Pack(color));
    return true;
}

bool Canvas::FillRect(const Rect& rect, Color color) {
    CanvasLock guard(lock_);
    if (!KnownFormat())
        return false;
    FillArea(rect.x, rect.y, rect.width, rect.height, Pack(color));
    return true;
}

// Draws a one-pixel outline: the top and bottom rows, then the side columns over only the rows
// between them, so no pixel is written twice. A rect one pixel high draws just its top row.
bool Canvas::DrawRect(const Rect& rect, Color color) {
    CanvasLock guard(lock_);
    if (!KnownFormat())
        return false;
    if (rect.width <= 0 || rect.height <= 0)
        return true;
    const uint32_t v = Pack(color);
    // Widened to 64 bits, so x + w - 1 and y + h - 1 cannot overflow int.
    const int64_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    FillArea(x, y, w, 1, v);
    if (h > 1)
        FillArea(x, y + h - 1, w, 1, v);
    if (h > 2) {
        FillArea(x, y + 1, 1, h - 2, v);
        if (w > 1)
            FillArea(x + w - 1, y + 1, 1, h - 2, v);
    }
    return true;
}

// Called with lock_ already held by FillRect and DrawRect; areas partly or wholly outside the
// canvas are clipped or skipped.
void Canvas::FillArea(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t value) {
    int64_t x0, x1, y0, y1;
    if (!ClipSpan(x, w, width_, x0, x1) || !ClipSpan(y, h, height_, y0, y1))
        return;
    for (int64_t r = y0; r < y1; ++r)
        FillPixels(GetRow(unsigned(r)) + x0 * 4, size_t(x1 - x0), value);
}

// Copies the dest-sized area whose top-left in source is srcPos; every pixel that would fall
// outside either canvas is skipped, and an empty result still returns true.
bool Canvas::CopyRect(const Rect& dest, const Canvas& source, Point srcPos) {
    PairLock guard(lock_, source.lock_);
    if (!KnownFormat() || !source.KnownFormat())
        return false;
    // Destination pixel x takes source pixel x + dx; clip to both canvases.
    const int64_t dx = int64_t(srcPos.x) - dest.x, dy = int64_t(srcPos.y) - dest.y;
    int64_t x0, x1, y0, y1;
    if (!ClipSpan(dest.x, dest.width, width_, x0, x1) || !ClipSpan(dest.y, dest.height, height_, y0, y1))
        return true;
    // Narrows to where x + dx lies inside the source: dest.x 0 and srcPos.x -3 give dx -3, so x0
    // becomes 3 and the first three destination columns are left untouched.
    x0 = std::max(x0, -dx);
    x1 = std::min(x1, int64_t(source.width_) - dx);
    y0 = std::max(y0, -dy);
    y1 = std::min(y1, int64_t(source.height_) - dy);
    if (x0 >= x1 || y0 >= y1)
        return true;
    const size_t rowBytes = size_t(x1 - x0) * 4;
    // Within one canvas the two areas may overlap, so the source rows are staged in a buffer
    // before any destination row is written.
    if (&source == this) {
        // Overlapping areas of one canvas: take the source area out first.
        std::vector<uint8_t> area(rowBytes * size_t(y1 - y0));
        for (int64_t y = y0; y < y1; ++y)
            std::memcpy(area.data() + size_t(y - y0) * rowBytes, GetRow(unsigned(y + dy)) + (x0 + dx) * 4,
                        rowBytes);
        for (int64_t y = y0; y < y1; ++y)
            std::memcpy(GetRow(unsigned(y)) + x0 * 4, area.data() + size_t(y - y0) * rowBytes, rowBytes);
        return true;
    }
    for (int64_t y = y0; y < y1; ++y)
        std::memcpy(GetRow(unsigned(y)) + x0 * 4, source.GetRow(unsigned(y + dy)) + (x0 + dx) * 4, rowBytes);
    return true;
}

} // namespace LLF

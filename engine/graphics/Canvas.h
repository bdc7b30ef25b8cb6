#pragma once
// A CPU-side picture: width, height, pixel format and one contiguous block of 32-bit pixels.
//
// Memory layout (relied on by the codecs and the render back-ends):
//   - every pixel is 4 bytes: red, green, blue, then alpha (format 1) or an ignored byte (format 0);
//   - rows are stored bottom-up: buffer row 0 is the bottom row of the picture;
//   - rows are packed: the stride is exactly width * 4 bytes, no padding, so the whole picture is
//     one block of width * height * 4 bytes starting at GetPixels();
//   - the pixel at (x, y), y counted from the top, starts at byte 4 * (x + (height - y - 1) * width).
// GetRow(y) gives a picture row (top-based), GetBufferRow(r) a buffer row (bottom-based).
//
// Every pixel operation takes the canvas lock for its whole duration. Code that works on
// GetPixels() directly (uploads, blits) takes it through Lock()/Unlock() or a CanvasLock.
#include "engine/core/Mutex.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace LLF {

enum ImageFormat : int {
    IMGFORMAT_R8G8B8X8 = 0, // red, green, blue, ignored byte
    IMGFORMAT_R8G8B8A8 = 1, // red, green, blue, alpha
};

// Bytes per pixel of a format: 4 for the two known formats, 0 for any other value.
unsigned BytesPerPixel(int format);

// The largest picture the engine accepts (from a file header or a Create call). Sizes are
// checked in 64 bits before anything is allocated. The pixel limit can be lowered (the fuzzers do).
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kDefaultMaxImagePixels = uint64_t(1) << 26; // 64 Mi pixels, 256 MiB
void SetMaxImagePixels(uint64_t pixels);
uint64_t GetMaxImagePixels();
// True when a width x height picture is acceptable; otherwise false with a reason in `error`
// (e.g. "Image size 70000 x 2 is too large (at most 16384 pixels a side)."). Zero sizes pass.
bool CheckImageSize(uint64_t width, uint64_t height, WString* error = nullptr);

class Canvas : public Object {
    LLF_OBJECT(Canvas, Object)
public:
    Canvas() = default;
    // A zero-filled canvas; an unacceptable size leaves it empty (see Create).
    Canvas(unsigned width, unsigned height, int format);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() override = default;

    // "Canvas: Width - 10 Height - 10 Format - IMGFORMAT_R8G8B8X8"
    WString Dump() const override;

    virtual int GetFormat() const { return format_; }
    virtual unsigned GetWidth() const { return width_; }
    virtual unsigned GetHeight() const { return height_; }
    virtual Point GetSize() const { return Point(int(width_), int(height_)); }

    // Sets size and format; the pixels are zero. False (canvas left unchanged, one error line)
    // for a size above the limits.
    virtual bool Create(unsigned width, unsigned height, int format);
    // Copies format, size and all pixels of another canvas.
    virtual bool CopyFrom(const Canvas& other);
    // Formats 0 <-> 1 only relabel the fourth byte; other conversions throw LLF::Exception code 0.
    virtual bool ChangeFormat(int format);
    // New size with the current format; bytes are kept in buffer order, new bytes are zero.
    virtual bool Resize(unsigned width, unsigned height);
    // Resamples the picture to the new size (shrinking mixes the covered pixels, enlarging
    // repeats them).
    virtual bool Scale(unsigned width, unsigned height);
    // Alpha of every pixel from the red byte of a mask of the same size; format 0 becomes 1.
    virtual bool SetAlphaFromMask(const Canvas& mask);
    // Weighted blur, weight (radius + 1 - d)^2 at distance d; kernels wider than 64 are ignored.
    virtual bool Blur(int radius);
    virtual bool FlipHorizontal();
    virtual bool FlipVertical();
    // grey = 0.3 red + 0.59 green + 0.11 blue (truncated); alpha unchanged.
    virtual bool Grayscale();
    // Cuts the canvas down to the smallest area holding every pixel with a non-zero alpha byte
    // and returns that area (x, y from the top-left, width, height). With powerOfTwo the canvas
    // becomes the next power of two strictly above each side, the area at its top-left and the
    // rest zero. A canvas without such a pixel is left alone: `area` is empty and the result false.
    virtual bool Trim(Rect& area, bool powerOfTwo);
    virtual uint8_t* GetPixels() { return pixels_.get(); }
    virtual const uint8_t* GetPixels() const { return pixels_.get(); }
    // The pixel's four bytes in memory order (red, green, blue, alpha/ignored). Outside the
    // canvas (or in an unknown format) GetPixel gives 0,0,0,0 and SetPixel does nothing.
    virtual Color GetPixel(int x, int y) const;
    virtual void SetPixel(int x, int y, Color color);
    virtual bool Lock() const { return lock_.Lock(); }
    virtual bool Unlock() const { return lock_.Unlock(); }
    virtual bool Fill(Color color);
    // Pixels with left <= x < right and top <= y < bottom, clipped to the canvas.
    virtual bool FillRect(const Rect& rect, Color color);
    // The outermost rows and columns of the rectangle, clipped to the canvas.
    virtual bool DrawRect(const Rect& rect, Color color);
    // Copies source pixel (srcPos.x + x - left, srcPos.y + y - top) to each pixel (x, y) of the
    // destination rectangle, unchanged; the copy is clipped to both canvases. The source may be
    // this canvas.
    virtual bool CopyRect(const Rect& dest, const Canvas& source, Point srcPos);

    // Fast access. The stride is always width * 4 bytes.
    size_t GetStride() const { return size_t(width_) * 4; }
    size_t GetByteSize() const { return size_t(width_) * height_ * BytesPerPixel(format_); }
    // Picture row y (0 = top). No range check.
    uint8_t* GetRow(unsigned y) { return pixels_.get() + size_t(height_ - 1 - y) * GetStride(); }
    const uint8_t* GetRow(unsigned y) const { return pixels_.get() + size_t(height_ - 1 - y) * GetStride(); }
    // Buffer row r (0 = bottom). No range check.
    uint8_t* GetBufferRow(unsigned r) { return pixels_.get() + size_t(r) * GetStride(); }
    const uint8_t* GetBufferRow(unsigned r) const { return pixels_.get() + size_t(r) * GetStride(); }
    Mutex& GetMutex() const { return lock_; }

    // Like Create, but leaves the pixel bytes undefined: for decoders that write every pixel.
    bool CreateUninitialized(unsigned width, unsigned height, int format);

protected:
    // Called after every change of width or height (Image keeps its frame grid in step).
    virtual void OnSizeChanged() {}

private:
    bool Allocate(unsigned width, unsigned height, int format, bool zero);
    void FillArea(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t value); // clipped, no lock
    bool KnownFormat() const { return BytesPerPixel(format_) != 0; }

    int format_ = IMGFORMAT_R8G8B8X8;
    unsigned width_ = 0;
    unsigned height_ = 0;
    std::unique_ptr<uint8_t[]> pixels_;
    mutable Mutex lock_;
};

// Holds a canvas's lock for a scope.
using CanvasLock = std::lock_guard<Mutex>;

} // namespace LLF

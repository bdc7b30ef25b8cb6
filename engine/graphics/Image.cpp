/*
 * Adds a sprite-sheet grid and a 2x detail picture to Canvas, and ties the picture to the render
 * back-end's record of it. OnSizeChanged derives the cell size from the size and the cells and
 * loops counts, and drops a detail that no longer measures kDetailFactor times the picture. The
 * frame-count setters change the grid under the canvas lock and then upload again. Each
 * pixel-changing override either repeats the change on the detail (flips, grayscale, blur) or
 * drops the detail before it calls Canvas. Update and the destructor reach the current render
 * system through RendersManager, and upload errors are logged rather than thrown.
 */
#include "engine/graphics/Image.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/RenderSystem.h"

#include <string>

namespace LLF {

// Virtual calls made while Canvas is being constructed reach Canvas's own version, so the grid is
// computed here: a 64x32 image with one cell and one loop gets 64x32 cells.
Image::Image(unsigned width, unsigned height, int format) : Canvas(width, height, format) {
    OnSizeChanged();
}

Image::~Image() {
    // The mark is read first: a back-end clears it only after it has set the render data.
    if (!IsUploadQueued() && !renderData_)
        return;
    // ReleaseImage is asked to free the render data and drop a queued upload. If it throws, the
    // warning is logged and the record is deleted below, so no exception leaves the destructor.
    try {
        if (IRenderSystem* render = RendersManager::GetInstance().GetCurrent()) {
            render->ReleaseImage(*this);
            return;
        }
    } catch (const std::exception& e) {
        Log::GetInstance().PrintLine("Warning: Exception caught while releasing an image: " +
                                     std::string(e.what()));
    }
    // No back-end left to ask: its objects are gone, only the record remains.
    delete renderData_;
    renderData_ = nullptr;
}

WString Image::Dump() const {
    return Canvas::Dump() + WFormat(". Cells: %u Loops count: %u", cells_, loops_);
}

// This is integer division: 100 pixels across with 3 cells gives cells 33 wide, and the last
// column belongs to no frame. FrameCount never returns 0, so the divisors set by the setters are
// never zero.
void Image::OnSizeChanged() {
    cellWidth_ = GetWidth() / cells_;
    cellHeight_ = GetHeight() / loops_;
    // A detail that no longer measures exactly kDetailFactor times the picture is dropped together
    // with its path, for example after a Resize or Scale.
    if (detail_ && (detail_->GetWidth() != GetWidth() * kDetailFactor ||
                    detail_->GetHeight() != GetHeight() * kDetailFactor)) {
        DropDetail();
    }
}

// The old detail is released first, so a rejected one leaves the image with none. An accepted
// detail takes this image's grid: a 64x32 image with 2 cells gives a 128x64 detail 2 cells of 64
// pixels.
bool Image::SetDetail(std::unique_ptr<Image> detail) {
    detail_.reset();
    if (!detail)
        return true;
    if (detail->GetWidth() != GetWidth() * kDetailFactor ||
        detail->GetHeight() != GetHeight() * kDetailFactor)
        return false;
    detail->cells_ = cells_;
    detail->loops_ = loops_;
    detail->OnSizeChanged();
    detail_ = std::move(detail);
    return true;
}

namespace {

// A frame count from a data file: 0, or more frames than the picture has pixels that way (frames
// with no pixels, which nothing could show or hit), is taken as 1 with a warning. An image with
// no pixels yet takes any count but 0.
unsigned FrameCount(unsigned count, unsigned pixels, const char* setter, const char* what,
                    const Image& image) {
    // On a 3-pixel-wide image, a count of 4 cells becomes 1. When the width is 0 (no pixels yet),
    // any non-zero count is kept.
    if (count != 0 && (pixels == 0 || count <= pixels))
        return count;
    Log::GetInstance().PrintLine(u"Warning: Image::" + FromUtf8(setter) + u" got " +
                                 FromUtf8(std::to_string(count)) + u" " + FromUtf8(what) + u"; 1 is used. " +
                                 image.Dump());
    return 1;
}

} // namespace

// The grid and the detail's grid are changed while the same canvas lock is held. Update runs only
// after the guard is released.
void Image::SetCells(unsigned count, bool skipUpload) {
    count = FrameCount(count, GetWidth(), "SetCells", "cells", *this);
    {
        CanvasLock guard(GetMutex());
        cells_ = count;
        OnSizeChanged();
        if (detail_) {
            detail_->cells_ = count;
            detail_->OnSizeChanged();
        }
    }
    if (!skipUpload)
        Update(0, 0, true);
}

// Works the same way as SetCells, checked against the height.
void Image::SetLoops(unsigned count, bool skipUpload) {
    count = FrameCount(count, GetHeight(), "SetLoops", "loops", *this);
    {
        CanvasLock guard(GetMutex());
        loops_ = count;
        OnSizeChanged();
        if (detail_) {
            detail_->loops_ = count;
            detail_->OnSizeChanged();
        }
    }
    if (!skipUpload)
        Update(0, 0, true);
}

bool Image::FlipHorizontal() {
    if (detail_)
        detail_->FlipHorizontal();
    return Canvas::FlipHorizontal();
}

bool Image::FlipVertical() {
    if (detail_)
        detail_->FlipVertical();
    return Canvas::FlipVertical();
}

bool Image::Grayscale() {
    if (detail_)
        detail_->Grayscale();
    return Canvas::Grayscale();
}

// The detail has kDetailFactor times the pixels, so its radius is doubled to blur the same area of
// the picture: radius 3 becomes 6 on the detail.
bool Image::Blur(int radius) {
    if (detail_)
        detail_->Blur(radius * int(kDetailFactor));
    return Canvas::Blur(radius);
}

bool Image::CopyFrom(const Canvas& other) {
    // These changes have no 2x counterpart, so the detail and its path are dropped before the
    // canvas changes. The picture is then drawn from its own pixels at every scale.
    DropDetail();
    return Canvas::CopyFrom(other);
}

bool Image::ChangeFormat(int format) {
    DropDetail();
    return Canvas::ChangeFormat(format);
}

bool Image::SetAlphaFromMask(const Canvas& mask) {
    DropDetail();
    return Canvas::SetAlphaFromMask(mask);
}

void Image::SetPixel(int x, int y, Color color) {
    DropDetail();
    Canvas::SetPixel(x, y, color);
}

bool Image::Fill(Color color) {
    DropDetail();
    return Canvas::Fill(color);
}

bool Image::FillRect(const Rect& rect, Color color) {
    DropDetail();
    return Canvas::FillRect(rect, color);
}

bool Image::DrawRect(const Rect& rect, Color color) {
    DropDetail();
    return Canvas::DrawRect(rect, color);
}

bool Image::CopyRect(const Rect& dest, const Canvas& source, Point srcPos) {
    DropDetail();
    return Canvas::CopyRect(dest, source, srcPos);
}

// The two position arguments are ignored and the whole image is handed over. With no current
// render system the result is false even with upload off. With one, upload off returns true
// without calling the back-end.
bool Image::Update(int, int, bool upload) {
    IRenderSystem* render = RendersManager::GetInstance().GetCurrent();
    if (!render)
        return false;
    if (!upload)
        return true;
    // The detail is uploaded first. Its result is not checked, so only this image's upload decides
    // the return value.
    if (detail_)
        detail_->Update(0, 0, true);
    // Upload failures are caught and logged here, so callers such as SetCells see only false.
    try {
        return render->UpdateImage(*this, nullptr);
    } catch (const Exception& e) {
        Log::GetInstance().PrintLine(u"Error: Image upload failed. " + e.GetDescription() + u" " + Dump());
    } catch (const std::exception& e) {
        Log::GetInstance().PrintLine("Error: Image upload failed. " + std::string(e.what()));
    }
    return false;
}

} // namespace LLF

#pragma once
// A canvas that is also a sprite sheet: a grid of equally sized frames, "cells" across and
// "loops" down, plus the render back-end's private copy of its pixels.
#include "engine/graphics/Canvas.h"

#include <atomic>

namespace LLF {

// Base of the per-image record a render back-end keeps (textures and the like). The back-end
// creates it in UpdateImage and frees it in ReleaseImage.
class ImageRenderData {
public:
    virtual ~ImageRenderData() = default;
};

class Image : public Canvas {
    LLF_OBJECT(Image, Canvas)
public:
    Image() = default;
    // A zero-filled image with one frame.
    Image(unsigned width, unsigned height, int format);
    // Asks the current render system to release the render data and to drop a queued upload.
    ~Image() override;

    // Canvas dump + ". Cells: " cells " Loops count: " loops
    WString Dump() const override;

    virtual unsigned GetCells() const { return cells_; }
    virtual unsigned GetLoops() const { return loops_; }
    virtual unsigned GetCellWidth() const { return cellWidth_; }
    virtual unsigned GetCellHeight() const { return cellHeight_; }
    // Frames across / down; 0, or more than the image has pixels that way, is taken as 1 with a
    // warning. Unless skipUpload the image is uploaded again (Update).
    virtual void SetCells(unsigned count, bool skipUpload = false);
    virtual void SetLoops(unsigned count, bool skipUpload = false);
    // Hands the image to the current render system, which creates its render data and, with
    // upload, copies the pixels. False when no render system is current (the back-end uploads
    // images without render data when it first draws them) or when the upload failed.
    virtual bool Update(int = 0, int = 0, bool upload = true);
    virtual ImageRenderData* GetRenderData() const { return renderData_; }
    virtual void SetRenderData(ImageRenderData* data) { renderData_ = data; }
    // Set by a back-end while the image waits in its upload queue: the destructor then asks the
    // back-end to release it even though it has no render data yet. A back-end that uploads a
    // queued image sets the render data before it clears the mark.
    void SetUploadQueued(bool queued) { uploadQueued_.store(queued); }
    bool IsUploadQueued() const { return uploadQueued_.load(); }

    // The frame (loop, cell) as a rectangle of the picture (top-left origin).
    Rect GetFrameRect(unsigned cell, unsigned loop) const {
        return Rect(int(cell * cellWidth_), int(loop * cellHeight_), int(cellWidth_), int(cellHeight_));
    }

protected:
    void OnSizeChanged() override;

private:
    ImageRenderData* renderData_ = nullptr;
    std::atomic<bool> uploadQueued_{false};
    unsigned cells_ = 1;
    unsigned loops_ = 1;
    unsigned cellWidth_ = 0;
    unsigned cellHeight_ = 0;
};

} // namespace LLF

#pragma once
// A canvas that is also a sprite sheet: a grid of equally sized frames, "cells" across and
// "loops" down, plus the render back-end's private copy of its pixels.
#include "engine/graphics/Canvas.h"

#include <atomic>
#include <memory>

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

    // 2x art: the same picture at kDetailFactor times the pixels each way, drawn in this one's
    // place at high output scales (ImagesManager::UseDetail). Frames, cells, loops and hit tests
    // stay in this image's pixels; the detail takes this image's cells and loops. A picture whose
    // size changes loses its detail; one whose pixels are changed in place should drop it.
    static constexpr unsigned kDetailFactor = 2;
    Image* GetDetail() const { return detail_.get(); }
    // Takes the detail when it is exactly kDetailFactor times this image's size (else false, and
    // the detail is dropped). Null drops the detail.
    bool SetDetail(std::unique_ptr<Image> detail);
    // Where the detail is loaded from (empty: the picture has none).
    const WString& GetDetailPath() const { return detailPath_; }
    void SetDetailPath(const WString& path) { detailPath_ = path; }

    // Changes that have a 2x counterpart are made to the detail too; any other change of the
    // pixels drops it (the picture is then drawn from its own pixels at every scale).
    bool FlipHorizontal() override;
    bool FlipVertical() override;
    bool Grayscale() override;
    bool Blur(int radius) override;
    bool CopyFrom(const Canvas& other) override;
    bool ChangeFormat(int format) override;
    bool SetAlphaFromMask(const Canvas& mask) override;
    void SetPixel(int x, int y, Color color) override;
    bool Fill(Color color) override;
    bool FillRect(const Rect& rect, Color color) override;
    bool DrawRect(const Rect& rect, Color color) override;
    bool CopyRect(const Rect& dest, const Canvas& source, Point srcPos) override;

    // The frame (loop, cell) as a rectangle of the picture (top-left origin).
    Rect GetFrameRect(unsigned cell, unsigned loop) const {
        return Rect(int(cell * cellWidth_), int(loop * cellHeight_), int(cellWidth_), int(cellHeight_));
    }

protected:
    void OnSizeChanged() override;

private:
    void DropDetail() {
        detail_.reset();
        detailPath_.clear();
    }
    ImageRenderData* renderData_ = nullptr;
    std::atomic<bool> uploadQueued_{false};
    unsigned cells_ = 1;
    unsigned loops_ = 1;
    unsigned cellWidth_ = 0;
    unsigned cellHeight_ = 0;
    std::unique_ptr<Image> detail_;
    WString detailPath_;
};

} // namespace LLF

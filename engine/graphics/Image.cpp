#include "engine/graphics/Image.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/RenderSystem.h"

namespace LLF {

Image::Image(unsigned width, unsigned height, int format) : Canvas(width, height, format) {
    OnSizeChanged();
}

Image::~Image() {
    // The mark is read first: a back-end clears it only after it has set the render data.
    if (!IsUploadQueued() && !renderData_)
        return;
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

void Image::OnSizeChanged() {
    cellWidth_ = GetWidth() / cells_;
    cellHeight_ = GetHeight() / loops_;
}

void Image::SetCells(unsigned count, bool skipUpload) {
    if (count == 0) {
        Log::GetInstance().PrintLine(u"Warning: Image::SetCells got 0 cells; 1 is used. " + Dump());
        count = 1;
    }
    {
        CanvasLock guard(GetMutex());
        cells_ = count;
        OnSizeChanged();
    }
    if (!skipUpload)
        Update(0, 0, true);
}

void Image::SetLoops(unsigned count, bool skipUpload) {
    if (count == 0) {
        Log::GetInstance().PrintLine(u"Warning: Image::SetLoops got 0 loops; 1 is used. " + Dump());
        count = 1;
    }
    {
        CanvasLock guard(GetMutex());
        loops_ = count;
        OnSizeChanged();
    }
    if (!skipUpload)
        Update(0, 0, true);
}

bool Image::Update(int, int, bool upload) {
    IRenderSystem* render = RendersManager::GetInstance().GetCurrent();
    if (!render)
        return false;
    if (!upload)
        return true;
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

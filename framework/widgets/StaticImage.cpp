/*
 * Draws its image as a control, and when the alpha pixel check is on, limits hits to the image's
 * non-transparent pixels, testing the sharper detail image where one exists.
 */
#include "framework/widgets/StaticImage.h"

#include "engine/graphics/Image.h"
#include "framework/core/PropertyTable.h"

namespace HLF {

using LLF::WString;

StaticImage::StaticImage() {
    SetTypeName(u"staticimage");
    SetOwner(this);
    // Drags that start on the picture are passed on to its parent.
    SetPassDragToParent(true);
}

WString StaticImage::Dump() const {
    return u"StaticImage: Name: " + GetName();
}

void StaticImage::Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) {
    if (!renderer || !IsDrawable())
        return;
    const DrawState state = MakeDrawState(parentState);
    if (IsRenderable()) {
        TransformScope scope(renderer, *this);
        DrawImage(renderer, state);
    }
    DrawChilds(renderer, state);
}

bool StaticImage::HitTest(LLF::Point local) const {
    // With the check off, every point in the control counts as a hit.
    if (!alphaPixelCheck_)
        return true;
    const LLF::Image* image = GetImage();
    // Points outside the image's pixel size miss, and so does every point when no image is set.
    if (!image || local.x < 0 || local.y < 0 || unsigned(local.x) >= image->GetWidth() ||
        unsigned(local.y) >= image->GetHeight())
        return false;
    // This format carries no alpha, so every pixel inside the bounds counts as a hit.
    if (image->GetFormat() == LLF::IMGFORMAT_R8G8B8X8)
        return true;
    // Drawn from 2x art, the point is tested on the pixels shown there: its block of the detail.
    if (const LLF::Image* detail = image->GetDetail()) {
        // For a factor of 2, point (3, 4) tests the detail pixels at x 6–7 and y 8–9, and it hits
        // when any of them has non-zero alpha.
        const int f = int(LLF::Image::kDetailFactor);
        for (int y = 0; y < f; ++y)
            for (int x = 0; x < f; ++x)
                if (detail->GetPixel(local.x * f + x, local.y * f + y).a != 0)
                    return true;
        return false;
    }
    return image->GetPixel(local.x, local.y).a != 0;
}

const PropertyTable<Control>& StaticImage::Properties() {
    const WString group = u"StaticImage properties";
    // Built once: the control's rows, the image rows, then the alpha check row bound to its field
    // and setter.
    static const PropertyTable<Control> table =
        PropertyTable<Control>(Control::Properties())
            .Part<StaticImage>(ImageProperty::Properties())
            .Rows<StaticImage>({ValueRow<StaticImage, bool>(u"doAlphaPixelCheck", group, u"Alpha pixel check",
                                                            &StaticImage::alphaPixelCheck_,
                                                            &StaticImage::SetAlphaPixelCheck)})
            .EditorGroups({group, ImageProperty::kGroup});
    return table;
}

} // namespace HLF

#include "framework/widgets/StaticImage.h"

#include "engine/graphics/Image.h"
#include "framework/core/PropertyTable.h"

namespace HLF {

using LLF::WString;

StaticImage::StaticImage() {
    SetTypeName(u"staticimage");
    SetOwner(this);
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
    if (!alphaPixelCheck_)
        return true;
    const LLF::Image* image = GetImage();
    if (!image || local.x < 0 || local.y < 0 || unsigned(local.x) >= image->GetWidth() ||
        unsigned(local.y) >= image->GetHeight())
        return false;
    return image->GetFormat() == LLF::IMGFORMAT_R8G8B8X8 || image->GetPixel(local.x, local.y).a != 0;
}

const PropertyTable<Control>& StaticImage::Properties() {
    const WString group = u"StaticImage properties";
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

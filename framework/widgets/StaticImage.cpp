#include "framework/widgets/StaticImage.h"

#include "engine/graphics/Image.h"
#include "engine/xml/Conversions.h"
#include "engine/xml/XmlDoc.h"

#include <memory>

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

bool StaticImage::LoadFromXml(LLF::XmlElement* element) {
    if (!element)
        return false;
    // The style may set the alpha check too.
    ApplyStyle(element);
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"doAlphaPixelCheck"))
        SetAlphaPixelCheck(a->GetBool());
    bool ok = Control::LoadFromXml(element);
    ok = LoadImageProperty(element) && ok;
    return ok;
}

LLF::XmlElement* StaticImage::SaveToXml(LLF::XmlElement* parent) const {
    LLF::XmlElement* e = Control::SaveToXml(parent);
    if (!e)
        return nullptr;
    const std::unique_ptr<Control> created(CreateDefault());
    const StaticImage* def = dynamic_cast<const StaticImage*>(created.get());
    SaveImageProperty(e, def);
    if (alphaPixelCheck_ != (def ? def->alphaPixelCheck_ : false))
        e->AddAttribute(u"doAlphaPixelCheck", alphaPixelCheck_);
    return e;
}

EditorProperties StaticImage::GetEditorProperties() {
    EditorProperties out{EditorPropertyGroup{u"StaticImage properties",
                                             {{u"Alpha pixel check", LLF::ToString(alphaPixelCheck_)}}}};
    for (auto& group : ImageProperty::GetEditorProperties())
        out.push_back(std::move(group));
    for (auto& group : Control::GetEditorProperties())
        out.push_back(std::move(group));
    return out;
}

bool StaticImage::SetEditorProperty(const WString& group, const WString& property, const WString& value) {
    if (group == u"StaticImage properties") {
        if (property != u"Alpha pixel check")
            return false;
        SetAlphaPixelCheck(LLF::ToBool(value));
        return true;
    }
    if (group == ImageProperty::group_.title)
        return ImageProperty::SetEditorProperty(property, value);
    return Control::SetEditorProperty(group, property, value);
}

} // namespace HLF

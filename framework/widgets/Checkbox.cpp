#include "framework/widgets/Checkbox.h"

#include "engine/graphics/Image.h"
#include "engine/xml/Conversions.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/GameServices.h"

#include <memory>

namespace HLF {

using LLF::WString;

Checkbox::Checkbox() {
    SetTypeName(u"checkbox");
    Control::SetSize(LLF::Point(100, 20));
    SetAlignment(ALIGN_LEFT | ALIGN_VCENTER);
    SetBoxAlignment(ALIGN_LEFT);
    Relayout();
}

Checkbox::Checkbox(const WString& name, const WString& text) : Checkbox() {
    SetName(name);
    SetText(text);
}

WString Checkbox::Dump() const {
    return u"Checkbox: Name: " + GetName();
}

void Checkbox::Click() {
    if (!IsActive())
        return;
    SetChecked(!checked_);
    Button::Click();
}

void Checkbox::SetChecked(bool checked) {
    checked_ = checked;
    SetImageLoop(checked ? 1 : 0);
}

void Checkbox::SetBoxAlignment(int alignment) {
    boxAlignment_ = alignment;
    const LLF::Image* image = GetImage();
    const int cellWidth = image ? int(image->GetCellWidth()) : 0;
    if (alignment & ALIGN_RIGHT) {
        SetImagePermanentOffset(image ? LLF::PointF(float(GetSize().x - cellWidth), 0) : LLF::PointF());
        SetTextPermanentOffset(LLF::PointF());
    } else {
        SetImagePermanentOffset(LLF::PointF());
        SetTextPermanentOffset(LLF::PointF(float(cellWidth + 5), 0));
    }
}

bool Checkbox::SetImage(LLF::Image* image) {
    const LLF::Point size = GetSize();
    const bool ok = Button::SetImage(image);
    SetSize(size);
    SetBoxAlignment(boxAlignment_);
    return ok;
}

void Checkbox::Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) {
    // An image without the checked loop shows its first loop rather than nothing.
    LLF::DrawParams& params = GetDrawParams();
    const int loop = params.loop;
    if (const LLF::Image* image = GetImage(); image && (loop < 0 || unsigned(loop) >= image->GetLoops()))
        params.loop = 0;
    Button::Draw(renderer, parentState);
    params.loop = loop;
}

bool Checkbox::ProcessMessage(const LLF::Message& msg) {
    if (GameServices().IsInputMessage(msg) && !IsActive())
        return true;
    return Button::ProcessMessage(msg);
}

bool Checkbox::LoadFromXml(LLF::XmlElement* element) {
    if (!element)
        return false;
    const bool ok = Button::LoadFromXml(element);
    int alignment = boxAlignment_;
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"boxAlignment"))
        alignment = a->GetInt();
    // The offsets follow the box alignment and the loop follows the checked state.
    SetBoxAlignment(alignment);
    SetChecked(checked_);
    return ok;
}

LLF::XmlElement* Checkbox::SaveToXml(LLF::XmlElement* parent) const {
    LLF::XmlElement* e = Button::SaveToXml(parent);
    if (!e)
        return nullptr;
    // Derived from the state and the box alignment: not saved.
    e->RemoveAttribute(u"imageLoop");
    e->RemoveAttribute(u"imagePermanentOffset");
    e->RemoveAttribute(u"textPermanentOffset");
    if (const LLF::Image* image = GetImage(); image && image->GetCells() == 4)
        e->RemoveAttribute(u"imageCell");
    if (boxAlignment_ != ALIGN_LEFT)
        e->AddAttribute(u"boxAlignment", boxAlignment_);
    return e;
}

EditorProperties Checkbox::GetEditorProperties() {
    EditorProperties out{{u"Checkbox properties", {{u"Box alignment", LLF::ToString(boxAlignment_)}}}};
    for (auto& group : Button::GetEditorProperties())
        out.push_back(std::move(group));
    return out;
}

bool Checkbox::SetEditorProperty(const WString& group, const WString& property, const WString& value) {
    if (group == u"Checkbox properties") {
        if (property != u"Box alignment")
            return false;
        SetBoxAlignment(LLF::ToInt(value));
        return true;
    }
    return Button::SetEditorProperty(group, property, value);
}

} // namespace HLF

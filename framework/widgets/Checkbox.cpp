#include "framework/widgets/Checkbox.h"

#include "engine/graphics/Image.h"
#include "framework/core/GameServices.h"
#include "framework/core/PropertyTable.h"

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

const PropertyTable<Control>& Checkbox::Properties() {
    const WString group = u"Checkbox properties";
    // After the other attributes: the offsets follow the box alignment and the loop follows the
    // checked state.
    PropertyRow<Checkbox> apply;
    apply.load = [](Checkbox& c, LLF::XmlElement&) {
        c.SetBoxAlignment(c.boxAlignment_);
        c.SetChecked(c.checked_);
        return true;
    };
    static const PropertyTable<Control> table =
        PropertyTable<Control>(Button::Properties())
            .Rows<Checkbox>({ValueRow<Checkbox, int>(u"boxAlignment", group, u"Box alignment",
                                                     &Checkbox::boxAlignment_, &Checkbox::SetBoxAlignment),
                             apply})
            .Derived(u"imageLoop")
            .Derived(u"imagePermanentOffset")
            .Derived(u"textPermanentOffset")
            .SaveOnlyIf<Checkbox>(
                u"imageCell",
                [](const Checkbox& c) { return !c.GetImage() || c.GetImage()->GetCells() != 4; })
            .EditorGroups({group});
    return table;
}

} // namespace HLF

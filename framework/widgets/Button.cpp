#include "framework/widgets/Button.h"

#include "engine/graphics/Image.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/GameServices.h"

#include <memory>

namespace HLF {

using LLF::WString;

Button::Button() {
    SetTypeName(u"button");
    ImageProperty::SetOwner(this);
    TextProperty::SetOwner(this);
    SoundProperty::SetOwner(this);
    ResetDefaults();
}

Button::Button(const WString& name, const WString& text) : Button() {
    SetName(name);
    SetText(text);
}

void Button::ResetDefaults() {
    SetAlignment(ALIGN_HCENTER | ALIGN_VCENTER);
    Control::SetSize(LLF::Point(100, 30));
    SetTextPressShift(LLF::PointF(1, 1));
    pressed_ = false;
    layout_.multiline = false;
    layout_.interval = 2;
    Relayout();
}

WString Button::Dump() const {
    return u"Button: Name: " + GetName() + u" Text: " + GetText();
}

void Button::SendNamed(int code) {
    Send(LLF::Message(this, code, 0, 0, 0, GetName()));
}

void Button::SetSize(LLF::Point size) {
    Control::SetSize(size);
    Relayout();
}

void Button::SetEnabled(bool enabled) {
    if (!enabled) {
        if (IsMouseOver() || pressed_)
            OnMouseLeave();
        SetImageCell(BUTTON_CELL_DISABLED);
        Control::SetEnabled(false);
        return;
    }
    const bool wasEnabled = IsEnabled();
    Control::SetEnabled(true);
    // Disabling made the button leave; the game still has the pointer over it, so it enters again.
    if (!wasEnabled && !IsMouseOver() && IsActive() && GameServices().GetMouseOverControl() == this)
        Control::OnMouseEnter();
    if (pressed_)
        SetImageCell(BUTTON_CELL_PRESSED); // already enabled and held down: stays pressed
    else
        SetImageCell(IsMouseOver() ? BUTTON_CELL_MOUSEOVER : BUTTON_CELL_NORMAL);
}

void Button::Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) {
    if (!renderer || !IsDrawable())
        return;
    const DrawState state = MakeDrawState(parentState);
    if (IsRenderable()) {
        TransformScope scope(renderer, *this);
        // A state the image has no cell for shows the normal cell rather than nothing.
        LLF::DrawParams& params = GetDrawParams();
        const int cell = params.cell;
        if (const LLF::Image* image = GetImage(); image && (cell < 0 || unsigned(cell) >= image->GetCells()))
            params.cell = BUTTON_CELL_NORMAL;
        DrawImage(renderer, state);
        params.cell = cell;
        DrawTextLayout(*this, layout_, renderer, state);
    }
    DrawChilds(renderer, state);
}

void Button::OnMouseEnter() {
    if (!IsActive())
        return;
    PlaySound(u"soundMouseEnter");
    SetImageCell(BUTTON_CELL_MOUSEOVER);
    Control::OnMouseEnter();
}

void Button::OnMouseLeave() {
    if (!IsActive())
        return;
    SetImageCell(BUTTON_CELL_NORMAL);
    pressed_ = false;
    Control::OnMouseLeave();
}

void Button::OnMouseDown(const LLF::Message& msg) {
    if (!IsActive())
        return;
    pressed_ = true;
    SetImageCell(BUTTON_CELL_PRESSED);
    SendNamed(BUTTON_MSG_PRESSED);
    Control::OnMouseDown(msg);
}

void Button::OnMouseUp(const LLF::Message& msg) {
    if (!IsActive())
        return;
    const bool wasPressed = pressed_;
    pressed_ = false;
    Control::OnMouseUp(msg);
    if (!wasPressed)
        return;
    SetImageCell(BUTTON_CELL_MOUSEOVER);
    SendNamed(BUTTON_MSG_RELEASED);
    Click();
}

void Button::OnDragBegin(LLF::Point mouse) {
    if (!IsActive())
        return;
    pressed_ = false;
    SetImageCell(IsMouseOver() ? BUTTON_CELL_MOUSEOVER : BUTTON_CELL_NORMAL);
    Control::OnDragBegin(mouse);
}

void Button::Click() {
    if (!IsActive())
        return;
    PlaySound(u"soundName");
    SendNamed(BUTTON_MSG_CLICKED);
}

bool Button::LoadFromXml(LLF::XmlElement* element) {
    if (!element)
        return false;
    bool ok = Control::LoadFromXml(element);
    ok = LoadImageProperty(element) && ok;
    ok = LoadTextProperty(element) && ok;
    ok = LoadSoundProperty(element) && ok;
    LoadTextLayout(element);
    return ok;
}

LLF::XmlElement* Button::SaveToXml(LLF::XmlElement* parent) const {
    LLF::XmlElement* e = Control::SaveToXml(parent);
    if (!e)
        return nullptr;
    const std::unique_ptr<Control> created(CreateDefault());
    const Button* def = dynamic_cast<const Button*>(created.get());
    const Button fallback;
    if (!def)
        def = &fallback;
    SaveImageProperty(e, def);
    SaveTextProperty(e, def);
    SaveSoundProperty(e);
    SaveTextLayout(e, layout_, def->layout_);
    // The button drives the cell of a four-state image itself.
    if (const LLF::Image* image = GetImage(); image && image->GetLoops() == 1 && image->GetCells() == 4) {
        e->RemoveAttribute(u"imageLoop");
        e->RemoveAttribute(u"imageCell");
    }
    return e;
}

EditorProperties Button::GetEditorProperties() {
    EditorProperties out{TextLayoutEditorGroup(u"Button properties", layout_)};
    for (auto& group : ImageProperty::GetEditorProperties())
        out.push_back(std::move(group));
    for (auto& group : TextEditorGroups())
        out.push_back(std::move(group));
    for (auto& group : SoundProperty::GetEditorProperties())
        out.push_back(std::move(group));
    for (auto& group : Control::GetEditorProperties())
        out.push_back(std::move(group));
    return out;
}

bool Button::SetEditorProperty(const WString& group, const WString& property, const WString& value) {
    if (group == u"Button properties")
        return SetTextLayoutProperty(property, value);
    if (group == ImageProperty::group_.title)
        return ImageProperty::SetEditorProperty(property, value);
    if (group == TextProperty::group_.title)
        return TextProperty::SetEditorProperty(property, value);
    if (group == SoundProperty::group_.title)
        return SoundProperty::SetEditorProperty(property, value);
    return Control::SetEditorProperty(group, property, value);
}

} // namespace HLF

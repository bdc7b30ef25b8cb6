/*
 * Implements a push button whose image cell follows its state (normal, mouse-over, pressed,
 * disabled) and which sends Pressed, Released and Clicked messages carrying its name. The mouse
 * handlers set pressed_ and the cell before passing the event on to Control. A click needs a
 * mouse-up that follows a press on the button, and starting a drag cancels the press. SetEnabled
 * takes the button out of the hover state or back into it, and Draw substitutes the normal cell
 * when the image lacks the current one.
 */
#include "framework/widgets/Button.h"

#include "engine/graphics/Image.h"
#include "framework/core/GameServices.h"
#include "framework/core/PropertyTable.h"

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

// Relayout comes last, so the text layout uses the size, alignment and interval just set.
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

void Button::SendNamed(ButtonMsg code) {
    // Puts the button's name in the message's text, with the numbers 0.
    Send(LLF::Message(this, code, 0, 0, 0, GetName()));
}

void Button::SetSize(LLF::Point size) {
    // Relayout after resizing re-fits the text to the new bounds.
    Control::SetSize(size);
    Relayout();
}

void Button::SetEnabled(bool enabled) {
    if (!enabled) {
        // Leaving happens while the button is still enabled, because OnMouseLeave checks IsActive.
        // It resets pressed_ and the hover, and then the disabled cell replaces the normal cell it
        // set.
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
        // The cell is saved and restored around DrawImage, so the fallback affects only this draw.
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
    SendNamed(ButtonMsg::Pressed);
    Control::OnMouseDown(msg);
}

void Button::OnMouseUp(const LLF::Message& msg) {
    if (!IsActive())
        return;
    // pressed_ is cleared before Control handles the event, and only the release of a press that
    // began on this button sends Released and calls Click.
    const bool wasPressed = pressed_;
    pressed_ = false;
    Control::OnMouseUp(msg);
    if (!wasPressed)
        return;
    SetImageCell(BUTTON_CELL_MOUSEOVER);
    SendNamed(ButtonMsg::Released);
    Click();
}

void Button::OnDragBegin(LLF::Point mouse) {
    if (!IsActive())
        return;
    // Starting a drag cancels the press, so the later mouse-up sends no click.
    pressed_ = false;
    SetImageCell(IsMouseOver() ? BUTTON_CELL_MOUSEOVER : BUTTON_CELL_NORMAL);
    Control::OnDragBegin(mouse);
}

void Button::Click() {
    // Can also be called from code; an inactive button neither plays the sound nor sends Clicked.
    if (!IsActive())
        return;
    PlaySound(u"soundName");
    SendNamed(ButtonMsg::Clicked);
}

const PropertyTable<Control>& Button::Properties() {
    const WString group = u"Button properties";
    // The button drives the cell of a four-state image itself.
    const auto ownFrame = [](const Button& b) {
        const LLF::Image* image = b.GetImage();
        // imageLoop and imageCell are saved only when the image is missing or is not a
        // single-loop, four-cell image.
        return !image || image->GetLoops() != 1 || image->GetCells() != 4;
    };
    static const PropertyTable<Control> table =
        PropertyTable<Control>(Control::Properties())
            .Part<Button>(ImageProperty::Properties())
            .Part<Button>(TextProperty::Properties())
            .Part<Button>(SoundProperty::Properties())
            .Part<Button>(LayoutProperties(group))
            .SaveOnlyIf<Button>(u"imageLoop", ownFrame)
            .SaveOnlyIf<Button>(u"imageCell", ownFrame)
            .EditorGroups({group, ImageProperty::kGroup, TextProperty::kGroup, SoundProperty::kGroup});
    return table;
}

} // namespace HLF

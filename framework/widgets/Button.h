#pragma once
// An image with text that reacts to hover, press and release and announces clicks. The button
// shows its state through the image's cell: a button image is one loop of four cells, normal,
// pressed, mouse over and disabled (an image with fewer cells shows cell 0 for the missing ones).
//
// XML element "button": the control, image, text and sound attributes, then "multiline" and
// "interval" as for the label. Defaults: 100 x 30, text centred (alignment 18), text press
// shift (1, 1).
//
// Messages (text = the button's name): ButtonMsg::Pressed on mouse down; on the mouse up that
// follows, the control's mouse-up message, ButtonMsg::Released, then ButtonMsg::Clicked. Leaving
// the button or starting a drag with the mouse held cancels the click. Sounds: "soundMouseEnter"
// on enter, "soundName" on click.
#include "framework/core/Control.h"
#include "framework/core/ImageProperty.h"
#include "framework/core/SoundProperty.h"
#include "framework/widgets/WrappedText.h"

namespace HLF {

enum class ButtonMsg {
    Pressed = 10,
    Released = 11,
    Clicked = 12,
};
// The former unscoped names of these codes, kept for code that has not moved to ButtonMsg yet.
enum ButtonMessage {
    BUTTON_MSG_PRESSED = int(ButtonMsg::Pressed),
    BUTTON_MSG_RELEASED = int(ButtonMsg::Released),
    BUTTON_MSG_CLICKED = int(ButtonMsg::Clicked),
};

enum ButtonCell {
    BUTTON_CELL_NORMAL = 0,
    BUTTON_CELL_PRESSED = 1,
    BUTTON_CELL_MOUSEOVER = 2,
    BUTTON_CELL_DISABLED = 3,
};

class Button : public Control, public ImageProperty, public WrappedTextProperty, public SoundProperty {
public:
    bool IsKindOf(std::string_view className) const override {
        return className == "Button" || Control::IsKindOf(className) || ImageProperty::IsKindOf(className) ||
               TextProperty::IsKindOf(className) || SoundProperty::IsKindOf(className);
    }

    Button();
    Button(const LLF::WString& name, const LLF::WString& text);

    // "Button: Name: " + name + " Text: " + display text.
    LLF::WString Dump() const override;
    bool IsPressed() const override { return pressed_; }
    using Control::SetSize;
    // Resizes, then lays the text out again (a new image resizes the button).
    void SetSize(LLF::Point size) override;
    // Disabling leaves the button first (when the mouse is over it) and shows the disabled cell;
    // enabling shows the mouse-over cell when the pointer is over the button, else the normal one.
    void SetEnabled(bool enabled) override;
    void Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseDown(const LLF::Message& msg) override;
    void OnMouseUp(const LLF::Message& msg) override;
    void OnDragBegin(LLF::Point mouse) override;
    // The control, image, text and sound attributes, then "multiline" and "interval"; the frame
    // of a four-state image (one loop, four cells) is the button's own and not saved. Editor:
    // "Button properties" (Multiline, Interval), then the image, text and sound groups.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();
    using Control::GetEditorProperties;
    using Control::SetEditorProperty;
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<Button>(); }

    // When active: plays "soundName" and sends ButtonMsg::Clicked. Code may call it to click.
    virtual void Click();
    // 100 x 30, alignment 18, press shift (1, 1), not pressed, single-line, interval 2.
    virtual void ResetDefaults();

private:
    void SendNamed(ButtonMsg code);

    // The button keeps its own pressed flag: a drag clears it without the control's mouse-leave.
    bool pressed_ = false;
};

} // namespace HLF

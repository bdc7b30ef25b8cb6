#pragma once
// One or more lines of text. Single-line text is drawn as set; multiline text is wrapped into
// lines that fit the label's width (see TextLayout.h), `interval` pixels apart.
//
// XML element "label": the control, sound and text attributes, then "multiline" (bool) and
// "interval" (int, 2). Messages (text = the label's name): LabelMsg::Clicked on a mouse up that
// follows a mouse down on the label, with the "soundName" sound.
#include "framework/core/Control.h"
#include "framework/core/SoundProperty.h"
#include "framework/widgets/WrappedText.h"

namespace HLF {

// Also the codes of the hyper-label (HyperLabelMsg).
enum class LabelMsg {
    Clicked = 10,
};
// The former unscoped names of these codes, kept for code that has not moved to LabelMsg yet.
enum LabelMessage {
    LABEL_MSG_CLICKED = int(LabelMsg::Clicked),
};

class Label : public Control, public WrappedTextProperty, public SoundProperty {
public:
    bool IsKindOf(std::string_view className) const override {
        return className == "Label" || Control::IsKindOf(className) || TextProperty::IsKindOf(className) ||
               SoundProperty::IsKindOf(className);
    }

    Label();
    // Sets the text the way SetText does.
    Label(const LLF::WString& name, const LLF::WString& text);

    // "Label: Name: " + name + " Text: " + display text.
    LLF::WString Dump() const override;
    using Control::SetSize;
    // Resizes, then lays the text out again.
    void SetSize(LLF::Point size) override;
    void Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) override;
    void OnMouseUp(const LLF::Message& msg) override;
    // Editor: "Label properties" (Multiline, Interval), then the text and sound groups.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();
    using Control::GetEditorProperties;
    using Control::SetEditorProperty;
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<Label>(); }
};

} // namespace HLF

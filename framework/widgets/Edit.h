#pragma once
// A one-line text entry. Keys are taken while the pointer is over the edit ("editing") or always
// when "active always" is set; the typed characters must be in the allowed set, and the text can
// be limited to a number of characters and to the edit's width. A blinking caret marks the
// insertion point.
//
// XML element "edit": the control attributes, "allowedChars" (a character-set name, see
// CharSets.h; a space is always allowed with it), "maxLength", "activeAlways", then the text and
// image attributes. Defaults: 100 x 30, letters, digits, '.', '!' and space, no limits.
//
// Messages: EditMsg::TextChanged (text the edit's text) after every key press the edit takes,
// also one that changed nothing.
#include "engine/core/Timer.h"
#include "framework/core/Control.h"
#include "framework/core/ImageProperty.h"
#include "framework/core/TextProperty.h"

namespace HLF {

enum class EditMsg {
    TextChanged = 10,
};
// The former unscoped names of these codes, kept for code that has not moved to EditMsg yet.
enum EditMessage {
    EDIT_MSG_TEXT_CHANGED = int(EditMsg::TextChanged),
};

class Edit : public Control, public TextProperty, public ImageProperty {
public:
    bool IsKindOf(std::string_view className) const override {
        return className == "Edit" || Control::IsKindOf(className) || TextProperty::IsKindOf(className) ||
               ImageProperty::IsKindOf(className);
    }

    Edit();
    // The caret goes after the text.
    Edit(const LLF::WString& name, const LLF::WString& text);

    // "Edit: Name: " + name + " Text: " + text.
    LLF::WString Dump() const override;
    // The background, the text, then the caret.
    void Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) override;
    // KeyDown while editing or active always edits the text; input is ignored (and reported
    // handled) while the edit is not active.
    bool ProcessMessage(const LLF::Message& msg) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // Editor: "Edit properties" (Allowed chars, Max length, Active always), then the text, image
    // and control groups.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();
    using Control::GetEditorProperties;
    using Control::SetEditorProperty;
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<Edit>(); }
    // Replaces the text; the caret goes after it.
    void SetText(const LLF::WString& text) override;

    virtual const LLF::WString& GetAllowedChars() const { return allowedChars_; }
    virtual bool IsEditing() const { return editing_; }
    virtual bool IsActiveAlways() const { return activeAlways_; }
    virtual int GetMaxLength() const { return maxLength_; }
    virtual uint32_t GetBlinkPeriod() const { return blinkPeriod_; }
    // Then ValidateText.
    virtual void SetAllowedChars(const LLF::WString& chars);
    virtual void SetEditing(bool editing);
    virtual void SetActiveAlways(bool active);
    virtual void SetLimitToWidth(bool limit);
    // -1 for no limit.
    virtual void SetMaxLength(int length);
    virtual void SetBlinkPeriod(uint32_t ms);
    virtual void NotifyChanged();
    // The caret at the text's top-left `textPos`, in the first half of each blink period.
    virtual void DrawCaret(LLF::IRenderSystem* renderer, LLF::PointF textPos);
    // Drops characters that are not allowed, then cuts the text to the width (when limited) and
    // to the maximum length; the caret stays inside the text.
    virtual void ValidateText();

    bool IsLimitToWidth() const { return limitToWidth_; }
    uint32_t GetCaret() const { return caret_; }
    // Where the text is drawn (its top-left corner, in the edit's pixels).
    LLF::PointF GetTextPosition() const;

private:
    void HandleKey(const LLF::Message& msg);
    bool Fits(const LLF::WString& text) const;
    int TextWidth(const LLF::WString& text) const;
    void UpdateBlinkTimer();
    // Replaces the text without moving the caret.
    void StoreText(const LLF::WString& text);

    bool editing_ = false;
    bool activeAlways_ = false;
    LLF::WString allowedChars_;
    // The character-set name the allowed characters came from (saved instead of the set).
    LLF::WString allowedCharsName_;
    bool limitToWidth_ = false;
    int maxLength_ = -1;
    uint32_t caret_ = 0;
    LLF::Timer blinkTimer_;
    uint32_t blinkElapsed_ = 0;
    uint32_t blinkPeriod_ = 1000;
};

} // namespace HLF

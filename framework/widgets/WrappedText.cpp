/*
 * Keeps a TextLayout beside the inherited text state. Each setter that changes the text, the font,
 * the multiline switch or the interval stores its value and then runs RelayoutText again at the
 * owner's width, so the lines and the height follow the latest settings.
 */
#include "framework/widgets/WrappedText.h"

#include "framework/core/Control.h"
#include "framework/core/PropertyTable.h"

namespace HLF {

using LLF::WString;

// The raw text must be stored before Relayout, which reads it and may replace the display text the
// base setter has just set.
void WrappedTextProperty::SetText(const WString& text) {
    layout_.rawText = text;
    TextProperty::SetText(text);
    Relayout();
}

// A refused font leaves the old font and its lines in place, so relayout happens only on success.
bool WrappedTextProperty::SetFontByName(const WString& name) {
    if (!TextProperty::SetFontByName(name))
        return false;
    Relayout();
    return true;
}

bool WrappedTextProperty::SetFont(LLF::Font* font) {
    if (!TextProperty::SetFont(font))
        return false;
    Relayout();
    return true;
}

int WrappedTextProperty::GetTextHeight() const {
    return TextLayoutHeight(*this, layout_);
}

void WrappedTextProperty::SetMultiline(bool multiline) {
    layout_.multiline = multiline;
    Relayout();
}

void WrappedTextProperty::SetInterval(int interval) {
    layout_.interval = interval;
    Relayout();
}

// Without an owner the width is 0, so multiline text wraps to one word per line.
void WrappedTextProperty::Relayout() {
    RelayoutText(*this, layout_, GetOwner() ? GetOwner()->GetSize().x : 0);
}

const WString& WrappedTextProperty::GetSourceText() const {
    return layout_.multiline ? layout_.rawText : GetText();
}

PropertyTable<WrappedTextProperty> WrappedTextProperty::LayoutProperties(const WString& group) {
    using Self = WrappedTextProperty;
    return PropertyTable<Self>({
        ValueRow<Self, bool>(u"multiline", group, u"Multiline", &Self::GetMultiline, &Self::SetMultiline),
        ValueRow<Self, int>(u"interval", group, u"Interval", &Self::GetInterval, &Self::SetInterval),
    });
}

} // namespace HLF

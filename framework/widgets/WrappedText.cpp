#include "framework/widgets/WrappedText.h"

#include "engine/xml/Conversions.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/Control.h"

namespace HLF {

using LLF::WString;

void WrappedTextProperty::SetText(const WString& text) {
    layout_.rawText = text;
    TextProperty::SetText(text);
    Relayout();
}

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

void WrappedTextProperty::Relayout() {
    RelayoutText(*this, layout_, GetOwner() ? GetOwner()->GetSize().x : 0);
}

void WrappedTextProperty::LoadTextLayout(LLF::XmlElement* element) {
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"multiline"))
        SetMultiline(a->GetBool());
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"interval"))
        SetInterval(a->GetInt());
}

EditorProperties WrappedTextProperty::TextEditorGroups() {
    EditorProperties groups = TextProperty::GetEditorProperties();
    if (layout_.multiline)
        for (auto& group : groups)
            for (auto& [name, value] : group.properties)
                if (name == u"Text")
                    value = layout_.rawText;
    return groups;
}

bool WrappedTextProperty::SetTextLayoutProperty(const WString& property, const WString& value) {
    if (property == u"Multiline")
        SetMultiline(LLF::ToBool(value));
    else if (property == u"Interval")
        SetInterval(LLF::ToInt(value));
    else
        return false;
    return true;
}

} // namespace HLF

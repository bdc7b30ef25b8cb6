#include "framework/widgets/Label.h"

#include "engine/xml/XmlDoc.h"

#include <memory>

namespace HLF {

using LLF::WString;

Label::Label() {
    SetTypeName(u"label");
    TextProperty::SetOwner(this);
    SoundProperty::SetOwner(this);
    SetPassDragToParent(true);
}

Label::Label(const WString& name, const WString& text) : Label() {
    SetName(name);
    SetText(text);
}

WString Label::Dump() const {
    return u"Label: Name: " + GetName() + u" Text: " + GetText();
}

void Label::SetSize(LLF::Point size) {
    Control::SetSize(size);
    Relayout();
}

void Label::Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) {
    if (!renderer || !IsDrawable())
        return;
    const DrawState state = MakeDrawState(parentState);
    if (IsRenderable()) {
        TransformScope scope(renderer, *this);
        DrawTextLayout(*this, layout_, renderer, state);
    }
    DrawChilds(renderer, state);
}

void Label::OnMouseUp(const LLF::Message& msg) {
    if (IsPressed() && IsActive()) {
        Send(LLF::Message(this, LABEL_MSG_CLICKED, 0, 0, 0, GetName()));
        PlaySound(u"soundName");
    }
    Control::OnMouseUp(msg);
}

bool Label::LoadFromXml(LLF::XmlElement* element) {
    if (!element)
        return false;
    bool ok = Control::LoadFromXml(element);
    ok = LoadSoundProperty(element) && ok;
    ok = LoadTextProperty(element) && ok;
    LoadTextLayout(element);
    return ok;
}

LLF::XmlElement* Label::SaveToXml(LLF::XmlElement* parent) const {
    LLF::XmlElement* e = Control::SaveToXml(parent);
    if (!e)
        return nullptr;
    const std::unique_ptr<Control> created(CreateDefault());
    const Label* def = dynamic_cast<const Label*>(created.get());
    const Label fallback;
    if (!def)
        def = &fallback;
    SaveSoundProperty(e);
    SaveTextProperty(e, def);
    SaveTextLayout(e, layout_, def->layout_);
    return e;
}

EditorProperties Label::LabelEditorProperties(const WString& title) {
    EditorProperties out{TextLayoutEditorGroup(title, layout_)};
    for (auto& group : TextEditorGroups())
        out.push_back(std::move(group));
    for (auto& group : SoundProperty::GetEditorProperties())
        out.push_back(std::move(group));
    for (auto& group : Control::GetEditorProperties())
        out.push_back(std::move(group));
    return out;
}

EditorProperties Label::GetEditorProperties() {
    return LabelEditorProperties(u"Label properties");
}

bool Label::SetEditorProperty(const WString& group, const WString& property, const WString& value) {
    if (group == u"Label properties")
        return SetTextLayoutProperty(property, value);
    if (group == TextProperty::group_.title)
        return TextProperty::SetEditorProperty(property, value);
    if (group == SoundProperty::group_.title)
        return SoundProperty::SetEditorProperty(property, value);
    return Control::SetEditorProperty(group, property, value);
}

} // namespace HLF

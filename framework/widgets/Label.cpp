/*
 * Implements the label: the constructor makes this control the owner of its text and sound parts,
 * a resize lays the text out again, Draw renders the stored text layout inside the control's
 * transform and then the children, and a release that ends a press on an active label sends
 * Clicked with the label's name.
 */
#include "framework/widgets/Label.h"

#include "framework/core/PropertyTable.h"

namespace HLF {

using LLF::WString;

Label::Label() {
    SetTypeName(u"label");
    TextProperty::SetOwner(this);
    SoundProperty::SetOwner(this);
    // Drags on a label go to its parent.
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
    // The pressed check runs before the base mouse-up handler, which runs in every case.
    if (IsPressed() && IsActive()) {
        Send(LLF::Message(this, LabelMsg::Clicked, 0, 0, 0, GetName()));
        PlaySound(u"soundName");
    }
    Control::OnMouseUp(msg);
}

const PropertyTable<Control>& Label::Properties() {
    const WString group = u"Label properties";
    // Built once, on the first call.
    static const PropertyTable<Control> table =
        PropertyTable<Control>(Control::Properties())
            .Part<Label>(SoundProperty::Properties())
            .Part<Label>(TextProperty::Properties())
            .Part<Label>(LayoutProperties(group))
            .EditorGroups({group, TextProperty::kGroup, SoundProperty::kGroup});
    return table;
}

} // namespace HLF

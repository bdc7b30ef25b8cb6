#pragma once
// Mix-in bases that give a control an image, a text or a set of sounds, with their XML
// attributes, editor hooks and drawing. A widget derives from Control and from the properties it
// needs, sets itself as each property's owner (SetOwner(this)), and calls the property's load,
// save and draw operations from its own. Answer both chains in IsKindOf with
// LLF_OBJECT2(Widget, Control, ImageProperty), so that IsKindOf("ImageProperty") holds.
#include "framework/core/EditorProperties.h"

#include <string_view>

namespace HLF {

class Control;

class ControlProperty {
public:
    virtual ~ControlProperty() = default;
    virtual bool IsKindOf(std::string_view className) const { return className == "ControlProperty"; }
    // The property's editor group, filled on demand.
    virtual EditorProperties GetEditorProperties() {
        FillEditorProperties();
        return {group_};
    }
    virtual bool SetEditorProperty(const LLF::WString&, const LLF::WString&) { return true; }
    virtual void FillEditorProperties() { group_.properties.clear(); }
    virtual void SetOwner(Control* owner) { owner_ = owner; }
    virtual Control* GetOwner() const { return owner_; }

protected:
    EditorPropertyGroup group_;
    Control* owner_ = nullptr;
};

} // namespace HLF

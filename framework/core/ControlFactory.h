#pragma once
// Creates controls from XML elements by element name, with their children.
#include "engine/core/Singleton.h"
#include "framework/core/Control.h"
#include "framework/core/ObjectFactory.h"

namespace HLF {

class ControlFactory : public ObjectFactory<Control>, public LLF::Singleton<ControlFactory> {
    LLF_OBJECT(ControlFactory, ObjectFactory<Control>)
public:
    // Nothing for comments and for "vars", "effect" and "pages" elements. Otherwise the first
    // prototype (last to first) that creates the element; then every child element is created
    // in order and added with AddChild (children nothing creates are skipped); finally a control
    // whose IsValid is false is deleted and null returned.
    std::unique_ptr<Control> Create(LLF::XmlElement* element) override;
    // The first root element of the text, parsed as an XmlDocEx.
    std::unique_ptr<Control> CreateFromText(const LLF::WString& text);
    // The element at `elementPath` of the file (an empty path: the first root element).
    std::unique_ptr<Control> CreateFromFile(const LLF::WString& path, const LLF::WString& elementPath);
    // The first child element whose "name" is `name` under the element at `parentPath`.
    std::unique_ptr<Control> CreateFromFile(const LLF::WString& path, const LLF::WString& parentPath,
                                            const LLF::WString& name);

    // Gives the controls of `built`, made from the element at `elementPath` of the file (or from
    // its child called `name`), the texts the file gives them now, after a change of language
    // say: each element with a "text" sets the text of the control at the same place in `built`
    // (the element's own control for the top, else the child of the same "name" under its
    // parent's control). Nothing is created; texts the code writes are the code's to write again.
    // False when the file or the element is missing.
    bool RefreshTexts(Control& built, const LLF::WString& path, const LLF::WString& elementPath);
    bool RefreshTexts(Control& built, const LLF::WString& path, const LLF::WString& parentPath,
                      const LLF::WString& name);

private:
    friend class LLF::Singleton<ControlFactory>;
    ControlFactory() = default;
};

// Registers the framework core's prototypes ("control").
void RegisterControlPrototypes();

} // namespace HLF

#include "framework/core/ControlFactory.h"

#include "framework/core/XmlDocEx.h"

namespace HLF {

using LLF::WString;
using LLF::XmlElement;

Control* ControlFactory::Create(XmlElement* element) {
    if (!element || element->IsComment())
        return nullptr;
    const LLF::WStringView name = element->GetName();
    if (name == u"vars" || name == u"effect" || name == u"pages")
        return nullptr;
    Control* control = nullptr;
    for (size_t i = prototypes_.size(); i-- > 0 && !control;)
        control = prototypes_[i]->CreateFromXml(element);
    if (!control)
        return nullptr;
    for (XmlElement* childElement : element->Children())
        if (Control* child = Create(childElement))
            control->AddChild(child);
    if (!control->IsValid()) {
        Control::Dispose(control);
        return nullptr;
    }
    return control;
}

Control* ControlFactory::CreateFromText(const WString& text) {
    XmlDocEx doc;
    if (!doc.Parse(text))
        return nullptr;
    XmlElement* root = doc.GetFirstRootElement();
    return root ? Create(root) : nullptr;
}

Control* ControlFactory::CreateFromFile(const WString& path, const WString& elementPath) {
    XmlDocEx doc;
    if (!doc.Load(path))
        return nullptr;
    XmlElement* e = elementPath.empty() ? doc.GetFirstRootElement() : doc.GetRoot()->FindElement(elementPath);
    return e ? Create(e) : nullptr;
}

Control* ControlFactory::CreateFromFile(const WString& path, const WString& parentPath, const WString& name) {
    XmlDocEx doc;
    if (!doc.Load(path))
        return nullptr;
    XmlElement* parent = doc.GetRoot()->FindElement(parentPath);
    if (!parent)
        return nullptr;
    for (XmlElement* e : parent->Children()) {
        const LLF::XmlAttribute* n = e->FindAttribute(u"name");
        if (!e->IsComment() && n && n->GetValue() == name)
            return Create(e);
    }
    return nullptr;
}

void RegisterControlPrototypes() {
    ControlFactory::GetInstance().Register(new Control());
}

} // namespace HLF

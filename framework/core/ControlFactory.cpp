/*
 * Builds control trees from XML: Create asks the registered prototypes to make an element, then
 * creates and adds each child element recursively. The text and file entry points parse or load an
 * XmlDocEx local to the call, pick an element (first root, by path, or by "name" under a parent),
 * and pass it to Create. RefreshTexts loads the file again and walks that element's subtree beside
 * an already built control tree, copying "text" attributes into matching controls.
 */
#include "framework/core/ControlFactory.h"

#include "framework/core/TextProperty.h"
#include "framework/core/XmlDocEx.h"

#include <span>

namespace HLF {

using LLF::WString;
using LLF::XmlElement;

std::unique_ptr<Control> ControlFactory::Create(XmlElement* element) {
    if (!element || element->IsComment())
        return nullptr;
    const LLF::WStringView name = element->GetName();
    if (name == u"vars" || name == u"effect" || name == u"pages")
        return nullptr;
    std::unique_ptr<Control> control;
    // Walks from the last registered prototype down to the first and stops at the first non-null
    // result, so later registrations take precedence: with two prototypes, index 1 is tried before
    // index 0.
    for (size_t i = prototypes_.size(); i-- > 0 && !control;)
        control = prototypes_[i]->CreateFromXml(element);
    if (!control)
        return nullptr;
    // Children are created only after their parent control exists, in document order, so the
    // recursion goes as deep as the XML nests.
    for (XmlElement* childElement : element->Children())
        control->AddChild(Create(childElement));
    // Validity is judged after the children are added, so a control can require particular
    // children.
    if (!control->IsValid())
        return nullptr;
    return control;
}

std::unique_ptr<Control> ControlFactory::CreateFromText(const WString& text) {
    XmlDocEx doc;
    if (!doc.Parse(text))
        return nullptr;
    XmlElement* root = doc.GetFirstRootElement();
    return root ? Create(root) : nullptr;
}

std::unique_ptr<Control> ControlFactory::CreateFromFile(const WString& path, const WString& elementPath) {
    XmlDocEx doc;
    if (!doc.Load(path))
        return nullptr;
    // A non-empty path is resolved from the document root, not from the first root element.
    XmlElement* e = elementPath.empty() ? doc.GetFirstRootElement() : doc.GetRoot()->FindElement(elementPath);
    return e ? Create(e) : nullptr;
}

std::unique_ptr<Control> ControlFactory::CreateFromFile(const WString& path, const WString& parentPath,
                                                        const WString& name) {
    XmlDocEx doc;
    if (!doc.Load(path))
        return nullptr;
    XmlElement* parent = doc.GetRoot()->FindElement(parentPath);
    if (!parent)
        return nullptr;
    for (XmlElement* e : parent->Children()) {
        const LLF::XmlAttribute* n = e->FindAttribute(u"name");
        // Comment nodes never match, even with a "name" attribute; among duplicate names the first
        // wins.
        if (!e->IsComment() && n && n->GetValue() == name)
            return Create(e);
    }
    return nullptr;
}

namespace {

// Recursive. Only controls that are TextProperty take the text; a child element with no "name", or
// whose name FindChild does not find on the current control, is skipped with its whole subtree.
void CopyTexts(const XmlElement& element, Control& control) {
    if (const LLF::XmlAttribute* text = element.FindAttribute(u"text"))
        if (auto* property = dynamic_cast<TextProperty*>(&control))
            property->SetText(WString(text->GetValue()));
    for (const XmlElement* child : element.Children()) {
        const LLF::XmlAttribute* name = child->IsComment() ? nullptr : child->FindAttribute(u"name");
        if (Control* match = name ? control.FindChild(WString(name->GetValue())) : nullptr)
            CopyTexts(*child, *match);
    }
}

const XmlElement* NamedChild(const XmlElement* parent, const WString& name) {
    // A null parent (parentPath not found) iterates an empty span, so the result is null.
    for (const XmlElement* e : parent ? parent->Children() : std::span<XmlElement* const>()) {
        const LLF::XmlAttribute* n = e->FindAttribute(u"name");
        if (!e->IsComment() && n && n->GetValue() == name)
            return e;
    }
    return nullptr;
}

} // namespace

bool ControlFactory::RefreshTexts(Control& built, const WString& path, const WString& elementPath) {
    XmlDocEx doc;
    if (!doc.Load(path))
        return false;
    const XmlElement* e =
        elementPath.empty() ? doc.GetFirstRootElement() : doc.GetRoot()->FindElement(elementPath);
    if (!e)
        return false;
    CopyTexts(*e, built);
    return true;
}

bool ControlFactory::RefreshTexts(Control& built, const WString& path, const WString& parentPath,
                                  const WString& name) {
    XmlDocEx doc;
    if (!doc.Load(path))
        return false;
    const XmlElement* e = NamedChild(doc.GetRoot()->FindElement(parentPath), name);
    if (!e)
        return false;
    CopyTexts(*e, built);
    return true;
}

void RegisterControlPrototypes() {
    ControlFactory::GetInstance().Register(std::make_unique<Control>());
}

} // namespace HLF

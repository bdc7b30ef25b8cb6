#pragma once
// A list of owned prototypes, one per class, that turn XML elements into new objects. Each
// prototype decides from the element whether it can create it; prototypes are asked from the
// last registered to the first, so a later registration overrides an earlier one for the same
// element name (a game can replace a framework class this way).
//
// Modules register their prototypes from a registration function the game calls at start-up
// (RegisterControlPrototypes, RegisterModifierPrototypes, ...): no static initialisers, which a
// static library would drop.
#include "engine/core/Object.h"
#include "engine/xml/XmlDoc.h"

#include <memory>
#include <vector>

namespace HLF {

template <typename T> class ObjectFactory : public LLF::Object {
    LLF_OBJECT(ObjectFactory, LLF::Object)
public:
    ~ObjectFactory() override { Clear(); }

    // Deletes every prototype.
    virtual void Clear() { prototypes_.clear(); }
    // The first object a prototype (last to first) creates from the element; null for "vars"
    // or when no prototype knows the element.
    virtual std::unique_ptr<T> Create(LLF::XmlElement* element) {
        if (!element || element->IsComment() || element->GetName() == u"vars")
            return nullptr;
        for (size_t i = prototypes_.size(); i-- > 0;)
            if (std::unique_ptr<T> made{prototypes_[i]->CreateFromXml(element)})
                return made;
        return nullptr;
    }
    // Takes ownership and appends.
    void Register(std::unique_ptr<T> prototype) {
        if (prototype)
            prototypes_.push_back(std::move(prototype));
    }
    size_t GetPrototypesCount() const { return prototypes_.size(); }
    T* GetPrototype(size_t index) const {
        return index < prototypes_.size() ? prototypes_[index].get() : nullptr;
    }

protected:
    std::vector<std::unique_ptr<T>> prototypes_;
};

} // namespace HLF

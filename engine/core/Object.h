#pragma once
#include "engine/core/Types.h"

#include <string_view>

namespace LLF {

// Root of every engine and game class: a class-name membership test and a one-line description.
class Object {
public:
    virtual ~Object() = default;
    // True for the class's own short name and the names of all its bases up to "Object".
    virtual bool IsKindOf(std::string_view className) const { return className == "Object"; }
    virtual WString Dump() const { return u"Object dump!"; }
};

} // namespace LLF

// Declares IsKindOf for a class with one base: answers its own short name, then asks the base.
#define LLF_OBJECT(Name, Base)                                                                               \
public:                                                                                                      \
    bool IsKindOf(std::string_view className) const override {                                               \
        return className == #Name || Base::IsKindOf(className);                                              \
    }

// Same for a class with two bases: answers for both chains.
#define LLF_OBJECT2(Name, Base1, Base2)                                                                      \
public:                                                                                                      \
    bool IsKindOf(std::string_view className) const override {                                               \
        return className == #Name || Base1::IsKindOf(className) || Base2::IsKindOf(className);               \
    }

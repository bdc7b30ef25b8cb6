#pragma once
// What a control shows in the in-game editor's property list: groups of name/value texts.
#include "engine/core/Types.h"

#include <utility>
#include <vector>

namespace HLF {

struct EditorPropertyGroup {
    LLF::WString title;
    std::vector<std::pair<LLF::WString, LLF::WString>> properties;
};

using EditorProperties = std::vector<EditorPropertyGroup>;

} // namespace HLF

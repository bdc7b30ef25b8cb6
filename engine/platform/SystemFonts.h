#pragma once
// The fonts the system has installed, for tools that must draw text when the game ships no font.
#include "engine/core/Types.h"

namespace LLF {

// The file of the system's sans-serif TrueType font, as the system's font configuration matches
// it; empty when there is none.
WString OS_FindSystemSansFont();

} // namespace LLF

#pragma once
// Named character sets: the characters a font must contain or a text entry accepts.
//
//   "english_charset", "english_rich_charset", "german_charset", "german_rich_charset",
//   "spanish_charset", "spanish_rich_charset", "french_charset", "french_rich_charset",
//   "russian_charset", "russian_rich_charset", "russian_capital_charset"
//
// A name that starts with "file_" names a text file (the rest of the name) whose whole content
// is the set; any other name is itself the set of characters ("xyz" gives x, y and z).
#include "engine/core/Types.h"

namespace HLF {

// The characters of the named set (empty, with an error line, when a set file cannot be read).
LLF::WString GetCharset(const LLF::WString& name);

} // namespace HLF

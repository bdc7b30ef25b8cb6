#pragma once
// Conversions between the engine's UTF-16 strings and the narrow encodings used at the edges,
// and printf-style formatting that always uses the classic "C" locale.
#include "engine/core/Types.h"

#include <cstdarg>
#include <string>
#include <string_view>

namespace LLF {

// UTF-16 -> UTF-8. Surrogate pairs become one 4-byte sequence; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// UTF-8 -> UTF-16. Malformed bytes decode as U+FFFD; when `malformed` is given it is set to the
// number of replacements made. 4-byte sequences become surrogate pairs.
WString FromUtf8(std::string_view text, size_t* malformed = nullptr);

// Windows-1252 ("ANSI") <-> UTF-16. Characters that code page cannot hold are written as '?'.
WString FromCp1252(std::string_view bytes);
std::string ToCp1252(std::u16string_view text);

// Widens plain ASCII/UTF-8 text (literals, narrow API results).
inline WString W(std::string_view utf8) {
    return FromUtf8(utf8);
}

// printf-style formatting in the "C" locale, whatever the process locale is. %s takes UTF-8.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list args);
// Same, widened to UTF-16.
WString WFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace LLF

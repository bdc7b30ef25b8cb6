#pragma once
// Fast decoding of file bytes for the XML reader. Gives exactly what DecodeText (File.h) gives
// for the same bytes and encoding, with a quick path for runs of ASCII.
#include "engine/core/File.h"

namespace LLF {

// Decodes `size` bytes in one of the readable encodings (ANSI, UTF-8, UTF-16 BE/LE); false for the
// others. Malformed UTF-8 sequences become U+FFFD and are counted in `malformed`.
bool DecodeTextFast(const uint8_t* data, size_t size, TextEncoding encoding, WString& out,
                    size_t* malformed = nullptr);

} // namespace LLF

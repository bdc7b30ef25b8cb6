#pragma once
// One UTF-8 sequence at a time, for the decoders of the engine (strings and text files).
#include <cstddef>
#include <cstdint>

namespace LLF {

// Decodes the sequence that starts with the non-ASCII byte p[i] (i < n) into `c` and moves `i`
// past it. A malformed sequence (a stray byte, a truncated or overlong sequence, a surrogate, a
// value beyond U+10FFFF) gives U+FFFD and false, and `i` moves past its maximal invalid prefix.
inline bool DecodeUtf8Sequence(const uint8_t* p, size_t n, size_t& i, uint32_t& c) {
    const uint8_t b = p[i];
    size_t extra;
    uint32_t min;
    if ((b & 0xE0) == 0xC0) {
        extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, c = b & 0x07, min = 0x10000;
    } else {
        c = 0xFFFD;
        ++i;
        return false;
    }
    size_t m = 1;
    for (; m <= extra; ++m) {
        if (i + m >= n || (p[i + m] & 0xC0) != 0x80)
            break;
        c = (c << 6) | (p[i + m] & 0x3F);
    }
    if (m <= extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        c = 0xFFFD;
        i += m <= extra ? m : extra + 1;
        return false;
    }
    i += extra + 1;
    return true;
}

// Appends a code point as one UTF-16 unit or a surrogate pair; returns the units written.
inline size_t PutUtf16(uint32_t c, char16_t* out) {
    if (c < 0x10000) {
        out[0] = char16_t(c);
        return 1;
    }
    c -= 0x10000;
    out[0] = char16_t(0xD800 + (c >> 10));
    out[1] = char16_t(0xDC00 + (c & 0x3FF));
    return 2;
}

} // namespace LLF

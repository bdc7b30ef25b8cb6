/*
 * Converts between UTF-16 strings and UTF-8 or Windows-1252 bytes, and formats printf-style text
 * in the C locale. Both decoders widen ASCII runs in blocks through WidenAscii and fill the output
 * in kSlice-sized slices written straight into the string.
 */
#include "engine/core/Strings.h"

#include "engine/core/Utf8.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace LLF {

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A high surrogate without a following low one, or a stray low one, is replaced.
            c = 0xFFFD;
        }
        // The code point's range picks a 1-, 2-, 3- or 4-byte sequence.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

// Code points of bytes 0x80..0x9F in Windows-1252; the bytes the code page leaves undefined keep
// their C1 control code.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Long texts (whole files) are decoded slice by slice: each slice straight into the string while
// that part of it is still in the cache, so the text is written to memory once.
constexpr size_t kSlice = 8192;

// Widens a run of ASCII bytes sixteen (or eight) at a time; returns how many bytes were taken.
inline size_t WidenAscii(const uint8_t* p, size_t n, char16_t* d) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // Any byte with its top bit set stops the block, so the caller decodes that byte itself.
        if (_mm_movemask_epi8(v))
            break;
        // Interleaving with zero bytes turns each byte into a 16-bit unit, eight per store.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(v, zero));
        i += 16;
    }
#endif
    while (i + 8 <= n) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        if (v & 0x8080808080808080ULL)
            break;
        for (int k = 0; k < 8; ++k)
            d[i + k] = char16_t(p[i + k]);
        i += 8;
    }
    // The result is the index of the first non-ASCII byte, or n.
    while (i < n && p[i] < 0x80) {
        d[i] = char16_t(p[i]);
        ++i;
    }
    return i;
}

// Returns the UTF-16 units written; d needs room for n units.
size_t DecodeUtf8(const uint8_t* p, size_t n, char16_t* d, size_t& bad) {
    size_t i = 0, k = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            size_t run = WidenAscii(p + i, n - i, d + k);
            i += run;
            k += run;
            continue;
        }
        uint32_t c;
        // Each failed sequence adds one to bad; PutUtf16 writes c as one or two units.
        if (!DecodeUtf8Sequence(p, n, i, c))
            ++bad;
        k += PutUtf16(c, d + k);
    }
    return k;
}

} // namespace

WString FromUtf8(std::string_view text, size_t* malformed) {
    // Every byte gives at most one UTF-16 unit (a 4-byte sequence gives two); a slice ends on a
    // character boundary.
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    WString out;
    out.reserve(size);
    size_t bad = 0, i = 0;
    while (i < size) {
        size_t end = std::min(size, i + kSlice);
        if (end < size) {
            // Step back over continuation bytes; a lead byte starts the next slice.
            size_t back = end;
            // At most three continuation bytes are stepped over. Example: a lead at 8190 and
            // continuations at 8191 and 8192 move end back to 8190.
            while (back > i && end - back < 4 && (data[back] & 0xC0) == 0x80)
                --back;
            if (back > i && end - back < 4)
                end = back;
        }
        const size_t old = out.size();
        // The byte count is an upper bound on the units, and the string is shrunk to the units
        // actually written.
        out.resize(old + (end - i));
        out.resize(old + DecodeUtf8(data + i, end - i, out.data() + old, bad));
        i = end;
    }
    if (malformed)
        *malformed = bad;
    return out;
}

WString FromCp1252(std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    WString out;
    out.reserve(size);
    for (size_t i = 0; i < size;) {
        const size_t end = std::min(size, i + kSlice);
        // One unit per byte, so output and input share the same index.
        out.resize(end);
        char16_t* d = out.data();
        while (i < end) {
            i += WidenAscii(data + i, end - i, d + i);
            for (; i < end && data[i] >= 0x80; ++i)
                d[i] = data[i] < 0xA0 ? kCp1252High[data[i] - 0x80] : char16_t(data[i]);
        }
    }
    return out;
}

std::string ToCp1252(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // Each UTF-16 unit is mapped alone; anything not in the direct ranges is searched in the
        // table.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += char(c);
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k) {
            if (kCp1252High[k] == c) {
                mapped = char(0x80 + k);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

namespace {
locale_t ClassicLocale() {
    // Made once on first call and kept for the life of the process.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
    return loc;
}
} // namespace

std::string FormatV(const char* fmt, va_list args) {
    // uselocale changes only this thread's locale, so other threads are unaffected; the old one is
    // restored below.
    locale_t old = uselocale(ClassicLocale());
    char buf[512];
    va_list copy;
    // The first pass consumes the copy, leaving args untouched for the second pass.
    va_copy(copy, args);
    int n = vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    std::string out;
    // A negative count is a formatting error and gives an empty string.
    if (n < 0) {
        out.clear();
    } else if (size_t(n) < sizeof buf) {
        out.assign(buf, size_t(n));
    } else {
        // One extra byte for the terminator vsnprintf writes, trimmed off afterwards.
        out.resize(size_t(n) + 1);
        vsnprintf(out.data(), out.size(), fmt, args);
        out.resize(size_t(n));
    }
    uselocale(old);
    return out;
}

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = FormatV(fmt, args);
    va_end(args);
    return s;
}

WString WFormat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = FormatV(fmt, args);
    va_end(args);
    return FromUtf8(s);
}

} // namespace LLF

#include "engine/xml/TextDecode.h"
#include "engine/core/Utf8.h"

#include <algorithm>
#include <cstring>

namespace LLF {

namespace {

// Code points of bytes 0x80..0x9F in Windows-1252 (bytes the code page leaves undefined keep
// their C1 control code).
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Widens a run of ASCII bytes eight at a time; returns how many bytes were taken.
inline size_t WidenAscii(const uint8_t* p, size_t n, char16_t* d) {
    size_t i = 0;
    while (i + 8 <= n) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        if (v & 0x8080808080808080ULL)
            break;
        for (int k = 0; k < 8; ++k)
            d[i + k] = char16_t(p[i + k]);
        i += 8;
    }
    while (i < n && p[i] < 0x80) {
        d[i] = char16_t(p[i]);
        ++i;
    }
    return i;
}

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
        if (!DecodeUtf8Sequence(p, n, i, c))
            ++bad;
        k += PutUtf16(c, d + k);
    }
    return k;
}

} // namespace

// The output grows slice by slice: each slice is decoded straight into the string while that
// part of it is still in the cache, so the text is written to memory once.
constexpr size_t kSlice = 8192;

bool DecodeTextFast(const uint8_t* data, size_t size, TextEncoding encoding, WString& out,
                    size_t* malformed) {
    if (malformed)
        *malformed = 0;
    out.clear();
    switch (encoding) {
    case ENCODING_ANSI: {
        out.reserve(size);
        for (size_t i = 0; i < size;) {
            const size_t end = std::min(size, i + kSlice);
            out.resize(end);
            char16_t* d = out.data();
            while (i < end) {
                i += WidenAscii(data + i, end - i, d + i);
                for (; i < end && data[i] >= 0x80; ++i)
                    d[i] = data[i] < 0xA0 ? kCp1252High[data[i] - 0x80] : char16_t(data[i]);
            }
        }
        return true;
    }
    case ENCODING_UTF8: {
        // Every byte gives at most one UTF-16 unit (a 4-byte sequence gives two); a slice ends on
        // a character boundary.
        out.reserve(size);
        size_t bad = 0, i = 0;
        while (i < size) {
            size_t end = std::min(size, i + kSlice);
            if (end < size) {
                // Step back over continuation bytes; a lead byte starts the next slice.
                size_t back = end;
                while (back > i && end - back < 4 && (data[back] & 0xC0) == 0x80)
                    --back;
                if (back > i && end - back < 4)
                    end = back;
            }
            const size_t old = out.size();
            out.resize(old + (end - i));
            out.resize(old + DecodeUtf8(data + i, end - i, out.data() + old, bad));
            i = end;
        }
        if (malformed)
            *malformed = bad;
        return true;
    }
    case ENCODING_UTF16BE:
    case ENCODING_UTF16LE: {
        const size_t n = size / 2;
        const bool le = encoding == ENCODING_UTF16LE;
        out.reserve(n);
        for (size_t i = 0; i < n;) {
            const size_t end = std::min(n, i + kSlice);
            out.resize(end);
            char16_t* d = out.data();
            for (; i < end; ++i) {
                const uint8_t a = data[2 * i], b = data[2 * i + 1];
                d[i] = le ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
            }
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace LLF

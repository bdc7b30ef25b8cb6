/*
 * Converts integers, floating-point numbers, booleans, points, colours and rectangles to UTF-16
 * text and back, and also maps case, trims text and splits paths. Integer parsing goes through
 * ScanInteger, which yields a sign and a magnitude saturated at the unsigned 64-bit maximum, and
 * then SaturateSigned, which clamps that magnitude to the target type. Floating-point parsing
 * copies the numeric prefix into a narrow buffer with ScanFloat and converts it with
 * std::from_chars, which ignores the process locale. Writing goes through AppendUnsignedDigits and
 * std::to_chars. Composite values are split at commas by FindCommas and Between, and each part is
 * parsed on its own.
 */
#include "engine/xml/Conversions.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <wctype.h>

namespace LLF {

namespace {

// Space plus the range tab to carriage return (tab, line feed, vertical tab, form feed, carriage
// return), which is the white-space set of the classic "C" locale.
bool IsSpace(WChar c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}
bool IsDigit(WChar c) {
    return c >= u'0' && c <= u'9';
}

// Position of the first non-white-space character.
size_t SkipSpace(WStringView t, size_t i) {
    while (i < t.size() && IsSpace(t[i]))
        ++i;
    return i;
}

// Reads an optionally signed decimal integer the way stream extraction does. `negative` and the
// magnitude (saturated at the largest unsigned 64-bit value) come back; false when no digit follows.
bool ScanInteger(WStringView t, bool& negative, unsigned long long& magnitude) {
    // A sign is accepted only directly before the first digit; white space between the sign and
    // the digits makes the scan fail.
    size_t i = SkipSpace(t, 0);
    negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i >= t.size() || !IsDigit(t[i]))
        return false;
    unsigned long long v = 0;
    const unsigned long long limit = std::numeric_limits<unsigned long long>::max();
    for (; i < t.size() && IsDigit(t[i]); ++i) {
        unsigned d = unsigned(t[i] - u'0');
        // Tests whether v * 10 + d would exceed the limit without computing it. With the limit
        // 18446744073709551615 and v = 1844674407370955161, d = 5 still fits and gives the limit
        // exactly, while d = 6 gives (limit - 6) / 10 = ...160 < v, so v saturates.
        if (v > (limit - d) / 10)
            v = limit; // keeps saturating for the rest of the digits
        else
            v = v * 10 + d;
    }
    magnitude = v;
    return true;
}

long long SaturateSigned(bool negative, unsigned long long m, long long lo, long long hi) {
    if (negative) {
        // The magnitude of `lo` is built as -(lo + 1) + 1 because -lo itself overflows. For
        // INT_MIN that is 2147483647 + 1 = 2147483648, so "-2147483648" and anything longer return
        // INT_MIN.
        unsigned long long limit = static_cast<unsigned long long>(-(lo + 1)) + 1;
        return m >= limit ? lo : -static_cast<long long>(m);
    }
    // The positive side clamps to `hi`; m equal to hi returns hi, which is the same value.
    return m >= static_cast<unsigned long long>(hi) ? hi : static_cast<long long>(m);
}

// The longest prefix of `t` (after white space) that reads as a decimal floating-point number:
// sign, digits, an optional fraction and an optional exponent that has at least one digit.
// Appends its characters to `out`; false when there is no digit in the mantissa.
bool ScanFloat(WStringView t, std::string& out) {
    size_t i = SkipSpace(t, 0);
    // A sign is copied even when no digit follows; the function then returns false, and the caller
    // ignores the buffer.
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        out += char(t[i++]);
    bool digits = false;
    while (i < t.size() && IsDigit(t[i])) {
        out += char(t[i++]);
        digits = true;
    }
    if (i < t.size() && t[i] == u'.') {
        out += '.';
        ++i;
        while (i < t.size() && IsDigit(t[i])) {
            out += char(t[i++]);
            digits = true;
        }
    }
    if (!digits)
        return false;
    // The exponent is copied only when at least one digit follows the optional sign. "2.5e-3x"
    // gives "2.5e-3", while "1e" and "1e+" give just "1".
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == u'-' || t[j] == u'+'))
            ++j;
        if (j < t.size() && IsDigit(t[j])) {
            out.append(1, 'e');
            // Starting at i + 1, positions before j copy the exponent sign, and positions from j
            // onward copy digits until the first non-digit.
            for (size_t k = i + 1; k < t.size() && (k < j || IsDigit(t[k])); ++k)
                out += char(t[k]);
        }
    }
    return true;
}

locale_t ClassicLocale() {
    // Created once on first use and reused by every later call.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
    return loc;
}

double ParseDouble(WStringView t) {
    std::string buf;
    if (!ScanFloat(t, buf))
        return 0.0;
    const char* first = buf.data();
    // Only the plus sign is skipped; a minus sign stays in the buffer for from_chars.
    if (*first == '+')
        ++first; // from_chars does not take a plus sign
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(first, buf.data() + buf.size(), v);
    (void)ptr;
    // from_chars leaves `v` unchanged on overflow and underflow alike, so strtod_l is run to tell
    // them apart. An overflow is clamped to the largest finite double rather than infinity
    // ("1e400" gives the largest finite double). An underflow ("1e-400") returns strtod_l's tiny
    // or zero result.
    if (ec == std::errc::result_out_of_range) {
        // Learn the direction (huge or tiny) from the C library, then clamp.
        double r = strtod_l(buf.c_str(), nullptr, ClassicLocale());
        if (std::isinf(r) || std::fabs(r) > std::numeric_limits<double>::max())
            return r < 0 ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
        return r;
    }
    // Any other failure reads as 0.0.
    return ec == std::errc() ? v : 0.0;
}

template <typename T> void AppendUnsignedDigits(WString& out, T value) {
    // Twenty-four units hold the 20 digits of the largest 64-bit value. The do-while writes "0"
    // for zero, and the digits are gathered lowest first and then copied out in reverse.
    WChar buf[24];
    int n = 0;
    do {
        buf[n++] = WChar(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        out += buf[--n];
}

// Writes the values separated by commas with no spaces. Floating-point parts use the
// six-significant-digit double form, and integral parts are widened to long long.
template <typename T> WString Joined(std::initializer_list<T> parts) {
    WString out;
    bool first = true;
    for (T p : parts) {
        if (!first)
            out += u',';
        first = false;
        if constexpr (std::is_floating_point_v<T>)
            AppendNumber(out, double(p));
        else
            AppendNumber(out, static_cast<long long>(p));
    }
    return out;
}

// Splits "a,b,c,..." at its first commas. Returns the number of commas found (up to `max`);
// `pos` receives their positions.
int FindCommas(WStringView t, size_t* pos, int max) {
    // Stops after `max` commas, so any later commas stay in the last part. ToPoint("1,2,3") reads
    // y from "2,3", and ToInt takes only the 2.
    int n = 0;
    for (size_t i = 0; i < t.size() && n < max; ++i)
        if (t[i] == u',')
            pos[n++] = i;
    return n;
}

// An empty view when `from` is past the end, for example a comma that is the last character. `to`
// as npos means the rest of the text. Callers pass comma positions in increasing order, so `to` is
// never below `from`.
WStringView Between(WStringView t, size_t from, size_t to) {
    if (from > t.size())
        return {};
    return t.substr(from, to == WStringView::npos ? WStringView::npos : to - from);
}

locale_t UnicodeLocale() {
    // Tries three UTF-8 locale names in turn and caches the first that exists. The result is null
    // when none exists, and the case functions then fall back to the process locale.
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        if (!l)
            l = newlocale(LC_CTYPE_MASK, "C.utf8", nullptr);
        if (!l)
            l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", nullptr);
        return l;
    }();
    return loc;
}

} // namespace

void AppendNumber(WString& out, long long value) {
    if (value < 0) {
        out += u'-';
        // 0 - (unsigned)value yields the magnitude even for LLONG_MIN, where negating the signed
        // value overflows: LLONG_MIN gives 9223372036854775808.
        AppendUnsignedDigits(out, 0ULL - static_cast<unsigned long long>(value));
    } else {
        AppendUnsignedDigits(out, static_cast<unsigned long long>(value));
    }
}

void AppendNumber(WString& out, unsigned long long value) {
    AppendUnsignedDigits(out, value);
}

void AppendNumber(WString& out, double value) {
    char buf[64];
    // General format with six significant digits: the form "%g" and the default stream give.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    if (ec != std::errc())
        return;
    for (const char* p = buf; p != end; ++p)
        out += WChar(static_cast<unsigned char>(*p));
}

WString ToString(int value) {
    WString s;
    AppendNumber(s, static_cast<long long>(value));
    return s;
}
WString ToString(unsigned value) {
    WString s;
    AppendNumber(s, static_cast<unsigned long long>(value));
    return s;
}
WString ToString(long long value) {
    WString s;
    AppendNumber(s, value);
    return s;
}
WString ToString(unsigned long long value) {
    WString s;
    AppendNumber(s, value);
    return s;
}
WString ToString(float value) {
    WString s;
    AppendNumber(s, double(value));
    return s;
}
WString ToString(double value) {
    WString s;
    AppendNumber(s, value);
    return s;
}
WString ToString(bool value) {
    return value ? u"true" : u"false";
}
WString ToString(const Point& v) {
    return Joined({v.x, v.y});
}
WString ToString(const PointF& v) {
    return Joined({v.x, v.y});
}
WString ToString(const Color& v) {
    // The components are widened to int so each one prints as a decimal number.
    return Joined<int>({v.r, v.g, v.b, v.a});
}
WString ToString(const Rect& v) {
    return Joined({v.x, v.y, v.width, v.height});
}
WString ToString(const RectF& v) {
    return Joined({v.x, v.y, v.width, v.height});
}

WString FormatGrouped(unsigned long long value, WChar separator) {
    WString digits;
    AppendUnsignedDigits(digits, value);
    WString out;
    // Reserves room for the separators: a run of n digits needs (n - 1) / 3 of them, which never
    // exceeds n / 3.
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before position i when the number of digits from i to the end is a
        // multiple of three. For "1234567" (7 digits), i = 1 leaves 6 and i = 4 leaves 3, giving
        // "1,234,567".
        if (i != 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

WString FormatGrouped(long long value, WChar separator) {
    if (value >= 0)
        return FormatGrouped(static_cast<unsigned long long>(value), separator);
    // Uses the same unsigned negation as AppendNumber, so LLONG_MIN is grouped correctly.
    return u"-" + FormatGrouped(0ULL - static_cast<unsigned long long>(value), separator);
}

WString FormatGrouped(unsigned value, WChar separator) {
    return FormatGrouped(static_cast<unsigned long long>(value), separator);
}
WString FormatGrouped(int value, WChar separator) {
    return FormatGrouped(static_cast<long long>(value), separator);
}

int ToInt(WStringView text) {
    bool neg;
    unsigned long long m;
    if (!ScanInteger(text, neg, m))
        return 0;
    return static_cast<int>(SaturateSigned(neg, m, INT_MIN, INT_MAX));
}

long long ToInt64(WStringView text) {
    bool neg;
    unsigned long long m;
    if (!ScanInteger(text, neg, m))
        return 0;
    return SaturateSigned(neg, m, LLONG_MIN, LLONG_MAX);
}

unsigned ToUnsigned(WStringView text) {
    bool neg;
    unsigned long long m;
    // Any negative input, "-0" included, gives 0. Larger magnitudes clamp to UINT_MAX.
    if (!ScanInteger(text, neg, m) || neg)
        return 0;
    return m > UINT_MAX ? UINT_MAX : static_cast<unsigned>(m);
}

double ToDouble(WStringView text) {
    return ParseDouble(text);
}

float ToFloat(WStringView text) {
    double d = ParseDouble(text);
    const double maxF = std::numeric_limits<float>::max();
    // ParseDouble's result is always finite, so this clamp is enough to keep the float finite too.
    // Values too small for float become zero or subnormal through the cast.
    if (d > maxF)
        return std::numeric_limits<float>::max();
    if (d < -maxF)
        return -std::numeric_limits<float>::max();
    return static_cast<float>(d);
}

bool ToBool(WStringView text) {
    return text == u"true";
}

Point ToPoint(WStringView t) {
    size_t c[1];
    // The text before the comma gives x. Everything after it gives y, and only its leading numeric
    // prefix counts.
    if (FindCommas(t, c, 1) < 1)
        return {};
    return {ToInt(t.substr(0, c[0])), ToInt(t.substr(c[0] + 1))};
}

PointF ToPointF(WStringView t) {
    size_t c[1];
    if (FindCommas(t, c, 1) < 1)
        return {};
    return {ToFloat(t.substr(0, c[0])), ToFloat(t.substr(c[0] + 1))};
}

Color ToColor(WStringView t) {
    size_t c[3];
    int n = FindCommas(t, c, 3);
    // Fewer than two commas yields opaque black. Each part is narrowed by a cast, so only its low
    // eight bits remain: 300 becomes 44 and -1 becomes 255.
    if (n < 2)
        return {0, 0, 0, 255};
    Color out;
    out.r = static_cast<uint8_t>(ToInt(t.substr(0, c[0])));
    out.g = static_cast<uint8_t>(ToInt(Between(t, c[0] + 1, c[1])));
    // Blue ends at the third comma when there is one, otherwise at the end of the text.
    out.b = static_cast<uint8_t>(ToInt(Between(t, c[1] + 1, n == 3 ? c[2] : WStringView::npos)));
    out.a = 255;
    // Alpha is read only when at least one character follows the third comma. A trailing comma, as
    // in "1,2,3,", leaves alpha at 255.
    if (n == 3 && c[2] + 1 < t.size())
        out.a = static_cast<uint8_t>(ToInt(t.substr(c[2] + 1)));
    return out;
}

Rect ToRect(WStringView t) {
    size_t c[3];
    // Any text after the third comma, including further commas, goes to the height.
    if (FindCommas(t, c, 3) < 3)
        return {};
    return {ToInt(t.substr(0, c[0])), ToInt(Between(t, c[0] + 1, c[1])), ToInt(Between(t, c[1] + 1, c[2])),
            ToInt(t.substr(c[2] + 1))};
}

RectF ToRectF(WStringView t) {
    size_t c[3];
    if (FindCommas(t, c, 3) < 3)
        return {};
    return {ToFloat(t.substr(0, c[0])), ToFloat(Between(t, c[0] + 1, c[1])),
            ToFloat(Between(t, c[1] + 1, c[2])), ToFloat(t.substr(c[2] + 1))};
}

WChar ToLowerChar(WChar c) {
    // The ASCII range is mapped directly, without the locale.
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? WChar(c + 32) : c;
    // A lone surrogate half is returned unchanged, so each unit of a surrogate pair is left as it
    // is.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    locale_t loc = UnicodeLocale();
    wint_t r = loc ? towlower_l(wint_t(c), loc) : towlower(wint_t(c));
    // A mapping outside the 16-bit range cannot fit in one unit, so the original character is
    // kept.
    return r <= 0xFFFF ? WChar(r) : c;
}

WChar ToUpperChar(WChar c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? WChar(c - 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    locale_t loc = UnicodeLocale();
    wint_t r = loc ? towupper_l(wint_t(c), loc) : towupper(wint_t(c));
    return r <= 0xFFFF ? WChar(r) : c;
}

WString ToLower(WStringView text) {
    WString out(text);
    for (auto& c : out)
        c = ToLowerChar(c);
    return out;
}

WString ToUpper(WStringView text) {
    WString out(text);
    for (auto& c : out)
        c = ToUpperChar(c);
    return out;
}

WString Trim(WStringView text, WStringView characters) {
    // Empty `text`, or text made only of `characters`, gives an empty result. An empty
    // `characters` returns `text` unchanged.
    size_t b = text.find_first_not_of(characters);
    if (b == WStringView::npos)
        return {};
    size_t e = text.find_last_not_of(characters);
    return WString(text.substr(b, e - b + 1));
}

WString GetFolderPart(WStringView path) {
    // Both separators count. "a/b\\c.txt" gives the folder "a/b\\" and the file name "c.txt".
    size_t p = path.find_last_of(u"\\/");
    return p == WStringView::npos ? WString() : WString(path.substr(0, p + 1));
}

WString GetFileNamePart(WStringView path) {
    size_t p = path.find_last_of(u"\\/");
    return WString(p == WStringView::npos ? path : path.substr(p + 1));
}

} // namespace LLF

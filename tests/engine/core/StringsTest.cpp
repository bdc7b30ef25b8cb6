/*
 * Tests conversions between UTF-16 WString, UTF-8 and Windows-1252, how malformed UTF-8 is
 * decoded, and that Format is unaffected by the process locale and by long results.
 */
#include "engine/core/Strings.h"

#include <clocale>
#include <gtest/gtest.h>

using namespace LLF;

TEST(Strings, Utf8RoundTripIncludingSurrogatePairs) {
    WString s = u"A\u00e9\u20ac\U0001F600z";
    std::string u8 = ToUtf8(s);
    // é takes 2 bytes and € takes 3; U+1F600, a surrogate pair in UTF-16, becomes a single 4-byte
    // sequence.
    EXPECT_EQ(u8, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(FromUtf8(u8), s);
}

TEST(Strings, MalformedUtf8BecomesReplacementAndDecodingGoesOn) {
    struct Case {
        std::string in;
        std::u16string out;
        size_t bad;
    } cases[] = {
        {"ab\x80"
         "cd",
         u"ab\uFFFDcd", 1},         // stray continuation byte
        {"ab\xC3", u"ab\uFFFD", 1}, // cut off at the end
        {"\xE2\x82"
         "x",
         u"\uFFFDx", 1},            // cut off before a plain byte
        {"\xC0\x80", u"\uFFFD", 1}, // overlong
        {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 5},
        {"\xED\xA0\x80", u"\uFFFD", 1}, // encoded surrogate
    };
    // Each bad sequence gives one U+FFFD and adds one to bad. The F8 case gives five, one per
    // byte.
    for (const auto& c : cases) {
        size_t bad = 0;
        EXPECT_EQ(FromUtf8(c.in, &bad), c.out) << c.in;
        EXPECT_EQ(bad, c.bad) << c.in;
    }
}

TEST(Strings, Cp1252MapsTheHighRange) {
    EXPECT_EQ(FromCp1252("\x80\xE9\x9F"), u"\u20AC\u00E9\u0178");
    // U+4E00 has no Windows-1252 byte and becomes '?'.
    EXPECT_EQ(ToCp1252(u"\u20AC\u00E9\u4E00"), "\x80\xE9?");
}

TEST(Strings, FormatIgnoresTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE")) {
        // A German numeric locale would make printf write "1,50"; Format must keep the dot. The
        // check is skipped if neither locale name exists.
        EXPECT_EQ(Format("%.2f", 1.5), "1.50");
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(Format("v%02.1f", 1.0), "v1.0");
    std::string longText(3000, 'x');
    // 3000 'x' plus '!' gives 3001, so the result is not cut at a fixed buffer size.
    EXPECT_EQ(Format("%s!", longText.c_str()).size(), 3001u);
}

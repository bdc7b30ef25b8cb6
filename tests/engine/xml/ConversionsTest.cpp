/*
 * Checks the text conversions used by the XML code: numbers, bools, points, colours and rects to
 * UTF-16 text and back, digit grouping, case mapping, trimming and path splitting. Most checks are
 * tables of input and expected output, and they spell out the edge cases: reading only a leading
 * prefix, clamping on overflow, colour channels wrapping, and ignoring the process locale.
 */
#include "engine/xml/Conversions.h"

#include "engine/core/Strings.h"
#include "tests/engine/xml/GermanLocale.h"

#include <cfloat>
#include <climits>
#include <gtest/gtest.h>

using namespace LLF;

// Floats print with six significant digits and switch to exponent form beyond that, so 1234567
// becomes 1.23457e+06 and 1/3 becomes 0.333333; six digits also hide the float error in 0.1f.
TEST(Conversions, NumbersToText) {
    EXPECT_EQ(ToString(0), u"0");
    EXPECT_EQ(ToString(-42), u"-42");
    EXPECT_EQ(ToString(INT_MIN), u"-2147483648");
    EXPECT_EQ(ToString(4000000000u), u"4000000000");
    struct {
        float v;
        const char16_t* text;
    } floats[] = {{0.5f, u"0.5"},         {100.f, u"100"},
                  {-2.25f, u"-2.25"},     {0.1f, u"0.1"},
                  {1.f / 3, u"0.333333"}, {1234567.f, u"1.23457e+06"},
                  {1e-5f, u"1e-05"},      {0.f, u"0"}};
    for (const auto& f : floats)
        EXPECT_EQ(ToString(f.v), f.text) << f.v;
    // The double 123456.0 has exactly six significant digits, so it stays in plain form.
    EXPECT_EQ(ToString(123456.0), u"123456");
    EXPECT_EQ(ToString(true), u"true");
    EXPECT_EQ(ToString(false), u"false");
    // Composite values are written as comma-separated fields with no spaces, in the order the
    // constructor takes them.
    EXPECT_EQ(ToString(Point(-3, 4)), u"-3,4");
    EXPECT_EQ(ToString(PointF(0.5f, 2.f)), u"0.5,2");
    EXPECT_EQ(ToString(Color(1, 2, 3, 255)), u"1,2,3,255");
    EXPECT_EQ(ToString(Rect(0, 0, 800, 600)), u"0,0,800,600");
    EXPECT_EQ(ToString(RectF(1.5f, 0, 10, 0.25f)), u"1.5,0,10,0.25");
}

// Digits are grouped in threes from the right with any separator character; INT_MIN is grouped
// correctly even though its magnitude does not fit in an int.
TEST(Conversions, GroupedDigits) {
    EXPECT_EQ(FormatGrouped(1234567, u','), u"1,234,567");
    EXPECT_EQ(FormatGrouped(1000, u'.'), u"1.000");
    EXPECT_EQ(FormatGrouped(999, u','), u"999");
    EXPECT_EQ(FormatGrouped(0, u','), u"0");
    EXPECT_EQ(FormatGrouped(100000u, u' '), u"100 000");
    EXPECT_EQ(FormatGrouped(-1234, u','), u"-1,234");
    EXPECT_EQ(FormatGrouped(INT_MIN, u','), u"-2,147,483,648");
}

// Each reader takes the longest leading number and ignores the rest, so 12abc gives 12 and 1e3
// gives 1 as an integer but 1000 as a float. A space after the sign, hex, inf and nan read as 0,
// and so does an incomplete exponent such as 2e, which keeps its mantissa 2. ToUnsigned gives 0
// for negatives. Overflow clamps to INT_MAX, INT_MIN, UINT_MAX or plus or minus FLT_MAX, and
// underflow reads as 0.
TEST(Conversions, TextToNumbers) {
    struct {
        const char16_t* text;
        int i;
        unsigned u;
        float f;
    } cases[] = {
        {u"12abc", 12, 12, 12.f},
        {u"abc", 0, 0, 0.f},
        {u"  -7", -7, 0, -7.f},
        {u"+5", 5, 5, 5.f},
        {u"- 5", 0, 0, 0.f},
        {u"3.75", 3, 3, 3.75f},
        {u".5", 0, 0, 0.5f},
        {u"1e3", 1, 1, 1000.f},
        {u"2e", 2, 2, 2.f},
        {u"1.5e-1x", 1, 1, 0.15f},
        {u"\t\r\n 8", 8, 8, 8.f},
        {u"", 0, 0, 0.f},
        {u"0x1F", 0, 0, 0.f},
        {u"inf", 0, 0, 0.f},
        {u"nan", 0, 0, 0.f},
        {u"99999999999999999999", INT_MAX, UINT_MAX, 1e20f},
        {u"-99999999999999999999", INT_MIN, 0, -1e20f},
        {u"1e99999", 1, 1, FLT_MAX},
        {u"-1e99999", -1, 0, -FLT_MAX},
        {u"1e-99999", 1, 1, 0.f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToInt(c.text), c.i) << ToUtf8(c.text);
        EXPECT_EQ(ToUnsigned(c.text), c.u) << ToUtf8(c.text);
        EXPECT_FLOAT_EQ(ToFloat(c.text), c.f) << ToUtf8(c.text);
    }
    EXPECT_DOUBLE_EQ(ToDouble(u"0.1"), 0.1);
    // A number of a million digits is read without trouble.
    EXPECT_EQ(ToInt(WString(1000000, u'9')), INT_MAX);
    EXPECT_EQ(ToFloat(WString(1000000, u'9')), FLT_MAX);
    // Of the texts tried here, only the exact lowercase true reads as true; case, digits, yes and
    // a leading space all give false.
    EXPECT_TRUE(ToBool(u"true"));
    for (const char16_t* no : {u"True", u"1", u"yes", u" true", u""})
        EXPECT_FALSE(ToBool(no)) << ToUtf8(no);
}

// A point needs both fields, so 7 gives (0,0), and extra fields are ignored. A colour needs at
// least three fields, or it falls back to opaque black, and alpha defaults to 255. Channels wrap
// modulo 256: 300 gives 44, -1 gives 255, 256 gives 0 and 511 gives 255. A trailing empty field
// counts as a missing alpha, and non-numeric fields read as 0.
TEST(Conversions, CompositeValues) {
    EXPECT_EQ(ToPoint(u"3,4"), Point(3, 4));
    EXPECT_EQ(ToPoint(u"7"), Point(0, 0));
    EXPECT_EQ(ToPoint(u" 1 , 2 ,9"), Point(1, 2));
    EXPECT_EQ(ToPointF(u"0.5,-1.5"), PointF(0.5f, -1.5f));
    struct {
        const char16_t* text;
        Color c;
    } colours[] = {
        {u"10,20,30", {10, 20, 30, 255}},
        {u"10,20,30,40", {10, 20, 30, 40}},
        {u"10,20", {0, 0, 0, 255}},
        {u"10", {0, 0, 0, 255}},
        {u"", {0, 0, 0, 255}},
        {u"300,0,0,0", {44, 0, 0, 0}},
        {u"-1,256,0,511", {255, 0, 0, 255}},
        {u"1,2,3,", {1, 2, 3, 255}},
        {u"1,2,3,4,5", {1, 2, 3, 4}},
        {u"a,b,c", {0, 0, 0, 255}},
    };
    for (const auto& c : colours) {
        Color got = ToColor(c.text);
        EXPECT_EQ(got, c.c) << ToUtf8(c.text) << " -> " << int(got.r) << "," << int(got.g) << ","
                            << int(got.b) << "," << int(got.a);
    }
    // A rect needs four fields, or it is all zero; an empty fourth field after a comma reads as 0.
    EXPECT_EQ(ToRect(u"1,2,3,4"), Rect(1, 2, 3, 4));
    EXPECT_EQ(ToRect(u"1,2,3"), Rect(0, 0, 0, 0));
    EXPECT_EQ(ToRect(u"1,2,3,"), Rect(1, 2, 3, 0));
    EXPECT_EQ(ToRectF(u"0.5,1,2,3.25"), RectF(0.5f, 1, 2, 3.25f));
    EXPECT_EQ(ToRectF(u"0.5,1,2"), RectF());
    // What the writers give reads back.
    EXPECT_EQ(ToColor(ToString(Color(9, 8, 7, 6))), Color(9, 8, 7, 6));
    EXPECT_EQ(ToRectF(ToString(RectF(-1.5f, 2, 3e7f, 0.125f))), RectF(-1.5f, 2, 3e7f, 0.125f));
}

// Case mapping covers Latin-1, Greek and Cyrillic letters. Trim removes characters from the set
// only at the two ends. The folder part keeps its trailing separator, and both slash and backslash
// count as separators.
TEST(Conversions, CaseTrimAndPaths) {
    EXPECT_EQ(ToLower(u"ABC\u00c4\u0416z"), u"abc\u00e4\u0436z");
    EXPECT_EQ(ToUpper(u"abc\u00e9\u03b1Z"), u"ABC\u00c9\u0391Z");
    EXPECT_EQ(ToLower(u"\U0001F600"), u"\U0001F600"); // surrogates pass through
    EXPECT_EQ(Trim(u"  ab \r\n", u" \r\n"), u"ab");
    EXPECT_EQ(Trim(u" \r ", u" \r\n"), u"");
    EXPECT_EQ(Trim(u"xabx", u"x"), u"ab");
    EXPECT_EQ(Trim(u"a b", u" "), u"a b");
    EXPECT_EQ(GetFolderPart(u"fonts/a.xml"), u"fonts/");
    EXPECT_EQ(GetFileNamePart(u"fonts/a.xml"), u"a.xml");
    EXPECT_EQ(GetFolderPart(u"a.xml"), u"");
    EXPECT_EQ(GetFileNamePart(u"a.xml"), u"a.xml");
    EXPECT_EQ(GetFolderPart(u"data\\x/y\\b.png"), u"data\\x/y\\");
    EXPECT_EQ(GetFileNamePart(u"data/x\\b.png"), u"b.png");
}

// GermanLocale switches the process to a locale whose decimal point is a comma, and the test is
// skipped when that fails. Writing still uses a dot, and 1,5 reads as 1 because the comma ends the
// number.
TEST(Conversions, ProcessLocaleIsIgnored) {
    GermanLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no German locale on this system";
    EXPECT_EQ(ToString(1.5f), u"1.5");
    EXPECT_EQ(ToString(1234567.0), u"1.23457e+06");
    EXPECT_FLOAT_EQ(ToFloat(u"1.5"), 1.5f);
    EXPECT_FLOAT_EQ(ToFloat(u"1,5"), 1.f);
    EXPECT_EQ(ToPointF(u"0.25,2.5"), PointF(0.25f, 2.5f));
    EXPECT_EQ(ToLower(u"\u00c4"), u"\u00e4");
}

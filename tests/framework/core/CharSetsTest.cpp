// Named character sets and set files.
#include "framework/core/CharSets.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using HLF::GetCharset;
using LLF::WString;

// Each named set is looked up by its exact name. The checks pin a length or a slice at a known
// offset: the english rich set starts with 26 + 26 letters and 10 digits, so its 33 extra symbols
// begin at index 62.
TEST(CharSets, NamedSets) {
    EXPECT_EQ(GetCharset(u"english_charset"),
              u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.!");
    const WString rich = GetCharset(u"english_rich_charset");
    EXPECT_EQ(rich.size(), 26u + 26u + 10u + 33u);
    EXPECT_EQ(rich.substr(62), u"'`\"!?@#~%_&*(){}[]=\\+|-<>,./;:\u00A9\u00AE\u2122");
    EXPECT_EQ(GetCharset(u"german_charset").substr(26, 4), u"\u00C4\u00D6\u00DC\u00DF");
    EXPECT_EQ(GetCharset(u"spanish_charset").substr(76), u".\u00A1!\u00BF?");
    EXPECT_EQ(GetCharset(u"spanish_rich_charset").substr(76, 6), u"'`\"\u00A1!\u00BF");
    const WString french = GetCharset(u"french_charset"), frenchRich = GetCharset(u"french_rich_charset");
    // The plain french set holds the small ligature œ, while the rich set leaves it out and holds
    // only the capital Œ.
    EXPECT_NE(french.find(u'\u0153'), WString::npos);
    EXPECT_EQ(frenchRich.find(u'\u0153'), WString::npos);
    EXPECT_NE(frenchRich.find(u'\u0152'), WString::npos);
    const WString russian = GetCharset(u"russian_charset");
    // The length is 33 capitals + 33 small letters + 10 digits + 2 more characters = 78.
    EXPECT_EQ(russian.size(), 33u + 33u + 10u + 2u);
    EXPECT_EQ(russian.substr(5, 3), u"\u0415\u0401\u0416");
    EXPECT_EQ(GetCharset(u"russian_rich_charset").size(), 33u + 33u + 10u + 33u);
    EXPECT_EQ(GetCharset(u"russian_capital_charset").substr(33), u"!&',.?");
}

TEST(CharSets, OnlyANameStartingWithFilePrefixNamesAFile) {
    LLFTest::TempDir dir;
    // The first three bytes are followed by "abc" and two bytes for one accented letter. The
    // expected four-character result shows that the leading bytes are not part of the set and that
    // the last two bytes become one character.
    LLFTest::WriteFileBytes(dir.File("set.txt"), "\xEF\xBB\xBF"
                                                 "abc\xC3\xA9");
    EXPECT_EQ(GetCharset(u"file_" + dir.WFile("set.txt")), u"abc\u00E9");
    // Names that merely contain the prefix are sets of characters themselves.
    EXPECT_EQ(GetCharset(u"profile_xyz"), u"profile_xyz");
    EXPECT_EQ(GetCharset(u"xyz"), u"xyz");
    LLFTest::LogCapture log;
    // A missing file gives an empty set rather than the name itself, and logs an error that names
    // the full path.
    EXPECT_EQ(GetCharset(u"file_" + dir.WFile("missing.txt")), u"");
    EXPECT_TRUE(log.Contains("Error: can't open charset file " + dir.File("missing.txt")));
}

// Variables, includes and "#name;" substitution in script documents.
#include "framework/core/XmlDocEx.h"
#include "engine/core/Strings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace HLF;
using LLF::WString;

namespace {
// Returns "<missing>" when the element or the attribute is absent, so a failed lookup shows up in
// the test's failure message instead of dereferencing null.
WString AttributeOf(XmlDocEx& doc, const char16_t* path, const char16_t* name) {
    LLF::XmlElement* e = doc.GetRoot()->FindElement(path);
    return e && e->FindAttribute(name) ? WString(e->FindAttribute(name)->GetValue()) : u"<missing>";
}
} // namespace

// The vars define a plain value, one whose value is itself a reference, and one with no value at
// all.
TEST(XmlDocEx, SubstitutionCases) {
    XmlDocEx doc;
    ASSERT_TRUE(
        doc.Parse(u"<game><vars><var name=\"font_main\" value=\"Vera\"/>"
                  u"<var name=\"nested\" value=\"#font_main;\"/><var name=\"novalue\"/></vars></game>"));
    struct Case {
        const char16_t* in;
        const char16_t* out;
        const char* logged; // a fragment of the error line, or null
    } cases[] = {
        {u"#font_main;", u"Vera", nullptr},
        {u"##font_main;", u"#font_main;", nullptr},
        {u"a#font_main;b", u"aVerab", nullptr},
        {u"#font_main;#font_main;", u"VeraVera", nullptr},
        {u"#font_main", u"Vera", nullptr},      // the name runs to the end
        {u"#nested;", u"#font_main;", nullptr}, // values are not scanned again
        {u"50#", u"50#", nullptr},
        {u"no hash", u"no hash", nullptr},
        {u"#missing;", u"#missing;", "Error: Unknown variable \"missing\" in text string \"#missing;\""},
        {u"x#novalue;", u"x#novalue;",
         "Error: No \"value\" attribute in variable \"novalue\" for text string \"x#novalue;\""},
    };
    // A fresh capture per case checks each input's log on its own; an unlogged case must leave no
    // lines at all.
    for (const auto& c : cases) {
        LLFTest::LogCapture log;
        // A doubled hash escapes to one literal `#`; a lone trailing `#` with no name after it
        // stays as written.
        EXPECT_EQ(doc.SubstituteText(c.in), c.out) << LLF::ToUtf8(c.in);
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << LLF::ToUtf8(c.in);
        else
            EXPECT_TRUE(log.Lines().empty()) << LLF::ToUtf8(c.in);
    }
}

// Only attribute values are substituted: `#w;,480` becomes "640,480" and `##1 #w;` becomes "#1
// 640", while the element text keeps `#w;`.
TEST(XmlDocEx, ParsingSubstitutesAttributesButNotTextOrTheVarsThemselves) {
    XmlDocEx doc;
    ASSERT_TRUE(doc.Parse(u"<game><vars><var name=\"w\" value=\"640\"/></vars>"
                          u"<dialog size=\"#w;,480\"><label text=\"##1 #w;\">#w;</label></dialog></game>"));
    EXPECT_EQ(AttributeOf(doc, u"game/dialog", u"size"), u"640,480");
    EXPECT_EQ(AttributeOf(doc, u"game/dialog/label", u"text"), u"#1 640");
    EXPECT_EQ(doc.GetRoot()->FindElement(u"game/dialog/label")->GetText(), u"#w;");
    ASSERT_NE(doc.GetVars(), nullptr);
}

TEST(XmlDocEx, DocumentWithoutVarsIsLeftAsParsed) {
    XmlDocEx doc;
    // Without a vars section nothing is processed: the doubled hash is not collapsed and the
    // unknown `#y;` logs nothing.
    ASSERT_TRUE(doc.Parse(u"<game><label text=\"##x #y; #\"/></game>"));
    EXPECT_EQ(AttributeOf(doc, u"game/label", u"text"), u"##x #y; #");
    // Text holding only a comment has no root element, so parsing fails.
    EXPECT_FALSE(doc.Parse(u"<!-- only a comment -->"));
}

TEST(XmlDocEx, IncludesAddOnlyNamesNotYetDefined) {
    LLFTest::TempDir dir;
    LLFTest::WriteFileBytes(dir.File("a.xml"), "<lib><set><var name=\"shared\" value=\"fromA\"/>"
                                               "<var name=\"onlyA\" value=\"A\"/></set></lib>");
    LLFTest::WriteFileBytes(dir.File("b.xml"),
                            "<lib><set><var name=\"shared\" value=\"fromB\"/>"
                            "<var name=\"local\" value=\"fromB\"/><var name=\"onlyB\" value=\"B\"/>"
                            "</set></lib>");
    // The local `local` beats both includes, the first include's `shared` beats the second's, and
    // the second still adds `onlyB`; its path uses a backslash, so either separator is accepted.
    // The third include lacks `path` and is only logged.
    const std::string text = "<game><vars><var name=\"local\" value=\"mine\"/>"
                             "<include file=\"" +
                             dir.File("a.xml") +
                             "\" path=\"lib/set\"/>"
                             "<include file=\"" +
                             dir.File("b.xml") +
                             "\" path=\"lib\\set\"/>"
                             "<include file=\"" +
                             dir.File("b.xml") +
                             "\"/></vars>"
                             "<x a=\"#local;\" b=\"#shared;\" c=\"#onlyA;#onlyB;\"/></game>";
    LLFTest::LogCapture log;
    XmlDocEx doc;
    // The temp paths are narrow strings, so the whole text is built as UTF-8 and converted once.
    ASSERT_TRUE(doc.Parse(LLF::FromUtf8(text)));
    EXPECT_EQ(AttributeOf(doc, u"game/x", u"a"), u"mine");
    EXPECT_EQ(AttributeOf(doc, u"game/x", u"b"), u"fromA");
    EXPECT_EQ(AttributeOf(doc, u"game/x", u"c"), u"AB");
    EXPECT_TRUE(log.Contains("Error: No file or path attribute in include var command. Xml text: <include"));
}

TEST(XmlDocEx, LoadingAFileGoesThroughTheSameProcessing) {
    LLFTest::TempDir dir;
    // The file opens with the UTF-8 byte order mark, which Load must pass over before parsing and
    // substituting as Parse does.
    LLFTest::WriteFileBytes(
        dir.File("s.xml"),
        "\xEF\xBB\xBF<game><vars><var name=\"v\" value=\"1\"/></vars><e a=\"#v;\"/></game>");
    XmlDocEx doc;
    ASSERT_TRUE(doc.Load(dir.WFile("s.xml")));
    EXPECT_EQ(AttributeOf(doc, u"game/e", u"a"), u"1");
}

// A document that does not parse keeps where reading stopped (just past the offending token) and
// the logged text, for the editor to show; the next good parse clears it.
TEST(XmlDocEx, AFailedParseKeepsItsLineColumnAndMessage) {
    struct Case {
        const char16_t* text;
        int line, column;
        const char* message;
    } cases[] = {
        {u"<a>\n  <b></c>\n</a>", 2, 9, "Expected identifier b, found c. Line: 2"},
        {u"<a>\n<b x=\"1\"", 2, 9, "Expected TOKEN_TYPE_IDENT, found end of file. Line: 2"},
        {u"<a/>\nhello", 2, 6, "Expected an element, found hello. Line: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        LLFTest::LogCapture log;
        XmlDocEx doc;
        EXPECT_FALSE(doc.Parse(c.text));
        EXPECT_EQ(doc.GetLastError().line, c.line);
        EXPECT_EQ(doc.GetLastError().column, c.column);
        EXPECT_EQ(LLF::ToUtf8(doc.GetLastError().message), c.message);
        // The message is logged exactly once, not once by the parser and again by the document.
        EXPECT_EQ(log.Count(c.message), 1u);
        // Reusing the same document shows a good parse clears the stored error.
        ASSERT_TRUE(doc.Parse(u"<ok/>"));
        EXPECT_TRUE(doc.GetLastError().message.empty());
    }
    XmlDocEx missing;
    // No text was read from the missing file, so the line stays 0, yet a message is still stored.
    EXPECT_FALSE(missing.Load(u"/nonexistent/none.xml"));
    EXPECT_EQ(missing.GetLastError().line, 0);
    EXPECT_FALSE(missing.GetLastError().message.empty());
}

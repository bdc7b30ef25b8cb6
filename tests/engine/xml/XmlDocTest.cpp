/*
 * Exercises the XML layer end to end: typed attribute text conversions, building and searching
 * element trees, entity decoding, the exact writer output, parse/write round trips, parser error
 * messages, hostile input, loading from files and memory, and agreement between every parsing
 * entry point and the lexer-driven ParseDocument. SameTree is the shared yardstick for round
 * trips: it walks two trees in step and reports the path of the first difference. LogCapture
 * collects log lines while it is alive, so tests can require either an exact warning or silence.
 * Several tests reuse one XmlDoc across parses, so they also check that nothing from an earlier
 * parse leaks into the next one.
 */
#include "engine/xml/XmlDoc.h"

#include "engine/core/Strings.h"
#include "engine/xml/Lexer.h"
#include "tests/engine/xml/GermanLocale.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace LLF;
using LLFTest::LogCapture;

namespace {

// Same name, comment flag, text, attributes (in order) and children, recursively.
::testing::AssertionResult SameTree(const XmlElement& a, const XmlElement& b, const std::string& where = "") {
    // The path of names from the root down, such as "/config/video", appears in every failure
    // message so the differing element can be located.
    const std::string here = where + "/" + ToUtf8(a.GetName());
    if (a.GetName() != b.GetName() || a.IsComment() != b.IsComment() || a.GetText() != b.GetText())
        return ::testing::AssertionFailure()
               << here << ": name, kind or text differ (\"" << ToUtf8(a.GetText()) << "\" vs \""
               << ToUtf8(b.GetText()) << "\")";
    // Counts are compared before the loops, so the indexed GetAttributeAt and GetChildAt calls on
    // b below never run past its end.
    if (a.GetAttributeCount() != b.GetAttributeCount() || a.GetChildCount() != b.GetChildCount())
        return ::testing::AssertionFailure() << here << ": attribute or child counts differ";
    // Attributes are compared by position, so two elements with the same attributes in a different
    // order count as different trees.
    for (size_t i = 0; i < a.GetAttributeCount(); ++i) {
        const XmlAttribute* x = a.GetAttributeAt(i);
        const XmlAttribute* y = b.GetAttributeAt(i);
        if (x->GetName() != y->GetName() || x->GetValue() != y->GetValue())
            return ::testing::AssertionFailure()
                   << here << ": attribute " << ToUtf8(x->GetName()) << " differs";
    }
    for (size_t i = 0; i < a.GetChildCount(); ++i) {
        // Depth first: the failure of the first differing child is returned unchanged and keeps
        // the deeper path.
        auto r = SameTree(*a.GetChildAt(i), *b.GetChildAt(i), here);
        if (!r)
            return r;
    }
    return ::testing::AssertionSuccess();
}

// Narrow UTF-8 form of a wide string, used for gtest failure messages and byte-exact comparisons.
std::string Utf8(const WString& s) {
    return ToUtf8(s);
}

} // namespace

// Each row gives one attribute text and what every typed getter must return for it. "TRUE" reads
// as false, so only the exact lower-case "true" is a true bool. For " 3.5,4" the leading space is
// skipped, GetInt stops at the dot and gives 3, and the point takes the 3 as well. Colors need at
// least three components (alpha defaults to 255) and rects need four; otherwise the defaults in
// the row apply. Color components wrap to a byte: 300 becomes 44 and -5 becomes 251. "99999999999"
// clamps GetInt to 2147483647.
TEST(XmlAttribute, TypedValueTable) {
    XmlAttribute a(u"v", u"");
    struct {
        const char16_t* value;
        int i;
        float f;
        bool b;
        Point p;
        Color c;
        Rect r;
    } cases[] = {
        {u"12", 12, 12.f, false, {0, 0}, {0, 0, 0, 255}, {}},
        {u"abc", 0, 0.f, false, {0, 0}, {0, 0, 0, 255}, {}},
        {u"true", 0, 0.f, true, {0, 0}, {0, 0, 0, 255}, {}},
        {u"TRUE", 0, 0.f, false, {0, 0}, {0, 0, 0, 255}, {}},
        {u" 3.5,4", 3, 3.5f, false, {3, 4}, {0, 0, 0, 255}, {}},
        {u"10,20", 10, 10.f, false, {10, 20}, {0, 0, 0, 255}, {}},
        {u"10,20,30", 10, 10.f, false, {10, 20}, {10, 20, 30, 255}, {}},
        {u"10,20,30,40", 10, 10.f, false, {10, 20}, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {u"300,0,0,0", 300, 300.f, false, {300, 0}, {44, 0, 0, 0}, {300, 0, 0, 0}},
        {u"-5, 6, 7, 8", -5, -5.f, false, {-5, 6}, {251, 6, 7, 8}, {-5, 6, 7, 8}},
        {u"99999999999", 2147483647, 1e11f, false, {0, 0}, {0, 0, 0, 255}, {}},
    };
    // One attribute is reused for every row; SetValue replaces its text, and v labels any failure
    // with the row's text.
    for (const auto& c : cases) {
        a.SetValue(WString(c.value));
        const std::string v = Utf8(c.value);
        EXPECT_EQ(a.GetInt(), c.i) << v;
        EXPECT_FLOAT_EQ(a.GetFloat(), c.f) << v;
        // GetDouble is checked against the float column after narrowing, so a single expected
        // value serves both getters.
        EXPECT_FLOAT_EQ(float(a.GetDouble()), c.f) << v;
        EXPECT_EQ(a.GetBool(), c.b) << v;
        EXPECT_EQ(a.GetPoint(), c.p) << v;
        EXPECT_EQ(a.GetColor(), c.c) << v;
        EXPECT_EQ(a.GetRect(), c.r) << v;
        // The expected RectF is built from the integer rect column, because every row uses whole
        // numbers.
        EXPECT_EQ(a.GetRectF(), RectF(float(c.r.x), float(c.r.y), float(c.r.width), float(c.r.height))) << v;
    }
    // Setters write the text forms the getters read.
    a.SetRectF({0.5f, 1, 2, 3});
    // Trailing zeros are dropped: 1.0f is written as "1", not "1.000000".
    EXPECT_EQ(a.GetValue(), u"0.5,1,2,3");
    a.SetColor({1, 2, 3, 4});
    // SetColor always writes all four components, alpha included, even though GetColor accepts
    // three.
    EXPECT_EQ(a.GetValue(), u"1,2,3,4");
    a.SetPointF({1.25f, -2});
    EXPECT_EQ(a.GetValue(), u"1.25,-2");
    a.SetBool(true);
    EXPECT_EQ(a.GetValue(), u"true");
    a.SetFloat(2.0f / 3);
    // Floats are written with six significant digits, so 2/3 becomes 0.666667 and 1e-7 becomes
    // 1e-07.
    EXPECT_EQ(a.GetValue(), u"0.666667");
    a.SetDouble(1e-7);
    EXPECT_EQ(a.GetValue(), u"1e-07");
    a.SetInt(-12);
    EXPECT_EQ(a.GetValue(), u"-12");
    a.SetValue(u"a\"b\\c<&>'");
    // Dump escapes the value for an attribute: the quote, backslash, less-than, ampersand,
    // greater-than and apostrophe become &quot;, &#x5C;, &lt;, &amp;, &gt; and &apos;.
    EXPECT_EQ(a.Dump(), u"v=\"a&quot;b&#x5C;c&lt;&amp;&gt;&apos;\"");
}

// GetAttribute(name, default) returns an attribute object. When the name is missing, it carries
// that name and the default written as text, so typed defaults go through the same text form as
// stored values.
TEST(XmlElement, TypedDefaultsSurviveATextRoundTrip) {
    XmlElement e(u"e");
    e.AddAttribute(u"x", u"abc");
    EXPECT_EQ(e.GetAttribute(u"y", 5).GetInt(), 5);
    // A present attribute wins even when its text is not a number: "abc" reads as 0, not as the
    // default 5.
    EXPECT_EQ(e.GetAttribute(u"x", 5).GetInt(), 0);
    EXPECT_EQ(e.GetAttribute(u"y", 5).GetName(), u"y");
    // A float default is stored as six-significant-digit text, so 1.23456789f comes back as
    // "1.23457".
    EXPECT_EQ(e.GetAttribute(u"y", 1.23456789f).GetValue(), u"1.23457");
    EXPECT_EQ(e.GetAttribute(u"y", 2.5).GetDouble(), 2.5);
    EXPECT_TRUE(e.GetAttribute(u"y", true).GetBool());
    EXPECT_EQ(e.GetAttribute(u"y", Color(1, 2, 3)).GetColor(), Color(1, 2, 3, 255));
    EXPECT_EQ(e.GetAttribute(u"y", Point(-1, 2)).GetPoint(), Point(-1, 2));
    EXPECT_EQ(e.GetAttribute(u"y", PointF(0.5f, 2)).GetPointF(), PointF(0.5f, 2));
    EXPECT_EQ(e.GetAttribute(u"y", Rect(1, 2, 3, 4)).GetRect(), Rect(1, 2, 3, 4));
    EXPECT_EQ(e.GetAttribute(u"y", RectF(1, 2, 3, 4.5f)).GetRectF(), RectF(1, 2, 3, 4.5f));
    // A narrow char string default is taken as UTF-8: the two bytes C3 A9 become the single
    // character U+00E9.
    EXPECT_EQ(e.GetAttribute(u"y", "d\xC3\xA9").GetValue(), u"d\u00e9");
    EXPECT_EQ(e.GetAttribute(u"y", u"wide").GetValue(), u"wide");
    EXPECT_EQ(e.GetAttribute(u"y", WString(u"w")).GetValue(), u"w");
}

TEST(XmlElement, BuildingFindingAndRemoving) {
    XmlElement root;
    // An element built without a name gets "NoName".
    EXPECT_EQ(root.GetName(), u"NoName");
    XmlElement* config = root.AddChild(u"config");
    XmlElement* video = config->AddChild(u"video");
    video->AddAttribute(u"width", 800);
    video->AddAttribute(u"full", false);
    video->AddAttribute(u"gamma", 1.5f);
    video->AddAttribute(u"first", u"1", 0); // inserted in front
    video->AddAttribute(u"width", 1024);    // duplicates are kept; look-ups find the first
    video->AddAttribute(u"late", "x", 99);  // past the end: appended
    EXPECT_EQ(video->GetAttributeAt(0)->GetName(), u"first");
    // The six attributes are first, width, full, gamma, width and late; the duplicate width is not
    // merged.
    EXPECT_EQ(video->GetAttributeCount(), 6u);
    EXPECT_EQ(video->FindAttribute(u"width")->GetInt(), 800);
    EXPECT_EQ(video->GetAttributeAt(5)->GetName(), u"late");
    // An index one past the last attribute gives nullptr rather than failing.
    EXPECT_EQ(video->GetAttributeAt(6), nullptr);

    // Paths split on '/' or '\', a trailing separator is ignored, and an empty path names the
    // element itself. An empty segment, as in "config//video", matches no child.
    EXPECT_EQ(root.FindElement(u"config/video"), video);
    EXPECT_EQ(root.FindElement(u"config\\video"), video);
    EXPECT_EQ(root.FindElement(u"config/video/"), video);
    EXPECT_EQ(root.FindElement(u""), &root);
    EXPECT_EQ(root.FindElement(u"config/audio"), nullptr);
    EXPECT_EQ(root.FindElement(u"config//video"), nullptr);
    // GetAttributeByPath falls back to the default both when the element is missing and when the
    // attribute is.
    EXPECT_EQ(root.GetAttributeByPath(u"config/video", u"width", 0).GetInt(), 800);
    EXPECT_EQ(root.GetAttributeByPath(u"config/nothing", u"width", 640).GetInt(), 640);
    EXPECT_EQ(root.GetAttributeByPath(u"config/video", u"mode", u"win").GetValue(), u"win");
    EXPECT_EQ(root.GetAttributeByPath(u"x", u"mode", "narrow").GetValue(), u"narrow");

    // Cursor iteration over attributes and children.
    std::u16string names;
    // FirstAttribute restarts a cursor kept inside the element and NextAttribute advances it, so
    // the loop visits attributes in stored order.
    for (XmlAttribute* a = video->FirstAttribute(); a; a = video->NextAttribute()) {
        names += a->GetName();
        names += u" ";
    }
    EXPECT_EQ(names, u"first width full gamma width late ");
    // Once the cursor has passed the end, further NextAttribute calls keep returning nullptr.
    EXPECT_EQ(video->NextAttribute(), nullptr);
    config->AddChild(u"audio");
    XmlElement extra(u"input");
    extra.AddChild(u"keys")->SetText(u"wasd");
    // The inserted element stays a separate tree from its source; the editing test below relies on
    // this when it inserts an element from its own tree.
    config->InsertChild(extra, 0);
    names.clear();
    for (XmlElement* c = config->FirstChild(); c; c = config->NextChild()) {
        names += c->GetName();
        names += u" ";
    }
    EXPECT_EQ(names, u"input video audio ");
    EXPECT_EQ(root.FindElement(u"config/input/keys")->GetText(), u"wasd");

    // A copy is deep and independent.
    XmlElement copy(*config);
    // RemoveAttribute drops only the first match: the copy's video then finds the second width,
    // 1024, while the original still finds 800.
    copy.FindChild(u"video")->RemoveAttribute(u"width");
    EXPECT_EQ(video->FindAttribute(u"width")->GetInt(), 800);
    EXPECT_EQ(copy.FindChild(u"video")->FindAttribute(u"width")->GetInt(), 1024);

    config->RemoveChild(u"video");
    EXPECT_EQ(config->FindChild(u"video"), nullptr);
    config->RemoveChildAt(7); // out of range: nothing
    // After video is gone the children are input and audio; removing index 0 leaves only audio.
    config->RemoveChildAt(0);
    EXPECT_EQ(config->GetChildCount(), 1u);
    EXPECT_EQ(config->GetChildAt(0)->GetName(), u"audio");

    XmlElement comment;
    // SetComment turns the element into a comment: its name becomes "COMMENT" and the given text
    // is what the writer puts between the comment marks.
    comment.SetComment(u"note");
    EXPECT_TRUE(comment.IsComment());
    EXPECT_EQ(comment.GetName(), u"COMMENT");

    config->SetText(u"t");
    // Clear removes children (and attributes, as the editing test shows) but keeps the element's
    // own text.
    config->Clear();
    EXPECT_EQ(config->GetChildCount(), 0u);
    EXPECT_EQ(config->GetText(), u"t");
}

// The accepted name set is narrower than XML's: empty names, a leading digit, hyphen, dot, colon,
// space, slash, '<' and non-ASCII letters are all refused.
TEST(XmlElement, ValidNames) {
    for (const char16_t* ok : {u"a", u"_x", u"sceneSeek_2", u"Scene__ep1__s3"})
        EXPECT_TRUE(IsValidXmlName(ok)) << Utf8(ok);
    for (const char16_t* bad : {u"", u"1a", u"a-b", u"a.b", u"ns:a", u"a b", u"\u00e9t\u00e9", u"a/b", u"<a"})
        EXPECT_FALSE(IsValidXmlName(bad)) << Utf8(bad);
}

// Each row gives input, decoded output and an expected log substring; nullptr means nothing may be
// logged. Unknown entities, including upper-case &AMP;, &#X41; and empty or malformed references,
// become the literal text UNKNOWN_IDENTIFIER without a warning. &#0; and values above U+10FFFF
// become U+FFFD with a warning. An ampersand with no semicolon after it is kept as written and the
// whole value is logged. In "a & b; c", the text from the ampersand to the semicolon is read as
// the unknown name " b".
TEST(XmlDoc, EntitiesAndCharacterReferences) {
    struct {
        const char16_t* in;
        const char16_t* out;
        const char* warning;
    } cases[] = {
        {u"&amp;&lt;&gt;&quot;&apos;", u"&<>\"'", nullptr},
        {u"&#65;&#x41;&#x6a;&#x6A;", u"AAjj", nullptr},
        {u"a&nbsp;b",
         u"aUNKNOWN_IDENTIFIER"
         u"b",
         nullptr},
        {u"&#X41;&#;&#x;&#1a;&AMP;",
         u"UNKNOWN_IDENTIFIER"
         u"UNKNOWN_IDENTIFIER"
         u"UNKNOWN_IDENTIFIER"
         u"UNKNOWN_IDENTIFIER"
         u"UNKNOWN_IDENTIFIER",
         nullptr},
        {u"&#x1F41F;", u"\U0001F41F", nullptr},
        {u"&#xD83D;&#xDC1F;", u"\U0001F41F", nullptr}, // a pair written as two references
        {u"x&#0;y", u"x\uFFFDy", "invalid character reference &#0;"},
        {u"&#x110000;", u"\uFFFD", "invalid character reference"},
        {u"&#99999999999999999999999999;", u"\uFFFD", "invalid character reference"},
        {u"a & b", u"a & b", "Warning: XML file include incorect special symbols coding. Wrong value: a & b"},
        {u"&lt;x &amp y", u"<x &amp y", "Wrong value: &lt;x &amp y"},
        {u"a & b; c", u"a UNKNOWN_IDENTIFIER c", nullptr},
    };
    for (const auto& c : cases) {
        // A fresh capture per row keeps each row's warnings apart from the others.
        LogCapture log;
        EXPECT_EQ(XmlDecodeEntities(c.in), c.out) << Utf8(c.in);
        if (c.warning)
            EXPECT_TRUE(log.Contains(c.warning)) << Utf8(c.in);
        else
            EXPECT_TRUE(log.Lines().empty()) << Utf8(c.in);
    }
    // Through the parser, in attribute values and text alike.
    XmlDoc doc;
    // Inside the attribute, a backslash before a quote keeps that quote from ending the string,
    // and the backslash stays in the value: the stored value is A&\" .
    ASSERT_TRUE(doc.Parse(u"<a v=\"&#65;&amp;\\\"\">&#x41;&lt;</a>"));
    XmlElement* a = doc.GetRoot()->FindChild(u"a");
    EXPECT_EQ(a->FindAttribute(u"v")->GetValue(), u"A&\\\"");
    EXPECT_EQ(a->GetText(), u"A<");
}

TEST(XmlDoc, WriterOutputIsExact) {
    XmlDoc doc;
    // The comment text keeps its spaces, giving "<!-- settings -->" in the output.
    doc.GetRoot()->AddChild(u"c")->SetComment(u" settings ");
    XmlElement* config = doc.GetRoot()->AddChild(u"config");
    config->AddAttribute(u"a", u"x&y");
    config->AddAttribute(u"b", u"back\\slash \"q\"");
    config->AddChild(u"video")->AddAttribute(u"width", 800);
    config->AddChild(u"title")->SetText(u"Reef <Runner>");
    XmlElement* mixed = config->AddChild(u"mixed");
    mixed->SetText(u"hello");
    mixed->AddChild(u"b")->AddChild(u"c");
    doc.GetRoot()->AddChild(u"second");
    // The comparison is byte exact. It covers CRLF line ends, the declaration carrying the
    // encoding name passed to ToXml, a space before '>' even with no attributes, "/>" for empty
    // elements, one tab per nesting level, and the layout used when text and children share an
    // element.
    const std::u16string expected = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                    u"<!-- settings -->\r\n"
                                    u"<config a=\"x&amp;y\" b=\"back&#x5C;slash &quot;q&quot;\" >\r\n"
                                    u"\t<video width=\"800\" />\r\n"
                                    u"\t<title >Reef &lt;Runner&gt;</title>\r\n"
                                    u"\t<mixed >hello<b >\r\n"
                                    u"\t<c />\r\n"
                                    u"</b>\r\n"
                                    u"\t</mixed>\r\n"
                                    u"</config>\r\n"
                                    u"<second />\r\n";
    EXPECT_EQ(Utf8(doc.ToXml(u"UTF-8")), Utf8(expected));
    // The string argument of an element's ToXml is used as the indent before its own line.
    EXPECT_EQ(Utf8(config->FindChild(u"video")->ToXml(u"  ")), "  <video width=\"800\" />\r\n");

    // Saved through the atomic save: a mark, then exactly those bytes; the old file becomes ".bak".
    LLFTest::TempDir dir;
    // The default save writes the UTF-8 byte-order mark followed by exactly the text that ToXml
    // produced.
    ASSERT_TRUE(doc.Save(dir.WFile("out.xml")));
    EXPECT_EQ(LLFTest::ReadFileBytes(dir.File("out.xml")), "\xEF\xBB\xBF" + Utf8(expected));
    XmlDoc small;
    small.GetRoot()->AddChild(u"x");
    // A second save to the same path in UTF-16LE moves the previous file to "out.xml.bak", which
    // still holds the first save's bytes.
    ASSERT_TRUE(small.Save(dir.WFile("out.xml"), u"UTF-16", TextEncoding::UTF16LE));
    EXPECT_EQ(LLFTest::ReadFileBytes(dir.File("out.xml.bak")), "\xEF\xBB\xBF" + Utf8(expected));
    XmlDoc back;
    // Load detects the UTF-16 mark and decodes the file before parsing.
    ASSERT_TRUE(back.Load(dir.WFile("out.xml")));
    EXPECT_TRUE(SameTree(*back.GetRoot(), *small.GetRoot()));
    // Dump gives a one-line summary with the number of top-level elements.
    EXPECT_EQ(back.Dump(), u"XmlDoc: Root elements count:1");
    // A save that cannot happen leaves the old file alone.
    EXPECT_FALSE(doc.Save(dir.WFile("out.xml"), u"x", TextEncoding::UTF7));
    EXPECT_TRUE(back.Load(dir.WFile("out.xml")));
    EXPECT_TRUE(SameTree(*back.GetRoot(), *small.GetRoot()));
}

TEST(XmlDoc, ParseWriteParseKeepsTheTree) {
    XmlDoc doc;
    LogCapture log;
    ASSERT_TRUE(doc.Load(WString(FromUtf8(LLFTest::FixturesDir() + "xml/layout.xml"))));
    // The message indexes Lines()[0] only when the expectation fails, because gtest evaluates
    // streamed text only on failure, and then the line list is not empty.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
    const XmlElement* root = doc.GetRoot();
    ASSERT_EQ(root->GetChildCount(), 3u); // comment, dialog, vars
    EXPECT_TRUE(root->GetChildAt(0)->IsComment());
    const XmlElement* title = root->FindElement(u"dialog/label");
    EXPECT_EQ(title->GetText(), u"Reef & Runner \u2014 \"Treasure\"");
    EXPECT_EQ(title->GetAttribute(u"color", Color()).GetColor(), Color(255, 200, 0, 255));
    // Backslashes in an attribute value are kept as ordinary characters.
    EXPECT_EQ(root->FindElement(u"dialog")->GetChildAt(3)->FindAttribute(u"text")->GetValue(),
              u"C:\\games\\reef");
    EXPECT_EQ(root->FindElement(u"dialog/listbox")->GetChildAt(2)->FindAttribute(u"text")->GetValue(),
              u"AB\U0001F41F");
    EXPECT_EQ(root->FindElement(u"dialog/button")->GetAttribute(u"scale", PointF()).GetPointF(),
              PointF(1.5f, 1.5f));
    // Text before a child keeps its leading newline and indentation exactly.
    EXPECT_EQ(root->FindElement(u"dialog/hyperlabel")->GetText(), u"\n        Press ");

    // Write, read back, write again: the same tree and the same text, every time.
    WString first = doc.ToXml(u"UTF-8");
    // Each round parses the previous output, requires the original tree, and requires the written
    // text to be unchanged, so the output is stable after the first write.
    for (int round = 0; round < 3; ++round) {
        XmlDoc again;
        ASSERT_TRUE(again.Parse(first));
        EXPECT_TRUE(SameTree(*again.GetRoot(), *doc.GetRoot())) << "round " << round;
        WString second = again.ToXml(u"UTF-8");
        EXPECT_EQ(Utf8(second), Utf8(first));
        first = second;
    }
    // A copy of a document is a deep copy.
    XmlDoc copy(doc);
    // Clearing the source afterwards must leave the copy's three top-level items in place.
    doc.Clear();
    EXPECT_EQ(copy.GetRoot()->GetChildCount(), 3u);
}

// A parsed document keeps its items in its own memory; changing, adding and removing items must
// work on them like on built ones (the sanitizer build checks that nothing leaks or dangles).
TEST(XmlDoc, EditingAParsedDocument) {
    XmlDoc doc;
    ASSERT_TRUE(doc.Parse(u"<cfg a=\"1\" b=\"2\"><video w=\"800\"/><audio/><!--c--></cfg>"));
    XmlElement* cfg = doc.GetRoot()->FindChild(u"cfg");
    XmlAttribute* a = cfg->FindAttribute(u"a");
    // The value is replaced twice and the name once; only the last value, written by SetInt, and
    // the new name reach the output as first="5".
    a->SetValue(u"one & more");
    a->SetInt(5);
    a->SetName(u"first");
    cfg->FindAttribute(u"b")->SetValue(u"two");
    cfg->RemoveAttribute(u"b");
    // A Point default is stored as its text form "1,2".
    cfg->AddAttribute(u"c", Point(1, 2));
    cfg->SetName(u"config");
    cfg->FindChild(u"video")->AddChild(u"mode")->AddAttribute(u"full", true);
    cfg->FindChild(u"video")->SetText(u"v");
    cfg->RemoveChild(u"audio");
    // A copy of video goes in at index 0, so the original video, which already has the mode child
    // and text "v", moves to index 1 and becomes old.
    cfg->InsertChild(*cfg->FindChild(u"video"), 0);
    XmlElement* old = cfg->GetChildAt(1);
    // Clearing old drops w="800" and mode but keeps text "v", which is why the second video is
    // written as "<video >v<again />".
    old->Clear();
    old->AddChild(u"again");
    EXPECT_EQ(Utf8(doc.ToXml(u"UTF-8")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                         "<config first=\"5\" c=\"1,2\" >\r\n"
                                         "\t<video w=\"800\" >v<mode full=\"true\" />\r\n"
                                         "\t</video>\r\n"
                                         "\t<video >v<again />\r\n"
                                         "\t</video>\r\n"
                                         "\t<!--c-->\r\n"
                                         "</config>\r\n");
    // A copy does not depend on the parsed document.
    XmlDoc copy(doc);
    // Both the document copy and the detached element copy must stay readable after the reparse
    // below replaces the parsed document's contents.
    XmlElement detached(*doc.GetRoot()->FindChild(u"config"));
    ASSERT_TRUE(doc.Parse(u"<other/>"));
    EXPECT_EQ(copy.GetRoot()->FindElement(u"config/video/mode")->GetAttribute(u"full", false).GetBool(),
              true);
    // The three children are the two videos and the comment.
    EXPECT_EQ(detached.GetChildCount(), 3u);
    // Moving a document moves its tree without copying.
    const XmlElement* other = doc.GetRoot()->GetChildAt(0);
    // The moved-to document must hold the same element object, and the moved-from document keeps a
    // valid, empty root.
    XmlDoc moved(std::move(doc));
    EXPECT_EQ(moved.GetRoot()->GetChildAt(0), other);
    EXPECT_EQ(doc.GetRoot()->GetChildCount(), 0u);
    XmlDoc assigned;
    assigned = copy;
    EXPECT_TRUE(SameTree(*assigned.GetRoot(), *copy.GetRoot()));
    // Texts asked for on a temporary attribute come back as strings of their own.
    WString kept = moved.GetRoot()->GetAttribute(u"x", u"default").GetValue();
    EXPECT_EQ(kept, u"default");
}

// The CRLF and indentation around "hello" must come back unchanged through four rounds of write
// and reparse, with no whitespace turning into extra children.
TEST(XmlDoc, TextBeforeChildrenSurvivesRepeatedSaves) {
    XmlDoc doc;
    ASSERT_TRUE(doc.Parse(u"<a>\r\n  hello\r\n  <b/>\r\n</a>"));
    // The expected text is held in a WString of its own, so it does not depend on the tree that
    // each Parse below replaces.
    const WString text(doc.GetRoot()->FindChild(u"a")->GetText());
    EXPECT_EQ(text, u"\r\n  hello\r\n  ");
    for (int round = 0; round < 4; ++round) {
        // The document parses its own output, replacing its previous tree.
        ASSERT_TRUE(doc.Parse(doc.ToXml(u"UTF-8")));
        EXPECT_EQ(doc.GetRoot()->FindChild(u"a")->GetText(), text) << "round " << round;
        EXPECT_EQ(doc.GetRoot()->FindChild(u"a")->GetChildCount(), 1u);
    }
}

TEST(XmlDoc, AcceptedShapes) {
    XmlDoc doc;
    LogCapture log;
    // Text then a child is kept; two top-level elements are both kept in order.
    ASSERT_TRUE(doc.Parse(u"<?xml version=\"1.0\"?>\n<a>x<b/></a>\n<c k = \"v\" / >"));
    ASSERT_EQ(doc.GetRoot()->GetChildCount(), 2u);
    EXPECT_EQ(doc.GetRoot()->GetChildAt(0)->GetText(), u"x");
    EXPECT_EQ(doc.GetRoot()->GetChildAt(1)->FindAttribute(u"k")->GetValue(), u"v");
    // White space around the tag pieces, an empty comment, a byte-order mark left in the text.
    ASSERT_TRUE(doc.Parse(u"\uFEFF< a >< /a ><!----><d></d>"));
    EXPECT_EQ(doc.GetRoot()->GetChildCount(), 3u);
    // Child 1 is the empty comment, whose text is empty.
    EXPECT_EQ(doc.GetRoot()->GetChildAt(1)->GetText(), u"");
    // Empty and all-whitespace documents parse successfully and leave no elements.
    EXPECT_TRUE(doc.Parse(u""));
    EXPECT_TRUE(doc.Parse(u" \r\n\t"));
    EXPECT_EQ(doc.GetRoot()->GetChildCount(), 0u);
    // The nesting limit itself is allowed.
    WString deep;
    // Exactly kMaxDepth nested elements must parse without a log line; the hostile-input test
    // checks the refusal past the limit.
    for (int i = 0; i < XmlDoc::kMaxDepth; ++i)
        deep += u"<e>";
    for (int i = 0; i < XmlDoc::kMaxDepth; ++i)
        deep += u"</e>";
    EXPECT_TRUE(doc.Parse(deep));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(XmlDoc, MalformedDocumentsNameTheLine) {
    struct Case {
        const char16_t* text;
        const char* message;
        size_t kept; // top-level elements left after the failure
    } cases[] = {
        {u"<a>\n<b x=\"1\" y></b>\n</a>", "Expected XML_TOKEN_TYPE_OP_ASSIGN, found >. Line: 2", 0},
        {u"<a>text<b/>tail</a>", "Expected XML_TOKEN_TYPE_OP_LESS, found tail. Line: 1", 0},
        {u"<a>\n\n</b>", "Expected identifier a, found b. Line: 3", 0},
        {u"<a><b></a></b>", "Expected identifier b, found a. Line: 1", 0},
        {u"<a x=1/>", "Expected TOKEN_TYPE_STRING, found 1. Line: 1", 0},
        {u"<a x='1'/>", "Expected TOKEN_TYPE_STRING, found '. Line: 1", 0},
        {u"<a x=\"never closed/>\n\n", "Expected TOKEN_TYPE_STRING, found end of file. Line: 3", 0},
        {u"<a =\"1\"/>", "Expected TOKEN_TYPE_IDENT, found =. Line: 1", 0},
        {u"<a>\n<1b/></a>", "Expected TOKEN_TYPE_IDENT, found 1b. Line: 2", 0},
        {u"<a>< </a>", "Expected TOKEN_TYPE_IDENT, found <. Line: 1", 0},
        {u"<a-b/>", "Expected TOKEN_TYPE_IDENT, found -. Line: 1", 0},
        {u"<a / b>", "Expected XML_TOKEN_TYPE_OP_GREATER, found b. Line: 1", 0},
        {u"<a></a", "Expected XML_TOKEN_TYPE_OP_GREATER, found end of file. Line: 1", 0},
        {u"<a><!- x --></a>", "Expected TOKEN_TYPE_OP_DEC, found -. Line: 1", 0},
        {u"<a><!-- never closed </a>", "Unexpected end of file.", 0},
        {u"<a>", "Unexpected end of file.", 0},
        {u"<a>text", "Unexpected end of file.", 0},
        {u"<z/><a><b>", "Unexpected end of file.", 0},
        {u"<?xml?><?xml?><a/>", "Unexpected <? sequence. Information is allowed only once at the beginning.",
         0},
        {u"<?xml never closed", "Unexpected end of file.", 0},
        {u"<a/>\n\nstray", "Expected an element, found stray. Line: 3", 0},
        {u"<a/><", "Unexpected end of file.", 1}, // an end of text between elements keeps them
        {u"<a/>\n<b>x</b>\n<c", "Expected TOKEN_TYPE_IDENT, found end of file. Line: 3", 0},
    };
    for (const auto& c : cases) {
        XmlDoc doc;
        // Every row with kept 0 shows that this old child, and any partly built tree, is gone
        // after a failure.
        doc.GetRoot()->AddChild(u"old"); // parsing starts from an empty document
        LogCapture log;
        EXPECT_FALSE(doc.Parse(c.text)) << Utf8(c.text);
        // Each failure must log exactly one line.
        ASSERT_EQ(log.Lines().size(), 1u) << Utf8(c.text);
        EXPECT_EQ(log.Lines()[0], c.message) << Utf8(c.text);
        EXPECT_EQ(doc.GetRoot()->GetChildCount(), c.kept) << Utf8(c.text);
    }
}

TEST(XmlDoc, HostileInputFailsCleanly) {
    XmlDoc doc;
    {
        // Far deeper than any stack would survive with recursion: refused at the limit.
        WString deep;
        // Two hundred thousand opening tags must be refused at the nesting limit with a single
        // message and no elements kept.
        for (int i = 0; i < 200000; ++i)
            deep += u"<e>";
        LogCapture log;
        EXPECT_FALSE(doc.Parse(deep));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], "Error: XML elements nested deeper than 256 levels. Line: 1");
        EXPECT_EQ(doc.GetRoot()->GetChildCount(), 0u);
    }
    {
        // Huge numbers and long values are plain text until read, and then clamp.
        WString big = u"<a n=\"" + WString(100000, u'9') + u"\" c=\"" + WString(5000, u'9') + u",1,2,3\"/>";
        ASSERT_TRUE(doc.Parse(big));
        const XmlElement* a = doc.GetRoot()->FindChild(u"a");
        EXPECT_EQ(a->GetAttribute(u"n", 0).GetInt(), 2147483647);
        EXPECT_EQ(a->GetAttribute(u"c", Color()).GetColor(), Color(255, 1, 2, 3));
    }
    {
        // Control characters and stray NULs are kept as data, never taken for the end of text.
        WString nul = u"<a v=\"x";
        // The NUL inside the attribute must not end the value, so the value has length 3.
        nul += char16_t(0);
        nul += u"y\">\x01</a>";
        ASSERT_TRUE(doc.Parse(nul));
        EXPECT_EQ(doc.GetRoot()->FindChild(u"a")->FindAttribute(u"v")->GetValue(), WString(u"x\0y", 3));
        XmlDoc back;
        // Written and parsed again, the NUL and the 0x01 control character must come back in the
        // same tree.
        ASSERT_TRUE(back.Parse(doc.ToXml(u"UTF-8")));
        EXPECT_TRUE(SameTree(*back.GetRoot(), *doc.GetRoot()));
    }
    {
        // A comment holding "-->" is written so the file still reads back.
        XmlDoc c;
        // The writer breaks the "-->" inside the comment, so it reads back as "a-- >b" and the
        // following element y survives.
        c.GetRoot()->AddChild(u"x")->SetComment(u"a-->b");
        c.GetRoot()->AddChild(u"y");
        XmlDoc back;
        ASSERT_TRUE(back.Parse(c.ToXml(u"UTF-8")));
        ASSERT_EQ(back.GetRoot()->GetChildCount(), 2u);
        EXPECT_EQ(back.GetRoot()->GetChildAt(0)->GetText(), u"a-- >b");
    }
}

TEST(XmlDoc, LoadingFilesAndMemory) {
    LLFTest::TempDir dir;
    XmlDoc doc;
    {
        LogCapture log;
        // A missing file fails without writing anything to the log.
        EXPECT_FALSE(doc.Load(dir.WFile("missing.xml")));
        EXPECT_TRUE(log.Lines().empty());
    }
    // UTF-16 LE with a mark, and ANSI (Windows-1252) without one.
    LLFTest::WriteFileBytes(dir.File("u16.xml"), std::string("\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0", 18));
    ASSERT_TRUE(doc.Load(dir.WFile("u16.xml")));
    EXPECT_EQ(doc.GetRoot()->FindChild(u"a")->GetText(), u"\u00e9");
    // Without a mark the bytes are read as Windows-1252, where 0x80 gives U+20AC.
    LLFTest::WriteFileBytes(dir.File("ansi.xml"), "<a>\x80</a>");
    ASSERT_TRUE(doc.Load(dir.WFile("ansi.xml")));
    EXPECT_EQ(doc.GetRoot()->FindChild(u"a")->GetText(), u"\u20AC");
    const std::string utf8 = "\xEF\xBB\xBF<a t=\"\xE2\x82\xAC\"/>";
    // ParseMemory recognises the UTF-8 mark in a byte buffer.
    ASSERT_TRUE(doc.ParseMemory(utf8.data(), utf8.size()));
    EXPECT_EQ(doc.GetRoot()->FindChild(u"a")->FindAttribute(u"t")->GetValue(), u"\u20AC");
    // A null pointer with zero length is an empty document: it succeeds and leaves no elements.
    EXPECT_TRUE(doc.ParseMemory(nullptr, 0));
    EXPECT_EQ(doc.GetRoot()->GetChildCount(), 0u);
}

// The German locale uses a comma as its decimal separator, which would clash with the comma
// between point components. Writing and reading must still use '.', and the test is skipped where
// that locale cannot be activated.
TEST(XmlDoc, NumbersIgnoreTheProcessLocale) {
    GermanLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no German locale on this system";
    XmlDoc doc;
    XmlElement* e = doc.GetRoot()->AddChild(u"e");
    e->AddAttribute(u"f", 0.5f);
    e->AddAttribute(u"d", 1234.5);
    e->AddAttribute(u"p", PointF(1.25f, 2.5f));
    // Numbers go through a full write and parse under the German locale before being read back.
    ASSERT_TRUE(doc.Parse(doc.ToXml(u"UTF-8")));
    e = doc.GetRoot()->FindChild(u"e");
    EXPECT_EQ(e->FindAttribute(u"f")->GetValue(), u"0.5");
    EXPECT_EQ(e->FindAttribute(u"d")->GetValue(), u"1234.5");
    EXPECT_FLOAT_EQ(e->GetAttribute(u"f", 0.f).GetFloat(), 0.5f);
    EXPECT_DOUBLE_EQ(e->GetAttribute(u"d", 0.0).GetDouble(), 1234.5);
    EXPECT_EQ(e->GetAttribute(u"p", PointF()).GetPointF(), PointF(1.25f, 2.5f));
}

// Documents are read straight from the text (decoded, or UTF-8 and Windows-1252 bytes) when they
// have the usual shape, and through the lexer otherwise; every way in must give the lexer's
// verdict, tree and log lines. One document object reads them all, so each parse also reuses the
// memory of the one before.
TEST(XmlDoc, EveryReadingPathGivesTheLexersTree) {
    const char* const cases[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c -->\r\n<a k=\"v\" n = "
        "\"1\">\r\n\t<b/>\r\n</a>\r\n",
        "<a>  text &amp; &lt;more&gt; &#65;&#x42;&nbsp;  <b x=\"&quot;q&apos;\"/><!--x--></a>",
        "<a v=\"back\\\"slash\\\\\" w=\"\\&amp;\"/>",
        "<a v=\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\x9F\">\xC3\xBC<b/></a><c/>",
        "<a><!----><!---x--><!-- a-- b --></a>",
        "<a/ ><b></b ><c\t/><d\r\n>t</d>",
        "<a x=\"1\"y=\"2\"/>",
        "<?>\n<a/>",
        "<a></a><?x?>",
        "<a><b>text</b>tail</a>",
        "<a>text<b/>tail</a>",
        "<a x=\"1\" y></a>",
        "<a x=\"amp &amp without a semicolon\"/>",
        "<a>&#0; &#x110000;</a>",
        "<a x=\"\xC3\"/>",
        "<a>\xFF</a>",
        "<a b:c=\"1\"/>",
        "< a>< /a>",
        "<a></ a>",
        "<a-b/>",
        "<1a/>",
        "<a x=\"1/>",
        "<a v=\"x\\",
        "<a>",
        "<a><",
        "<a/><",
        "<a/>stray",
        "<?xml?><?xml?><a/>",
        "<\xC3\xA9/>",
        "<a \xC3\xA9=\"1\"/>",
        "\xEF\xBB\xBF<a/>",
        "",
        " \r\n",
    };
    // One document per reading path is reused for every case, so each parse also starts from the
    // memory left by the previous one.
    XmlDoc lexed, direct, bytes, withMark;
    for (const char* c : cases) {
        const std::string utf8 = c;
        const WString text = FromUtf8(utf8);
        LogCapture reference;
        Lexer lexer;
        // SetupLexer prepares a plain lexer the way XmlDoc needs, so ParseDocument can run
        // directly on it as the reference.
        XmlDoc::SetupLexer(lexer);
        lexer.SetText(text);
        if (!text.empty() && text[0] == 0xFEFF)
            lexer.Skip(1); // as Parse does
        lexed.Clear();
        // The lexer path's result, tree and log lines are the reference that every other path must
        // match.
        const bool ok = lexed.ParseDocument(lexer);
        const std::vector<std::string> lines = reference.Lines();
        reference.Clear();

        // Parse on decoded wide text must give the same verdict, tree and log lines.
        EXPECT_EQ(direct.Parse(text), ok) << utf8;
        EXPECT_TRUE(SameTree(*direct.GetRoot(), *lexed.GetRoot())) << utf8;
        EXPECT_EQ(reference.Lines(), lines) << utf8;
        reference.Clear();

        // Bytes with a mark (UTF-8) and without (Windows-1252, where they are plain ASCII).
        if (utf8.empty())
            continue;
        const std::string marked = "\xEF\xBB\xBF" + utf8;
        // With the UTF-8 mark in front, the bytes must give the same verdict and tree.
        EXPECT_EQ(withMark.ParseMemory(marked.data(), marked.size()), ok) << utf8;
        EXPECT_TRUE(SameTree(*withMark.GetRoot(), *lexed.GetRoot())) << utf8;
        // Without a mark the bytes are read as Windows-1252, which gives the UTF-8 tree only for
        // plain ASCII, so only cases that pass this ch > 0 check are compared.
        if (std::all_of(utf8.begin(), utf8.end(), [](char ch) { return ch > 0; })) {
            EXPECT_EQ(bytes.ParseMemory(utf8.data(), utf8.size()), ok) << utf8;
            EXPECT_TRUE(SameTree(*bytes.GetRoot(), *lexed.GetRoot())) << utf8;
        }
    }
    // Windows-1252 bytes above ASCII, and a parsed tree edited before the next parse.
    LogCapture log;
    // Windows-1252 bytes above ASCII: 0x80 and 0xE9 must give U+20AC and U+00E9, and 0x93 and 0x94
    // must give U+201C and U+201D.
    const std::string ansi = "<a v=\"\x80\xE9\">\x93q\x94</a>";
    ASSERT_TRUE(bytes.ParseMemory(ansi.data(), ansi.size()));
    XmlElement* a = bytes.GetRoot()->FindChild(u"a");
    EXPECT_EQ(a->FindAttribute(u"v")->GetValue(), u"\u20AC\u00E9");
    EXPECT_EQ(a->GetText(), u"\u201Cq\u201D");
    // The parsed tree is edited (value, new child, text) before the next parse replaces it, and
    // the log must stay silent throughout.
    a->FindAttribute(u"v")->SetValue(u"edited");
    a->AddChild(u"added")->AddAttribute(u"k", 1);
    a->SetText(u"new text");
    ASSERT_TRUE(bytes.ParseMemory("<z/>", 4));
    EXPECT_EQ(bytes.GetRoot()->GetChildAt(0)->GetName(), u"z");
    EXPECT_TRUE(log.Lines().empty());
}

// A derived document extends ParseDocument (as the framework's documents with variables do): every
// way of parsing goes through it, however the text is read.
TEST(XmlDoc, DerivedDocumentsSeeEveryParse) {
    struct Counted : XmlDoc {
        int calls = 0;
        // The override counts every call and, after a successful base parse, marks the first
        // top-level element.
        bool ParseDocument(Lexer& lexer) override {
            ++calls;
            const bool ok = XmlDoc::ParseDocument(lexer);
            if (ok && GetRoot()->GetChildCount() > 0)
                GetRoot()->GetChildAt(0)->AddAttribute(u"seen", u"1");
            return ok;
        }
    };
    LLFTest::TempDir dir;
    const std::string utf8 = "\xEF\xBB\xBF<a k=\"v\"/>";
    LLFTest::WriteFileBytes(dir.File("a.xml"), utf8);
    Counted doc;
    // The four entry points are wide text, UTF-8 bytes with a mark, plain bytes and a file.
    ASSERT_TRUE(doc.Parse(u"<a k=\"v\"/>"));
    ASSERT_TRUE(doc.ParseMemory(utf8.data(), utf8.size()));
    ASSERT_TRUE(doc.ParseMemory("<a k=\"v\"/>", 10));
    ASSERT_TRUE(doc.Load(dir.WFile("a.xml")));
    // Four calls show that every entry point goes through the overridden ParseDocument.
    EXPECT_EQ(doc.calls, 4);
    // The marker from the last call, Load, must be present, so the derived step runs after the
    // base parse has built the tree.
    EXPECT_EQ(doc.GetRoot()->GetChildAt(0)->GetAttribute(u"seen", u"").GetValue(), u"1");
}

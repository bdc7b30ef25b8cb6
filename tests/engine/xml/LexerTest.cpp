/*
 * Checks the Lexer tokenizer with its default keyword, delimiter and operator tables and with
 * replaced ones, along with numbers, identifiers and quoted strings. It also checks the raw
 * reading helpers and their line counting, and the bookkeeping for the previous token and for
 * resetting. Lex runs NextToken until TOKEN_END and collects (type, text) pairs. Show joins them
 * into one string, so a failed comparison prints both whole sequences.
 */
#include "engine/xml/Lexer.h"

#include "engine/core/Strings.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace LLF;

namespace {

using Tokens = std::vector<std::pair<int, std::u16string>>;

// The guard of 100 tokens makes a lexer that never returns TOKEN_END fail the comparison instead
// of hanging the test; type and text are copied out before the next call.
Tokens Lex(Lexer& lx, const WString& text) {
    lx.SetText(text);
    Tokens out;
    for (int guard = 0; guard < 100; ++guard) {
        const LexerToken& t = lx.NextToken();
        if (t.type == TOKEN_END)
            break;
        out.emplace_back(t.type, t.text);
    }
    return out;
}

std::string Show(const Tokens& tokens) {
    std::string s;
    for (const auto& [type, text] : tokens)
        s += std::to_string(type) + ":" + ToUtf8(text) + " ";
    return s;
}

} // namespace

// One Lexer is reused for every case, with SetText supplying each new input. Multi-character
// operators take the longest match, so a+++b gives ++ then +. A number takes at most one dot, and
// a dot followed by a digit starts a new number, so 1.2.3 gives 1.2 and .3. Characters outside the
// tables come back as single unknown tokens.
TEST(Lexer, TokenTableWithDefaultTables) {
    struct Case {
        std::u16string text;
        Tokens tokens;
    } cases[] = {
        {u"a<=b", {{10000, u"a"}, {30036, u"<="}, {10000, u"b"}}},
        {u"a/b", {{10000, u"a"}, {20014, u"/"}, {10000, u"b"}}}, // a delimiter before an operator
        {u"12.5 .5 7", {{2, u"12.5"}, {2, u".5"}, {1, u"7"}}},
        {u".x", {{20012, u"."}, {10000, u"x"}}},
        {u"x.y", {{10000, u"x"}, {20012, u"."}, {10000, u"y"}}},
        {u"1.2.3", {{2, u"1.2"}, {2, u".3"}}},
        {u"12abc", {{0, u"12a"}, {10000, u"bc"}}}, // a letter glued to a number
        {u"_a1 b_2", {{10000, u"_a1"}, {10000, u"b_2"}}},
        {u"<<= >>= || |= != !",
         {{30026, u"<<="}, {30027, u">>="}, {30030, u"||"}, {30024, u"|="}, {30033, u"!="}, {30031, u"!"}}},
        {u"a+++b", {{10000, u"a"}, {30008, u"++"}, {30001, u"+"}, {10000, u"b"}}},
        {u"(x);", {{20009, u"("}, {10000, u"x"}, {20010, u")"}, {20011, u";"}}},
        {u"@ \u00e9", {{0, u"@"}, {0, u"\u00e9"}}},
        {u"\"say \\\"hi\\\"\" x", {{3, u"say \\\"hi\\\""}, {10000, u"x"}}}, // backslash keeps both characters
        {u"\"\"", {{3, u""}}},
    };
    Lexer lx;
    for (const auto& c : cases)
        EXPECT_EQ(Show(Lex(lx, c.text)), Show(c.tokens)) << ToUtf8(c.text);
}

// An unterminated string, or one ending in a backslash, yields no token at all; the lexer moves to
// the end of the text and keeps returning TOKEN_END.
TEST(Lexer, UnterminatedStringsAndTrailingBackslashEndTheText) {
    Lexer lx;
    for (const char16_t* text : {u"\"abc", u"\"abc\\", u"\"a\\\"", u"   "}) {
        lx.SetText(text);
        EXPECT_EQ(lx.NextToken().type, TOKEN_END) << ToUtf8(text);
        EXPECT_EQ(lx.NextToken().type, TOKEN_END) << ToUtf8(text);
        EXPECT_EQ(lx.GetPosition(), lx.GetText().size());
    }
}

// With the XML table, -- is an operator while / remains a delimiter, and a lone - before x still
// comes out as its own token.
TEST(Lexer, XmlOperatorTable) {
    Lexer lx;
    lx.SetOperators({u"--", u"!", u"=", u"<", u">"});
    EXPECT_EQ(Show(Lex(lx, u"<!-- a=\"1\"/> -x")), Show({{30004, u"<"},
                                                         {30002, u"!"},
                                                         {30001, u"--"},
                                                         {10000, u"a"},
                                                         {30003, u"="},
                                                         {3, u"1"},
                                                         {20014, u"/"},
                                                         {30005, u">"},
                                                         {30000, u"-"},
                                                         {10000, u"x"}}));
    // The collected operator text is kept apart from the token text.
    lx.SetText(u"--");
    // opText holds the matched operator text, separate from the token text.
    EXPECT_EQ(lx.NextToken().opText, u"--");
}

// Keywords match case-sensitively by default, so then is an identifier while Then is a keyword;
// once case is ignored, THEN finds the same entry as Then.
TEST(Lexer, TablesAreReplaceable) {
    Lexer lx;
    lx.SetKeywords({u"if", u"Then"});
    lx.SetDelimiters(u"#;");
    lx.SetOperators({u"::", u":="});
    EXPECT_EQ(Show(Lex(lx, u"if then Then;a:=b::c#")), Show({{10001, u"if"},
                                                             {10000, u"then"},
                                                             {10002, u"Then"},
                                                             {20002, u";"},
                                                             {10000, u"a"},
                                                             {30002, u":="},
                                                             {10000, u"b"},
                                                             {30001, u"::"},
                                                             {10000, u"c"},
                                                             {20001, u"#"}}));
    lx.SetKeywordsIgnoreCase(true);
    EXPECT_EQ(lx.FindKeyword(u"THEN"), 2);
    // Without '"' among the delimiters and with quoted strings off, a quote is just unknown (and
    // glues itself to the identifier before it).
    lx.SetQuotedStrings(false);
    EXPECT_EQ(Show(Lex(lx, u"\"x\"")), Show({{0, u"\""}, {0, u"x\""}}));
    // ResetDelimiters restores a table in which the quote is a delimiter again, so with quoted
    // strings still off, each quote becomes its own token.
    lx.ResetDelimiters();
    EXPECT_EQ(Show(Lex(lx, u"\"x\"")), Show({{20003, u"\""}, {10000, u"x"}, {20003, u"\""}}));
    lx.ResetKeywords();
    lx.ResetOperators();
    EXPECT_EQ(lx.FindOperator(u">="), 37);
    EXPECT_EQ(lx.FindDelimiter(u'/'), 14);
    EXPECT_TRUE(lx.IsDelimiter(u'\n'));
    EXPECT_EQ(lx.FindKeyword(u"if"), 0);
}

// PeekChar(n) returns the n-th non-whitespace character ahead without moving the position, or 0
// past the end. ReadLine drops the line break. ReadUntilChar stops before its character, while
// ReadUntil also consumes the terminator, which is why SkipLine then skips only rest. When the
// target is never found, ReadUntilChar returns false but still hands back the remaining text.
TEST(Lexer, PeekAndRawReadingCountLines) {
    Lexer lx(u"   x\r\nab\ncd<ef-->rest\nlast");
    const size_t before = lx.GetPosition();
    EXPECT_EQ(lx.PeekChar(1), u'x');
    EXPECT_EQ(lx.PeekChar(2), u'a');
    EXPECT_EQ(lx.PeekChar(99), 0);
    EXPECT_EQ(lx.GetPosition(), before);
    WString line;
    ASSERT_TRUE(lx.ReadLine(line));
    EXPECT_EQ(line, u"   x");
    EXPECT_EQ(lx.GetLine(), 1);
    WString s;
    ASSERT_TRUE(lx.ReadUntilChar(u'<', s));
    EXPECT_EQ(s, u"ab\ncd");
    EXPECT_EQ(lx.GetLine(), 2);
    EXPECT_EQ(lx.PeekChar(1), u'<'); // not consumed
    ASSERT_TRUE(lx.ReadUntil(u"-->", s));
    EXPECT_EQ(s, u"<ef");
    ASSERT_TRUE(lx.SkipLine());
    EXPECT_EQ(lx.GetLine(), 3);
    EXPECT_FALSE(lx.ReadUntilChar(u'#', s));
    EXPECT_EQ(s, u"last");
    EXPECT_FALSE(lx.ReadLine(line));
    EXPECT_EQ(lx.NextToken().type, TOKEN_END);

    // Line feeds inside strings count too, so later errors name the right line.
    lx.SetText(u"\"a\nb\"\n x");
    lx.NextToken();
    lx.NextToken();
    EXPECT_EQ(lx.GetLine(), 2);
}

// GetToken is the latest token and GetPreviousToken the one before it; start is the offset in the
// text, here 2 for b. Reset rewinds to position 0 and keeps the text, while Clear drops the text,
// so the next token is the end.
TEST(Lexer, PreviousTokenAndReset) {
    Lexer lx(u"a b");
    lx.NextToken();
    lx.NextToken();
    EXPECT_EQ(lx.GetPreviousToken().text, u"a");
    EXPECT_EQ(lx.GetToken().text, u"b");
    EXPECT_EQ(lx.GetToken().start, 2u);
    lx.Reset();
    EXPECT_EQ(lx.GetPosition(), 0u);
    EXPECT_EQ(lx.NextToken().text, u"a");
    lx.Clear();
    EXPECT_EQ(lx.NextToken().type, TOKEN_END);
    EXPECT_TRUE(lx.IsKindOf("Lexer"));
    EXPECT_EQ(Lexer(u"q").Dump(), u"Lexer: Text: q");
}

#pragma once
// A small configurable tokenizer over wide text: numbers, quoted strings, identifiers (optionally
// keywords), single-character delimiters and operators of one or more characters, plus raw reading
// (up to a character, up to a string, a whole line). The keyword, delimiter and operator tables
// are replaceable so one lexer serves several small languages; the XML parser installs its own
// operator table.
#include "engine/core/Object.h"

#include <array>
#include <string_view>
#include <vector>

namespace LLF {

enum LexerTokenType {
    TOKEN_UNKNOWN = 0,
    TOKEN_INTEGER = 1,
    TOKEN_FLOAT = 2,
    TOKEN_STRING = 3,
    TOKEN_END = 4,
    TOKEN_IDENT = 10000,     // + 1-based keyword index, 0 for a plain identifier
    TOKEN_DELIMITER = 20000, // + 1-based index in the delimiter list
    TOKEN_OPERATOR = 30000,  // + 1-based index in the operator list, 0 when not in it
};

// The texts of a token are views into the lexer's text: they stay valid until the text is
// replaced (SetText, Clear, TakeText).
struct LexerToken {
    size_t start = 0;
    int type = TOKEN_UNKNOWN;
    std::u16string_view text;
    std::u16string_view opText; // the operator text collected for an operator token

    bool IsIdent() const { return type >= TOKEN_IDENT && type < TOKEN_DELIMITER; }
    bool IsDelimiter() const { return type > TOKEN_DELIMITER && type < TOKEN_OPERATOR; }
    bool IsOperator() const { return type >= TOKEN_OPERATOR; }
};

class Lexer : public Object {
    LLF_OBJECT(Lexer, Object)
public:
    Lexer();
    explicit Lexer(WString text);
    ~Lexer() override = default;

    WString Dump() const override;

    virtual const WString& GetText() const { return text_; }
    virtual const LexerToken& GetToken() const { return tokens_[current_]; }
    // Line feeds passed so far (0 on the first line).
    virtual int GetLine() const { return line_; }
    virtual void SetText(const WString& text);
    virtual void SetDelimiters(const WString& characters);
    virtual void SetOperators(const WStringList& operators);
    virtual void SetKeywords(const WStringList& keywords);
    virtual bool GetQuotedStrings() const { return quotedStrings_; }
    virtual void SetQuotedStrings(bool on) { quotedStrings_ = on; }
    virtual bool GetKeywordsIgnoreCase() const { return keywordsIgnoreCase_; }
    virtual void SetKeywordsIgnoreCase(bool on) { keywordsIgnoreCase_ = on; }
    // Position, line and token start back to 0, token texts empty, previous token = current.
    virtual void Reset();
    // Empty text, then Reset.
    virtual void Clear();
    // Characters up to the next line feed (carriage returns left out); the line feed is consumed.
    // False when the position is already at the end of the text.
    virtual bool ReadLine(WString& out);
    virtual bool SkipLine();
    // Characters until `c` is at the position (not consumed); false if the text ends first.
    virtual bool ReadUntilChar(WChar c, WString& out);
    // Characters until the text at the position starts with `s` (not consumed); false if the text
    // ends first.
    virtual bool ReadUntil(const WString& s, WString& out);
    // The n-th (n >= 1) non-white-space character from the position, 0 past the end. Does not move.
    virtual WChar PeekChar(int n) const;
    // Reads the next token and makes it current (the old one becomes the previous token).
    virtual const LexerToken& NextToken();
    virtual void ResetKeywords();
    virtual int FindKeyword(const WString& text) const;
    virtual void ResetDelimiters();
    virtual bool IsDelimiter(WChar c) const;
    virtual int FindDelimiter(WChar c) const;
    virtual void ResetOperators();
    // Some operator is longer than `index`, has `c` at `index` and starts with the collected text.
    virtual bool OperatorHasCharAt(WChar c, size_t index) const;
    // Some operator contains the collected operator text and is longer than it.
    virtual bool CanExtendOperator() const;
    virtual int FindOperator(const WString& text) const;
    virtual bool IsIdentChar(WChar c) const;

    // Takes the text without copying it; TakeText hands it back (the lexer is then cleared).
    void SetText(WString&& text);
    void TakeText(WString& out);
    const LexerToken& GetPreviousToken() const { return tokens_[current_ ^ 1]; }
    size_t GetPosition() const { return pos_; }
    const WString& GetDelimiters() const { return delimiters_; }
    const WStringList& GetOperators() const { return operators_; }
    const WStringList& GetKeywords() const { return keywords_; }

    // Moves the position by `count` characters (at most to the end), counting line feeds.
    void Skip(size_t count);
    // PeekChar(1) and PeekChar(2) in one pass.
    void PeekTwo(WChar& c1, WChar& c2) const;
    // ReadUntilChar and ReadUntil without collecting the characters.
    bool SkipUntilChar(WChar c);
    bool SkipUntil(std::u16string_view s);

    static bool IsWhiteSpace(WChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    static bool IsAsciiIdentChar(WChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    }

private:
    void RebuildOperatorStarts();
    bool StartsOperator(WChar c) const;
    int FindOperatorView(std::u16string_view text) const;
    bool HasCharAtView(std::u16string_view collected, WChar c, size_t index) const;
    bool CanExtendView(std::u16string_view collected) const;
    int FindKeywordView(std::u16string_view text) const;
    bool IsDelimiterChar(WChar c) const {
        return c < 128 ? delimiterAscii_[c] || IsWhiteSpace(c) : delimiters_.find(c) != WString::npos;
    }

    WString text_;
    size_t pos_ = 0;
    int line_ = 0;
    // The current and the previous token; NextToken swaps their roles instead of copying.
    LexerToken tokens_[2];
    unsigned current_ = 0;
    WStringList keywords_;
    WString delimiters_;
    WStringList operators_;
    bool quotedStrings_ = true;
    bool keywordsIgnoreCase_ = false;
    // Fast membership tests for the ASCII range; characters above it are looked up in the lists.
    bool delimiterAscii_[128] = {};
    bool operatorStartAscii_[128] = {};
    bool operatorStartWide_ = false;
    // operatorCharAt_[i][c]: some operator has the ASCII character c at index i (quick rejection
    // when extending an operator); operatorOfChar_[c]: index of the one-character operator c.
    std::vector<std::array<bool, 128>> operatorCharAt_;
    int operatorOfChar_[128] = {};
};

} // namespace LLF

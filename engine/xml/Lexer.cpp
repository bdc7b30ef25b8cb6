/*
 * Splits an owned UTF-16 text into tokens one at a time, tracking a read position and a line count
 * that starts at zero. NextToken classifies the next token as end, integer, float, identifier or
 * keyword, quoted string, delimiter, operator or unknown. For keywords, delimiters and operators
 * it adds a one-based list index to the type, or 0 when the text is not listed. Tokens hold views
 * into the text, and two token slots alternate so the previous token stays readable. SetText,
 * TakeText and Clear reset both slots. SetDelimiters and SetOperators rebuild the ASCII lookup
 * tables that NextToken reads, so list changes must go through them.
 */
#include "engine/xml/Lexer.h"

#include "engine/xml/Conversions.h"

#include <algorithm>
#include <utility>

namespace LLF {

namespace {

// The position of a character in this list, plus one, is the index FindDelimiter adds to
// TOKEN_DELIMITER.
const WChar kDefaultDelimiters[] = u":,\"'[]{}();.?/";

// The position in this list, plus one, is the index added to TOKEN_OPERATOR. Longer operators are
// found by longest match.
const char16_t* const kDefaultOperators[] = {
    u"+",   u"-",  u"*",  u"/",  u"%", u"^",  u"$",  u"++", u"--", u"=",  u"+=", u"-=", u"*=",
    u"/=",  u"%=", u"^=", u"&",  u"|", u"#",  u"~",  u"<<", u">>", u"&=", u"|=", u"#=", u"<<=",
    u">>=", u"$=", u"&&", u"||", u"!", u"==", u"!=", u"<",  u">",  u"<=", u">="};

bool IsDigit(WChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

Lexer::Lexer() {
    // Builds the lookup tables here so that NextToken can run on a freshly constructed lexer.
    ResetDelimiters();
    ResetOperators();
}

Lexer::Lexer(WString text) : Lexer() {
    SetText(std::move(text));
}

WString Lexer::Dump() const {
    return u"Lexer: Text: " + text_;
}

void Lexer::SetText(const WString& text) {
    text_ = text;
    // Reset is needed because the old token views pointed into the replaced text.
    Reset();
}

void Lexer::SetText(WString&& text) {
    text_ = std::move(text);
    Reset();
}

void Lexer::TakeText(WString& out) {
    out = std::move(text_);
    // Clearing after the move leaves a known empty text, whatever state the move left behind.
    text_.clear();
    Reset();
}

void Lexer::SetDelimiters(const WString& characters) {
    delimiters_ = characters;
    // Only ASCII delimiters get the table. Others are looked up in delimiters_ by NextToken and
    // FindDelimiter.
    std::fill(std::begin(delimiterAscii_), std::end(delimiterAscii_), false);
    for (WChar c : delimiters_)
        if (c < 128)
            delimiterAscii_[c] = true;
}

void Lexer::SetOperators(const WStringList& operators) {
    operators_ = operators;
    RebuildOperatorStarts();
}

void Lexer::SetKeywords(const WStringList& keywords) {
    keywords_ = keywords;
}

void Lexer::Reset() {
    pos_ = 0;
    line_ = 0;
    // Both slots receive the same empty unknown token, so neither the current token nor the
    // previous one refers to the old text.
    LexerToken& token = tokens_[current_];
    token.start = 0;
    token.type = TOKEN_UNKNOWN;
    token.text = {};
    token.opText = {};
    tokens_[current_ ^ 1] = token;
}

void Lexer::Clear() {
    text_.clear();
    Reset();
}

void Lexer::Skip(size_t count) {
    // Stops at the end of the text and counts every line feed passed.
    size_t end = std::min(text_.size(), pos_ + count);
    for (; pos_ < end; ++pos_)
        if (text_[pos_] == u'\n')
            ++line_;
}

// Returns false only when already at the end, so a last line without a line feed still returns
// true. Every carriage return is dropped, and the line feed is consumed but not stored.
bool Lexer::ReadLine(WString& out) {
    out.clear();
    if (pos_ >= text_.size())
        return false;
    while (pos_ < text_.size()) {
        WChar c = text_[pos_++];
        if (c == u'\n') {
            ++line_;
            break;
        }
        if (c != u'\r')
            out += c;
    }
    return true;
}

bool Lexer::SkipLine() {
    if (pos_ >= text_.size())
        return false;
    // With no line feed left, the position moves to the end and the line count stays as it is.
    size_t lf = text_.find(u'\n', pos_);
    if (lf == WString::npos) {
        pos_ = text_.size();
    } else {
        pos_ = lf + 1;
        ++line_;
    }
    return true;
}

bool Lexer::SkipUntilChar(WChar c) {
    // Stops on the character without consuming it, or moves to the end and returns false. Line
    // feeds skipped are counted, and max keeps the position from moving back.
    size_t found = text_.find(c, pos_);
    size_t end = found == WString::npos ? text_.size() : found;
    if (pos_ < end)
        line_ += int(std::count(text_.begin() + long(pos_), text_.begin() + long(end), u'\n'));
    pos_ = std::max(pos_, end);
    return found != WString::npos;
}

bool Lexer::SkipUntil(std::u16string_view s) {
    // An empty `s` matches at once and nothing is skipped. Otherwise this works like SkipUntilChar
    // with a string.
    size_t found = s.empty() ? pos_ : std::u16string_view(text_).find(s, pos_);
    size_t end = found == WString::npos ? text_.size() : found;
    if (pos_ < end)
        line_ += int(std::count(text_.begin() + long(pos_), text_.begin() + long(end), u'\n'));
    pos_ = std::max(pos_, std::min(end, text_.size()));
    return found != WString::npos;
}

bool Lexer::ReadUntilChar(WChar c, WString& out) {
    out.clear();
    size_t found = text_.find(c, pos_);
    size_t end = found == WString::npos ? text_.size() : found;
    if (pos_ < end) {
        out.assign(text_, pos_, end - pos_);
        line_ += int(std::count(out.begin(), out.end(), u'\n'));
    }
    pos_ = std::max(pos_, end);
    return found != WString::npos;
}

bool Lexer::ReadUntil(const WString& s, WString& out) {
    out.clear();
    // `out` receives the skipped text without `s`, and the position ends on the first unit of `s`.
    size_t found = s.empty() ? pos_ : text_.find(s, pos_);
    size_t end = found == WString::npos ? text_.size() : found;
    if (pos_ < end) {
        out.assign(text_, pos_, end - pos_);
        line_ += int(std::count(out.begin(), out.end(), u'\n'));
    }
    pos_ = std::max(pos_, std::min(end, text_.size()));
    return found != WString::npos;
}

// The n-th non-white-space character from the position, without moving it. White space between the
// characters is skipped too, so for "a b" PeekChar(2) is 'b'. Returns 0 when n < 1 or fewer
// characters remain.
WChar Lexer::PeekChar(int n) const {
    if (n < 1)
        return 0;
    for (size_t i = pos_; i < text_.size(); ++i) {
        if (IsWhiteSpace(text_[i]))
            continue;
        if (--n == 0)
            return text_[i];
    }
    return 0;
}

// Gives the same pair as PeekChar(1) and PeekChar(2), found in one pass.
void Lexer::PeekTwo(WChar& c1, WChar& c2) const {
    c1 = c2 = 0;
    const size_t n = text_.size();
    size_t i = pos_;
    while (i < n && IsWhiteSpace(text_[i]))
        ++i;
    if (i >= n)
        return;
    c1 = text_[i++];
    while (i < n && IsWhiteSpace(text_[i]))
        ++i;
    if (i < n)
        c2 = text_[i];
}

bool Lexer::StartsOperator(WChar c) const {
    if (c < 128)
        return operatorStartAscii_[c];
    // A non-ASCII character is checked against the operator list only when some operator starts
    // outside ASCII. An empty prefix at index 0 means "any operator starting with c".
    return operatorStartWide_ && HasCharAtView({}, c, 0);
}

const LexerToken& Lexer::NextToken() {
    // Switching slots keeps the previous token intact in the other slot.
    current_ ^= 1;
    LexerToken& token_ = tokens_[current_];
    token_.text = {};
    token_.opText = {};
    const size_t n = text_.size();
    const WChar* s = text_.data();

    // Line feeds in the skipped white space are counted. `start` is the offset of the first
    // character after them.
    while (pos_ < n && IsWhiteSpace(s[pos_])) {
        if (s[pos_] == u'\n')
            ++line_;
        ++pos_;
    }
    token_.start = pos_;
    if (pos_ >= n) {
        token_.type = TOKEN_END;
        return token_;
    }

    // A number or identifier must be followed by white space, a delimiter, the start of an operator
    // or the end of the text; any other character joins it and makes it unknown.
    auto finishWord = [&](size_t begin, int type) __attribute__((always_inline))->const LexerToken& {
        if (pos_ < n) {
            WChar e = s[pos_];
            // At most one such character is taken. With the default lists, "12ab" gives the
            // unknown token "12a" and then the identifier "b".
            if (!IsDelimiterChar(e) && !StartsOperator(e)) {
                ++pos_;
                type = TOKEN_UNKNOWN;
            }
        }
        token_.text = std::u16string_view(s + begin, pos_ - begin);
        if (type == TOKEN_IDENT && !keywords_.empty())
            type += FindKeywordView(token_.text);
        token_.type = type;
        return token_;
    };

    const size_t begin = pos_;
    const WChar c = s[pos_];
    // Digits, then optionally a full stop and more digits. "3" is an integer, while "3." and "3.5"
    // are floats. Signs and exponents are not part of a number.
    if (IsDigit(c)) {
        int type = TOKEN_INTEGER;
        ++pos_;
        while (pos_ < n && IsDigit(s[pos_]))
            ++pos_;
        if (pos_ < n && s[pos_] == u'.') {
            type = TOKEN_FLOAT;
            ++pos_;
            while (pos_ < n && IsDigit(s[pos_]))
                ++pos_;
        }
        return finishWord(begin, type);
    }
    if (c == u'.') {
        ++pos_;
        // A full stop followed by a digit, as in ".5", starts a float. Otherwise the position
        // steps back and the full stop is treated as a delimiter, an operator or unknown.
        if (IsDigit(PeekChar(1))) {
            while (pos_ < n && IsDigit(s[pos_]))
                ++pos_;
            return finishWord(begin, TOKEN_FLOAT);
        }
        --pos_;
    }
    if (IsAsciiIdentChar(c)) {
        ++pos_;
        while (pos_ < n && IsAsciiIdentChar(s[pos_]))
            ++pos_;
        return finishWord(begin, TOKEN_IDENT);
    }
    const bool inDelimiters = c < 128 ? delimiterAscii_[c] : delimiters_.find(c) != WString::npos;
    // A string is recognised only when the double quote is a delimiter and quotedStrings_ is set.
    // For the input "a\"b" the text is a\"b, with escapes left raw. A missing closing quote, or a
    // backslash as the last character, yields TOKEN_END with the text up to the end and the
    // position at the end.
    if (inDelimiters && c == u'"' && quotedStrings_) {
        // A backslash keeps itself and the character after it; the quotes are not kept.
        size_t i = pos_ + 1;
        const size_t textBegin = i;
        int lines = 0;
        int type = TOKEN_END;
        while (i < n) {
            const WChar d = s[i];
            if (d == u'"') {
                type = TOKEN_STRING;
                break;
            }
            if (d == u'\n') {
                ++lines;
            } else if (d == u'\\') {
                if (i + 1 >= n) {
                    i = n;
                    break;
                }
                if (s[i + 1] == u'\n')
                    ++lines;
                ++i;
            }
            ++i;
        }
        token_.text = std::u16string_view(s + textBegin, std::min(i, n) - textBegin);
        line_ += lines;
        pos_ = type == TOKEN_STRING ? i + 1 : n;
        token_.type = type;
        return token_;
    }
    if (inDelimiters) {
        ++pos_;
        token_.text = std::u16string_view(s + begin, 1);
        // FindDelimiter returns the first position of the character, so a character listed twice
        // always gets the same index.
        token_.type = TOKEN_DELIMITER + FindDelimiter(c);
        return token_;
    }
    if (StartsOperator(c)) {
        // For "<<=", the first '<' starts the match, the next '<' extends it to "<<" and '='
        // extends it to "<<=". Each step needs the character at that length to appear in some
        // operator with the collected prefix.
        ++pos_;
        // Longest match; the table of characters per index rejects most candidates at once.
        while (pos_ < n) {
            const WChar e = s[pos_];
            const size_t len = pos_ - begin;
            // Only ASCII characters use the per-position table. Non-ASCII characters go straight
            // to the list scans.
            if (e < 128 && (len >= operatorCharAt_.size() || !operatorCharAt_[len][e]))
                break;
            const std::u16string_view collected(s + begin, len);
            if (!CanExtendView(collected) || !HasCharAtView(collected, e, len))
                break;
            ++pos_;
        }
        const std::u16string_view op(s + begin, pos_ - begin);
        token_.text = op;
        token_.opText = op;
        // A single ASCII character uses the index precomputed by RebuildOperatorStarts. A run that
        // is not itself listed gets index 0.
        if (op.size() == 1 && c < 128)
            token_.type = TOKEN_OPERATOR + operatorOfChar_[c];
        else
            token_.type = TOKEN_OPERATOR + FindOperatorView(op);
        return token_;
    }
    // Any other character becomes a one-character unknown token.
    ++pos_;
    token_.text = std::u16string_view(s + begin, 1);
    token_.type = TOKEN_UNKNOWN;
    return token_;
}

void Lexer::ResetKeywords() {
    keywords_.clear();
}

int Lexer::FindKeyword(const WString& text) const {
    return FindKeywordView(text);
}

int Lexer::FindKeywordView(std::u16string_view text) const {
    // The first keyword of equal length that matches gives its one-based index. With
    // keywordsIgnoreCase_, the texts are compared unit by unit through ToLowerChar.
    for (size_t i = 0; i < keywords_.size(); ++i) {
        const WString& k = keywords_[i];
        if (k.size() != text.size())
            continue;
        if (!keywordsIgnoreCase_) {
            if (k == text)
                return int(i + 1);
            continue;
        }
        bool same = true;
        for (size_t j = 0; j < k.size() && same; ++j)
            same = ToLowerChar(k[j]) == ToLowerChar(text[j]);
        if (same)
            return int(i + 1);
    }
    return 0;
}

void Lexer::ResetDelimiters() {
    SetDelimiters(kDefaultDelimiters);
}

bool Lexer::IsDelimiter(WChar c) const {
    return IsDelimiterChar(c);
}

int Lexer::FindDelimiter(WChar c) const {
    size_t i = delimiters_.find(c);
    return i == WString::npos ? 0 : int(i + 1);
}

void Lexer::ResetOperators() {
    operators_.assign(std::begin(kDefaultOperators), std::end(kDefaultOperators));
    RebuildOperatorStarts();
}

void Lexer::RebuildOperatorStarts() {
    // operatorCharAt_[i][ch] is true when any operator has ASCII ch at position i, and the table
    // has as many rows as the longest operator has units. operatorOfChar_ keeps the earliest
    // one-character operator for each ASCII character. Empty operators are ignored.
    std::fill(std::begin(operatorStartAscii_), std::end(operatorStartAscii_), false);
    std::fill(std::begin(operatorOfChar_), std::end(operatorOfChar_), 0);
    operatorStartWide_ = false;
    operatorCharAt_.clear();
    for (size_t k = 0; k < operators_.size(); ++k) {
        const WString& op = operators_[k];
        if (op.empty())
            continue;
        if (op[0] < 128)
            operatorStartAscii_[op[0]] = true;
        else
            operatorStartWide_ = true;
        if (op.size() == 1 && op[0] < 128 && operatorOfChar_[op[0]] == 0)
            operatorOfChar_[op[0]] = int(k + 1);
        if (operatorCharAt_.size() < op.size())
            operatorCharAt_.resize(op.size(), std::array<bool, 128>{});
        for (size_t i = 0; i < op.size(); ++i)
            if (op[i] < 128)
                operatorCharAt_[i][op[i]] = true;
    }
}

bool Lexer::HasCharAtView(std::u16string_view collected, WChar c, size_t index) const {
    // True when some operator has c at `index` and its first `index` units equal those of
    // `collected`. This requires collected to have at least `index` units.
    for (const WString& op : operators_) {
        if (op.size() > index && op[index] == c && collected.size() >= index &&
            std::u16string_view(op).substr(0, index) == collected.substr(0, index))
            return true;
    }
    return false;
}

bool Lexer::CanExtendView(std::u16string_view collected) const {
    // True when some operator longer than `collected` contains it anywhere, not only at its start.
    for (const WString& op : operators_)
        if (op.size() > collected.size() &&
            std::u16string_view(op).find(collected) != std::u16string_view::npos)
            return true;
    return false;
}

int Lexer::FindOperatorView(std::u16string_view text) const {
    for (size_t i = 0; i < operators_.size(); ++i)
        if (operators_[i] == text)
            return int(i + 1);
    return 0;
}

bool Lexer::OperatorHasCharAt(WChar c, size_t index) const {
    // These use the current token's operator text, which is empty unless that token is an
    // operator.
    return HasCharAtView(GetToken().opText, c, index);
}

bool Lexer::CanExtendOperator() const {
    return CanExtendView(GetToken().opText);
}

int Lexer::FindOperator(const WString& text) const {
    return FindOperatorView(text);
}

bool Lexer::IsIdentChar(WChar c) const {
    return IsAsciiIdentChar(c);
}

} // namespace LLF

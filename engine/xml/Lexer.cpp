#include "engine/xml/Lexer.h"

#include "engine/xml/Conversions.h"

#include <algorithm>
#include <utility>

namespace LLF {

namespace {

const WChar kDefaultDelimiters[] = u":,\"'[]{}();.?/";

const char16_t* const kDefaultOperators[] = {
    u"+",   u"-",  u"*",  u"/",  u"%", u"^",  u"$",  u"++", u"--", u"=",  u"+=", u"-=", u"*=",
    u"/=",  u"%=", u"^=", u"&",  u"|", u"#",  u"~",  u"<<", u">>", u"&=", u"|=", u"#=", u"<<=",
    u">>=", u"$=", u"&&", u"||", u"!", u"==", u"!=", u"<",  u">",  u"<=", u">="};

bool IsDigit(WChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

Lexer::Lexer() {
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
    Reset();
}

void Lexer::SetText(WString&& text) {
    text_ = std::move(text);
    Reset();
}

void Lexer::SetDelimiters(const WString& characters) {
    delimiters_ = characters;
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
    token_.start = 0;
    token_.type = TOKEN_UNKNOWN;
    token_.text.clear();
    token_.opText.clear();
    previous_ = token_;
}

void Lexer::Clear() {
    text_.clear();
    Reset();
}

void Lexer::Skip(size_t count) {
    size_t end = std::min(text_.size(), pos_ + count);
    for (; pos_ < end; ++pos_)
        if (text_[pos_] == u'\n')
            ++line_;
}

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
    size_t lf = text_.find(u'\n', pos_);
    if (lf == WString::npos) {
        pos_ = text_.size();
    } else {
        pos_ = lf + 1;
        ++line_;
    }
    return true;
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
    size_t found = s.empty() ? pos_ : text_.find(s, pos_);
    size_t end = found == WString::npos ? text_.size() : found;
    if (pos_ < end) {
        out.assign(text_, pos_, end - pos_);
        line_ += int(std::count(out.begin(), out.end(), u'\n'));
    }
    pos_ = std::max(pos_, std::min(end, text_.size()));
    return found != WString::npos;
}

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

bool Lexer::StartsOperator(WChar c) const {
    if (c < 128)
        return operatorStartAscii_[c];
    return operatorStartWide_ && HasCharAtView({}, c, 0);
}

const LexerToken& Lexer::NextToken() {
    // The current token becomes the previous one; swapping keeps both text buffers allocated.
    std::swap(previous_, token_);
    token_.start = pos_;
    token_.text.clear();
    token_.opText.clear();
    const size_t n = text_.size();
    const WChar* s = text_.data();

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
    auto finishWord = [&](size_t begin, int type) -> const LexerToken& {
        if (pos_ < n) {
            WChar e = s[pos_];
            if (!IsWhiteSpace(e) && !IsDelimiter(e) && !StartsOperator(e)) {
                ++pos_;
                type = TOKEN_UNKNOWN;
            }
        }
        token_.text.assign(s + begin, pos_ - begin);
        if (type == TOKEN_IDENT)
            type += FindKeyword(token_.text);
        token_.type = type;
        return token_;
    };

    const size_t begin = pos_;
    const WChar c = s[pos_];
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
    if (inDelimiters && c == u'"' && quotedStrings_) {
        // A backslash keeps itself and the character after it; the quotes are not kept.
        size_t i = pos_ + 1;
        const size_t textBegin = i;
        int lines = 0;
        int type = TOKEN_END;
        while (i < n) {
            WChar d = s[i];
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
        token_.text.assign(s + textBegin, std::min(i, n) - textBegin);
        line_ += lines;
        pos_ = type == TOKEN_STRING ? i + 1 : n;
        token_.type = type;
        return token_;
    }
    if (inDelimiters) {
        ++pos_;
        token_.text.assign(1, c);
        token_.type = TOKEN_DELIMITER + FindDelimiter(c);
        return token_;
    }
    if (StartsOperator(c)) {
        token_.opText.assign(1, c);
        ++pos_;
        while (pos_ < n && CanExtendView(token_.opText) &&
               HasCharAtView(token_.opText, s[pos_], token_.opText.size()))
            token_.opText += s[pos_++];
        token_.text = token_.opText;
        token_.type = TOKEN_OPERATOR + FindOperatorView(token_.opText);
        return token_;
    }
    ++pos_;
    token_.text.assign(1, c);
    token_.type = TOKEN_UNKNOWN;
    return token_;
}

void Lexer::ResetKeywords() {
    keywords_.clear();
}

int Lexer::FindKeyword(const WString& text) const {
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
    if (c < 128)
        return delimiterAscii_[c] || IsWhiteSpace(c);
    return delimiters_.find(c) != WString::npos;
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
    std::fill(std::begin(operatorStartAscii_), std::end(operatorStartAscii_), false);
    operatorStartWide_ = false;
    for (const WString& op : operators_) {
        if (op.empty())
            continue;
        if (op[0] < 128)
            operatorStartAscii_[op[0]] = true;
        else
            operatorStartWide_ = true;
    }
}

bool Lexer::HasCharAtView(std::u16string_view collected, WChar c, size_t index) const {
    for (const WString& op : operators_) {
        if (op.size() > index && op[index] == c && collected.size() >= index &&
            std::u16string_view(op).substr(0, index) == collected.substr(0, index))
            return true;
    }
    return false;
}

bool Lexer::CanExtendView(std::u16string_view collected) const {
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
    return HasCharAtView(token_.opText, c, index);
}

bool Lexer::CanExtendOperator() const {
    return CanExtendView(token_.opText);
}

int Lexer::FindOperator(const WString& text) const {
    return FindOperatorView(text);
}

bool Lexer::IsIdentChar(WChar c) const {
    return IsAsciiIdentChar(c);
}

} // namespace LLF

#include "engine/xml/XmlDoc.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/xml/Lexer.h"

#include <algorithm>
#include <utility>

namespace LLF {

// ---------------------------------------------------------------------------------------------
// Names, escapes and entities

bool IsValidXmlName(WStringView name) {
    if (name.empty() || (name[0] >= u'0' && name[0] <= u'9'))
        return false;
    for (WChar c : name)
        if (!Lexer::IsAsciiIdentChar(c))
            return false;
    return true;
}

void AppendXmlEscaped(WString& out, WStringView text) {
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t* entity;
        switch (text[i]) {
        case u'&':
            entity = u"&amp;";
            break;
        case u'<':
            entity = u"&lt;";
            break;
        case u'>':
            entity = u"&gt;";
            break;
        case u'"':
            entity = u"&quot;";
            break;
        case u'\'':
            entity = u"&apos;";
            break;
        case u'\\':
            entity = u"&#x5C;";
            break;
        default:
            continue;
        }
        out.append(text.data() + runStart, i - runStart);
        out += entity;
        runStart = i + 1;
    }
    out.append(text.data() + runStart, text.size() - runStart);
}

WString XmlEscape(WStringView text) {
    WString out;
    AppendXmlEscaped(out, text);
    return out;
}

namespace {

int HexValue(WChar c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The code of a character reference body ("#65", "#x41"); -1 when it is not one, -2 when it is
// one whose value no character has.
long CharacterReference(WStringView body) {
    if (body.size() < 2 || body[0] != u'#')
        return -1;
    const bool hex = body[1] == u'x';
    WStringView digits = body.substr(hex ? 2 : 1);
    if (digits.empty())
        return -1;
    unsigned long value = 0;
    bool tooBig = false;
    for (WChar c : digits) {
        int d = hex ? HexValue(c) : (c >= u'0' && c <= u'9' ? c - u'0' : -1);
        if (d < 0)
            return -1;
        if (!tooBig) {
            value = value * (hex ? 16 : 10) + unsigned(d);
            tooBig = value > 0x10FFFF;
        }
    }
    if (tooBig || value == 0)
        return -2;
    return long(value);
}

void AppendCodePoint(WString& out, unsigned long cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += WChar(0xD800 + (cp >> 10));
        out += WChar(0xDC00 + (cp & 0x3FF));
    } else {
        out += WChar(cp);
    }
}

} // namespace

void XmlDecodeEntities(WStringView in, WString& out) {
    out.clear();
    size_t amp = in.find(u'&');
    if (amp == WStringView::npos) {
        out.assign(in.data(), in.size());
        return;
    }
    out.reserve(in.size());
    size_t i = 0;
    while (amp != WStringView::npos) {
        out.append(in.data() + i, amp - i);
        size_t semi = in.find(u';', amp + 1);
        if (semi == WStringView::npos) {
            Log::GetInstance().PrintLine(
                u"Warning: XML file include incorect special symbols coding. Wrong value: " + WString(in));
            i = amp;
            break;
        }
        WStringView body = in.substr(amp + 1, semi - amp - 1);
        if (body == u"amp")
            out += u'&';
        else if (body == u"lt")
            out += u'<';
        else if (body == u"gt")
            out += u'>';
        else if (body == u"quot")
            out += u'"';
        else if (body == u"apos")
            out += u'\'';
        else {
            long cp = CharacterReference(body);
            if (cp >= 0) {
                AppendCodePoint(out, unsigned(cp));
            } else if (cp == -2) {
                Log::GetInstance().PrintLine(u"Warning: XML file holds an invalid character reference &" +
                                             WString(body) + u"; (replaced by U+FFFD).");
                out += WChar(0xFFFD);
            } else {
                out += u"UNKNOWN_IDENTIFIER";
            }
        }
        i = semi + 1;
        amp = in.find(u'&', i);
    }
    out.append(in.data() + i, in.size() - std::min(i, in.size()));
}

WString XmlDecodeEntities(WStringView text) {
    WString out;
    XmlDecodeEntities(text, out);
    return out;
}

// ---------------------------------------------------------------------------------------------
// XmlAttribute

WString XmlAttribute::Dump() const {
    WString out = name_;
    out += u"=\"";
    AppendXmlEscaped(out, value_);
    out += u'"';
    return out;
}

// ---------------------------------------------------------------------------------------------
// XmlElement

XmlElement::XmlElement(const XmlElement& other) : Object(other) {
    CopyContentFrom(other);
}

XmlElement::XmlElement(XmlElement&& other) noexcept
    : name_(std::move(other.name_)), text_(std::move(other.text_)), attributes_(std::move(other.attributes_)),
      children_(std::move(other.children_)), isComment_(other.isComment_) {
    other.attributes_.clear();
    other.children_.clear();
    other.attributeCursor_ = other.childCursor_ = 0;
}

XmlElement& XmlElement::operator=(const XmlElement& other) {
    if (this != &other) {
        XmlElement copy(other);
        *this = std::move(copy);
    }
    return *this;
}

XmlElement& XmlElement::operator=(XmlElement&& other) noexcept {
    if (this != &other) {
        Clear();
        name_ = std::move(other.name_);
        text_ = std::move(other.text_);
        attributes_ = std::move(other.attributes_);
        children_ = std::move(other.children_);
        isComment_ = other.isComment_;
        attributeCursor_ = childCursor_ = 0;
        other.attributes_.clear();
        other.children_.clear();
        other.attributeCursor_ = other.childCursor_ = 0;
    }
    return *this;
}

XmlElement::~XmlElement() {
    Clear();
}

void XmlElement::CopyContentFrom(const XmlElement& other) {
    name_ = other.name_;
    text_ = other.text_;
    isComment_ = other.isComment_;
    attributes_.reserve(other.attributes_.size());
    for (const XmlAttribute* a : other.attributes_)
        attributes_.push_back(new XmlAttribute(*a));
    children_.reserve(other.children_.size());
    for (const XmlElement* c : other.children_)
        children_.push_back(new XmlElement(*c));
}

// Deletes a subtree without recursing, so a tree of any depth can be destroyed.
void XmlElement::DeleteTree(std::vector<XmlElement*>& children) {
    std::vector<XmlElement*> pending;
    pending.swap(children);
    while (!pending.empty()) {
        XmlElement* e = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), e->children_.begin(), e->children_.end());
        e->children_.clear();
        delete e;
    }
}

void XmlElement::Clear() {
    for (XmlAttribute* a : attributes_)
        delete a;
    attributes_.clear();
    if (!children_.empty())
        DeleteTree(children_);
    attributeCursor_ = childCursor_ = 0;
}

WString XmlElement::Dump() const {
    WString out = u"XmlElement: " + name_ + u" attributes: ";
    AppendNumber(out, static_cast<unsigned long long>(attributes_.size()));
    out += u" children: ";
    AppendNumber(out, static_cast<unsigned long long>(children_.size()));
    return out;
}

void XmlElement::SetComment(const WString& text) {
    name_ = u"COMMENT";
    text_ = text;
    isComment_ = true;
}

XmlAttribute* XmlElement::FindAttribute(WStringView name) {
    for (XmlAttribute* a : attributes_)
        if (a->name_.size() == name.size() && a->name_ == name)
            return a;
    return nullptr;
}

const XmlAttribute* XmlElement::FindAttribute(WStringView name) const {
    return const_cast<XmlElement*>(this)->XmlElement::FindAttribute(name);
}

XmlAttribute* XmlElement::GetAttributeAt(size_t index) const {
    return index < attributes_.size() ? attributes_[index] : nullptr;
}

template <typename T> XmlAttribute XmlElement::GetTyped(WStringView name, const T& def) const {
    if (const XmlAttribute* a = XmlElement::FindAttribute(name))
        return *a;
    if constexpr (std::is_same_v<T, WString>)
        return XmlAttribute(WString(name), def);
    else
        return XmlAttribute(WString(name), ToString(def));
}

XmlAttribute XmlElement::GetAttribute(WStringView name, const RectF& def) const {
    return GetTyped(name, def);
}
XmlAttribute XmlElement::GetAttribute(WStringView name, const Rect& def) const {
    return GetTyped(name, def);
}
XmlAttribute XmlElement::GetAttribute(WStringView name, const Color& def) const {
    return GetTyped(name, def);
}
XmlAttribute XmlElement::GetAttribute(WStringView name, const PointF& def) const {
    return GetTyped(name, def);
}
XmlAttribute XmlElement::GetAttribute(WStringView name, const Point& def) const {
    return GetTyped(name, def);
}
XmlAttribute XmlElement::GetAttribute(WStringView name, bool def) const {
    return GetTyped(name, def);
}
XmlAttribute XmlElement::GetAttribute(WStringView name, float def) const {
    return GetTyped(name, def);
}
XmlAttribute XmlElement::GetAttribute(WStringView name, int def) const {
    return GetTyped(name, def);
}
XmlAttribute XmlElement::GetAttribute(WStringView name, double def) const {
    return GetTyped(name, def);
}
XmlAttribute XmlElement::GetAttribute(WStringView name, const char* def) const {
    return GetTyped(name, FromUtf8(def ? def : ""));
}
XmlAttribute XmlElement::GetAttribute(WStringView name, const WString& def) const {
    return GetTyped(name, def);
}

XmlAttribute* XmlElement::InsertAttribute(XmlAttribute* attribute, int position) {
    if (position < 0 || size_t(position) >= attributes_.size())
        attributes_.push_back(attribute);
    else
        attributes_.insert(attributes_.begin() + position, attribute);
    return attribute;
}

template <typename T> XmlAttribute* XmlElement::AddTyped(WStringView name, const T& value) {
    return InsertAttribute(new XmlAttribute(WString(name), ToString(value)), -1);
}

XmlAttribute* XmlElement::AddAttribute(WStringView name, const RectF& value) {
    return AddTyped(name, value);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, const Rect& value) {
    return AddTyped(name, value);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, const Color& value) {
    return AddTyped(name, value);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, const PointF& value) {
    return AddTyped(name, value);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, const Point& value) {
    return AddTyped(name, value);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, bool value) {
    return AddTyped(name, value);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, float value) {
    return AddTyped(name, value);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, int value) {
    return AddTyped(name, value);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, double value) {
    return AddTyped(name, value);
}

XmlAttribute* XmlElement::AddAttribute(WStringView name, const char* value, int position) {
    return InsertAttribute(new XmlAttribute(WString(name), FromUtf8(value ? value : "")), position);
}

XmlAttribute* XmlElement::AddAttribute(WStringView name, const WString& value, int position) {
    return InsertAttribute(new XmlAttribute(WString(name), value), position);
}

XmlAttribute* XmlElement::AddAttribute(const XmlAttribute& attribute) {
    return InsertAttribute(new XmlAttribute(attribute), -1);
}

XmlAttribute* XmlElement::AddAttribute(const XmlAttribute* attribute) {
    return attribute ? AddAttribute(*attribute) : nullptr;
}

XmlAttribute* XmlElement::FirstAttribute() {
    attributeCursor_ = 0;
    return attributes_.empty() ? nullptr : attributes_[0];
}

XmlAttribute* XmlElement::NextAttribute() {
    if (attributeCursor_ < attributes_.size())
        ++attributeCursor_;
    return attributeCursor_ < attributes_.size() ? attributes_[attributeCursor_] : nullptr;
}

XmlElement* XmlElement::FindChild(WStringView name) {
    for (XmlElement* c : children_)
        if (c->name_.size() == name.size() && c->name_ == name)
            return c;
    return nullptr;
}

const XmlElement* XmlElement::FindChild(WStringView name) const {
    return const_cast<XmlElement*>(this)->XmlElement::FindChild(name);
}

XmlElement* XmlElement::GetChildAt(size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
}

XmlElement* XmlElement::AddChild(WStringView name) {
    children_.push_back(new XmlElement(name));
    return children_.back();
}

XmlElement* XmlElement::AddChild(const XmlElement& element) {
    return InsertChild(element, -1);
}

XmlElement* XmlElement::InsertChild(const XmlElement& element, int position) {
    XmlElement* copy = new XmlElement(element);
    if (position < 0 || size_t(position) >= children_.size())
        children_.push_back(copy);
    else
        children_.insert(children_.begin() + position, copy);
    return copy;
}

XmlElement* XmlElement::FirstChild() {
    childCursor_ = 0;
    return children_.empty() ? nullptr : children_[0];
}

XmlElement* XmlElement::NextChild() {
    if (childCursor_ < children_.size())
        ++childCursor_;
    return childCursor_ < children_.size() ? children_[childCursor_] : nullptr;
}

void XmlElement::RemoveChildAt(size_t index) {
    if (index >= children_.size())
        return;
    std::vector<XmlElement*> one{children_[index]};
    children_.erase(children_.begin() + long(index));
    DeleteTree(one);
}

void XmlElement::RemoveChild(WStringView name) {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->name_ == name) {
            RemoveChildAt(i);
            return;
        }
}

void XmlElement::RemoveAttributeAt(size_t index) {
    if (index >= attributes_.size())
        return;
    delete attributes_[index];
    attributes_.erase(attributes_.begin() + long(index));
}

void XmlElement::RemoveAttribute(WStringView name) {
    for (size_t i = 0; i < attributes_.size(); ++i)
        if (attributes_[i]->name_ == name) {
            RemoveAttributeAt(i);
            return;
        }
}

XmlElement* XmlElement::FindElement(WStringView path) {
    XmlElement* e = this;
    while (!path.empty()) {
        size_t sep = path.find_first_of(u"\\/");
        e = e->XmlElement::FindChild(path.substr(0, sep));
        if (!e || sep == WStringView::npos)
            return e;
        path.remove_prefix(sep + 1);
    }
    return e;
}

const XmlElement* XmlElement::FindElement(WStringView path) const {
    return const_cast<XmlElement*>(this)->XmlElement::FindElement(path);
}

template <typename T>
XmlAttribute XmlElement::GetTypedByPath(WStringView path, WStringView name, const T& def) const {
    if (const XmlElement* e = XmlElement::FindElement(path))
        return e->GetAttribute(name, def);
    if constexpr (std::is_same_v<T, WString>)
        return XmlAttribute(WString(name), def);
    else
        return XmlAttribute(WString(name), ToString(def));
}

XmlAttribute XmlElement::GetAttributeByPath(WStringView path, WStringView name, const RectF& def) const {
    return GetTypedByPath(path, name, def);
}
XmlAttribute XmlElement::GetAttributeByPath(WStringView path, WStringView name, const Rect& def) const {
    return GetTypedByPath(path, name, def);
}
XmlAttribute XmlElement::GetAttributeByPath(WStringView path, WStringView name, const Color& def) const {
    return GetTypedByPath(path, name, def);
}
XmlAttribute XmlElement::GetAttributeByPath(WStringView path, WStringView name, const PointF& def) const {
    return GetTypedByPath(path, name, def);
}
XmlAttribute XmlElement::GetAttributeByPath(WStringView path, WStringView name, const Point& def) const {
    return GetTypedByPath(path, name, def);
}
XmlAttribute XmlElement::GetAttributeByPath(WStringView path, WStringView name, bool def) const {
    return GetTypedByPath(path, name, def);
}
XmlAttribute XmlElement::GetAttributeByPath(WStringView path, WStringView name, float def) const {
    return GetTypedByPath(path, name, def);
}
XmlAttribute XmlElement::GetAttributeByPath(WStringView path, WStringView name, int def) const {
    return GetTypedByPath(path, name, def);
}
XmlAttribute XmlElement::GetAttributeByPath(WStringView path, WStringView name, double def) const {
    return GetTypedByPath(path, name, def);
}
XmlAttribute XmlElement::GetAttributeByPath(WStringView path, WStringView name, const WString& def) const {
    return GetTypedByPath(path, name, def);
}
XmlAttribute XmlElement::GetAttributeByPath(WStringView path, WStringView name, const char* def) const {
    return GetTypedByPath(path, name, FromUtf8(def ? def : ""));
}

// Element in file form. An element with text writes its children right after the text and
// unindented, so reading the file back gives exactly the same text.
void XmlElement::AppendXmlAt(WString& out, WStringView indent, size_t tabs) const {
    auto appendIndent = [&] {
        out.append(indent.data(), indent.size());
        out.append(tabs, u'\t');
    };
    appendIndent();
    if (isComment_) {
        out += u"<!--";
        // "-->" inside the text would end the comment early: keep the file readable.
        size_t from = 0;
        for (size_t p = text_.find(u"-->"); p != WString::npos; p = text_.find(u"-->", from)) {
            out.append(text_, from, p - from);
            out += u"-- >";
            from = p + 3;
        }
        out.append(text_, from);
        out += u"-->\r\n";
        return;
    }
    out += u'<';
    out += name_;
    for (const XmlAttribute* a : attributes_) {
        out += u' ';
        out += a->name_;
        out += u"=\"";
        AppendXmlEscaped(out, a->value_);
        out += u'"';
    }
    if (text_.empty() && children_.empty()) {
        out += u" />\r\n";
        return;
    }
    out += u" >";
    AppendXmlEscaped(out, text_);
    if (!children_.empty()) {
        if (text_.empty()) {
            out += u"\r\n";
            for (const XmlElement* c : children_)
                c->AppendXmlAt(out, indent, tabs + 1);
        } else {
            for (const XmlElement* c : children_)
                c->AppendXmlAt(out, {}, 0);
        }
        appendIndent();
    }
    out += u"</";
    out += name_;
    out += u">\r\n";
}

void XmlElement::AppendXml(WString& out, WStringView indent) const {
    AppendXmlAt(out, indent, 0);
}

WString XmlElement::ToXml(const WString& indent) const {
    WString out;
    AppendXmlAt(out, indent, 0);
    return out;
}

// ---------------------------------------------------------------------------------------------
// XmlDoc

WString XmlDoc::Dump() const {
    WString out = u"XmlDoc: Root elements count:";
    AppendNumber(out, static_cast<unsigned long long>(root_.GetChildCount()));
    return out;
}

void XmlDoc::Clear() {
    root_.Clear();
}

void XmlDoc::SetupLexer(Lexer& lexer) {
    lexer.SetOperators({u"--", u"!", u"=", u"<", u">"});
}

bool XmlDoc::Parse(const WString& text) {
    return Parse(WString(text));
}

bool XmlDoc::Parse(WString&& text) {
    Clear();
    Lexer lexer;
    SetupLexer(lexer);
    lexer.SetText(std::move(text));
    if (!lexer.GetText().empty() && lexer.GetText()[0] == 0xFEFF)
        lexer.Skip(1); // a byte-order mark left in the text
    depth_ = 0;
    return ParseDocument(lexer);
}

bool XmlDoc::Load(const WString& path) {
    TextFile file;
    WString text;
    if (!file.LoadText(path, text))
        return false;
    return Parse(std::move(text));
}

bool XmlDoc::ParseMemory(const void* data, size_t size) {
    if (!data || size == 0)
        return Parse(WString());
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t mark = 0;
    TextEncoding enc = DetectEncoding(bytes, size, &mark);
    WString text;
    size_t bad = 0;
    if (!DecodeText(bytes + mark, size - mark, enc, text, &bad)) {
        Clear();
        Log::GetInstance().Print("Error: XML text is in an encoding that cannot be read (%d).", int(enc));
        return false;
    }
    if (bad)
        Log::GetInstance().Print("Warning: %zu malformed UTF-8 sequence(s) replaced while reading XML text",
                                 bad);
    return Parse(std::move(text));
}

WString XmlDoc::ToXml(const WString& encodingName) const {
    WString out = u"<?xml version=\"1.0\" encoding=\"" + encodingName + u"\"?>\r\n";
    for (const XmlElement* c : root_.children_)
        c->AppendXmlAt(out, {}, 0);
    return out;
}

bool XmlDoc::Save(const WString& path, const WString& encodingName, int encoding) const {
    TextFile file;
    return file.SaveText(path, ToXml(encodingName), encoding);
}

namespace {

bool IsOp(const LexerToken& t, WChar c) {
    return t.type >= TOKEN_OPERATOR && t.text.size() == 1 && t.text[0] == c;
}

// The token as the error messages show it; the end of the text (which may carry the rest of an
// unterminated string) is named as such.
std::string Shown(const LexerToken& t) {
    return t.type == TOKEN_END ? std::string("end of file") : ToUtf8(t.text);
}

void LogExpected(const char* what, const LexerToken& t, const Lexer& lexer) {
    Log::GetInstance().Print("Expected %s, found %s. Line: %d", what, Shown(t).c_str(), lexer.GetLine() + 1);
}

void LogUnexpectedEnd() {
    Log::GetInstance().PrintLine(u"Unexpected end of file.");
}

} // namespace

bool XmlDoc::ParseDocument(Lexer& lexer) {
    bool declarationSeen = false;
    for (;;) {
        const WChar c1 = lexer.PeekChar(1);
        if (c1 == 0)
            return true;
        const WChar c2 = lexer.PeekChar(2);
        if (c2 == 0) {
            LogUnexpectedEnd();
            return false;
        }
        if (c1 == u'<' && c2 == u'?') {
            if (declarationSeen) {
                Log::GetInstance().PrintLine(
                    u"Unexpected <? sequence. Information is allowed only once at the beginning.");
                Clear();
                return false;
            }
            declarationSeen = true;
            WString skipped;
            if (!lexer.ReadUntil(u"?>", skipped)) {
                LogUnexpectedEnd();
                return false;
            }
            lexer.Skip(2);
            continue;
        }
        if (c1 != u'<') {
            LogExpected("an element", lexer.NextToken(), lexer);
            Clear();
            return false;
        }
        depth_ = 0;
        if (!ParseElement(lexer, &root_)) {
            Clear();
            return false;
        }
    }
}

bool XmlDoc::ParseElement(Lexer& lexer, XmlElement* parent) {
    if (!parent)
        return false;
    const LexerToken* t = &lexer.NextToken();
    if (!IsOp(*t, u'<')) {
        LogExpected("TOKEN_TYPE_OP_LESS", *t, lexer);
        return false;
    }
    t = &lexer.NextToken();
    if (IsOp(*t, u'!')) {
        t = &lexer.NextToken();
        if (!(t->type >= TOKEN_OPERATOR && t->text == u"--")) {
            LogExpected("TOKEN_TYPE_OP_DEC", *t, lexer);
            return false;
        }
        WString text;
        if (!lexer.ReadUntil(u"-->", text)) {
            LogUnexpectedEnd();
            return false;
        }
        lexer.Skip(3);
        XmlElement* comment = new XmlElement(u"COMMENT");
        comment->isComment_ = true;
        comment->text_ = std::move(text);
        parent->children_.push_back(comment);
        return true;
    }
    if (!t->IsIdent()) {
        LogExpected("TOKEN_TYPE_IDENT", *t, lexer);
        return false;
    }
    if (depth_ >= kMaxDepth) {
        Log::GetInstance().Print("Error: XML elements nested deeper than %d levels. Line: %d", kMaxDepth,
                                 lexer.GetLine() + 1);
        return false;
    }
    XmlElement* element = new XmlElement(t->text);
    parent->children_.push_back(element);

    // Attributes.
    for (;;) {
        t = &lexer.NextToken();
        if (t->IsIdent()) {
            XmlAttribute* attribute = new XmlAttribute();
            attribute->name_ = t->text;
            element->attributes_.push_back(attribute);
            t = &lexer.NextToken();
            if (!IsOp(*t, u'=')) {
                LogExpected("XML_TOKEN_TYPE_OP_ASSIGN", *t, lexer);
                return false;
            }
            t = &lexer.NextToken();
            if (t->type != TOKEN_STRING) {
                LogExpected("TOKEN_TYPE_STRING", *t, lexer);
                return false;
            }
            XmlDecodeEntities(t->text, attribute->value_);
            continue;
        }
        if (t->IsDelimiter() && t->text == u"/") {
            t = &lexer.NextToken();
            if (!IsOp(*t, u'>')) {
                LogExpected("XML_TOKEN_TYPE_OP_GREATER", *t, lexer);
                return false;
            }
            return true;
        }
        if (IsOp(*t, u'>'))
            break;
        LogExpected("TOKEN_TYPE_IDENT", *t, lexer);
        return false;
    }

    // Content: text before the first child, then children.
    bool childSeen = false;
    WString raw;
    for (;;) {
        const WChar c1 = lexer.PeekChar(1);
        const WChar c2 = lexer.PeekChar(2);
        if (c2 == 0) {
            LogUnexpectedEnd();
            return false;
        }
        if (c1 == u'<' && c2 == u'/')
            break;
        if (c1 == u'<') {
            ++depth_;
            bool ok = ParseElement(lexer, element);
            --depth_;
            if (!ok)
                return false;
            childSeen = true;
            continue;
        }
        if (childSeen)
            break;
        if (!lexer.ReadUntilChar(u'<', raw)) {
            LogUnexpectedEnd();
            return false;
        }
        XmlDecodeEntities(raw, element->text_);
    }

    // End tag.
    t = &lexer.NextToken();
    if (!IsOp(*t, u'<')) {
        LogExpected("XML_TOKEN_TYPE_OP_LESS", *t, lexer);
        return false;
    }
    t = &lexer.NextToken();
    if (!(t->IsDelimiter() && t->text == u"/")) {
        LogExpected("TOKEN_TYPE_DELIM_BACKSLASH", *t, lexer);
        return false;
    }
    t = &lexer.NextToken();
    if (!t->IsIdent()) {
        LogExpected("TOKEN_TYPE_IDENT", *t, lexer);
        return false;
    }
    if (t->text != element->name_) {
        Log::GetInstance().Print("Expected identifier %s, found %s. Line: %d", ToUtf8(element->name_).c_str(),
                                 Shown(*t).c_str(), lexer.GetLine() + 1);
        return false;
    }
    t = &lexer.NextToken();
    if (!IsOp(*t, u'>')) {
        LogExpected("XML_TOKEN_TYPE_OP_GREATER", *t, lexer);
        return false;
    }
    return true;
}

} // namespace LLF

/*
 * Holds an XML tree, the helpers for XML names, escapes and entities, and the code that reads and
 * writes the tree. Elements and attributes keep their texts as views: into the parsed source or an
 * XmlArena for parsed nodes, and into strings they own once made or changed through the interface;
 * the arena tracks changed parsed elements so that releasing it also frees what they were given
 * later. XmlDoc takes text, a file or memory, and ParseThrough first tries the direct reader on
 * the decoded text or the raw UTF-8 or Windows-1252 bytes. On any doubt the direct reader drops
 * its partial tree and the lexer-driven parser reads the decoded text and logs errors. A
 * thread-local pointer lets ParseFailure record the first error of the parse running on that
 * thread.
 */
#include "engine/xml/XmlDoc.h"

#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/core/Utf8.h"
#include "engine/xml/Lexer.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace LLF {

// ---------------------------------------------------------------------------------------------
// Names, escapes and entities

bool IsValidXmlName(WStringView name) {
    // Accepts only a non-empty run of ASCII letters, digits and '_' that does not start with a
    // digit: "a1" and "_x" pass, while "", "1a" and "a-b" fail.
    if (name.empty() || (name[0] >= u'0' && name[0] <= u'9'))
        return false;
    for (WChar c : name)
        if (!Lexer::IsAsciiIdentChar(c))
            return false;
    return true;
}

// Copies the text in runs between special characters rather than one character at a time. For
// "a<b" it appends "a", then "&lt;", and after the loop the last run "b". The backslash is written
// as a character reference too, so six characters change in all.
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
    // The run after the last special character, or the whole text when there was none.
    out.append(text.data() + runStart, text.size() - runStart);
}

WString XmlEscape(WStringView text) {
    WString out;
    AppendXmlEscaped(out, text);
    return out;
}

namespace {

// Gives the value of one hexadecimal digit in either case, or -1 for any other character.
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
    // Needs '#' and at least one more character. Only a lowercase x marks hexadecimal, so "#X41"
    // is read as decimal, fails on the X and gives -1.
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
        // Once the value passes U+10FFFF it stops growing, so a long digit run cannot overflow,
        // but every later character is still checked as a digit: "#99999999" gives -2 and
        // "#9999999a" gives -1.
        if (!tooBig) {
            value = value * (hex ? 16 : 10) + unsigned(d);
            tooBig = value > 0x10FFFF;
        }
    }
    // Zero is not a character either, so "#0" and "#x0" give -2.
    if (tooBig || value == 0)
        return -2;
    return long(value);
}

void AppendCodePoint(WString& out, unsigned long cp) {
    // Code points above the BMP become a surrogate pair. For U+1F600: 0x1F600 - 0x10000 = 0xF600,
    // the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += WChar(0xD800 + (cp >> 10));
        out += WChar(0xDC00 + (cp & 0x3FF));
    } else {
        out += WChar(cp);
    }
}

} // namespace

namespace {

// Decodes the entities of `in` into `out`. Loud: logs the malformed parts and goes on as the
// format says. Quiet: gives false at the first part that would be logged (the caller then takes
// the path that logs).
template <bool Quiet> bool DecodeEntities(WStringView in, WString& out) {
    // Clears `out` first, so the result never mixes with an earlier decode into the same scratch
    // string.
    out.clear();
    size_t amp = in.find(u'&');
    // Without any '&' the text is copied as it is and no per-reference work is done.
    if (amp == WStringView::npos) {
        out.assign(in.data(), in.size());
        return true;
    }
    out.reserve(in.size());
    size_t i = 0;
    while (amp != WStringView::npos) {
        out.append(in.data() + i, amp - i);
        size_t semi = in.find(u';', amp + 1);
        // An '&' with no ';' after it: the quiet path gives up, while the loud path logs and
        // copies the rest of the text, from that '&' on, unchanged.
        if (semi == WStringView::npos) {
            if constexpr (Quiet)
                return false;
            Log::GetInstance().PrintLine(
                u"Warning: XML file include incorect special symbols coding. Wrong value: " + WString(in));
            i = amp;
            break;
        }
        // The reference name between '&' and ';'. For "&lt;" the body is "lt".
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
            // Numeric references are decoded. Unknown names and bodies that are not references
            // become the text "UNKNOWN_IDENTIFIER" without a log, so the quiet and loud paths give
            // the same result for them.
            long cp = CharacterReference(body);
            if (cp >= 0) {
                AppendCodePoint(out, unsigned(cp));
            } else if (cp == -2) {
                if constexpr (Quiet)
                    return false;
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
    return true;
}

} // namespace

// The loud decoder: it always produces a text and logs the malformed parts it passes.
void XmlDecodeEntities(WStringView in, WString& out) {
    DecodeEntities<false>(in, out);
}

WString XmlDecodeEntities(WStringView text) {
    WString out;
    XmlDecodeEntities(text, out);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Arena: the memory of a parsed tree, released in one go.

class XmlArena {
public:
    XmlArena() = default;
    XmlArena(const XmlArena&) = delete;
    XmlArena& operator=(const XmlArena&) = delete;
    ~XmlArena() { Release(); }

    // Rounds every request up to a multiple of 8, so 13 bytes take 16. The cursor stays 8-aligned
    // because only this method moves it, and only by multiples of 8.
    void* Allocate(size_t bytes) {
        // Objects stay aligned to 8 bytes; texts (AllocateText) only need 2 and go to the top of the
        // chunk, so neither wastes room on the other.
        bytes = (bytes + 7) & ~size_t(7);
        // A request that does not fit leaves the rest of the current chunk unused and moves on to
        // a kept or fresh chunk.
        if (bytes > left_)
            NewChunk(bytes);
        void* p = cursor_;
        cursor_ += bytes;
        left_ -= bytes;
        return p;
    }

    // Takes chars * 2 bytes from the top of the free room with no rounding. In a fresh chunk of
    // 4096 bytes, AllocateText(10) leaves left_ at 4076 and returns the bytes from offset 4076 to
    // 4095.
    char16_t* AllocateText(size_t chars) {
        const size_t bytes = chars * sizeof(char16_t);
        if (bytes > left_)
            NewChunk(bytes);
        left_ -= bytes;
        return reinterpret_cast<char16_t*>(cursor_ + left_);
    }

    // An empty view needs no arena memory and gives an empty view back.
    WStringView Copy(WStringView s) {
        if (s.empty())
            return {};
        char16_t* p = AllocateText(s.size());
        std::memcpy(p, s.data(), s.size() * sizeof(char16_t));
        return {p, s.size()};
    }

    // The first chunk is sized for a text of `chars` characters.
    void Prepare(size_t chars) { nextChunk_ = std::clamp(chars * 2, kMinChunk, kMaxChunk); }

    // Frees everything. With `keepChunks` the memory blocks stay for the next tree of the same
    // document, which then writes memory it already has instead of fresh pages.
    void Release(bool keepChunks = false) {
        // Touched elements live inside the chunks, so their heap parts must be freed before any
        // chunk goes.
        for (XmlElement* e : touched_)
            e->ReleaseHeapParts();
        touched_.clear();
        for (XmlOwnedTexts* o : owned_)
            delete o;
        owned_.clear();
        // Kept chunks keep their memory and are handed out again from the first one on, as
        // NewChunk runs.
        if (!keepChunks) {
            for (const Chunk& c : chunks_)
                ::operator delete(c.memory);
            chunks_.clear();
        }
        // Resetting the cursor and the free room means the next allocation goes through NewChunk,
        // which restarts at the first kept chunk.
        nextKept_ = 0;
        cursor_ = nullptr;
        left_ = 0;
        nextChunk_ = kMinChunk;
        source = WString();
    }

    // Parsed elements that were changed and may hold heap memory.
    void Track(XmlElement* e) { touched_.push_back(e); }

    // Texts set on parsed items; they live as long as the arena.
    XmlOwnedTexts* NewOwned(WStringView a, WStringView b) {
        // The owned texts are heap objects listed here and deleted in Release, so they last
        // exactly as long as the parsed tree.
        owned_.push_back(new XmlOwnedTexts{WString(a), WString(b)});
        return owned_.back();
    }

    // The parsed text, when the tree's views point into it.
    WString source;

private:
    static constexpr size_t kMinChunk = 4096;
    static constexpr size_t kMaxChunk = size_t(16) << 20;

    // Reuses kept chunks in order and skips any that are too small; a skipped chunk is not used
    // again until the next Release. Only when the kept chunks run out is a fresh one allocated.
    void NewChunk(size_t atLeast) {
        while (nextKept_ < chunks_.size()) {
            const Chunk& kept = chunks_[nextKept_++];
            if (kept.size >= atLeast) {
                cursor_ = static_cast<char*>(kept.memory);
                left_ = kept.size;
                return;
            }
        }
        // The fresh chunk is the larger of the request and the planned size. After Prepare(10000)
        // the first chunk has 20000 bytes, and later ones 40000, 80000 and so on, up to the 16 MiB
        // cap.
        const size_t size = std::max(atLeast, nextChunk_);
        chunks_.push_back({::operator new(size), size});
        nextKept_ = chunks_.size();
        cursor_ = static_cast<char*>(chunks_.back().memory);
        left_ = size;
        nextChunk_ = std::min(nextChunk_ * 2, kMaxChunk);
    }

    struct Chunk {
        void* memory;
        size_t size;
    };
    std::vector<Chunk> chunks_;
    size_t nextKept_ = 0; // the next chunk kept from an earlier tree to use
    std::vector<XmlOwnedTexts*> owned_;
    std::vector<XmlElement*> touched_;
    char* cursor_ = nullptr;
    size_t left_ = 0;
    size_t nextChunk_ = kMinChunk;
};

// ---------------------------------------------------------------------------------------------
// XmlAttribute

XmlAttribute::XmlAttribute(WStringView name, WStringView value)
    : owned_(new XmlOwnedTexts{WString(name), WString(value)}) {
    // The views point into the strings this attribute owns, which live on the heap until the
    // destructor.
    name_ = owned_->first;
    value_ = owned_->second;
}

// Always copies both texts into owned strings, even when `other` views an arena or a parsed
// source, so the copy outlives the document it came from.
XmlAttribute::XmlAttribute(const XmlAttribute& other)
    : Object(other), owned_(new XmlOwnedTexts{WString(other.name_), WString(other.value_)}) {
    name_ = owned_->first;
    value_ = owned_->second;
}

XmlAttribute& XmlAttribute::operator=(const XmlAttribute& other) {
    if (this != &other) {
        XmlOwnedTexts& o = Own();
        // Both texts are copied out before either owned string changes, so all of `other`'s views
        // are read before this attribute's storage is touched.
        WString name(other.name_), value(other.value_);
        o.first = std::move(name);
        o.second = std::move(value);
        name_ = o.first;
        value_ = o.second;
    }
    return *this;
}

// Owned texts that came from an arena are listed there and deleted by XmlArena::Release, not here.
XmlAttribute::~XmlAttribute() {
    if (!arena_)
        delete owned_;
}

// Owned texts are made only on the first change. A parsed attribute takes them from its arena so
// they are freed with the tree. The views are then pointed at the new strings, which hold the same
// characters.
XmlOwnedTexts& XmlAttribute::Own() {
    if (!owned_) {
        owned_ =
            arena_ ? arena_->NewOwned(name_, value_) : new XmlOwnedTexts{WString(name_), WString(value_)};
        name_ = owned_->first;
        value_ = owned_->second;
    }
    return *owned_;
}

void XmlAttribute::SetName(WStringView name) {
    XmlOwnedTexts& o = Own();
    // The view is taken again after assign because assign may move the string's buffer.
    o.first.assign(name.data(), name.size());
    name_ = o.first;
}

void XmlAttribute::SetValue(WStringView value) {
    XmlOwnedTexts& o = Own();
    o.second.assign(value.data(), value.size());
    value_ = o.second;
}

// The value is escaped but the name is written as it is.
WString XmlAttribute::Dump() const {
    WString out(name_);
    out += u"=\"";
    AppendXmlEscaped(out, value_);
    out += u'"';
    return out;
}

// ---------------------------------------------------------------------------------------------
// XmlElement

XmlElement::XmlElement(WStringView name) : owned_(new XmlOwnedTexts{WString(name), WString()}) {
    // The element owns its name from the start; the text is empty until SetText or Own fills it.
    name_ = owned_->first;
}

// Deep copy into elements made through the interface. Recursion goes as deep as the copied tree,
// and parsed texts are copied, never shared.
XmlElement::XmlElement(const XmlElement& other)
    : Object(other), owned_(new XmlOwnedTexts{WString(other.name_), WString(other.text_)}) {
    name_ = owned_->first;
    text_ = owned_->second;
    isComment_ = other.isComment_;
    attributes_.reserve(other.attributes_.size());
    for (const XmlAttribute* a : other.attributes_)
        attributes_.push_back(new XmlAttribute(*a));
    children_.reserve(other.children_.size());
    for (const XmlElement* c : other.children_)
        children_.push_back(new XmlElement(*c));
}

XmlElement& XmlElement::operator=(const XmlElement& other) {
    if (this != &other) {
        // Copying before Clear lets `other` be a descendant of this element: Clear would destroy
        // it before it was read.
        XmlElement copy(other);
        Clear();
        XmlOwnedTexts& o = Own();
        o.first = std::move(copy.owned_->first);
        o.second = std::move(copy.owned_->second);
        name_ = o.first;
        text_ = o.second;
        isComment_ = copy.isComment_;
        // Swapping hands the old lists to `copy`, whose destructor frees them; they are already
        // empty after Clear.
        attributes_.swap(copy.attributes_);
        children_.swap(copy.children_);
    }
    return *this;
}

// Clear unlinks parsed children and deletes heap-made ones, and the arena frees anything parsed.
XmlElement::~XmlElement() {
    Clear();
    if (!arena_)
        delete owned_;
}

// Same lazy step as XmlAttribute::Own: a parsed element gets arena-owned texts, any other element
// gets heap ones.
XmlOwnedTexts& XmlElement::Own() {
    if (!owned_) {
        owned_ = arena_ ? arena_->NewOwned(name_, text_) : new XmlOwnedTexts{WString(name_), WString(text_)};
        name_ = owned_->first;
        text_ = owned_->second;
    }
    return *owned_;
}

void XmlElement::SetName(WStringView name) {
    XmlOwnedTexts& o = Own();
    o.first.assign(name.data(), name.size());
    name_ = o.first;
}

void XmlElement::SetText(WStringView text) {
    XmlOwnedTexts& o = Own();
    o.second.assign(text.data(), text.size());
    text_ = o.second;
}

void XmlElement::SetComment(WStringView text) {
    // Uses the same name as parsed comments. It is isComment_, not the name, that makes
    // AppendXmlAt write the text as a comment.
    SetName(u"COMMENT");
    SetText(text);
    isComment_ = true;
}

// A parsed attribute belongs to the arena with everything it holds: unlinking it is enough.
void XmlElement::DestroyAttribute(XmlAttribute* a) {
    // Only attributes made through the interface are deleted.
    if (!a->arena_)
        delete a;
}

// Deletes the elements of a list that were made through the interface, with their subtrees,
// without recursing (so a tree of any depth can be destroyed). Parsed elements are only unlinked;
// the arena frees them and whatever they were given later.
void XmlElement::DestroyTree(XmlNodeList<XmlElement>& children) {
    std::vector<XmlElement*> pending;
    for (XmlElement* e : children)
        if (!e->arena_)
            pending.push_back(e);
    children.clear();
    while (!pending.empty()) {
        XmlElement* e = pending.back();
        pending.pop_back();
        for (XmlElement* c : e->children_)
            pending.push_back(c); // made through the interface too: copies never hold parsed items
        e->children_.clear();
        delete e;
    }
}

// Registers a parsed element with its arena at most once, so Release calls ReleaseHeapParts on it
// once. Elements without an arena are untouched.
void XmlElement::Touch() {
    if (arena_ && !touched_) {
        touched_ = true;
        arena_->Track(this);
    }
}

// Does what a destructor would do for a parsed element, whose memory the arena takes back without
// running the destructor. It also frees the list storage, which may have moved to the heap once
// items were added.
void XmlElement::ReleaseHeapParts() {
    for (XmlAttribute* a : attributes_)
        DestroyAttribute(a);
    attributes_.FreeStorage();
    DestroyTree(children_);
    children_.FreeStorage();
}

void XmlElement::Clear() {
    // Touch comes first so a parsed element is tracked before its lists change, and whatever it
    // holds later is freed by Release.
    Touch();
    for (XmlAttribute* a : attributes_)
        DestroyAttribute(a);
    attributes_.clear();
    if (!children_.empty())
        DestroyTree(children_);
    // Resetting both cursors makes a later NextAttribute or NextChild start from the beginning.
    attributeCursor_ = childCursor_ = 0;
}

// A one-line summary with the element name and the number of attributes and children; the subtree
// is not written.
WString XmlElement::Dump() const {
    WString out = u"XmlElement: ";
    out += name_;
    out += u" attributes: ";
    AppendNumber(out, static_cast<unsigned long long>(attributes_.size()));
    out += u" children: ";
    AppendNumber(out, static_cast<unsigned long long>(children_.size()));
    return out;
}

// Linear search that returns the first attribute with an equal name; duplicates after it are never
// found.
XmlAttribute* XmlElement::FindAttribute(WStringView name) {
    for (XmlAttribute* a : attributes_)
        if (a->name_ == name)
            return a;
    return nullptr;
}

const XmlAttribute* XmlElement::FindAttribute(WStringView name) const {
    // The qualified call binds to this class's version even if a subclass overrides FindAttribute.
    return const_cast<XmlElement*>(this)->XmlElement::FindAttribute(name);
}

XmlAttribute* XmlElement::GetAttributeAt(size_t index) const {
    return index < attributes_.size() ? attributes_[index] : nullptr;
}

namespace {
// A view default becomes its own text; any other type goes through ToString.
template <typename T> WString DefaultText(const T& def) {
    if constexpr (std::is_same_v<T, WStringView>)
        return WString(def);
    else
        return ToString(def);
}
} // namespace

// Returns a copy, so a found attribute's texts are copied into owned strings. When the name is
// missing, the result carries the default as text, for example GetAttribute(u"w", 5) gives w with
// the text ToString makes of 5.
template <typename T> XmlAttribute XmlElement::GetTyped(WStringView name, const T& def) const {
    if (const XmlAttribute* a = XmlElement::FindAttribute(name))
        return *a;
    return XmlAttribute(name, DefaultText(def));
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
    // A null default counts as the empty string.
    return GetTyped(name, WStringView(FromUtf8(def ? def : "")));
}
XmlAttribute XmlElement::GetAttribute(WStringView name, const WString& def) const {
    return GetTyped(name, WStringView(def));
}
XmlAttribute XmlElement::GetAttribute(WStringView name, WStringView def) const {
    return GetTyped(name, def);
}

// Takes ownership of `attribute`. A negative or too large position appends: with 3 attributes,
// position 3 or -1 appends, and position 1 puts it before the current second one.
XmlAttribute* XmlElement::InsertAttribute(XmlAttribute* attribute, int position) {
    Touch();
    if (position < 0 || size_t(position) >= attributes_.size())
        attributes_.push_back(attribute);
    else
        attributes_.insert(size_t(position), attribute);
    return attribute;
}

XmlAttribute* XmlElement::AddAttribute(WStringView name, const RectF& value) {
    return InsertAttribute(new XmlAttribute(name, ToString(value)), -1);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, const Rect& value) {
    return InsertAttribute(new XmlAttribute(name, ToString(value)), -1);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, const Color& value) {
    return InsertAttribute(new XmlAttribute(name, ToString(value)), -1);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, const PointF& value) {
    return InsertAttribute(new XmlAttribute(name, ToString(value)), -1);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, const Point& value) {
    return InsertAttribute(new XmlAttribute(name, ToString(value)), -1);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, bool value) {
    return InsertAttribute(new XmlAttribute(name, ToString(value)), -1);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, float value) {
    return InsertAttribute(new XmlAttribute(name, ToString(value)), -1);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, int value) {
    return InsertAttribute(new XmlAttribute(name, ToString(value)), -1);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, double value) {
    return InsertAttribute(new XmlAttribute(name, ToString(value)), -1);
}
// A null value is stored as an empty text.
XmlAttribute* XmlElement::AddAttribute(WStringView name, const char* value, int position) {
    return InsertAttribute(new XmlAttribute(name, FromUtf8(value ? value : "")), position);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, const WString& value, int position) {
    return InsertAttribute(new XmlAttribute(name, value), position);
}
XmlAttribute* XmlElement::AddAttribute(WStringView name, WStringView value, int position) {
    return InsertAttribute(new XmlAttribute(name, value), position);
}
// Stores a copy, so the caller keeps its attribute.
XmlAttribute* XmlElement::AddAttribute(const XmlAttribute& attribute) {
    return InsertAttribute(new XmlAttribute(attribute), -1);
}
// A null pointer adds nothing and gives null.
XmlAttribute* XmlElement::AddAttribute(const XmlAttribute* attribute) {
    return attribute ? AddAttribute(*attribute) : nullptr;
}

// Starts a walk over the attributes; the cursor is shared with NextAttribute.
XmlAttribute* XmlElement::FirstAttribute() {
    attributeCursor_ = 0;
    return attributes_.empty() ? nullptr : attributes_[0];
}

// The cursor stops at the end. With 2 attributes: FirstAttribute gives [0], NextAttribute gives
// [1], then null, and stays null until FirstAttribute runs again.
XmlAttribute* XmlElement::NextAttribute() {
    if (attributeCursor_ < attributes_.size())
        ++attributeCursor_;
    return attributeCursor_ < attributes_.size() ? attributes_[attributeCursor_] : nullptr;
}

// Linear search for the first child with that exact name; comments match only the name "COMMENT".
XmlElement* XmlElement::FindChild(WStringView name) {
    for (XmlElement* c : children_)
        if (c->name_ == name)
            return c;
    return nullptr;
}

const XmlElement* XmlElement::FindChild(WStringView name) const {
    return const_cast<XmlElement*>(this)->XmlElement::FindChild(name);
}

XmlElement* XmlElement::GetChildAt(size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
}

// The child is made on the heap and owned by this element. Touch lets the arena free it later when
// this element is a parsed one.
XmlElement* XmlElement::AddChild(WStringView name) {
    Touch();
    XmlElement* child = new XmlElement(name);
    children_.push_back(child);
    return child;
}

XmlElement* XmlElement::AddChild(const XmlElement& element) {
    return InsertChild(element, -1);
}

// Stores a deep copy of `element`, placed like InsertAttribute places attributes; the caller keeps
// the original.
XmlElement* XmlElement::InsertChild(const XmlElement& element, int position) {
    Touch();
    XmlElement* copy = new XmlElement(element);
    if (position < 0 || size_t(position) >= children_.size())
        children_.push_back(copy);
    else
        children_.insert(size_t(position), copy);
    return copy;
}

XmlElement* XmlElement::FirstChild() {
    childCursor_ = 0;
    return children_.empty() ? nullptr : children_[0];
}

// Same cursor rule as NextAttribute.
XmlElement* XmlElement::NextChild() {
    if (childCursor_ < children_.size())
        ++childCursor_;
    return childCursor_ < children_.size() ? children_[childCursor_] : nullptr;
}

// Out-of-range indexes are ignored. The child goes to a one-item list so DestroyTree decides
// whether to delete it or only unlink it.
void XmlElement::RemoveChildAt(size_t index) {
    if (index >= children_.size())
        return;
    Touch();
    XmlNodeList<XmlElement> one;
    one.push_back(children_[index]);
    children_.erase(index);
    DestroyTree(one);
}

// Removes only the first child with that name.
void XmlElement::RemoveChild(WStringView name) {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->name_ == name) {
            RemoveChildAt(i);
            return;
        }
}

// Out-of-range indexes are ignored; a parsed attribute is only unlinked, and the arena frees it.
void XmlElement::RemoveAttributeAt(size_t index) {
    if (index >= attributes_.size())
        return;
    Touch();
    DestroyAttribute(attributes_[index]);
    attributes_.erase(index);
}

void XmlElement::RemoveAttribute(WStringView name) {
    for (size_t i = 0; i < attributes_.size(); ++i)
        if (attributes_[i]->name_ == name) {
            RemoveAttributeAt(i);
            return;
        }
}

// Walks one child per step of a path split on '/' or '\'. "a/b\c" looks up a, then b inside it,
// then c; an empty path gives this element. A trailing separator is ignored, so "a/" gives a.
XmlElement* XmlElement::FindElement(WStringView path) {
    XmlElement* e = this;
    while (!path.empty()) {
        size_t sep = path.find_first_of(u"\\/");
        e = e->XmlElement::FindChild(path.substr(0, sep));
        // Stops at the first missing step with null, or after the last step.
        if (!e || sep == WStringView::npos)
            return e;
        path.remove_prefix(sep + 1);
    }
    return e;
}

const XmlElement* XmlElement::FindElement(WStringView path) const {
    return const_cast<XmlElement*>(this)->XmlElement::FindElement(path);
}

// When the element is missing, the default comes back under `name`, just as it does when only the
// attribute is missing.
template <typename T>
XmlAttribute XmlElement::GetTypedByPath(WStringView path, WStringView name, const T& def) const {
    if (const XmlElement* e = XmlElement::FindElement(path))
        return e->GetTyped(name, def);
    return XmlAttribute(name, DefaultText(def));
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
    return GetTypedByPath(path, name, WStringView(def));
}
XmlAttribute XmlElement::GetAttributeByPath(WStringView path, WStringView name, WStringView def) const {
    return GetTypedByPath(path, name, def);
}
XmlAttribute XmlElement::GetAttributeByPath(WStringView path, WStringView name, const char* def) const {
    // The wide copy has to outlive the call because the default is passed as a view of it.
    const WString wide = FromUtf8(def ? def : "");
    return GetTypedByPath(path, name, WStringView(wide));
}

// Element in file form. An element with text writes its children right after the text and
// unindented, so reading the file back gives exactly the same text.
void XmlElement::AppendXmlAt(WString& out, WStringView indent, size_t tabs) const {
    // Each line starts with the caller's indent string followed by one tab per level.
    auto appendIndent = [&] {
        out.append(indent.data(), indent.size());
        out.append(tabs, u'\t');
    };
    appendIndent();
    // A comment is always one line of its own, and its attributes and children are not written. A
    // text of "a-->b" is written as "<!--a-- >b-->".
    if (isComment_) {
        out += u"<!--";
        // "-->" inside the text would end the comment early: keep the file readable.
        size_t from = 0;
        for (size_t p = text_.find(u"-->"); p != WStringView::npos; p = text_.find(u"-->", from)) {
            out.append(text_.data() + from, p - from);
            out += u"-- >";
            from = p + 3;
        }
        out.append(text_.data() + from, text_.size() - from);
        out += u"-->\r\n";
        return;
    }
    out += u'<';
    out += name_;
    // Attribute names are written as they are and values escaped, each in double quotes.
    for (const XmlAttribute* a : attributes_) {
        out += u' ';
        out += a->name_;
        out += u"=\"";
        AppendXmlEscaped(out, a->value_);
        out += u'"';
    }
    // An element with no text and no children is written as self-closing: <name />.
    if (text_.empty() && children_.empty()) {
        out += u" />\r\n";
        return;
    }
    out += u" >";
    AppendXmlEscaped(out, text_);
    if (!children_.empty()) {
        // Without text, the children go on their own lines one tab deeper, and the end tag takes
        // this element's indent.
        if (text_.empty()) {
            out += u"\r\n";
            for (const XmlElement* c : children_)
                c->AppendXmlAt(out, indent, tabs + 1);
        } else {
            // With text, the children follow it with no indent, and the end tag still gets this
            // element's indent.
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

// Writes this element and its subtree, starting at level 0 with `indent`.
WString XmlElement::ToXml(const WString& indent) const {
    WString out;
    AppendXmlAt(out, indent, 0);
    return out;
}

// ---------------------------------------------------------------------------------------------
// XmlDoc

XmlDoc::XmlDoc() = default;

// Emptying the root here unlinks or deletes its children while the arena still exists, whatever
// order the members are destroyed in.
XmlDoc::~XmlDoc() {
    root_.Clear();
}

// The root is copied deeply, so the copy is made of heap elements and shares no arena with
// `other`.
XmlDoc::XmlDoc(const XmlDoc& other) : Object(other), root_(other.root_) {}

XmlDoc& XmlDoc::operator=(const XmlDoc& other) {
    if (this != &other) {
        // The copy is made before Clear so that a self-referencing tree is read in full first.
        XmlElement copy(other.root_);
        Clear();
        // Only the children and attributes of the root are replaced; its name and text stay.
        root_.children_.swap(copy.children_);
        root_.attributes_.swap(copy.attributes_);
    }
    return *this;
}

// Builds an empty document and then moves `other` into it through the move assignment.
XmlDoc::XmlDoc(XmlDoc&& other) noexcept : XmlDoc() {
    *this = std::move(other);
}

XmlDoc& XmlDoc::operator=(XmlDoc&& other) noexcept {
    if (this != &other) {
        Clear();
        // The nodes stay where they are; only the ownership of the tree and its arena moves.
        root_.children_.swap(other.root_.children_);
        root_.attributes_.swap(other.root_.attributes_);
        arena_.swap(other.arena_);
    }
    return *this;
}

// A summary with the number of top-level elements.
WString XmlDoc::Dump() const {
    WString out = u"XmlDoc: Root elements count:";
    AppendNumber(out, static_cast<unsigned long long>(root_.GetChildCount()));
    return out;
}

// Unlike ClearKeepingMemory, this also frees the arena's chunks.
void XmlDoc::Clear() {
    root_.Clear();
    if (arena_)
        arena_->Release();
}

// The arena is made on first use and lives until the document is destroyed or moved away.
XmlArena& XmlDoc::Arena() {
    if (!arena_)
        arena_ = std::make_unique<XmlArena>();
    return *arena_;
}

// The tokens the lexer-driven parser matches: "<", ">" and "=" for tags, and "!" then "--" for a
// comment opening.
void XmlDoc::SetupLexer(Lexer& lexer) {
    lexer.SetOperators({u"--", u"!", u"=", u"<", u">"});
}

// Copies the text and parses the copy, which then becomes the source the tree views.
bool XmlDoc::Parse(const WString& text) {
    return Parse(WString(text));
}

namespace {

// The error record of the document being parsed on this thread (parses may run on the asset
// loader's thread too).
thread_local XmlDoc::ParseError* t_parseError = nullptr;

// Logs a parse error and records the first one of the parse with the place reading stopped.
void ParseFailure(const Lexer* lexer, const char* format, ...) {
    // Formats the message with printf-style arguments and converts it to wide text.
    va_list args;
    va_start(args, format);
    WString line = FromUtf8(FormatV(format, args));
    va_end(args);
    // Long messages, which may include a whole unterminated string, are cut to 2047 characters.
    if (line.size() > 2047)
        line.resize(2047);
    Log::GetInstance().PrintLine(line);
    // Every failure is logged, but only the first one of the parse is recorded, and only while a
    // parse on this thread has set the record.
    if (!t_parseError || !t_parseError->message.empty())
        return;
    t_parseError->message = std::move(line);
    if (lexer) {
        const WString& text = lexer->GetText();
        const size_t pos = std::min(lexer->GetPosition(), text.size());
        // Column from the last line feed before the position. For the text "ab\ncd" at position 4
        // the line feed is at 2, so the column is 4 - 2 - 1 + 1 = 2. With no line feed before the
        // position, the column is pos + 1.
        const size_t lineStart = pos == 0 ? 0 : text.find_last_of(u'\n', pos - 1);
        t_parseError->line = lexer->GetLine() + 1;
        t_parseError->column = int(lineStart == WString::npos ? pos : pos - lineStart - 1) + 1;
    }
}

} // namespace

// Frees the tree but keeps the arena's chunks for the next parse.
void XmlDoc::ClearKeepingMemory() {
    root_.Clear();
    if (arena_)
        arena_->Release(true);
}

bool XmlDoc::Parse(WString&& text) {
    // The tree's texts are views into the parsed text wherever no entity had to be decoded, so
    // the arena keeps it. (A buffer on the heap keeps its address when moved.)
    text.reserve(16);
    Lexer lexer;
    SetupLexer(lexer);
    // The lexer takes the buffer without copying, so the Keep calls can view its characters.
    lexer.SetText(std::move(text));
    if (!lexer.GetText().empty() && lexer.GetText()[0] == 0xFEFF)
        lexer.Skip(1); // a byte-order mark left in the text
    return ParseThrough(lexer);
}

bool XmlDoc::ParseThrough(Lexer& lexer) {
    // Each parse starts from an empty tree but reuses the memory of the last one.
    ClearKeepingMemory();
    lastError_ = {};
    // From here until the parse ends, ParseFailure records into lastError_.
    t_parseError = &lastError_;
    XmlArena& arena = Arena();
    // The first chunk is sized from the raw bytes when they are read directly, and otherwise from
    // the text.
    arena.Prepare(pendingBytes_.data ? pendingBytes_.size : lexer.GetText().size());
    // Marks the one text whose pieces the tree may view; Keep copies pieces of any other text into
    // the arena.
    keptText_ = &lexer.GetText();
    depth_ = 0;
    const bool ok = ParseDocument(lexer);
    keptText_ = nullptr;
    t_parseError = nullptr;
    // The pending bytes point into the caller's buffers, which may go once this call returns.
    pendingBytes_ = {};
    // With no element parsed, the arena is freed entirely. Otherwise the lexer's text moves into
    // arena.source so the views into it stay valid. After a direct read of bytes the lexer has no
    // text, because every piece was decoded into the arena.
    if (root_.children_.empty())
        arena.Release();
    else if (!lexer.GetText().empty())
        lexer.TakeText(arena.source);
    return ok;
}

namespace {
// Bytes the direct reader takes as they are: UTF-8 (with its mark) and Windows-1252 (no mark).
bool ReadableAsBytes(const uint8_t* data, size_t size) {
    // Only the encoding matters here; the length of the mark is found again by ReadDirectly.
    size_t mark = 0;
    const TextEncoding encoding = DetectEncoding(data, size, &mark);
    return encoding == TextEncoding::UTF8 || encoding == TextEncoding::ANSI;
}
} // namespace

bool XmlDoc::Load(const WString& path) {
    File file;
    // A file that cannot be opened leaves the current tree as it is and only sets the error.
    if (!file.Open(path, FileOperations::Read, FileOpenType::OpenExisting)) {
        lastError_ = {0, 0, u"Can't open " + path};
        return false;
    }
    std::vector<uint8_t> bytes;
    file.ReadAll(bytes);
    file.Close();
    // pendingBytes_ points into the local vector and string, which stay alive until ParseThrough
    // returns.
    if (!bytes.empty() && ReadableAsBytes(bytes.data(), bytes.size())) {
        const std::string source = ToUtf8(path);
        pendingBytes_ = {bytes.data(), bytes.size(), source};
        Lexer lexer;
        SetupLexer(lexer);
        return ParseThrough(lexer);
    }
    WString text;
    // Other encodings are decoded as a whole and parsed as text; a failure empties the document.
    if (!DecodeTextFile(bytes.data(), bytes.size(), ToUtf8(path), text)) {
        Clear();
        lastError_ = {0, 0, path + u" is in a text encoding that cannot be read."};
        return false;
    }
    // The raw bytes are freed before parsing, so they and the decoded text are not both held for
    // the whole parse.
    bytes = {};
    return Parse(std::move(text));
}

bool XmlDoc::ParseMemory(const void* data, size_t size) {
    // Null or empty memory parses as an empty text, which succeeds with an empty tree.
    if (!data || size == 0)
        return Parse(WString());
    if (ReadableAsBytes(static_cast<const uint8_t*>(data), size)) {
        // The caller's memory is read in place and only for the length of this call.
        pendingBytes_ = {static_cast<const uint8_t*>(data), size, "XML text in memory"};
        Lexer lexer;
        SetupLexer(lexer);
        return ParseThrough(lexer);
    }
    WString text;
    if (!DecodeTextFile(static_cast<const uint8_t*>(data), size, "XML text in memory", text)) {
        Clear();
        lastError_ = {0, 0, u"XML text in memory is in a text encoding that cannot be read."};
        return false;
    }
    return Parse(std::move(text));
}

// Tries the direct reader and returns true when it built the whole tree. Otherwise it leaves an
// empty tree, a prepared arena and a decoded text in the lexer, and returns false so the
// lexer-driven parser reads that text.
bool XmlDoc::ReadDirectly(Lexer& lexer) {
    XmlArena& arena = Arena();
    // Byte mode: the file or memory has not been decoded yet.
    if (pendingBytes_.data) {
        const PendingBytes bytes = pendingBytes_;
        pendingBytes_ = {};
        size_t mark = 0;
        const TextEncoding encoding = DetectEncoding(bytes.data, bytes.size, &mark);
        const uint8_t* begin = bytes.data + mark;
        const uint8_t* end = bytes.data + bytes.size;
        // A second mark, which the decoded text would start with, is skipped as Parse skips it.
        if (encoding == TextEncoding::UTF8 && end - begin >= 3 && begin[0] == 0xEF && begin[1] == 0xBB &&
            begin[2] == 0xBF)
            begin += 3;
        // Tells the byte-mode KeepFast how to decode non-ASCII bytes.
        fastCp1252_ = encoding == TextEncoding::ANSI;
        if (ParseFast(begin, end))
            return true;
        // The lexer reads the decoded text; the decoder warns about malformed sequences.
        ClearKeepingMemory();
        // The discarded tree reset the chunk plan, so the arena is prepared again for the text
        // about to be decoded.
        arena.Prepare(bytes.size);
        WString text;
        (void)DecodeTextFile(bytes.data, bytes.size, bytes.source, text);
        text.reserve(16);
        lexer.SetText(std::move(text));
        if (!lexer.GetText().empty() && lexer.GetText()[0] == 0xFEFF)
            lexer.Skip(1);
        // The caller goes on with the lexer-driven parser over the decoded text, and the decoder
        // has already logged any malformed sequence.
        return false;
    }
    // Text mode: the text is already in the lexer, past any byte-order mark.
    const WString& text = lexer.GetText();
    const size_t start = lexer.GetPosition();
    if (ParseFast(text.data() + start, text.data() + text.size())) {
        // Moves the lexer to the end as if it had read everything, so its position and line agree
        // with the finished tree.
        lexer.Skip(text.size() - start);
        return true;
    }
    // The partial tree is dropped so the lexer-driven parser starts from nothing, and the arena is
    // prepared again for the text.
    ClearKeepingMemory();
    arena.Prepare(text.size());
    return false;
}

// Only the root's children are written, each at level 0 after the declaration. `encodingName` is
// written as given and does not pick the encoding.
WString XmlDoc::ToXml(const WString& encodingName) const {
    WString out = u"<?xml version=\"1.0\" encoding=\"" + encodingName + u"\"?>\r\n";
    for (const XmlElement* c : root_.children_)
        c->AppendXmlAt(out, {}, 0);
    return out;
}

// The encoding of the bytes comes from `encoding`, which should agree with the name written in the
// declaration.
bool XmlDoc::Save(const WString& path, const WString& encodingName, TextEncoding encoding) const {
    TextFile file;
    return file.SaveText(path, ToXml(encodingName), encoding);
}

namespace {
bool HasAmpersand(WStringView s) {
    for (WChar c : s)
        if (c == u'&')
            return true;
    return false;
}
} // namespace

// Returns a view into the lexer's text when that text is the kept one and nothing has to be
// decoded. Otherwise it copies into the arena, because any other text is gone once the parse ends.
inline WStringView XmlDoc::Keep(const Lexer& lexer, size_t start, size_t length, bool decode) {
    const WString& text = lexer.GetText();
    const WStringView raw(text.data() + start, length);
    if (keptText_ == &text && !(decode && HasAmpersand(raw)))
        return raw;
    return KeepSlow(raw, decode);
}

// Decodes entities only when asked and only when an '&' is there; otherwise it copies the raw
// piece.
WStringView XmlDoc::KeepSlow(WStringView raw, bool decode) {
    if (decode && HasAmpersand(raw)) {
        XmlDecodeEntities(raw, decodeScratch_);
        return Arena().Copy(decodeScratch_);
    }
    return Arena().Copy(raw);
}

namespace {

// True only for an operator token made of exactly the character `c`.
bool IsOp(const LexerToken& t, WChar c) {
    return t.type >= TOKEN_OPERATOR && t.text.size() == 1 && t.text[0] == c;
}

// The token as the error messages show it; the end of the text (which may carry the rest of an
// unterminated string) is named as such.
std::string Shown(const LexerToken& t) {
    // At the end of the text the token may hold the rest of an unterminated string, so the error
    // message names the end instead.
    return t.type == TOKEN_END ? std::string("end of file") : ToUtf8(t.text);
}

void LogExpected(const char* what, const LexerToken& t, const Lexer& lexer) {
    ParseFailure(&lexer, "Expected %s, found %s. Line: %d", what, Shown(t).c_str(), lexer.GetLine() + 1);
}

void LogUnexpectedEnd(const Lexer& lexer) {
    ParseFailure(&lexer, "Unexpected end of file.");
}

} // namespace

bool XmlDoc::ParseDocument(Lexer& lexer) {
    // Through Parse, Load and ParseMemory (which keep the text) most documents are read directly.
    if (keptText_ == &lexer.GetText() && ReadDirectly(lexer))
        return true;
    bool declarationSeen = false;
    for (;;) {
        // PeekChar skips white space, so white space between top-level items is ignored, and 0
        // means nothing but white space is left.
        const WChar c1 = lexer.PeekChar(1);
        if (c1 == 0)
            return true;
        const WChar c2 = lexer.PeekChar(2);
        // A single character left at the end cannot start anything.
        if (c2 == 0) {
            LogUnexpectedEnd(lexer);
            return false;
        }
        // The "<?...?>" declaration is skipped without being read, and only one is allowed.
        if (c1 == u'<' && c2 == u'?') {
            if (declarationSeen) {
                ParseFailure(&lexer,
                             "Unexpected <? sequence. Information is allowed only once at the beginning.");
                Clear();
                return false;
            }
            declarationSeen = true;
            if (!lexer.SkipUntil(u"?>")) {
                LogUnexpectedEnd(lexer);
                return false;
            }
            lexer.Skip(2);
            continue;
        }
        // Any text at the top level that does not start with '<' ends the parse with an empty
        // tree.
        if (c1 != u'<') {
            LogExpected("an element", lexer.NextToken(), lexer);
            Clear();
            return false;
        }
        // Each top-level element starts at depth 0.
        depth_ = 0;
        if (!ParseElement(lexer, &root_)) {
            Clear();
            return false;
        }
    }
}

// The node is linked even when parsing failed, so the partial tree stays reachable until the Clear
// that follows.
bool XmlDoc::ParseElement(Lexer& lexer, XmlElement* parent) {
    if (!parent)
        return false;
    XmlElement* node = nullptr;
    const bool ok = ParseNode(lexer, node, depth_);
    if (node) {
        parent->Touch();
        parent->children_.push_back(node);
    }
    return ok;
}

// Places the gathered attributes side by side in the arena and makes them the element's list.
void XmlDoc::AdoptPendingAttributes(XmlElement* element) {
    // Gathering first means the attributes and their pointer list each go in one arena block. Each
    // attribute gets the arena so it is never deleted one by one.
    const size_t n = pendingAttributes_.size();
    if (n == 0)
        return;
    XmlArena& arena = *arena_;
    auto* block = static_cast<XmlAttribute*>(arena.Allocate(n * sizeof(XmlAttribute)));
    auto** list = static_cast<XmlAttribute**>(arena.Allocate(n * sizeof(XmlAttribute*)));
    for (size_t i = 0; i < n; ++i) {
        XmlAttribute* a = new (block + i) XmlAttribute();
        a->name_ = pendingAttributes_[i].name;
        a->value_ = pendingAttributes_[i].value;
        a->arena_ = &arena;
        list[i] = a;
    }
    element->attributes_.Adopt(list, n);
}

// Reads one element or comment into `node` (which is set as soon as something was created, so a
// failure still hands over what has to be freed).
bool XmlDoc::ParseNode(Lexer& lexer, XmlElement*& node, int depth) {
    // Every path that fails returns false after logging. `node` is set only once an element or
    // comment exists.
    const LexerToken* t = &lexer.NextToken();
    if (!IsOp(*t, u'<')) {
        LogExpected("TOKEN_TYPE_OP_LESS", *t, lexer);
        return false;
    }
    t = &lexer.NextToken();
    // "<!--" arrives as the tokens "<", "!" and "--", with white space between them allowed by the
    // lexer.
    if (IsOp(*t, u'!')) {
        t = &lexer.NextToken();
        if (!(t->type >= TOKEN_OPERATOR && t->text == u"--")) {
            LogExpected("TOKEN_TYPE_OP_DEC", *t, lexer);
            return false;
        }
        // The comment text starts right after "--" and runs to just before "-->".
        const size_t start = lexer.GetPosition();
        if (!lexer.SkipUntil(u"-->")) {
            LogUnexpectedEnd(lexer);
            return false;
        }
        // Comment text is kept raw: entities are not decoded.
        const WStringView text = Keep(lexer, start, lexer.GetPosition() - start, false);
        lexer.Skip(3);
        XmlArena& arena = Arena();
        node = new (arena.Allocate(sizeof(XmlElement))) XmlElement(&arena, u"COMMENT");
        node->isComment_ = true;
        node->text_ = text;
        return true;
    }
    if (!t->IsIdent()) {
        LogExpected("TOKEN_TYPE_IDENT", *t, lexer);
        return false;
    }
    // Only elements count toward the depth limit; comments are checked before it.
    if (depth >= kMaxDepth) {
        ParseFailure(&lexer, "Error: XML elements nested deeper than %d levels. Line: %d", kMaxDepth,
                     lexer.GetLine() + 1);
        return false;
    }
    XmlArena& arena = Arena();
    // Parsed elements are built in the arena and are never deleted one by one.
    XmlElement* element = new (arena.Allocate(sizeof(XmlElement)))
        XmlElement(&arena, Keep(lexer, t->start, t->text.size(), false));
    node = element;

    // Attributes, gathered first and then placed side by side in the arena.
    pendingAttributes_.clear();
    // `ok` tells a closed start tag from an error and `empty` marks a self-closing one; every
    // other break logs and leaves both false.
    bool ok = false, empty = false;
    for (;;) {
        t = &lexer.NextToken();
        if (t->IsIdent()) {
            const WStringView name = Keep(lexer, t->start, t->text.size(), false);
            t = &lexer.NextToken();
            if (!IsOp(*t, u'=')) {
                LogExpected("XML_TOKEN_TYPE_OP_ASSIGN", *t, lexer);
                break;
            }
            t = &lexer.NextToken();
            if (t->type != TOKEN_STRING) {
                LogExpected("TOKEN_TYPE_STRING", *t, lexer);
                break;
            }
            // The value starts one character after the token start, past the opening quote, and
            // its entities are decoded.
            pendingAttributes_.push_back({name, Keep(lexer, t->start + 1, t->text.size(), true)});
            continue;
        }
        // "/>" closes the element with no content.
        if (t->IsDelimiter() && t->text == u"/") {
            t = &lexer.NextToken();
            if (!IsOp(*t, u'>'))
                LogExpected("XML_TOKEN_TYPE_OP_GREATER", *t, lexer);
            else
                ok = empty = true;
            break;
        }
        if (IsOp(*t, u'>')) {
            ok = true;
            break;
        }
        // Any other token in the start tag is an error.
        LogExpected("TOKEN_TYPE_IDENT", *t, lexer);
        break;
    }
    if (!ok)
        return false;
    // The attributes are placed before the children are read, because a nested ParseNode clears
    // pendingAttributes_.
    AdoptPendingAttributes(element);
    if (empty)
        return true;

    // Content: text before the first child, then children.
    if (childScratch_.size() <= size_t(depth))
        childScratch_.resize(size_t(depth) + 1);
    // Each depth has its own child list, so nested calls do not overwrite the list of an element
    // still being read.
    childScratch_[size_t(depth)].clear();
    bool childSeen = false;
    ok = true;
    for (;;) {
        WChar c1, c2;
        lexer.PeekTwo(c1, c2);
        // PeekTwo skips white space; the end of the text inside an element is an error.
        if (c2 == 0) {
            LogUnexpectedEnd(lexer);
            ok = false;
            break;
        }
        // "</" ends the content; the end tag is read below.
        if (c1 == u'<' && c2 == u'/')
            break;
        if (c1 == u'<') {
            XmlElement* child = nullptr;
            ok = ParseNode(lexer, child, depth + 1);
            if (child)
                childScratch_[size_t(depth)].push_back(child); // (the scratch list may have grown)
            if (!ok)
                break;
            childSeen = true;
            continue;
        }
        // Text after a child stops the loop, and the end-tag check then reports the character it
        // finds.
        if (childSeen)
            break;
        // The text starts at the position before the skipped white space, so leading white space
        // is kept, and it runs up to the next '<'.
        const size_t start = lexer.GetPosition();
        if (!lexer.SkipUntilChar(u'<')) {
            LogUnexpectedEnd(lexer);
            ok = false;
            break;
        }
        element->text_ = Keep(lexer, start, lexer.GetPosition() - start, true);
    }
    // Taken again after the loop because nested calls may have resized childScratch_, which would
    // leave an earlier reference dangling.
    std::vector<XmlElement*>& kids = childScratch_[size_t(depth)];
    // Children are adopted even after a failure, so every created node stays in the tree that
    // Clear later drops.
    if (!kids.empty()) {
        auto** list = static_cast<XmlElement**>(arena.Allocate(kids.size() * sizeof(XmlElement*)));
        std::copy(kids.begin(), kids.end(), list);
        element->children_.Adopt(list, kids.size());
        kids.clear();
    }
    if (!ok)
        return false;

    // End tag.
    t = &lexer.NextToken();
    // The end tag is "<", "/" and the same name, then ">", with the white space the lexer allows
    // between these tokens.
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
    // The name must match exactly; "<a></b>" fails here and reports both names.
    if (t->text != element->name_) {
        ParseFailure(&lexer, "Expected identifier %s, found %s. Line: %d", ToUtf8(element->name_).c_str(),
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

// ---------------------------------------------------------------------------------------------
// The direct reader. It accepts exactly what the lexer-driven parser reads the same way when no
// white space sits inside "<", "</" and "<!--", and nothing unusual follows a name; anything else
// (an error above all) makes it give up, and the lexer-driven parser then reads the text and
// reports. It reads decoded text (whose pieces the tree then views) or the bytes of a UTF-8 or
// Windows-1252 file (whose pieces it decodes into the arena, so the file is never decoded whole).
// Long runs are searched sixteen bytes at a time.

namespace {

// The same four white-space characters as Lexer::IsWhiteSpace, for bytes and for UTF-16 units
// alike.
template <typename Char> inline bool IsSpace(Char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

template <typename Char> inline const Char* SkipSpace(const Char* p, const Char* end) {
    while (p < end && IsSpace(*p))
        ++p;
    return p;
}

// A name starts with an ASCII letter or '_', never a digit.
template <typename Char> inline bool IsNameStart(Char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The characters of names after the first: ASCII letters, digits and "_".
constexpr std::array<bool, 128> kNameChars = [] {
    // Filled once when the program is compiled.
    std::array<bool, 128> t{};
    for (int c = 0; c < 128; ++c)
        t[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return t;
}();

// Stops at the first character outside the table; any byte or unit of 128 or more is outside it.
template <typename Char> inline const Char* SkipName(const Char* p, const Char* end) {
    while (p < end && *p < 128 && kNameChars[*p])
        ++p;
    return p;
}

// The first character in [p, end) that is a, b or c; end when there is none.
inline const char16_t* FindAny(const char16_t* p, const char16_t* end, char a, char b, char c) {
#if defined(__SSE2__)
    // Compares eight UTF-16 units per step and leaves the tail to the loop below.
    const __m128i va = _mm_set1_epi16(short(a)), vb = _mm_set1_epi16(short(b)), vc = _mm_set1_epi16(short(c));
    while (end - p >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)),
                                         _mm_cmpeq_epi16(v, vc));
        const unsigned bits = unsigned(_mm_movemask_epi8(hit));
        // Each unit gives two mask bits, so halving the index of the lowest set bit gives the
        // unit: a hit at unit 3 sets bits 6 and 7, and 6 >> 1 = 3.
        if (bits)
            return p + (__builtin_ctz(bits) >> 1);
        p += 8;
    }
#endif
    for (; p < end; ++p)
        if (*p == a || *p == b || *p == c)
            return p;
    return end;
}

// The byte version compares sixteen bytes per step, one mask bit per byte.
inline const uint8_t* FindAny(const uint8_t* p, const uint8_t* end, char a, char b, char c) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, vc));
        const unsigned bits = unsigned(_mm_movemask_epi8(hit));
        if (bits)
            return p + __builtin_ctz(bits);
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (*p == uint8_t(a) || *p == uint8_t(b) || *p == uint8_t(c))
            return p;
    return end;
}

// Finds the first character of `s`, then compares the rest, and steps one past a candidate that
// does not match. It gives `end` as soon as fewer than s.size() characters are left from a
// candidate.
template <typename Char> inline const Char* FindSequence(const Char* p, const Char* end, std::string_view s) {
    for (;;) {
        p = FindAny(p, end, s[0], s[0], s[0]);
        if (end - p < std::ptrdiff_t(s.size()))
            return end;
        size_t k = 1;
        while (k < s.size() && p[k] == Char(s[k]))
            ++k;
        if (k == s.size())
            return p;
        ++p;
    }
}

// Compares the lengths first, then each unit; bytes are widened one by one, so a byte name can be
// compared with a UTF-16 name.
template <typename Char> inline bool SameName(const Char* p, const Char* end, WStringView name) {
    if (size_t(end - p) != name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (char16_t(p[i]) != name[i])
            return false;
    return true;
}

} // namespace

// Text-mode names are views into the kept text, so no copy is made.
WStringView XmlDoc::KeepName(const char16_t* begin, const char16_t* end) {
    return WStringView(begin, size_t(end - begin));
}

// Names repeat all through a document, so one copy of each serves all its uses (a small cache
// of the names met last, emptied at the start of each parse).
WStringView XmlDoc::KeepName(const uint8_t* begin, const uint8_t* end) {
    // `n` is at least 1 because every caller passes a name that starts with a name character, so
    // the first, last and middle bytes exist.
    const size_t n = size_t(end - begin);
    // The slot comes from the length and three bytes. For "item": 4 * 7 + 105 * 31 + 109 * 13 +
    // 101 = 4801, reduced modulo kNameCacheSize.
    WStringView& slot =
        nameCache_[(n * 7 + begin[0] * 31 + begin[n - 1] * 13 + begin[n / 2]) % kNameCacheSize];
    // A hit reuses the earlier copy. On a miss the slot is overwritten, so two names that share a
    // slot each get fresh copies when they alternate.
    if (SameName(begin, end, slot))
        return slot;
    char16_t* d = arena_->AllocateText(n);
    for (size_t i = 0; i < n; ++i)
        d[i] = begin[i];
    slot = WStringView(d, n);
    return slot;
}

// Without an entity the piece is a view into the kept text. With one it is decoded quietly into
// the arena, and a decode that would log makes the whole direct read give up.
bool XmlDoc::KeepFast(const char16_t* begin, const char16_t* end, bool hasEntity, WStringView& out) {
    if (!hasEntity) {
        out = WStringView(begin, size_t(end - begin));
        return true;
    }
    if (!DecodeEntities<true>(WStringView(begin, size_t(end - begin)), decodeScratch_))
        return false;
    out = arena_->Copy(decodeScratch_);
    return true;
}

// Empty pieces take no arena memory.
bool XmlDoc::KeepFast(const uint8_t* begin, const uint8_t* end, bool hasEntity, WStringView& out) {
    const size_t n = size_t(end - begin);
    if (n == 0) {
        out = {};
        return true;
    }
    // Plain ASCII, the usual case, is widened straight into the arena.
    char16_t* d = arena_->AllocateText(n);
    size_t i = 0;
#if defined(__SSE2__)
    // Loads eight bytes; if any has its high bit set the loop stops, otherwise the bytes are
    // widened to eight UTF-16 units by interleaving them with zeros.
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(begin + i));
        if (_mm_movemask_epi8(v))
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
    }
#endif
    while (i < n && begin[i] < 0x80) {
        d[i] = begin[i];
        ++i;
    }
    if (i < n) {
        // Other characters: the units of a piece never outnumber its bytes.
        size_t k = i;
        // Windows-1252 converts the rest of the piece, ASCII included, in one call.
        if (fastCp1252_) {
            const WString rest =
                FromCp1252(std::string_view(reinterpret_cast<const char*>(begin + i), n - i));
            std::copy(rest.begin(), rest.end(), d + k);
            k += rest.size();
        } else {
            // Malformed UTF-8 makes the direct read give up, so the lexer-driven path decodes the
            // whole file and warns.
            while (i < n) {
                uint32_t c = begin[i];
                if (c < 0x80)
                    ++i;
                else if (!DecodeUtf8Sequence(begin, n, i, c))
                    return false; // the whole-file decoder warns about it
                k += PutUtf16(c, d + k);
            }
        }
        // Only the units written are viewed; the rest of the allocation stays unused.
        out = WStringView(d, k);
    } else {
        out = WStringView(d, n);
    }
    // Entities are decoded after widening, into a second arena copy, so the widened copy stays
    // unused in the arena.
    if (hasEntity) {
        if (!DecodeEntities<true>(out, decodeScratch_))
            return false;
        out = arena_->Copy(decodeScratch_);
    }
    return true;
}

// Reads the whole input or gives false. Nodes are linked to the root as they are made, and on
// false ReadDirectly drops them.
template <typename Char> bool XmlDoc::ParseFast(const Char* p, const Char* const end) {
    childStack_.clear();
    attributeCount_ = 0;
    // The cached names point into arena memory that the last parse released, so the cache starts
    // empty.
    std::fill(std::begin(nameCache_), std::end(nameCache_), WStringView());
    bool declarationSeen = false;
    for (;;) {
        p = SkipSpace(p, end);
        if (p == end)
            return true;
        // Anything but '<' at the top level, or a lone '<' at the end, is left to the lexer-driven
        // parser.
        if (*p != '<' || end - p < 2)
            return false;
        // Like the lexer path, it skips one declaration up to "?>" and rejects a second one.
        if (p[1] == '?') {
            if (declarationSeen)
                return false;
            declarationSeen = true;
            p = FindSequence(p, end, "?>");
            if (p == end)
                return false;
            p += 2;
            continue;
        }
        XmlElement* node = nullptr;
        // A partly built node is linked before the result is checked, as in ParseElement.
        const bool ok = ParseFastNode(p, end, node, 0);
        if (node)
            root_.children_.push_back(node);
        if (!ok)
            return false;
    }
}

// On success `p` moves past the element; on failure `p` is left where it was and the caller gives
// up.
template <typename Char>
bool XmlDoc::ParseFastNode(const Char*& p, const Char* const end, XmlElement*& node, int depth) {
    XmlArena& arena = *arena_;
    const Char* s = p + 1;
    if (s == end)
        return false;
    // Only "<!--" written without white space is read here; the lexer path accepts more and reads
    // the others.
    if (*s == '!') {
        if (end - s < 3 || s[1] != '-' || s[2] != '-')
            return false;
        s += 3;
        const Char* close = FindSequence(s, end, "-->");
        WStringView text;
        if (close == end || !KeepFast(s, close, false, text))
            return false;
        node = new (arena.Allocate(sizeof(XmlElement))) XmlElement(&arena, u"COMMENT");
        node->isComment_ = true;
        node->text_ = text;
        p = close + 3;
        return true;
    }
    // A name must start right after '<'; white space there, or the depth limit, is left to the
    // lexer path.
    if (!IsNameStart(*s) || depth >= kMaxDepth)
        return false;
    const Char* nameEnd = SkipName(s + 1, end);
    // A name must be followed by white space, '/' or '>'. A name with another character, such as
    // '-', ':' or one of 128 or more, is left to the lexer path.
    if (nameEnd == end || !(IsSpace(*nameEnd) || *nameEnd == '/' || *nameEnd == '>'))
        return false;
    XmlElement* element = new (arena.Allocate(sizeof(XmlElement))) XmlElement(&arena, KeepName(s, nameEnd));
    node = element;
    s = nameEnd;

    // attributeStack_ is shared by all depths; this element's attributes start at attributeBase,
    // above those of its open ancestors.
    const size_t attributeBase = attributeCount_;
    bool empty = false;
    for (;;) {
        s = SkipSpace(s, end);
        if (s == end)
            return false;
        const Char c = *s;
        // An attribute is name, optional white space, '=', optional white space, then a
        // double-quoted value; a single quote is left to the lexer path.
        if (IsNameStart(c)) {
            const Char* n0 = s;
            s = SkipName(s + 1, end);
            const Char* n1 = s;
            s = SkipSpace(s, end);
            if (s == end || *s != '=')
                return false;
            s = SkipSpace(s + 1, end);
            if (s == end || *s != '"')
                return false;
            const Char* v0 = ++s;
            bool entity = false;
            for (;;) {
                // Scans for the closing quote, noting any '&' so the value is decoded only when
                // needed.
                s = FindAny(s, end, '"', '\\', '&');
                if (s == end)
                    return false;
                if (*s == '"')
                    break;
                if (*s == '&') {
                    entity = true;
                    ++s;
                    continue;
                }
                // A backslash keeps the character after it, whatever it is.
                if (end - s < 2)
                    return false;
                // A backslash pair is stepped over as a whole, so an escaped quote does not end
                // the value; an escaped '&' still counts as an entity.
                entity = entity || s[1] == '&';
                s += 2;
            }
            // Each attribute is its own arena object, not one block as in AdoptPendingAttributes.
            auto* a = new (arena.Allocate(sizeof(XmlAttribute))) XmlAttribute();
            a->arena_ = &arena;
            a->name_ = KeepName(n0, n1);
            if (!KeepFast(v0, s, entity, a->value_))
                return false;
            // The stack grows 0, 16, 48, 112 and so on, so a push never lands outside it.
            if (attributeCount_ == attributeStack_.size())
                attributeStack_.resize(attributeStack_.size() * 2 + 16);
            attributeStack_[attributeCount_++] = a;
            ++s;
            continue;
        }
        if (c == '/') {
            s = SkipSpace(s + 1, end);
            if (s == end || *s != '>')
                return false;
            ++s;
            empty = true;
            break;
        }
        if (c == '>') {
            ++s;
            break;
        }
        return false;
    }
    // This element's attributes move into an arena list and the stack drops back to its base for
    // the next sibling.
    if (const size_t n = attributeCount_ - attributeBase) {
        auto** list = static_cast<XmlAttribute**>(arena.Allocate(n * sizeof(XmlAttribute*)));
        std::copy_n(attributeStack_.begin() + long(attributeBase), n, list);
        element->attributes_.Adopt(list, n);
        attributeCount_ = attributeBase;
    }
    if (empty) {
        p = s;
        return true;
    }

    // Content: text before the first child (white space kept), then children.
    const size_t base = childStack_.size();
    // `ok` false means the direct read gives up, and the children found so far are still adopted
    // below.
    bool childSeen = false, ok = true;
    for (;;) {
        const Char* q = SkipSpace(s, end);
        if (q == end) {
            ok = false;
            break;
        }
        if (*q == '<') {
            // "<" followed by white space, or a lone "<" at the end, is left to the lexer path.
            if (end - q < 2 || IsSpace(q[1])) {
                ok = false;
                break;
            }
            if (q[1] == '/') {
                s = q;
                break;
            }
            XmlElement* child = nullptr;
            ok = ParseFastNode(q, end, child, depth + 1);
            if (child)
                childStack_.push_back(child);
            if (!ok)
                break;
            s = q;
            childSeen = true;
            continue;
        }
        // Text after a child is left to the lexer path, which reports it.
        if (childSeen) {
            ok = false;
            break;
        }
        // The text starts at `s`, before any white space that SkipSpace passed over.
        const Char* t0 = s;
        bool entity = false;
        for (;;) {
            // The same character is passed twice because only '<' and '&' are searched for.
            s = FindAny(s, end, '<', '&', '<');
            if (s == end || *s == '<')
                break;
            entity = true;
            ++s;
        }
        if (s == end || !KeepFast(t0, s, entity, element->text_)) {
            ok = false;
            break;
        }
    }
    // Only the children pushed by this call, above `base`, become this element's list; the stack
    // then returns to its base.
    if (childStack_.size() > base) {
        const size_t n = childStack_.size() - base;
        auto** list = static_cast<XmlElement**>(arena.Allocate(n * sizeof(XmlElement*)));
        std::copy(childStack_.begin() + long(base), childStack_.end(), list);
        element->children_.Adopt(list, n);
        childStack_.resize(base);
    }
    if (!ok)
        return false;

    // End tag: "</", the same name, white space, ">".
    s += 2;
    // `s` points at the "</" found by the content loop, and the end-tag name starts right after
    // it.
    const Char* n0 = s;
    s = SkipName(s, end);
    // The end-tag name must match the start-tag name exactly; "</ a>" reads an empty name here and
    // so is left to the lexer path.
    if (!SameName(n0, s, element->name_))
        return false;
    s = SkipSpace(s, end);
    if (s == end || *s != '>')
        return false;
    p = s + 1;
    return true;
}

} // namespace LLF

#pragma once
// The XML tree every data file goes through: attributes with typed access, elements with ordered
// attributes and children, and documents parsed through the lexer and written back as
// "<?xml ...?>" + tab-indented elements with CR LF line ends.
//
// Storage: a parsed document keeps its nodes and texts in one arena that belongs to the document,
// so reading a file costs no allocation per attribute and freeing it costs no free per string.
// Names, values and texts are therefore handed out as views (WStringView). A view stays valid
// until the item is changed or removed, or the document is cleared or destroyed — the same rule
// as for the item pointers. Construct a WString from it to keep the text longer. Calling
// GetName/GetValue on a temporary attribute (such as what GetAttribute returns) gives a WString.
//
// Attribute values are text; the typed getters and setters convert on every call (see
// Conversions.h for the text forms). Every typed read takes a default used when the attribute is
// missing. Names are compared exactly (case-sensitive).
#include "engine/core/File.h"
#include "engine/core/Object.h"
#include "engine/xml/Conversions.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace LLF {

class Lexer;
class XmlArena;

// Texts an item holds once they were set through the interface (parsed texts live in the arena).
struct XmlOwnedTexts {
    WString first, second;
};

// The ordered attribute or child pointers of an element. A parsed element's list lives in the
// document's arena; the first change that needs more room moves it to the heap.
template <typename T> class XmlNodeList {
public:
    XmlNodeList() = default;
    XmlNodeList(const XmlNodeList&) = delete;
    XmlNodeList& operator=(const XmlNodeList&) = delete;
    ~XmlNodeList() { FreeStorage(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* operator[](size_t i) const { return data_[i]; }
    T* const* begin() const { return data_; }
    T* const* end() const { return data_ + size_; }
    std::span<T* const> span() const { return {data_, size_}; }
    bool OnHeap() const { return heap_; }

    void reserve(size_t n) {
        if (n > capacity_)
            Reallocate(n);
    }
    void push_back(T* p) {
        if (size_ == capacity_)
            Reallocate(capacity_ < 4 ? 4 : capacity_ * 2);
        data_[size_++] = p;
    }
    void insert(size_t pos, T* p) {
        push_back(p);
        for (size_t i = size_ - 1; i > pos; --i)
            data_[i] = data_[i - 1];
        data_[pos] = p;
    }
    void erase(size_t pos) {
        for (size_t i = pos; i + 1 < size_; ++i)
            data_[i] = data_[i + 1];
        --size_;
    }
    void clear() { size_ = 0; }
    // Uses `n` pointers at `array` (arena memory) as the list.
    void Adopt(T** array, size_t n) {
        FreeStorage();
        data_ = array;
        size_ = capacity_ = n;
    }
    void FreeStorage() {
        if (heap_)
            ::operator delete(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
        heap_ = false;
    }
    void swap(XmlNodeList& o) noexcept {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(capacity_, o.capacity_);
        std::swap(heap_, o.heap_);
    }

private:
    void Reallocate(size_t capacity) {
        T** fresh = static_cast<T**>(::operator new(capacity * sizeof(T*)));
        for (size_t i = 0; i < size_; ++i)
            fresh[i] = data_[i];
        if (heap_)
            ::operator delete(data_);
        data_ = fresh;
        capacity_ = capacity;
        heap_ = true;
    }

    T** data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    bool heap_ = false;
};

// True when `name` can be written as an element or attribute name and read back by the parser:
// ASCII letters, digits and "_", not empty and not starting with a digit.
bool IsValidXmlName(WStringView name);
// Replaces & < > " ' and \ with their entities (the form the writer uses for values and text).
void AppendXmlEscaped(WString& out, WStringView text);
WString XmlEscape(WStringView text);
// Decodes the five named entities and decimal/hexadecimal character references; other entities
// become "UNKNOWN_IDENTIFIER". An "&" without a following ";" keeps the rest as it is and logs a
// warning. Invalid character references (0 or beyond U+10FFFF) become U+FFFD with a warning.
void XmlDecodeEntities(WStringView text, WString& out);
WString XmlDecodeEntities(WStringView text);

class XmlAttribute : public Object {
    LLF_OBJECT(XmlAttribute, Object)
public:
    XmlAttribute() = default;
    XmlAttribute(WStringView name, WStringView value);
    // Copies always own their texts.
    XmlAttribute(const XmlAttribute& other);
    XmlAttribute& operator=(const XmlAttribute& other);
    ~XmlAttribute() override;

    // The attribute as written in a file: name="escaped value".
    WString Dump() const override;

    virtual WStringView GetName() const& { return name_; }
    virtual WString GetName() && { return WString(name_); }
    virtual WStringView GetValue() const& { return value_; }
    virtual WString GetValue() && { return WString(value_); }
    virtual int GetInt() const { return ToInt(value_); }
    virtual double GetDouble() const { return ToDouble(value_); }
    virtual float GetFloat() const { return ToFloat(value_); }
    virtual bool GetBool() const { return ToBool(value_); }
    virtual Point GetPoint() const { return ToPoint(value_); }
    virtual PointF GetPointF() const { return ToPointF(value_); }
    virtual Color GetColor() const { return ToColor(value_); }
    virtual Rect GetRect() const { return ToRect(value_); }
    virtual RectF GetRectF() const { return ToRectF(value_); }
    virtual void SetName(WStringView name);
    virtual void SetRectF(const RectF& v) { SetValue(ToString(v)); }
    virtual void SetRect(const Rect& v) { SetValue(ToString(v)); }
    virtual void SetColor(const Color& v) { SetValue(ToString(v)); }
    virtual void SetPointF(const PointF& v) { SetValue(ToString(v)); }
    virtual void SetPoint(const Point& v) { SetValue(ToString(v)); }
    virtual void SetBool(bool v) { SetValue(ToString(v)); }
    virtual void SetFloat(float v) { SetValue(ToString(v)); }
    virtual void SetDouble(double v) { SetValue(ToString(v)); }
    virtual void SetInt(int v) { SetValue(ToString(v)); }
    virtual void SetValue(WStringView value);

    bool NameIs(WStringView name) const { return name_ == name; }

private:
    friend class XmlElement;
    friend class XmlDoc;
    XmlOwnedTexts& Own();

    WStringView name_;
    WStringView value_;
    XmlOwnedTexts* owned_ = nullptr;
    // Set when the object lives in a document's arena, which then also owns `owned_`: freeing a
    // parsed tree never has to visit its attributes.
    XmlArena* arena_ = nullptr;
};

class XmlElement : public Object {
    LLF_OBJECT(XmlElement, Object)
public:
    XmlElement() : XmlElement(u"NoName") {}
    explicit XmlElement(WStringView name);
    // Copies name, text, attributes and all children (iteration cursors start afresh). The copy
    // owns everything it holds and does not depend on the source's document.
    XmlElement(const XmlElement& other);
    XmlElement& operator=(const XmlElement& other);
    ~XmlElement() override;

    // "XmlElement: <name> attributes: <n> children: <n>".
    WString Dump() const override;

    // The first attribute called `name`, copied; when there is none, an attribute with that name
    // whose value is the default written as text (so a typed default survives a text round trip).
    virtual XmlAttribute GetAttribute(WStringView name, const RectF& def) const;
    virtual XmlAttribute GetAttribute(WStringView name, const Rect& def) const;
    virtual XmlAttribute GetAttribute(WStringView name, const Color& def) const;
    virtual XmlAttribute GetAttribute(WStringView name, const PointF& def) const;
    virtual XmlAttribute GetAttribute(WStringView name, const Point& def) const;
    virtual XmlAttribute GetAttribute(WStringView name, bool def) const;
    virtual XmlAttribute GetAttribute(WStringView name, float def) const;
    virtual XmlAttribute GetAttribute(WStringView name, int def) const;
    virtual XmlAttribute GetAttribute(WStringView name, double def) const;
    // A narrow default is UTF-8.
    virtual XmlAttribute GetAttribute(WStringView name, const char* def) const;
    virtual XmlAttribute GetAttribute(WStringView name, const WString& def) const;
    XmlAttribute GetAttribute(WStringView name, WStringView def) const;
    XmlAttribute GetAttribute(WStringView name, const char16_t* def) const {
        return GetAttribute(name, WStringView(def));
    }
    // The attribute itself, or null. Reading through it copies nothing.
    virtual XmlAttribute* FindAttribute(WStringView name);
    const XmlAttribute* FindAttribute(WStringView name) const;
    // Null when `index` is not below GetAttributeCount().
    virtual XmlAttribute* GetAttributeAt(size_t index) const;

    // Always adds (an attribute of the same name is kept). The typed forms append.
    virtual XmlAttribute* AddAttribute(WStringView name, const RectF& value);
    virtual XmlAttribute* AddAttribute(WStringView name, const Rect& value);
    virtual XmlAttribute* AddAttribute(WStringView name, const Color& value);
    virtual XmlAttribute* AddAttribute(WStringView name, const PointF& value);
    virtual XmlAttribute* AddAttribute(WStringView name, const Point& value);
    virtual XmlAttribute* AddAttribute(WStringView name, bool value);
    virtual XmlAttribute* AddAttribute(WStringView name, float value);
    virtual XmlAttribute* AddAttribute(WStringView name, int value);
    virtual XmlAttribute* AddAttribute(WStringView name, double value);
    // Inserted before the attribute at `position`, or appended when it is -1 or not below the count.
    virtual XmlAttribute* AddAttribute(WStringView name, const char* value, int position = -1);
    virtual XmlAttribute* AddAttribute(WStringView name, const WString& value, int position = -1);
    XmlAttribute* AddAttribute(WStringView name, WStringView value, int position = -1);
    XmlAttribute* AddAttribute(WStringView name, const char16_t* value, int position = -1) {
        return AddAttribute(name, WStringView(value), position);
    }
    // Appends a copy.
    virtual XmlAttribute* AddAttribute(const XmlAttribute& attribute);
    virtual XmlAttribute* AddAttribute(const XmlAttribute* attribute);
    // Cursor iteration: First resets the cursor; Next returns null past the end. One cursor per
    // element, so nested iterations over the same element interfere (see Attributes()).
    virtual XmlAttribute* FirstAttribute();
    virtual XmlAttribute* NextAttribute();
    virtual XmlElement* FindChild(WStringView name);
    const XmlElement* FindChild(WStringView name) const;
    // Null when `index` is not below GetChildCount().
    virtual XmlElement* GetChildAt(size_t index) const;
    // A new empty child, appended.
    virtual XmlElement* AddChild(WStringView name);
    // A deep copy, appended.
    virtual XmlElement* AddChild(const XmlElement& element);
    // A deep copy inserted before the child at `position`, or appended when it is -1 or not below
    // the count.
    virtual XmlElement* InsertChild(const XmlElement& element, int position);
    virtual XmlElement* FirstChild();
    virtual XmlElement* NextChild();
    // Deletes the first child of that name (nothing when there is none).
    virtual void RemoveChild(WStringView name);
    virtual void RemoveChildAt(size_t index);
    virtual void RemoveAttribute(WStringView name);
    virtual void RemoveAttributeAt(size_t index);
    // The path is split at '\' and '/'; each part selects the first child of that name, starting
    // here. An empty path is this element; a part that matches nothing gives null.
    virtual XmlElement* FindElement(WStringView path);
    const XmlElement* FindElement(WStringView path) const;
    // FindElement(path) then GetAttribute(name, def); (name, def) when the path finds nothing.
    virtual XmlAttribute GetAttributeByPath(WStringView path, WStringView name, const RectF& def) const;
    virtual XmlAttribute GetAttributeByPath(WStringView path, WStringView name, const Rect& def) const;
    virtual XmlAttribute GetAttributeByPath(WStringView path, WStringView name, const Color& def) const;
    virtual XmlAttribute GetAttributeByPath(WStringView path, WStringView name, const PointF& def) const;
    virtual XmlAttribute GetAttributeByPath(WStringView path, WStringView name, const Point& def) const;
    virtual XmlAttribute GetAttributeByPath(WStringView path, WStringView name, bool def) const;
    virtual XmlAttribute GetAttributeByPath(WStringView path, WStringView name, float def) const;
    virtual XmlAttribute GetAttributeByPath(WStringView path, WStringView name, int def) const;
    virtual XmlAttribute GetAttributeByPath(WStringView path, WStringView name, double def) const;
    virtual XmlAttribute GetAttributeByPath(WStringView path, WStringView name, const WString& def) const;
    XmlAttribute GetAttributeByPath(WStringView path, WStringView name, WStringView def) const;
    XmlAttribute GetAttributeByPath(WStringView path, WStringView name, const char16_t* def) const {
        return GetAttributeByPath(path, name, WStringView(def));
    }
    XmlAttribute GetAttributeByPath(WStringView path, WStringView name, const char* def) const;
    // Deletes all attributes and children; name and text stay.
    virtual void Clear();
    // The element as written in a file, every line starting with `indent`.
    virtual WString ToXml(const WString& indent) const;

    WStringView GetName() const { return name_; }
    void SetName(WStringView name);
    WStringView GetText() const { return text_; }
    void SetText(WStringView text);
    bool IsComment() const { return isComment_; }
    // Turns the element into a comment named "COMMENT" carrying `text`.
    void SetComment(WStringView text);
    size_t GetAttributeCount() const { return attributes_.size(); }
    size_t GetChildCount() const { return children_.size(); }
    // Iteration without the cursors.
    std::span<XmlAttribute* const> Attributes() const { return attributes_.span(); }
    std::span<XmlElement* const> Children() const { return children_.span(); }

    // Appends the element in file form to `out` (what ToXml returns).
    void AppendXml(WString& out, WStringView indent) const;

private:
    friend class XmlDoc;
    friend class XmlArena;
    XmlElement(XmlArena* arena, WStringView name) : name_(name), arena_(arena) {}
    // A parsed element about to change: the arena will free what the change puts on the heap.
    void Touch();
    // Frees the heap parts of a parsed element (its arena memory goes with the arena).
    void ReleaseHeapParts();
    XmlOwnedTexts& Own();
    void AppendXmlAt(WString& out, WStringView indent, size_t tabs) const;
    static void DestroyAttribute(XmlAttribute* a);
    static void DestroyTree(XmlNodeList<XmlElement>& children);
    template <typename T> XmlAttribute GetTyped(WStringView name, const T& def) const;
    template <typename T> XmlAttribute GetTypedByPath(WStringView path, WStringView name, const T& def) const;
    XmlAttribute* InsertAttribute(XmlAttribute* attribute, int position);

    WStringView name_;
    WStringView text_;
    XmlOwnedTexts* owned_ = nullptr;
    XmlNodeList<XmlAttribute> attributes_;
    XmlNodeList<XmlElement> children_;
    // Set when the object lives in a document's arena. Parsed items are never freed one by one:
    // removing one unlinks it, and the arena frees everything at once.
    XmlArena* arena_ = nullptr;
    bool touched_ = false;
    unsigned attributeCursor_ = 0;
    unsigned childCursor_ = 0;
    bool isComment_ = false;
};

class XmlDoc : public Object {
    LLF_OBJECT(XmlDoc, Object)
public:
    // Deeper nesting than this fails to parse, so hostile documents cannot exhaust the stack.
    static constexpr int kMaxDepth = 256;

    XmlDoc();
    // A copy owns copies of every element and does not share the source's arena.
    XmlDoc(const XmlDoc& other);
    XmlDoc& operator=(const XmlDoc& other);
    XmlDoc(XmlDoc&& other) noexcept;
    XmlDoc& operator=(XmlDoc&& other) noexcept;
    ~XmlDoc() override;

    // "XmlDoc: Root elements count:" + the number of top-level elements.
    WString Dump() const override;

    // Clears the document and parses `text`. Errors are logged once with the line they were found
    // on and give false; a failure inside an element clears the document again.
    [[nodiscard]] virtual bool Parse(const WString& text);
    [[nodiscard]] bool Parse(WString&& text);
    // Reads the whole file as text (the byte-order mark gives the encoding, else Windows-1252) and
    // parses it. A missing file gives false without a log line.
    [[nodiscard]] virtual bool Load(const WString& path);
    // "<?xml version="1.0" encoding="<encodingName>"?>" CR LF, then every top-level element.
    virtual WString ToXml(const WString& encodingName) const;
    virtual void Clear();
    virtual XmlElement* GetRoot() { return &root_; }
    const XmlElement* GetRoot() const { return &root_; }
    // The lexer must hold the XML operator table (SetupLexer). Elements read here belong to this
    // document: `parent` must be its root or one of its elements.
    virtual bool ParseDocument(Lexer& lexer);
    virtual bool ParseElement(Lexer& lexer, XmlElement* parent);

    // Decodes a block of file bytes (mark detection as in Load) and parses it.
    [[nodiscard]] bool ParseMemory(const void* data, size_t size);
    // Where and why the last Parse, Load or ParseMemory failed, for tools that show it (the line
    // is also logged). Line and column count from 1 and give where reading stopped; line 0 when
    // the failure has no place (a file that can't be opened or decoded). Empty after a success.
    struct ParseError {
        int line = 0;
        int column = 0;
        WString message;
    };
    const ParseError& GetLastError() const { return lastError_; }

    // Writes ToXml(encodingName) in `encoding` through the atomic save: the old file stays whole
    // until the new one is complete.
    [[nodiscard]] bool Save(const WString& path, const WString& encodingName = u"UTF-8",
                            TextEncoding encoding = TextEncoding::UTF8) const;

    // Installs the XML operator table on a lexer.
    static void SetupLexer(Lexer& lexer);

private:
    // Empties the document but keeps its arena's memory for the next parse.
    void ClearKeepingMemory();
    bool ParseNode(Lexer& lexer, XmlElement*& node, int depth);
    // Reads the common shape of a document straight from the text, without the lexer: false as
    // soon as anything differs from it (errors included), without a log line, and the caller then
    // parses the text again through the lexer, which gives the same tree for what this accepts.
    // The text is decoded text (char16_t) or the bytes of a UTF-8 or Windows-1252 file (uint8_t).
    template <typename Char> bool ParseFast(const Char* begin, const Char* end);
    template <typename Char>
    bool ParseFastNode(const Char*& p, const Char* end, XmlElement*& node, int depth);
    bool KeepFast(const char16_t* begin, const char16_t* end, bool hasEntity, WStringView& out);
    bool KeepFast(const uint8_t* begin, const uint8_t* end, bool hasEntity, WStringView& out);
    WStringView KeepName(const char16_t* begin, const char16_t* end);
    WStringView KeepName(const uint8_t* begin, const uint8_t* end);
    // Clears the document and reads the lexer's text, or the pending bytes, through ParseDocument
    // (which a derived document may extend).
    bool ParseThrough(Lexer& lexer);
    // ParseDocument's first try, for the text a parse keeps: ParseFast over the pending bytes or
    // the lexer's text. False leaves the document empty and the lexer holding the text to read
    // (the pending bytes decoded).
    bool ReadDirectly(Lexer& lexer);
    void AdoptPendingAttributes(XmlElement* element);
    XmlArena& Arena();
    // A piece of the lexer's text that the tree keeps: a view into the kept text when this
    // document owns it, else a copy in the arena. Entities are decoded on the way.
    WStringView Keep(const Lexer& lexer, size_t start, size_t length, bool decode);
    WStringView KeepSlow(WStringView raw, bool decode);

    XmlElement root_;
    std::unique_ptr<XmlArena> arena_;
    int depth_ = 0;
    const WString* keptText_ = nullptr; // the text being parsed, when the arena keeps it
    // Reused between elements and parses so reading does not allocate per attribute or child.
    struct PendingAttribute {
        WStringView name, value;
    };
    std::vector<PendingAttribute> pendingAttributes_;
    std::vector<std::vector<XmlElement*>> childScratch_;
    std::vector<XmlElement*> childStack_; // the children of the open elements (ParseFast)
    bool fastCp1252_ = false;             // ParseFast reads Windows-1252 bytes (else UTF-8)
    // The file bytes Load or ParseMemory hands to ParseDocument to read without decoding them
    // whole (UTF-8 or Windows-1252), and the name their decoder's warnings give.
    struct PendingBytes {
        const uint8_t* data = nullptr;
        size_t size = 0;
        std::string_view source;
    };
    PendingBytes pendingBytes_;
    // The attributes of the element ParseFast reads (the first attributeCount_ are in use).
    std::vector<XmlAttribute*> attributeStack_;
    size_t attributeCount_ = 0;
    static constexpr size_t kNameCacheSize = 256;
    WStringView nameCache_[kNameCacheSize];
    WString decodeScratch_;
    ParseError lastError_;
};

} // namespace LLF

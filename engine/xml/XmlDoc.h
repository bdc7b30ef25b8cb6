#pragma once
// The XML tree every data file goes through: attributes with typed access, elements with ordered
// attributes and children, and documents parsed through the lexer and written back as
// "<?xml ...?>" + tab-indented elements with CR LF line ends.
//
// Attribute values are text; the typed getters and setters convert on every call (see
// Conversions.h for the text forms). Every typed read takes a default used when the attribute is
// missing. Names are compared exactly (case-sensitive).
#include "engine/core/File.h"
#include "engine/core/Object.h"
#include "engine/xml/Conversions.h"

#include <span>
#include <string_view>
#include <vector>

namespace LLF {

class Lexer;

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
    XmlAttribute(WString name, WString value) : name_(std::move(name)), value_(std::move(value)) {}
    XmlAttribute(const XmlAttribute&) = default;
    XmlAttribute(XmlAttribute&&) noexcept = default;
    XmlAttribute& operator=(const XmlAttribute&) = default;
    XmlAttribute& operator=(XmlAttribute&&) noexcept = default;
    ~XmlAttribute() override = default;

    // The attribute as written in a file: name="escaped value".
    WString Dump() const override;

    virtual const WString& GetName() const { return name_; }
    virtual const WString& GetValue() const { return value_; }
    virtual int GetInt() const { return ToInt(value_); }
    virtual double GetDouble() const { return ToDouble(value_); }
    virtual float GetFloat() const { return ToFloat(value_); }
    virtual bool GetBool() const { return ToBool(value_); }
    virtual Point GetPoint() const { return ToPoint(value_); }
    virtual PointF GetPointF() const { return ToPointF(value_); }
    virtual Color GetColor() const { return ToColor(value_); }
    virtual Rect GetRect() const { return ToRect(value_); }
    virtual RectF GetRectF() const { return ToRectF(value_); }
    virtual void SetName(const WString& name) { name_ = name; }
    virtual void SetRectF(const RectF& v) { value_ = ToString(v); }
    virtual void SetRect(const Rect& v) { value_ = ToString(v); }
    virtual void SetColor(const Color& v) { value_ = ToString(v); }
    virtual void SetPointF(const PointF& v) { value_ = ToString(v); }
    virtual void SetPoint(const Point& v) { value_ = ToString(v); }
    virtual void SetBool(bool v) { value_ = ToString(v); }
    virtual void SetFloat(float v) { value_ = ToString(v); }
    virtual void SetDouble(double v) { value_ = ToString(v); }
    virtual void SetInt(int v) { value_ = ToString(v); }
    virtual void SetValue(const WString& value) { value_ = value; }

    void SetValue(WString&& value) { value_ = std::move(value); }
    bool NameIs(WStringView name) const { return name_ == name; }

private:
    friend class XmlDoc;
    friend class XmlElement;
    WString name_;
    WString value_;
};

class XmlElement : public Object {
    LLF_OBJECT(XmlElement, Object)
public:
    XmlElement() : name_(u"NoName") {}
    explicit XmlElement(WStringView name) : name_(name) {}
    // Copies name, text, attributes and all children (iteration cursors start afresh).
    XmlElement(const XmlElement& other);
    XmlElement(XmlElement&& other) noexcept;
    XmlElement& operator=(const XmlElement& other);
    XmlElement& operator=(XmlElement&& other) noexcept;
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
    XmlAttribute GetAttribute(WStringView name, const char16_t* def) const {
        return GetAttribute(name, WString(def));
    }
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
    XmlAttribute* AddAttribute(WStringView name, const char16_t* value, int position = -1) {
        return AddAttribute(name, WString(value), position);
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
    XmlAttribute GetAttributeByPath(WStringView path, WStringView name, const char16_t* def) const {
        return GetAttributeByPath(path, name, WString(def));
    }
    XmlAttribute GetAttributeByPath(WStringView path, WStringView name, const char* def) const;
    // Deletes all attributes and children; name and text stay.
    virtual void Clear();
    // The element as written in a file, every line starting with `indent`.
    virtual WString ToXml(const WString& indent) const;

    const WString& GetName() const { return name_; }
    void SetName(const WString& name) { name_ = name; }
    const WString& GetText() const { return text_; }
    void SetText(const WString& text) { text_ = text; }
    void SetText(WString&& text) { text_ = std::move(text); }
    bool IsComment() const { return isComment_; }
    // Turns the element into a comment named "COMMENT" carrying `text`.
    void SetComment(const WString& text);
    size_t GetAttributeCount() const { return attributes_.size(); }
    size_t GetChildCount() const { return children_.size(); }
    // Iteration without the cursors.
    std::span<XmlAttribute* const> Attributes() const { return attributes_; }
    std::span<XmlElement* const> Children() const { return children_; }

    // Appends the element in file form to `out` (what ToXml returns).
    void AppendXml(WString& out, WStringView indent) const;

private:
    friend class XmlDoc;
    void AppendXmlAt(WString& out, WStringView indent, size_t tabs) const;
    void CopyContentFrom(const XmlElement& other);
    static void DeleteTree(std::vector<XmlElement*>& children);
    template <typename T> XmlAttribute GetTyped(WStringView name, const T& def) const;
    template <typename T> XmlAttribute GetTypedByPath(WStringView path, WStringView name, const T& def) const;
    template <typename T> XmlAttribute* AddTyped(WStringView name, const T& value);
    XmlAttribute* InsertAttribute(XmlAttribute* attribute, int position);

    WString name_;
    WString text_;
    std::vector<XmlAttribute*> attributes_;
    std::vector<XmlElement*> children_;
    unsigned attributeCursor_ = 0;
    unsigned childCursor_ = 0;
    bool isComment_ = false;
};

class XmlDoc : public Object {
    LLF_OBJECT(XmlDoc, Object)
public:
    // Deeper nesting than this fails to parse, so hostile documents cannot exhaust the stack.
    static constexpr int kMaxDepth = 256;

    XmlDoc() = default;
    XmlDoc(const XmlDoc&) = default;
    XmlDoc& operator=(const XmlDoc&) = default;
    ~XmlDoc() override = default;

    // "XmlDoc: Root elements count:" + the number of top-level elements.
    WString Dump() const override;

    // Clears the document and parses `text`. Errors are logged once with the line they were found
    // on and give false; a failure inside an element clears the document again.
    virtual bool Parse(const WString& text);
    bool Parse(WString&& text);
    // Reads the whole file as text (the byte-order mark gives the encoding, else Windows-1252) and
    // parses it. A missing file gives false without a log line.
    virtual bool Load(const WString& path);
    // "<?xml version="1.0" encoding="<encodingName>"?>" CR LF, then every top-level element.
    virtual WString ToXml(const WString& encodingName) const;
    virtual void Clear();
    virtual XmlElement* GetRoot() { return &root_; }
    const XmlElement* GetRoot() const { return &root_; }
    // The lexer must hold the XML operator table (see Parse).
    virtual bool ParseDocument(Lexer& lexer);
    virtual bool ParseElement(Lexer& lexer, XmlElement* parent);

    // Decodes a block of file bytes (mark detection as in Load) and parses it.
    bool ParseMemory(const void* data, size_t size);
    // Writes ToXml(encodingName) in `encoding` through the atomic save: the old file stays whole
    // until the new one is complete.
    bool Save(const WString& path, const WString& encodingName = u"UTF-8",
              int encoding = ENCODING_UTF8) const;

    // Installs the XML operator table on a lexer.
    static void SetupLexer(Lexer& lexer);

private:
    XmlElement root_;
    int depth_ = 0;
};

} // namespace LLF

#pragma once
// A text in a font, aligned in the owner's rectangle (less its sidesOffset) and drawn in the
// owner's transform, with colours for the normal, mouse-over, pressed and disabled states and an
// optional shadow.
//
// Alignment bits: 1 left, 2 horizontal centre, 4 right, 8 top, 16 vertical middle, 32 bottom.
// Left wins over right, right over centre; top over bottom, bottom over middle; with no bit of an
// axis the text sits at the left or top (18 centres both ways).
//
// XML: "drawShadow", "shadowColor", "shadowOffset" (all three or none), "underline" (a line
// under each line of text in the text's colour, with its shadow: the look of a link), "alignment", "text",
// "font" ("##font_editor;" is the in-game editor's font), "textPermanentOffset",
// "textPressShift", "textColor", "textColorDisabled", "textColorMouseOver",
// "textColorMousePressed".
#include "engine/graphics/DrawParams.h"
#include "framework/core/AssetRef.h"
#include "framework/core/ControlProperty.h"

#include <vector>

namespace LLF {
class Font;
class IRenderSystem;
class XmlElement;
} // namespace LLF

namespace HLF {

struct DrawState;
template <typename S> class PropertyTable;

enum TextAlignment {
    ALIGN_LEFT = 1,
    ALIGN_HCENTER = 2,
    ALIGN_RIGHT = 4,
    ALIGN_TOP = 8,
    ALIGN_VCENTER = 16,
    ALIGN_BOTTOM = 32,
};

class TextProperty : public ControlProperty {
public:
    TextProperty();
    ~TextProperty() override;
    bool IsKindOf(std::string_view className) const override {
        return className == "TextProperty" || ControlProperty::IsKindOf(className);
    }

    virtual int GetAlignment() const { return alignment_; }
    virtual const LLF::WString& GetText() const { return text_; }
    virtual LLF::Font* GetFont() const { return font_; }
    virtual void GetTextColors(LLF::Color& normal, LLF::Color& over, LLF::Color& pressed,
                               LLF::Color& disabled) const;
    virtual LLF::PointF GetTextPressShift() const { return pressShift_; }
    virtual LLF::PointF GetTextPermanentOffset() const { return offset_; }
    virtual void SetAlignment(int alignment) { alignment_ = alignment; }
    virtual void SetText(const LLF::WString& text) { text_ = text; }
    // The font manager's font of that name; false with an error line (the font stays) when none.
    virtual bool SetFontByName(const LLF::WString& name);
    // False for null. Holds a reference to a registered font while it is set (see AssetRef).
    virtual bool SetFont(LLF::Font* font);
    virtual void SetTextColors(LLF::Color normal, LLF::Color over, LLF::Color pressed, LLF::Color disabled);
    virtual void SetTextPressShift(LLF::PointF shift) { pressShift_ = shift; }
    virtual void SetTextPermanentOffset(LLF::PointF offset) { offset_ = offset; }
    virtual void SetShadow(bool draw, LLF::PointF offset, LLF::Color colour);
    virtual void SetUnderline(bool underline) { underline_ = underline; }
    bool IsUnderlined() const { return underline_; }
    // Several lines `interval` pixels apart, aligned as a block; each line aligned on its own width.
    virtual void DrawTextLines(LLF::IRenderSystem* renderer, const DrawState& state,
                               const std::vector<LLF::WString>& lines, int interval);
    // The text on one line, in the renderer's current transform (the owner's).
    virtual void DrawText(LLF::IRenderSystem* renderer, const DrawState& state);
    virtual bool LoadTextProperty(LLF::XmlElement* element);
    virtual void SaveTextProperty(LLF::XmlElement* element, const TextProperty* def) const;
    // The "Text" group: Draw shadow, Shadow color, Shadow offset, Underline, Alignment, Text, Font, Permanent
    // offset, Press shift and the four colours.
    void FillEditorProperties() override;
    bool SetEditorProperty(const LLF::WString& property, const LLF::WString& value) override;
    // The text as it was set, which is what is saved and edited (a wrapped text may show
    // another).
    virtual const LLF::WString& GetSourceText() const { return text_; }
    // SetFontByName, except that "##font_editor;" selects the in-game editor's font.
    bool SetFontByText(const LLF::WString& name);

    static constexpr char16_t kGroup[] = u"Text";
    // The text attributes, in the order they are read and written.
    static const PropertyTable<TextProperty>& Properties();

    bool IsShadowDrawn() const { return drawShadow_; }

private:
    // One line at the given top, aligned horizontally on its own width.
    void DrawLine(LLF::IRenderSystem* renderer, const DrawState& state, const LLF::WString& text, float top);

    int alignment_ = ALIGN_LEFT;
    LLF::WString text_;
    AssetRef<LLF::Font> font_;
    LLF::Color normal_{255, 255, 255, 255}, over_{255, 255, 255, 255}, pressed_{255, 255, 255, 255},
        disabled_{255, 255, 255, 255};
    LLF::PointF pressShift_;
    LLF::PointF offset_;
    bool drawShadow_ = false;
    LLF::PointF shadowOffset_{2, 2};
    LLF::Color shadowColor_{0, 0, 0, 64};
    bool underline_ = false;
    // Reused between frames so drawing does not allocate.
    LLF::TextParams params_;
};

} // namespace HLF

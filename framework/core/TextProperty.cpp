/*
 * Draws one text, or a block of lines, inside the owner's box less its side offsets. The text is
 * aligned by the alignment bits and coloured by the owner's mouse-over, pressed and enabled state,
 * with an optional shadow and underline. DrawText and DrawTextLines work out the vertical start
 * with BlockTop, and DrawLine places each line horizontally and draws it through the reused
 * params_. Every attribute is read and written through one static property table, which also fills
 * the editor's "Text" group.
 */
#include "framework/core/TextProperty.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/graphics/fonts/FontsManager.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/Control.h"
#include "framework/core/GameServices.h"
#include "framework/core/PropertyTable.h"

#include <cmath>

namespace HLF {

using LLF::Color;
using LLF::PointF;
using LLF::WString;

namespace {
// Multiplies in unsigned arithmetic, so nothing overflows. For example, alpha 200 drawn at 128
// gives 200*128/255 = 100.
Color ScaleAlpha(Color c, uint8_t alpha) {
    c.a = uint8_t(unsigned(c.a) * alpha / 255);
    return c;
}
} // namespace

TextProperty::TextProperty() {
    group_.title = kGroup;
}
TextProperty::~TextProperty() = default;

void TextProperty::GetTextColors(Color& normal, Color& over, Color& pressed, Color& disabled) const {
    normal = normal_;
    over = over_;
    pressed = pressed_;
    disabled = disabled_;
}

void TextProperty::SetTextColors(Color normal, Color over, Color pressed, Color disabled) {
    normal_ = normal;
    over_ = over;
    pressed_ = pressed;
    disabled_ = disabled;
}

void TextProperty::SetShadow(bool draw, PointF offset, Color colour) {
    drawShadow_ = draw;
    shadowOffset_ = offset;
    shadowColor_ = colour;
}

bool TextProperty::SetFontByName(const WString& name) {
    if (LLF::Font* font = LLF::FontsManager::GetInstance().Find(name))
        return SetFont(font);
    LLF::Log::GetInstance().Print("Error: Can't set font %s", LLF::ToUtf8(name).c_str());
    return false;
}

bool TextProperty::SetFont(LLF::Font* font) {
    if (!font)
        return false;
    font_ = font;
    return true;
}

void TextProperty::DrawLine(LLF::IRenderSystem* renderer, const DrawState& state, const WString& text,
                            float top) {
    // With no owner the box is empty, and the text is placed from the origin.
    const LLF::Point size = owner_ ? owner_->GetSize() : LLF::Point();
    const Sides sides = owner_ ? owner_->GetSidesOffset() : Sides();
    // For example, size 200 with sides 10 and 10 gives 180.
    const float width = float(size.x - sides.left - sides.right);
    params_.text.assign(text);
    params_.scale = PointF(1, 1);
    params_.transformed = false;
    // Measured at scale 1 and untransformed; the underline takes the same width.
    const float textWidth = float(font_->GetTextWidth(params_));
    float x = float(sides.left);
    // A set left bit keeps the text at the left. In the 180-pixel box above, a 60-pixel text goes
    // to 10+120 = 130 when aligned right, or to 10+trunc(90-30) = 70 when centred.
    if (!(alignment_ & ALIGN_LEFT) && (alignment_ & ALIGN_RIGHT))
        x += width - textWidth;
    else if (!(alignment_ & ALIGN_LEFT) && (alignment_ & ALIGN_HCENTER))
        x += std::trunc(width / 2 - textWidth / 2);
    float y = top;
    // Each later test overrides the earlier one: pressed beats mouse-over, and disabled beats
    // both. The press shift still applies while disabled.
    Color colour = normal_;
    if (owner_ && owner_->IsMouseOver())
        colour = over_;
    if (owner_ && owner_->IsPressed()) {
        colour = pressed_;
        x += pressShift_.x;
        y += pressShift_.y;
    }
    if (owner_ && !owner_->IsEnabled())
        colour = disabled_;
    colour = ScaleAlpha(colour, state.alpha);
    // The permanent offset is added after the press shift, so both move the underline too.
    x += offset_.x;
    y += offset_.y;
    // The underline runs one pixel below the line's letters.
    const float underlineY = y + float(font_->GetHeight(params_)) + 1;
    if (drawShadow_) {
        params_.colour = ScaleAlpha(shadowColor_, state.alpha);
        params_.position = PointF(x + shadowOffset_.x, y + shadowOffset_.y);
        // A shadow that is fully transparent after alpha scaling is skipped, underline included.
        if (params_.colour.a != 0) {
            renderer->DrawText(*font_, params_);
            if (underline_)
                renderer->FillRect(
                    LLF::RectF(x + shadowOffset_.x, underlineY + shadowOffset_.y, textWidth, 1),
                    params_.colour);
        }
    }
    params_.colour = colour;
    params_.position = PointF(x, y);
    if (colour.a != 0) {
        renderer->DrawText(*font_, params_);
        if (underline_)
            renderer->FillRect(LLF::RectF(x, underlineY, textWidth, 1), colour);
    }
}

namespace {
// Where a block of `blockHeight` pixels starts vertically in the owner's box.
float BlockTop(int alignment, float top, float height, float blockHeight) {
    // For example, with height 100 and a 20-pixel block, bottom alignment gives top+80 and middle
    // gives top+trunc(50-10) = top+40.
    if (!(alignment & ALIGN_TOP) && (alignment & ALIGN_BOTTOM))
        return top + height - blockHeight;
    if (!(alignment & ALIGN_TOP) && (alignment & ALIGN_VCENTER))
        return top + std::trunc(height / 2 - blockHeight / 2);
    return top;
}
} // namespace

void TextProperty::DrawText(LLF::IRenderSystem* renderer, const DrawState& state) {
    if (!renderer || !font_)
        return;
    const LLF::Point size = owner_ ? owner_->GetSize() : LLF::Point();
    const Sides sides = owner_ ? owner_->GetSidesOffset() : Sides();
    // The text is set before measuring so that the height is taken for this text.
    params_.text.assign(text_);
    params_.scale = PointF(1, 1);
    const float textHeight = float(font_->GetHeight(params_));
    const float y =
        BlockTop(alignment_, float(sides.top), float(size.y - sides.top - sides.bottom), textHeight);
    DrawLine(renderer, state, text_, y);
}

void TextProperty::DrawTextLines(LLF::IRenderSystem* renderer, const DrawState& state,
                                 const std::vector<WString>& lines, int interval) {
    if (!renderer || !font_ || lines.empty())
        return;
    const LLF::Point size = owner_ ? owner_->GetSize() : LLF::Point();
    const Sides sides = owner_ ? owner_->GetSidesOffset() : Sides();
    params_.scale = PointF(1, 1);
    const float lineHeight = float(font_->GetHeight(params_));
    const float n = float(lines.size());
    // For example, 3 lines of height 20 with interval 4 make a block of 60+8 = 68. The lines then
    // start at top, top+24 and top+48.
    const float blockHeight = n * lineHeight + (n - 1) * float(interval);
    const float top =
        BlockTop(alignment_, float(sides.top), float(size.y - sides.top - sides.bottom), blockHeight);
    for (size_t i = 0; i < lines.size(); ++i)
        DrawLine(renderer, state, lines[i], top + float(i) * (lineHeight + float(interval)));
}

bool TextProperty::LoadTextProperty(LLF::XmlElement* element) {
    return element && Properties().Load(*this, *element);
}

void TextProperty::SaveTextProperty(LLF::XmlElement* element, const TextProperty* def) const {
    if (!element)
        return;
    // Without def, a default-constructed TextProperty is the reference the table saves against.
    const TextProperty fallback;
    Properties().Save(*this, def ? *def : fallback, *element);
}

void TextProperty::FillEditorProperties() {
    group_.properties = Properties().Show(*this).front().properties;
}

bool TextProperty::SetEditorProperty(const WString& property, const WString& value) {
    return Properties().Set(*this, group_.title, property, value);
}

// Both spellings are accepted, because a document with variables has already turned "##" into "#".
bool TextProperty::SetFontByText(const WString& name) {
    // The editor's font; a document with variables has already turned "##" into "#".
    if (name == u"##font_editor;" || name == u"#font_editor;")
        return SetFont(GameServices().GetEditorFont());
    return SetFontByName(name);
}

const PropertyTable<TextProperty>& TextProperty::Properties() {
    using Self = TextProperty;
    const WString group = kGroup;
    // The shadow is read only when all three attributes are given.
    auto drawShadow =
        ValueRow<Self, bool>(u"drawShadow", group, u"Draw shadow", &Self::drawShadow_,
                             [](Self& p, bool on) { p.SetShadow(on, p.shadowOffset_, p.shadowColor_); });
    auto shadowColor =
        ValueRow<Self, Color>(u"shadowColor", group, u"Shadow color", &Self::shadowColor_,
                              [](Self& p, Color c) { p.SetShadow(p.drawShadow_, p.shadowOffset_, c); });
    auto shadowOffset =
        ValueRow<Self, PointF>(u"shadowOffset", group, u"Shadow offset", &Self::shadowOffset_,
                               [](Self& p, PointF o) { p.SetShadow(p.drawShadow_, o, p.shadowColor_); });
    PropertyRow<Self> shadow;
    // The three loads are copied into this row. If any of the three attributes is absent, none of
    // them is read and loading still succeeds.
    shadow.load = [loads = std::vector{drawShadow.load, shadowColor.load, shadowOffset.load},
                   names = std::vector{drawShadow.xmlName, shadowColor.xmlName, shadowOffset.xmlName}](
                      Self& p, LLF::XmlElement& e) {
        for (const WString& name : names)
            if (!e.FindAttribute(name))
                return true;
        for (const auto& load : loads)
            load(p, e);
        return true;
    };
    // The copies above were taken first. Clearing the loads afterwards stops the three rows from
    // reading their attributes one by one; their other parts stay for saving and the editor.
    drawShadow.load = shadowColor.load = shadowOffset.load = nullptr;

    auto font = ValueRow<Self, WString>(
        u"font", group, u"Font",
        [](const Self& p) { return LLF::FontsManager::GetInstance().GetId(p.font_); }, &Self::SetFontByText);
    font.load = [](Self& p, LLF::XmlElement& e) {
        const LLF::XmlAttribute* a = e.FindAttribute(u"font");
        if (!a)
            return true;
        const WString name(a->GetValue());
        // An unknown font only logs; a missing editor font fails the load.
        const bool ok = p.SetFontByText(name);
        // For example, an unknown "Arial" gives false from SetFontByText, yet the load goes on. A
        // missing editor font fails it.
        return ok || (name != u"##font_editor;" && name != u"#font_editor;");
    };
    font.save = [](const Self& p, const Self* def, LLF::XmlElement& e) {
        // The font is written only when there is no reference or it differs from the reference's
        // font.
        if (!def || p.font_ != def->font_)
            e.AddAttribute(u"font", LLF::FontsManager::GetInstance().GetId(p.font_));
    };
    // Each colour row's setter copies all four colours, replaces the one whose member pointer
    // matches, and sets them together through SetTextColors, so an override of it sees every
    // change.
    auto colour = [&group](const char16_t* xml, const char16_t* label, Color Self::*field) {
        return ValueRow<Self, Color>(xml, group, label, field, [field](Self& p, Color c) {
            Color normal = p.normal_, over = p.over_, pressed = p.pressed_, disabled = p.disabled_;
            Color Self::*fields[] = {&Self::normal_, &Self::over_, &Self::pressed_, &Self::disabled_};
            Color* values[] = {&normal, &over, &pressed, &disabled};
            for (size_t i = 0; i < 4; ++i)
                if (fields[i] == field)
                    *values[i] = c;
            p.SetTextColors(normal, over, pressed, disabled);
        });
    };
    // Built once on the first call. The shadow row comes first, and row order is the order of
    // reading and writing.
    static const PropertyTable<Self> table(
        {
            shadow,
            drawShadow,
            shadowColor,
            shadowOffset,
            ValueRow<Self, bool>(u"underline", group, u"Underline", &Self::underline_, &Self::SetUnderline),
            ValueRow<Self, int>(u"alignment", group, u"Alignment", &Self::alignment_, &Self::SetAlignment),
            ValueRow<Self, WString>(u"text", group, u"Text", &Self::GetSourceText,
                                    [](Self& p, const WString& text) { p.SetText(text); }),
            font,
            ValueRow<Self, PointF>(u"textPermanentOffset", group, u"Permanent offset", &Self::offset_,
                                   &Self::SetTextPermanentOffset),
            ValueRow<Self, PointF>(u"textPressShift", group, u"Press shift", &Self::pressShift_,
                                   &Self::SetTextPressShift),
            colour(u"textColor", u"Color", &Self::normal_),
            colour(u"textColorDisabled", u"Disabled color", &Self::disabled_),
            colour(u"textColorMouseOver", u"Mouse over color", &Self::over_),
            colour(u"textColorMousePressed", u"Mouse pressed color", &Self::pressed_),
        },
        {group});
    return table;
}

} // namespace HLF

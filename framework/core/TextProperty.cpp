#include "framework/core/TextProperty.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/graphics/fonts/FontsManager.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/Control.h"
#include "framework/core/GameServices.h"

#include <cmath>

namespace HLF {

using LLF::Color;
using LLF::PointF;
using LLF::WString;

namespace {
Color ScaleAlpha(Color c, uint8_t alpha) {
    c.a = uint8_t(unsigned(c.a) * alpha / 255);
    return c;
}
} // namespace

TextProperty::TextProperty() {
    group_.title = u"Text";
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
    const LLF::Point size = owner_ ? owner_->GetSize() : LLF::Point();
    const Sides sides = owner_ ? owner_->GetSidesOffset() : Sides();
    const float width = float(size.x - sides.left - sides.right);
    params_.text.assign(text);
    params_.scale = PointF(1, 1);
    params_.transformed = false;
    const float textWidth = float(font_->GetTextWidth(params_));
    float x = float(sides.left);
    if (!(alignment_ & ALIGN_LEFT) && (alignment_ & ALIGN_RIGHT))
        x += width - textWidth;
    else if (!(alignment_ & ALIGN_LEFT) && (alignment_ & ALIGN_HCENTER))
        x += std::trunc(width / 2 - textWidth / 2);
    float y = top;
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
    x += offset_.x;
    y += offset_.y;
    if (drawShadow_) {
        params_.colour = ScaleAlpha(shadowColor_, state.alpha);
        params_.position = PointF(x + shadowOffset_.x, y + shadowOffset_.y);
        if (params_.colour.a != 0)
            renderer->DrawText(*font_, params_);
    }
    params_.colour = colour;
    params_.position = PointF(x, y);
    if (colour.a != 0)
        renderer->DrawText(*font_, params_);
}

namespace {
// Where a block of `blockHeight` pixels starts vertically in the owner's box.
float BlockTop(int alignment, float top, float height, float blockHeight) {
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
    const float blockHeight = n * lineHeight + (n - 1) * float(interval);
    const float top =
        BlockTop(alignment_, float(sides.top), float(size.y - sides.top - sides.bottom), blockHeight);
    for (size_t i = 0; i < lines.size(); ++i)
        DrawLine(renderer, state, lines[i], top + float(i) * (lineHeight + float(interval)));
}

bool TextProperty::LoadTextProperty(LLF::XmlElement* element) {
    if (!element)
        return false;
    const LLF::XmlAttribute* drawShadow = element->FindAttribute(u"drawShadow");
    const LLF::XmlAttribute* shadowColor = element->FindAttribute(u"shadowColor");
    const LLF::XmlAttribute* shadowOffset = element->FindAttribute(u"shadowOffset");
    if (drawShadow && shadowColor && shadowOffset)
        SetShadow(drawShadow->GetBool(), shadowOffset->GetPointF(), shadowColor->GetColor());
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"alignment"))
        SetAlignment(a->GetInt());
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"text"))
        SetText(WString(a->GetValue()));
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"font")) {
        const WString name(a->GetValue());
        // The editor's font; a document with variables has already turned "##" into "#".
        if (name == u"##font_editor;" || name == u"#font_editor;") {
            if (!SetFont(GameServices().GetEditorFont()))
                return false;
        } else {
            SetFontByName(name);
        }
    }
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"textPermanentOffset"))
        SetTextPermanentOffset(a->GetPointF());
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"textPressShift"))
        SetTextPressShift(a->GetPointF());
    Color normal = normal_, over = over_, pressed = pressed_, disabled = disabled_;
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"textColor"))
        normal = a->GetColor();
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"textColorDisabled"))
        disabled = a->GetColor();
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"textColorMouseOver"))
        over = a->GetColor();
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"textColorMousePressed"))
        pressed = a->GetColor();
    SetTextColors(normal, over, pressed, disabled);
    return true;
}

void TextProperty::SaveTextProperty(LLF::XmlElement* element, const TextProperty* def) const {
    if (!element)
        return;
    const TextProperty fallback;
    if (!def)
        def = &fallback;
    if (drawShadow_ != def->drawShadow_)
        element->AddAttribute(u"drawShadow", drawShadow_);
    if (shadowColor_ != def->shadowColor_)
        element->AddAttribute(u"shadowColor", shadowColor_);
    if (shadowOffset_ != def->shadowOffset_)
        element->AddAttribute(u"shadowOffset", shadowOffset_);
    if (alignment_ != def->alignment_)
        element->AddAttribute(u"alignment", alignment_);
    if (text_ != def->text_)
        element->AddAttribute(u"text", text_);
    if (font_ != def->font_)
        element->AddAttribute(u"font", LLF::FontsManager::GetInstance().GetId(font_));
    if (offset_ != def->offset_)
        element->AddAttribute(u"textPermanentOffset", offset_);
    if (pressShift_ != def->pressShift_)
        element->AddAttribute(u"textPressShift", pressShift_);
    if (normal_ != def->normal_)
        element->AddAttribute(u"textColor", normal_);
    if (disabled_ != def->disabled_)
        element->AddAttribute(u"textColorDisabled", disabled_);
    if (over_ != def->over_)
        element->AddAttribute(u"textColorMouseOver", over_);
    if (pressed_ != def->pressed_)
        element->AddAttribute(u"textColorMousePressed", pressed_);
}

} // namespace HLF

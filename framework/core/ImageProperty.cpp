#include "framework/core/ImageProperty.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/Control.h"

namespace HLF {

using LLF::Color;
using LLF::PointF;

ImageProperty::ImageProperty() {
    group_.title = u"Image";
}
ImageProperty::~ImageProperty() = default;

void ImageProperty::GetImageColors(Color& back, Color& line, Color& over, Color& pressed) const {
    back = backColor_;
    line = lineColor_;
    over = overColor_;
    pressed = pressedColor_;
}

void ImageProperty::SetImageColors(Color back, Color line, Color over, Color pressed) {
    backColor_ = back;
    lineColor_ = line;
    overColor_ = over;
    pressedColor_ = pressed;
}

bool ImageProperty::SetImageByName(const LLF::WString& name) {
    if (LLF::Image* image = LLF::ImagesManager::GetInstance().Find(name))
        return SetImage(image);
    SetImage(nullptr);
    LLF::Log::GetInstance().Print("Error: Can't set image %s", LLF::ToUtf8(name).c_str());
    return false;
}

bool ImageProperty::SetImage(LLF::Image* image) {
    image_ = image;
    if (image_ && owner_)
        owner_->SetSize(int(image_->GetCellWidth()), int(image_->GetCellHeight()));
    return true;
}

void ImageProperty::DrawImage(LLF::IRenderSystem* renderer, const DrawState& state) {
    if (!renderer)
        return;
    if (image_) {
        params_.position = offset_;
        params_.alpha = state.alpha;
        if (params_.alpha != 0)
            renderer->DrawImage(*image_, params_);
        return;
    }
    // A placeholder, as the editor shows an image-less widget.
    const LLF::Point size = owner_ ? owner_->GetSize() : LLF::Point();
    Color fill = backColor_;
    if (owner_ && owner_->IsMouseOver())
        fill = overColor_;
    if (owner_ && owner_->IsPressed())
        fill = pressedColor_;
    fill.a = uint8_t(unsigned(fill.a) * state.alpha / 255);
    if (fill.a != 0)
        renderer->FillRect(LLF::RectF(offset_.x, offset_.y, float(size.x), float(size.y)), fill);
    Color line = lineColor_;
    line.a = uint8_t(unsigned(line.a) * state.alpha / 255);
    if (line.a != 0) {
        const float x0 = offset_.x, y0 = offset_.y, x1 = x0 + float(size.x), y1 = y0 + float(size.y);
        renderer->DrawPolyline(
            {PointF(x0, y0), PointF(x1, y0), PointF(x1, y1), PointF(x0, y1), PointF(x0, y0)}, line);
    }
}

bool ImageProperty::LoadImageProperty(LLF::XmlElement* element) {
    if (!element)
        return false;
    bool ok = true;
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"imageName"))
        ok = SetImageByName(LLF::WString(a->GetValue()));
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"imageLoop"))
        SetImageLoop(a->GetInt());
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"imageCell"))
        SetImageCell(a->GetInt());
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"imagePermanentOffset"))
        SetImagePermanentOffset(a->GetPointF());
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"imageBackColor"))
        backColor_ = a->GetColor();
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"imageLineColor"))
        lineColor_ = a->GetColor();
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"imageMouseOverColor"))
        overColor_ = a->GetColor();
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"imageMousePressedColor"))
        pressedColor_ = a->GetColor();
    // An unknown image name is reported by SetImageByName; the widget's load then fails.
    return ok;
}

void ImageProperty::SaveImageProperty(LLF::XmlElement* element, const ImageProperty* def) const {
    if (!element)
        return;
    const ImageProperty fallback;
    if (!def)
        def = &fallback;
    if (image_ != def->image_)
        element->AddAttribute(u"imageName", LLF::ImagesManager::GetInstance().GetId(image_));
    if (image_) {
        if (params_.loop != def->params_.loop)
            element->AddAttribute(u"imageLoop", params_.loop);
        if (params_.cell != def->params_.cell)
            element->AddAttribute(u"imageCell", params_.cell);
    }
    if (offset_ != def->offset_)
        element->AddAttribute(u"imagePermanentOffset", offset_);
    if (backColor_ != def->backColor_)
        element->AddAttribute(u"imageBackColor", backColor_);
    if (lineColor_ != def->lineColor_)
        element->AddAttribute(u"imageLineColor", lineColor_);
    if (overColor_ != def->overColor_)
        element->AddAttribute(u"imageMouseOverColor", overColor_);
    if (pressedColor_ != def->pressedColor_)
        element->AddAttribute(u"imageMousePressedColor", pressedColor_);
}

} // namespace HLF

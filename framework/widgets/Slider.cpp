#include "framework/widgets/Slider.h"

#include "engine/core/Log.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/sound/SoundSystem.h"
#include "engine/xml/Conversions.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/GameServices.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Scroll.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace HLF {

using LLF::Color;
using LLF::WString;

Slider::Slider() {
    SetTypeName(u"slider");
    TextProperty::SetOwner(this);
    ImageProperty::SetOwner(this);
    ResetDefaults();
}

Slider::~Slider() {
    DetachThumb();
}

WString Slider::Dump() const {
    return u"Slider: Name: " + GetName();
}

void Slider::ResetDefaults() {
    SetAlignment(ALIGN_HCENTER | ALIGN_VCENTER);
    SetPassDragToParent(true);
    max_ = 100;
    min_ = 0;
    value_ = 0;
    leftMargin_ = rightMargin_ = 0;
    Control::SetSize(LLF::Point(25, 200));
    Color back, line, over, pressed;
    GetImageColors(back, line, over, pressed);
    SetImageColors(back, line, back, back);
    if (!thumb_) {
        thumb_ = AddChild(CreatePartButton(u"THUMBBUTTON", 25, 50));
        thumb_->SetDraggable(true);
        thumb_->AddReceiver(this);
    }
    UpdateThumb();
}

void Slider::DetachThumb() {
    if (thumb_)
        thumb_->RemoveReceiver(this);
}

void Slider::GetMargins(int& left, int& right) const {
    left = leftMargin_;
    right = rightMargin_;
}

void Slider::SetMargins(int left, int right) {
    leftMargin_ = left;
    rightMargin_ = right;
}

void Slider::SetSize(LLF::Point size) {
    Control::SetSize(size);
    UpdateThumb();
}

void Slider::SetEnabled(bool enabled) {
    Control::SetEnabled(enabled);
    if (thumb_)
        thumb_->SetEnabled(enabled);
}

void Slider::SetMax(float max) {
    max_ = max;
    Clamp();
}

void Slider::SetMin(float min) {
    min_ = min;
    Clamp();
}

void Slider::SetValue(float value) {
    value_ = value;
    Clamp();
}

void Slider::ClampValue() {
    if (value_ > max_)
        value_ = max_;
    else if (value_ < min_)
        value_ = min_;
}

void Slider::Clamp() {
    ClampValue();
    UpdateThumb();
}

float Slider::UnitPixels() const {
    if (!thumb_ || max_ <= min_)
        return 0;
    const float room = float(GetSize().x - thumb_->GetSize().x);
    return room > 0 ? room / (max_ - min_) : 0;
}

void Slider::UpdateThumb() {
    if (!thumb_)
        return;
    const LLF::Point size = GetSize();
    // A thumb taller than the bar stays level with it while dragged.
    const int height = std::max(size.y, thumb_->GetSize().y);
    thumb_->SetDragBounds(LLF::RectF(0, 0, float(size.x), float(height)));
    thumb_->SetPos(UnitPixels() * (value_ - min_), 0);
}

void Slider::NotifyValue() {
    Send(LLF::Message(this, SLIDER_MSG_VALUE_CHANGED, int(min_), int(value_), int(max_), GetName()));
}

bool Slider::ReceiveMsg(const LLF::Message& msg) {
    if (!thumb_ || msg.GetSender() != thumb_)
        return Control::ReceiveMsg(msg);
    switch (msg.GetCode()) {
    case CONTROL_MSG_DRAG_BEGIN:
        Send(LLF::Message(this, SLIDER_MSG_DRAG_BEGIN));
        return true;
    case CONTROL_MSG_DRAG:
    case CONTROL_MSG_DRAG_END: {
        // An inactive slider keeps its value, but the end of a drag always reaches the listeners.
        if (IsActive()) {
            const float unit = UnitPixels();
            value_ = unit > 0 ? min_ + thumb_->GetPos().x / unit : min_;
            ClampValue();
            NotifyValue();
        }
        if (msg.GetCode() == CONTROL_MSG_DRAG_END) {
            UpdateThumb();
            Send(LLF::Message(this, SLIDER_MSG_DRAG_END));
        }
        return true;
    }
    default:
        return false;
    }
}

bool Slider::ProcessMessage(const LLF::Message& msg) {
    if (GameServices().IsInputMessage(msg) && !IsActive())
        return true;
    return Control::ProcessMessage(msg);
}

void Slider::OnMouseWheel(const LLF::Message& msg) {
    if (!IsActive())
        return;
    value_ -= float(msg.GetParam());
    Clamp();
    NotifyValue();
    Control::OnMouseWheel(msg);
}

bool Slider::SetImages(LLF::Image* thumb, LLF::Image* bar) {
    if (!thumb || !bar) {
        LLF::Log::GetInstance().PrintLine(u"Can't set one of the images for Slider control " + GetName());
        return false;
    }
    thumb_->SetImage(thumb);
    SetImage(bar);
    UpdateThumb();
    return true;
}

bool Slider::SetImagesByName(const WString& thumb, const WString& bar) {
    LLF::Image* t = LLF::ImagesManager::GetInstance().Find(thumb);
    LLF::Image* b = LLF::ImagesManager::GetInstance().Find(bar);
    if (!t || !b) {
        LLF::Log::GetInstance().PrintLine(u"Can't set one of the images(" + thumb + u"," + bar +
                                          u") for Slider control " + GetName());
        return false;
    }
    return SetImages(t, b);
}

void Slider::Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) {
    if (!renderer || !IsDrawable())
        return;
    const DrawState state = MakeDrawState(parentState);
    if (IsRenderable()) {
        TransformScope scope(renderer, *this);
        if (LLF::Image* image = GetImage()) {
            LLF::DrawParams& params = GetDrawParams();
            const int loop = params.loop, cell = params.cell;
            params.position = GetImagePermanentOffset();
            params.alpha = state.alpha;
            params.cell = 0;
            params.transformed = false;
            int fillLoop = 0;
            if (image->GetLoops() == 2) {
                params.loop = 0;
                if (params.alpha != 0)
                    renderer->DrawImage(*image, params);
                fillLoop = 1;
            }
            const int cellWidth = int(image->GetCellWidth());
            const float share = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
            params.loop = fillLoop;
            params.width =
                int(std::trunc(share * float(cellWidth - leftMargin_ - rightMargin_))) + leftMargin_;
            params.height = int(image->GetCellHeight());
            if (params.alpha != 0 && params.width > 0)
                renderer->DrawImageCropped(*image, params);
            params.loop = loop;
            params.cell = cell;
        } else {
            DrawImage(renderer, state);
        }
        DrawText(renderer, state);
    }
    DrawChilds(renderer, state);
}

bool Slider::LoadFromXml(LLF::XmlElement* element) {
    if (!element)
        return false;
    bool ok = Control::LoadFromXml(element);
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"minValue"))
        SetMin(a->GetFloat());
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"maxValue"))
        SetMax(a->GetFloat());
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"curValue"))
        SetValue(a->GetFloat());
    ok = LoadTextProperty(element) && ok;
    ok = LoadImageProperty(element) && ok;
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"thumbImage"))
        ok = thumb_->SetImageByName(WString(a->GetValue())) && ok;
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"soundMouseEnter"))
        ok = thumb_->SetSound(WString(a->GetValue()), u"soundMouseEnter") && ok;
    UpdateThumb();
    return ok;
}

LLF::XmlElement* Slider::SaveToXml(LLF::XmlElement* parent) const {
    LLF::XmlElement* e = Control::SaveToXml(parent);
    if (!e)
        return nullptr;
    RemoveOwnChildrenFromSave(*this, e, {thumb_});
    const Slider def;
    if (min_ != def.min_)
        e->AddAttribute(u"minValue", min_);
    if (max_ != def.max_)
        e->AddAttribute(u"maxValue", max_);
    if (value_ != def.value_)
        e->AddAttribute(u"curValue", value_);
    SaveTextProperty(e, &def);
    SaveImageProperty(e, &def);
    if (LLF::Image* image = thumb_->GetImage())
        e->AddAttribute(u"thumbImage", LLF::ImagesManager::GetInstance().GetId(image));
    if (LLF::Sound* sound = thumb_->GetSound(u"soundMouseEnter"))
        e->AddAttribute(u"soundMouseEnter", LLF::SoundSystem::GetInstance().GetId(sound));
    return e;
}

EditorProperties Slider::GetEditorProperties() {
    EditorProperties out{{u"Slider properties",
                          {{u"Thumb image", LLF::ImagesManager::GetInstance().GetId(thumb_->GetImage())}}},
                         {u"Progress properties",
                          {{u"Min value", LLF::ToString(min_)},
                           {u"Max value", LLF::ToString(max_)},
                           {u"Current value", LLF::ToString(value_)}}}};
    for (auto& group : TextProperty::GetEditorProperties())
        out.push_back(std::move(group));
    for (auto& group : ImageProperty::GetEditorProperties())
        out.push_back(std::move(group));
    for (auto& group : Control::GetEditorProperties())
        out.push_back(std::move(group));
    return out;
}

bool Slider::SetEditorProperty(const WString& group, const WString& property, const WString& value) {
    if (group == u"Slider properties") {
        if (property != u"Thumb image")
            return false;
        const bool ok = thumb_->SetImageByName(value);
        UpdateThumb();
        return ok;
    }
    if (group == u"Progress properties") {
        if (property == u"Min value")
            SetMin(LLF::ToFloat(value));
        else if (property == u"Max value")
            SetMax(LLF::ToFloat(value));
        else if (property == u"Current value")
            SetValue(LLF::ToFloat(value));
        else
            return false;
        return true;
    }
    if (group == TextProperty::group_.title)
        return TextProperty::SetEditorProperty(property, value);
    if (group == ImageProperty::group_.title)
        return ImageProperty::SetEditorProperty(property, value);
    return Control::SetEditorProperty(group, property, value);
}

} // namespace HLF

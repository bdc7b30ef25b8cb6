/*
 * Makes a progress bar draggable through one thumb button, which the slider creates as its child
 * and listens to. UpdateThumb places the thumb from the value using UnitPixels, and because Clamp
 * calls UpdateThumb, every clamped change moves the thumb. During a drag the value is computed
 * from the thumb's x and stored and clamped without moving the thumb, which snaps to the value
 * only when the drag ends. Wheel turns and drags announce the value through NotifyValue. Saving
 * leaves the thumb out, and the property table adds the thumb's image and mouse-enter sound to the
 * progress bar's rows.
 */
#include "framework/widgets/Slider.h"

#include "engine/core/Log.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/sound/SoundSystem.h"
#include "framework/core/GameServices.h"
#include "framework/core/PropertyTable.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Scroll.h"

#include <algorithm>

namespace HLF {

using LLF::Color;
using LLF::WString;

Slider::Slider() {
    SetTypeName(u"slider");
    ResetDefaults();
}

Slider::~Slider() {
    // Unregisters the slider from the thumb's receivers.
    DetachThumb();
}

WString Slider::Dump() const {
    return u"Slider: Name: " + GetName();
}

void Slider::ResetDefaults() {
    // The progress bar's defaults come first, so the size and colours set below override them.
    Progress::ResetDefaults();
    Control::SetSize(LLF::Point(25, 200));
    Color back, line, over, pressed;
    GetImageColors(back, line, over, pressed);
    // The hover and pressed colours become the back colour, so the bar itself does not change its
    // look under the pointer.
    SetImageColors(back, line, back, back);
    // The thumb is made only once; later resets keep the existing child.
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

void Slider::SetSize(LLF::Point size) {
    // The thumb's room and drag bounds depend on the size, so they are recomputed after the
    // resize.
    Control::SetSize(size);
    UpdateThumb();
}

void Slider::SetEnabled(bool enabled) {
    Control::SetEnabled(enabled);
    if (thumb_)
        thumb_->SetEnabled(enabled);
}

void Slider::SetValue(float value) {
    Progress::SetValue(value); // clamps, which moves the thumb
}

void Slider::Clamp() {
    // Because UpdateThumb is added here, any clamp that goes through this override, including the
    // one in Progress::SetValue, moves the thumb.
    Progress::Clamp();
    UpdateThumb();
}

float Slider::UnitPixels() const {
    if (!thumb_ || GetMax() <= GetMin())
        return 0;
    // A bar 225 wide with a thumb 25 wide and a range of 0..100 gives 200 / 100 = 2 pixels per
    // unit; at the default width of 25 there is no room, so the result is 0.
    const float room = float(GetSize().x - thumb_->GetSize().x);
    return room > 0 ? room / (GetMax() - GetMin()) : 0;
}

void Slider::UpdateThumb() {
    if (!thumb_)
        return;
    const LLF::Point size = GetSize();
    // A thumb taller than the bar stays level with it while dragged.
    const int height = std::max(size.y, thumb_->GetSize().y);
    thumb_->SetDragBounds(LLF::RectF(0, 0, float(size.x), float(height)));
    // At 2 pixels per unit, value 40 with min 0 puts the thumb at x 80.
    thumb_->SetPos(UnitPixels() * (GetValue() - GetMin()), 0);
}

void Slider::NotifyValue() {
    // The float range and value are cut to int for the message.
    Send(LLF::Message(this, SliderMsg::ValueChanged, int(GetMin()), int(GetValue()), int(GetMax()),
                      GetName()));
}

bool Slider::ReceiveMsg(const LLF::Message& msg) {
    if (!thumb_ || msg.GetSender() != thumb_)
        return Control::ReceiveMsg(msg);
    switch (LLF::MsgCode<ControlMsg>(msg)) {
    case ControlMsg::DragBegin:
        // The start of a drag is announced whether or not the slider is active.
        Send(LLF::Message(this, SliderMsg::DragBegin));
        return true;
    case ControlMsg::Drag:
    case ControlMsg::DragEnd: {
        // An inactive slider keeps its value, but the end of a drag always reaches the listeners.
        if (IsActive()) {
            const float unit = UnitPixels();
            // Clamped without UpdateThumb: the thumb stays under the pointer until the drag ends.
            StoreValue(unit > 0 ? GetMin() + thumb_->GetPos().x / unit : GetMin());
            ClampValue();
            NotifyValue();
        }
        if (IsMsg(msg, ControlMsg::DragEnd)) {
            UpdateThumb();
            Send(LLF::Message(this, SliderMsg::DragEnd));
        }
        return true;
    }
    default:
        // Other thumb messages are left unhandled and do not reach Control::ReceiveMsg.
        return false;
    }
}

bool Slider::ProcessMessage(const LLF::Message& msg) {
    // Only input is swallowed for an inactive slider; other messages still reach Control.
    if (GameServices().IsInputMessage(msg) && !IsActive())
        return true;
    return Control::ProcessMessage(msg);
}

void Slider::OnMouseWheel(const LLF::Message& msg) {
    if (!IsActive())
        return;
    // Value 40 turned by one notch becomes 39; Clamp then bounds it and moves the thumb.
    StoreValue(GetValue() - float(msg.GetParam()));
    Clamp();
    NotifyValue();
    Control::OnMouseWheel(msg);
}

bool Slider::SetImages(LLF::Image* thumb, LLF::Image* bar) {
    // Both images are required: with either one missing, nothing is changed and false is returned.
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
    // One missing image leaves both images unchanged.
    if (!t || !b) {
        LLF::Log::GetInstance().PrintLine(u"Can't set one of the images(" + thumb + u"," + bar +
                                          u") for Slider control " + GetName());
        return false;
    }
    return SetImages(t, b);
}

LLF::XmlElement* Slider::SaveToXml(LLF::XmlElement* parent) const {
    LLF::XmlElement* e = Control::SaveToXml(parent);
    RemoveOwnChildrenFromSave(*this, e, {thumb_});
    return e;
}

const PropertyTable<Control>& Slider::Properties() {
    const WString slider = u"Slider properties";
    // The thumb's image and its mouse-enter sound (the key is the attribute's name).
    auto thumbImage = ValueRow<Slider, WString>(
        u"thumbImage", slider, u"Thumb image",
        [](const Slider& s) { return LLF::ImagesManager::GetInstance().GetId(s.thumb_->GetImage()); },
        [](Slider& s, const WString& id) {
            // An empty id clears the thumb's image; otherwise the result is whether the named
            // image could be set.
            const bool ok = id.empty() ? s.thumb_->SetImage(nullptr) : s.thumb_->SetImageByName(id);
            s.UpdateThumb();
            return ok;
        });
    PropertyRow<Slider> thumbSound;
    thumbSound.xmlName = u"soundMouseEnter";
    thumbSound.saveAlways = true;
    // The key serves both as the attribute's name and as the thumb's sound slot.
    thumbSound.load = [key = thumbSound.xmlName](Slider& s, LLF::XmlElement& e) {
        const LLF::XmlAttribute* a = e.FindAttribute(key);
        // A missing attribute counts as success; otherwise the result is SetSound's.
        return !a || s.thumb_->SetSound(WString(a->GetValue()), key);
    };
    thumbSound.save = [key = thumbSound.xmlName](const Slider& s, const Slider*, LLF::XmlElement& e) {
        // The attribute is written only when the thumb has a sound under that key.
        if (LLF::Sound* sound = s.thumb_->GetSound(key))
            e.AddAttribute(key, LLF::SoundSystem::GetInstance().GetId(sound));
    };
    // The table is built on the first call only; the rows made above on any later call go unused.
    static const PropertyTable<Control> table = PropertyTable<Control>(Progress::Properties())
                                                    .Rows<Slider>({thumbImage, thumbSound})
                                                    .EditorGroups({slider});
    return table;
}

} // namespace HLF

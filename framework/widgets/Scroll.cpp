#include "framework/widgets/Scroll.h"

#include "engine/core/Log.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/GameServices.h"
#include "framework/widgets/Button.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace HLF {

using LLF::Color;
using LLF::WString;

void RemoveOwnChildrenFromSave(const Control& widget, LLF::XmlElement* element,
                               std::initializer_list<const Control*> own) {
    if (!element)
        return;
    // Every child writes one element, in child order.
    std::vector<size_t> drop;
    if (element->GetChildCount() == widget.GetChildsCount()) {
        for (size_t i = 0; i < widget.GetChildsCount(); ++i)
            if (std::find(own.begin(), own.end(), widget.GetChild(i)) != own.end())
                drop.push_back(i);
        for (size_t i = drop.size(); i-- > 0;)
            element->RemoveChildAt(drop[i]);
        return;
    }
    for (const Control* c : own)
        if (c)
            element->RemoveChild(c->GetTypeName());
}

std::unique_ptr<Button> CreatePartButton(const WString& name, int width, int height) {
    auto b = std::make_unique<Button>(name, u"");
    b->SetSize(width, height);
    Color back, line, over, pressed;
    b->GetImageColors(back, line, over, pressed);
    b->SetImageColors(Color(164, 164, 164, 255), line, Color(196, 196, 196, 255), pressed);
    return b;
}

Scroll::Scroll() {
    SetTypeName(u"scroll");
    ImageProperty::SetOwner(this);
    ResetDefaults();
}

Scroll::~Scroll() {
    DetachButtons();
}

WString Scroll::Dump() const {
    return u"Scroll: Name: " + GetName();
}

void Scroll::ResetDefaults() {
    if (!up_) {
        up_ = AddChild(CreatePartButton(u"UPBUTTON", 25, 25));
        down_ = AddChild(CreatePartButton(u"DOWNBUTTON", 25, 25));
        thumb_ = AddChild(CreatePartButton(u"THUMBBUTTON", 25, 50));
        thumb_->SetDraggable(true);
        for (Button* b : {up_, down_, thumb_})
            b->AddReceiver(this);
    }
    min_ = 0;
    max_ = 10;
    value_ = 0;
    Control::SetSize(LLF::Point(25, 200));
    Layout();
}

void Scroll::DetachButtons() {
    for (Button* b : {up_, down_, thumb_})
        if (b)
            b->RemoveReceiver(this);
}

void Scroll::SetSize(LLF::Point size) {
    Control::SetSize(size);
    Layout();
}

void Scroll::SetEnabled(bool enabled) {
    Control::SetEnabled(enabled);
    for (Button* b : {up_, down_, thumb_})
        if (b)
            b->SetEnabled(enabled);
}

void Scroll::SetMax(int max) {
    max_ = max;
    Clamp();
}

void Scroll::SetMin(int min) {
    min_ = min;
    Clamp();
}

void Scroll::SetValue(int value) {
    value_ = value;
    Clamp();
    UpdateThumb();
}

void Scroll::Clamp() {
    if (value_ > max_)
        value_ = max_;
    else if (value_ < min_)
        value_ = min_;
}

float Scroll::TrackTop() const {
    return up_ ? up_->GetPos().y + float(up_->GetSize().y) : 0;
}

float Scroll::StepPixels() const {
    if (!down_ || !thumb_ || max_ <= min_)
        return 0;
    const float track = down_->GetPos().y - TrackTop() - float(thumb_->GetSize().y);
    return track > 0 ? track / float(max_ - min_) : 0;
}

void Scroll::Layout() {
    if (!up_ || !down_ || !thumb_)
        return;
    up_->SetPos(0, 0);
    down_->SetPos(0, float(GetSize().y - down_->GetSize().y));
    const float top = TrackTop();
    thumb_->SetDragBounds(LLF::RectF(0, top, float(thumb_->GetSize().x), down_->GetPos().y - top));
    UpdateThumb();
}

void Scroll::UpdateThumb() {
    if (thumb_)
        thumb_->SetPos(0, TrackTop() + float(value_ - min_) * StepPixels());
}

void Scroll::ValueFromThumb() {
    const float step = StepPixels();
    // A bar without room or range goes to its lower bound; the small bias keeps a thumb placed by
    // UpdateThumb on its own value.
    value_ = step > 0 ? min_ + int(std::trunc((thumb_->GetPos().y - TrackTop()) / step + 1e-3f)) : min_;
    Clamp();
}

void Scroll::NotifyValue() {
    Send(LLF::Message(this, SCROLL_MSG_VALUE_CHANGED, min_, value_, max_, GetName()));
}

bool Scroll::ReceiveMsg(const LLF::Message& msg) {
    const LLF::MessageSender* from = msg.GetSender();
    if (from == up_ || from == down_) {
        if (msg.GetCode() != BUTTON_MSG_CLICKED)
            return false;
        value_ += from == up_ ? -1 : 1;
        Clamp();
        UpdateThumb();
        NotifyValue();
        return true;
    }
    if (thumb_ && from == thumb_) {
        const int code = msg.GetCode();
        if (code != CONTROL_MSG_DRAG && code != CONTROL_MSG_DRAG_END)
            return false;
        if (IsActive()) {
            ValueFromThumb();
            NotifyValue();
        }
        if (code == CONTROL_MSG_DRAG_END)
            UpdateThumb();
        return true;
    }
    return Control::ReceiveMsg(msg);
}

bool Scroll::ProcessMessage(const LLF::Message& msg) {
    if (GameServices().IsInputMessage(msg)) {
        if (!IsActive())
            return true;
        if (msg.GetCode() == LLF::MSG_MOUSE_WHEEL) {
            OnMouseWheel(msg);
            return true;
        }
    }
    return Control::ProcessMessage(msg);
}

void Scroll::OnMouseWheel(const LLF::Message& msg) {
    if (!IsActive())
        return;
    value_ -= msg.GetParam();
    Clamp();
    UpdateThumb();
    NotifyValue();
    Control::OnMouseWheel(msg);
}

bool Scroll::SetImages(LLF::Image* up, LLF::Image* down, LLF::Image* thumb, LLF::Image* track) {
    if (!up || !down || !thumb || !track)
        LLF::Log::GetInstance().PrintLine(u"Can't find one of the images for Scroll control " + GetName());
    up_->SetImage(up);
    down_->SetImage(down);
    thumb_->SetImage(thumb);
    if (track)
        SetImage(track);
    Layout();
    return true;
}

bool Scroll::SetImagesByName(const WString& up, const WString& down, const WString& thumb,
                             const WString& track) {
    LLF::ImagesManager& images = LLF::ImagesManager::GetInstance();
    LLF::Image *u = images.Find(up), *d = images.Find(down), *t = images.Find(thumb), *k = images.Find(track);
    const bool all = u && d && t && k;
    if (!all)
        LLF::Log::GetInstance().PrintLine(u"One if images is not loaded(" + up + u"," + down + u"," + thumb +
                                          u"," + track + u") for Scroll control " + GetName());
    SetImages(u, d, t, k);
    return all;
}

bool Scroll::LoadScrollImages(LLF::XmlElement* element) {
    if (!element)
        return false;
    const LLF::XmlAttribute* back = element->FindAttribute(u"scrollBackground");
    const LLF::XmlAttribute* up = element->FindAttribute(u"scrollUpButton");
    const LLF::XmlAttribute* down = element->FindAttribute(u"scrollDownButton");
    const LLF::XmlAttribute* thumb = element->FindAttribute(u"scrollThumbButton");
    if (!back || !up || !down || !thumb)
        return true;
    // Missing pictures are logged; the bar works on with its placeholders.
    SetImagesByName(WString(up->GetValue()), WString(down->GetValue()), WString(thumb->GetValue()),
                    WString(back->GetValue()));
    return true;
}

void Scroll::SaveScrollImages(LLF::XmlElement* element) const {
    if (!element)
        return;
    LLF::Image *up = up_->GetImage(), *down = down_->GetImage(), *thumb = thumb_->GetImage(),
               *track = GetImage();
    if (!up || !down || !thumb || !track)
        return;
    LLF::ImagesManager& images = LLF::ImagesManager::GetInstance();
    element->AddAttribute(u"scrollBackground", images.GetId(track));
    element->AddAttribute(u"scrollUpButton", images.GetId(up));
    element->AddAttribute(u"scrollDownButton", images.GetId(down));
    element->AddAttribute(u"scrollThumbButton", images.GetId(thumb));
}

bool Scroll::LoadFromXml(LLF::XmlElement* element) {
    if (!element)
        return false;
    const bool ok = Control::LoadFromXml(element);
    return LoadScrollImages(element) && ok;
}

LLF::XmlElement* Scroll::SaveToXml(LLF::XmlElement* parent) const {
    LLF::XmlElement* e = Control::SaveToXml(parent);
    RemoveOwnChildrenFromSave(*this, e, {up_, down_, thumb_});
    SaveScrollImages(e);
    return e;
}

EditorProperties Scroll::GetEditorProperties() {
    LLF::ImagesManager& images = LLF::ImagesManager::GetInstance();
    EditorProperties out{{u"Scroll properties",
                          {{u"Scroll background", images.GetId(GetImage())},
                           {u"Scroll up button", images.GetId(up_->GetImage())},
                           {u"Scroll down button", images.GetId(down_->GetImage())},
                           {u"Scroll thumb button", images.GetId(thumb_->GetImage())}}}};
    for (auto& group : Control::GetEditorProperties())
        out.push_back(std::move(group));
    return out;
}

bool Scroll::SetEditorProperty(const WString& group, const WString& property, const WString& value) {
    if (group != u"Scroll properties")
        return Control::SetEditorProperty(group, property, value);
    LLF::ImagesManager& images = LLF::ImagesManager::GetInstance();
    LLF::Image *up = up_->GetImage(), *down = down_->GetImage(), *thumb = thumb_->GetImage(),
               *track = GetImage();
    if (property == u"Scroll background")
        track = images.Find(value);
    else if (property == u"Scroll up button")
        up = images.Find(value);
    else if (property == u"Scroll down button")
        down = images.Find(value);
    else if (property == u"Scroll thumb button")
        thumb = images.Find(value);
    else
        return false;
    return SetImages(up, down, thumb, track);
}

void Scroll::Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) {
    if (!renderer || !IsDrawable())
        return;
    const DrawState state = MakeDrawState(parentState);
    if (IsRenderable()) {
        TransformScope scope(renderer, *this);
        LLF::DrawParams& params = GetDrawParams();
        params.transformed = false;
        if (const LLF::Image* track = GetImage()) {
            // The track is stretched over the bar (a list sizes its bar to its own height).
            const LLF::Point size = GetSize();
            const float cw = float(track->GetCellWidth()), ch = float(track->GetCellHeight());
            if (cw > 0 && ch > 0 && (float(size.x) != cw || float(size.y) != ch)) {
                params.transformed = true;
                params.scale = LLF::PointF(float(size.x) / cw, float(size.y) / ch);
                params.pivot = LLF::PointF();
            }
        }
        DrawImage(renderer, state);
    }
    DrawChilds(renderer, state);
}

} // namespace HLF

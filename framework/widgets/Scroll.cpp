/*
 * Keeps an integer value in [min, max] for a vertical bar built from three part buttons, which the
 * scroll creates as its own children and listens to. Arrow clicks step the value by one, wheel
 * turns step it by the notch count, and thumb drags are turned back into a value by
 * ValueFromThumb. Every change goes through Clamp, then UpdateThumb places the thumb from the
 * value using StepPixels, and NotifyValue tells the listeners. Layout has to run after any size
 * change so that TrackTop, StepPixels and the thumb's drag bounds see the buttons' current places.
 * Saving strips the part buttons, and the four images travel together through ImageProperties.
 */
#include "framework/widgets/Scroll.h"

#include "engine/core/Log.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/GameServices.h"
#include "framework/core/PropertyTable.h"
#include "framework/widgets/Button.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace HLF {

using LLF::Color;
using LLF::WString;

namespace {
// Editor group shared by the scroll's table and by each of the four image rows.
constexpr char16_t kScrollGroup[] = u"Scroll properties";
} // namespace

void RemoveOwnChildrenFromSave(const Control& widget, LLF::XmlElement* element,
                               std::initializer_list<const Control*> own) {
    // A null element means nothing was written, so there is nothing to strip.
    if (!element)
        return;
    // Every child writes one element, in child order.
    std::vector<size_t> drop;
    // When the counts match, element i belongs to child i, so parts are dropped by index; children
    // up, down, thumb, label give drop {0, 1, 2}, and only the label's element remains.
    if (element->GetChildCount() == widget.GetChildsCount()) {
        for (size_t i = 0; i < widget.GetChildsCount(); ++i)
            if (std::find(own.begin(), own.end(), widget.GetChild(i)) != own.end())
                drop.push_back(i);
        // Removal runs from the highest index down, so no removal shifts the indices still waiting
        // to be removed.
        for (size_t i = drop.size(); i-- > 0;)
            element->RemoveChildAt(drop[i]);
        return;
    }
    // When the counts differ, the positions can't be matched, so each part is removed by its type
    // name instead.
    for (const Control* c : own)
        if (c)
            element->RemoveChild(c->GetTypeName());
}

std::unique_ptr<Button> CreatePartButton(const WString& name, int width, int height) {
    auto b = std::make_unique<Button>(name, u"");
    b->SetSize(width, height);
    Color back, line, over, pressed;
    b->GetImageColors(back, line, over, pressed);
    // Only the normal and hover colours are replaced; the line and pressed colours read above are
    // written back unchanged.
    b->SetImageColors(Color(164, 164, 164, 255), line, Color(196, 196, 196, 255), pressed);
    return b;
}

Scroll::Scroll() {
    SetTypeName(u"scroll");
    ImageProperty::SetOwner(this);
    // ResetDefaults both creates the three buttons and lays them out, so the scroll is usable
    // straight after construction.
    ResetDefaults();
}

Scroll::~Scroll() {
    // Unregisters the scroll from each button's receivers; the null checks in DetachButtons cover
    // a scroll whose buttons were never made.
    DetachButtons();
}

WString Scroll::Dump() const {
    return u"Scroll: Name: " + GetName();
}

void Scroll::ResetDefaults() {
    // The buttons are made only once, in the order up, down, thumb; a later call resets range,
    // value and size without adding duplicate children.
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
    // The base SetSize is used so that Layout runs only once, below, after the range has been
    // reset.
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
    // Clamp runs first so that the thumb is placed from a value already inside the new range.
    Clamp();
    UpdateThumb();
}

void Scroll::SetMin(int min) {
    min_ = min;
    Clamp();
    UpdateThumb();
}

void Scroll::SetValue(int value) {
    value_ = value;
    Clamp();
    UpdateThumb();
}

void Scroll::Clamp() {
    // The upper bound is checked first, so a value above max always ends at max (12 in [0, 10]
    // gives 10); only a value not above max is raised to min.
    if (value_ > max_)
        value_ = max_;
    else if (value_ < min_)
        value_ = min_;
}

float Scroll::TrackTop() const {
    // The track starts at the up button's bottom edge, which is 25 for the default button at y 0.
    return up_ ? up_->GetPos().y + float(up_->GetSize().y) : 0;
}

float Scroll::StepPixels() const {
    if (!down_ || !thumb_ || max_ <= min_)
        return 0;
    // This is the distance the thumb's top can travel: a default bar 200 tall gives 175 − 25 − 50
    // = 100 pixels, and the range 0..10 then gives 10 pixels per step.
    const float track = down_->GetPos().y - TrackTop() - float(thumb_->GetSize().y);
    return track > 0 ? track / float(max_ - min_) : 0;
}

void Scroll::Layout() {
    if (!up_ || !down_ || !thumb_)
        return;
    up_->SetPos(0, 0);
    // The down button sits flush with the bar's bottom, at y 175 for the default height of 200.
    down_->SetPos(0, float(GetSize().y - down_->GetSize().y));
    const float top = TrackTop();
    // Drag bounds start at x 0 and the track top, take the thumb's width, and reach down to the
    // down button: a height of 150 by default.
    thumb_->SetDragBounds(LLF::RectF(0, top, float(thumb_->GetSize().x), down_->GetPos().y - top));
    UpdateThumb();
}

void Scroll::UpdateThumb() {
    if (!thumb_)
        return;
    // Value 3 with the defaults gives y 25 + 3 × 10 = 55; when StepPixels is 0 the thumb stays at
    // the track top.
    thumb_->SetPos(0, TrackTop() + float(value_ - min_) * StepPixels());
    // Nothing to scroll, nothing to drag.
    thumb_->SetVisible(max_ > min_);
}

void Scroll::ValueFromThumb() {
    const float step = StepPixels();
    // A bar without room or range goes to its lower bound; the small bias keeps a thumb placed by
    // UpdateThumb on its own value.
    value_ = step > 0 ? min_ + int(std::trunc((thumb_->GetPos().y - TrackTop()) / step + 1e-3f)) : min_;
    Clamp();
}

void Scroll::NotifyValue() {
    Send(LLF::Message(this, ScrollMsg::ValueChanged, min_, value_, max_, GetName()));
}

bool Scroll::ReceiveMsg(const LLF::Message& msg) {
    const LLF::MessageSender* from = msg.GetSender();
    if (from == up_ || from == down_) {
        // Only a click steps the value; any other button message is left unhandled.
        if (!IsMsg(msg, ButtonMsg::Clicked))
            return false;
        // Up lowers the value and down raises it, so min is at the top of the bar.
        value_ += from == up_ ? -1 : 1;
        Clamp();
        UpdateThumb();
        NotifyValue();
        return true;
    }
    if (thumb_ && from == thumb_) {
        const bool dragEnd = IsMsg(msg, ControlMsg::DragEnd);
        // Any other thumb message returns false without reaching Control::ReceiveMsg.
        if (!dragEnd && !IsMsg(msg, ControlMsg::Drag))
            return false;
        // An inactive scroll keeps its value, but its thumb is still snapped back when the drag
        // ends.
        if (IsActive()) {
            ValueFromThumb();
            NotifyValue();
        }
        // While dragging, the thumb stays where the pointer put it; on release it jumps to the
        // exact place of the value it produced.
        if (dragEnd)
            UpdateThumb();
        return true;
    }
    return Control::ReceiveMsg(msg);
}

bool Scroll::ProcessMessage(const LLF::Message& msg) {
    // Input to an inactive scroll is swallowed as handled, and a wheel message is handled here
    // without calling Control::ProcessMessage.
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
    // A positive notch count moves toward min, that is, upward: value 5 with param 2 becomes 3.
    value_ -= msg.GetParam();
    Clamp();
    UpdateThumb();
    NotifyValue();
    Control::OnMouseWheel(msg);
}

bool Scroll::SetImages(LLF::Image* up, LLF::Image* down, LLF::Image* thumb, LLF::Image* track) {
    // A missing image is only logged; the buttons take whatever was passed, null included.
    if (!up || !down || !thumb || !track)
        LLF::Log::GetInstance().PrintLine(u"Can't find one of the images for Scroll control " + GetName());
    up_->SetImage(up);
    down_->SetImage(down);
    thumb_->SetImage(thumb);
    if (track)
        SetImage(track);
    Layout();
    // Always true; missing images are reported through SetImagesByName's result instead.
    return true;
}

bool Scroll::SetImagesByName(const WString& up, const WString& down, const WString& thumb,
                             const WString& track) {
    LLF::ImagesManager& images = LLF::ImagesManager::GetInstance();
    LLF::Image *u = images.Find(up), *d = images.Find(down), *t = images.Find(thumb), *k = images.Find(track);
    // All four are looked up before any is set, so a single log line can name every requested id.
    const bool all = u && d && t && k;
    if (!all)
        LLF::Log::GetInstance().PrintLine(u"One if images is not loaded(" + up + u"," + down + u"," + thumb +
                                          u"," + track + u") for Scroll control " + GetName());
    // The images that were found are applied even when others are missing.
    SetImages(u, d, t, k);
    return all;
}

LLF::XmlElement* Scroll::SaveToXml(LLF::XmlElement* parent) const {
    LLF::XmlElement* e = Control::SaveToXml(parent);
    // The base writes every child, including the three buttons that the constructor recreates, so
    // they are stripped here.
    RemoveOwnChildrenFromSave(*this, e, {up_, down_, thumb_});
    return e;
}

const PropertyTable<Control>& Scroll::Properties() {
    // Built once, on the first call: the control's rows, then the image rows as a part bound to
    // Scroll.
    static const PropertyTable<Control> table = PropertyTable<Control>(Control::Properties())
                                                    .Part<Scroll>(ImageProperties())
                                                    .EditorGroups({kScrollGroup});
    return table;
}

const PropertyTable<Scroll>& Scroll::ImageProperties() {
    // The track and the three buttons, in the order they are written and shown.
    struct Picture {
        const char16_t* xml;
        const char16_t* label;
    };
    // Index 0 is the track and 1 to 3 are the up, down and thumb buttons; imagesOf and apply use
    // the same order.
    static constexpr Picture pictures[] = {{u"scrollBackground", u"Scroll background"},
                                           {u"scrollUpButton", u"Scroll up button"},
                                           {u"scrollDownButton", u"Scroll down button"},
                                           {u"scrollThumbButton", u"Scroll thumb button"}};
    using Images = std::array<LLF::Image*, 4>;
    const auto imagesOf = [](const Scroll& s) {
        return Images{s.GetImage(), s.up_->GetImage(), s.down_->GetImage(), s.thumb_->GetImage()};
    };
    // Reorders the array into SetImages's argument order: up, down, thumb, track.
    const auto apply = [](Scroll& s, const Images& i) { return s.SetImages(i[1], i[2], i[3], i[0]); };
    // The images are used only when all four are given; missing pictures are logged and the bar
    // works on with its placeholders.
    PropertyRow<Scroll> all;
    all.load = [](Scroll& s, LLF::XmlElement& e) {
        WString names[4];
        for (size_t i = 0; i < 4; ++i) {
            const LLF::XmlAttribute* a = e.FindAttribute(pictures[i].xml);
            // A single missing attribute leaves all four images as they are, and the load still
            // succeeds.
            if (!a)
                return true;
            names[i] = WString(a->GetValue());
        }
        s.SetImagesByName(names[1], names[2], names[3], names[0]);
        return true;
    };
    all.save = [imagesOf](const Scroll& s, const Scroll*, LLF::XmlElement& e) {
        const Images images = imagesOf(s);
        // Nothing is written unless all four images are set, just as load needs all four
        // attributes.
        if (std::find(images.begin(), images.end(), nullptr) != images.end())
            return;
        for (size_t i = 0; i < 4; ++i)
            e.AddAttribute(pictures[i].xml, LLF::ImagesManager::GetInstance().GetId(images[i]));
    };
    all.saveAlways = true;
    std::vector<PropertyRow<Scroll>> rows{all};
    for (size_t i = 0; i < 4; ++i)
        rows.push_back(ValueRow<Scroll, WString>(
            {}, kScrollGroup, pictures[i].label,
            [i, imagesOf](const Scroll& s) {
                return LLF::ImagesManager::GetInstance().GetId(imagesOf(s)[i]);
            },
            [i, imagesOf, apply](Scroll& s, const WString& id) {
                // An unknown name still clears that image, but is refused.
                Images images = imagesOf(s);
                // An empty or unknown id yields no image for that slot.
                images[i] = LLF::ImagesManager::GetInstance().Find(id);
                // SetImages returns true in every case, so the result depends only on whether the
                // id was found or was empty.
                return apply(s, images) && (images[i] || id.empty());
            }));
    static const PropertyTable<Scroll> table(rows, {kScrollGroup});
    return table;
}

void Scroll::Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) {
    if (!renderer || !IsDrawable())
        return;
    const DrawState state = MakeDrawState(parentState);
    if (IsRenderable()) {
        TransformScope scope(renderer, *this);
        LLF::DrawParams& params = GetDrawParams();
        // Reset on every draw, so a scale left over from an earlier size is not reused when the
        // image already matches the bar.
        params.transformed = false;
        if (const LLF::Image* track = GetImage()) {
            // The track is stretched over the bar (a list sizes its bar to its own height).
            const LLF::Point size = GetSize();
            const float cw = float(track->GetCellWidth()), ch = float(track->GetCellHeight());
            if (cw > 0 && ch > 0 && (float(size.x) != cw || float(size.y) != ch)) {
                params.transformed = true;
                // A 25 × 100 cell on the default 25 × 200 bar gives a scale of (1, 2).
                params.scale = LLF::PointF(float(size.x) / cw, float(size.y) / ch);
                params.pivot = LLF::PointF();
            }
        }
        DrawImage(renderer, state);
    }
    // Children are drawn after the track, so the buttons appear over it.
    DrawChilds(renderer, state);
}

} // namespace HLF

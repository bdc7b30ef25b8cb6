/*
 * Provides two controls for a test screen and registers one prototype of each with the control
 * factory. The image control loads a picture, text and a tip from XML, and on hover shows the tip
 * in a sibling named "status". The button builds on it: it picks an image cell from its state and
 * plays sounds. It also counts clicks, writes the count into a sibling label named by
 * "statusLabel" and spawns a sparkle emitter at its centre.
 */
#include "game/shell/TestScreen.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/xml/XmlDoc.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/particles/Emitter.h"

namespace RR {

TestImage::TestImage() {
    SetTypeName(u"testimage");
    // The property helpers are pointed at this control before any loading uses them.
    ImageProperty::SetOwner(this);
    TextProperty::SetOwner(this);
}

bool TestImage::LoadFromXml(LLF::XmlElement* element) {
    if (!Control::LoadFromXml(element))
        return false;
    // A picture sizes the control; "size" then still wins when given.
    if (element->FindAttribute(u"imageName"))
        LoadImageProperty(element);
    if (const LLF::XmlAttribute* size = element->FindAttribute(u"size"))
        SetSize(size->GetPoint());
    LoadTextProperty(element);
    tip_ = LLF::WString(element->GetAttribute(u"tip", u"").GetValue());
    return true;
}

TestImage* TestImage::FindSibling(const LLF::WString& name) const {
    // Only the parent's children are searched; an empty name, no parent or a child that is not a
    // TestImage gives null.
    return name.empty() || !GetParent() ? nullptr : dynamic_cast<TestImage*>(GetParent()->FindChild(name));
}

void TestImage::OnMouseHover() {
    Control::OnMouseHover();
    LLF::Log::GetInstance().PrintLine(u"Test screen: hover " + GetName());
    if (TestImage* status = FindSibling(u"status"); status && !tip_.empty())
        status->SetText(tip_);
}

void TestImage::OnDragBegin(LLF::Point mouse) {
    Control::OnDragBegin(mouse);
    LLF::Log::GetInstance().PrintLine(u"Test screen: drag begins " + GetName());
}

void TestImage::OnDragEnd() {
    // Read before the base call, so the line is logged only when a drag was really in progress.
    const bool dragging = IsDragging();
    Control::OnDragEnd();
    if (dragging)
        LLF::Log::GetInstance().PrintLine(u"Test screen: drag ends " + GetName());
}

void TestImage::Draw(LLF::IRenderSystem* renderer, const HLF::DrawState* parentState) {
    if (!renderer || !IsDrawable())
        return;
    const HLF::DrawState state = MakeDrawState(parentState);
    {
        // The scope applies this control's transform to its own image and text; children are drawn
        // after it closes.
        TransformScope scope(renderer, *this);
        if (GetImage())
            DrawImage(renderer, state);
        if (!GetText().empty())
            DrawText(renderer, state);
    }
    DrawChilds(renderer, state);
}

TestButton::TestButton() {
    SetTypeName(u"testbutton");
    SoundProperty::SetOwner(this);
}

bool TestButton::LoadFromXml(LLF::XmlElement* element) {
    if (!TestImage::LoadFromXml(element))
        return false;
    LoadSoundProperty(element);
    statusLabel_ = LLF::WString(element->GetAttribute(u"statusLabel", u"").GetValue());
    return true;
}

void TestButton::Draw(LLF::IRenderSystem* renderer, const HLF::DrawState* parentState) {
    // Disabled wins (cell 3), then pressed (1), then hovered (2), otherwise cell 0.
    int cell = 0;
    if (!IsEnabled())
        cell = 3;
    else if (IsPressed())
        cell = 1;
    else if (IsMouseOver())
        cell = 2;
    SetImageCell(cell);
    TestImage::Draw(renderer, parentState);
}

void TestButton::OnMouseEnter() {
    TestImage::OnMouseEnter();
    PlaySound(u"soundMouseEnter");
}

void TestButton::OnMouseUp(const LLF::Message& msg) {
    // Captured before the base handler runs, so a click counts only when the press is released
    // over the button.
    const bool click = IsPressed() && IsMouseOver();
    TestImage::OnMouseUp(msg);
    if (!click)
        return;
    ++clicks_;
    PlaySound(u"soundClick");
    LLF::Log::GetInstance().PrintLine(u"Test screen: click " + GetName());
    Sparkle();
    if (TestImage* label = FindSibling(statusLabel_)) {
        const HLF::Game* game = HLF::GetGame();
        // With clicks_ 1 the label reads "Clicked once"; with 3 it reads "Clicked 3 times",
        // formatted by the game when there is one.
        const LLF::WString count = game ? game->FormatNumber(clicks_) : LLF::W(std::to_string(clicks_));
        label->SetText(clicks_ == 1 ? LLF::WString(u"Clicked once") : u"Clicked " + count + u" times");
    }
}

void TestButton::Sparkle() {
    std::unique_ptr<HLF::Control> made = HLF::ControlFactory::GetInstance().CreateFromFile(
        u"scripts/psystems.xml", u"particlesystems", u"click_sparkles");
    auto* emitter = dynamic_cast<HLF::Emitter*>(made.get());
    if (!emitter || !GetParent())
        return;
    const LLF::PointF pos = GetPos();
    // Centred on the button: pos (10,20) and size (40,30) give (30,35).
    emitter->SetPos(pos.x + float(GetSize().x) / 2, pos.y + float(GetSize().y) / 2);
    GetParent()->AddChild(std::move(made)); // it removes itself when its last particle dies
    // emitter still points at the control now owned by the parent, so it can be started after the
    // move.
    emitter->Start();
}

void RegisterTestScreenPrototypes() {
    HLF::ControlFactory::GetInstance().Register(std::make_unique<TestImage>());
    HLF::ControlFactory::GetInstance().Register(std::make_unique<TestButton>());
}

} // namespace RR

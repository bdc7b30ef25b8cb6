/*
 * Builds the controls a scene shows in answer to the player. A shared factory makes
 * mouse-transparent pictures. The hint ring turns a charge into one of its picture's cells. A
 * transient control ages on every update and disposes of itself at its lifetime. The penalty
 * countdown is a transient that finds its number label once and rewrites it on each update.
 */
#include "game/scenes/SceneFeedback.h"

#include "engine/core/Log.h"
#include "engine/graphics/Image.h"
#include "engine/xml/Conversions.h"
#include "framework/core/TextProperty.h"

#include <algorithm>
#include <cmath>

namespace RR {

std::unique_ptr<HLF::StaticImage> MakeFeedbackImage(const LLF::WString& name, const LLF::WString& imageName) {
    auto image = std::make_unique<HLF::StaticImage>();
    image->SetName(name);
    image->SetActionsInvisible(true);
    if (!image->SetImageByName(imageName)) {
        LLF::Log::GetInstance().PrintLine(u"Warning: The scene has no picture \"" + imageName + u"\".");
        return nullptr;
    }
    return image;
}

HintChargeRing::HintChargeRing() {
    SetName(kName);
    SetActionsInvisible(true);
    if (!SetImageByName(u"hint_charge_ring"))
        LLF::Log::GetInstance().PrintLine(u"Warning: The scene has no picture \"hint_charge_ring\".");
    // The ring starts hidden; each SetCharge call shows it again.
    SetVisible(false);
}

void HintChargeRing::SetCharge(float charge) {
    charge_ = std::clamp(charge, 0.0f, 1.0f);
    const LLF::Image* image = GetImage();
    // A picture without cells counts as one, so it always shows cell 0. With 24 cells, a charge of
    // 0.5 gives lround(11.5) = cell 12.
    const int cells = image ? std::max(1, int(image->GetCells())) : 1;
    SetImageCell(int(std::lround(charge_ * float(cells - 1))));
    SetVisible(true);
}

SceneTransient::SceneTransient(const LLF::WString& name, uint32_t lifetimeMs)
    : HLF::Control(name), lifetime_(lifetimeMs) {
    SetRenderable(false);
    SetActionsInvisible(true);
}

void SceneTransient::Update(uint32_t dt) {
    HLF::Control::Update(dt);
    // Saturates instead of wrapping, so a huge dt cannot turn the age small and keep the control
    // alive.
    age_ = age_ + dt < age_ ? UINT32_MAX : age_ + dt;
    if (age_ >= lifetime_)
        HLF::Control::Dispose(this);
}

PenaltyCountdown::PenaltyCountdown(std::unique_ptr<HLF::Control> layout, uint32_t penaltyMs)
    : SceneTransient(kName, penaltyMs) {
    if (layout) {
        HLF::Control* added = AddChild(std::move(layout));
        // The layout may be the label itself or hold it; with neither, number_ stays null and no
        // text is shown.
        number_ = added->GetName() == u"PenaltyCountdownNumber"
                      ? added
                      : added->FindControl(u"PenaltyCountdownNumber");
    }
    ShowSeconds();
}

int PenaltyCountdown::GetSecondsShown() const {
    // Whole seconds: the last part of a second (the overlay's own fade-in) shows no extra one.
    const uint32_t whole = GetLifetime() / 1000 * 1000;
    const uint32_t left = GetAge() >= whole ? 0 : whole - GetAge();
    return std::max(1, int((left + 999) / 1000));
}

void PenaltyCountdown::ShowSeconds() {
    if (auto* text = dynamic_cast<HLF::TextProperty*>(number_))
        text->SetText(LLF::ToString(GetSecondsShown()));
}

void PenaltyCountdown::Update(uint32_t dt) {
    SceneTransient::Update(dt);
    ShowSeconds();
}

} // namespace RR

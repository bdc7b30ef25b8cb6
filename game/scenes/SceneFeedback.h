#pragma once
// What a playable scene shows in answer to the player, beside the finds themselves:
//   HintChargeRing   - a ring over the hint button that fills while the hint recharges;
//   SceneTransient   - a control that takes itself away after a time: the hint's pointer, the
//                      cross of a wrong click, the scene-cleared banner;
//   PenaltyCountdown - the seconds left of the wrong-click penalty, over its black overlay.
// The pictures are "hint_charge_ring" (24 cells, cell k fills k / 23 of the ring),
// "hint_pointer", "found_mark" and "wrong_click_cross" of scripts/images.xml; the banner and the
// countdown are laid out in "scripts/game/scenefeedback.xml". None of them takes the mouse.
//
// Threads: the main thread only.
#include "framework/core/Control.h"
#include "framework/widgets/StaticImage.h"

#include <cstdint>
#include <memory>

namespace RR {

// Over a 64 x 64 round button: hidden when there is no charge to show.
class HintChargeRing : public HLF::StaticImage {
    LLF_OBJECT(HintChargeRing, HLF::StaticImage)
public:
    static constexpr const char16_t* kName = u"HintChargeRing";
    HintChargeRing();
    // Shows the ring filled to `charge` (0..1, clamped): the nearest of its cells.
    void SetCharge(float charge);
    float GetCharge() const { return charge_; }

private:
    float charge_ = 0;
};

// Removes itself from its parent (through the delete-later queue) once it has been updated for
// `lifetimeMs`. Not renderable itself; what it shows are its children.
class SceneTransient : public HLF::Control {
    LLF_OBJECT(SceneTransient, HLF::Control)
public:
    SceneTransient(const LLF::WString& name, uint32_t lifetimeMs);
    void Update(uint32_t dt) override;
    uint32_t GetAge() const { return age_; }
    uint32_t GetLifetime() const { return lifetime_; }

private:
    uint32_t age_ = 0;
    uint32_t lifetime_;
};

// The "PenaltyCountdown" layout: its "PenaltyCountdownNumber" label shows the whole seconds left
// of the penalty's time, counted in whole seconds (3100 ms shows 3, 2, 1), then the countdown
// goes.
class PenaltyCountdown : public SceneTransient {
    LLF_OBJECT(PenaltyCountdown, SceneTransient)
public:
    static constexpr const char16_t* kName = u"PenaltyCountdown";
    // `layout` is the control made from the layout file (null: only the time runs).
    PenaltyCountdown(std::unique_ptr<HLF::Control> layout, uint32_t penaltyMs);
    void Update(uint32_t dt) override;
    // The seconds shown: the whole seconds of the time left rounded up, at least 1.
    int GetSecondsShown() const;

private:
    void ShowSeconds();
    HLF::Control* number_ = nullptr;
};

// A picture of scripts/images.xml that takes no mouse input; null (with one log line) when the
// picture is missing.
std::unique_ptr<HLF::StaticImage> MakeFeedbackImage(const LLF::WString& name, const LLF::WString& imageName);

} // namespace RR

#pragma once
// A named group of modifiers that run together on one control ("DialogShow", "MapSceneShow",
// ...), described in an effects file (the game's is "scripts/effects.xml"):
//
//   <effects>
//     <effect name="DialogShow" startDelay="0.5" infiniteLoop="false">
//       <fader type="FADETO" fadeFrom="0" fadeTo="255" duration="0.3"/>
//       <scaler startScale="0.8,0.8" endScale="1,1" duration="0.3" timeWarp="decelerate"/>
//     </effect>
//   </effects>
//
// Start it on a control with the starting form of AddEffect:
//   control->AddAndStartEffect(std::make_unique<Effect>(u"scripts/effects.xml", u"DialogShow", listener, 0));
// The effect sends code 2 to its listeners when every modifier has finished (or when stopped),
// and the control then deletes it. An effect with an infinite loop restarts instead and never
// sends code 2. An unknown effect name gives an effect with no modifiers, which finishes on its
// first update after the start delay, so nobody waits forever for it.
#include "engine/core/Message.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace LLF {
class XmlElement;
}

namespace HLF {

class Control;
class Modifier;

enum class EffectMsg { Finished = 2 };
// The former unscoped names of these codes, kept for code that has not moved to EffectMsg yet.
enum EffectMessage { EFFECT_MSG_FINISHED = int(EffectMsg::Finished) };

class Effect : public LLF::MessageSender, public LLF::MessageReceiver {
    LLF_OBJECT2(Effect, LLF::MessageSender, LLF::MessageReceiver)
public:
    Effect();
    // Sets the start delay, loads the effect `name` from `file` and registers the listener.
    Effect(const LLF::WString& file, const LLF::WString& name, LLF::MessageReceiver* listener,
           uint32_t startDelay);
    ~Effect() override;
    Effect& operator=(const Effect&) = delete;
    LLF::WString Dump() const override { return u"Effect: " + name_; }
    // Hears its modifiers and ignores them.
    bool ReceiveMsg(const LLF::Message&) override { return true; }

    virtual Control* GetTarget() const { return target_; }
    virtual bool IsFinished() const { return finished_; }
    virtual const LLF::WString& GetName() const { return name_; }
    virtual uint32_t GetStartDelay() const { return startDelay_; }
    virtual bool IsInfiniteLoop() const { return infiniteLoop_; }
    virtual size_t GetModifiersCount() const { return modifiers_.size(); }
    virtual Modifier* GetModifier(size_t index) const;
    virtual void SetTarget(Control* target) { target_ = target; }
    virtual void SetName(const LLF::WString& name) { name_ = name; }
    virtual void SetStartDelay(uint32_t ms) { startDelay_ = ms; }
    virtual void SetInfiniteLoop(bool loop) { infiniteLoop_ = loop; }
    // Wires the modifiers to the target, starts them (at once, or when the start delay has
    // passed) and applies their start values.
    virtual void Start();
    // False when not running or finished.
    virtual bool Update(uint32_t dt);
    // Remaining modifiers jump to their end values; code 2 unless silent. An infinite effect
    // starts again instead.
    virtual void Finish(bool silent = false);
    // As Finish, but the modifiers keep their current values.
    virtual void Stop(bool silent = false);
    [[nodiscard]] virtual bool LoadFromText(const LLF::WString& text);
    // "name", "startDelay" (seconds), "infiniteLoop", then one modifier per known child element.
    virtual bool LoadFromXml(LLF::XmlElement* element);
    // The root's child whose "name" is `name`; false (no log line) when there is none.
    [[nodiscard]] virtual bool LoadFromFile(const LLF::WString& file, const LLF::WString& name);
    virtual void ApplyInitial();
    // A new effect in the same state: target, flags, name, start delay and clones of the
    // modifiers (listeners are not copied).
    virtual Effect* Clone() const { return new Effect(*this); }

    // Takes ownership and appends (for effects built in code).
    void AddModifier(std::unique_ptr<Modifier> modifier);

protected:
    // Everything but the listeners; the modifiers are cloned. For Clone.
    Effect(const Effect& other);

private:
    void DeleteModifiers();

    Control* target_ = nullptr;
    bool finished_ = false;
    bool running_ = false;
    bool infiniteLoop_ = false;
    LLF::WString name_;
    uint32_t startDelay_ = 0;
    std::vector<Modifier*> modifiers_;
};

} // namespace HLF

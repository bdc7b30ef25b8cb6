#pragma once
// A modifier animates one property of one target control over time. After its start delay it
// turns the elapsed time into a progress t in [0, 1] (reshaped by an optional time warp) and
// applies t to the target each frame; at t = 1 it applies the end value, marks itself finished and
// sends code 1. During the start delay the start value is applied every frame unless
// noInitialParamsSet is set. Controls own the modifiers attached to them and delete finished ones
// in the same frame.
//
// Concrete modifiers (Modifiers.h) override Apply, LoadFromXml, Clone and CreateDefault and set
// their type name (the XML element name) in their constructor. Clone is built on the copy
// constructor, so every field of a class is copied without a list to keep up.
#include "engine/core/Message.h"

#include <cstdint>
#include <memory>

namespace LLF {
class XmlElement;
}

namespace HLF {

class Control;
class TimeWarp;

// Codes a modifier sends (sender = the modifier, empty text).
// Also the codes of every kind of modifier (a fader's, a mover's, ...).
enum class ModifierMsg {
    // From the base Apply: dataPrimary and dataSecondary hold the bits of the floats t and seconds.
    Applied = 0,
    Finished = 1, // finished or stopped, unless silent
};
// The former unscoped names of these codes, kept for code that has not moved to ModifierMsg yet.
enum ModifierMessage {
    MODIFIER_MSG_APPLIED = int(ModifierMsg::Applied),
    MODIFIER_MSG_FINISHED = int(ModifierMsg::Finished),
};

class Modifier : public LLF::MessageSender {
    LLF_OBJECT(Modifier, LLF::MessageSender)
public:
    Modifier();
    ~Modifier() override;
    Modifier& operator=(const Modifier&) = delete;
    LLF::WString Dump() const override;

    virtual Control* GetTarget() const { return target_; }
    virtual uint32_t GetDuration() const { return duration_; }
    virtual uint32_t GetStartDelay() const { return startDelay_; }
    virtual TimeWarp* GetTimeWarp() const { return timeWarp_.get(); }
    virtual bool IsFinished() const { return finished_; }
    virtual bool IsRunning() const { return running_; }
    virtual const LLF::WString& GetTypeName() const { return typeName_; }
    virtual bool IsNoInitialParamsSet() const { return noInitialParamsSet_; }
    virtual void SetTarget(Control* target) { target_ = target; }
    virtual void SetDuration(uint32_t ms) { duration_ = ms; }
    virtual void SetStartDelay(uint32_t ms) { startDelay_ = ms; }
    // Null: linear progress.
    virtual void SetTimeWarp(std::unique_ptr<TimeWarp> warp);
    virtual void SetNoInitialParamsSet(bool set) { noInitialParamsSet_ = set; }
    // Running from the start: elapsed 0, then ApplyInitial.
    virtual void Start();
    // False when finished or not running.
    virtual bool Update(uint32_t dt);
    // Applies the end value, stops, and sends code 1 unless silent.
    virtual void Finish(bool silent = false);
    // Stops where it is and sends code 1 unless silent.
    virtual void Stop(bool silent = false);
    // Applies the start value (Warp(0)) unless noInitialParamsSet.
    virtual void ApplyInitial();
    // t is the warped progress, seconds the frame time. The base sends code 0.
    virtual void Apply(float t, float seconds);
    // A new instance (CreateDefault + LoadFromXml) when the element's name is the type name.
    virtual std::unique_ptr<Modifier> CreateFromXml(LLF::XmlElement* element) const;
    virtual std::unique_ptr<Modifier> CreateFromText(const LLF::WString& text) const;
    // "duration", "startDelay" (seconds), "noInitialParamsSet", "timeWarp".
    virtual bool LoadFromXml(LLF::XmlElement* element);
    virtual bool LoadFromText(const LLF::WString& text);
    // A new instance of the same class in the same state: target, elapsed time, flags, times, a
    // clone of the warp, the type name and the class's own fields. Listeners are not copied.
    virtual Modifier* Clone() const { return new Modifier(*this); }
    virtual Modifier* CreateDefault() const { return new Modifier(); }

    // Whole milliseconds from XML seconds (truncated; negative and absent give `def`).
    static uint32_t ReadMilliseconds(const LLF::XmlElement* element, const char16_t* name, uint32_t def);

protected:
    // Everything but the listeners; the warp is cloned. For Clone.
    Modifier(const Modifier& other);
    void SetTypeName(const LLF::WString& name) { typeName_ = name; }
    uint32_t GetElapsed() const { return elapsed_; }
    void AddElapsed(uint32_t dt) { elapsed_ += dt; }

private:
    Control* target_ = nullptr;
    uint32_t elapsed_ = 0;
    bool finished_ = false;
    bool running_ = false;
    bool noInitialParamsSet_ = false;
    uint32_t duration_ = 1;
    uint32_t startDelay_ = 0;
    std::unique_ptr<TimeWarp> timeWarp_;
    LLF::WString typeName_;
};

} // namespace HLF

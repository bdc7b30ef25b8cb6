#pragma once
// Easing curves: a time warp reshapes a modifier's progress t in [0, 1]. Every warp gives 1 at
// t = 1. The S-shaped warps are not exactly 0 at t = 0 (about -0.0016 and +0.0004).
//
//   "linear"         t
//   "accelerate"     1 - cos(90 deg * t)
//   "decelerate"     sin(90 deg * t)
//   "accdecelerate"  tan((t - 0.5) * 2.5) / 6 + 0.5     (steep at both ends, flat in the middle)
//   "decaccelerate"  atan((t - 0.5) * 6) / 2.5 + 0.5    (flat at both ends, steep in the middle)
#include "engine/core/Singleton.h"
#include "engine/core/Types.h"
#include "framework/core/ObjectFactory.h"

namespace LLF {
class XmlElement;
}

namespace HLF {

class TimeWarp {
public:
    TimeWarp() : TimeWarp(u"linear") {}
    virtual ~TimeWarp() = default;
    // A clone when the element's "timeWarp" attribute names this warp, else null.
    virtual std::unique_ptr<TimeWarp> CreateFromXml(LLF::XmlElement* element) const;
    virtual float Warp(float t) const { return t; }
    virtual TimeWarp* Clone() const { return new TimeWarp(*this); }

    const LLF::WString& GetName() const { return name_; }

protected:
    explicit TimeWarp(const LLF::WString& name) : name_(name) {}
    TimeWarp(const TimeWarp&) = default;

private:
    LLF::WString name_;
};

class TimeWarpAccelerate : public TimeWarp {
public:
    TimeWarpAccelerate() : TimeWarp(u"accelerate") {}
    float Warp(float t) const override;
    TimeWarp* Clone() const override { return new TimeWarpAccelerate(*this); }
};

class TimeWarpDecelerate : public TimeWarp {
public:
    TimeWarpDecelerate() : TimeWarp(u"decelerate") {}
    float Warp(float t) const override;
    TimeWarp* Clone() const override { return new TimeWarpDecelerate(*this); }
};

class TimeWarpAccDec : public TimeWarp {
public:
    TimeWarpAccDec() : TimeWarp(u"accdecelerate") {}
    float Warp(float t) const override;
    TimeWarp* Clone() const override { return new TimeWarpAccDec(*this); }
};

class TimeWarpDecAcc : public TimeWarp {
public:
    TimeWarpDecAcc() : TimeWarp(u"decaccelerate") {}
    float Warp(float t) const override;
    TimeWarp* Clone() const override { return new TimeWarpDecAcc(*this); }
};

// Creates the warp an element's "timeWarp" attribute names: Create gives a new warp, or null for
// an absent or unknown name (and for "vars" elements).
class TimeWarpFactory : public ObjectFactory<TimeWarp>, public LLF::Singleton<TimeWarpFactory> {
    LLF_OBJECT(TimeWarpFactory, ObjectFactory<TimeWarp>)
private:
    friend class LLF::Singleton<TimeWarpFactory>;
    TimeWarpFactory() = default;
};

// Registers "linear", "accelerate", "decelerate", "accdecelerate" and "decaccelerate".
void RegisterTimeWarpPrototypes();

} // namespace HLF

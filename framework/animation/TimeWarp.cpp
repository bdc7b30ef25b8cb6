/*
 * Implements the warp curves and their XML lookup. RegisterTimeWarpPrototypes puts one prototype
 * of each curve into the factory. A prototype's CreateFromXml clones itself only when the
 * element's "timeWarp" value equals that prototype's own name.
 */
#include "framework/animation/TimeWarp.h"

#include "engine/xml/XmlDoc.h"

#include <cmath>

namespace HLF {

namespace {
// Radians per degree, so the curves can be written with angles in degrees.
constexpr float kDegree = 0.017453292f;
}

std::unique_ptr<TimeWarp> TimeWarp::CreateFromXml(LLF::XmlElement* element) const {
    // A null element or a missing attribute gives null, the same as a name that belongs to another
    // warp.
    const LLF::XmlAttribute* a = element ? element->FindAttribute(u"timeWarp") : nullptr;
    return std::unique_ptr<TimeWarp>(a && a->GetValue() == name_ ? Clone() : nullptr);
}

float TimeWarpAccelerate::Warp(float t) const {
    // At t = 1 the result is exactly 1, whatever rounding sin leaves. At t = 0.5 the curve gives 1
    // - sin(135 deg), about 0.29.
    return t == 1.0f ? 1.0f : 1.0f - std::sin((90.0f * t + 90.0f) * kDegree);
}

float TimeWarpDecelerate::Warp(float t) const {
    return t == 1.0f ? 1.0f : std::sin(90.0f * t * kDegree);
}

float TimeWarpAccDec::Warp(float t) const {
    return t == 1.0f ? 1.0f : std::tan((t - 0.5f) * 2.5f) / 6.0f + 0.5f;
}

float TimeWarpDecAcc::Warp(float t) const {
    return t == 1.0f ? 1.0f : std::atan((t - 0.5f) * 6.0f) / 2.5f + 0.5f;
}

void RegisterTimeWarpPrototypes() {
    TimeWarpFactory& f = TimeWarpFactory::GetInstance();
    f.Register(std::make_unique<TimeWarp>());
    f.Register(std::make_unique<TimeWarpAccelerate>());
    f.Register(std::make_unique<TimeWarpDecelerate>());
    f.Register(std::make_unique<TimeWarpAccDec>());
    f.Register(std::make_unique<TimeWarpDecAcc>());
}

} // namespace HLF

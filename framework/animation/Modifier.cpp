/*
 * Implements the timing that every modifier shares. Start resets the clock and applies the start
 * value. Update turns the accumulated milliseconds into a clamped, optionally warped progress and
 * then either applies it or finishes. Finish and Stop end the run, and only Finish applies the end
 * value. The base Apply only sends code 0, so concrete classes override it. A registered instance
 * acts as a prototype: CreateFromXml builds and loads a fresh object of the instance's own class.
 */
#include "framework/animation/Modifier.h"

#include "engine/xml/XmlDoc.h"
#include "framework/animation/TimeWarp.h"
#include "framework/core/XmlDocEx.h"

#include <algorithm>
#include <bit>

namespace HLF {

using LLF::WString;
using LLF::XmlElement;

Modifier::Modifier() : typeName_(u"modifier") {}

Modifier::~Modifier() = default;

WString Modifier::Dump() const {
    return u"Modifier: " + typeName_;
}

void Modifier::SetTimeWarp(std::unique_ptr<TimeWarp> warp) {
    timeWarp_ = std::move(warp);
}

void Modifier::Start() {
    finished_ = false;
    running_ = true;
    elapsed_ = 0;
    ApplyInitial();
}

void Modifier::ApplyInitial() {
    if (noInitialParamsSet_)
        return;
    // The warp may map 0 to another value, so the start value goes through the warp just as every
    // later frame does.
    Apply(timeWarp_ ? timeWarp_->Warp(0.0f) : 0.0f, 0.0f);
}

bool Modifier::Update(uint32_t dt) {
    if (finished_ || !running_)
        return false;
    elapsed_ += dt;
    uint32_t e = elapsed_;
    // Example: startDelay 500, duration 300 and elapsed 650 give e = 150 and t = 0.5. At elapsed
    // 400 the delay is still running, so e becomes 0 and the start value is applied again.
    if (startDelay_ != 0) {
        if (e < startDelay_) {
            if (noInitialParamsSet_)
                return true;
            e = 0;
        } else {
            e -= startDelay_;
        }
    }
    // A zero duration gives a huge t that the clamp turns into 1, so such a modifier finishes on
    // its first update after the delay.
    float t = duration_ == 0 ? 1000.0f : float(e) / float(duration_);
    t = std::clamp(t, 0.0f, 1.0f);
    if (timeWarp_)
        t = timeWarp_->Warp(t);
    // Finishing is decided on the warped value, and Finish then applies exactly 1 itself.
    if (t >= 1.0f)
        Finish(false);
    else
        Apply(t, float(dt) / 1000.0f);
    return true;
}

void Modifier::Finish(bool silent) {
    // Unlike Stop, Finish applies the end value first, so the target is in its final state before
    // listeners get code 1.
    Apply(1.0f, 0.0f);
    running_ = false;
    finished_ = true;
    elapsed_ = 0;
    if (!silent)
        Send(LLF::Message(this, ModifierMsg::Finished));
}

void Modifier::Stop(bool silent) {
    running_ = false;
    finished_ = true;
    elapsed_ = 0;
    if (!silent)
        Send(LLF::Message(this, ModifierMsg::Finished));
}

void Modifier::Apply(float t, float seconds) {
    Send(LLF::Message(this, ModifierMsg::Applied, 0, std::bit_cast<int>(t), std::bit_cast<int>(seconds)));
}

std::unique_ptr<Modifier> Modifier::CreateFromXml(XmlElement* element) const {
    if (!element || element->GetName() != typeName_)
        return nullptr;
    std::unique_ptr<Modifier> m(CreateDefault());
    if (m->LoadFromXml(element))
        return m;
    return nullptr;
}

std::unique_ptr<Modifier> Modifier::CreateFromText(const WString& text) const {
    XmlDocEx doc;
    if (!doc.Parse(text))
        return nullptr;
    XmlElement* root = doc.GetFirstRootElement();
    return root ? CreateFromXml(root) : nullptr;
}

bool Modifier::LoadFromText(const WString& text) {
    XmlDocEx doc;
    if (!doc.Parse(text))
        return false;
    XmlElement* root = doc.GetFirstRootElement();
    return root && LoadFromXml(root);
}

uint32_t Modifier::ReadMilliseconds(const XmlElement* element, const char16_t* name, uint32_t def) {
    const LLF::XmlAttribute* a = element->FindAttribute(name);
    if (!a)
        return def;
    // Read as a double so that "0.7" gives 700, not 699.
    const double ms = a->GetDouble() * 1000.0;
    // The negated test also sends NaN to the default.
    if (!(ms >= 0.0))
        return def;
    // Values at or above the uint32_t maximum are clamped instead of overflowing the cast.
    return ms >= 4294967295.0 ? 4294967295u : uint32_t(ms);
}

bool Modifier::LoadFromXml(XmlElement* element) {
    if (!element)
        return false;
    duration_ = ReadMilliseconds(element, u"duration", duration_);
    startDelay_ = ReadMilliseconds(element, u"startDelay", startDelay_);
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"noInitialParamsSet"))
        noInitialParamsSet_ = a->GetBool();
    // A present timeWarp attribute replaces any earlier warp with whatever the factory builds from
    // this same element.
    if (element->FindAttribute(u"timeWarp"))
        SetTimeWarp(TimeWarpFactory::GetInstance().Create(element));
    return true;
}

Modifier::Modifier(const Modifier& other)
    : LLF::MessageSender(other), target_(other.target_), elapsed_(other.elapsed_), finished_(other.finished_),
      running_(other.running_), noInitialParamsSet_(other.noInitialParamsSet_), duration_(other.duration_),
      startDelay_(other.startDelay_), timeWarp_(other.timeWarp_ ? other.timeWarp_->Clone() : nullptr),
      typeName_(other.typeName_) {}

} // namespace HLF

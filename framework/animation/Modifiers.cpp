/*
 * Implements the concrete modifiers. Each overrides Apply to turn the progress t, or the frame
 * time, into a change on its target. Each also overrides LoadFromXml to read its own attributes
 * alongside the base timing ones. Faders set alpha, or the screen overlay colour when there is no
 * target. Audio faders set a volume, point modifiers interpolate a position or scale, a rotator
 * turns through a fixed range or at a speed, a blinker alternates visibility or alpha, and a
 * cycler steps through image cells and loops. ModProps and AudioMod are created with a zero
 * duration and act only when t reaches 1.
 */
#include "framework/animation/Modifiers.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/sound/SoundSystem.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/Control.h"
#include "framework/core/ImageProperty.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace HLF {

using LLF::PointF;
using LLF::WString;
using LLF::XmlAttribute;
using LLF::XmlElement;

namespace {

// The "type" attribute as one of the kinds named; another value, or none, leaves `type`.
template <typename Kind>
void ReadType(const XmlElement* element, std::initializer_list<std::pair<const char16_t*, Kind>> names,
              Kind& type) {
    const XmlAttribute* a = element->FindAttribute(u"type");
    if (!a)
        return;
    // The first pair whose name equals the attribute value wins. An unlisted value leaves type as
    // it was.
    for (const auto& [name, kind] : names)
        if (a->GetValue() == name) {
            type = kind;
            return;
        }
}

void ReadFadeType(const XmlElement* element, FadeType& type) {
    ReadType(element,
             {{u"FADEIN", FadeType::FADEIN}, {u"FADEOUT", FadeType::FADEOUT}, {u"FADETO", FadeType::FADETO}},
             type);
}

// t = 0 gives a and t = 1 gives b. For example, a (0,0), b (10,20) and t 0.25 give (2.5,5).
PointF Lerp(PointF a, PointF b, float t) {
    return PointF(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Fader

Fader::Fader() {
    SetTypeName(u"fader");
}

void Fader::SetFadeFromTo(uint8_t from, uint8_t to) {
    from_ = from;
    to_ = to;
}

void Fader::Apply(float t, float) {
    float value = 0;
    // FADEIN maps t 0..1 to alpha 255..0, FADEOUT maps it to 0..255, and FADETO interpolates
    // between from_ and to_.
    switch (fadeType_) {
    case FadeType::FADEIN:
        value = 255.0f - 255.0f * t;
        break;
    case FadeType::FADEOUT:
        value = 255.0f * t;
        break;
    case FadeType::FADETO:
        value = float(from_) + t * (float(to_) - float(from_));
        break;
    // Any other fade type leaves both the target and the overlay untouched.
    default:
        return;
    }
    // The float is truncated to an int and masked to a byte. For example, FADETO from 0 to 255 at
    // t 0.4 gives 102.
    const uint8_t alpha = uint8_t(int(value) & 0xFF);
    if (Control* target = GetTarget()) {
        target->SetAlpha(alpha);
        // Hiding happens only on the final apply (t exactly 1, as Finish passes), and only if the
        // control reports alpha 0 after SetAlpha.
        if (hideOnZeroAlpha_ && t == 1.0f && target->GetAlpha() == 0)
            target->SetVisible(false);
        return;
    }
    // No target: a full-screen fade.
    if (LLF::IRenderSystem* renderer = LLF::CurrentRenderSystem())
        renderer->SetOverlayColor(LLF::Color(fadeColor_.r, fadeColor_.g, fadeColor_.b, alpha));
}

bool Fader::LoadFromXml(XmlElement* element) {
    if (!element)
        return false;
    // Fade bounds are masked to a byte, so fadeTo="256" reads as 0. The base attributes are read
    // last.
    ReadFadeType(element, fadeType_);
    if (const XmlAttribute* a = element->FindAttribute(u"fadeFrom"))
        from_ = uint8_t(a->GetInt() & 0xFF);
    if (const XmlAttribute* a = element->FindAttribute(u"fadeTo"))
        to_ = uint8_t(a->GetInt() & 0xFF);
    if (const XmlAttribute* a = element->FindAttribute(u"hideOnZeroAlpha"))
        hideOnZeroAlpha_ = a->GetBool();
    return Modifier::LoadFromXml(element);
}

// ---------------------------------------------------------------------------------------------
// AudioFader

AudioFader::AudioFader() {
    SetTypeName(u"audiofader");
}

void AudioFader::SetFadeFromTo(float from, float to) {
    from_ = from;
    to_ = to;
}

void AudioFader::Apply(float t, float) {
    // With neither a sound nor a music object nothing is applied. When both are set, only the
    // sound's volume changes.
    if (!sound_ && !music_)
        return;
    float volume = 0;
    switch (fadeType_) {
    case FadeType::FADEIN:
        // Volumes here run on a 0..100 scale, unlike the fader's 0..255.
        volume = 100.0f - 100.0f * t;
        break;
    case FadeType::FADEOUT:
        volume = 100.0f * t;
        break;
    case FadeType::FADETO:
        volume = from_ + t * (to_ - from_);
        break;
    default:
        return;
    }
    if (sound_)
        sound_->SetVolume(volume);
    else
        music_->SetVolume(volume);
}

bool AudioFader::LoadFromXml(XmlElement* element) {
    if (!element)
        return false;
    ReadFadeType(element, fadeType_);
    if (const XmlAttribute* a = element->FindAttribute(u"fadeFrom"))
        from_ = a->GetFloat();
    if (const XmlAttribute* a = element->FindAttribute(u"fadeTo"))
        to_ = a->GetFloat();
    return Modifier::LoadFromXml(element);
}

// ---------------------------------------------------------------------------------------------
// PointModifier, Mover

PointModifier::PointModifier(const char16_t* typeName, const char16_t* startAttribute,
                             const char16_t* endAttribute, PointF start, PointF end)
    : startAttribute_(startAttribute), endAttribute_(endAttribute), start_(start), end_(end) {
    // The subclass supplies the element and attribute names, so Mover and Scaler share loading and
    // interpolation and differ only in ApplyPoint.
    SetTypeName(typeName);
}

void PointModifier::GetPoints(PointF& start, PointF& end) const {
    start = start_;
    end = end_;
}

void PointModifier::SetPoints(PointF start, PointF end) {
    start_ = start;
    end_ = end;
}

void PointModifier::Apply(float t, float) {
    // Without a target nothing happens. The subclass decides what the interpolated point sets on
    // the control.
    if (Control* target = GetTarget())
        ApplyPoint(*target, Lerp(start_, end_, t));
}

bool PointModifier::LoadFromXml(XmlElement* element) {
    if (!element)
        return false;
    if (const XmlAttribute* a = element->FindAttribute(startAttribute_))
        start_ = a->GetPointF();
    if (const XmlAttribute* a = element->FindAttribute(endAttribute_))
        end_ = a->GetPointF();
    return Modifier::LoadFromXml(element);
}

Mover::Mover() : PointModifier(u"mover", u"startPosition", u"endPosition", PointF(0, 0), PointF(0, 0)) {}

bool Mover::LoadFromXml(XmlElement* element) {
    if (element)
        if (const XmlAttribute* a = element->FindAttribute(u"wholePixels"))
            wholePixels_ = a->GetBool();
    return PointModifier::LoadFromXml(element);
}

void Mover::ApplyPoint(Control& target, PointF value) {
    // Rounding happens after interpolation. With wholePixels, (0,0) to (3,0) at t 0.5 sets x to 2
    // rather than 1.5.
    if (wholePixels_)
        value = PointF(std::round(value.x), std::round(value.y));
    target.SetPos(value);
}

// ---------------------------------------------------------------------------------------------
// MoverTo

MoverTo::MoverTo() {
    SetTypeName(u"moverto");
}

void MoverTo::SetTarget(Control* target) {
    // The start is the control's position at the moment it is attached, so the move begins
    // wherever the control stands. A null target keeps the previous start.
    if (target)
        start_ = target->GetPos();
    Modifier::SetTarget(target);
}

void MoverTo::SetEndPositionOffset(PointF offset) {
    endOffset_ = offset;
    // The end is resolved in Apply, because the start is only known once a target has been set,
    // which may happen after loading.
    offsetPending_ = true;
}

void MoverTo::Apply(float t, float) {
    if (offsetPending_) {
        // Example: start (100,50) and offset (20,-10) give end (120,40). The end is computed only
        // once, so a later SetTarget moves the start but not the end.
        end_ = PointF(start_.x + endOffset_.x, start_.y + endOffset_.y);
        offsetPending_ = false;
    }
    if (Control* target = GetTarget())
        target->SetPos(Lerp(start_, end_, t));
}

bool MoverTo::LoadFromXml(XmlElement* element) {
    // Unlike the other modifiers, MoverTo reads the base attributes first, and a null element
    // fails there. When both endPosition and endPositionOffset are present, the offset decides the
    // end on the first Apply.
    if (!Modifier::LoadFromXml(element))
        return false;
    if (const XmlAttribute* a = element->FindAttribute(u"endPosition"))
        SetEndPosition(a->GetPointF());
    if (const XmlAttribute* a = element->FindAttribute(u"endPositionOffset"))
        SetEndPositionOffset(a->GetPointF());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Scaler

Scaler::Scaler() : PointModifier(u"scaler", u"startScale", u"endScale", PointF(0, 0), PointF(1, 1)) {}

// The scaler's defaults run from (0,0) to (1,1), so a scaler without scale attributes grows the
// control from nothing to full size.
void Scaler::ApplyPoint(Control& target, PointF value) {
    target.SetScale(value);
}

// ---------------------------------------------------------------------------------------------
// Rotator

Rotator::Rotator() {
    SetTypeName(u"rotator");
}

void Rotator::GetAngles(float& start, float& end) const {
    start = start_;
    end = end_;
}

void Rotator::SetAngles(float start, float end) {
    start_ = start;
    end_ = end;
}

void Rotator::Apply(float t, float seconds) {
    Control* target = GetTarget();
    if (!target)
        return;
    // FIXED interpolates between the angles, and a positive angleStep snaps the result to its
    // multiples. For example, 0 to 90 at t 0.5 with step 30 gives 45, which rounds to 60.
    if (rotationType_ == RotationType::FIXED) {
        const float angle = start_ + (end_ - start_) * t;
        target->SetRotation(step_ > 0 ? std::round(angle / step_) * step_ : angle);
        return;
    }
    // DELTA: a constant speed; frames too short to turn are carried over to the next one.
    const float s = seconds + carried_;
    // DELTA ignores t and adds speed times the seconds to the current rotation. For example, speed
    // 90 over a 0.016 s frame adds 1.44. A zero speed also makes the product zero, so the seconds
    // keep accumulating in carried_.
    carried_ = 0;
    if (s * speed_ != 0)
        target->SetRotation(target->GetRotation() + s * speed_);
    else
        carried_ = s;
}

bool Rotator::LoadFromXml(XmlElement* element) {
    if (!element)
        return false;
    if (const XmlAttribute* a = element->FindAttribute(u"startAngle"))
        start_ = a->GetFloat();
    if (const XmlAttribute* a = element->FindAttribute(u"endAngle"))
        end_ = a->GetFloat();
    if (const XmlAttribute* a = element->FindAttribute(u"speed"))
        speed_ = a->GetFloat();
    if (const XmlAttribute* a = element->FindAttribute(u"angleStep"))
        step_ = a->GetFloat();
    // A type other than FIXED or DELTA leaves rotationType_ unchanged.
    ReadType(element, {{u"FIXED", RotationType::FIXED}, {u"DELTA", RotationType::DELTA}}, rotationType_);
    return Modifier::LoadFromXml(element);
}

// ---------------------------------------------------------------------------------------------
// Blinker

Blinker::Blinker() {
    SetTypeName(u"blinker");
}

void Blinker::GetAlphas(uint8_t& alpha1, uint8_t& alpha2) const {
    alpha1 = alpha1_;
    alpha2 = alpha2_;
}

void Blinker::SetAlphas(uint8_t alpha1, uint8_t alpha2) {
    alpha1_ = alpha1;
    alpha2_ = alpha2;
}

void Blinker::Apply(float t, float) {
    Control* target = GetTarget();
    if (!target)
        return;
    // At t 1 the final state is set: visibleOnFinish gives the visibility, or in ALPHA mode
    // chooses alpha1 over alpha2.
    if (t >= 1.0f) {
        if (blinkType_ == BlinkType::VISIBILITY)
            target->SetVisible(visibleOnFinish_);
        else
            target->SetAlpha(visibleOnFinish_ ? alpha1_ : alpha2_);
        return;
    }
    if (blinksCount_ <= 0) {
        // The warning is logged only once for this object, and nothing is applied.
        if (!warned_)
            LLF::Log::GetInstance().Print(
                "Warning: Blinker on control \"%s\" has blinks count %d and does nothing.",
                LLF::ToUtf8(target->GetName()).c_str(), blinksCount_);
        warned_ = true;
        return;
    }
    // blinksCount half-periods over the duration.
    const float period = 2.0f / float(blinksCount_);
    // phase is t modulo period. For example, blinksCount 4 gives period 0.5, so t 0.6 gives phase
    // 0.1, which falls in the first half, so the start state shows.
    const float phase = t > period ? t - period * std::trunc(t / period) : t;
    const bool first = phase < period / 2;
    if (blinkType_ == BlinkType::VISIBILITY)
        target->SetVisible(first ? visibleOnStart_ : !visibleOnStart_);
    else
        target->SetAlpha(first ? alpha1_ : alpha2_);
}

bool Blinker::LoadFromXml(XmlElement* element) {
    if (!element)
        return false;
    if (const XmlAttribute* a = element->FindAttribute(u"visibleOnFinish"))
        visibleOnFinish_ = a->GetBool();
    if (const XmlAttribute* a = element->FindAttribute(u"visibleOnStart"))
        visibleOnStart_ = a->GetBool();
    if (const XmlAttribute* a = element->FindAttribute(u"blinksCount"))
        blinksCount_ = a->GetInt();
    ReadType(element, {{u"VISIBILITY", BlinkType::VISIBILITY}, {u"ALPHA", BlinkType::ALPHA}}, blinkType_);
    const XmlAttribute* alpha1 = element->FindAttribute(u"alpha1");
    const XmlAttribute* alpha2 = element->FindAttribute(u"alpha2");
    // The alphas change only when both attributes are present; one alone is ignored.
    if (alpha1 && alpha2)
        SetAlphas(uint8_t(alpha1->GetInt() & 0xFF), uint8_t(alpha2->GetInt() & 0xFF));
    return Modifier::LoadFromXml(element);
}

// ---------------------------------------------------------------------------------------------
// Cycler

Cycler::Cycler() {
    SetTypeName(u"cycler");
}

void Cycler::SetTarget(Control* target) {
    // Only ImageProperty controls, or null, are accepted. Any other control is logged and the
    // previous target is kept.
    if (target && !target->Is<ImageProperty>()) {
        LLF::Log::GetInstance().Print("Error: Can't set target with name %s for Cycler modifier.",
                                      LLF::ToUtf8(target->GetName()).c_str());
        return;
    }
    Modifier::SetTarget(target);
}

void Cycler::Apply(float, float seconds) {
    Control* target = GetTarget();
    auto* property = dynamic_cast<ImageProperty*>(target);
    if (!property)
        return;
    LLF::Image* image = property->GetImage();
    // The negated test also rejects an fps that is NaN.
    if (!image || !(fps_ > 0.0f)) {
        if (!warned_)
            LLF::Log::GetInstance().Print(
                "Warning: Cycler on control \"%s\" does nothing: %s.", LLF::ToUtf8(target->GetName()).c_str(),
                image ? "its frame rate is not above 0" : "the control has no image");
        warned_ = true;
        return;
    }
    const int cells = int(image->GetCells()), loops = int(image->GetLoops());
    // Once the countdown has gone below zero it restarts at one frame's length before this frame's
    // seconds are taken off, so at most one step happens per Apply. For example, at fps 10 with
    // 0.016 s frames, a step comes on the seventh frame.
    if (timeToNext_ < 0)
        timeToNext_ = 1.0f / fps_;
    timeToNext_ -= seconds;
    if (timeToNext_ < 0) {
        // FORWARD walks the cells, then the loops, then wraps. With 3 cells and 2 loops the order
        // is (0,0), (1,0), (2,0), (0,1), (1,1), (2,1), and then (0,0) again. The -1 pair marks
        // that nothing has been shown yet.
        if (cycleType_ == CycleType::FORWARD) {
            if (cell_ == -1 && loop_ == -1) {
                cell_ = 0;
                loop_ = 0;
                step_ = 1;
            } else if (cell_ + 1 < cells) {
                cell_ += step_;
            } else if (loop_ + 1 < loops) {
                loop_ += step_;
                cell_ = 0;
            } else {
                cell_ = 0;
                loop_ = 0;
            }
        } else if (cycleType_ == CycleType::BACKWARD) {
            // BACKWARD mirrors FORWARD: it starts at the last cell of the last loop and wraps from
            // (0,0) back to there.
            if (cell_ == -1 && loop_ == -1) {
                cell_ = cells - 1;
                loop_ = loops - 1;
                step_ = -1;
            } else if (cell_ - 1 >= 0) {
                cell_ += step_;
            } else if (loop_ - 1 < 0) {
                cell_ = cells - 1;
                loop_ = loops - 1;
            } else {
                loop_ += step_;
                cell_ = cells - 1;
            }
        }
    }
    // Indices still at -1 are not sent, so the image is untouched until the first step.
    if (cell_ != -1)
        property->SetImageCell(cell_);
    if (loop_ != -1)
        property->SetImageLoop(loop_);
}

bool Cycler::LoadFromXml(XmlElement* element) {
    if (!element)
        return false;
    if (const XmlAttribute* a = element->FindAttribute(u"fps"))
        fps_ = a->GetFloat();
    ReadType(element,
             {{u"FORWARD", CycleType::FORWARD},
              {u"BACKWARD", CycleType::BACKWARD},
              {u"ROUND", CycleType::ROUND},
              {u"RANDOM", CycleType::RANDOM}},
             cycleType_);
    return Modifier::LoadFromXml(element);
}

// ---------------------------------------------------------------------------------------------
// ModProps

ModProps::ModProps() {
    SetTypeName(u"modprops");
    // With a zero duration the base Update finishes as soon as the delay is over, so Apply gets t
    // = 1 once.
    SetDuration(0);
}

ModProps::~ModProps() = default;

ModProps::ModProps(const ModProps& other) : Modifier(other) {
    // The stored element is deep-copied, so each clone owns its own properties.
    SetProperties(other.properties_.get());
}

void ModProps::SetProperties(const XmlElement* element) {
    // The element is copied, so the caller keeps its own; null clears the properties.
    properties_ = element ? std::make_unique<XmlElement>(*element) : nullptr;
}

bool ModProps::Update(uint32_t dt) {
    if (IsFinished() || !IsRunning())
        return false;
    AddElapsed(dt);
    if (GetElapsed() < GetStartDelay())
        return true;
    return Modifier::Update(dt);
}

void ModProps::Apply(float t, float) {
    Control* target = GetTarget();
    if (t < 1.0f || !target || !properties_)
        return;
    XmlElement copy(*properties_); // loading marks applied styles in the element
    target->LoadFromXml(&copy);
}

bool ModProps::LoadFromXml(XmlElement* element) {
    if (!element)
        return false;
    // The whole element, with all its attributes and children, becomes the properties loaded into
    // the target. Of the base attributes only startDelay is read, so the duration stays 0.
    SetProperties(element);
    SetStartDelay(ReadMilliseconds(element, u"startDelay", GetStartDelay()));
    return true;
}

// ---------------------------------------------------------------------------------------------
// AudioMod

AudioMod::AudioMod() {
    SetTypeName(u"audiomod");
    SetDuration(0);
}

void AudioMod::SetAction(bool play, const WString& soundName, const WString& musicName) {
    play_ = play;
    soundName_ = soundName;
    musicName_ = musicName;
}

bool AudioMod::Update(uint32_t dt) {
    if (IsFinished() || !IsRunning())
        return false;
    AddElapsed(dt);
    if (GetElapsed() < GetStartDelay())
        return true;
    return Modifier::Update(dt);
}

void AudioMod::Apply(float t, float) {
    if (t < 1.0f || !GetTarget())
        return;
    LLF::SoundSystem& sounds = LLF::SoundSystem::GetInstance();
    // Empty names skip the lookup, and names that are not found give null and are skipped below.
    LLF::Sound* sound = soundName_.empty() ? nullptr : sounds.FindSound(soundName_);
    LLF::Music* music = musicName_.empty() ? nullptr : sounds.FindMusic(musicName_);
    LLF::ISoundDriver* driver = LLF::SoundSystem::CurrentDriver();
    // Without a current driver nothing is played or stopped.
    if (!driver)
        return;
    if (play_) {
        if (sound)
            driver->PlaySound(sound);
        if (music)
            driver->PlayMusic(music);
    } else {
        if (sound)
            driver->StopSound(sound);
        if (music)
            driver->StopMusic(music);
    }
}

bool AudioMod::LoadFromXml(XmlElement* element) {
    if (!element)
        return false;
    SetStartDelay(ReadMilliseconds(element, u"startDelay", GetStartDelay()));
    if (const XmlAttribute* a = element->FindAttribute(u"action"))
        play_ = a->GetValue() == u"play";
    if (const XmlAttribute* a = element->FindAttribute(u"sound"))
        soundName_ = WString(a->GetValue());
    if (const XmlAttribute* a = element->FindAttribute(u"music"))
        musicName_ = WString(a->GetValue());
    return true;
}

} // namespace HLF

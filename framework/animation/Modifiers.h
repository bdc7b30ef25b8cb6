#pragma once
// The concrete modifiers. Each reads its own attributes (see LoadFromXml of each) and, unless
// stated, the common ones of Modifier. Without a target nothing is applied, except by the fader,
// which then fades the whole screen through the render system's overlay colour.
#include "engine/core/Types.h"
#include "framework/animation/Modifier.h"
#include "framework/core/AssetRef.h"

#include <memory>

namespace LLF {
class Sound;
class Music;
} // namespace LLF

namespace HLF {

// The kinds a modifier's "type" attribute names, under the same names as in the XML.
enum class FadeType { FADEIN, FADEOUT, FADETO };
enum class RotationType { DELTA, FIXED };
enum class BlinkType { VISIBILITY, ALPHA };
enum class CycleType { FORWARD, BACKWARD, ROUND, RANDOM };

// Alpha: FADEIN 255 - 255 t, FADEOUT 255 t, FADETO from + t (to - from). With hideOnZeroAlpha the
// target is hidden when it ends at alpha 0. "type", "fadeFrom", "fadeTo", "hideOnZeroAlpha".
class Fader : public Modifier {
    LLF_OBJECT(Fader, Modifier)
public:
    Fader();
    virtual FadeType GetFadeType() const { return fadeType_; }
    virtual void SetFadeType(FadeType type) { fadeType_ = type; }
    virtual void SetFadeFromTo(uint8_t from, uint8_t to);
    // The screen-fade colour used without a target (its alpha is ignored).
    virtual void SetFadeColor(LLF::Color colour) { fadeColor_ = colour; }
    virtual void SetHideOnZeroAlpha(bool hide) { hideOnZeroAlpha_ = hide; }
    void Apply(float t, float seconds) override;
    bool LoadFromXml(LLF::XmlElement* element) override;
    Modifier* Clone() const override { return new Fader(*this); }
    Modifier* CreateDefault() const override { return new Fader(); }

private:
    FadeType fadeType_ = FadeType::FADEIN;
    uint8_t from_ = 0, to_ = 0;
    bool hideOnZeroAlpha_ = false;
    LLF::Color fadeColor_{0, 0, 0, 255};
};

// Volume (0..100) of a sound, else of a music, set in code: FADEIN 100 - 100 t, FADEOUT 100 t,
// FADETO from + t (to - from). "type", "fadeFrom", "fadeTo".
class AudioFader : public Modifier {
    LLF_OBJECT(AudioFader, Modifier)
public:
    AudioFader();
    virtual FadeType GetFadeType() const { return fadeType_; }
    virtual void SetFadeType(FadeType type) { fadeType_ = type; }
    virtual void SetFadeFromTo(float from, float to);
    virtual void SetMusic(LLF::Music* music) { music_ = music; }
    virtual void SetSound(LLF::Sound* sound) { sound_ = sound; }
    void Apply(float t, float seconds) override;
    bool LoadFromXml(LLF::XmlElement* element) override;
    Modifier* Clone() const override { return new AudioFader(*this); }
    Modifier* CreateDefault() const override { return new AudioFader(); }

private:
    FadeType fadeType_ = FadeType::FADEIN;
    float from_ = 0, to_ = 0;
    AssetRef<LLF::Sound> sound_;
    AssetRef<LLF::Music> music_;
};

// A point of the target (its position, its scale) carried from a start to an end value:
// start + t (end - start). The two values are read from a pair of attributes named by the kind.
class PointModifier : public Modifier {
    LLF_OBJECT(PointModifier, Modifier)
public:
    void Apply(float t, float seconds) override;
    bool LoadFromXml(LLF::XmlElement* element) override;

protected:
    PointModifier(const char16_t* typeName, const char16_t* startAttribute, const char16_t* endAttribute,
                  LLF::PointF start, LLF::PointF end);
    void GetPoints(LLF::PointF& start, LLF::PointF& end) const;
    void SetPoints(LLF::PointF start, LLF::PointF end);
    // Gives the target the point of the moment.
    virtual void ApplyPoint(Control& target, LLF::PointF value) = 0;

private:
    const char16_t* startAttribute_;
    const char16_t* endAttribute_;
    LLF::PointF start_, end_;
};

// Position from start to end. "startPosition", "endPosition"; "wholePixels" (default false) rounds
// the position to whole pixels, so a slow drift changes the picture only once it has moved a pixel
// (the renderer then redraws nothing in between) and the picture stays crisp.
class Mover : public PointModifier {
    LLF_OBJECT(Mover, PointModifier)
public:
    Mover();
    virtual void GetPositions(LLF::PointF& start, LLF::PointF& end) const { GetPoints(start, end); }
    virtual void SetPositions(LLF::PointF start, LLF::PointF end) { SetPoints(start, end); }
    bool LoadFromXml(LLF::XmlElement* element) override;
    Modifier* Clone() const override { return new Mover(*this); }
    Modifier* CreateDefault() const override { return new Mover(); }

protected:
    void ApplyPoint(Control& target, LLF::PointF value) override;

private:
    bool wholePixels_ = false;
};

// Position from wherever the target is when it becomes the target to an end position, or to
// that start plus an offset. Common attributes first, then "endPosition", "endPositionOffset".
class MoverTo : public Modifier {
    LLF_OBJECT(MoverTo, Modifier)
public:
    MoverTo();
    void SetTarget(Control* target) override;
    virtual LLF::PointF GetEndPosition() const { return end_; }
    virtual void SetEndPosition(LLF::PointF end) { end_ = end; }
    // The end becomes start + offset at the next Apply.
    virtual void SetEndPositionOffset(LLF::PointF offset);
    void Apply(float t, float seconds) override;
    bool LoadFromXml(LLF::XmlElement* element) override;
    Modifier* Clone() const override { return new MoverTo(*this); }
    Modifier* CreateDefault() const override { return new MoverTo(); }

private:
    LLF::PointF start_, end_, endOffset_;
    bool offsetPending_ = false;
};

// Scale from start (0, 0) to end (1, 1). "startScale", "endScale".
class Scaler : public PointModifier {
    LLF_OBJECT(Scaler, PointModifier)
public:
    Scaler();
    virtual void GetScales(LLF::PointF& start, LLF::PointF& end) const { GetPoints(start, end); }
    virtual void SetScales(LLF::PointF start, LLF::PointF end) { SetPoints(start, end); }
    Modifier* Clone() const override { return new Scaler(*this); }
    Modifier* CreateDefault() const override { return new Scaler(); }

protected:
    void ApplyPoint(Control& target, LLF::PointF value) override;
};

// FIXED: rotation from the start to the end angle. DELTA: turns at `speed` degrees per second
// for the duration, whatever t. "startAngle", "endAngle", "speed", "type"; "angleStep" (FIXED
// only, default 0: smooth) turns in steps of that many degrees, so a slow sway changes the
// picture a few times a second instead of every frame.
class Rotator : public Modifier {
    LLF_OBJECT(Rotator, Modifier)
public:
    Rotator();
    virtual float GetSpeed() const { return speed_; }
    virtual void GetAngles(float& start, float& end) const;
    virtual RotationType GetRotationType() const { return rotationType_; }
    virtual void SetAngles(float start, float end);
    virtual void SetSpeed(float speed) { speed_ = speed; }
    virtual void SetRotationType(RotationType type) { rotationType_ = type; }
    void Apply(float t, float seconds) override;
    bool LoadFromXml(LLF::XmlElement* element) override;
    Modifier* Clone() const override { return new Rotator(*this); }
    Modifier* CreateDefault() const override { return new Rotator(); }

private:
    float start_ = 0, end_ = 360, speed_ = 45, step_ = 0;
    RotationType rotationType_ = RotationType::FIXED;
    float carried_ = 0;
};

// Blinks the target's visibility (or alternates two alphas): blinksCount half-periods over the
// duration, starting in the visibleOnStart state, and ends in the visibleOnFinish state. A
// count of 0 or less blinks nothing (one warning). "visibleOnFinish", "visibleOnStart",
// "blinksCount", "type", "alpha1" and "alpha2" (both or neither).
class Blinker : public Modifier {
    LLF_OBJECT(Blinker, Modifier)
public:
    Blinker();
    virtual bool GetVisibleOnFinish() const { return visibleOnFinish_; }
    virtual bool GetVisibleOnStart() const { return visibleOnStart_; }
    virtual int GetBlinksCount() const { return blinksCount_; }
    virtual BlinkType GetBlinkType() const { return blinkType_; }
    virtual void GetAlphas(uint8_t& alpha1, uint8_t& alpha2) const;
    virtual void SetVisibleOnFinish(bool visible) { visibleOnFinish_ = visible; }
    virtual void SetVisibleOnStart(bool visible) { visibleOnStart_ = visible; }
    virtual void SetBlinksCount(int count) { blinksCount_ = count; }
    virtual void SetBlinkType(BlinkType type) { blinkType_ = type; }
    virtual void SetAlphas(uint8_t alpha1, uint8_t alpha2);
    void Apply(float t, float seconds) override;
    bool LoadFromXml(LLF::XmlElement* element) override;
    Modifier* Clone() const override { return new Blinker(*this); }
    Modifier* CreateDefault() const override { return new Blinker(); }

private:
    bool visibleOnFinish_ = true, visibleOnStart_ = true;
    int blinksCount_ = 3;
    BlinkType blinkType_ = BlinkType::VISIBILITY;
    uint8_t alpha1_ = 127, alpha2_ = 255;
    bool warned_ = false;
};

// Steps through the frames of the target's image at `fps` frames per second (FORWARD or
// BACKWARD; ROUND and RANDOM keep the frame). Only a control with an image property can be the
// target; one without an image gets nothing but a warning. "fps", "type".
class Cycler : public Modifier {
    LLF_OBJECT(Cycler, Modifier)
public:
    Cycler();
    void SetTarget(Control* target) override;
    virtual float GetFps() const { return fps_; }
    virtual CycleType GetCycleType() const { return cycleType_; }
    virtual void SetFps(float fps) { fps_ = fps; }
    virtual void SetCycleType(CycleType type) { cycleType_ = type; }
    void Apply(float t, float seconds) override;
    bool LoadFromXml(LLF::XmlElement* element) override;
    Modifier* Clone() const override { return new Cycler(*this); }
    Modifier* CreateDefault() const override { return new Cycler(); }

private:
    float fps_ = 2.0f;
    int loop_ = -1, cell_ = -1, step_ = -1;
    float timeToNext_ = -1.0f;
    CycleType cycleType_ = CycleType::FORWARD;
    bool warned_ = false;
};

// Applies a set of control attributes (the element itself) to the target once, after the start
// delay. Reads only "startDelay".
class ModProps : public Modifier {
    LLF_OBJECT(ModProps, Modifier)
public:
    ModProps();
    ModProps(const ModProps& other);
    ~ModProps() override;
    virtual const LLF::XmlElement* GetProperties() const { return properties_.get(); }
    // Keeps a copy.
    virtual void SetProperties(const LLF::XmlElement* element);
    bool Update(uint32_t dt) override;
    void Apply(float t, float seconds) override;
    bool LoadFromXml(LLF::XmlElement* element) override;
    Modifier* Clone() const override { return new ModProps(*this); }
    Modifier* CreateDefault() const override { return new ModProps(); }

private:
    std::unique_ptr<LLF::XmlElement> properties_;
};

// Plays (or stops) a sound and a music by name once, after the start delay; needs a target.
// Reads "startDelay", "action" ("play", else stop), "sound", "music".
class AudioMod : public Modifier {
    LLF_OBJECT(AudioMod, Modifier)
public:
    AudioMod();
    virtual void SetAction(bool play, const LLF::WString& soundName, const LLF::WString& musicName);
    bool Update(uint32_t dt) override;
    void Apply(float t, float seconds) override;
    bool LoadFromXml(LLF::XmlElement* element) override;
    Modifier* Clone() const override { return new AudioMod(*this); }
    Modifier* CreateDefault() const override { return new AudioMod(); }

private:
    bool play_ = true;
    LLF::WString soundName_, musicName_;
};

} // namespace HLF

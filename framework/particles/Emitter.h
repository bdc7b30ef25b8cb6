#pragma once
// A control that spawns, moves and draws a particle system (sparkles, glows, smoke).
//
// Each particle is a textured quad of the emitter's image with a lifetime, a velocity and an
// acceleration; its colour, half-size and friction follow key frames over its life (time 0 at
// birth, 1 at death). Particles are born at random points of the emit region (EmitRegion.h);
// every random value comes from the game's generator (GameServices().Random), so a seeded
// generator repeats a run exactly.
//
// Life: loaded (idle: Update does nothing at all) -> Start (code 10) -> emitting while the life
// left lasts (emitRate particles per second, leftover time carried between frames) -> the last
// particle dies -> done (code 11, or removed from the parent and deleted with autoDetach) ->
// idle until Start is called again. StopEmitting ends the emitting phase early.
//
// XML ("emitter"; the image attributes first, then these, then the common control attributes, so
// an explicit "size" wins over the image's):
//   <emitter name="sparkles" imageName="sparkle" lifeTime="1.5" emitRate="40"
//            blendMode="additive|normal" imageFramesSpeed="0.1">
//     <emitRegion shape="circle" data="0,0,10,30"/>
//     <particle life="1" lifeFluct="0.2" speed="0,-40" speedFluct="20,20"
//               acceleration="0,30" accelerationFluct="0,0" autoDetach="true">
//       <color><range time="0" data="255,255,255,255"/><range time="1" data="255,200,0,0"/></color>
//       <size><range time="0" data="8,8"/><range time="1" data="2,2"/></size>
//       <friction><range time="0" data="10,10"/></friction>
//     </particle>
//   </emitter>
// Times in seconds. Particle-system files ("scripts/psystems.xml") hold such elements under a
// "particlesystems" root, looked up by "name" with ControlFactory::CreateFromFile(path,
// u"particlesystems", name).
//
// Drawing: with imageFramesSpeed 0 all particles go to the renderer as one mesh of the image's
// current cell; otherwise each particle is drawn on its own with its own cell. A mesh needs an
// image of power-of-two size; any other image is drawn particle by particle as scaled frames
// (alpha kept, the colour tint dropped).
//
// Limits: at most GetMaxParticles() particles live at once (time that would emit more is
// dropped); an emitRate of 0 or less emits nothing.
#include "framework/core/Control.h"
#include "framework/core/ImageProperty.h"
#include "framework/particles/EmitRegion.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace HLF {

// Events an emitter sends (sender = the emitter, numbers 0, empty text).
enum class EmitterMsg {
    Started = 10,
    Done = 11, // not sent when autoDetach removes the emitter
};
// The former unscoped names of these codes, kept for code that has not moved to EmitterMsg yet.
enum EmitterMessage {
    EMITTER_MSG_STARTED = int(EmitterMsg::Started),
    EMITTER_MSG_DONE = int(EmitterMsg::Done),
};

// A key frame: a value at a fraction of the particle's life.
template <typename T> struct ParticleKey {
    float time = 0;
    T value{};
};
using ColorKeys = std::vector<ParticleKey<LLF::Color>>;
using PointKeys = std::vector<ParticleKey<LLF::PointF>>;

// The value at fraction f: an exact key wins; otherwise the closest keys below and above f are
// interpolated linearly (per channel or axis). Outside the keys' range the nearest end key holds.
// Keys need not be sorted; an empty list gives `fallback`.
LLF::Color InterpolateKeys(const ColorKeys& keys, float f,
                           LLF::Color fallback = LLF::Color(255, 255, 255, 255));
LLF::PointF InterpolateKeys(const PointKeys& keys, float f, LLF::PointF fallback = LLF::PointF());

class Emitter;

struct Particle {
    LLF::PointF position;
    LLF::PointF halfSize;
    LLF::Color colour;
    uint32_t lifeLeft = 0; // ms
    uint32_t totalLife = 0;
    float lifeFraction = 0;
    uint32_t frameTimer = 0; // ms
    int cell = 0;
    LLF::PointF velocity;     // pixels per second
    LLF::PointF acceleration; // pixels per second squared
    uint32_t slot = 0;        // index of its quad
    Emitter* emitter = nullptr;
};

class Emitter : public Control, public ImageProperty {
    LLF_OBJECT2(Emitter, Control, ImageProperty)
public:
    static constexpr uint32_t kUnlimitedLife = 4294967295u;
    static constexpr size_t kDefaultMaxParticles = 10000;
    static constexpr int kVerticesPerQuad = 6;

    Emitter();
    ~Emitter() override;

    // Emission and particles, then (unless the emitter just finished) the control's own update.
    // Nothing at all happens before Start or once done.
    void Update(uint32_t dt) override;
    // The particles (when started, not done and renderable), then the children. No background.
    void Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) override;
    // Read: the image attributes, then the emitter's attributes and elements, then the control's;
    // the load fails when the image cannot be set. Written: the control's, the image's, then the
    // emitter's, its elements before the child controls. Editor: "Emitter properties" (Emit
    // rate, Blend mode, Frames speed), then the image and control groups.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();
    using Control::GetEditorProperties;
    using Control::SetEditorProperty;
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<Emitter>(); }

    virtual EmitRegion* GetEmitRegion() const { return region_.get(); }
    virtual float GetEmitRate() const { return emitRate_; }
    virtual const ColorKeys& GetColorKeys() const { return colourKeys_; }
    // An empty list gives the single key (0, white).
    virtual void SetColorKeys(const ColorKeys& keys);
    // Particles per second.
    virtual void SetEmitRate(float rate);
    virtual void SetParticleLife(uint32_t lifeMs, uint32_t fluctuationMs);
    // Takes ownership; the previous region is deleted. Null: particles are born at (100, 100).
    virtual void SetEmitRegion(EmitRegion* region);
    // Emission for `lifeMs` (0 keeps the current life left); sends code 10.
    virtual void Start(uint32_t lifeMs = 0);
    // Ends emission; live particles finish their lives.
    virtual void StopEmitting();
    // Started, emission over and every particle dead.
    virtual bool IsDone() const;
    // Spawns one particle; false when the limit of live particles is reached.
    virtual bool EmitParticle();

    // -- the rest of the set-up (what the XML sets)
    const PointKeys& GetSizeKeys() const { return sizeKeys_; }
    const PointKeys& GetFrictionKeys() const { return frictionKeys_; }
    // Empty lists give the single keys (0, (50, 50)) and (0, (0, 0)).
    void SetSizeKeys(const PointKeys& keys);
    void SetFrictionKeys(const PointKeys& keys);
    void SetSpeed(LLF::PointF speed, LLF::PointF fluctuation) {
        speed_ = speed;
        speedFluct_ = fluctuation;
    }
    void SetAcceleration(LLF::PointF acceleration, LLF::PointF fluctuation) {
        acceleration_ = acceleration;
        accelerationFluct_ = fluctuation;
    }
    LLF::PointF GetSpeed() const { return speed_; }
    LLF::PointF GetSpeedFluct() const { return speedFluct_; }
    LLF::PointF GetAcceleration() const { return acceleration_; }
    LLF::PointF GetAccelerationFluct() const { return accelerationFluct_; }
    uint32_t GetParticleLife() const { return particleLife_; }
    uint32_t GetParticleLifeFluct() const { return particleLifeFluct_; }
    void SetAutoDetach(bool on) { autoDetach_ = on; }
    bool IsAutoDetach() const { return autoDetach_; }
    void SetAdditive(bool on) { additive_ = on; }
    bool IsAdditive() const { return additive_; }
    // Seconds per image cell; 0 shows the image's current cell on every particle. Negative values
    // count as 0.
    void SetImageFramesSpeed(float seconds) { framesSpeed_ = seconds > 0 ? seconds : 0; }
    float GetImageFramesSpeed() const { return framesSpeed_; }
    // The emission time the emitter was given ("lifeTime"), and what is left of it.
    uint32_t GetLifeTime() const { return lifeTime_; }
    void SetLifeTime(uint32_t ms) { lifeTime_ = lifeLeft_ = ms; }
    uint32_t GetLifeLeft() const { return lifeLeft_; }
    uint32_t GetEmitAccumulator() const { return accumulator_; }
    bool IsStarted() const { return started_; }
    size_t GetMaxParticles() const { return maxParticles_; }
    void SetMaxParticles(size_t count) { maxParticles_ = count; }

    const std::vector<Particle>& GetParticles() const { return particles_; }
    size_t GetParticlesCount() const { return particles_.size(); }
    // Six vertices per slot (two triangles); dead slots have alpha 0.
    const std::vector<LLF::MeshVertex>& GetQuads() const { return quads_; }
    size_t GetFreeSlotsCount() const { return freeSlots_.size(); }

private:
    void BuildQuad(const Particle& p);
    void UpdateParticles(uint32_t dt);
    void DrawScaledFrames(LLF::IRenderSystem* renderer, const DrawState& state);
    float EmitPeriod() const; // ms per particle, 0 when nothing is emitted
    // The "emitRegion" and "particle" elements.
    void LoadElements(LLF::XmlElement& element);
    void SaveElements(LLF::XmlElement& element) const;

    uint32_t accumulator_ = 0;
    uint32_t lifeLeft_ = kUnlimitedLife;
    uint32_t lifeTime_ = kUnlimitedLife;
    bool started_ = false;
    bool done_ = false;
    bool autoDetach_ = false;
    bool additive_ = true;
    bool warnedLimit_ = false;
    float emitRate_ = 20;
    float framesSpeed_ = 0;
    ColorKeys colourKeys_;
    PointKeys sizeKeys_;
    PointKeys frictionKeys_;
    LLF::PointF acceleration_;
    LLF::PointF accelerationFluct_{2.5f, 2.5f};
    LLF::PointF speed_;
    LLF::PointF speedFluct_;
    uint32_t particleLife_ = 4500;
    uint32_t particleLifeFluct_ = 500;
    size_t maxParticles_ = kDefaultMaxParticles;
    std::unique_ptr<EmitRegion> region_;
    std::vector<Particle> particles_;
    std::vector<LLF::MeshVertex> quads_;
    std::vector<uint32_t> freeSlots_;
};

// Registers the emitter prototype ("emitter") with the control factory.
void RegisterParticlePrototypes();

} // namespace HLF

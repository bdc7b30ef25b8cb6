/*
 * Runs a particle emitter control. Update turns elapsed time into emissions through a carried-over
 * accumulator, and EmitParticle creates particles with random life, speed and acceleration, giving
 * each a six-vertex slot in a shared quad buffer. UpdateParticles ages, moves and re-tints each
 * particle from its key frames, then rewrites its quad. A dead particle leaves its slot in the
 * buffer with alpha 0 and pushes it onto a free list that later emissions reuse, so the buffer
 * never shrinks. Draw sends the buffer as one mesh, as one mesh per particle, or as scaled frames,
 * depending on the image and the frames speed.
 */
#include "framework/particles/Emitter.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/xml/XmlDoc.h"
#include "framework/animation/Modifier.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/GameServices.h"
#include "framework/core/PropertyTable.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace HLF {

using LLF::Color;
using LLF::MeshVertex;
using LLF::PointF;
using LLF::WString;
using LLF::XmlAttribute;
using LLF::XmlElement;

namespace {

const Color kWhite(255, 255, 255, 255);
const PointF kDefaultSize(50, 50);

// The value is clamped, then truncated towards zero, so a=0, b=255, t=0.5 gives 127. A t outside
// [0, 1] saturates at 0 or 255 instead of wrapping.
uint8_t LerpByte(uint8_t a, uint8_t b, float t) {
    const float v = float(a) + (float(b) - float(a)) * t;
    return uint8_t(std::clamp(v, 0.0f, 255.0f));
}
Color Lerp(const Color& a, const Color& b, float t) {
    return Color(LerpByte(a.r, b.r, t), LerpByte(a.g, b.g, t), LerpByte(a.b, b.b, t), LerpByte(a.a, b.a, t));
}
PointF Lerp(const PointF& a, const PointF& b, float t) {
    return PointF(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

// Every key is scanned once and no order is assumed. Example with keys (0,a), (0.5,b), (1,c) and
// f=0.25: before is time 0 and after is time 0.5, so the result is a lerp at
// t=(0.25-0)/(0.5-0)=0.5.
template <typename T> T Interpolate(const std::vector<ParticleKey<T>>& keys, float f, const T& fallback) {
    if (keys.empty())
        return fallback;
    if (keys.size() == 1)
        return keys[0].value;
    // At or past the end, a key whose time is exactly 1 wins; if there is none, the search below
    // runs as for any other f.
    if (f >= 1)
        for (const auto& k : keys)
            if (k.time == 1)
                return k.value;
    const ParticleKey<T>* before = nullptr;
    const ParticleKey<T>* after = nullptr;
    for (const auto& k : keys) {
        if (k.time == f)
            return k.value;
        // Keeps the greatest time strictly below f and the least time strictly above it; when two
        // keys share a time, the first one seen is kept.
        if (k.time < f && (!before || k.time > before->time))
            before = &k;
        if (k.time > f && (!after || k.time < after->time))
            after = &k;
    }
    // Outside the keys' range the nearest end key holds (never an extrapolation towards a key on
    // the wrong side, and never a zero-length span).
    if (!before && !after)
        return keys[0].value; // f is not a number
    if (!before)
        return after->value;
    if (!after)
        return before->value;
    // Both neighbours differ from f and lie on opposite sides of it, so the divisor is positive.
    return Lerp(before->value, after->value, (f - before->time) / (after->time - before->time));
}

// Key frames from "range" children ("time", "data").
template <typename T, typename Read>
std::vector<ParticleKey<T>> ReadKeys(const XmlElement* parent, const char16_t* name, Read read) {
    std::vector<ParticleKey<T>> keys;
    // A null parent or a missing list gives an empty vector, which the Set...Keys callers turn
    // into their single default key.
    const XmlElement* list = parent ? parent->FindChild(name) : nullptr;
    if (!list)
        return keys;
    for (const XmlElement* r : list->Children()) {
        if (r->IsComment() || r->GetName() != u"range")
            continue;
        // A range without time or data keeps 0 or the value-initialized T for that part, and is
        // still added as a key.
        ParticleKey<T> key;
        if (const XmlAttribute* t = r->FindAttribute(u"time"))
            key.time = t->GetFloat();
        if (const XmlAttribute* d = r->FindAttribute(u"data"))
            key.value = read(*d);
        keys.push_back(key);
    }
    return keys;
}

// Writes one range per key in stored order; the list element is added even when keys is empty.
template <typename T>
void WriteKeys(XmlElement* parent, const char16_t* name, const std::vector<ParticleKey<T>>& keys) {
    XmlElement* list = parent->AddChild(name);
    for (const auto& k : keys) {
        XmlElement* r = list->AddChild(u"range");
        r->AddAttribute(u"time", k.time);
        r->AddAttribute(u"data", k.value);
    }
}

// Milliseconds from seconds (truncated); negative and absent values keep `def`.
uint32_t ReadMs(const XmlElement* e, const char16_t* name, uint32_t def) {
    return Modifier::ReadMilliseconds(e, name, def);
}

// Used when saving: 1500 ms becomes 1.5.
double Seconds(uint32_t ms) {
    return double(ms) / 1000.0;
}

} // namespace

Color InterpolateKeys(const ColorKeys& keys, float f, Color fallback) {
    return Interpolate(keys, f, fallback);
}
PointF InterpolateKeys(const PointKeys& keys, float f, PointF fallback) {
    return Interpolate(keys, f, fallback);
}

// Each curve starts with one key, so a freshly built emitter never falls to the interpolation
// fallback.
Emitter::Emitter() {
    SetTypeName(u"emitter");
    SetOwner(this);
    SetSize(100, 100);
    colourKeys_.push_back({0, kWhite});
    sizeKeys_.push_back({0, kDefaultSize});
    frictionKeys_.push_back({0, PointF()});
}

Emitter::~Emitter() = default;

void Emitter::SetColorKeys(const ColorKeys& keys) {
    colourKeys_ = keys;
    if (colourKeys_.empty())
        colourKeys_.push_back({0, kWhite});
}
void Emitter::SetSizeKeys(const PointKeys& keys) {
    sizeKeys_ = keys;
    if (sizeKeys_.empty())
        sizeKeys_.push_back({0, kDefaultSize});
}
void Emitter::SetFrictionKeys(const PointKeys& keys) {
    frictionKeys_ = keys;
    if (frictionKeys_.empty())
        frictionKeys_.push_back({0, PointF()});
}

void Emitter::SetEmitRate(float rate) {
    emitRate_ = rate;
}

void Emitter::SetParticleLife(uint32_t lifeMs, uint32_t fluctuationMs) {
    particleLife_ = lifeMs;
    particleLifeFluct_ = fluctuationMs;
}

void Emitter::SetEmitRegion(EmitRegion* region) {
    region_.reset(region);
}

// Nothing shown here clears started_, so IsDone and the finish check in Update apply only after
// the first Start. Clearing done_ lets a finished emitter run again.
void Emitter::Start(uint32_t lifeMs) {
    if (lifeMs != 0)
        lifeLeft_ = lifeMs;
    started_ = true;
    done_ = false;
    Send(LLF::Message(this, EmitterMsg::Started));
}

// started_ stays set, so Update keeps ageing particles and finishes once they are all gone.
void Emitter::StopEmitting() {
    lifeLeft_ = 0;
}

bool Emitter::IsDone() const {
    // The second part also answers true in the gap between the last particle's death and the
    // Update that sets done_.
    return done_ || (started_ && lifeLeft_ == 0 && particles_.empty());
}

float Emitter::EmitPeriod() const {
    // The negated test also rejects NaN, and a tiny positive rate whose period overflows to
    // infinity also gives 0. Example: a rate of 40 gives 25 ms per particle.
    if (!(emitRate_ > 0))
        return 0;
    const float period = 1000.0f / emitRate_;
    return std::isfinite(period) ? period : 0;
}

bool Emitter::EmitParticle() {
    // The warning is printed at most once per emitter, since warnedLimit_ is never cleared here.
    if (particles_.size() >= maxParticles_) {
        if (!warnedLimit_) {
            warnedLimit_ = true;
            LLF::Log::GetInstance().Print("Warning: Emitter %s has reached its limit of %zu particles.",
                                          LLF::ToUtf8(GetName()).c_str(), maxParticles_);
        }
        return false;
    }
    Particle p;
    p.emitter = this;
    // Life: L - u + [0, 2u] when the fluctuation is below the life, else [0, u - L]; at least 1 ms
    // so that the life fraction is always defined.
    const float life = float(particleLife_), fluct = float(particleLifeFluct_);
    // Example: life 4500 ms with fluctuation 500 ms gives a total in [4000, 5000]; life 200 with
    // fluctuation 500 gives [0, 300].
    const float total = particleLifeFluct_ < particleLife_ ? (life - fluct) + RandomFloat(0, 2 * fluct)
                                                           : RandomFloat(0, fluct - life);
    // Clamping in double before the cast keeps a negative or huge float total inside the range of
    // uint32_t.
    p.totalLife = std::max<uint32_t>(1, uint32_t(std::clamp(double(total), 0.0, 4294967295.0)));
    p.lifeLeft = p.totalLife;
    p.position = region_ ? region_->GetPoint() : PointF(100, 100);
    p.frameTimer = 0;
    p.cell = 0;
    p.colour = InterpolateKeys(colourKeys_, 0, kWhite);
    p.halfSize = InterpolateKeys(sizeKeys_, 0, kDefaultSize);
    // Each axis is uniform in [speed - fluct, speed + fluct]; the acceleration below follows the
    // same rule.
    p.velocity.x = (speed_.x - speedFluct_.x) + RandomFloat(0, 2 * speedFluct_.x);
    p.velocity.y = (speed_.y - speedFluct_.y) + RandomFloat(0, 2 * speedFluct_.y);
    p.acceleration.x = (acceleration_.x - accelerationFluct_.x) + RandomFloat(0, 2 * accelerationFluct_.x);
    p.acceleration.y = (acceleration_.y - accelerationFluct_.y) + RandomFloat(0, 2 * accelerationFluct_.y);
    // A slot freed by a dead particle is reused first. Only when none is free does quads_ grow by
    // six vertices, and the new slot index is then the old quad count.
    if (!freeSlots_.empty()) {
        p.slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        p.slot = uint32_t(quads_.size() / kVerticesPerQuad);
        quads_.resize(quads_.size() + kVerticesPerQuad);
    }
    // The quad is written before the particle is stored, so its slot already shows the birth
    // state.
    BuildQuad(p);
    particles_.push_back(p);
    return true;
}

void Emitter::BuildQuad(const Particle& p) {
    // Two triangles share the diagonal from (x0,y0) to (x1,y1), with texture coordinates over the
    // whole 0..1 range. For position (10,20) and half-size (4,4), the corners run from (6,16) to
    // (14,24).
    MeshVertex* v = &quads_[size_t(p.slot) * kVerticesPerQuad];
    const float x0 = p.position.x - p.halfSize.x, x1 = p.position.x + p.halfSize.x;
    const float y0 = p.position.y - p.halfSize.y, y1 = p.position.y + p.halfSize.y;
    v[0] = {x0, y0, 0, 0, p.colour};
    v[1] = {x1, y0, 1, 0, p.colour};
    v[2] = {x1, y1, 1, 1, p.colour};
    v[3] = {x0, y0, 0, 0, p.colour};
    v[4] = {x1, y1, 1, 1, p.colour};
    v[5] = {x0, y1, 0, 1, p.colour};
}

void Emitter::Update(uint32_t dt) {
    if (!started_ || done_)
        return;
    const float period = EmitPeriod();
    // The accumulator carries time not yet turned into particles from one frame to the next.
    accumulator_ += dt;
    // Emission happens only while the frame ends before the life left runs out; the frame that
    // reaches it emits nothing and closes emission.
    if (dt < lifeLeft_) {
        if (period > 0) {
            // Example: with a period of 25 ms and 60 ms accumulated, n is 2, 50 ms is removed and
            // 10 ms carries over to the next frame.
            const double n = std::floor(double(accumulator_) / double(period));
            if (n > 0) {
                accumulator_ -= uint32_t(std::min(std::trunc(n * double(period)), double(accumulator_)));
                // Beyond the limit the time is spent without particles.
                const double room =
                    double(maxParticles_ > particles_.size() ? maxParticles_ - particles_.size() : 0);
                // room caps the count, so a long frame cannot emit more particles than the free
                // capacity.
                const size_t count = size_t(std::min(n, room));
                for (size_t i = 0; i < count; ++i)
                    EmitParticle();
                if (n > room)
                    EmitParticle(); // fails at the limit, which it reports once
            }
        }
        // Cannot wrap, because dt < lifeLeft_ on this branch; even kUnlimitedLife decreases by dt
        // each frame.
        lifeLeft_ -= dt;
    } else {
        // Example for the phase kept below: a period of 25 ms with 60 ms accumulated leaves 10 ms.
        lifeLeft_ = 0;
        // Nothing is emitted now: keep only the phase within one period, so a later Start does not
        // burst out the time spent waiting.
        accumulator_ = period > 0 ? uint32_t(std::fmod(double(accumulator_), double(period))) : 0;
    }
    UpdateParticles(dt);
    // The check comes after the particles are aged, so the frame that kills the last particle
    // finishes the emitter. With autoDetach, the removal replaces the Done message, and the return
    // right after RemoveChild means the emitter is not used afterwards.
    if (started_ && lifeLeft_ == 0 && particles_.empty() && !done_) {
        done_ = true;
        if (autoDetach_ && GetParent()) {
            GetParent()->RemoveChild(this);
            return;
        }
        Send(LLF::Message(this, EmitterMsg::Done));
        return;
    }
    // Reached only on frames that did not finish the emitter.
    Control::Update(dt);
}

void Emitter::UpdateParticles(uint32_t dt) {
    const float s = float(dt) / 1000.0f;
    const LLF::Image* image = GetImage();
    const int cells = image ? int(image->GetCells()) : 1;
    uint32_t framePeriod = 0;
    // The frames speed in seconds becomes a period of at least 1 ms, clamped before the cast; 0.1
    // s gives 100 ms.
    if (framesSpeed_ != 0)
        framePeriod = std::max<uint32_t>(1, uint32_t(std::min(double(framesSpeed_) * 1000.0, 4294967295.0)));
    // Compacts particles_ in place: survivors are copied down to index kept, which keeps their
    // order without erasing elements one by one.
    size_t kept = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        // A particle whose life left is below dt dies this frame. Its quad is rewritten with alpha
        // 0 so the shared mesh draws nothing there, and its slot goes on the free list. A life
        // left equal to dt survives with 0 left and dies on the next frame.
        if (p.lifeLeft < dt) {
            p.colour.a = 0;
            BuildQuad(p);
            freeSlots_.push_back(p.slot);
            continue;
        }
        p.lifeLeft -= dt;
        // totalLife is at least 1, so the division is defined; the fraction reaches 1 when the
        // life left is 0.
        p.lifeFraction = 1.0f - float(p.lifeLeft) / float(p.totalLife);
        p.colour = InterpolateKeys(colourKeys_, p.lifeFraction, kWhite);
        p.halfSize = InterpolateKeys(sizeKeys_, p.lifeFraction, kDefaultSize);
        // Velocity is updated before position, so this frame's acceleration already moves the
        // particle (semi-implicit Euler).
        p.velocity.x += p.acceleration.x * s;
        p.velocity.y += p.acceleration.y * s;
        p.position.x += p.velocity.x * s;
        p.position.y += p.velocity.y * s;
        const PointF friction = InterpolateKeys(frictionKeys_, p.lifeFraction, PointF());
        if (friction.x != 0 || friction.y != 0) {
            // Moves a velocity component towards 0 by k without passing it: v=3 with k=5 gives 0,
            // and v=-8 with k=5 gives -3.
            auto slow = [](float& v, float k) {
                if (v > 0)
                    v = std::max(0.0f, v - k);
                else if (v < 0)
                    v = std::min(0.0f, v + k);
            };
            slow(p.velocity.x, friction.x * s);
            slow(p.velocity.y, friction.y * s);
        }
        if (framePeriod != 0) {
            p.frameTimer += dt;
            // The loop advances several cells when dt spans more than one period, and wraps to 0
            // at the image's cell count. Without an image, cells is 1, so the cell stays 0.
            while (p.frameTimer >= framePeriod) {
                p.frameTimer -= framePeriod;
                if (++p.cell >= cells)
                    p.cell = 0;
            }
        }
        BuildQuad(p);
        particles_[kept++] = p;
    }
    particles_.resize(kept);
}

void Emitter::Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) {
    if (!IsDrawable())
        return;
    const DrawState state = MakeDrawState(parentState);
    LLF::Image* image = GetImage();
    // Particles are drawn only while running; the children below are drawn in every case.
    if (renderer && image && started_ && !done_ && !particles_.empty() && IsRenderable() &&
        state.alpha != 0) {
        TransformScope scope(renderer, *this);
        // The previous blend mode is restored after drawing, so later drawing keeps its own mode.
        const LLF::BlendMode previous = renderer->GetBlendMode();
        renderer->SetBlendMode(additive_ ? LLF::BlendMode::Additive : LLF::BlendMode::Normal);
        // Both sides must be powers of two: a 64x32 image is meshed, while a 100x64 image falls
        // back to scaled frames.
        const bool meshable =
            std::has_single_bit(image->GetWidth()) && std::has_single_bit(image->GetHeight());
        LLF::DrawParams params = GetDrawParams();
        params.alpha = state.alpha;
        // The quads already hold the particle positions, so the params' position and offset are
        // zeroed.
        params.position = PointF();
        params.offset = PointF();
        params.transformed = false;
        if (!meshable) {
            DrawScaledFrames(renderer, state);
        } else if (framesSpeed_ == 0) {
            // One call draws every slot, including dead ones whose alpha is 0.
            renderer->DrawImageMesh(*image, params, quads_.data(), int(quads_.size()));
        } else {
            // Each particle's own six vertices are sent together with its cell.
            for (const Particle& p : particles_) {
                params.cell = p.cell;
                renderer->DrawImageMesh(*image, params, &quads_[size_t(p.slot) * kVerticesPerQuad],
                                        kVerticesPerQuad);
            }
        }
        renderer->SetBlendMode(previous);
    }
    DrawChilds(renderer, state);
}

void Emitter::DrawScaledFrames(LLF::IRenderSystem* renderer, const DrawState& state) {
    LLF::Image& image = *GetImage();
    const float cw = float(image.GetCellWidth()), ch = float(image.GetCellHeight());
    // A zero cell size would make the scale below divide by zero, so nothing is drawn.
    if (cw <= 0 || ch <= 0)
        return;
    LLF::DrawParams params = GetDrawParams();
    params.transformed = true;
    params.rotation = 0;
    // Pivot and offset are both the cell centre.
    params.pivot = PointF(cw / 2, ch / 2);
    params.offset = params.pivot;
    for (const Particle& p : particles_) {
        // The particle's alpha is scaled by the inherited alpha: 128 under a state alpha of 128
        // gives 64.
        const uint8_t alpha = uint8_t(unsigned(p.colour.a) * state.alpha / 255);
        if (alpha == 0)
            continue;
        params.alpha = alpha;
        if (framesSpeed_ != 0)
            params.cell = p.cell;
        params.position = p.position;
        // The scale maps the cell to the particle's full size: a half-size of 8 on a 32-pixel cell
        // gives 0.5.
        params.scale = PointF(2 * p.halfSize.x / cw, 2 * p.halfSize.y / ch);
        renderer->DrawImage(image, params);
    }
}

const PropertyTable<Control>& Emitter::Properties() {
    const WString group = u"Emitter properties";
    PropertyRow<Emitter> life;
    life.xmlName = u"lifeTime";
    // Loading lifeTime also resets the life left, so emission after Start lasts the loaded time.
    life.load = [name = life.xmlName](Emitter& m, XmlElement& e) {
        m.lifeTime_ = ReadMs(&e, name.c_str(), m.lifeTime_);
        m.lifeLeft_ = m.lifeTime_;
        return true;
    };
    life.save = [name = life.xmlName](const Emitter& m, const Emitter* def, XmlElement& e) {
        // Only a life that differs from def's is written, in seconds.
        if (m.lifeTime_ != def->lifeTime_)
            e.AddAttribute(name, Seconds(m.lifeTime_));
    };
    auto blend = ValueRow<Emitter, WString>(
        u"blendMode", group, u"Blend mode",
        [](const Emitter& m) { return WString(m.additive_ ? u"additive" : u"normal"); },
        [](Emitter& m, const WString& mode) {
            if (mode != u"additive" && mode != u"normal")
                return false;
            m.additive_ = mode == u"additive";
            return true;
        });
    blend.load = [read = blend.load](Emitter& m, XmlElement& e) {
        read(m, e); // an unknown mode keeps the current one
        return true;
    };
    // Absent: 0; written when not 0.
    auto frames = ValueRow<Emitter, float>(u"imageFramesSpeed", group, u"Frames speed",
                                           &Emitter::framesSpeed_, &Emitter::SetImageFramesSpeed);
    // An absent attribute resets the speed to 0 instead of keeping the current one.
    frames.load = [name = frames.xmlName](Emitter& m, XmlElement& e) {
        const XmlAttribute* a = e.FindAttribute(name);
        m.SetImageFramesSpeed(a ? a->GetFloat() : 0);
        return true;
    };
    frames.saveAlways = true;
    frames.saveIf = [](const Emitter& m) { return m.framesSpeed_ != 0; };
    // The "emitRegion" and "particle" elements, written before the child controls.
    PropertyRow<Emitter> elements;
    elements.load = [](Emitter& m, XmlElement& element) {
        m.LoadElements(element);
        return true;
    };
    elements.save = [](const Emitter& m, const Emitter*, XmlElement& e) { m.SaveElements(e); };
    elements.saveAlways = true;
    // After the control's attributes: the first particle comes a random part of a period in.
    PropertyRow<Emitter> accumulator;
    accumulator.loadPhase = 1;
    accumulator.load = [](Emitter& m, XmlElement&) {
        // Uses the emitRate in effect when this row runs.
        const float period = m.EmitPeriod();
        m.accumulator_ = period > 0 ? uint32_t(std::min(double(RandomFloat(0, period)), 4294967295.0)) : 0;
        return true;
    };
    static const PropertyTable<Control> table =
        PropertyTable<Control>()
            .Part<Emitter>(Control::Properties(), nullptr, nullptr, 1)
            .Part<Emitter>(ImageProperty::Properties())
            .Rows<Emitter>({
                life,
                ValueRow<Emitter, float>(u"emitRate", group, u"Emit rate", &Emitter::emitRate_,
                                         &Emitter::SetEmitRate),
                blend,
                frames,
                elements,
                accumulator,
            })
            .EditorGroups({group, ImageProperty::kGroup});
    return table;
}

void Emitter::LoadElements(XmlElement& element) {
    if (const XmlElement* r = element.FindChild(u"emitRegion")) {
        const XmlAttribute* shape = r->FindAttribute(u"shape");
        const XmlAttribute* data = r->FindAttribute(u"data");
        // A region needs both shape and data; if either is missing, the current region is kept.
        if (shape && data) {
            const WString shapeText(shape->GetValue());
            // An unknown shape keeps the old region. A known shape with bad data is still
            // installed after the warning, holding whatever Parse left.
            if (EmitRegion* region = EmitRegion::Create(shapeText)) {
                if (!region->Parse(WString(data->GetValue())))
                    LLF::Log::GetInstance().Print(
                        "Warning: Emitter %s: emit region data \"%s\" is not valid.",
                        LLF::ToUtf8(GetName()).c_str(), LLF::ToUtf8(data->GetValue()).c_str());
                SetEmitRegion(region);
            } else {
                LLF::Log::GetInstance().Print("Warning: Emitter %s: unknown emit region shape \"%s\".",
                                              LLF::ToUtf8(GetName()).c_str(), LLF::ToUtf8(shapeText).c_str());
            }
        }
    }

    const XmlElement* particle = element.FindChild(u"particle");
    if (particle) {
        // Absent attributes keep their current values, so a partial particle element overrides
        // only what it names.
        particleLife_ = ReadMs(particle, u"life", particleLife_);
        particleLifeFluct_ = ReadMs(particle, u"lifeFluct", particleLifeFluct_);
        if (const XmlAttribute* a = particle->FindAttribute(u"acceleration"))
            acceleration_ = a->GetPointF();
        if (const XmlAttribute* a = particle->FindAttribute(u"accelerationFluct"))
            accelerationFluct_ = a->GetPointF();
        if (const XmlAttribute* a = particle->FindAttribute(u"speed"))
            speed_ = a->GetPointF();
        if (const XmlAttribute* a = particle->FindAttribute(u"speedFluct"))
            speedFluct_ = a->GetPointF();
        if (const XmlAttribute* a = particle->FindAttribute(u"autoDetach"))
            autoDetach_ = a->GetBool();
    }
    // These calls run even without a particle element: ReadKeys then returns empty lists, and each
    // curve is reset to its single default key.
    SetColorKeys(ReadKeys<Color>(particle, u"color", [](const XmlAttribute& a) { return a.GetColor(); }));
    SetSizeKeys(ReadKeys<PointF>(particle, u"size", [](const XmlAttribute& a) { return a.GetPointF(); }));
    SetFrictionKeys(
        ReadKeys<PointF>(particle, u"friction", [](const XmlAttribute& a) { return a.GetPointF(); }));
}

void Emitter::SaveElements(XmlElement& e) const {
    // The emitter's own elements go before the child controls.
    int position = 0;
    // A region whose shape is empty is left out.
    if (region_ && !region_->GetShape().empty()) {
        XmlElement r(u"emitRegion");
        r.AddAttribute(u"shape", region_->GetShape());
        r.AddAttribute(u"data", region_->GetData());
        // position counts the elements inserted so far, which puts particle right after emitRegion
        // and both ahead of the existing children.
        e.InsertChild(r, position++);
    }
    XmlElement p(u"particle");
    // Unlike the table's attributes, every particle attribute is written even when it equals the
    // default.
    p.AddAttribute(u"life", Seconds(particleLife_));
    p.AddAttribute(u"lifeFluct", Seconds(particleLifeFluct_));
    p.AddAttribute(u"speed", speed_);
    p.AddAttribute(u"speedFluct", speedFluct_);
    p.AddAttribute(u"acceleration", acceleration_);
    p.AddAttribute(u"accelerationFluct", accelerationFluct_);
    if (autoDetach_)
        p.AddAttribute(u"autoDetach", true);
    WriteKeys(&p, u"color", colourKeys_);
    WriteKeys(&p, u"size", sizeKeys_);
    WriteKeys(&p, u"friction", frictionKeys_);
    e.InsertChild(p, position);
}

void RegisterParticlePrototypes() {
    ControlFactory::GetInstance().Register(std::make_unique<Emitter>());
}

} // namespace HLF

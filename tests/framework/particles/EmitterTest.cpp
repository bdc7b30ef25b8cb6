// Particle emitters: emit regions, key frames, emission over time, particle lives, messages,
// XML and drawing.
#include "framework/particles/Emitter.h"
#include "engine/core/EngineParts.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/ControlFactory.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace HLF;
using LLF::Color;
using LLF::PointF;
using LLF::RectF;
using LLF::WString;

namespace {

// Records mesh and image draws with the blend mode in force at the time.
class MeshRecorder : public FwTest::RecordingRenderer {
public:
    struct Mesh {
        int count;
        int cell;
        LLF::BlendMode blend;
        uint8_t alpha;
        std::vector<LLF::MeshVertex> vertices;
    };
    void SetBlendMode(LLF::BlendMode mode) override { blend = mode; }
    LLF::BlendMode GetBlendMode() const override { return blend; }
    void DrawImageMesh(LLF::Image&, const LLF::DrawParams& p, const LLF::MeshVertex* v, int count) override {
        meshes.push_back({count, p.cell, blend, p.alpha, std::vector<LLF::MeshVertex>(v, v + count)});
    }
    void DrawImage(LLF::Image& image, const LLF::DrawParams& p) override {
        RecordingRenderer::DrawImage(image, p);
        imageBlends.push_back(blend);
    }
    LLF::BlendMode blend = LLF::BlendMode::Normal;
    std::vector<Mesh> meshes;
    std::vector<LLF::BlendMode> imageBlends;
};

class EmitterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        LLF::EngineParts::RegisterImageCodecs();
        dir_ = new LLFTest::TempDir();
        auto& images = LLF::ImagesManager::GetInstance();
        // "pt_dot": 32 x 32; "pt_strip": 64 x 16 in four cells; "pt_odd": 48 x 16 in three cells.
        auto make = [&](unsigned w, unsigned h, unsigned cells, const char* id) {
            LLF::Image source(w, h, 1);
            const std::string file = dir_->File(std::string(id) + ".png");
            images.SaveImage(&source, LLF::FromUtf8(file));
            LLF::Image* image = images.LoadImage(LLF::FromUtf8(file), LLF::FromUtf8(id));
            if (image)
                image->SetCells(cells, true);
            return image;
        };
        dot_ = make(32, 32, 1, "pt_dot");
        strip_ = make(64, 16, 4, "pt_strip");
        odd_ = make(48, 16, 3, "pt_odd");
    }
    static void TearDownTestSuite() {
        auto& images = LLF::ImagesManager::GetInstance();
        images.FreeImage(dot_);
        images.FreeImage(strip_);
        images.FreeImage(odd_);
        delete dir_;
    }
    void SetUp() override {
        ASSERT_NE(dot_, nullptr);
        ASSERT_NE(strip_, nullptr);
        ASSERT_NE(odd_, nullptr);
        env.services.SeedRandom(12345);
        ControlFactory::GetInstance().Clear();
        RegisterControlPrototypes();
        RegisterParticlePrototypes();
    }
    void TearDown() override { ControlFactory::GetInstance().Clear(); }

    // A quiet emitter: fixed life, no fluctuation anywhere, born at (10, 20).
    static std::unique_ptr<Emitter> Plain(float rate, uint32_t life) {
        auto e = std::make_unique<Emitter>();
        e->SetEmitRate(rate);
        e->SetParticleLife(life, 0);
        e->SetAcceleration(PointF(), PointF());
        auto* point = new EmitRegionPoint();
        point->SetPoint(PointF(10, 20));
        e->SetEmitRegion(point);
        return e;
    }
    static std::unique_ptr<Emitter> FromText(const WString& text) {
        std::unique_ptr<Control> made = ControlFactory::GetInstance().CreateFromText(text);
        if (!dynamic_cast<Emitter*>(made.get()))
            return nullptr;
        return std::unique_ptr<Emitter>(static_cast<Emitter*>(made.release()));
    }

    FwTest::Services env;
    static LLFTest::TempDir* dir_;
    static LLF::Image* dot_;
    static LLF::Image* strip_;
    static LLF::Image* odd_;
};
LLFTest::TempDir* EmitterTest::dir_ = nullptr;
LLF::Image* EmitterTest::dot_ = nullptr;
LLF::Image* EmitterTest::strip_ = nullptr;
LLF::Image* EmitterTest::odd_ = nullptr;

// The emitter's own codes (the state machine under it sends codes below 10).
std::vector<int> EmitterCodes(const FwTest::Recorder& rec, const Emitter* e) {
    std::vector<int> out;
    for (int code : rec.Codes(e))
        if (code >= EMITTER_MSG_STARTED)
            out.push_back(code);
    return out;
}

bool Inside(const RectF& r, PointF p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}
bool StrictlyInside(const RectF& r, PointF p) {
    return p.x > r.x && p.x < r.x + r.width && p.y > r.y && p.y < r.y + r.height;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Regions

TEST_F(EmitterTest, EveryRegionYieldsPointsInsideItsShape) {
    struct Case {
        const char16_t* shape;
        const char16_t* data;
        bool parses;
        // True when the point belongs to the region.
        bool (*inside)(PointF);
    };
    const Case cases[] = {
        {u"point", u"12.5,-3", true, [](PointF p) { return p == PointF(12.5f, -3); }},
        {u"rectangle", u"10,20,30,5", true, [](PointF p) { return Inside(RectF(10, 20, 30, 5), p); }},
        {u"circle", u"100,50,10,20", true,
         [](PointF p) {
             const float r = std::hypot(p.x - 100, p.y - 50);
             return r >= 10 - 1e-3f && r <= 20 + 1e-3f;
         }},
        // Outer (50, 50, 100, 80), inner (20, 10, 60, 40) relative: the hole is (70, 60, 60, 40).
        {u"nestedrect", u"50,50,100,80;20,10,60,40", true,
         [](PointF p) {
             return Inside(RectF(50, 50, 100, 80), p) && !StrictlyInside(RectF(70, 60, 60, 40), p);
         }},
        // A hole larger than the outer rectangle leaves no ring: points of the outer rectangle.
        {u"nestedrect", u"0,0,10,10;-5,-5,30,30", true,
         [](PointF p) { return Inside(RectF(0, 0, 10, 10), p); }},
        // Without ";" the text is refused and the defaults stay: (0, 0, 100, 100) less (10, 10, 90, 90).
        {u"nestedrect", u"0,0,10,10", false,
         [](PointF p) {
             return Inside(RectF(0, 0, 100, 100), p) && !StrictlyInside(RectF(10, 10, 90, 90), p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LLF::ToUtf8(WString(c.shape) + u" " + c.data));
        std::unique_ptr<EmitRegion> region(EmitRegion::Create(c.shape));
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->Parse(c.data), c.parses);
        EXPECT_EQ(region->GetShape(), c.shape);
        RectF bounds(1e9f, 1e9f, -2e9f, -2e9f);
        for (int i = 0; i < 3000; ++i) {
            const PointF p = region->GetPoint();
            ASSERT_TRUE(c.inside(p)) << p.x << "," << p.y;
        }
        // The text written back recreates the same region.
        std::unique_ptr<EmitRegion> copy(EmitRegion::Create(region->GetShape()));
        ASSERT_TRUE(copy->Parse(region->GetData()));
        EXPECT_EQ(copy->GetData(), region->GetData());
    }
    EXPECT_EQ(EmitRegion::Create(u"triangle"), nullptr);
    EXPECT_EQ(EmitRegion().GetPoint(), PointF(100, 100));
}

TEST_F(EmitterTest, NestedRectSpreadsOverTheWholeRing) {
    EmitRegionNestedRect ring;
    ring.SetRects(RectF(0, 0, 100, 100), RectF(40, 40, 20, 20));
    int sides[4] = {}; // left, right, above, below the hole
    const int n = 8000;
    for (int i = 0; i < n; ++i) {
        const PointF p = ring.GetPoint();
        sides[0] += p.x < 40;
        sides[1] += p.x > 60;
        sides[2] += p.y < 40;
        sides[3] += p.y > 60;
    }
    // Each band holds 40 % of the ring's area (4000 of 9600): about 3,333 of 8,000 points.
    for (int s : sides)
        EXPECT_NEAR(double(s) / n, 4000.0 / 9600.0, 0.03);
}

// ---------------------------------------------------------------------------------------------
// Key frames

TEST_F(EmitterTest, KeyInterpolationTable) {
    const ColorKeys fade = {{0, Color(255, 255, 255, 255)}, {1, Color(55, 0, 155, 0)}};
    const ColorKeys unsorted = {
        {1, Color(0, 0, 0, 0)}, {0.5f, Color(100, 100, 100, 100)}, {0, Color(200, 200, 200, 200)}};
    const ColorKeys inner = {{0.25f, Color(0, 0, 0, 0)}, {0.75f, Color(200, 100, 50, 250)}};
    const ColorKeys same = {{0.5f, Color(10, 10, 10, 10)}, {0.5f, Color(90, 90, 90, 90)}};
    struct Case {
        const ColorKeys* keys;
        float f;
        Color want;
    };
    const ColorKeys single = {{0.7f, Color(1, 2, 3, 4)}};
    const Case cases[] = {
        {&single, 0.0f, Color(1, 2, 3, 4)},
        {&fade, 0.0f, Color(255, 255, 255, 255)},
        {&fade, 1.0f, Color(55, 0, 155, 0)},
        {&fade, 0.5f, Color(155, 127, 205, 127)},
        {&unsorted, 0.5f, Color(100, 100, 100, 100)},
        {&unsorted, 0.75f, Color(50, 50, 50, 50)},
        {&unsorted, 0.25f, Color(150, 150, 150, 150)},
        // Before the first key and after the last one the end keys hold.
        {&inner, 0.1f, Color(0, 0, 0, 0)},
        {&inner, 0.9f, Color(200, 100, 50, 250)},
        {&inner, 0.5f, Color(100, 50, 25, 125)},
        // Two keys at the same time: the first exact match, never a division by zero.
        {&same, 0.5f, Color(10, 10, 10, 10)},
        {&same, 0.7f, Color(10, 10, 10, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        const Color got = InterpolateKeys(*c.keys, c.f);
        EXPECT_EQ(got, c.want) << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
    }
    const PointKeys sizes = {{0, PointF(50, 10)}, {0.5f, PointF(0, 20)}, {1, PointF(-10, 20)}};
    EXPECT_EQ(InterpolateKeys(sizes, 0.25f), PointF(25, 15));
    EXPECT_EQ(InterpolateKeys(sizes, 0.75f), PointF(-5, 20));
    EXPECT_EQ(InterpolateKeys(PointKeys{}, 0.5f, PointF(7, 8)), PointF(7, 8));
}

// ---------------------------------------------------------------------------------------------
// Emission, lives, messages

TEST_F(EmitterTest, EmissionRateCarriesLeftoverTimeBetweenFrames) {
    auto e = Plain(20, 100000); // one particle every 50 ms
    e->Start();
    for (int frame = 1; frame <= 100; ++frame) {
        e->Update(16);
        ASSERT_EQ(e->GetParticlesCount(), size_t(frame * 16 / 50)) << "frame " << frame;
    }
    // A rate that does not divide a second: 30 per second over 1.6 s is 48, give or take the
    // truncated fractions.
    auto odd = Plain(30, 100000);
    odd->Start();
    for (int frame = 0; frame < 100; ++frame)
        odd->Update(16);
    EXPECT_NEAR(double(odd->GetParticlesCount()), 48.0, 1.0);
    // Nothing is emitted before Start.
    auto idle = Plain(20, 100000);
    idle->Update(1000);
    EXPECT_EQ(idle->GetParticlesCount(), 0u);
}

TEST_F(EmitterTest, ParticlesLiveTheirLifeAndTheirSlotsAreReused) {
    auto e = Plain(100, 95); // one every 10 ms, each living 95 ms
    FwTest::Recorder rec;
    e->AddReceiver(&rec);
    e->Start(200);
    EXPECT_EQ(EmitterCodes(rec, e.get()), std::vector<int>({EMITTER_MSG_STARTED}));
    size_t most = 0;
    for (int t = 0; t < 200; t += 10) {
        e->Update(10);
        most = std::max(most, e->GetParticlesCount());
        for (const Particle& p : e->GetParticles()) {
            ASSERT_LE(p.lifeLeft, p.totalLife);
            ASSERT_EQ(p.totalLife, 95u);
        }
    }
    // A particle ages in the frame it is born, so nine are alive at a time at most. New particles
    // are born before old ones die in a frame, so ten slots were taken at once, and no more.
    EXPECT_EQ(most, 9u);
    const size_t slots = 10;
    EXPECT_EQ(e->GetQuads().size(), slots * Emitter::kVerticesPerQuad);
    EXPECT_EQ(e->GetLifeLeft(), 0u);
    EXPECT_FALSE(e->IsDone());
    // Emission is over; the last particles die within their 95 ms.
    for (int t = 0; t < 100 && !e->IsDone(); t += 10)
        e->Update(10);
    EXPECT_TRUE(e->IsDone());
    EXPECT_EQ(e->GetParticlesCount(), 0u);
    EXPECT_EQ(e->GetFreeSlotsCount(), slots);
    for (size_t i = 0; i < e->GetQuads().size(); ++i)
        ASSERT_EQ(e->GetQuads()[i].colour.a, 0) << "dead quads are invisible";
    EXPECT_EQ(rec.Count(e.get(), EMITTER_MSG_DONE), 1u);
    // Done: nothing more happens, and no second message.
    e->Update(1000);
    EXPECT_EQ(e->GetParticlesCount(), 0u);
    EXPECT_EQ(rec.Count(e.get(), EMITTER_MSG_DONE), 1u);
    // Started again it emits again, from the reused slots.
    e->Start(50);
    e->Update(30);
    EXPECT_EQ(e->GetParticlesCount(), 3u);
    EXPECT_EQ(e->GetQuads().size(), slots * Emitter::kVerticesPerQuad);
    EXPECT_EQ(EmitterCodes(rec, e.get()),
              std::vector<int>({EMITTER_MSG_STARTED, EMITTER_MSG_DONE, EMITTER_MSG_STARTED}));
}

TEST_F(EmitterTest, StopEmittingEndsEmissionAndWaitingTimeDoesNotBurstLater) {
    auto e = Plain(20, 1000);
    FwTest::Recorder rec;
    e->AddReceiver(&rec);
    e->Start();
    EXPECT_FALSE(e->IsDone()) << "a fresh start is not done";
    e->Update(500);
    EXPECT_EQ(e->GetParticlesCount(), 10u);
    e->StopEmitting();
    e->Update(500);
    EXPECT_EQ(e->GetParticlesCount(), 10u) << "no new particles, the old ones live on";
    e->Update(600);
    EXPECT_TRUE(e->IsDone());
    EXPECT_EQ(rec.Count(e.get(), EMITTER_MSG_DONE), 1u);
    // A second round does not pay out the time spent stopped.
    e->Start(1000);
    e->Update(16);
    EXPECT_LE(e->GetParticlesCount(), 1u);

    // A life of 0 never emits and is done at once; the default life emits on and on.
    auto none = Plain(20, 1000);
    none->SetLifeTime(0);
    none->Start(0);
    none->Update(100);
    EXPECT_EQ(none->GetParticlesCount(), 0u);
    EXPECT_TRUE(none->IsDone());
    auto forever = Plain(20, 1000);
    forever->Start(0);
    for (int i = 0; i < 100; ++i)
        forever->Update(1000);
    EXPECT_EQ(forever->GetParticlesCount(), 20u);
    EXPECT_FALSE(forever->IsDone());
}

TEST_F(EmitterTest, AutoDetachRemovesTheEmitterTheFrameItsLastParticleDies) {
    Control root(u"root");
    auto* e = root.AddChild(Plain(100, 50));
    e->SetAutoDetach(true);
    FwTest::Recorder rec;
    e->AddReceiver(&rec);
    e->Start(20);
    FwTest::Frame(root, 10);
    FwTest::Frame(root, 10);
    EXPECT_EQ(root.GetChildsCount(), 1u);
    int frames = 0;
    while (root.GetChildsCount() == 1 && frames < 20) {
        FwTest::Frame(root, 10);
        ++frames;
    }
    EXPECT_EQ(root.GetChildsCount(), 0u);
    // One particle: the second frame uses up the 20 ms of emission. Born and aged in the first
    // frame, it has 0 ms left after the fifth and dies in the sixth.
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(rec.Count(e, EMITTER_MSG_DONE), 0u);
    env.services.FlushDeleteLater();
}

TEST_F(EmitterTest, MotionFrictionAndImageCells) {
    // Speed (100, 0) with friction (200, 0) per second: stopped after 0.5 s, never backwards.
    auto e = Plain(1, 10000);
    e->SetSpeed(PointF(100, 0), PointF());
    e->SetFrictionKeys({{0, PointF(200, 0)}});
    e->Start(100);
    e->EmitParticle();
    float last = e->GetParticles()[0].position.x;
    for (int t = 0; t < 1000; t += 10) {
        e->Update(10);
        const Particle& p = e->GetParticles()[0];
        ASSERT_GE(p.velocity.x, 0);
        ASSERT_GE(p.position.x, last);
        last = p.position.x;
        if (t + 10 >= 500) {
            ASSERT_EQ(p.velocity.x, 0) << "at " << t + 10 << " ms";
        }
    }
    EXPECT_NEAR(last, 10 + 25, 1.0f); // from x 10: the area under the speed line, 100 * 0.5 / 2

    // Acceleration and cells: 40 ms per cell through four cells, wrapping.
    auto cells = Plain(1, 10000);
    ASSERT_TRUE(cells->SetImageByName(u"pt_strip"));
    cells->SetImageFramesSpeed(0.04f);
    cells->SetAcceleration(PointF(0, 100), PointF());
    cells->Start(100);
    cells->EmitParticle();
    for (int i = 0; i < 5; ++i)
        cells->Update(40);
    EXPECT_EQ(cells->GetParticles()[0].cell, 1); // 200 ms = five cells: 0 -> 1 -> 2 -> 3 -> 0 -> 1
    EXPECT_NEAR(cells->GetParticles()[0].velocity.y, 20.0f, 1e-3f);
    // A period below a millisecond neither hangs nor skips the wrap.
    cells->SetImageFramesSpeed(0.0001f);
    cells->Update(7);
    EXPECT_LT(cells->GetParticles()[0].cell, 4);
}

TEST_F(EmitterTest, RatesThatWouldRunAwayAreBounded) {
    LLFTest::LogCapture log;
    auto flood = Plain(1e9f, 100000);
    flood->SetMaxParticles(500);
    flood->Start();
    flood->Update(16);
    flood->Update(16);
    EXPECT_EQ(flood->GetParticlesCount(), 500u);
    EXPECT_EQ(log.Count("limit of 500 particles"), 1u);
    for (float rate : {0.0f, -5.0f, std::nanf("")}) {
        auto e = Plain(rate, 1000);
        e->Start();
        e->Update(1000);
        EXPECT_EQ(e->GetParticlesCount(), 0u) << rate;
    }
    // A rate so low that its period does not fit the accumulator, and lives beyond its range.
    auto slow =
        FromText(u"<emitter emitRate=\"0.000000001\"><particle life=\"1e12\" lifeFluct=\"1\"/></emitter>");
    ASSERT_NE(slow, nullptr);
    slow->Start();
    slow->Update(16);
    EXPECT_EQ(slow->GetParticlesCount(), 0u);
    ASSERT_TRUE(slow->EmitParticle());
    EXPECT_GT(slow->GetParticles()[0].totalLife, 4294900000u); // clamped to the counter's range
    // Zero particle life and fluctuation: the particle lives one millisecond.
    auto brief = Plain(20, 0);
    brief->Start();
    ASSERT_TRUE(brief->EmitParticle());
    EXPECT_EQ(brief->GetParticles()[0].totalLife, 1u);
    brief->Update(0);
    EXPECT_EQ(brief->GetParticles()[0].lifeFraction, 0.0f);
}

TEST_F(EmitterTest, RandomValuesComeFromTheSeededGenerator) {
    auto run = [&] {
        env.services.SeedRandom(777);
        auto e = Plain(50, 1000);
        auto* rect = new EmitRegionRect();
        rect->SetRect(RectF(0, 0, 200, 100));
        e->SetEmitRegion(rect);
        e->SetSpeed(PointF(10, 10), PointF(5, 5));
        e->Start();
        e->Update(200);
        std::vector<float> out;
        for (const Particle& p : e->GetParticles())
            out.insert(out.end(), {p.position.x, p.position.y, p.velocity.x, float(p.totalLife)});
        return out;
    };
    const std::vector<float> first = run();
    EXPECT_EQ(first.size(), 40u);
    EXPECT_EQ(run(), first);
}

// ---------------------------------------------------------------------------------------------
// XML

TEST_F(EmitterTest, LoadsFromXmlAndSavesTheSameEmitter) {
    const WString text =
        u"<emitter name=\"sparks\" imageName=\"pt_dot\" lifeTime=\"1.5\" emitRate=\"40\" "
        u"blendMode=\"normal\" "
        u"imageFramesSpeed=\"0.25\" pos=\"5,6\">"
        u"<emitRegion shape=\"circle\" data=\"1,2,3,4\"/>"
        u"<particle life=\"0.7\" lifeFluct=\"0.1\" speed=\"0,-40\" speedFluct=\"20,10\" acceleration=\"1,2\" "
        u"accelerationFluct=\"0,0\" autoDetach=\"true\">"
        u"<color><range time=\"0\" data=\"255,0,0,255\"/><range time=\"1\" data=\"0,0,255,0\"/></color>"
        u"<size><range time=\"0\" data=\"8,8\"/></size>"
        u"<friction><range time=\"0.5\" data=\"3,4\"/></friction>"
        u"</particle></emitter>";
    auto e = FromText(text);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetName(), u"sparks");
    EXPECT_EQ(e->GetImage(), dot_);
    EXPECT_EQ(e->GetSize(), LLF::Point(32, 32)) << "the image's size without a \"size\"";
    EXPECT_EQ(e->GetLifeLeft(), 1500u);
    EXPECT_EQ(e->GetEmitRate(), 40.0f);
    EXPECT_FALSE(e->IsAdditive());
    EXPECT_EQ(e->GetImageFramesSpeed(), 0.25f);
    ASSERT_NE(e->GetEmitRegion(), nullptr);
    EXPECT_TRUE(e->GetEmitRegion()->IsKindOf("EmitRegionCircle"));
    EXPECT_EQ(e->GetParticleLife(), 700u);
    EXPECT_EQ(e->GetParticleLifeFluct(), 100u);
    EXPECT_EQ(e->GetSpeed(), PointF(0, -40));
    EXPECT_EQ(e->GetSpeedFluct(), PointF(20, 10));
    EXPECT_EQ(e->GetAcceleration(), PointF(1, 2));
    EXPECT_EQ(e->GetAccelerationFluct(), PointF(0, 0));
    EXPECT_TRUE(e->IsAutoDetach());
    ASSERT_EQ(e->GetColorKeys().size(), 2u);
    EXPECT_EQ(e->GetColorKeys()[1].value, Color(0, 0, 255, 0));
    EXPECT_EQ(e->GetSizeKeys().size(), 1u);
    EXPECT_EQ(e->GetFrictionKeys()[0].time, 0.5f);
    EXPECT_LE(e->GetEmitAccumulator(), 25u) << "a random start within one period";
    EXPECT_TRUE(e->IsKindOf("Emitter") && e->IsKindOf("ImageProperty") && e->IsKindOf("Control"));

    // Saved, loaded again and saved again: the same text.
    LLF::XmlElement out(u"root");
    ASSERT_NE(e->SaveToXml(&out), nullptr);
    const WString saved = out.ToXml(u"");
    auto again = FromText(out.GetChildAt(0)->ToXml(u""));
    ASSERT_NE(again, nullptr);
    LLF::XmlElement out2(u"root");
    again->SaveToXml(&out2);
    EXPECT_EQ(out2.ToXml(u""), saved);
    EXPECT_EQ(again->GetLifeTime(), 1500u);
    EXPECT_EQ(again->GetEmitRegion()->GetData(), u"1,2,3,4");

    // A default emitter: size (100, 100), the single default keys, additive.
    auto plain = FromText(u"<emitter size=\"100,100\"/>");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetSize(), LLF::Point(100, 100));
    EXPECT_TRUE(plain->IsAdditive());
    EXPECT_EQ(plain->GetLifeLeft(), Emitter::kUnlimitedLife);
    EXPECT_EQ(plain->GetEmitRegion(), nullptr);
    ASSERT_EQ(plain->GetColorKeys().size(), 1u);
    EXPECT_EQ(plain->GetColorKeys()[0].value, Color(255, 255, 255, 255));
    EXPECT_EQ(plain->GetSizeKeys()[0].value, PointF(50, 50));
    EXPECT_EQ(plain->GetFrictionKeys()[0].value, PointF(0, 0));
    LLF::XmlElement plainOut(u"root");
    plain->SaveToXml(&plainOut);
    auto plainAgain = FromText(plainOut.GetChildAt(0)->ToXml(u""));
    ASSERT_NE(plainAgain, nullptr);
    EXPECT_EQ(plainAgain->GetLifeLeft(), Emitter::kUnlimitedLife);
    EXPECT_EQ(plainAgain->GetAccelerationFluct(), PointF(2.5f, 2.5f));
}

TEST_F(EmitterTest, XmlEdgeCases) {
    LLFTest::LogCapture log;
    // An explicit size wins over the image's; an unknown blend mode keeps additive.
    auto sized = FromText(u"<emitter imageName=\"pt_dot\" size=\"7,9\" blendMode=\"screen\"/>");
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->GetSize(), LLF::Point(7, 9));
    EXPECT_TRUE(sized->IsAdditive());
    // An unknown image fails the load.
    EXPECT_EQ(FromText(u"<emitter imageName=\"pt_missing\"/>"), nullptr);
    EXPECT_TRUE(log.Contains("Error: Can't set image pt_missing"));
    // A region needs both attributes; an unknown shape is reported and ignored; refused data
    // keeps the shape's defaults.
    EXPECT_EQ(FromText(u"<emitter><emitRegion shape=\"point\"/></emitter>")->GetEmitRegion(), nullptr);
    EXPECT_EQ(FromText(u"<emitter><emitRegion shape=\"blob\" data=\"1\"/></emitter>")->GetEmitRegion(),
              nullptr);
    EXPECT_TRUE(log.Contains("unknown emit region shape \"blob\""));
    auto refused = FromText(u"<emitter><emitRegion shape=\"nestedrect\" data=\"1,2,3,4\"/></emitter>");
    ASSERT_NE(refused->GetEmitRegion(), nullptr);
    EXPECT_EQ(refused->GetEmitRegion()->GetData(), u"0,0,100,100;10,10,90,90");
    // Key lists without ranges fall back to their single default key.
    auto empty = FromText(u"<emitter><particle><color/><size/></particle></emitter>");
    EXPECT_EQ(empty->GetColorKeys().size(), 1u);
    EXPECT_EQ(empty->GetSizeKeys()[0].value, PointF(50, 50));
    // Rate 0: the accumulator starts at 0 rather than at an infinite period.
    EXPECT_EQ(FromText(u"<emitter emitRate=\"0\"/>")->GetEmitAccumulator(), 0u);
}

TEST_F(EmitterTest, ParticleSystemFileByName) {
    LLFTest::TempDir dir;
    LLFTest::WriteFileBytes(dir.File("psystems.xml"),
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<particlesystems>\n"
                            "  <emitter name=\"smoke\" imageName=\"pt_dot\" emitRate=\"5\"/>\n"
                            "  <emitter name=\"glow\" imageName=\"pt_dot\" emitRate=\"60\">\n"
                            "    <emitRegion shape=\"rectangle\" data=\"0,0,10,10\"/>\n"
                            "    <particle life=\"0.5\"/>\n"
                            "  </emitter>\n"
                            "</particlesystems>\n");
    std::unique_ptr<Control> c(
        ControlFactory::GetInstance().CreateFromFile(dir.WFile("psystems.xml"), u"particlesystems", u"glow"));
    auto* glow = dynamic_cast<Emitter*>(c.get());
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->GetName(), u"glow");
    EXPECT_EQ(glow->GetEmitRate(), 60.0f);
    EXPECT_EQ(glow->GetParticleLife(), 500u);
    EXPECT_EQ(glow->GetChildsCount(), 0u) << "the emitter's own elements are not controls";
    EXPECT_EQ(
        ControlFactory::GetInstance().CreateFromFile(dir.WFile("psystems.xml"), u"particlesystems", u"fog"),
        nullptr);
}

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F(EmitterTest, DrawsAllParticlesInOneAdditiveMeshAndRestoresTheRenderer) {
    auto e = Plain(100, 1000);
    ASSERT_TRUE(e->SetImageByName(u"pt_dot"));
    e->SetSizeKeys({{0, PointF(4, 2)}});
    MeshRecorder r;
    e->Draw(&r, nullptr);
    EXPECT_TRUE(r.meshes.empty()) << "nothing before Start";
    e->Start();
    e->Update(100);
    ASSERT_EQ(e->GetParticlesCount(), 10u);
    e->SetPos(30, 40);
    e->SetAlpha(128);
    e->Draw(&r, nullptr);
    ASSERT_EQ(r.meshes.size(), 1u);
    const MeshRecorder::Mesh& m = r.meshes[0];
    EXPECT_EQ(m.count, 60);
    EXPECT_EQ(m.blend, LLF::BlendMode::Additive);
    EXPECT_EQ(m.alpha, 128);
    EXPECT_EQ(r.blend, LLF::BlendMode::Normal) << "blend mode restored";
    EXPECT_TRUE(r.stack.empty()) << "transform popped";
    // Quads in the emitter's own coordinates, centred on the birth point, half-size (4, 2).
    EXPECT_EQ(m.vertices[0].x, 6);
    EXPECT_EQ(m.vertices[0].y, 18);
    EXPECT_EQ(m.vertices[2].x, 14);
    EXPECT_EQ(m.vertices[2].y, 22);
    EXPECT_TRUE(r.fills.empty()) << "no background fill";

    // Normal blending when asked; not drawn when not renderable.
    e->SetAdditive(false);
    r.blend = LLF::BlendMode::Additive;
    e->Draw(&r, nullptr);
    ASSERT_EQ(r.meshes.size(), 2u);
    EXPECT_EQ(r.meshes[1].blend, LLF::BlendMode::Normal);
    EXPECT_EQ(r.blend, LLF::BlendMode::Additive);
    e->SetRenderable(false);
    e->Draw(&r, nullptr);
    EXPECT_EQ(r.meshes.size(), 2u);
}

TEST_F(EmitterTest, CyclingCellsDrawEachParticleWithItsOwnCell) {
    auto e = Plain(100, 1000);
    ASSERT_TRUE(e->SetImageByName(u"pt_strip"));
    e->SetImageFramesSpeed(0.02f);
    e->Start();
    e->Update(30); // three particles, each aged 30 ms: cell 1
    e->Update(20); // two more at cell 1; the first three at cell 2
    ASSERT_EQ(e->GetParticlesCount(), 5u);
    MeshRecorder r;
    e->Draw(&r, nullptr);
    ASSERT_EQ(r.meshes.size(), 5u);
    std::vector<int> drawnCells;
    for (const auto& m : r.meshes) {
        EXPECT_EQ(m.count, Emitter::kVerticesPerQuad);
        EXPECT_EQ(m.blend, LLF::BlendMode::Additive);
        drawnCells.push_back(m.cell);
    }
    EXPECT_EQ(drawnCells, std::vector<int>({2, 2, 2, 1, 1}));
}

TEST_F(EmitterTest, ImageWithoutPowerOfTwoSizeIsDrawnAsScaledFrames) {
    auto e = Plain(100, 1000);
    ASSERT_TRUE(e->SetImageByName(u"pt_odd")); // 48 x 16, cells of 16 x 16
    e->SetSizeKeys({{0, PointF(16, 4)}});
    e->SetColorKeys({{0, Color(255, 255, 255, 200)}});
    e->Start();
    e->Update(30);
    MeshRecorder r;
    LLFTest::LogCapture log;
    e->Draw(&r, nullptr);
    EXPECT_TRUE(r.meshes.empty());
    ASSERT_EQ(r.images.size(), 3u);
    const LLF::DrawParams& p = r.images[0];
    EXPECT_TRUE(p.transformed);
    EXPECT_EQ(p.position, PointF(10, 20));
    EXPECT_EQ(p.scale, PointF(2, 0.5f));
    EXPECT_EQ(p.alpha, 200);
    EXPECT_EQ(r.imageBlends[0], LLF::BlendMode::Additive);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(EmitterTest, SoftwareRendererShowsTintedParticlesWhereTheyAre) {
    LLF::RenderSystemSoftware& r = LLF::RenderSystemSoftware::GetInstance();
    LLF::RenderSettings settings;
    settings.vsync = false;
    ASSERT_TRUE(r.Init(settings));
    LLF::RendersManager::GetInstance().SetCurrent(&r);
    {
        LLF::Image sprite(32, 32, 1);
        sprite.Fill(Color(255, 255, 255, 255));
        auto e = Plain(100, 1000);
        e->SetImage(&sprite);
        e->SetPos(300, 200);
        e->SetSizeKeys({{0, PointF(5, 5)}});
        e->SetColorKeys({{0, Color(255, 0, 0, 255)}});
        e->Start();
        e->Update(10);
        ASSERT_EQ(e->GetParticlesCount(), 1u);
        r.BeginFrame();
        r.Clear(Color(0, 0, 0, 255));
        e->Draw(&r, nullptr);
        r.EndFrame();
        auto pixel = [&](int x, int y) { return r.GetFramebuffer()[size_t(y) * 800 + size_t(x)]; };
        // Born at (10, 20) in the emitter, which stands at (300, 200): a red 10 x 10 square there.
        EXPECT_EQ(pixel(310, 220) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(pixel(306, 216) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(pixel(320, 220) & 0xFFFFFF, 0u);
        EXPECT_EQ(pixel(10, 20) & 0xFFFFFF, 0u);
        EXPECT_EQ(r.GetBlendMode(), LLF::BlendMode::Normal);
        e->SetImage(nullptr);
    }
    LLF::RendersManager::GetInstance().SetCurrent(nullptr);
    r.Shutdown();
}

// Time warps, the modifier timing and every modifier's effect on its target.
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/xml/XmlDoc.h"
#include "framework/animation/ModifierFactory.h"
#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"
#include "framework/core/ImageProperty.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <typeinfo>

using namespace HLF;
using LLF::PointF;

namespace {

// The warp prototypes are registered only when the singleton factory is empty, so a later test
// does not register them a second time. Loading timeWarp attributes from XML depends on them.
class ModifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (TimeWarpFactory::GetInstance().GetPrototypesCount() == 0)
            RegisterTimeWarpPrototypes();
    }
    FwTest::Services env;
};

// A modifier that reports every Apply.
class Probe : public Modifier {
public:
    // Records every t it is given and then runs the base Apply, so the timing tests can compare
    // the exact sequence of t values.
    void Apply(float t, float seconds) override {
        ts.push_back(t);
        Modifier::Apply(t, seconds);
    }
    std::vector<float> ts;
};

// A control that is also its own ImageProperty; SetOwner(this) ties the property to the control.
// The Cycler tests need this because Cycler refuses targets without an image.
class Sprite : public Control, public ImageProperty {
    LLF_OBJECT2(Sprite, Control, ImageProperty)
public:
    Sprite() { SetOwner(this); }
};

} // namespace

// For each warp: its name, its value at t = 0.25 and 0.5 against a closed-form curve, exactly 1 at
// t = 1, and a clone that gives the same value.
TEST(TimeWarp, ValuesAtAQuarterAndAHalf) {
    // Degrees to radians for the expected formulas.
    const double d = 3.14159265358979 / 180.0;
    struct Case {
        std::unique_ptr<TimeWarp> warp;
        const char16_t* name;
        double quarter, half;
    };
    // Accelerate is 1 − cos(90°·t) and decelerate is sin(90°·t), so a quarter is 22.5° and a half
    // is 45°. The two S-shaped warps pass 0.5 at half time.
    Case cases[] = {
        {std::make_unique<TimeWarp>(), u"linear", 0.25, 0.5},
        {std::make_unique<TimeWarpAccelerate>(), u"accelerate", 1 - std::cos(22.5 * d), 1 - std::cos(45 * d)},
        {std::make_unique<TimeWarpDecelerate>(), u"decelerate", std::sin(22.5 * d), std::sin(45 * d)},
        {std::make_unique<TimeWarpAccDec>(), u"accdecelerate", std::tan(-0.625) / 6 + 0.5, 0.5},
        {std::make_unique<TimeWarpDecAcc>(), u"decaccelerate", std::atan(-1.5) / 2.5 + 0.5, 0.5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.warp->GetName(), c.name);
        EXPECT_NEAR(c.warp->Warp(0.25f), c.quarter, 1e-5) << LLF::ToUtf8(c.name);
        EXPECT_NEAR(c.warp->Warp(0.5f), c.half, 1e-5) << LLF::ToUtf8(c.name);
        // EXPECT_EQ, not NEAR: each warp must end on exactly 1.0.
        EXPECT_EQ(c.warp->Warp(1.0f), 1.0f) << LLF::ToUtf8(c.name);
        std::unique_ptr<TimeWarp> clone(c.warp->Clone());
        EXPECT_EQ(clone->Warp(0.25f), c.warp->Warp(0.25f));
    }
    // The two S-shaped warps do not start at exactly 0: about −0.0016 and 0.0004 at t = 0.
    EXPECT_NEAR(TimeWarpAccDec().Warp(0), -0.0016, 1e-4);
    EXPECT_NEAR(TimeWarpDecAcc().Warp(0), 0.0004, 1e-4);
}

// Trace with a 500 ms duration and a 250 ms delay. Starting applies t = 0 at once, and each
// waiting update applies 0 again. At 300 ms the mover is 50 ms in (t = 0.1), and at 550 ms it is
// 300 ms in (t = 0.6). At 749 ms it has not finished. At 750 ms t reaches 1, the finish message is
// sent, and later updates return false.
TEST_F(ModifierTest, StartDelayThenDurationThenFinish) {
    Control target(u"t");
    auto mOwned = std::make_unique<Probe>();
    auto* m = mOwned.get();
    // Times in XML are seconds; the getters return milliseconds.
    ASSERT_TRUE(m->LoadFromText(u"<modifier duration=\"0.5\" startDelay=\"0.25\"/>"));
    EXPECT_EQ(m->GetDuration(), 500u);
    EXPECT_EQ(m->GetStartDelay(), 250u);
    FwTest::Recorder rec;
    m->AddReceiver(&rec);
    // The control takes ownership and starts the modifier; m stays valid only while the control
    // still holds it.
    target.AddAndStartModifier(std::move(mOwned));
    EXPECT_EQ(m->ts, std::vector<float>{0.0f}); // the start value at once
    for (int i = 0; i < 2; ++i)
        m->Update(100); // 100, 200: still waiting
    m->Update(100);     // 300: 50 ms into the animation
    m->Update(250);     // 550
    // Three zeros (the start value and the two waits), then 50/500 = 0.1 and 300/500 = 0.6.
    EXPECT_EQ(m->ts, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.1f, 0.6f}));
    // 749 ms is 499 ms of the 500 ms run, so it is one millisecond short.
    m->Update(199); // 749
    EXPECT_FALSE(m->IsFinished());
    EXPECT_EQ(rec.Count(m, MODIFIER_MSG_FINISHED), 0u);
    m->Update(1); // 750
    EXPECT_TRUE(m->IsFinished());
    EXPECT_EQ(m->ts.back(), 1.0f);
    EXPECT_EQ(rec.Count(m, MODIFIER_MSG_FINISHED), 1u);
    EXPECT_FALSE(m->Update(16));
    // Code 0 carries the float bits of t.
    ASSERT_GE(rec.entries.size(), 4u); // the start value, two waiting frames, then t = 0.1
    EXPECT_EQ(rec.entries[3].code, MODIFIER_MSG_APPLIED);
    // bit_cast turns the stored bits back into the float t.
    EXPECT_EQ(std::bit_cast<float>(rec.entries[3].msg.GetDataPrimary()), 0.1f);
    // The owning control deletes it in its next update.
    FwTest::Frame(target, 16);
    // The finished modifier is gone after one frame of the owning control.
    EXPECT_EQ(target.GetModifiersCount(), 0u);
}

// With NoInitialParamsSet, neither Start nor the waiting updates apply anything. After 150 ms in
// all, 50 ms of the 100 ms run gives the single t = 0.5.
TEST_F(ModifierTest, NoInitialParamsSetAppliesNothingBeforeTheDelay) {
    Probe m;
    m.SetStartDelay(100);
    m.SetDuration(100);
    m.SetNoInitialParamsSet(true);
    m.Start();
    m.Update(50);
    EXPECT_TRUE(m.ts.empty());
    m.Update(100);
    EXPECT_EQ(m.ts, std::vector<float>{0.5f});
}

// A zero duration ends on the first update with the end position applied. Stop on a mover halfway
// leaves the target at (50, 0) and marks it finished without sending a message.
TEST_F(ModifierTest, ZeroDurationFinishesOnTheFirstUpdateAndStopKeepsTheValue) {
    Control target(u"t");
    Mover m;
    m.SetTarget(&target);
    m.SetPositions(PointF(0, 0), PointF(10, 20));
    m.SetDuration(0);
    m.Start();
    m.Update(1);
    EXPECT_TRUE(m.IsFinished());
    EXPECT_EQ(target.GetPos(), PointF(10, 20));

    Mover s;
    s.SetTarget(&target);
    s.SetPositions(PointF(0, 0), PointF(100, 0));
    s.SetDuration(100);
    s.Start();
    s.Update(50);
    FwTest::Recorder rec;
    // The receiver is added after the update, so only what Stop sends would be recorded.
    s.AddReceiver(&rec);
    s.Stop(true);
    EXPECT_TRUE(s.IsFinished());
    EXPECT_EQ(target.GetPos(), PointF(50, 0));
    EXPECT_TRUE(rec.entries.empty());
}

// Decelerate at half time is sin 45° ≈ 0.70711. Scaling from (0, 0) to (1, 2) therefore gives
// 0.70711 and 2 × 0.70711 ≈ 1.41421; this needs Start and Update to run the warp.
TEST_F(ModifierTest, DecelerateWarpAtHalfTime) {
    Control target(u"t");
    Scaler scaler;
    ASSERT_TRUE(scaler.LoadFromText(u"<scaler startScale=\"0,0\" endScale=\"1,2\" duration=\"1\" "
                                    u"timeWarp=\"decelerate\"/>"));
    scaler.SetTarget(&target);
    scaler.Start();
    scaler.Update(500);
    EXPECT_NEAR(target.GetScale().x, 0.70711f, 1e-4f);
    EXPECT_NEAR(target.GetScale().y, 1.41421f, 1e-4f);
}

// Each case sets a Fader type from XML, applies one t and checks the alpha. FADEOUT at 0.5 gives
// 127 (half of 255, rounded down). FADETO from 200 to 100 at 0.5 gives 150. fadeFrom = 456 keeps
// 456 − 256 = 200. An unknown type acts as FADEIN.
TEST_F(ModifierTest, FaderModes) {
    struct Case {
        const char16_t* xml;
        float t;
        int alpha;
    } cases[] = {
        {u"<fader type=\"FADEIN\"/>", 0.0f, 255},
        {u"<fader type=\"FADEIN\"/>", 1.0f, 0},
        {u"<fader type=\"FADEOUT\"/>", 0.0f, 0},
        {u"<fader type=\"FADEOUT\"/>", 1.0f, 255},
        {u"<fader type=\"FADEOUT\"/>", 0.5f, 127},
        {u"<fader type=\"FADETO\" fadeFrom=\"200\" fadeTo=\"100\"/>", 0.5f, 150},
        {u"<fader type=\"FADETO\" fadeFrom=\"456\" fadeTo=\"100\"/>", 0.0f, 200}, // low byte of 456
        {u"<fader type=\"SIDEWAYS\"/>", 0.0f, 255},                               // unknown: FADEIN
    };
    for (const auto& c : cases) {
        Control target(u"t");
        Fader f;
        ASSERT_TRUE(f.LoadFromText(c.xml));
        f.SetTarget(&target);
        // Apply is called directly, so the table gives t itself with no timing or warp.
        f.Apply(c.t, 0);
        EXPECT_EQ(target.GetAlpha(), c.alpha) << LLF::ToUtf8(c.xml) << " t=" << c.t;
    }
}

TEST_F(ModifierTest, FaderHidesOnlyAtZeroAlphaAndFadesTheScreenWithoutTarget) {
    for (int to : {0, 1}) {
        Control target(u"t");
        Fader f;
        f.SetFadeType(FadeType::FADETO);
        f.SetFadeFromTo(255, uint8_t(to));
        f.SetHideOnZeroAlpha(true);
        f.SetTarget(&target);
        f.SetDuration(100);
        f.Start();
        f.Update(100);
        EXPECT_TRUE(f.IsFinished());
        EXPECT_EQ(target.IsVisible(), to == 1);
    }
    FwTest::RecordingRenderer r;
    // r lives on the stack, so the current renderer is reset to null at the end and no later code
    // keeps a pointer to it.
    LLF::RendersManager::GetInstance().SetCurrent(&r);
    Fader screen;
    screen.SetFadeType(FadeType::FADEOUT);
    screen.SetFadeColor(LLF::Color(255, 255, 255));
    screen.Apply(0.5f, 0);
    EXPECT_EQ(r.overlay, LLF::Color(255, 255, 255, 127));
    LLF::RendersManager::GetInstance().SetCurrent(nullptr);
}

// MoverTo adds endPositionOffset to where the target is when SetTarget is called: from (10, 10) to
// (110, 0), so half way is (60, 5).
TEST_F(ModifierTest, MoverMoverToScalerRotator) {
    Control target(u"t");
    target.SetPos(10, 10);
    MoverTo to;
    ASSERT_TRUE(to.LoadFromText(u"<moverto endPositionOffset=\"100,-10\" duration=\"1\"/>"));
    to.SetTarget(&target); // starts from (10, 10)
    to.Apply(0.5f, 0);
    EXPECT_EQ(target.GetPos(), PointF(60, 5));

    // A drift in whole pixels keeps its place until it has moved a pixel, in clones too.
    Mover drift;
    ASSERT_TRUE(
        drift.LoadFromText(u"<mover startPosition=\"0,-24\" endPosition=\"0.5,16\" wholePixels=\"true\"/>"));
    // The checks run on a clone, so whole-pixel mode and the positions must survive Clone.
    std::unique_ptr<Modifier> copy(drift.Clone());
    copy->SetTarget(&target);
    // y runs from −24 to 16 (40 px). At t = 0.31 it is −11.6 and the expected value is −12. At
    // 0.32 it is −11.2 and the expected value is −11. Back at t = 0 it is −24. x = 0.5·t rounds to
    // 0 each time.
    for (auto [t, y] : {std::pair{0.31f, -12.0f}, {0.32f, -11.0f}, {0.0f, -24.0f}}) {
        copy->Apply(t, 0);
        EXPECT_EQ(target.GetPos(), PointF(std::round(0.5f * t), y)) << t;
    }

    Rotator fixed;
    ASSERT_TRUE(fixed.LoadFromText(u"<rotator startAngle=\"90\" type=\"FIXED\"/>"));
    fixed.SetTarget(&target);
    fixed.Apply(0.5f, 0);
    EXPECT_EQ(target.GetRotation(), 225.0f); // 90 + (360 - 90) / 2

    Rotator sway;
    ASSERT_TRUE(sway.LoadFromText(
        u"<rotator type=\"FIXED\" startAngle=\"-1.2\" endAngle=\"1.2\" angleStep=\"0.25\"/>"));
    sway.SetTarget(&target);
    // The linear angle runs from −1.2 to 1.2 and the expected values are that angle in 0.25 steps.
    // At t = 0 −1.2 gives −1.25, at 0.5 it is 0, at 0.56 0.144 gives 0.25, and at 0.6 0.24 gives
    // 0.25.
    for (auto [t, angle] : {std::pair{0.0f, -1.25f}, {0.5f, 0.0f}, {0.56f, 0.25f}, {0.6f, 0.25f}}) {
        sway.Apply(t, 0);
        EXPECT_NEAR(target.GetRotation(), angle, 1e-5f) << t;
    }

    Rotator delta;
    ASSERT_TRUE(delta.LoadFromText(u"<rotator type=\"DELTA\" speed=\"90\" duration=\"10\"/>"));
    delta.SetTarget(&target);
    target.SetRotation(0);
    delta.Start();
    delta.Update(0); // nothing to turn: carried
    delta.Update(500);
    delta.Update(500);
    // DELTA turns at the speed for the elapsed time: 90 per second over two 500 ms updates is 90.
    EXPECT_NEAR(target.GetRotation(), 90.0f, 1e-4f);
}

// Two blinks over the run give two half-periods: visible for t < 0.5 and hidden from 0.5.
// visibleOnFinish = false keeps the control hidden at t = 1. A default Blinker shows three
// half-periods. An ALPHA blinker with two blinks has alpha2 (20) at t = 0.7 and alpha1 (10) at t =
// 1.
TEST_F(ModifierTest, BlinkerHalfPeriodsAndFinish) {
    Control target(u"t");
    Blinker b;
    ASSERT_TRUE(b.LoadFromText(u"<blinker blinksCount=\"2\" visibleOnFinish=\"false\" duration=\"1\"/>"));
    b.SetTarget(&target);
    const struct {
        float t;
        bool visible;
    } cases[] = {{0.0f, true}, {0.49f, true}, {0.5f, false}, {0.99f, false}};
    for (const auto& c : cases) {
        b.Apply(c.t, 0);
        EXPECT_EQ(target.IsVisible(), c.visible) << c.t;
    }
    b.Apply(1.0f, 0);
    EXPECT_FALSE(target.IsVisible());
    // Three half-periods: on, off, on.
    Blinker three;
    three.SetTarget(&target);
    // With three half-periods, only 0.5 falls in the middle (hidden) one.
    for (float t : {0.1f, 0.5f, 0.9f}) {
        three.Apply(t, 0);
        EXPECT_EQ(target.IsVisible(), t != 0.5f) << t;
    }
    // Alpha blinking.
    Blinker alpha;
    ASSERT_TRUE(
        alpha.LoadFromText(u"<blinker type=\"ALPHA\" alpha1=\"10\" alpha2=\"20\" blinksCount=\"2\"/>"));
    alpha.SetTarget(&target);
    alpha.Apply(0.7f, 0);
    EXPECT_EQ(target.GetAlpha(), 20);
    alpha.Apply(1.0f, 0);
    EXPECT_EQ(target.GetAlpha(), 10);
}

// A blink count of zero or less leaves the target as it was (still hidden). It logs one warning
// over two Apply calls, not one per call.
TEST_F(ModifierTest, BlinkerWithoutBlinksDoesNothingButWarnOnce) {
    for (int count : {0, -3}) {
        Control target(u"t");
        target.SetVisible(false);
        Blinker b;
        b.SetBlinksCount(count);
        b.SetTarget(&target);
        // Created after SetTarget, so the count covers only the two Apply calls.
        LLFTest::LogCapture log;
        b.Apply(0.3f, 0);
        b.Apply(0.6f, 0);
        EXPECT_FALSE(target.IsVisible());
        EXPECT_EQ(log.Count("Warning: Blinker on control \"t\""), 1u);
    }
}

// A 3-cell, 2-loop sheet at 10 fps, fed 0.1 s per Apply. The frame starts at (0, 0) for three
// calls and then moves one cell every second call. It runs through the cells of loop 0, then loop
// 1, then wraps back to (0, 0). A backward cycler starts from the other end.
TEST_F(ModifierTest, CyclerStepsThroughTheFrames) {
    LLF::Image sheet(30, 20, 1);
    sheet.SetCells(3, true);
    sheet.SetLoops(2, true);
    Sprite sprite;
    sprite.SetImage(&sheet);
    Cycler forward;
    forward.SetFps(10);
    forward.SetTarget(&sprite);
    std::vector<std::pair<int, int>> seen;
    // Each step takes one frame period plus one frame.
    for (int i = 0; i < 14; ++i) {
        // The Cycler ignores t here and advances by the elapsed seconds in the second argument.
        forward.Apply(0, 0.1f);
        seen.emplace_back(sprite.GetImageCell(), sprite.GetImageLoop());
    }
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0},
                                                       {2, 0}, {2, 0}, {0, 1}, {0, 1}, {1, 1},
                                                       {1, 1}, {2, 1}, {2, 1}, {0, 0}};
    EXPECT_EQ(seen, expected);

    Cycler backward;
    backward.SetCycleType(CycleType::BACKWARD);
    backward.SetFps(10);
    backward.SetTarget(&sprite);
    // One 0.2 s step backward from the start lands on the last cell of the last loop, (2, 1).
    backward.Apply(0, 0.2f);
    EXPECT_EQ(sprite.GetImageCell(), 2);
    EXPECT_EQ(sprite.GetImageLoop(), 1);
}

// A control without an image is refused: an error is logged and the target stays null. A Sprite
// with no image set is accepted, but Apply only warns, once over two calls, and the cell stays at
// 0.
TEST_F(ModifierTest, CyclerRefusesTargetsWithoutAnImage) {
    LLFTest::LogCapture log;
    Control plain(u"plain");
    Cycler c;
    c.SetTarget(&plain);
    EXPECT_EQ(c.GetTarget(), nullptr);
    EXPECT_TRUE(log.Contains("Error: Can't set target with name plain for Cycler modifier."));
    Sprite empty;
    empty.SetName(u"empty");
    c.SetTarget(&empty);
    EXPECT_EQ(c.GetTarget(), &empty);
    c.Apply(0, 1.0f);
    c.Apply(0, 1.0f);
    EXPECT_EQ(log.Count("Warning: Cycler on control \"empty\" does nothing"), 1u);
    EXPECT_EQ(empty.GetImageCell(), 0);
}

// ModProps reads only startDelay, so duration stays 0. Nothing is set during the first 100 ms. At
// 200 ms it finishes and sets pos and visible in one step.
TEST_F(ModifierTest, ModPropsAppliesOnceAfterItsDelay) {
    Control target(u"t");
    ModProps m;
    ASSERT_TRUE(
        m.LoadFromText(u"<modprops startDelay=\"0.2\" pos=\"5,6\" visible=\"false\" duration=\"9\"/>"));
    EXPECT_EQ(m.GetDuration(), 0u); // only startDelay is read
    m.SetTarget(&target);
    m.Start();
    m.Update(100);
    EXPECT_EQ(target.GetPos(), PointF(0, 0));
    m.Update(100);
    EXPECT_TRUE(m.IsFinished());
    EXPECT_EQ(target.GetPos(), PointF(5, 6));
    EXPECT_FALSE(target.IsVisible());
}

// A class without its own Clone would be copied as its base class.
TEST_F(ModifierTest, EveryPrototypeClonesIntoItsOwnClass) {
    ModifierFactory& factory = ModifierFactory::GetInstance();
    if (factory.GetPrototypesCount() == 0)
        RegisterModifierPrototypes();
    ASSERT_GT(factory.GetPrototypesCount(), 1u);
    for (size_t i = 0; i < factory.GetPrototypesCount(); ++i) {
        const Modifier& prototype = *factory.GetPrototype(i);
        const std::unique_ptr<Modifier> copy(prototype.Clone());
        // typeid on a dereferenced polymorphic object gives its dynamic class, so a clone made as
        // the base class would fail here.
        EXPECT_EQ(typeid(*copy), typeid(prototype)) << LLF::ToUtf8(prototype.GetTypeName());
        EXPECT_EQ(copy->GetTypeName(), prototype.GetTypeName());
    }
}

// Clone copies the duration (2 s read as 2000 ms), the fade type and a time warp of its own. The
// copy then fades from 10 to 20.
TEST_F(ModifierTest, CloneCopiesTheClassFieldsAndTheWarp) {
    Fader f;
    ASSERT_TRUE(f.LoadFromText(u"<fader type=\"FADETO\" fadeFrom=\"10\" fadeTo=\"20\" duration=\"2\" "
                               u"timeWarp=\"accelerate\"/>"));
    std::unique_ptr<Modifier> copy(f.Clone());
    EXPECT_EQ(copy->GetDuration(), 2000u);
    ASSERT_NE(copy->GetTimeWarp(), nullptr);
    // A distinct warp object, so the copy and the original can each be freed on its own.
    EXPECT_NE(copy->GetTimeWarp(), f.GetTimeWarp());
    EXPECT_EQ(static_cast<Fader*>(copy.get())->GetFadeType(), FadeType::FADETO);
    Control target(u"t");
    copy->SetTarget(&target);
    copy->Apply(0.5f, 0);
    // 15 is the linear midpoint of 10 and 20: Apply uses t as given, while accelerate would give
    // about 12.9 at 0.5.
    EXPECT_EQ(target.GetAlpha(), 15);
}

// Effects: loading by name, start delay, completion, loops, stop and finish.
#include "framework/animation/Effect.h"
#include "framework/animation/ModifierFactory.h"
#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace HLF;
using LLF::PointF;

namespace {

// Fixture for the effect tests: each test empties the modifier and time-warp factories and then
// registers the animation prototypes again, so loading an effect by name sees the same prototype
// set whichever tests ran before.
class EffectTest : public ::testing::Test {
protected:
    // Clearing comes before registering, so no prototype registered by an earlier test is still in
    // the singleton factories when this test loads an effect.
    void SetUp() override {
        ModifierFactory::GetInstance().Clear();
        TimeWarpFactory::GetInstance().Clear();
        RegisterAnimationPrototypes();
    }
    // Every test reads the same fixture file; the path is built in UTF-8 and converted to the wide
    // string that Effect's constructor and the control XML take.
    static LLF::WString File() { return LLF::FromUtf8(LLFTest::FixturesDir() + "framework/effects.xml"); }
    FwTest::Services env;
    // Takes the messages of the effects built with it; tests check it through Count and entries.
    FwTest::Recorder listener;
};

} // namespace

// Timing trace for SlideIn: a 500 ms delay, then modifiers that end at 500 ms. The two 300 ms
// frames pass the delay by 100 ms, but the position stays at the start. At 250 ms the mover is
// half way (x = 50) and the 0.2 s fader has ended. At 500 ms the mover reaches x = 100 and the
// effect reports once.
TEST_F(EffectTest, StartDelayShowsStartValuesAtOnceAndCompletionComesAfterTheLongestModifier) {
    Control target(u"t");
    target.SetPos(50, 50);
    auto effectOwned = std::make_unique<Effect>(File(), u"SlideIn", &listener, 0);
    auto* effect = effectOwned.get();
    // ASSERT, because the later counts assume exactly these two modifiers.
    ASSERT_EQ(effect->GetModifiersCount(), 2u); // the misspelt "movr" is skipped
    EXPECT_EQ(effect->GetStartDelay(), 500u);
    target.AddAndStartEffect(std::move(effectOwned));
    // The control started at (50, 50), so this shows the start values are applied inside
    // AddAndStartEffect, before any frame.
    EXPECT_EQ(target.GetPos(), PointF(0, 0)); // start values at once
    EXPECT_EQ(target.GetAlpha(), 0);

    FwTest::Frame(target, 300);
    // 300 + 300 = 600 ms is 100 ms past the delay, yet the position is unchanged: the leftover
    // time does not move the modifiers.
    FwTest::Frame(target, 300); // the delay runs out: modifiers start, nothing moves yet
    EXPECT_EQ(target.GetPos(), PointF(0, 0));
    // 250 ms of modifier time: half of the mover's 0 to 100 run.
    FwTest::Frame(target, 250);
    EXPECT_EQ(target.GetPos(), PointF(50, 0));
    // A modifier that has ended is removed from the effect while the effect goes on.
    EXPECT_EQ(effect->GetModifiersCount(), 1u); // the 0.2 s fader is done and deleted
    EXPECT_EQ(target.GetAlpha(), 255);
    // A finished modifier sends nothing to the effect's listener; only the effect's own finish is
    // reported.
    EXPECT_TRUE(listener.entries.empty());
    FwTest::Frame(target, 250);
    EXPECT_EQ(target.GetPos(), PointF(100, 0));
    EXPECT_EQ(listener.Count(effect, EFFECT_MSG_FINISHED), 1u);
    // The control removes the finished effect in the same frame that reported it.
    EXPECT_EQ(target.GetEffectsCount(), 0u); // deleted by the control in the same frame
}

// Pulse loops without end: 25 frames of 30 ms (750 ms) leave the effect on the control, report
// nothing, and keep the scale within [1, 2).
TEST_F(EffectTest, InfiniteLoopRestartsAndNeverReports) {
    Control target(u"t");
    auto effectOwned = std::make_unique<Effect>(File(), u"Pulse", &listener, 0);
    auto* effect = effectOwned.get();
    EXPECT_TRUE(effect->IsInfiniteLoop());
    target.AddAndStartEffect(std::move(effectOwned));
    for (int i = 0; i < 25; ++i)
        FwTest::Frame(target, 30);
    EXPECT_EQ(target.GetEffectsCount(), 1u);
    EXPECT_TRUE(listener.entries.empty());
    EXPECT_GE(target.GetScale().x, 1.0f);
    EXPECT_LT(target.GetScale().x, 2.0f);
}

// Effect built in code: one 100 ms mover from x = 0 to 100, looping, with a 200 ms start delay.
// After the delay, 50 ms gives x = 50. At 100 ms the mover ends and the next loop shows its start
// value at once. A further 50 ms gives x = 50 again, so the delay is not waited a second time.
TEST_F(EffectTest, InfiniteLoopWithStartDelayWaitsOnlyOnce) {
    Control target(u"t");
    auto effectOwned = std::make_unique<Effect>();
    auto* effect = effectOwned.get();
    auto moverOwned = std::make_unique<Mover>();
    auto* mover = moverOwned.get();
    mover->SetPositions(PointF(0, 0), PointF(100, 0));
    mover->SetDuration(100);
    effect->AddModifier(std::move(moverOwned));
    effect->SetInfiniteLoop(true);
    effect->SetStartDelay(200);
    target.AddAndStartEffect(std::move(effectOwned));
    // Exactly the 200 ms delay; no modifier time is used yet.
    FwTest::Frame(target, 200); // delay over
    FwTest::Frame(target, 50);
    EXPECT_EQ(target.GetPos(), PointF(50, 0));
    FwTest::Frame(target, 50); // finished: restarts at once
    EXPECT_EQ(target.GetPos(), PointF(0, 0));
    // No second 200 ms wait: the new loop already moves.
    FwTest::Frame(target, 50);
    EXPECT_EQ(target.GetPos(), PointF(50, 0));
}

// The same setup runs twice, once with Stop and once with Finish. After 30 ms of a 100 ms mover,
// Stop leaves x at 30 and Finish sets x to the end value 100. Either way the effect reports its
// own finish once and the mover reports nothing. The control removes the effect on the following
// frame.
TEST_F(EffectTest, StopLeavesTheValuesAndFinishJumpsToTheEnd) {
    for (bool finish : {false, true}) {
        Control target(u"t");
        // A new recorder in each pass, so the counts of the first pass do not carry into the
        // second.
        FwTest::Recorder rec;
        auto effectOwned = std::make_unique<Effect>();
        auto* effect = effectOwned.get();
        auto moverOwned = std::make_unique<Mover>();
        auto* mover = moverOwned.get();
        mover->SetPositions(PointF(0, 0), PointF(100, 0));
        mover->SetDuration(100);
        effect->AddModifier(std::move(moverOwned));
        // This effect has no listener from a constructor, so a receiver is added for the finish
        // message.
        effect->AddReceiver(&rec);
        target.AddAndStartEffect(std::move(effectOwned));
        FwTest::Frame(target, 30);
        if (finish)
            effect->Finish();
        else
            effect->Stop();
        // EXPECT_NEAR because the mover interpolates in floats.
        EXPECT_NEAR(target.GetPos().x, finish ? 100.0f : 30.0f, 1e-4f);
        EXPECT_EQ(rec.Count(effect, EFFECT_MSG_FINISHED), 1u);
        EXPECT_EQ(rec.Count(mover, MODIFIER_MSG_FINISHED), 0u);
        // The effect is removed on this next frame, not inside Stop or Finish.
        FwTest::Frame(target, 30);
        EXPECT_EQ(target.GetEffectsCount(), 0u);
    }
}

// An unknown effect name loads no modifiers and logs nothing. The 100 ms delay passed to the
// constructor still runs without a report, and the first frame after it reports the finish.
TEST_F(EffectTest, UnknownNameFinishesOnItsFirstUpdate) {
    Control target(u"t");
    LLFTest::LogCapture log;
    auto effectOwned = std::make_unique<Effect>(File(), u"NoSuchEffect", &listener, 100);
    auto* effect = effectOwned.get();
    EXPECT_EQ(effect->GetModifiersCount(), 0u);
    // A missing name is not an error in the log, unlike the file and text errors below.
    EXPECT_TRUE(log.Lines().empty());
    target.AddAndStartEffect(std::move(effectOwned));
    FwTest::Frame(target, 100); // the start delay
    EXPECT_TRUE(listener.entries.empty());
    // With no modifiers left to run, the first update after the delay ends the effect.
    FwTest::Frame(target, 16);
    EXPECT_EQ(listener.Count(effect, EFFECT_MSG_FINISHED), 1u);
}

// LoadFromFile and LoadFromText return false and log an error for an unopenable file and for
// unparsable text. The same Effect then loads valid inline text, so an earlier failed load does
// not stop a later one.
TEST_F(EffectTest, FileAndTextErrors) {
    LLFTest::LogCapture log;
    Effect e;
    EXPECT_FALSE(e.LoadFromFile(u"/nonexistent/effects.xml", u"X"));
    EXPECT_TRUE(log.Contains("Error: Can't open effects file \"/nonexistent/effects.xml\""));
    EXPECT_FALSE(e.LoadFromText(u"<effect"));
    EXPECT_TRUE(log.Contains("Error: Can't assign effect XML text"));
    // The whole effect is given inline: the name comes from the attribute and there is one rotator
    // modifier.
    EXPECT_TRUE(e.LoadFromText(u"<effect name=\"Inline\"><rotator duration=\"1\"/></effect>"));
    EXPECT_EQ(e.GetName(), u"Inline");
    EXPECT_EQ(e.GetModifiersCount(), 1u);
}

// A control whose XML names a start effect starts it during LoadFromText. The pos of 9,9 in the
// XML is overwritten by SlideIn's start value (0, 0), as in the first test. The file and name are
// kept and can be read back.
TEST_F(EffectTest, StartEffectAttributesStartTheEffectOnLoad) {
    Control c;
    // The fixture path goes into the XML as UTF-8 and the whole text is converted back to the wide
    // type.
    const std::string xml =
        "<control pos=\"9,9\" startEffectFile=\"" + LLF::ToUtf8(File()) + "\" startEffectName=\"SlideIn\"/>";
    ASSERT_TRUE(c.LoadFromText(LLF::FromUtf8(xml)));
    EXPECT_EQ(c.GetEffectsCount(), 1u);
    EXPECT_EQ(c.GetPos(), PointF(0, 0));
    LLF::WString file, name;
    // GetStartEffect fills both out parameters; only the name is checked.
    c.GetStartEffect(file, name);
    EXPECT_EQ(name, u"SlideIn");
}

// Clone keeps the name and the delay (0.1 s read as 100 ms). It copies both modifiers as new
// objects of their own classes rather than sharing the source's.
TEST_F(EffectTest, CloneCopiesTheModifiers) {
    Effect source;
    ASSERT_TRUE(source.LoadFromText(u"<effect name=\"E\" startDelay=\"0.1\"><mover endPosition=\"4,0\"/>"
                                    u"<fader/></effect>"));
    // The caller owns the returned effect; the unique_ptr frees it.
    const std::unique_ptr<Effect> copy(source.Clone());
    EXPECT_EQ(copy->GetName(), u"E");
    EXPECT_EQ(copy->GetStartDelay(), 100u);
    ASSERT_EQ(copy->GetModifiersCount(), 2u);
    // Different addresses: the copy holds its own modifiers, not pointers to the source's.
    EXPECT_NE(copy->GetModifier(0), source.GetModifier(0));
    EXPECT_TRUE(copy->GetModifier(1)->IsKindOf("Fader"));
}

// Delayed state changes and the messages and log lines of entering a state.
#include "framework/core/StateMachine.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace HLF;

namespace {

class Traced : public StateMachine {
public:
    void DoState() override {
        entered.push_back(GetState());
        if (GetState() == 7) {
            LogState("Traced", "TRACED_STATE_SEVEN");
            SetState(8, 0);
            return;
        }
        StateMachine::DoState();
    }
    using StateMachine::SetStateDirectly;
    std::vector<int> entered;
};

} // namespace

TEST(StateMachine, FreshMachineEntersStateZeroOnFirstUpdate) {
    Traced m;
    FwTest::Recorder rec;
    m.AddReceiver(&rec);
    EXPECT_EQ(m.GetState(), -1);
    m.Update(0);
    EXPECT_EQ(m.entered, std::vector<int>{0});
    EXPECT_EQ(rec.Codes(&m), std::vector<int>{STATEMACHINE_MSG_ENTERED});
    m.Update(100);
    EXPECT_EQ(m.entered.size(), 1u);
}

TEST(StateMachine, DelayedRequestEntersOnTheUpdateThatReachesTheDelay) {
    Traced m;
    m.Update(0);
    m.SetState(3, 500);
    for (int i = 1; i <= 4; ++i) {
        m.Update(100);
        EXPECT_EQ(m.GetState(), 0) << "update " << i;
    }
    m.Update(100); // 1 + 500 >= 500
    EXPECT_EQ(m.GetState(), 3);
    EXPECT_EQ(m.GetStateDelay(), 0u);
    EXPECT_EQ(m.GetStateTime(), 0u);
}

TEST(StateMachine, LaterRequestInTheSameFrameWins) {
    Traced m;
    m.Update(0);
    m.SetState(4, 0);
    m.SetState(5, 0);
    m.Update(10);
    EXPECT_EQ(m.entered, (std::vector<int>{0, 5}));
    // A delayed request replaced by an immediate one.
    m.SetState(6, 1000);
    m.SetState(2, 0);
    m.Update(10);
    EXPECT_EQ(m.GetState(), 2);
}

// A transition under way (a leave's fade, a completion's pause) is entered once, on its own
// clock, whatever else is asked for meanwhile; after it the machine takes requests again.
TEST(StateMachine, CommittedRequestIsNeitherReplacedNorRestarted) {
    Traced m;
    m.Update(0);
    m.SetState(4, 100); // an ordinary request is replaced by the commit
    EXPECT_TRUE(m.CommitState(2, 500));
    EXPECT_TRUE(m.IsStateCommitted());
    m.Update(300);
    EXPECT_FALSE(m.SetState(5, 0));
    EXPECT_FALSE(m.CommitState(3, 0));
    EXPECT_TRUE(m.SetState(2, 5000)); // the same state: its delay keeps running
    m.ForceState(6);
    m.SetStateDirectly(1);
    EXPECT_EQ(m.GetState(), 0);
    m.Update(100);
    EXPECT_EQ(m.GetState(), 0);
    m.Update(100); // 1 + 300 + 100 + 100 >= 500
    EXPECT_EQ(m.entered, (std::vector<int>{0, 2}));
    EXPECT_FALSE(m.IsStateCommitted());
    EXPECT_TRUE(m.SetState(5, 0));
    m.Update(10);
    EXPECT_EQ(m.GetState(), 5);
    // Committing the current state holds nothing.
    EXPECT_TRUE(m.CommitState(5, 100));
    EXPECT_FALSE(m.IsStateCommitted());
}

TEST(StateMachine, CurrentStateIsEnteredAgainOnlyByForceState) {
    Traced m;
    m.Update(0);
    m.SetState(0, 0);
    m.Update(10);
    EXPECT_EQ(m.entered.size(), 1u);
    m.ForceState(0);
    EXPECT_EQ(m.entered, (std::vector<int>{0, 0}));
}

TEST(StateMachine, RequestFromDoStateIsEnteredOnTheFollowingUpdateWithItsLogLine) {
    LLFTest::LogCapture log;
    Traced m;
    m.Update(0);
    m.SetState(7, 0);
    m.Update(10);
    EXPECT_EQ(m.GetState(), 7);
    EXPECT_TRUE(log.Contains("Traced::DoState() - TRACED_STATE_SEVEN"));
    m.Update(10);
    EXPECT_EQ(m.GetState(), 8);
}

TEST(StateMachine, NotifyStateSendsCodeZero) {
    StateMachine m;
    FwTest::Recorder rec;
    m.AddReceiver(&rec);
    m.NotifyState();
    EXPECT_EQ(rec.Codes(&m), std::vector<int>{STATEMACHINE_MSG_NOTIFIED});
}

// The driver's mini-game solver against the games themselves: every shipped board, from several
// random starts (the boxes, the knots' turns, the jigsaw's scatter), is solved by the moves it
// plans, sent as mouse messages through the game's own input handling.
#include "tools/gamedriver/MiniGameSolver.h"

#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/platform/AppWindow.h"
#include "framework/core/GameServices.h"
#include "game/minigames/MiniGame.h"
#include "game/shell/GameFlow.h"
#include "game/shell/ReefRunnerGame.h"
#include "tests/framework/core/GameDataFixture.h"

#include "tests/game/minigames/MiniGameFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using HLF::Control;
using LLF::WString;

class MiniGameSolverTest : public MiniGameFixture {
protected:
    void Run(uint32_t ms) {
        for (; ms >= 10; ms -= 10)
            game->UpdateFrame(10);
    }
    // The messages the driver posts for a step, through the game's input handling and to the
    // main window's other listeners.
    void Send(const Driver::MouseStep& step) {
        LLF::AppWindow& window = LLF::AppWindow::GetInstance();
        const auto send = [&](int code) {
            window.Send(LLF::Message(&window, code, LLF::INPUT_MOUSE_LEFT, step.x, step.y));
        };
        if (step.verb == "move")
            send(LLF::MSG_MOUSE_MOVE);
        if (step.verb == "press" || step.verb == "click")
            send(LLF::MSG_MOUSE_DOWN);
        if (step.verb == "release" || step.verb == "click")
            send(LLF::MSG_MOUSE_UP);
    }
};

TEST_F(MiniGameSolverTest, PlannedMovesSolveEveryShippedBoard) {
    RR::GameFlow flow;
    ASSERT_TRUE(flow.Load(u"scripts/game/gameflow.xml"));
    std::map<WString, WString> boards;
    for (const RR::GameEpisode& episode : flow.GetEpisodes())
        for (const RR::GameSceneEntry& entry : episode.scenes)
            if (!entry.miniGame.empty())
                boards[entry.miniGame + u" " + entry.id] = entry.miniGameData;
    ASSERT_EQ(boards.size(), 5u);
    // The game listens to the main window; the test sends it the window's messages.
    LLF::AppWindow::GetInstance().AddReceiver(game.get());
    for (const auto& [what, data] : boards)
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(LLF::ToUtf8(what) + " seed " + std::to_string(seed));
            HLF::GameServices().SeedRandom(seed);
            std::unique_ptr<RR::MiniGame> made = RR::CreateMiniGame(what.substr(0, what.find(u' ')));
            ASSERT_TRUE(made && made->Load(data));
            RR::MiniGame* mg = host->AddChild(std::move(made));
            ASSERT_EQ(Driver::FindMiniGame(*host), mg);
            Run(700);
            int planned = -1, moves = 0;
            while (!Driver::IsSolved(*mg) && (planned < 0 || moves < 2 * planned)) {
                for (int wait = 0; wait < 50 && !Driver::IsReadyForMove(*mg) && !Driver::IsSolved(*mg);
                     ++wait)
                    Run(100);
                if (Driver::IsSolved(*mg))
                    break;
                ASSERT_TRUE(Driver::IsReadyForMove(*mg));
                const std::optional<Driver::MiniGamePlan> plan = Driver::PlanNextMove(*mg);
                ASSERT_TRUE(plan);
                ASSERT_GT(plan->movesLeft, 0) << "unsolved, with nothing left to do";
                if (planned < 0)
                    planned = plan->movesLeft;
                for (const Driver::MouseStep& step : plan->next)
                    Send(step);
                ++moves;
                Run(700);
            }
            EXPECT_TRUE(Driver::IsSolved(*mg)) << moves << " moves, " << planned << " planned";
            EXPECT_LE(moves, planned + 2) << "moves made again";
            host->RemoveChild(mg);
            game->FlushDeleteLater();
        }
    LLF::AppWindow::GetInstance().RemoveReceiver(game.get());
}

} // namespace

// The driver's mini-game solver against the games themselves: every shipped board of every game,
// from several random starts (the boxes, the knots' turns, the jigsaw's scatter), is solved by the
// moves it plans, sent as mouse messages through the game's own input handling.
#include "tools/gamedriver/MiniGameSolver.h"

#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/platform/AppWindow.h"
#include "framework/core/GameServices.h"
#include "game/minigames/MiniGame.h"
#include "game/minigames/MiniGamePuzzle.h"
#include "game/shell/GameFlow.h"
#include "game/shell/ReefRunnerGame.h"
#include "tests/framework/core/GameDataFixture.h"

#include "tests/game/minigames/MiniGameFixture.h"

#include <gtest/gtest.h>

#include <list>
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
    struct Played {
        int moves = 0, planned = -1;
    };
    // Plans and makes moves as the driver does while `more` holds, until the game is solved or
    // twice the moves first planned are made. A game that takes no move, or a board with no plan
    // or nothing left to do while unsolved, is a failure.
    template <class More> Played Play(RR::MiniGame& mg, More more) {
        Played p;
        while (!Driver::IsSolved(mg) && more() && (p.planned < 0 || p.moves < 2 * p.planned)) {
            for (int wait = 0; wait < 50 && !Driver::IsReadyForMove(mg) && !Driver::IsSolved(mg); ++wait)
                Run(100);
            if (Driver::IsSolved(mg))
                break;
            const std::optional<Driver::MiniGamePlan> plan = Driver::PlanNextMove(mg);
            if (!Driver::IsReadyForMove(mg) || !plan || plan->movesLeft <= 0) {
                ADD_FAILURE() << (!Driver::IsReadyForMove(mg) ? "the game takes no move"
                                  : !plan                     ? "no plan"
                                                              : "unsolved, with nothing left to do");
                break;
            }
            if (p.planned < 0)
                p.planned = plan->movesLeft;
            for (const Driver::MouseStep& step : plan->next)
                Send(step);
            ++p.moves;
            Run(700);
        }
        return p;
    }
};

TEST_F(MiniGameSolverTest, PlannedMovesSolveEveryShippedBoard) {
    std::map<WString, WString> boards;
    for (const RR::MiniGame::ShippedBoard& board : RR::MiniGame::ShippedBoards())
        boards[board.game + u" " + board.id] = board.data;
    ASSERT_GE(boards.size(), 15u);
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
            const auto [moves, planned] = Play(*mg, [] { return true; });
            EXPECT_TRUE(Driver::IsSolved(*mg)) << moves << " moves, " << planned << " planned";
            EXPECT_LE(moves, planned + 2) << "moves made again";
            host->RemoveChild(mg);
            game->FlushDeleteLater();
        }
    LLF::AppWindow::GetInstance().RemoveReceiver(game.get());
}

// A loose piece dropped over the part of the picture already built stays above it, and the plan
// still reaches it and finishes the picture.
TEST_F(MiniGameSolverTest, JigsawPieceDroppedOverTheBuiltPartIsReached) {
    LLF::AppWindow::GetInstance().AddReceiver(game.get());
    HLF::GameServices().SeedRandom(5);
    std::unique_ptr<RR::MiniGame> made = RR::CreateMiniGame(u"puzzle");
    ASSERT_TRUE(made && made->Load(u"2"));
    auto* puzzle = static_cast<RR::MiniGamePuzzle*>(host->AddChild(std::move(made)));
    Run(700);
    const std::list<RR::PuzzlePiece>& pieces = puzzle->GetPieces();
    const size_t start = pieces.size();
    Play(*puzzle, [&] { return pieces.size() > start / 2; });
    const RR::PuzzlePiece* built = nullptr;
    const RR::PuzzlePiece* loose = nullptr;
    for (const RR::PuzzlePiece& p : pieces)
        (p.placed ? built : loose) = &p;
    ASSERT_TRUE(built && loose);
    loose->control->SetPos(puzzle->PlaceOf(*built));
    loose->control->BringToFront();
    const int moves = Play(*puzzle, [] { return true; }).moves;
    EXPECT_TRUE(Driver::IsSolved(*puzzle)) << moves << " moves";
    host->RemoveChild(puzzle);
    game->FlushDeleteLater();
    LLF::AppWindow::GetInstance().RemoveReceiver(game.get());
}

} // namespace

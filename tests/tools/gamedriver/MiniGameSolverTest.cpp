// The driver's mini-game solver against the games themselves: every shipped board, from several
// random starts (the boxes, the knots' turns, the jigsaw's scatter), is solved by the moves it
// plans, sent as mouse messages through the game's own input handling.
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
            const auto [moves, planned] = Play(*mg, [] { return true; });
            EXPECT_TRUE(Driver::IsSolved(*mg)) << moves << " moves, " << planned << " planned";
            EXPECT_LE(moves, planned + 2) << "moves made again";
            host->RemoveChild(mg);
            game->FlushDeleteLater();
        }
    LLF::AppWindow::GetInstance().RemoveReceiver(game.get());
}

// The last piece lies wholly under the rest of the picture, in the middle band that the picture
// covers wherever it lies on screen, and the gap it leaves in the picture is away from it: moving
// the picture about may never show it, dropping the picture onto it does. Tried on the first
// starts whose last piece fits in the band.
TEST_F(MiniGameSolverTest, JigsawPieceHiddenUnderThePictureIsReached) {
    LLF::AppWindow::GetInstance().AddReceiver(game.get());
    const int width = 480, height = 360, maxX = 800 - width, maxY = 570 - height;
    const LLF::Point band(maxX, maxY);
    const auto moveTo = [](HLF::Control& control, LLF::Point to) {
        const LLF::PointF at = control.GetAbsolutePos(), pos = control.GetPos();
        control.SetPos(LLF::PointF(pos.x + float(to.x) - at.x, pos.y + float(to.y) - at.y));
    };
    int tried = 0;
    for (uint32_t seed = 1; seed <= 20 && tried < 3; ++seed) {
        HLF::GameServices().SeedRandom(seed);
        std::unique_ptr<RR::MiniGame> made = RR::CreateMiniGame(u"puzzle");
        ASSERT_TRUE(made && made->Load(u"minigame_puzzle_mask,minigame_puzzle_picture"));
        auto* puzzle = static_cast<RR::MiniGamePuzzle*>(host->AddChild(std::move(made)));
        Run(700);
        const std::list<RR::PuzzlePiece>& pieces = puzzle->GetPieces();
        Play(*puzzle, [&] { return pieces.size() > 2; });
        ASSERT_EQ(pieces.size(), 2u);
        const RR::PuzzlePiece& picture =
            pieces.front().width > pieces.back().width ? pieces.front() : pieces.back();
        const RR::PuzzlePiece& last = &picture == &pieces.front() ? pieces.back() : pieces.front();
        ASSERT_EQ(picture.width, width);
        if (band.x + last.width <= width && band.y + last.height <= height) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            ++tried;
            // A place for the picture where the gap for the last piece is away from the band.
            std::optional<LLF::Point> corner;
            for (int x = 0; x <= maxX && !corner; x += 8)
                for (int y = 0; y <= maxY && !corner; y += 8) {
                    const int gapX = x + last.left - std::min(picture.left, last.left);
                    const int gapY = y + last.top - std::min(picture.top, last.top);
                    if (gapX + last.width <= band.x || gapX >= band.x + last.width ||
                        gapY + last.height <= band.y || gapY >= band.y + last.height)
                        corner = LLF::Point(x, y);
                }
            ASSERT_TRUE(corner);
            moveTo(*picture.control, LLF::Point(corner->x + std::max(0, picture.left - last.left),
                                                corner->y + std::max(0, picture.top - last.top)));
            moveTo(*last.control, band);
            picture.control->BringToFront();

            const int moves = Play(*puzzle, [] { return true; }).moves;
            EXPECT_TRUE(Driver::IsSolved(*puzzle)) << moves << " moves";
            EXPECT_LE(moves, 2);
        }
        host->RemoveChild(puzzle);
        game->FlushDeleteLater();
    }
    EXPECT_EQ(tried, 3);
    LLF::AppWindow::GetInstance().RemoveReceiver(game.get());
}

} // namespace

#include "tools/gamedriver/MiniGameSolver.h"

#include "framework/core/Control.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/StaticImage.h"
#include "game/minigames/MiniGameBarrels.h"
#include "game/minigames/MiniGameCannonBall.h"
#include "game/minigames/MiniGameHideTheTreasure.h"
#include "game/minigames/MiniGameKnots.h"
#include "game/minigames/MiniGamePuzzle.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace Driver {

namespace {

// A click as a player makes it: the pointer goes there first.
std::vector<MouseStep> ClickAt(int x, int y) {
    return {{"move", x, y}, {"click", x, y}};
}

LLF::PointF Centre(const HLF::Control& control) {
    const LLF::PointF at = control.GetAbsolutePos();
    const LLF::Point size = control.GetSize();
    return {at.x + float(size.x) / 2, at.y + float(size.y) / 2};
}

// Clicks below this belong to the frame's buttons.
constexpr int kRailTop = 570;

// Directions as the games number them: left, right, up, down.
constexpr int kDx[] = {-1, 1, 0, 0};
constexpr int kDy[] = {0, 0, -1, 1};

std::optional<MiniGamePlan> PlanCannonBall(const RR::MiniGameCannonBall& game) {
    const std::optional<std::vector<int>> moves = RR::MiniGameCannonBall::Solve(game.GetLayout());
    if (!moves || !game.GetBall())
        return std::nullopt;
    if (moves->empty())
        return MiniGamePlan{};
    // A click on the push target of the direction, where one shows; else 96 pixels from the ball's
    // centre that way (a push that only rolls the ball off the board has no target).
    const int d = moves->front();
    if (const HLF::Control* target = game.GetTarget(d); target && target->IsVisible()) {
        const LLF::PointF at = Centre(*target);
        return MiniGamePlan{int(moves->size()), ClickAt(int(at.x), int(at.y))};
    }
    const LLF::PointF ball = Centre(*game.GetBall());
    return MiniGamePlan{int(moves->size()), ClickAt(int(ball.x) + 96 * kDx[d], int(ball.y) + 96 * kDy[d])};
}

std::optional<MiniGamePlan> PlanHideTheTreasure(const RR::MiniGameHideTheTreasure& game) {
    const std::optional<std::vector<int>> moves = RR::MiniGameHideTheTreasure::Solve(game.GetLayout());
    if (!moves)
        return std::nullopt;
    if (moves->empty())
        return MiniGamePlan{};
    // A click on the tilt arrow of the direction.
    const int d = moves->front();
    if (const HLF::Control* arrow = game.GetArrow(d)) {
        const LLF::PointF at = Centre(*arrow);
        return MiniGamePlan{int(moves->size()), ClickAt(int(at.x), int(at.y))};
    }
    const LLF::PointF origin = game.GetAbsolutePos();
    return MiniGamePlan{int(moves->size()),
                        ClickAt(int(origin.x) + 400 + 150 * kDx[d], int(origin.y) + 300 + 150 * kDy[d])};
}

// A move is a click on the stack to take the top barrel from and one on the stack to put it on
// (a barrel already lifted is put back first when the move takes another).
std::optional<MiniGamePlan> PlanBarrels(const RR::MiniGameBarrels& game) {
    const std::optional<std::vector<int>> moves = RR::MiniGameBarrels::Solve(game.GetLayout());
    if (!moves)
        return std::nullopt;
    if (moves->empty())
        return MiniGamePlan{};
    const int stacks = int(game.GetLayout().stacks.size());
    const int from = moves->front() / stacks, to = moves->front() % stacks;
    MiniGamePlan plan{int(moves->size()), {}};
    const auto click = [&](int stack) {
        if (const HLF::Control* button = game.GetStackButton(stack))
            for (const MouseStep& step : ClickAt(int(Centre(*button).x), int(Centre(*button).y)))
                plan.next.push_back(step);
    };
    if (game.GetLifted() >= 0 && game.GetLifted() != from)
        click(game.GetLifted());
    if (game.GetLifted() != from)
        click(from);
    click(to);
    return plan;
}

std::optional<MiniGamePlan> PlanKnots(const RR::MiniGameKnots& game) {
    MiniGamePlan plan;
    for (int c = 0; c < RR::MiniGameKnots::kColumns; ++c)
        for (int r = 0; r < RR::MiniGameKnots::kRows; ++r) {
            const HLF::Control* knot = game.GetKnot(c, r);
            if (!knot || knot->GetName().size() < 2)
                continue;
            const LLF::WString& token = knot->GetName();
            const int turns = RR::MiniGameKnots::TurnsToFit(token[0], game.GetQuarter(c, r), token[1] - u'0');
            if (turns < 0)
                return std::nullopt;
            if (turns > 0 && plan.next.empty()) {
                const HLF::Control* button = knot->FindChild(u"knot_btn");
                const LLF::PointF at = Centre(button ? *button : *knot);
                plan.next = ClickAt(int(at.x), int(at.y));
            }
            plan.movesLeft += turns;
        }
    return plan;
}

// A pixel of the control where it is the topmost thing under the pointer, above the frame's
// rail; window pixels.
std::optional<LLF::Point> GrabPoint(const RR::MiniGame& game, const HLF::Control& control) {
    const LLF::PointF origin = game.GetAbsolutePos();
    const LLF::PointF at = control.GetAbsolutePos();
    const LLF::Point size = control.GetSize();
    for (int y = 2; y < size.y; y += 3)
        for (int x = 2; x < size.x; x += 3) {
            const LLF::PointF p(at.x + float(x), at.y + float(y));
            if (p.x >= 0 && p.y >= 0 && p.x < 799 && p.y < kRailTop &&
                game.GetControlAt(LLF::PointF(p.x - origin.x, p.y - origin.y)) == &control)
                return LLF::Point(int(p.x), int(p.y));
        }
    return std::nullopt;
}

// Drags the control by (dx, dy): the first move after the press starts the drag, the control
// follows the moves after it.
std::vector<MouseStep> Drag(LLF::Point grab, int dx, int dy) {
    const LLF::Point begin(grab.x + 1, grab.y), drop(grab.x + dx, grab.y + dy);
    return {{"move", grab.x, grab.y},
            {"press", grab.x, grab.y},
            {"move", begin.x, begin.y},
            {"move", drop.x, drop.y},
            {"release", drop.x, drop.y}};
}

// The jigsaw is built into its outline: each loose piece that can be grabbed is dragged to its
// place there, where it settles and joins the pieces around it. Settled pieces lie below the
// loose ones, so the topmost loose piece can always be grabbed.
std::optional<MiniGamePlan> PlanPuzzle(const RR::MiniGamePuzzle& game) {
    const std::list<RR::PuzzlePiece>& pieces = game.GetPieces();
    if (pieces.size() <= 1)
        return MiniGamePlan{};
    int loose = 0;
    for (const RR::PuzzlePiece& p : pieces)
        loose += !p.placed;
    const LLF::PointF origin = game.GetUiHolder() ? game.GetUiHolder()->GetAbsolutePos() : LLF::PointF();
    for (const RR::PuzzlePiece& p : pieces) {
        if (p.placed || !p.control)
            continue;
        const std::optional<LLF::Point> grab = GrabPoint(game, *p.control);
        if (!grab)
            continue;
        const LLF::PointF at = p.control->GetAbsolutePos(), place = game.PlaceOf(p);
        const int dx = int(std::lround(origin.x + place.x - at.x)),
                  dy = int(std::lround(origin.y + place.y - at.y));
        return MiniGamePlan{loose, Drag(*grab, dx, dy)};
    }
    return std::nullopt;
}

} // namespace

RR::MiniGame* FindMiniGame(const HLF::Control& root) {
    for (size_t i = 0; i < root.GetChildsCount(); ++i) {
        HLF::Control* child = root.GetChild(i);
        if (!child || !child->IsVisible())
            continue;
        if (auto* game = dynamic_cast<RR::MiniGame*>(child))
            return game;
        if (RR::MiniGame* game = FindMiniGame(*child))
            return game;
    }
    return nullptr;
}

bool IsSolved(const RR::MiniGame& game) {
    const auto won = [](int state) {
        return state == RR::MINIGAME_STATE_WON || state == RR::MINIGAME_STATE_CLOSEMINIGAME;
    };
    return won(game.GetState()) || won(game.GetRequestedState());
}

bool IsReadyForMove(const RR::MiniGame& game) {
    if (game.GetState() != RR::MINIGAME_STATE_READY || game.GetRequestedState() != RR::MINIGAME_STATE_READY)
        return false;
    if (const auto* cannon = dynamic_cast<const RR::MiniGameCannonBall*>(&game))
        return cannon->GetBall() && cannon->GetBall()->GetModifiersCount() == 0;
    if (const auto* barrels = dynamic_cast<const RR::MiniGameBarrels*>(&game))
        return !barrels->IsBusy();
    return true;
}

std::optional<MiniGamePlan> PlanNextMove(const RR::MiniGame& game) {
    if (const auto* cannon = dynamic_cast<const RR::MiniGameCannonBall*>(&game))
        return PlanCannonBall(*cannon);
    if (const auto* hide = dynamic_cast<const RR::MiniGameHideTheTreasure*>(&game))
        return PlanHideTheTreasure(*hide);
    if (const auto* knots = dynamic_cast<const RR::MiniGameKnots*>(&game))
        return PlanKnots(*knots);
    if (const auto* puzzle = dynamic_cast<const RR::MiniGamePuzzle*>(&game))
        return PlanPuzzle(*puzzle);
    if (const auto* barrels = dynamic_cast<const RR::MiniGameBarrels*>(&game))
        return PlanBarrels(*barrels);
    return std::nullopt;
}

} // namespace Driver

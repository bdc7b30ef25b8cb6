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
    // The game pushes along the axis on which the click is farther from the ball's corner: 96
    // pixels from its centre leaves no doubt.
    const LLF::PointF ball = Centre(*game.GetBall());
    const int d = moves->front();
    return MiniGamePlan{int(moves->size()), ClickAt(int(ball.x) + 96 * kDx[d], int(ball.y) + 96 * kDy[d])};
}

std::optional<MiniGamePlan> PlanHideTheTreasure(const RR::MiniGameHideTheTreasure& game) {
    const std::optional<std::vector<int>> moves = RR::MiniGameHideTheTreasure::Solve(game.GetLayout());
    if (!moves)
        return std::nullopt;
    if (moves->empty())
        return MiniGamePlan{};
    // The tilt goes from the screen centre toward the click.
    const LLF::PointF origin = game.GetAbsolutePos();
    const int d = moves->front();
    return MiniGamePlan{int(moves->size()),
                        ClickAt(int(origin.x) + 400 + 150 * kDx[d], int(origin.y) + 300 + 150 * kDy[d])};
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

// Whether two boxes are near by the jigsaw's rule: an edge of b's inside a's on both axes.
bool Near(const RR::PuzzlePiece& a, const RR::PuzzlePiece& b) {
    const auto inside = [](int v, int from, int size) { return v >= from && v < from + size; };
    return (inside(b.left, a.left, a.width) || inside(b.left + b.width, a.left, a.width)) &&
           (inside(b.top, a.top, a.height) || inside(b.top + b.height, a.top, a.height));
}

// A pixel of the control where it is the topmost thing under the pointer, above the frame's
// rail, from which a drag by `by` also ends above the rail; window pixels.
std::optional<LLF::Point> GrabPoint(const RR::MiniGame& game, const HLF::Control& control,
                                    LLF::Point by = {}) {
    const LLF::PointF origin = game.GetAbsolutePos();
    const LLF::PointF at = control.GetAbsolutePos();
    const LLF::Point size = control.GetSize();
    const auto onBoard = [](float x, float y) { return x >= 0 && y >= 0 && x < 799 && y < kRailTop; };
    for (int y = 2; y < size.y; y += 3)
        for (int x = 2; x < size.x; x += 3) {
            const LLF::PointF p(at.x + float(x), at.y + float(y));
            if (onBoard(p.x, p.y) && onBoard(p.x + 1 + float(by.x), p.y + float(by.y)) &&
                game.GetControlAt(LLF::PointF(p.x - origin.x, p.y - origin.y)) == &control)
                return LLF::Point(int(p.x), int(p.y));
        }
    return std::nullopt;
}

// Drags the control by (dx, dy): the first move after the press starts the drag, the control
// follows the moves after it.
std::vector<MouseStep> Drag(LLF::Point grab, int dx, int dy) {
    const LLF::Point begin(grab.x + 1, grab.y), drop(grab.x + 1 + dx, grab.y + dy);
    return {{"move", grab.x, grab.y},
            {"press", grab.x, grab.y},
            {"move", begin.x, begin.y},
            {"move", drop.x, drop.y},
            {"release", drop.x, drop.y}};
}

// The jigsaw is put together around its biggest piece: each other piece is dropped where it
// belongs beside it, first those that touch a piece in place (so that every drop joins). The
// biggest piece is moved first when the picture around it would not fit on screen, and dropped
// onto a piece it hides when it hides every piece still to be placed.
std::optional<MiniGamePlan> PlanPuzzle(const RR::MiniGamePuzzle& game) {
    const std::list<RR::PuzzlePiece>& pieces = game.GetPieces();
    if (pieces.size() <= 1)
        return MiniGamePlan{};
    int left = pieces.front().left, top = pieces.front().top, right = left, bottom = top;
    const RR::PuzzlePiece* biggest = &pieces.front();
    for (const RR::PuzzlePiece& p : pieces) {
        if (!p.control)
            return std::nullopt;
        left = std::min(left, p.left);
        top = std::min(top, p.top);
        right = std::max(right, p.left + p.width);
        bottom = std::max(bottom, p.top + p.height);
        if (p.width * p.height > biggest->width * biggest->height)
            biggest = &p;
    }
    // Where the picture's top-left corner lies on screen (window pixels), kept so that the whole
    // picture is on screen above the rail.
    const int maxX = std::max(0, 800 - (right - left)), maxY = std::max(0, kRailTop - (bottom - top));
    const LLF::PointF now = biggest->control->GetAbsolutePos();
    const LLF::Point corner(int(now.x) - (biggest->left - left), int(now.y) - (biggest->top - top));
    const auto target = [&](const RR::PuzzlePiece& p, LLF::Point at) {
        return LLF::Point(at.x + p.left - left, at.y + p.top - top);
    };
    const auto drag = [&](const RR::PuzzlePiece& p, LLF::Point to,
                          int movesLeft) -> std::optional<MiniGamePlan> {
        const LLF::PointF at = p.control->GetAbsolutePos();
        const LLF::Point by(to.x - int(at.x), to.y - int(at.y));
        const std::optional<LLF::Point> grab = GrabPoint(game, *p.control, by);
        if (!grab)
            return std::nullopt;
        return MiniGamePlan{movesLeft, Drag(*grab, by.x, by.y)};
    };
    const auto placedAt = [&](const RR::PuzzlePiece& p, LLF::Point at) {
        const LLF::PointF pos = p.control->GetAbsolutePos();
        const LLF::Point want = target(p, at);
        return std::abs(pos.x - float(want.x)) < 0.5f && std::abs(pos.y - float(want.y)) < 0.5f;
    };
    int unplaced = 0;
    for (const RR::PuzzlePiece& p : pieces)
        unplaced += !placedAt(p, corner);
    if (corner.x < 0 || corner.y < 0 || corner.x > maxX || corner.y > maxY) {
        const LLF::Point fits(std::clamp(corner.x, 0, maxX), std::clamp(corner.y, 0, maxY));
        return drag(*biggest, target(*biggest, fits), unplaced + 1);
    }
    // A piece that touches one in place, else any piece still to place, that can be grabbed.
    for (const bool mustTouch : {true, false})
        for (const RR::PuzzlePiece& p : pieces) {
            if (placedAt(p, corner))
                continue;
            const bool touches = std::any_of(pieces.begin(), pieces.end(), [&](const RR::PuzzlePiece& q) {
                return &q != &p && placedAt(q, corner) && (Near(q, p) || Near(p, q));
            });
            if (mustTouch && !touches)
                continue;
            if (std::optional<MiniGamePlan> plan = drag(p, target(p, corner), unplaced))
                return plan;
        }
    // Every piece still to place lies under the picture, where moving the picture about the
    // screen may never uncover it: the picture is dropped onto one of them instead, so that the
    // piece sits in its place and the two join. The picture may then reach past the screen's
    // edge, and the next move brings it back.
    for (const RR::PuzzlePiece& p : pieces) {
        if (placedAt(p, corner))
            continue;
        const LLF::PointF pos = p.control->GetAbsolutePos();
        const LLF::Point at(int(pos.x) - (p.left - left), int(pos.y) - (p.top - top));
        if (std::optional<MiniGamePlan> plan = drag(*biggest, target(*biggest, at), unplaced + 1))
            return plan;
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
    if (dynamic_cast<const RR::MiniGameBarrels*>(&game) && game.GetRestartButton()) {
        const LLF::PointF at = Centre(*game.GetRestartButton());
        return MiniGamePlan{1, ClickAt(int(at.x), int(at.y))};
    }
    return std::nullopt;
}

} // namespace Driver

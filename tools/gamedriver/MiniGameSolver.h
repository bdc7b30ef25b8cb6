#pragma once
// How a player would solve the mini-game on screen: the driver's "solve" step reads the board of
// the game being played, works out the moves that solve it and plays them one at a time through
// mouse messages, as plain driver lines ("click 412 300", or "press", "move" and "release" for a
// jigsaw piece) that a script could hold instead.
//
//   RR::MiniGame* game = Driver::FindMiniGame(*scene);
//   if (game && Driver::IsSolved(*game)) -> done
//   if (game && Driver::IsReadyForMove(*game)) plan = Driver::PlanNextMove(*game); -> post plan->next
//
// Every game is planned again from its live board before each move, so a move that went astray
// shows in the next plan. The boards:
//   cannon-ball, treasure-fall: the fewest pushes into the cannon (MiniGameCannonBall::Solve), each a
//     click on the push target of its direction (96 pixels from the ball's centre when none shows);
//   hide-the-treasure: the fewest tilts (MiniGameHideTheTreasure::Solve), each a click on the tilt
//     arrow of its direction;
//   knots: one click on each piece for each quarter it still needs (MiniGameKnots::TurnsToFit);
//   jigsaw: each loose piece dragged to its place in the outline, where it settles and joins;
//   barrels: the fewest moves that sort the stacks (MiniGameBarrels::Solve), each a click on the
//     stack to take from and one on the stack to put on.
#include <optional>
#include <string>
#include <vector>

namespace HLF {
class Control;
}
namespace RR {
class MiniGame;
}

namespace Driver {

// One mouse message as a driver line: "move", "press", "release" or "click", at window pixels.
struct MouseStep {
    std::string verb;
    int x = 0, y = 0;
    std::string Line() const { return verb + " " + std::to_string(x) + " " + std::to_string(y); }
};

// The next move and how many moves the board still needs, this one included.
struct MiniGamePlan {
    int movesLeft = 0;
    std::vector<MouseStep> next;
};

// The visible mini-game among the control's descendants; null when none is shown.
RR::MiniGame* FindMiniGame(const HLF::Control& root);

// The game reports its board solved: the won ending runs or is due.
bool IsSolved(const RR::MiniGame& game);

// The game takes a move now: it is playing, no check is pending and nothing on the board moves.
bool IsReadyForMove(const RR::MiniGame& game);

// What solves the board as it is now; null when nothing does (or the game is of a kind this does
// not know). movesLeft 0: nothing left to do on the board.
std::optional<MiniGamePlan> PlanNextMove(const RR::MiniGame& game);

} // namespace Driver

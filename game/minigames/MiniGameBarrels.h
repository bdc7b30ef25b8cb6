#pragma once
// The barrels game ("barrels"): a sorting puzzle. Stacks of marked barrels stand side by side on
// planks in the frame's board area; a click on a stack lifts its top barrel, a click on another
// stack puts it there when that stack has room and is empty or has a barrel of the same mark on
// top. The game is won when every mark stands on a stack of its own (each stack holds one mark,
// and no mark is on two stacks). A click on the lifted barrel's own stack puts it back; a click on
// a stack it may not go to puts it back and lifts that stack's top barrel instead. Each move is
// counted on the frame; restart puts every barrel back where it started.
//
// Data "W,H,tokens" (W stacks, at most kMaxStacks; H barrels a stack holds, at most kMaxHeight),
// row by row from the top: "0" no barrel, "1" to "5" a barrel of that mark. A barrel never
// stands over an empty place. Load refuses a bad size or token count, an unknown token or a
// floating barrel, with one log line.
//
// Each stack is a transparent button "barrels_stack" that lights up under the mouse (where to
// click) over a plank; the barrels are static images "barrel" (minigame_barrels_barrel_<mark>)
// that let clicks through to the button.
//
// Solving: a Layout is the board as the rules see it, read from data (LayoutOf) or from the game
// being played (GetLayout); Solve finds the fewest moves that sort it, each move a pair (from, to)
// numbered from * stacks + to.
#include "game/minigames/MiniGame.h"

#include <optional>
#include <string>
#include <vector>

namespace HLF {
class Button;
}

namespace RR {

class MiniGameBarrels : public MiniGame {
    LLF_OBJECT(MiniGameBarrels, MiniGame)
public:
    static constexpr int kMaxStacks = 6;
    static constexpr int kMaxHeight = 4;
    static constexpr float kStackWidth = 100;
    static constexpr float kBarrelWidth = 72, kBarrelHeight = 64;
    static constexpr float kFloor = 466; // where the lowest barrel's bottom rests
    static constexpr float kLift = 24;   // how far above its stack a lifted barrel floats
    static constexpr uint32_t kMoveMs = 300;

    // The stacks from the left, each from the bottom barrel up ('1'..'5'), and how many a stack
    // holds.
    struct Layout {
        std::vector<std::string> stacks;
        int height = 0;
    };
    // The board that data makes; null when the data is refused.
    static std::optional<Layout> LayoutOf(const MiniGameBoard& board);
    // Whether the top barrel of stack `from` may go onto stack `to`.
    static bool CanMove(const Layout& layout, int from, int to);
    // Every stack of one mark and no mark on two stacks.
    static bool IsSorted(const Layout& layout);
    // The fewest moves (from * stacks + to) that sort the board; empty when it is sorted, null
    // when no moves do.
    static std::optional<std::vector<int>> Solve(const Layout& layout);

    MiniGameBarrels() = default;
    ~MiniGameBarrels() override = default;
    LLF::WString Dump() const override { return u"MiniGameBarrels: Name: " + GetName(); }
    // Logs states 0 and 1 before the base; state 4 checks.
    void DoState() override;
    // Clicks of the stacks in state 0 with nothing pending; anything else goes to the base.
    bool ReceiveMsg(const LLF::Message& msg) override;
    bool Load(const LLF::WString& params) override;
    void Unload() override;
    // Every barrel back to its start, the count back to 0; a check follows.
    void OnRestartButton() override;
    // The board is sorted.
    virtual bool CheckWin();

    // A click on stack i (what a click on its button does).
    void ClickStack(int stack);
    Layout GetLayout() const;
    // The stack whose top barrel is lifted; -1 when none.
    int GetLifted() const { return lifted_; }
    // The button of stack i; null outside the board.
    HLF::Button* GetStackButton(int stack) const;
    // Whether a barrel is still moving.
    bool IsBusy() const;

private:
    LLF::PointF SlotPos(int stack, int level) const;
    void MoveBarrel(HLF::Control* barrel, LLF::PointF to, uint32_t ms);
    void Lift(int stack);
    void PutBack();

    Layout start_;
    std::vector<std::vector<HLF::Control*>> stacks_;
    std::vector<std::vector<HLF::Control*>> startStacks_;
    std::vector<HLF::Button*> buttons_;
    int lifted_ = -1;
};

} // namespace RR

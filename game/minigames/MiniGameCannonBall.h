#pragma once
// The cannon-ball game ("cannonball", "treasurefall"): a sliding puzzle on a board of 10 x 5
// cells of 64 x 64 pixels, the cell (c, r) at (80 + 64 c, 170 + 64 r). The player pushes the ball
// left, right, up or down (arrow keys, or a click: the ball rolls toward it along the axis on which
// the click is farther from the ball's centre, vertical on a tie; clicks below y = 570 belong to
// the frame's buttons). The ball rolls until a box stops it, 250 ms a cell. Rolling right into the
// cannon's back wins; rolling off the board fades the ball out and brings it back to its start.
// While the ball rests, push targets ("push_target", arrows) lie in the cells beside it where a
// click pushes it somewhere: a free cell on the board, or the cannon to its right. Each push that
// moves the ball is counted on the frame. Restart brings the ball back to its start cell and the
// count back to 0.
//
// Data "W,H,tokens" (W <= 10, H <= 5, row by row), centred on the board: "0" empty, "1" a box,
// "2" the ball (its start cell), "3" the cannon (its back is the board cell, its front is drawn
// over the ball at cell + (45, -41)); other tokens leave the cell empty. Load refuses data with a
// bad size or token count, with no ball or more than one, or with no cannon (one log line each).
//
// The game listens to the main window from Load until it is won or its map button is clicked, and
// plays only in state 0 (the in-game menu, state 2, pauses it).
//
// Solving: a Layout is the board as the rules see it, read from data (LayoutOf) or from the game
// being played (GetLayout); Solve finds the fewest pushes that roll the ball into the cannon.
#include "game/minigames/MiniGame.h"

#include <array>
#include <optional>
#include <vector>

namespace RR {

class MiniGameCannonBall : public MiniGame {
    LLF_OBJECT(MiniGameCannonBall, MiniGame)
public:
    static constexpr int kColumns = 10;
    static constexpr int kRows = 5;
    static constexpr uint32_t kCellMs = 250;
    static constexpr float kCellSize = 64;

    // The board without its pictures: each cell (column-major, 5 c + r) is 0 (empty), '1' (a box)
    // or '3' (the cannon's back); the ball stands in its own cell, which is 0.
    struct Layout {
        std::array<char, kColumns * kRows> cells{};
        LLF::Point ball{-1, -1};
        LLF::Point start{-1, -1}; // where the ball comes back to after rolling off the board
    };
    // The board that data makes (centred as Load places it); null when the data is refused or
    // has no ball.
    static std::optional<Layout> LayoutOf(const MiniGameBoard& board);
    // The fewest pushes (DIR_*) that roll the ball into the cannon, by the rules of PushBall; null
    // when no push leads there.
    static std::optional<std::vector<int>> Solve(const Layout& layout);

    MiniGameCannonBall();
    ~MiniGameCannonBall() override;
    LLF::WString Dump() const override { return u"MiniGameCannonBall: Name: " + GetName(); }
    void DoState() override;
    // Mouse up and key up from the main window in state 0; the map button stops the listening.
    bool ReceiveMsg(const LLF::Message& msg) override;
    bool Load(const LLF::WString& params) override;
    void Unload() override;
    // Back to the start cell: a short flash when already there, else fade out, jump, fade in.
    void OnRestartButton() override;

    // Animates the ball to the cell and requests the check when the roll ends.
    virtual void MoveBall(int column, int row, bool intoCannon, bool fellOff);
    // The first board cell (column-major) holding "cannon-back"; (-1, -1) when none.
    virtual LLF::Point FindCannon() const;
    // The same for "cannon-ball".
    virtual LLF::Point FindBall() const;
    // One push: DIR_LEFT, DIR_RIGHT, DIR_UP or DIR_DOWN. Nothing while the ball rolls.
    virtual void PushBall(int direction);
    virtual bool CheckWin() { return won_; }

    // The cell's top-left corner in the mini-game.
    static LLF::PointF CellPos(int column, int row) { return {80.0f + 64.0f * column, 170.0f + 64.0f * row}; }
    // The control in a cell (null for empty cells and cells outside the board).
    HLF::Control* GetCell(int column, int row) const;
    HLF::Control* GetBall() const { return ball_; }
    LLF::Point GetStartCell() const { return start_; }
    LLF::PointF GetBallPos() const { return ballPos_; }
    bool IsWon() const { return won_; }
    // The push target of a direction (DIR_*); shown only while the ball rests and a push that way
    // moves it.
    HLF::Control* GetTarget(int direction) const { return targets_[size_t(direction)]; }
    // The board as it is now: the ball in the cell it stands in (or rolls to).
    Layout GetLayout() const;

private:
    LLF::Point FindNamed(const char16_t* name) const;
    void SetCell(int column, int row, HLF::Control* control);
    void ShowTargets();

    bool won_ = false;
    bool quietCheck_ = false;
    LLF::PointF ballPos_{0, 0};
    LLF::Point start_{0, 0};
    LLF::PointF ballStartPos_{0, 0};
    HLF::Control* ball_ = nullptr;
    std::array<HLF::Control*, 4> targets_{};
    std::array<HLF::Control*, kColumns * kRows> board_{};
};

} // namespace RR

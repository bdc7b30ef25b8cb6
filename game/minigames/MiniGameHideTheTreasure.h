#pragma once
// The hide-the-treasure game ("hidethetreasure"): a tilt puzzle on a board of 12 x 7 cells of
// 64 x 64 pixels, the cell (c, r) at (16 + 64 c, 106 + 64 r). Each tilt (arrow keys, or a click:
// the direction from the screen centre toward the click, vertical on a tie) slides every treasure
// one cell that way unless a box, the board's edge or a blocked treasure is in the way; a row of
// touching treasures slides together. The game is won when every treasure stands on a chest. An
// arrow at (680, 70) turns toward the mouse as seen from the screen centre. Restart puts the
// treasures back where they started.
//
// Data "W,H,tokens" (W <= 12, H <= 7, row by row), centred on the board: "0" empty, "1" a box,
// "2" a treasure, "3" a chest (drawn under the treasures, centred on its cell); other tokens leave
// the cell empty. Load refuses a bad size or token count with one log line. A board of 10 x 5
// fills the frame's board area exactly.
//
// The game listens to the main window from Load until it is won or its map button is clicked; it
// tilts only in state 0 with no state change pending.
//
// Solving: a Layout is the board as the rules see it, read from data (LayoutOf) or from the game
// being played (GetLayout); Solve finds the fewest tilts that put every treasure on a chest.
#include "game/minigames/MiniGame.h"

#include <array>
#include <optional>
#include <vector>

namespace RR {

class MiniGameHideTheTreasure : public MiniGame {
    LLF_OBJECT(MiniGameHideTheTreasure, MiniGame)
public:
    static constexpr int kColumns = 12;
    static constexpr int kRows = 7;
    static constexpr uint32_t kTiltMs = 500;
    using Grid = std::array<HLF::Control*, kColumns * kRows>;

    // The board without its pictures, column-major (7 c + r) like the grids: pieces 0 (empty),
    // '1' (a box) or '2' (a treasure); chests where a chest stands.
    struct Layout {
        std::array<char, kColumns * kRows> pieces{};
        std::array<bool, kColumns * kRows> chests{};
    };
    // The board that data makes (centred as Load places it); null when the data is refused.
    static std::optional<Layout> LayoutOf(const MiniGameBoard& board);
    // The fewest tilts (DIR_*) after which every treasure stands on a chest, by the rules of
    // TiltBoard; empty when they all do already, null when no tilts get them there.
    static std::optional<std::vector<int>> Solve(const Layout& layout);

    MiniGameHideTheTreasure() = default;
    ~MiniGameHideTheTreasure() override;
    LLF::WString Dump() const override { return u"MiniGameHideTheTreasure: Name: " + GetName(); }
    void DoState() override;
    // Mouse move (the arrow), mouse up and key up (tilts) from the main window in state 0; the
    // map button stops the listening.
    bool ReceiveMsg(const LLF::Message& msg) override;
    bool Load(const LLF::WString& params) override;
    void Unload() override;
    // Every treasure fades out, jumps back to its start cell and fades in; a check follows.
    void OnRestartButton() override;

    // Whether the treasure in cell (column-major index 7 c + r) can move one cell in direction.
    virtual bool CanSlide(int cell, int direction) const;
    // One tilt: every treasure that can slide moves one cell; "hide_move" plays; a check follows
    // 500 ms later.
    virtual void TiltBoard(int direction);
    // Every treasure on a chest ("hide_placed" plays when at least one is).
    virtual bool CheckWin();

    static LLF::PointF CellPos(int column, int row) { return {16.0f + 64.0f * column, 106.0f + 64.0f * row}; }
    static int Index(int column, int row) { return column * kRows + row; }
    const Grid& GetPieces() const { return pieces_; }
    const Grid& GetChests() const { return chests_; }
    // The board as it is now (treasures in the cells they stand in or slide to).
    Layout GetLayout() const;
    HLF::Control* GetArrow() const { return arrow_; }

private:
    // The neighbour of a cell in a direction; -1 outside the board.
    static int Neighbour(int cell, int direction);
    static bool IsTreasure(const HLF::Control* control);

    Grid pieces_{};
    Grid chests_{};
    Grid start_{};
    HLF::Control* arrow_ = nullptr;
};

} // namespace RR

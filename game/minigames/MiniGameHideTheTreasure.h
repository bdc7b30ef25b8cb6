#pragma once
// The hide-the-treasure game ("hidethetreasure"): a tilt puzzle on a grid of 12 x 7 cells of
// 64 x 64 pixels, the cell (c, r) at (16 + 64 c, 106 + 64 r); the board is the area its data
// covers, drawn as a floor of slabs. Each tilt (arrow keys, or a click: the direction from the
// screen centre toward the click, vertical on a tie) slides every treasure one cell that way unless
// a box, the board's edge or a blocked treasure is in the way; a row of touching treasures slides
// together. The game is won when every treasure stands on a chest.
// Four tilt arrows lie on the felt around the board, half a cell from the middle of each side; the
// one a click would tilt toward (as seen from the screen centre) lights up under the mouse. Each
// tilt is counted on the frame. Restart puts the treasures back where they started and the count
// back to 0.
//
// Data "W,H,tokens" (W <= 12, H <= 7, row by row), centred on the board: "0" empty, "1" a box,
// "2" a treasure, "3" a chest (drawn under the treasures, centred on its cell); other tokens leave
// the cell empty. Load refuses a bad size or token count with one log line. The shipped boards
// are at most 8 x 3, which leaves room for the arrows inside the board's frame.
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
    // How far an arrow's centre lies from the board's side. An arrow shows cell 1 of its picture
    // (lit) while the mouse points its way, else cell 0 (dim); fades of the frame leave that alone.
    static constexpr float kArrowGap = 40;
    static constexpr int kArrowCellDim = 0;
    static constexpr int kArrowCellLit = 1;
    using Grid = std::array<HLF::Control*, kColumns * kRows>;

    // The board without its pictures, column-major (7 c + r) like the grids: pieces 0 (empty),
    // '1' (a box) or '2' (a treasure); chests where a chest stands.
    struct Layout {
        std::array<char, kColumns * kRows> pieces{};
        std::array<bool, kColumns * kRows> chests{};
        LLF::Rect area{0, 0, kColumns, kRows}; // the cells the data covers: nothing slides out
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
    // The tilt arrow of a direction (DIR_*), and the direction the mouse points to (-1 before it moves).
    HLF::Control* GetArrow(int direction) const { return arrows_[size_t(direction)]; }
    int GetPointedDirection() const { return pointed_; }

private:
    // The neighbour of a cell in a direction; -1 outside the area.
    static int Neighbour(int cell, int direction, const LLF::Rect& area);
    static bool IsTreasure(const HLF::Control* control);

    Grid pieces_{};
    Grid chests_{};
    Grid start_{};
    LLF::Rect area_{0, 0, kColumns, kRows};
    std::array<HLF::Control*, 4> arrows_{};
    int pointed_ = -1;
};

} // namespace RR

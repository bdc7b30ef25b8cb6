#pragma once
// The knots game ("knots"): a grid of rope pieces on a board of 10 x 5 cells of 64 x 64 pixels,
// the cell (c, r) at (80 + 64 c, 170 + 64 r). Each piece starts turned by a random quarter; a
// click turns it a quarter further (clockwise, 250 ms, the piece shrinks and grows back) and a
// check follows 350 ms later. The game is won when every piece that matters lies in its required
// orientation. Each turn is counted on the frame; restart turns every piece back to where it
// started and the count back to 0.
//
// Data "W,H,tokens" (W <= 10, H <= 5, row by row), centred on the board. A token starting with
// "0" is an empty cell; any other token is a piece of two characters: its picture type "1" to "6"
// (minigame_knots_rope_01 .. 06) and its required orientation q, a digit (the piece's rotation,
// reduced below 360, divided by 90). Types "1", "4", "5" need q exactly; type "6" (a straight
// piece) needs q or q + 2 for orientations 0 and 1 and nothing otherwise; the others always fit.
// Load refuses a bad size or token count, or a piece token that is not a known type and a digit,
// with one log line.
//
// Each piece is a plain control named by its token holding the button "knot_btn" (the cell lights
// up under the mouse) and the picture "knot_img" (turned about its centre). After each turn the
// picture's angle is brought back into 0..359.
#include "game/minigames/MiniGame.h"

#include <array>

namespace RR {

class MiniGameKnots : public MiniGame {
    LLF_OBJECT(MiniGameKnots, MiniGame)
public:
    static constexpr int kColumns = 10;
    static constexpr int kRows = 5;

    MiniGameKnots() = default;
    ~MiniGameKnots() override = default;
    LLF::WString Dump() const override { return u"MiniGameKnots: Name: " + GetName(); }
    void DoState() override;
    // A click of a "knot_btn" in state 0 turns its piece; anything else goes to the base.
    bool ReceiveMsg(const LLF::Message& msg) override;
    bool Load(const LLF::WString& params) override;
    void Unload() override;
    // Every piece back to its start turn; a check follows.
    void OnRestartButton() override;
    // Every piece of the grid in its required orientation.
    virtual bool CheckWin();

    static LLF::PointF CellPos(int column, int row) { return {80.0f + 64.0f * column, 170.0f + 64.0f * row}; }
    // Whether a piece of that type, turned to quarter q (0..3), fits orientation m.
    static bool Fits(char16_t type, int q, int m);
    // The clicks (0..3) that bring a piece of that type from quarter q to one that fits m; -1 when
    // no quarter fits (a type that needs exactly m with m above 3).
    static int TurnsToFit(char16_t type, int q, int m);
    // The cell control at (column, row); null when empty or outside the board.
    HLF::Control* GetKnot(int column, int row) const;
    // The quarter (0..3) the piece at (column, row) stands at now, or ends at when it is turning;
    // -1 when there is none.
    int GetQuarter(int column, int row) const;

private:
    std::array<HLF::Control*, kColumns * kRows> grid_{};
    std::array<float, kColumns * kRows> startTurns_{};
};

} // namespace RR

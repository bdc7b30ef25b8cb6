/*
 * Runs the knots board. Load parses the board tokens and builds one cell control per rope piece,
 * each holding a button and a randomly turned picture. It records each cell and its start angle in
 * two column-major arrays indexed column * kRows + row. A click, accepted only in the ready state
 * and only on an idle picture, starts a quarter turn with a shrink-and-grow, counts a move and
 * schedules the check state; restart turns every picture back to its recorded angle and schedules
 * the same check. DoState handles the check by bringing idle angles back into 0..359, then
 * compares each piece's quarter with the orientation in its token and moves to won or back to
 * ready.
 */
#include "game/minigames/MiniGameKnots.h"

#include "engine/core/Log.h"
#include "framework/animation/Modifier.h"
#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/StaticImage.h"

#include <cmath>

namespace RR {

using HLF::Control;
using LLF::WString;

namespace {

// One full quarter turn; each of the two scale steps takes half of it, 125 ms.
constexpr uint32_t kTurnMs = 250;
// The check after a click waits 100 ms beyond the 250 ms turn.
constexpr uint32_t kCheckMs = 350;

// The rotation brought into [0, 360).
float Normalised(float degrees) {
    // fmod keeps the sign of its first argument, so -90 gives -90 and the step below lifts it to
    // 270; 450 gives 90.
    float r = std::fmod(degrees, 360.0f);
    if (r < 0)
        r += 360.0f;
    return r;
}

int Quarter(const Control* img) {
    // The cast truncates, so 90 and 179.9 both give quarter 1, and 360 gives 0 after normalising.
    return int(Normalised(img->GetRotation())) / 90;
}

bool IsPieceToken(const WString& token) {
    // Only the shape is checked; Load relies on it so that CheckWin may read token[0] and token[1]
    // of every cell name.
    return token.size() == 2 && token[0] >= u'1' && token[0] <= u'6' && token[1] >= u'0' && token[1] <= u'9';
}

std::unique_ptr<HLF::Scaler> Scale(LLF::PointF from, LLF::PointF to, std::unique_ptr<HLF::TimeWarp> warp,
                                   uint32_t delay) {
    auto scaler = std::make_unique<HLF::Scaler>();
    scaler->SetScales(from, to);
    scaler->SetDuration(kTurnMs / 2);
    scaler->SetStartDelay(delay);
    scaler->SetNoInitialParamsSet(delay > 0);
    scaler->SetTimeWarp(std::move(warp));
    return scaler;
}

} // namespace

Control* MiniGameKnots::GetKnot(int column, int row) const {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return nullptr;
    // Column-major: (2, 3) is index 2 * 5 + 3 = 13, the same index Load uses for grid_ and
    // startTurns_.
    return grid_[size_t(column * kRows + row)];
}

bool MiniGameKnots::Fits(char16_t type, int q, int m) {
    switch (type) {
    case u'1':
    case u'4':
    case u'5':
        // m is a single digit, so for these types an m of 4 to 9 never fits.
        return q == m;
    case u'6':
        // Type 6 looks the same after half a turn; for m from 2 to 9 any quarter fits.
        if (m == 0)
            return q == 0 || q == 2;
        if (m == 1)
            return q == 1 || q == 3;
        return true;
    default:
        // Types 2 and 3 fit in every quarter.
        return true;
    }
}

int MiniGameKnots::TurnsToFit(char16_t type, int q, int m) {
    // Tries 0 to 3 more clicks, each adding one quarter: type '1' at q = 3 with m = 1 fails at 0
    // and 1 turns and fits at 2, as (3 + 2) % 4 = 1.
    for (int turns = 0; turns < 4; ++turns)
        if (Fits(type, (q + turns) % 4, m))
            return turns;
    return -1;
}

int MiniGameKnots::GetQuarter(int column, int row) const {
    const Control* cell = GetKnot(column, row);
    const Control* img = cell ? cell->FindChild(u"knot_img") : nullptr;
    // An empty cell, or one whose picture image was not found at load, has no picture.
    if (!img)
        return -1;
    // A turn in progress ends a quarter further on.
    return (Quarter(img) + (img->GetModifiersCount() > 0 ? 1 : 0)) % 4;
}

void MiniGameKnots::Unload() {
    // Both arrays are cleared so that GetKnot and CheckWin find no cell from this load.
    grid_.fill(nullptr);
    startTurns_.fill(0);
    MiniGame::Unload();
}

bool MiniGameKnots::Load(const WString& params) {
    if (!MiniGame::Load(params))
        return false;
    LLF::Log::GetInstance().PrintLine(u"Mini game knots is loading...");
    SetTexts(u"knots", true);
    ShowRestartButton();
    ShowMoveCounter();
    // Cleared so that nothing from an earlier load stays; only cells with a piece are filled
    // below.
    grid_.fill(nullptr);
    startTurns_.fill(0);
    const std::optional<WString> data = BoardData(u"knots", params);
    std::optional<MiniGameBoard> board = data ? ParseBoard(u"knots", *data, kColumns, kRows) : std::nullopt;
    if (!board)
        return false;
    // A token starting with 0 is an empty cell whatever its length; every other token must pass
    // IsPieceToken.
    for (const WString& token : board->tokens)
        if (!token.starts_with(u"0") && !IsPieceToken(token)) {
            LLF::Log::GetInstance().PrintLine(u"Error: Mini game knots data \"" + *data +
                                              u"\" has the token \"" + token +
                                              u"\", which is no rope piece (type 1-6 and a digit).");
            return false;
        }
    Control* holder = GetUiHolder();
    if (!holder)
        return false;
    // Centres the board: a 6 x 3 board on the 10 x 5 grid gets left = 2 and top = 1.
    const int left = (kColumns - board->width) / 2, top = (kRows - board->height) / 2;
    for (int x = 0; x < board->width; ++x)
        for (int y = 0; y < board->height; ++y) {
            const WString& token = board->At(x, y);
            if (token.starts_with(u"0"))
                continue;
            const int c = left + x, r = top + y;
            // The cell is named by its token; CheckWin reads the type and the required orientation
            // back from that name.
            auto cell = std::make_unique<Control>(token);
            cell->SetSize(64, 64);
            cell->SetRenderable(false);
            cell->SetPos(CellPos(c, r));

            auto* button = cell->Add<HLF::Button>(u"knot_btn", u"");
            button->SetPos(0, 0);
            button->SetSize(64, 64);
            button->SetImageColors(LLF::Color(0, 0, 0, 0), LLF::Color(0, 0, 0, 0),
                                   LLF::Color(255, 255, 255, 128), LLF::Color(255, 255, 255, 128));
            button->SetSound(u"ropes_rotation", u"soundName");
            button->SetSound(u"ropes_over", u"soundMouseEnter");
            button->AddReceiver(this);

            auto img = std::make_unique<HLF::StaticImage>();
            img->SetName(u"knot_img");
            // The image name takes the type digit: token "31" gives minigame_knots_rope_03. When
            // that image is not found, the picture is dropped and the cell keeps only its button,
            // which clicks and CheckWin then skip.
            if (img->SetImageByName(u"minigame_knots_rope_0" + token.substr(0, 1))) {
                img->SetTransformCenterRelative({0.5f, 0.5f});
                img->SetRotation(RandomQuarterTurn());
                // The start angle is saved at the cell's index for the restart button to return
                // to.
                startTurns_[size_t(c * kRows + r)] = img->GetRotation();
                img->SetActionsInvisible(true);
                cell->AddChild(std::move(img));
            }
            grid_[size_t(c * kRows + r)] = holder->AddChild(std::move(cell));
        }
    return true;
}

bool MiniGameKnots::ReceiveMsg(const LLF::Message& msg) {
    auto* sender = dynamic_cast<Control*>(msg.GetSender());
    if (msg.GetCode() == int(HLF::ButtonMsg::Clicked) && sender && sender->IsKindOf("Button") &&
        sender->GetName() == u"knot_btn" && sender->GetParent()) {
        // Clicks outside the ready state are swallowed, which also blocks a second click until the
        // check has ended.
        if (GetState() != MINIGAME_STATE_READY)
            return true;
        Control* img = sender->GetParent()->FindChild(u"knot_img");
        // A picture still carrying modifiers is mid-turn, so the click is ignored instead of
        // stacking a second turn.
        if (!img || img->GetModifiersCount() > 0)
            return true;
        float r = img->GetRotation();
        // An angle left at 360, by a check that found the picture still carrying modifiers, is
        // reset so the rotator runs 0 to 90 instead of 360 to 450.
        if (r == 360.0f) {
            img->SetRotation(0);
            r = 0;
        }
        // Shrinks to 0.8 while speeding up over the first 125 ms; the second scaler, delayed by
        // 125 ms, grows it back to 1 while slowing down, and the rotator spans all 250 ms.
        img->AddAndStartModifier(Scale({1, 1}, {0.8f, 0.8f}, std::make_unique<HLF::TimeWarpAccelerate>(), 0));
        img->AddAndStartModifier(
            Scale({0.8f, 0.8f}, {1, 1}, std::make_unique<HLF::TimeWarpDecelerate>(), kTurnMs / 2));
        auto turn = std::make_unique<HLF::Rotator>();
        turn->SetAngles(r, r + 90);
        turn->SetDuration(kTurnMs);
        img->AddAndStartModifier(std::move(turn));
        CountMove();
        // Leaving the ready state here holds off further clicks until DoState returns to it 350 ms
        // later.
        SetState(MINIGAME_STATE_CHECKWIN, kCheckMs);
        return true;
    }
    return MiniGame::ReceiveMsg(msg);
}

void MiniGameKnots::OnRestartButton() {
    // Ignored in any state but ready.
    if (GetState() != MINIGAME_STATE_READY)
        return;
    for (size_t i = 0; i < grid_.size(); ++i) {
        Control* img = grid_[i] ? grid_[i]->FindChild(u"knot_img") : nullptr;
        if (!img)
            continue;
        // Any running scale or turn is stopped before the angle is read, and the scale is set back
        // to 1 in case a shrink was cut short.
        for (size_t m = 0; m < img->GetModifiersCount(); ++m)
            if (HLF::Modifier* modifier = img->GetModifier(m); modifier && modifier->IsRunning())
                modifier->Stop(true);
        img->SetScale({1, 1});
        // A piece already at its start angle gets no rotator. The rotator runs straight from the
        // current angle to the start one, so going from 270 back to 90 runs backwards through 180
        // degrees.
        if (Normalised(img->GetRotation()) == startTurns_[i])
            continue;
        auto turn = std::make_unique<HLF::Rotator>();
        turn->SetAngles(Normalised(img->GetRotation()), startTurns_[i]);
        turn->SetDuration(kTurnMs);
        img->AddAndStartModifier(std::move(turn));
    }
    ResetMoves();
    // A board whose start angles already fit every piece is found won by this check.
    SetState(MINIGAME_STATE_CHECKWIN, kCheckMs);
}

bool MiniGameKnots::CheckWin() {
    // Empty cells and cells without a picture are skipped, so a board with no pieces counts as
    // won.
    for (Control* cell : grid_) {
        if (!cell)
            continue;
        const Control* img = cell->FindChild(u"knot_img");
        const WString& token = cell->GetName();
        // Uses the settled angle, not GetQuarter, so a piece still turning counts where it stands;
        // token[1] - '0' turns the digit into m.
        if (img && !Fits(token[0], Quarter(img), token[1] - u'0'))
            return false;
    }
    return true;
}

void MiniGameKnots::DoState() {
    switch (GetState()) {
    case MINIGAME_STATE_READY:
        LogState("MiniGameKnots", "MINIGAME_STATE_READY");
        MiniGame::DoState();
        break;
    case MINIGAME_STATE_CHECKWIN:
        LogState("MiniGameKnots", "MINIGAME_KNOTS_STATE_CHECKWIN");
        // A piece turned past 270 degrees stands at 360: keep the angles in 0..359.
        for (Control* cell : grid_)
            if (Control* img = cell ? cell->FindChild(u"knot_img") : nullptr;
                img && img->GetModifiersCount() == 0)
                img->SetRotation(Normalised(img->GetRotation()));
        // Delay 0: the result of the check takes effect at once.
        SetState(CheckWin() ? MINIGAME_STATE_WON : MINIGAME_STATE_READY, 0);
        break;
    default:
        MiniGame::DoState();
    }
}

} // namespace RR

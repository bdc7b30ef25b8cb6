/*
 * Runs the tilt puzzle described in the header. Load turns the board data into controls and keeps
 * them in column-major grids (pieces_ for boxes and treasures, chests_ for chests, start_ as a
 * copy of pieces_ for restarts). ReceiveMsg turns window input into TiltBoard calls; TiltBoard
 * updates pieces_ at once, animates the moves and schedules the check state, which DoState
 * resolves through CheckWin into a win or back to state 0. LayoutOf, GetLayout and Solve repeat
 * the same sliding rule on plain arrays, so the solver never touches controls.
 */
#include "game/minigames/MiniGameHideTheTreasure.h"

#include "engine/core/Log.h"
#include "engine/platform/AppWindow.h"
#include "engine/xml/Conversions.h"
#include "framework/animation/Modifier.h"
#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/StaticImage.h"
#include "game/minigames/MiniGameSearch.h"

#include <algorithm>
#include <cmath>

namespace RR {

using HLF::Control;
using LLF::WString;

namespace {

std::unique_ptr<HLF::Fader> Fader(HLF::FadeType type, uint32_t ms, uint32_t delay) {
    auto fader = std::make_unique<HLF::Fader>();
    fader->SetFadeType(type);
    fader->SetDuration(ms);
    fader->SetStartDelay(delay);
    // A fade that waits leaves the treasure as it is until it starts.
    fader->SetNoInitialParamsSet(delay > 0);
    return fader;
}

} // namespace

MiniGameHideTheTreasure::~MiniGameHideTheTreasure() {
    // Load starts listening to the main window, and the destructor ends it.
    ListenToWindow(false);
}

bool MiniGameHideTheTreasure::IsTreasure(const Control* control) {
    // A null control is never a treasure; treasures are recognised by the name Load gives them in
    // AddPiece.
    return control && control->GetName() == u"treasure";
}

int MiniGameHideTheTreasure::Neighbour(int cell, int direction, const LLF::Rect& area) {
    // Decodes the column-major index: with kRows = 7, cell 23 is column 3, row 2.
    int c = cell / kRows, r = cell % kRows;
    c += direction == DIR_LEFT ? -1 : direction == DIR_RIGHT ? 1 : 0;
    r += direction == DIR_UP ? -1 : direction == DIR_DOWN ? 1 : 0;
    if (!area.Contains(c, r))
        return -1;
    return Index(c, r);
}

std::optional<MiniGameHideTheTreasure::Layout> MiniGameHideTheTreasure::LayoutOf(const MiniGameBoard& board) {
    if (board.width < 1 || board.width > kColumns || board.height < 1 || board.height > kRows ||
        board.tokens.size() != size_t(board.width * board.height))
        return std::nullopt;
    Layout layout;
    // The same centring as Load: an 8 x 3 board gets left = (12 - 8) / 2 = 2 and top = (7 - 3) / 2
    // = 2.
    const int left = (kColumns - board.width) / 2, top = (kRows - board.height) / 2;
    layout.area = LLF::Rect(left, top, board.width, board.height);
    for (int x = 0; x < board.width; ++x)
        for (int y = 0; y < board.height; ++y) {
            const WString& token = board.At(x, y);
            const size_t cell = size_t(Index(left + x, top + y));
            // A token fills only one array, so data never places a treasure already on a chest.
            if (token == u"1" || token == u"2")
                layout.pieces[cell] = char(token[0]);
            else if (token == u"3")
                layout.chests[cell] = true;
        }
    return layout;
}

MiniGameHideTheTreasure::Layout MiniGameHideTheTreasure::GetLayout() const {
    Layout layout;
    for (size_t cell = 0; cell < pieces_.size(); ++cell) {
        // pieces_ is updated as soon as a tilt starts, so a sliding treasure is read at its
        // destination.
        if (pieces_[cell])
            layout.pieces[cell] = IsTreasure(pieces_[cell]) ? '2' : '1';
        layout.chests[cell] = chests_[cell] != nullptr;
    }
    layout.area = area_;
    return layout;
}

std::optional<std::vector<int>> MiniGameHideTheTreasure::Solve(const Layout& layout) {
    // A state is the sorted list of the treasures' cells; the boxes never move.
    using State = std::vector<uint8_t>;
    State start;
    for (size_t cell = 0; cell < layout.pieces.size(); ++cell)
        if (layout.pieces[cell] == '2')
            start.push_back(uint8_t(cell));
    // Moves a state by one tilt, using the same rule as CanSlide. held marks the treasures' cells
    // before the tilt. The '2' cells of layout.pieces are only the start positions, so only '1'
    // blocks.
    const auto tilt = [&layout](const State& treasures, int direction) {
        std::array<bool, kColumns * kRows> held{};
        for (uint8_t cell : treasures)
            held[cell] = true;
        // As CanSlide: free ahead, or a treasure ahead that can slide itself.
        const auto canSlide = [&](int cell, const auto& self) -> bool {
            const int next = Neighbour(cell, direction, layout.area);
            if (next < 0 || layout.pieces[size_t(next)] == '1')
                return false;
            return !held[size_t(next)] || self(next, self);
        };
        State after;
        for (uint8_t cell : treasures)
            after.push_back(
                uint8_t(canSlide(cell, canSlide) ? Neighbour(cell, direction, layout.area) : cell));
        // Sorting makes states with the same set of cells compare equal, whatever the order of the
        // treasures.
        std::sort(after.begin(), after.end());
        return after;
    };
    const auto hidden = [&layout](const State& treasures) {
        // With no treasures, all_of is true, so the start state already counts as solved and the
        // answer is empty.
        return std::all_of(treasures.begin(), treasures.end(),
                           [&](uint8_t cell) { return layout.chests[cell]; });
    };
    // ShortestMoves receives the start state, the four directions, the step and the goal test.
    return ShortestMoves(start, 4, tilt, hidden);
}

void MiniGameHideTheTreasure::Unload() {
    // The grids hold pointers to the pieces. Clearing them before the base Unload leaves no
    // pointers behind for a later Load or restart.
    pieces_.fill(nullptr);
    chests_.fill(nullptr);
    start_.fill(nullptr);
    arrows_.fill(nullptr);
    pointed_ = -1;
    MiniGame::Unload();
}

bool MiniGameHideTheTreasure::Load(const WString& params) {
    if (!MiniGame::Load(params))
        return false;
    // Listening starts before the data is read, so it is already on even when Load then refuses
    // the board.
    ListenToWindow(true);
    LLF::Log::GetInstance().PrintLine(u"Mini game hide the treasure is loading...");
    SetTexts(u"hidethetreasure", true);
    ShowRestartButton();
    ShowMoveCounter();

    // Clears the grids of any earlier load, because only the cells the new data covers are filled
    // below.
    pieces_.fill(nullptr);
    chests_.fill(nullptr);
    const std::optional<WString> data = BoardData(u"hidethetreasure", params);
    std::optional<MiniGameBoard> board =
        data ? ParseBoard(u"hidethetreasure", *data, kColumns, kRows) : std::nullopt;
    if (!board)
        return false;
    const int left = (kColumns - board->width) / 2, top = (kRows - board->height) / 2;
    area_ = LLF::Rect(left, top, board->width, board->height);
    int boxes = 0, treasures = 0;
    for (int x = 0; x < board->width; ++x)
        for (int y = 0; y < board->height; ++y) {
            const WString& token = board->At(x, y);
            const int c = left + x, r = top + y;
            const LLF::PointF at = CellPos(c, r);
            AddPiece(u"floor", u"minigame_hidethetreasure_floor", at);
            if (token == u"1") {
                Control* box = AddPiece(u"box",
                                        boxes++ % 2 ? u"minigame_hidethetreasure_box_02"
                                                    : u"minigame_hidethetreasure_box_01",
                                        at);
                if (box) {
                    box->SetTransformCenterRelative({0.5f, 0.5f});
                    box->SetRotation(RandomQuarterTurn());
                }
                pieces_[size_t(Index(c, r))] = box;
            } else if (token == u"2") {
                const WString image =
                    u"minigame_hidethetreasure_treasure_0" + LLF::ToString(unsigned(treasures++ % 4 + 1));
                Control* treasure = AddPiece(u"treasure", image, at);
                if (treasure)
                    treasure->SetTransformCenterRelative({0.5f, 0.5f});
                pieces_[size_t(Index(c, r))] = treasure;
            } else if (token == u"3") {
                chests_[size_t(Index(c, r))] =
                    AddPiece(u"chest", u"minigame_hidethetreasure_chest", {at.x - 32, at.y - 32});
            }
        }
    // Only the pieces are copied; chests never move, so a restart needs only this snapshot.
    start_ = pieces_;
    // The tilt arrows: in the middle of each side of the board, half a cell clear of it.
    const LLF::PointF first = CellPos(left, top), last = CellPos(left + board->width, top + board->height);
    const LLF::PointF mid{(first.x + last.x) / 2, (first.y + last.y) / 2};
    const LLF::PointF centres[] = {{first.x - kArrowGap, mid.y},
                                   {last.x + kArrowGap, mid.y},
                                   {mid.x, first.y - kArrowGap},
                                   {mid.x, last.y + kArrowGap}};
    const float turns[] = {180, 0, 270, 90};
    for (int d = 0; d < 4; ++d) {
        // The arrow is created at the origin and centred on its point once its size is known.
        arrows_[size_t(d)] = AddPiece(u"tilt_arrow", u"minigame_hidethetreasure_arrow", {0, 0});
        if (Control* arrow = arrows_[size_t(d)]) {
            const LLF::Point size = arrow->GetSize();
            arrow->SetPos(centres[d].x - float(size.x) / 2, centres[d].y - float(size.y) / 2);
            arrow->SetTransformCenterRelative({0.5f, 0.5f});
            arrow->SetRotation(turns[d]);
            arrow->SetActionsInvisible(true);
            static_cast<HLF::StaticImage*>(arrow)->SetImageCell(kArrowCellDim);
        }
    }
    // The order sets the layering: chests first, treasures over them, the rules label over
    // everything.
    for (Control* chest : chests_)
        if (chest)
            chest->BringToFront();
    for (Control* piece : pieces_)
        if (IsTreasure(piece))
            piece->BringToFront();
    if (Control* rules = GetRulesLabel())
        rules->BringToFront();
    return true;
}

bool MiniGameHideTheTreasure::ReceiveMsg(const LLF::Message& msg) {
    if (IsFromWindow(msg)) {
        // Window messages are consumed in every state, but they act only in state 0.
        if (GetState() != MINIGAME_STATE_READY)
            return true;
        const LLF::PointF origin = GetAbsolutePos();
        // dx and dy are measured from the point (400, 300) of the game to the pointer. For a click
        // at (500, 320): dx = -100 and dy = -20, so the tilt is horizontal, and since dx < 0 it is
        // DIR_RIGHT. When the two are equal, the tilt is vertical.
        const float dx = 400 - (float(msg.GetDataPrimary()) - origin.x);
        const float dy = 300 - (float(msg.GetDataSecondary()) - origin.y);
        const bool horizontal = std::abs(dy) < std::abs(dx);
        // TiltBoard requests the check state 500 ms ahead, so clicks and keys are ignored while
        // treasures slide. The arrow highlight still follows the mouse.
        const bool idle = GetRequestedState() == MINIGAME_STATE_READY;
        switch (msg.GetCode()) {
        case LLF::MSG_MOUSE_MOVE:
            pointed_ = horizontal ? (dx > 0 ? DIR_LEFT : DIR_RIGHT) : (dy > 0 ? DIR_UP : DIR_DOWN);
            for (int d = 0; d < 4; ++d)
                if (Control* arrow = arrows_[size_t(d)])
                    static_cast<HLF::StaticImage*>(arrow)->SetImageCell(d == pointed_ ? kArrowCellLit
                                                                                      : kArrowCellDim);
            break;
        case LLF::MSG_MOUSE_UP:
            if (idle)
                TiltBoard(horizontal ? (dx > 0 ? DIR_LEFT : DIR_RIGHT) : (dy > 0 ? DIR_UP : DIR_DOWN));
            break;
        case LLF::MSG_KEY_UP:
            if (!idle)
                break;
            switch (msg.GetParam()) {
            case LLF::KEY_LEFT:
                TiltBoard(DIR_LEFT);
                break;
            case LLF::KEY_RIGHT:
                TiltBoard(DIR_RIGHT);
                break;
            case LLF::KEY_UP:
                TiltBoard(DIR_UP);
                break;
            case LLF::KEY_DOWN:
                TiltBoard(DIR_DOWN);
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
        return true;
    }
    // Stops listening on the map button, then lets the base class handle the click.
    if (LLF::IsMsg(msg, GetMapButton(), HLF::ButtonMsg::Clicked))
        ListenToWindow(false);
    return MiniGame::ReceiveMsg(msg);
}

bool MiniGameHideTheTreasure::CanSlide(int cell, int direction) const {
    const int next = Neighbour(cell, direction, area_);
    if (next < 0)
        return false;
    const Control* there = pieces_[size_t(next)];
    if (!there)
        return true;
    // A box or any other piece blocks the move; a treasure ahead passes the question one cell
    // further along the row.
    return IsTreasure(there) && CanSlide(next, direction);
}

void MiniGameHideTheTreasure::TiltBoard(int direction) {
    std::vector<int> moving;
    // Every mover is chosen from the board as it was before the tilt.
    for (int cell = 0; cell < kColumns * kRows; ++cell)
        if (IsTreasure(pieces_[size_t(cell)]) && CanSlide(cell, direction))
            moving.push_back(cell);
    std::vector<Control*> treasures;
    for (int cell : moving) {
        treasures.push_back(pieces_[size_t(cell)]);
        // All movers are cleared before any is placed. Otherwise, for treasures at cells 14 and 21
        // tilted right, placing 14 into 21 first would overwrite the treasure still standing
        // there.
        pieces_[size_t(cell)] = nullptr;
    }
    for (size_t i = 0; i < moving.size(); ++i) {
        const int next = Neighbour(moving[i], direction, area_);
        pieces_[size_t(next)] = treasures[i];
        auto mover = std::make_unique<HLF::MoverTo>();
        mover->SetEndPosition(CellPos(next / kRows, next % kRows));
        mover->SetDuration(kTiltMs);
        mover->SetTimeWarp(std::make_unique<HLF::TimeWarpDecelerate>());
        treasures[i]->AddAndStartModifier(std::move(mover));
    }
    // A tilt that moves nothing still plays the sound, counts a move and schedules a check.
    PlaySoundIfAny(u"hide_move");
    CountMove();
    SetState(MINIGAME_STATE_CHECKWIN, kTiltMs);
}

bool MiniGameHideTheTreasure::CheckWin() {
    bool anyPlaced = false, allPlaced = true;
    for (size_t cell = 0; cell < pieces_.size(); ++cell)
        if (IsTreasure(pieces_[cell])) {
            if (chests_[cell])
                anyPlaced = true;
            else
                allPlaced = false;
        }
    // This runs on every check, including the one after a restart, whenever at least one treasure
    // stands on a chest.
    if (anyPlaced)
        PlaySoundIfAny(u"hide_placed");
    // With no treasures on the board, allPlaced stays true.
    if (!allPlaced)
        return false;
    for (Control* piece : pieces_)
        if (IsTreasure(piece)) {
            // Each treasure gets a 250 ms fade that starts after 250 ms and hides it once its
            // alpha reaches zero, while it shrinks to half its size over 500 ms.
            auto fade = Fader(HLF::FadeType::FADEIN, 250, 250);
            fade->SetHideOnZeroAlpha(true);
            piece->AddAndStartModifier(std::move(fade));
            auto shrink = std::make_unique<HLF::Scaler>();
            shrink->SetScales({1, 1}, {0.5f, 0.5f});
            shrink->SetDuration(500);
            piece->AddAndStartModifier(std::move(shrink));
        }
    return true;
}

void MiniGameHideTheTreasure::OnRestartButton() {
    // Modifiers still running from an earlier tilt or restart are stopped first, so they do not
    // fight the new animations.
    for (Control* piece : pieces_)
        if (IsTreasure(piece))
            for (size_t i = 0; i < piece->GetModifiersCount(); ++i)
                if (HLF::Modifier* m = piece->GetModifier(i); m && m->IsRunning())
                    m->Stop(true);
    // The current pieces_ holds the same controls as start_, only in other cells, so restoring the
    // snapshot puts each treasure back in its own start cell.
    pieces_ = start_;
    ResetMoves();
    for (size_t cell = 0; cell < pieces_.size(); ++cell)
        if (Control* piece = pieces_[cell]; IsTreasure(piece)) {
            // Timing: one 500 ms fade starts at once, the 1 ms jump to the start cell happens at
            // 550 ms, and the second 500 ms fade begins at 600 ms.
            piece->AddAndStartModifier(Fader(HLF::FadeType::FADEOUT, 500, 600));
            piece->AddAndStartModifier(Fader(HLF::FadeType::FADEIN, 500, 0));
            auto jump = std::make_unique<HLF::MoverTo>();
            jump->SetEndPosition(CellPos(int(cell) / kRows, int(cell) % kRows));
            jump->SetDuration(1);
            jump->SetStartDelay(550);
            jump->SetNoInitialParamsSet(true);
            piece->AddAndStartModifier(std::move(jump));
        }
    // The check runs at 600 ms; it plays "hide_placed" if a start cell is already on a chest.
    SetState(MINIGAME_STATE_CHECKWIN, 600);
}

void MiniGameHideTheTreasure::DoState() {
    switch (GetState()) {
    case MINIGAME_STATE_READY:
        LogState("MiniGameHideTheTreasure", "MINIGAME_STATE_READY");
        MiniGame::DoState();
        break;
    case MINIGAME_STATE_WON:
        LogState("MiniGameHideTheTreasure", "MINIGAME_STATE_WON");
        ListenToWindow(false);
        MiniGame::DoState();
        break;
    case MINIGAME_STATE_CHECKWIN:
        LogState("MiniGameHideTheTreasure", "MINIGAME_HIDETHETREASURE_STATE_CHECKWIN");
        if (CheckWin()) {
            ListenToWindow(false);
            // The window is let go here, and again when the game reaches the won state.
            SetState(MINIGAME_STATE_WON, 0);
        } else {
            SetState(MINIGAME_STATE_READY, 0);
        }
        break;
    default:
        MiniGame::DoState();
    }
}

} // namespace RR

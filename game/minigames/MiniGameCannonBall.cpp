/*
 * Runs the cannon-ball game, where a ball slides across a grid of boxes until something stops it.
 * board_ is a column-major grid (index column × kRows + row) of the controls on each cell: boxes,
 * the cannon's back part and the ball. The ball is found by searching board_ for its name. Load
 * centres the data board in the grid and builds the pieces. Window mouse and key messages go
 * through ReceiveMsg → PushBall → MoveBall, which updates board_ at once, animates ball_ and
 * requests state 4 after the roll. DoState then wins or goes back to play and shows the push
 * targets. LayoutOf, GetLayout and Solve apply the same sliding rule without controls.
 */
#include "game/minigames/MiniGameCannonBall.h"

#include "engine/core/Log.h"
#include "engine/platform/AppWindow.h"
#include "framework/animation/Modifier.h"
#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"
#include "framework/widgets/Button.h"
#include "game/minigames/MiniGameSearch.h"

#include <cstdlib>

namespace RR {

using HLF::Control;
using LLF::WString;

namespace {

void Log(const WString& line) {
    LLF::Log::GetInstance().PrintLine(line);
}

// Modifiers that start late leave the ball alone until then.
template <typename M> std::unique_ptr<M> Delayed(std::unique_ptr<M> modifier, uint32_t ms, uint32_t delay) {
    modifier->SetDuration(ms);
    modifier->SetStartDelay(delay);
    modifier->SetNoInitialParamsSet(delay > 0);
    return modifier;
}

std::unique_ptr<HLF::Fader> Fader(HLF::FadeType type, uint32_t ms, uint32_t delay) {
    auto fader = std::make_unique<HLF::Fader>();
    fader->SetFadeType(type);
    return Delayed(std::move(fader), ms, delay);
}

std::unique_ptr<HLF::MoverTo> MoverTo(LLF::PointF to, uint32_t ms, uint32_t delay) {
    auto mover = std::make_unique<HLF::MoverTo>();
    mover->SetEndPosition(to);
    return Delayed(std::move(mover), ms, delay);
}

} // namespace

MiniGameCannonBall::MiniGameCannonBall() = default;

MiniGameCannonBall::~MiniGameCannonBall() {
    // Stops the main-window messages before the members and base are torn down.
    ListenToWindow(false);
}

Control* MiniGameCannonBall::GetCell(int column, int row) const {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return nullptr;
    // Column-major: column 2, row 3 is index 2 × kRows + 3. Out-of-grid cells read as empty.
    return board_[size_t(column * kRows + row)];
}

void MiniGameCannonBall::SetCell(int column, int row, Control* control) {
    if (column >= 0 && column < kColumns && row >= 0 && row < kRows)
        board_[size_t(column * kRows + row)] = control;
}

LLF::Point MiniGameCannonBall::FindNamed(const char16_t* name) const {
    // Returns the first match in column-major order, or (−1, −1) when none is on the board.
    for (size_t i = 0; i < board_.size(); ++i)
        if (board_[i] && board_[i]->GetName() == name)
            return {int(i) / kRows, int(i) % kRows};
    return {-1, -1};
}

LLF::Point MiniGameCannonBall::FindCannon() const {
    return FindNamed(u"cannon-back");
}

LLF::Point MiniGameCannonBall::FindBall() const {
    return FindNamed(u"cannon-ball");
}

std::optional<MiniGameCannonBall::Layout> MiniGameCannonBall::LayoutOf(const MiniGameBoard& board) {
    if (board.width < 1 || board.width > kColumns || board.height < 1 || board.height > kRows ||
        board.tokens.size() != size_t(board.width * board.height))
        return std::nullopt;
    Layout layout;
    // The data board is centred in the grid by integer halving; a board 3 columns narrower than
    // the grid starts at column 1.
    const int left = (kColumns - board.width) / 2, top = (kRows - board.height) / 2;
    for (int x = 0; x < board.width; ++x)
        for (int y = 0; y < board.height; ++y) {
            const WString& token = board.At(x, y);
            const int c = left + x, r = top + y;
            // Boxes "1" and cannons "3" are kept as marks. "2" sets the ball and its start, the
            // last one winning. Any other token leaves the cell empty.
            if (token == u"1" || token == u"3")
                layout.cells[size_t(c * kRows + r)] = char(token[0]);
            else if (token == u"2")
                layout.ball = layout.start = {c, r};
        }
    if (layout.ball.x < 0)
        return std::nullopt;
    return layout;
}

MiniGameCannonBall::Layout MiniGameCannonBall::GetLayout() const {
    Layout layout;
    // The ball's own cell is not marked, so a rolling ball never stops on itself.
    for (size_t i = 0; i < board_.size(); ++i)
        if (const Control* cell = board_[i]) {
            if (cell->GetName() == u"box")
                layout.cells[i] = '1';
            else if (cell->GetName() == u"cannon-back")
                layout.cells[i] = '3';
        }
    layout.ball = FindBall();
    layout.start = start_;
    return layout;
}

std::optional<std::vector<int>> MiniGameCannonBall::Solve(const Layout& layout) {
    if (layout.ball.x < 0)
        return std::nullopt;
    // A state is the ball's cell, 5 c + r; kInCannon once it has rolled in.
    constexpr int kInCannon = -1;
    // The sliding rule. The ball passes over empty cells. At the first filled cell it enters a
    // cannon only when moving right, else it stops on the last free cell, or stays when the
    // neighbour is filled. A ball that rolls off the grid returns to its start cell.
    const auto push = [&layout](int at, int direction) {
        if (at == kInCannon)
            return at;
        const int dc = direction == DIR_LEFT ? -1 : direction == DIR_RIGHT ? 1 : 0;
        const int dr = direction == DIR_UP ? -1 : direction == DIR_DOWN ? 1 : 0;
        int free = -1;
        for (int c = at / kRows + dc, r = at % kRows + dr; c >= 0 && c < kColumns && r >= 0 && r < kRows;
             c += dc, r += dr) {
            const char cell = layout.cells[size_t(c * kRows + r)];
            if (!cell) {
                free = c * kRows + r;
                continue;
            }
            if (direction == DIR_RIGHT && cell == '3')
                return kInCannon;
            return free >= 0 ? free : at;
        }
        return layout.start.x * kRows + layout.start.y;
    };
    // The four move numbers are the direction values, so a returned list reads as DIR_ values.
    return ShortestMoves(layout.ball.x * kRows + layout.ball.y, 4, push,
                         [](int at) { return at == kInCannon; });
}

void MiniGameCannonBall::Unload() {
    // The grid and targets point at children of the holder; they are cleared before the base
    // deletes them.
    board_.fill(nullptr);
    targets_.fill(nullptr);
    ball_ = nullptr;
    MiniGame::Unload();
}

bool MiniGameCannonBall::Load(const WString& params) {
    if (!MiniGame::Load(params))
        return false;
    // Listening starts right after the frame is built; if a later step fails, the destructor stops
    // it.
    ListenToWindow(true);
    Log(u"Mini game cannon-ball is loading...");
    won_ = false;
    SetTexts(u"cannonball", true);
    ShowRestartButton();
    ShowMoveCounter();

    board_.fill(nullptr);
    ball_ = nullptr;
    const std::optional<WString> data = BoardData(u"cannonball", params);
    std::optional<MiniGameBoard> board =
        data ? ParseBoard(u"cannonball", *data, kColumns, kRows) : std::nullopt;
    if (!board)
        return false;
    // The counts cover every token, so a second ball is refused here rather than left to
    // LayoutOf's last-wins rule.
    int balls = 0, cannons = 0;
    for (const WString& token : board->tokens) {
        balls += token == u"2";
        cannons += token == u"3";
    }
    if (balls != 1 || cannons < 1) {
        Log(u"Error: Mini game cannonball data \"" + *data +
            u"\" needs one ball (\"2\") and a cannon (\"3\").");
        return false;
    }

    const int left = (kColumns - board->width) / 2, top = (kRows - board->height) / 2;
    int boxes = 0;
    for (int x = 0; x < board->width; ++x)
        for (int y = 0; y < board->height; ++y) {
            const WString& token = board->At(x, y);
            const int c = left + x, r = top + y;
            const LLF::PointF at = CellPos(c, r);
            Control* piece = nullptr;
            if (token == u"1") {
                // Box pictures alternate in creation order and each box gets a random quarter turn
                // about its centre.
                piece = AddPiece(
                    u"box", boxes++ % 2 ? u"minigame_cannonball_box_02" : u"minigame_cannonball_box_01", at);
                if (piece) {
                    piece->SetTransformCenterRelative({0.5f, 0.5f});
                    piece->SetRotation(RandomQuarterTurn());
                }
            } else if (token == u"2") {
                piece = AddPiece(u"cannon-ball", u"minigame_cannonball_ball", at);
                if (piece) {
                    piece->SetTransformCenterRelative({0.5f, 0.5f});
                    ball_ = piece;
                    start_ = {c, r};
                    ballPos_ = ballStartPos_ = piece->GetPos();
                }
            } else if (token == u"3") {
                // Only the cannon's back part goes into the grid as the blocking cell; the front
                // part is drawn 45 px right and 41 px up and is never in board_.
                piece = AddPiece(u"cannon-back", u"minigame_cannonball_cannonback", {at.x + 40, at.y});
                AddPiece(u"cannon-front", u"minigame_cannonball_cannonfront", {at.x + 45, at.y - 41});
            }
            // Empty tokens and pieces whose picture failed leave the cell empty, which then lets
            // the ball through.
            SetCell(c, r, piece);
        }
    if (!ball_)
        return false;
    if (Control* holder = GetUiHolder())
        for (const char16_t* name : {u"cannon-back", u"cannon-ball", u"cannon-front"})
            if (Control* piece = holder->FindChild(name))
                piece->BringToFront();
    // Indexed by direction: left 180, right 0, up 270, down 90 degrees.
    const float turns[] = {180, 0, 270, 90};
    for (int d = 0; d < 4; ++d)
        if ((targets_[size_t(d)] = AddPiece(u"push_target", u"minigame_cannonball_push", {0, 0}))) {
            targets_[size_t(d)]->SetTransformCenterRelative({0.5f, 0.5f});
            targets_[size_t(d)]->SetRotation(turns[d]);
            targets_[size_t(d)]->SetActionsInvisible(true);
        }
    ShowTargets();
    return true;
}

bool MiniGameCannonBall::ReceiveMsg(const LLF::Message& msg) {
    if (IsFromWindow(msg)) {
        // Window messages are always consumed; they only act in play with a ball.
        if (GetState() != MINIGAME_STATE_READY || !ball_)
            return true;
        if (msg.GetCode() == LLF::MSG_MOUSE_UP) {
            const LLF::PointF origin = GetAbsolutePos();
            const float x = float(msg.GetDataPrimary()) - origin.x,
                        y = float(msg.GetDataSecondary()) - origin.y;
            // A click is ignored while the ball still moves, or below y 570 of the game.
            if (ball_->GetModifiersCount() > 0 || y > 570)
                return true;
            // The ball is pushed toward the side of the click along the larger offset, vertical on
            // ties. Example: ball centre (130, 230), click (300, 250): dx −170, dy −20, so the
            // push goes right.
            const float dx = ballPos_.x + kCellSize / 2 - x, dy = ballPos_.y + kCellSize / 2 - y;
            if (std::abs(dy) < std::abs(dx))
                PushBall(dx > 0 ? DIR_LEFT : DIR_RIGHT);
            else
                PushBall(dy > 0 ? DIR_UP : DIR_DOWN);
        } else if (msg.GetCode() == LLF::MSG_KEY_UP) {
            switch (msg.GetParam()) {
            case LLF::KEY_LEFT:
                PushBall(DIR_LEFT);
                break;
            case LLF::KEY_RIGHT:
                PushBall(DIR_RIGHT);
                break;
            case LLF::KEY_UP:
                PushBall(DIR_UP);
                break;
            case LLF::KEY_DOWN:
                PushBall(DIR_DOWN);
                break;
            default:
                break;
            }
        }
        return true;
    }
    if (LLF::IsMsg(msg, GetMapButton(), HLF::ButtonMsg::Clicked))
        ListenToWindow(false);
    return MiniGame::ReceiveMsg(msg);
}

void MiniGameCannonBall::PushBall(int direction) {
    const LLF::Point ball = FindBall();
    if (!ball_ || ball.x < 0 || ball_->GetModifiersCount() > 0)
        return;
    // The sound plays before the path is known, so a push blocked at once still sounds.
    PlaySoundIfAny(u"cannon-ball_move");
    const int dc = direction == DIR_LEFT ? -1 : direction == DIR_RIGHT ? 1 : 0;
    const int dr = direction == DIR_UP ? -1 : direction == DIR_DOWN ? 1 : 0;
    LLF::Point free{-1, -1};
    for (int c = ball.x + dc, r = ball.y + dr; c >= 0 && c < kColumns && r >= 0 && r < kRows;
         c += dc, r += dr) {
        Control* cell = GetCell(c, r);
        if (!cell) {
            free = {c, r};
            continue;
        }
        if (direction == DIR_RIGHT && cell->GetName() == u"cannon-back")
            MoveBall(c + 1, ball.y, true, false);
        else if (free.x >= 0)
            MoveBall(free.x, free.y, false, false);
        return;
    }
    // Off the grid the ball rolls to two cells beyond the edge, keeping its other coordinate,
    // before being returned to its start.
    const int tc = dc < 0 ? -2 : dc > 0 ? kColumns + 1 : ball.x;
    const int tr = dr < 0 ? -2 : dr > 0 ? kRows + 1 : ball.y;
    MoveBall(tc, tr, false, true);
}

void MiniGameCannonBall::MoveBall(int column, int row, bool intoCannon, bool fellOff) {
    const LLF::Point ball = FindBall();
    if (!ball_ || ball.x < 0 || (column == ball.x && row == ball.y))
        return;
    // The roll time is the Manhattan distance times kCellMs; a ball at column 1 pushed off the
    // left edge rolls 3 cells to column −2.
    const uint32_t d = uint32_t(std::abs(ball.x - column) + std::abs(ball.y - row)) * kCellMs;
    CountMove();
    for (Control* target : targets_)
        if (target)
            target->SetVisible(false);
    if (fellOff) {
        // The grid is updated at once: a fallen ball already sits on its start cell for the next
        // search. A ball rolling into a cannon keeps its old cell and only sets won_.
        SetCell(ball.x, ball.y, nullptr);
        SetCell(start_.x, start_.y, ball_);
    } else if (intoCannon) {
        if (Control* holder = GetUiHolder())
            if (Control* front = holder->FindChild(u"cannon-front"))
                front->BringToFront();
        won_ = true;
    } else {
        SetCell(ball.x, ball.y, nullptr);
        SetCell(column, row, ball_);
    }
    const LLF::PointF startPos = CellPos(start_.x, start_.y);
    if (fellOff)
        ball_->AddAndStartModifier(MoverTo(startPos, 1, d + 50));
    const LLF::PointF target = CellPos(column, row);
    auto roll = MoverTo(target, d, 0);
    roll->SetTimeWarp(std::make_unique<HLF::TimeWarpAccelerate>());
    ball_->AddAndStartModifier(std::move(roll));
    ballPos_ = target;
    if (fellOff) {
        ballPos_ = startPos;
        ball_->AddAndStartModifier(Fader(HLF::FadeType::FADEOUT, 500, d + 100));
        ball_->AddAndStartModifier(Fader(HLF::FadeType::FADEIN, 500, d - 500));
    }
    if (intoCannon) {
        auto shrink = std::make_unique<HLF::Scaler>();
        shrink->SetScales({1, 1}, {0.8f, 0.8f});
        // The ball shrinks to 0.8 over the last 250 ms of its roll into the cannon.
        ball_->AddAndStartModifier(Delayed(std::move(shrink), 250, d - 250));
    }
    // The check runs when the roll ends; until then ReceiveMsg drops pushes because the ball has
    // modifiers.
    SetState(MINIGAME_STATE_CHECKWIN, d);
}

void MiniGameCannonBall::OnRestartButton() {
    if (!ball_)
        return;
    const LLF::Point ball = FindBall();
    ResetMoves();
    // A ball already at its start only gets a short fade; no check is requested and the targets
    // stay as they were.
    if (ball == start_) {
        ball_->AddAndStartModifier(Fader(HLF::FadeType::FADEOUT, 250, 0));
        return;
    }
    SetCell(ball.x, ball.y, nullptr);
    SetCell(start_.x, start_.y, ball_);
    // A ball stopped on its way into the cannon has not reached it.
    won_ = false;
    for (size_t i = 0; i < ball_->GetModifiersCount(); ++i)
        if (HLF::Modifier* m = ball_->GetModifier(i); m && m->IsRunning())
            m->Stop(true);
    // This undoes the shrink of a stopped roll into the cannon.
    ball_->SetScale({1, 1});
    ball_->AddAndStartModifier(Fader(HLF::FadeType::FADEOUT, 500, 600));
    ball_->AddAndStartModifier(Fader(HLF::FadeType::FADEIN, 500, 0));
    ballPos_ = CellPos(start_.x, start_.y);
    // The ball jumps back to its start cell 550 ms in, between the two fades.
    ball_->AddAndStartModifier(MoverTo(ballPos_, 1, 550));
    for (Control* target : targets_)
        if (target)
            target->SetVisible(false);
    // The check brings the targets back around the start cell with the ball, with no knock.
    quietCheck_ = true;
    // The check, 1100 ms later, after the fades, puts the game back in play and redraws the
    // targets.
    SetState(MINIGAME_STATE_CHECKWIN, 1100);
}

void MiniGameCannonBall::ShowTargets() {
    const LLF::Point ball = FindBall();
    const int dc[] = {-1, 1, 0, 0}, dr[] = {0, 0, -1, 1};
    for (int d = 0; d < 4; ++d) {
        Control* target = targets_[size_t(d)];
        if (!target)
            continue;
        // A target where a push moves the ball: the next cell is on the board and free (or the
        // cannon to the right).
        const int c = ball.x + dc[d], r = ball.y + dr[d];
        const Control* next = GetCell(c, r);
        const bool onBoard = c >= 0 && c < kColumns && r >= 0 && r < kRows;
        // A target shows only when the adjacent cell is on the grid and empty, or is a cannon to
        // the right; it never shows after a win.
        const bool moves =
            ball.x >= 0 && onBoard && (!next || (d == DIR_RIGHT && next->GetName() == u"cannon-back"));
        target->SetVisible(moves && !won_);
        if (moves) {
            const LLF::PointF cell = CellPos(c, r);
            const LLF::Point size = target->GetSize();
            // The target is centred in the cell it points at.
            target->SetPos(cell.x + (kCellSize - float(size.x)) / 2,
                           cell.y + (kCellSize - float(size.y)) / 2);
        }
    }
}

void MiniGameCannonBall::DoState() {
    switch (GetState()) {
    case MINIGAME_STATE_READY:
        LogState("MiniGameCannonBall", "MINIGAME_STATE_READY");
        // Targets are redrawn each time play resumes, since MoveBall and restart hide them.
        ShowTargets();
        MiniGame::DoState();
        break;
    case MINIGAME_STATE_WON:
        LogState("MiniGameCannonBall", "MINIGAME_STATE_WON");
        ListenToWindow(false);
        MiniGame::DoState();
        break;
    case MINIGAME_STATE_CHECKWIN:
        LogState("MiniGameCannonBall", "MINIGAME_CANNONBALL_STATE_CHECKWIN");
        if (CheckWin()) {
            // Input stops on the win, before the committed won state takes over.
            ListenToWindow(false);
            SetState(MINIGAME_STATE_WON, 0);
        } else {
            SetState(MINIGAME_STATE_READY, 0);
            // Each check that does not win knocks, except the one after a restart; the flag is
            // cleared so later checks knock again.
            if (!quietCheck_)
                PlaySoundIfAny(u"cannon-ball_hit");
            quietCheck_ = false;
        }
        break;
    default:
        MiniGame::DoState();
    }
}

} // namespace RR

/*
 * Runs the barrels sorting game. Load reads the board through BoardData, ParseBoard and LayoutOf,
 * then puts a plank, a transparent click button and the barrel images for each stack on the
 * frame's holder. stacks_ keeps the barrel controls of each stack from the bottom up and is the
 * live board. GetLayout turns it back into a Layout by the last character of each barrel's name,
 * so CanMove, IsSorted and Solve judge data and play by the same marks. A click goes ReceiveMsg →
 * ClickStack → Lift, PutBack or a move; a move requests state 4, which DoState answers with won or
 * ready. startStacks_ keeps the Load arrangement for restart.
 */
#include "game/minigames/MiniGameBarrels.h"

#include "engine/core/Log.h"
#include "framework/animation/Modifier.h"
#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"
#include "framework/widgets/Button.h"
#include "game/minigames/MiniGameSearch.h"

#include <algorithm>
#include <set>

namespace RR {

using HLF::Control;
using LLF::WString;

namespace {

void Log(const WString& line) {
    LLF::Log::GetInstance().PrintLine(line);
}

// The one name that every stack button shares; ReceiveMsg tells the stacks apart by the button's
// place in buttons_.
constexpr const char16_t* kStackName = u"barrels_stack";

} // namespace

std::optional<MiniGameBarrels::Layout> MiniGameBarrels::LayoutOf(const MiniGameBoard& board) {
    if (board.width < 1 || board.width > kMaxStacks || board.height < 1 || board.height > kMaxHeight ||
        board.tokens.size() != size_t(board.width * board.height))
        return std::nullopt;
    Layout layout;
    layout.height = board.height;
    for (int x = 0; x < board.width; ++x) {
        std::string stack;
        // Reads the column from the bottom row up, so stack[0] is the lowest barrel. The size
        // check refuses a barrel over a gap. Example, height 3, column "1","0","2" from the top:
        // "2" at y 2 is stacked; "0" is skipped; "1" at y 0 finds a size of 1, not 2, and the
        // board is refused.
        for (int y = board.height - 1; y >= 0; --y) {
            const WString& token = board.At(x, y);
            if (token == u"0")
                continue;
            if (token.size() != 1 || token[0] < u'1' || token[0] > u'5' ||
                int(stack.size()) != board.height - 1 - y)
                return std::nullopt;
            stack.push_back(char(token[0]));
        }
        layout.stacks.push_back(stack);
    }
    return layout;
}

bool MiniGameBarrels::CanMove(const Layout& layout, int from, int to) {
    const int count = int(layout.stacks.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return false;
    const std::string &a = layout.stacks[size_t(from)], &b = layout.stacks[size_t(to)];
    // The source needs a barrel, and the target needs a free place and either nothing or the same
    // mark on top. Stacks taller than height are never made, so the height test bounds every move.
    return !a.empty() && int(b.size()) < layout.height && (b.empty() || b.back() == a.back());
}

bool MiniGameBarrels::IsSorted(const Layout& layout) {
    std::set<char> seen;
    for (const std::string& stack : layout.stacks) {
        if (stack.empty())
            continue;
        if (std::any_of(stack.begin(), stack.end(), [&](char c) { return c != stack[0]; }) ||
            !seen.insert(stack[0]).second)
            return false;
    }
    return true;
}

std::optional<std::vector<int>> MiniGameBarrels::Solve(const Layout& layout) {
    const int count = int(layout.stacks.size());
    if (count == 0)
        return std::nullopt;
    // A move number m is from = m / count and to = m % count; with 3 stacks, m = 5 moves stack 1
    // onto stack 2. A move the rules refuse gives back the stacks unchanged.
    const auto move = [&layout, count](const std::vector<std::string>& stacks, int m) {
        const Layout at{stacks, layout.height};
        if (!CanMove(at, m / count, m % count))
            return stacks;
        std::vector<std::string> after = stacks;
        after[size_t(m % count)].push_back(after[size_t(m / count)].back());
        after[size_t(m / count)].pop_back();
        return after;
    };
    // ShortestMoves gets the start stacks, all count x count move numbers, the move function and
    // IsSorted as the goal; the height is carried into every Layout it builds.
    return ShortestMoves(layout.stacks, count * count, move,
                         [&layout](const std::vector<std::string>& stacks) {
                             return IsSorted(Layout{stacks, layout.height});
                         });
}

MiniGameBarrels::Layout MiniGameBarrels::GetLayout() const {
    Layout layout;
    layout.height = start_.height;
    for (const std::vector<Control*>& stack : stacks_) {
        std::string marks;
        for (const Control* barrel : stack)
            marks.push_back(char(barrel->GetName().back()));
        layout.stacks.push_back(marks);
    }
    return layout;
}

HLF::Button* MiniGameBarrels::GetStackButton(int stack) const {
    return stack >= 0 && stack < int(buttons_.size()) ? buttons_[size_t(stack)] : nullptr;
}

bool MiniGameBarrels::IsBusy() const {
    for (const std::vector<Control*>& stack : stacks_)
        for (const Control* barrel : stack)
            if (barrel->GetModifiersCount() > 0)
                return true;
    return false;
}

LLF::PointF MiniGameBarrels::SlotPos(int stack, int level) const {
    // The stacks are centred on x 400, each kStackWidth wide with the barrel centred in it.
    // Example with 4 stacks: left 200, stack 1 at x 200 + 100 + 14 = 314; level 0 rests on kFloor
    // at y 466 − 64 = 402.
    const float left = 400 - kStackWidth * float(stacks_.size()) / 2;
    return {left + kStackWidth * float(stack) + (kStackWidth - kBarrelWidth) / 2,
            kFloor - kBarrelHeight * float(level + 1)};
}

void MiniGameBarrels::Unload() {
    // These hold pointers to children of the holder; they are cleared before the base deletes
    // every child, so none of them is left pointing at a deleted control.
    stacks_.clear();
    startStacks_.clear();
    buttons_.clear();
    lifted_ = -1;
    MiniGame::Unload();
}

bool MiniGameBarrels::Load(const WString& params) {
    if (!MiniGame::Load(params))
        return false;
    Log(u"Mini game barrels is loading...");
    SetTexts(u"barrels", true);
    ShowRestartButton();
    ShowMoveCounter();
    // Load may follow an earlier load, so the per-board state starts empty.
    stacks_.clear();
    buttons_.clear();
    lifted_ = -1;

    const std::optional<WString> data = BoardData(u"barrels", params);
    if (!data)
        return false;
    const std::optional<MiniGameBoard> board = ParseBoard(u"barrels", *data, kMaxStacks, kMaxHeight);
    if (!board)
        return false;
    const std::optional<Layout> layout = LayoutOf(*board);
    if (!layout) {
        Log(u"Error: Mini game barrels data \"" + *data +
            u"\" has a token other than 0 to 5, or a barrel over an empty place.");
        return false;
    }
    // start_ keeps the height that GetLayout, SlotPos and Lift use.
    start_ = *layout;
    Control* holder = GetUiHolder();
    if (!holder)
        return false;
    stacks_.assign(layout->stacks.size(), {});
    for (size_t s = 0; s < layout->stacks.size(); ++s) {
        const LLF::PointF floor = SlotPos(int(s), 0);
        AddPiece(u"plank", u"minigame_barrels_plank", {floor.x - 8, kFloor - 4});
        auto button = std::make_unique<HLF::Button>();
        button->SetName(kStackName);
        // The button covers the whole stack column, 4 px in from each side, from 8 px above a
        // lifted barrel's top to 16 px below the floor, so a lifted barrel stays inside its own
        // stack's button.
        button->SetPos(floor.x - (kStackWidth - kBarrelWidth) / 2 + 4,
                       kFloor - kBarrelHeight * float(start_.height) - kLift - 8);
        button->SetSize(int(kStackWidth) - 8, int(kBarrelHeight * float(start_.height) + kLift + 24));
        button->SetImageColors(LLF::Color(0, 0, 0, 0), LLF::Color(0, 0, 0, 0), LLF::Color(255, 255, 255, 96),
                               LLF::Color(255, 255, 255, 96));
        button->SetSound(u"ropes_over", u"soundMouseEnter");
        button->AddReceiver(this);
        buttons_.push_back(holder->AddChild(std::move(button)));
    }
    for (size_t s = 0; s < layout->stacks.size(); ++s)
        for (size_t level = 0; level < layout->stacks[s].size(); ++level) {
            const char mark = layout->stacks[s][level];
            // An unknown barrel picture fails Load, so every mark in stacks_ has a barrel.
            Control* barrel = AddPiece(u"barrel" + WString(1, char16_t(mark)),
                                       u"minigame_barrels_barrel_" + WString(1, char16_t(mark)),
                                       SlotPos(int(s), int(level)));
            if (!barrel)
                return false;
            // Barrels ignore actions, so a click on a barrel reaches its stack's button.
            barrel->SetActionsInvisible(true);
            stacks_[s].push_back(barrel);
        }
    // This copies the barrel pointers of each stack, which restart puts back into stacks_.
    startStacks_ = stacks_;
    return true;
}

void MiniGameBarrels::MoveBarrel(Control* barrel, LLF::PointF to, uint32_t ms) {
    auto mover = std::make_unique<HLF::MoverTo>();
    mover->SetEndPosition(to);
    mover->SetDuration(ms);
    mover->SetTimeWarp(std::make_unique<HLF::TimeWarpDecelerate>());
    barrel->AddAndStartModifier(std::move(mover));
}

void MiniGameBarrels::Lift(int stack) {
    if (stack < 0 || stack >= int(stacks_.size()) || stacks_[size_t(stack)].empty())
        return;
    lifted_ = stack;
    // The lifted barrel floats kLift above the top place a stack can have, whatever the stack's
    // height. Example with height 4: y 466 − 256 − 24 = 186.
    stacks_[size_t(stack)].back()->BringToFront();
    const LLF::PointF top = SlotPos(stack, start_.height - 1);
    MoveBarrel(stacks_[size_t(stack)].back(), {top.x, top.y - kLift}, kMoveMs / 2);
}

void MiniGameBarrels::PutBack() {
    if (lifted_ < 0)
        return;
    // The barrel never left the top of its vector while lifted, so stack.back() is the lifted one.
    const std::vector<Control*>& stack = stacks_[size_t(lifted_)];
    MoveBarrel(stack.back(), SlotPos(lifted_, int(stack.size()) - 1), kMoveMs / 2);
    lifted_ = -1;
}

void MiniGameBarrels::ClickStack(int stack) {
    if (stack < 0 || stack >= int(stacks_.size()))
        return;
    if (lifted_ < 0) {
        Lift(stack);
        return;
    }
    if (lifted_ == stack) {
        PutBack();
        return;
    }
    // The lifted barrel is still on top of its stack in stacks_, so GetLayout judges it as the top
    // of the lifted stack. On a refused move the clicked stack is lifted instead; if that stack is
    // empty, Lift does nothing and nothing stays lifted.
    if (!CanMove(GetLayout(), lifted_, stack)) {
        PlaySoundIfAny(u"wrong_move");
        PutBack();
        Lift(stack);
        return;
    }
    Control* barrel = stacks_[size_t(lifted_)].back();
    stacks_[size_t(lifted_)].pop_back();
    stacks_[size_t(stack)].push_back(barrel);
    lifted_ = -1;
    MoveBarrel(barrel, SlotPos(stack, int(stacks_[size_t(stack)].size()) - 1), kMoveMs);
    PlaySoundIfAny(u"cannon-ball_hit");
    CountMove();
    // The check is delayed by the move's own length, so it runs once the barrel has landed. Until
    // then the requested state is 4, which ReceiveMsg uses to drop further clicks.
    SetState(MINIGAME_STATE_CHECKWIN, kMoveMs);
}

bool MiniGameBarrels::ReceiveMsg(const LLF::Message& msg) {
    auto* sender = dynamic_cast<Control*>(msg.GetSender());
    if (msg.GetCode() == int(HLF::ButtonMsg::Clicked) && sender && sender->GetName() == kStackName) {
        const auto it = std::find(buttons_.begin(), buttons_.end(), sender);
        // Stack clicks are always consumed, but they only act while the game is in play with no
        // check or ending pending.
        if (it != buttons_.end() && GetState() == MINIGAME_STATE_READY &&
            GetRequestedState() == MINIGAME_STATE_READY)
            ClickStack(int(it - buttons_.begin()));
        return true;
    }
    return MiniGame::ReceiveMsg(msg);
}

bool MiniGameBarrels::CheckWin() {
    return !stacks_.empty() && IsSorted(GetLayout());
}

void MiniGameBarrels::OnRestartButton() {
    // Running movers are stopped before the barrels are sent back, so an unfinished lift or move
    // does not compete with the return.
    if (GetState() != MINIGAME_STATE_READY)
        return;
    for (std::vector<Control*>& stack : stacks_)
        for (Control* barrel : stack)
            for (size_t i = 0; i < barrel->GetModifiersCount(); ++i)
                if (HLF::Modifier* m = barrel->GetModifier(i); m && m->IsRunning())
                    m->Stop(true);
    stacks_ = startStacks_;
    lifted_ = -1;
    for (size_t s = 0; s < stacks_.size(); ++s)
        for (size_t level = 0; level < stacks_[s].size(); ++level)
            MoveBarrel(stacks_[s][level], SlotPos(int(s), int(level)), kMoveMs);
    ResetMoves();
    // The request for state 4 blocks clicks during the kMoveMs return and then puts the game back
    // in play.
    SetState(MINIGAME_STATE_CHECKWIN, kMoveMs);
}

void MiniGameBarrels::DoState() {
    switch (GetState()) {
    case MINIGAME_STATE_READY:
        LogState("MiniGameBarrels", "MINIGAME_STATE_READY");
        MiniGame::DoState();
        break;
    case MINIGAME_STATE_WON:
        LogState("MiniGameBarrels", "MINIGAME_STATE_WON");
        MiniGame::DoState();
        break;
    case MINIGAME_STATE_CHECKWIN:
        LogState("MiniGameBarrels", "MINIGAME_BARRELS_STATE_CHECKWIN");
        // A sorted board requests the won state, which is committed; an unsorted one goes back to
        // play.
        SetState(CheckWin() ? MINIGAME_STATE_WON : MINIGAME_STATE_READY, 0);
        break;
    default:
        MiniGame::DoState();
    }
}

} // namespace RR

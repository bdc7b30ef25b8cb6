/*
 * Base control for the mini games: an 800x600 control that builds its frame (title, rules, move
 * counter and the skip, menu, map and restart buttons) from the UI file and turns button clicks
 * into paused or won states and messages to its receivers. WON and CLOSEMINIGAME are committed
 * rather than requested. WON shows the solved ribbon, hides the frame and fades the music, and
 * kEndingMs later CLOSEMINIGAME sends Won. Subclasses use the helpers for texts, move counting,
 * boards read from the boards file, and pieces. CreateMiniGame picks the subclass by exact name.
 */
#include "game/minigames/MiniGame.h"

#include "engine/core/Log.h"
#include "engine/platform/AppWindow.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundSystem.h"
#include "engine/xml/Conversions.h"
#include "engine/xml/XmlDoc.h"
#include "framework/animation/Effect.h"
#include "framework/animation/Modifiers.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/GameServices.h"
#include "framework/core/TextProperty.h"
#include "framework/core/XmlDocEx.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/StaticImage.h"
#include "game/minigames/MiniGameBarrels.h"
#include "game/minigames/MiniGameCannonBall.h"
#include "game/minigames/MiniGameHideTheTreasure.h"
#include "game/minigames/MiniGameKnots.h"
#include "game/minigames/MiniGamePuzzle.h"
#include "game/shell/ReefRunnerScript.h"

#include <algorithm>
#include <cwctype>

namespace RR {

using HLF::Control;
using LLF::WString;

namespace {

constexpr const char16_t* kUiFile = u"scripts/game/minigame_ui.xml";
constexpr const char16_t* kRibbonFile = u"scripts/game/sceneribbon.xml";
constexpr const char16_t* kEffectsFile = u"scripts/effects.xml";
constexpr const char16_t* kBoardsFile = u"scripts/game/minigame_boards.xml";
// The won ribbon lies over the middle of the board, clear of the title, rules and move counter.
constexpr float kRibbonTop = 258;
// The skip button stays disabled this long after Load; a fader of this duration on the button
// serves as the timer.
constexpr uint32_t kSkipDelayMs = 30000;
// Used both for how long the music fades out and for the delay from WON to CLOSEMINIGAME.
constexpr uint32_t kEndingMs = 3500;

void Log(const WString& line) {
    LLF::Log::GetInstance().PrintLine(line);
}

// Follows the names one child level at a time; a null start or any missing name gives null, so a
// frame without some part leaves that member null instead of failing Load.
Control* Path(Control* from, std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names) {
        if (!from)
            return nullptr;
        from = from->FindChild(name);
    }
    return from;
}

// Does nothing for a null control or one that is not a TextProperty, so callers need no null
// checks.
void SetText(Control* control, const WString& text) {
    if (auto* property = dynamic_cast<HLF::TextProperty*>(control))
        property->SetText(text);
}

std::unique_ptr<HLF::Fader> MakeFader(HLF::FadeType type, uint32_t ms) {
    auto fader = std::make_unique<HLF::Fader>();
    fader->SetFadeType(type);
    fader->SetDuration(ms);
    return fader;
}

// Folds only ASCII A-Z; CreateMiniGame uses it just to tell a wrong-case name from an unknown one.
WString Lower(const WString& text) {
    WString out = text;
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return out;
}

} // namespace

MiniGame::MiniGame() : Control(u"MiniGame") {
    SetPos(0, 0);
    SetSize(800, 600);
    SetRenderable(false);
}

// Window messages are stopped first; the qualified call runs this class's Unload, which clears the
// raw frame pointers before the children are removed.
MiniGame::~MiniGame() {
    ListenToWindow(false);
    MiniGame::Unload();
}

// Fails only when the holder cannot be built; missing children just log or leave their pointer
// null, and each later use checks it.
bool MiniGame::Load(const WString& params) {
    params_ = params;
    Log(u"Mini game loading started. Params: " + params);

    std::unique_ptr<Control> holder =
        HLF::ControlFactory::GetInstance().CreateFromFile(kUiFile, u"game", u"MiniGame_UIHolder");
    if (!holder) {
        Log(u"Error: Can't create MiniGame_UIHolder from " + WString(kUiFile) + u".");
        return false;
    }
    Control* back = holder->FindChild(u"minigame_background");
    title_ = Path(back, {u"minigame_title_ribbon", u"minigame_title_label"});
    rules_ = Path(back, {u"minigame_rules_label"});
    auto button = [back](const char16_t* name) {
        auto* found = dynamic_cast<HLF::Button*>(Path(back, {name}));
        if (!found)
            Log(u"Warning: The mini game frame has no button " + WString(name) + u".");
        return found;
    };
    skip_ = button(u"minigame_skip_button");
    menu_ = button(u"minigame_menu_button");
    map_ = button(u"minigame_map_button");
    restart_ = button(u"minigame_restart_button");
    movesLabel_ = Path(back, {u"minigame_moves_label"});
    moves_ = 0;
    // The game becomes a receiver of each button found, which is how clicks reach ReceiveMsg.
    for (HLF::Button* b : {skip_, menu_, map_, restart_})
        if (b)
            b->AddReceiver(this);

    // The show effect starts before the holder is moved in; afterwards this control owns the
    // holder and holder_ is only the raw pointer AddChild returns.
    holder->AddAndStartEffect(std::make_unique<HLF::Effect>(kEffectsFile, u"MiniGameShow", nullptr, 0));
    holder_ = AddChild(std::move(holder));

    if (skip_) {
        // The FADEOUT fader serves as a 30 s timer: the button starts disabled, and skipTimer_
        // stays set until ReceiveMsg sees the fader finish.
        auto timer = MakeFader(HLF::FadeType::FADEOUT, kSkipDelayMs);
        timer->AddReceiver(this);
        skip_->SetEnabled(false);
        skipTimer_ = skip_->AddAndStartModifier(std::move(timer));
    }
    if (ReefRunnerScript* script = GetScript())
        script->GetAudioHelper().PlayMusic(u"music_minigame", 500);
    SetState(MINIGAME_STATE_READY, 0);
    return true;
}

// All of these point into the child tree, so they must be cleared whenever the children are
// removed.
void MiniGame::ForgetFrame() {
    holder_ = title_ = rules_ = movesLabel_ = nullptr;
    skip_ = menu_ = map_ = restart_ = nullptr;
    skipTimer_ = nullptr;
}

void MiniGame::Unload() {
    ForgetFrame();
    while (GetChildsCount() > 0)
        RemoveChild(0);
}

// uiEnabled_ keeps the last request so the skip button can follow it when its timer ends; while
// the timer runs, skip stays off even when enabling.
void MiniGame::SetUiEnabled(bool enabled) {
    // The ending (won, then closing) is not taken back: its buttons stay off.
    enabled = enabled && !IsEnding();
    uiEnabled_ = enabled;
    for (HLF::Button* b : {menu_, map_, restart_})
        if (b)
            b->SetEnabled(enabled);
    if (skip_)
        skip_->SetEnabled(enabled && !skipTimer_);
}

bool MiniGame::ReceiveMsg(const LLF::Message& msg) {
    const auto clicked = [&msg](const HLF::Button* b) { return LLF::IsMsg(msg, b, HLF::ButtonMsg::Clicked); };
    // A click that was on its way when the ending began changes nothing.
    if (IsEnding() && (clicked(menu_) || clicked(skip_) || clicked(map_) || clicked(restart_)))
        return true;
    // Menu and map both switch the UI off and pause before telling the receivers; nothing here
    // turns the UI back on, which takes a later SetUiEnabled(true).
    if (clicked(menu_)) {
        SetUiEnabled(false);
        SetState(MINIGAME_STATE_PAUSED, 0);
        Send(LLF::Message(this, MiniGameMsg::OpenMenu));
        return true;
    }
    // Skipping counts as winning: the WON state leads to the same ending as a solved board.
    if (clicked(skip_)) {
        SetUiEnabled(false);
        SetState(MINIGAME_STATE_WON, 0);
        return true;
    }
    if (clicked(map_)) {
        SetUiEnabled(false);
        SetState(MINIGAME_STATE_PAUSED, 0);
        Send(LLF::Message(this, MiniGameMsg::LeaveToMap));
        return true;
    }
    if (clicked(restart_)) {
        OnRestartButton();
        return true;
    }
    if (skipTimer_ && LLF::IsMsg(msg, skipTimer_, HLF::ModifierMsg::Finished)) {
        // The timer is forgotten first, so SetUiEnabled no longer keeps skip off.
        skipTimer_ = nullptr;
        // Under a tip or the menu the skip button wakes with the others.
        if (skip_)
            skip_->SetEnabled(uiEnabled_);
        return true;
    }
    return Control::ReceiveMsg(msg);
}

bool MiniGame::SetState(int state, uint32_t delay) {
    // The ending is committed: a menu closing (SetState(0, 0)) or a late move check cannot undo it.
    if (state == MINIGAME_STATE_WON || state == MINIGAME_STATE_CLOSEMINIGAME)
        return CommitState(state, delay);
    // requested_ changes only when the base accepts the state.
    if (!Control::SetState(state, delay))
        return false;
    requested_ = state;
    return true;
}

bool MiniGame::CommitState(int state, uint32_t delay) {
    if (!Control::CommitState(state, delay))
        return false;
    requested_ = state;
    if (state == MINIGAME_STATE_WON)
        SetUiEnabled(false);
    return true;
}

// True as soon as any state is committed, not only for the two ending states.
bool MiniGame::IsEnding() const {
    const int state = GetState();
    return IsStateCommitted() || state == MINIGAME_STATE_WON || state == MINIGAME_STATE_CLOSEMINIGAME;
}

void MiniGame::DoState() {
    switch (GetState()) {
    // The ending consists of several steps. A solved ribbon is placed at kRibbonTop with its x
    // kept from the file, and a 500 ms fader hides the title ribbon at zero alpha. The frame's
    // hide effect starts, the music fades, and CLOSEMINIGAME is scheduled kEndingMs later. A
    // missing ribbon file only logs; the rest still runs.
    case MINIGAME_STATE_WON: {
        LogState("MiniGame", "MINIGAME_STATE_WON");
        SetUiEnabled(false);
        if (std::unique_ptr<Control> ribbon =
                HLF::ControlFactory::GetInstance().CreateFromFile(kRibbonFile, u"game", u"SceneRibbon")) {
            SetText(ribbon->FindControl(u"SceneRibbonLabel"), GameString(u"minigame_solved"));
            ribbon->SetPos(ribbon->GetPos().x, kRibbonTop);
            ribbon->AddAndStartEffect(
                std::make_unique<HLF::Effect>(kEffectsFile, u"ScenesMiniGameWonRibbonEffect", nullptr, 0));
            AddChild(std::move(ribbon));
        } else {
            Log(u"Error: Can't create SceneRibbon from " + WString(kRibbonFile) + u".");
        }
        if (Control* ribbon = title_ ? title_->GetParent() : nullptr) {
            auto fade = MakeFader(HLF::FadeType::FADEIN, 500);
            fade->SetHideOnZeroAlpha(true);
            ribbon->AddAndStartModifier(std::move(fade));
        }
        if (holder_)
            holder_->AddAndStartEffect(
                std::make_unique<HLF::Effect>(kEffectsFile, u"MiniGameHide", nullptr, 3000));
        if (ReefRunnerScript* script = GetScript())
            script->GetAudioHelper().StopMusic({}, kEndingMs);
        SetState(MINIGAME_STATE_CLOSEMINIGAME, kEndingMs);
        PlaySoundIfAny(u"minigame_solved");
        break;
    }
    // Reached kEndingMs after WON, so the receivers learn of the win only once the ending has
    // played.
    case MINIGAME_STATE_CLOSEMINIGAME:
        LogState("MiniGame", "MINIGAME_STATE_CLOSEMINIGAME");
        Send(LLF::Message(this, MiniGameMsg::Won));
        break;
    default:
        Control::DoState();
    }
}

// -- helpers for the games

void MiniGame::SetTexts(const WString& game, bool withRules) {
    textKey_ = game;
    // Keys are built from the game name: "knots" gives minigame_knots_title and
    // minigame_knots_rules, and GameString falls back to the key itself without a game.
    SetText(title_, GameString(u"minigame_" + game + u"_title"));
    if (withRules)
        SetText(rules_, GameString(u"minigame_" + game + u"_rules"));
}

void MiniGame::ShowRestartButton() {
    if (restart_)
        restart_->SetVisible(true);
}

void MiniGame::ShowMoveCounter() {
    ResetMoves();
    if (movesLabel_)
        movesLabel_->SetVisible(true);
}

void MiniGame::CountMove() {
    ++moves_;
    // With moves_ at 4, the label reads the minigame_moves string, a space and 4.
    SetText(movesLabel_, GameString(u"minigame_moves") + u" " + LLF::ToString(moves_));
}

void MiniGame::ResetMoves() {
    // Starting from -1 lets CountMove both set the count to 0 and redraw the label.
    moves_ = -1;
    CountMove();
}

// Reads the boards file on every call, walking root, its boards child, each game child and each
// board child. Comments and other names are skipped, and a missing name, id or data attribute
// becomes an empty string. On a load failure the list is empty.
std::vector<MiniGame::ShippedBoard> MiniGame::ShippedBoards() {
    std::vector<ShippedBoard> boards;
    HLF::XmlDocEx doc;
    const LLF::XmlElement* root = doc.Load(kBoardsFile) ? doc.GetRoot()->FindChild(u"boards") : nullptr;
    if (!root) {
        Log(u"Error: Can't read the mini game boards from " + WString(kBoardsFile) + u".");
        return boards;
    }
    const auto attr = [](const LLF::XmlElement* e, const char16_t* name) {
        const LLF::XmlAttribute* a = e->FindAttribute(name);
        return a ? WString(a->GetValue()) : WString();
    };
    for (const LLF::XmlElement* game : root->Children()) {
        if (game->IsComment() || game->GetName() != u"game")
            continue;
        for (const LLF::XmlElement* board : game->Children())
            if (!board->IsComment() && board->GetName() == u"board")
                boards.push_back({attr(game, u"name"), attr(board, u"id"), attr(board, u"data")});
    }
    return boards;
}

// Data with a comma is already a board and is returned unchanged; otherwise it is an id, trimmed
// of spaces and defaulting to 1. For example, treasurefall with " 2 " looks up board 2 of
// cannonball, since both games share those boards.
std::optional<WString> MiniGame::BoardData(const WString& game, const WString& data) {
    if (data.find(u',') != WString::npos)
        return data;
    WString id = data;
    while (!id.empty() && id.front() == u' ')
        id.erase(id.begin());
    while (!id.empty() && id.back() == u' ')
        id.pop_back();
    if (id.empty())
        id = u"1";
    const WString boardsOf = game == u"treasurefall" ? WString(u"cannonball") : game;
    for (const ShippedBoard& board : ShippedBoards())
        if (board.game == boardsOf && board.id == id)
            return board.data;
    Log(u"Error: Mini game " + game + u" has no board \"" + id + u"\" in " + WString(kBoardsFile) + u".");
    return std::nullopt;
}

// Repeating the current value does nothing; listening_ takes AddReceiver's result, so a failed add
// still counts as not listening.
void MiniGame::ListenToWindow(bool listen) {
    if (listen == listening_)
        return;
    LLF::AppWindow& window = LLF::AppWindow::GetInstance();
    if (listen)
        listening_ = window.AddReceiver(this);
    else {
        window.RemoveReceiver(this);
        listening_ = false;
    }
}

bool MiniGame::IsFromWindow(const LLF::Message& msg) {
    return msg.GetSender() &&
           msg.GetSender() == static_cast<LLF::MessageSender*>(&LLF::AppWindow::GetInstance());
}

// Plays nothing when the sound is unknown or no driver is current.
void MiniGame::PlaySoundIfAny(const WString& name) {
    LLF::Sound* sound = LLF::SoundSystem::GetInstance().FindSound(name);
    if (LLF::ISoundDriver* driver = LLF::SoundSystem::CurrentDriver(); sound && driver)
        driver->PlaySound(sound);
}

WString MiniGame::GameString(const WString& key) {
    HLF::Game* game = HLF::GetGame();
    return game ? game->GetStringVar(key) : key;
}

// Returns null when there is no frame or the image name cannot be set; the new piece is then
// destroyed and nothing is added.
Control* MiniGame::AddPiece(const WString& name, const WString& image, LLF::PointF pos) {
    if (!holder_)
        return nullptr;
    auto piece = std::make_unique<HLF::StaticImage>();
    piece->SetName(name);
    if (!piece->SetImageByName(image))
        return nullptr;
    piece->SetPos(pos);
    return holder_->AddChild(std::move(piece));
}

// Data is the width, the height, then width*height tokens, all comma-separated. For "3, 1, a, b,
// c" this gives a 3x1 board with tokens a, b and c. Empty parts are kept, so a trailing comma adds
// an empty token that the count check refuses.
std::optional<MiniGameBoard> MiniGame::ParseBoard(const WString& game, const WString& data, int maxWidth,
                                                  int maxHeight) {
    std::vector<WString> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = data.find(u',', start);
        WString part = data.substr(start, comma == WString::npos ? WString::npos : comma - start);
        // Spaces around tokens are allowed ("3, 1, 2").
        while (!part.empty() && part.front() == u' ')
            part.erase(part.begin());
        while (!part.empty() && part.back() == u' ')
            part.pop_back();
        parts.push_back(part);
        if (comma == WString::npos)
            break;
        start = comma + 1;
    }
    const auto refuse = [&](const WString& why) {
        Log(u"Error: Mini game " + game + u" data \"" + data + u"\" " + why);
        return std::nullopt;
    };
    // Accepts one to three ASCII digits; anything else, such as "-2" or "1000", gives -1, which
    // the size check refuses.
    const auto number = [](const WString& text) {
        if (text.empty() || text.size() > 3 ||
            !std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
            return -1;
        int value = 0;
        for (char16_t c : text)
            value = value * 10 + (c - u'0');
        return value;
    };
    if (parts.size() < 2)
        return refuse(u"has no board size.");
    MiniGameBoard board;
    board.width = number(parts[0]);
    board.height = number(parts[1]);
    if (board.width < 1 || board.width > maxWidth || board.height < 1 || board.height > maxHeight)
        return refuse(u"gives a board size outside 1.." + LLF::ToString(maxWidth) + u" x 1.." +
                      LLF::ToString(maxHeight) + u".");
    // Both sides are at most 999, so the product fits in an int.
    const size_t expected = size_t(board.width * board.height);
    if (parts.size() - 2 != expected)
        return refuse(u"has " + LLF::ToString(unsigned(parts.size() - 2)) + u" tokens for a " +
                      LLF::ToString(board.width) + u" x " + LLF::ToString(board.height) + u" board (" +
                      LLF::ToString(unsigned(expected)) + u" expected).");
    board.tokens.assign(parts.begin() + 2, parts.end());
    return board;
}

// For a value r from Random(), k = int(10 r / 32767), and k quarter turns are reduced below 360; r
// = 16384 gives k = 5 and 450 degrees, returned as 90.
float MiniGame::RandomQuarterTurn() {
    const int k = int(10.0 * double(HLF::GameServices().Random()) / 32767.0);
    int degrees = k * 90;
    while (degrees >= 360)
        degrees -= 360;
    return float(degrees);
}

// Names match exactly and case-sensitively, with treasurefall sharing the cannonball class. An
// unknown name gives null and logs an error only when it differs from a known name just in ASCII
// case.
std::unique_ptr<MiniGame> CreateMiniGame(const WString& name) {
    if (name == u"barrels")
        return std::make_unique<MiniGameBarrels>();
    if (name == u"cannonball" || name == u"treasurefall")
        return std::make_unique<MiniGameCannonBall>();
    if (name == u"hidethetreasure")
        return std::make_unique<MiniGameHideTheTreasure>();
    if (name == u"knots")
        return std::make_unique<MiniGameKnots>();
    if (name == u"puzzle")
        return std::make_unique<MiniGamePuzzle>();
    for (const char16_t* known :
         {u"barrels", u"cannonball", u"treasurefall", u"hidethetreasure", u"knots", u"puzzle"})
        if (Lower(name) == known && name != known) {
            Log(u"Error: Mini game name " + name + u" is not known; names are case-sensitive.");
            return nullptr;
        }
    return nullptr;
}

} // namespace RR

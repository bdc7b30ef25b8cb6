#pragma once
// The common frame of the puzzles a hidden-object or difference scene may end with. A mini-game is
// a control (and so a state machine) that the scene puts over itself; each game adds its board and
// its win check to this base.
//
// How a scene runs one:
//   std::unique_ptr<MiniGame> game = CreateMiniGame(entry.miniGame);   // null: unknown name
//   if (!game || !game->Load(entry.miniGameData)) -> level complete without it (delete it)
//   game->AddReceiver(scene); miniGame_ = scene->AddChild(std::move(game));
// and then waits for the codes below. The scene keeps the mini-game until the scene itself is
// deleted: a won mini-game hides itself ("MiniGameHide") but stays a child.
//
// The frame is made from "scripts/game/minigame_ui.xml", section "game", control
// "MiniGame_UIHolder", with these named controls under "minigame_background":
//   "minigame_title_ribbon" / "minigame_title_label" (label), "minigame_rules_label" (label),
//   buttons "minigame_skip_button", "minigame_menu_button", "minigame_map_button",
//   "minigame_restart_button" (a game that uses restart makes it visible).
// A missing control only loses its part of the frame; a holder that cannot be made fails Load.
//
// States: 0 READY (playing), 1 WON (solved or skipped: the ending runs), 2 paused (menu or map
// requested), 3 CLOSEMINIGAME (ending over: code 10 is sent), 4 the game's check-win state. A
// game requests 4 after a move; its check then requests 1 (solved) or 0. Requests for 1 and 3
// are committed: from the win on, no other request is taken and the frame's buttons stay off,
// so the ending runs once and code 10 is sent once.
//
// The skip button is usable 30 s after Load: it fades in over that time and is enabled when its
// fader ends, unless the frame's buttons are off then (SetUiEnabled(false): a tip or the menu is
// over the game); SetUiEnabled(true) before then leaves it disabled.
//
// Codes sent to the listeners (no numbers, empty text):
//   10 won (entering state 3), 11 leave to the map (map button), 12 open the menu (menu button).
//   When its menu closes the scene calls SetUiEnabled(true) and SetState(0, 0).
//   Entering a state no DoState of the chain handles sends code 1 (the state machine's base).
//
// Board data (the game flow's "miniGameData") of the board games: "W,H,t,t,..." with W x H tokens
// given row by row; ParseBoard refuses a size outside the game's board or a token count that does
// not match it, with one log line.
//
// Shipped boards. The boards of every game are kept in "scripts/game/minigame_boards.xml", each
// with an id, easiest first:
//   <boards><game name="cannonball"><board id="1" data="10,5,0,2,..."/> ...</game> ...</boards>
// and a flow entry chooses one by its id: miniGameData="2" plays board "2" of its game. Data with
// a comma is a board itself (as above, or the jigsaw's "mask,picture"); empty data plays board
// "1". "treasurefall" plays the cannon-ball boards. BoardData resolves the choice; Load fails,
// with one log line, for an id its game does not have. Give each scene that uses a game its own
// board, so that a game seen twice is never the same.
//
// Moves. Games whose moves count show "minigame_moves_label" on the frame's rail ("Moves: N",
// the game string "minigame_moves" and the number): CountMove after each move, restart sets it
// back to 0.
//
// Games that read the keyboard and mouse directly listen to the main window (ListenToWindow); the
// destructor stops that first, so a message sent after deletion reaches nobody.
//
// Threads: the main thread only.
#include "framework/core/Control.h"

#include <memory>
#include <optional>
#include <vector>

namespace HLF {
class Button;
class Modifier;
} // namespace HLF

namespace RR {

// The first-time tip of a mini-game is "MiniGame_" + the game's key (GetTipId).
inline constexpr const char16_t* kMiniGameTipPrefix = u"MiniGame_";

enum class MiniGameMsg {
    Won = 10,
    LeaveToMap = 11,
    OpenMenu = 12,
};

enum MiniGameState {
    MINIGAME_STATE_READY = 0,
    MINIGAME_STATE_WON = 1,
    MINIGAME_STATE_PAUSED = 2,
    MINIGAME_STATE_CLOSEMINIGAME = 3,
    MINIGAME_STATE_CHECKWIN = 4,
};

// The four directions of the board games.
enum MiniGameDirection { DIR_LEFT = 0, DIR_RIGHT = 1, DIR_UP = 2, DIR_DOWN = 3 };

// A board read from mini-game data: W columns, H rows, the tokens row by row.
struct MiniGameBoard {
    int width = 0;
    int height = 0;
    std::vector<LLF::WString> tokens;
    // The token of area column x, row y.
    const LLF::WString& At(int x, int y) const { return tokens[size_t(x + width * y)]; }
};

class MiniGame : public HLF::Control {
    LLF_OBJECT(MiniGame, HLF::Control)
public:
    // Named "MiniGame", 800 x 600 at (0, 0), not renderable.
    MiniGame();
    // Stops listening to the main window, then Unload.
    ~MiniGame() override;
    LLF::WString Dump() const override { return u"MiniGame: Name: " + GetName() + u" Params: " + params_; }
    // States 1 (the won ending) and 3 (code 10); the others go to the state machine's base.
    void DoState() override;
    // The frame's buttons and the skip timer; anything else goes to the control.
    bool ReceiveMsg(const LLF::Message& msg) override;
    // Also remembers the request (GetRequestedState). The won and closing states are committed
    // (CommitState): once the game is won, nothing takes it back to play.
    bool SetState(int state, uint32_t delay = 0) override;
    bool CommitState(int state, uint32_t delay = 0) override;
    // The ending is under way: the won or closing state is requested or entered. Its buttons are
    // off then and their clicks change nothing.
    bool IsEnding() const;

    // Builds the frame, starts the skip timer and the music, enters state 0. False (one log line)
    // when the frame cannot be made. Games call it first and stop when it fails.
    virtual bool Load(const LLF::WString& params);
    // Removes and deletes every child, first child first.
    virtual void Unload();
    // Menu, map and restart buttons follow the flag; the skip button too, but only once its
    // timer is over.
    virtual void SetUiEnabled(bool enabled);
    // The restart button was clicked. Nothing here.
    virtual void OnRestartButton() {}

    const LLF::WString& GetParams() const { return params_; }
    // The id of the game's first-time tip, "MiniGame_" + the key of its texts ("barrels",
    // "cannonball", ...); empty before the game set its texts.
    LLF::WString GetTipId() const {
        return textKey_.empty() ? LLF::WString() : kMiniGameTipPrefix + textKey_;
    }
    HLF::Control* GetUiHolder() const { return holder_; }
    HLF::Control* GetTitleLabel() const { return title_; }
    HLF::Control* GetRulesLabel() const { return rules_; }
    HLF::Button* GetSkipButton() const { return skip_; }
    HLF::Button* GetMenuButton() const { return menu_; }
    HLF::Button* GetMapButton() const { return map_; }
    HLF::Button* GetRestartButton() const { return restart_; }
    // The 30 s fader of the skip button; null once it has run out.
    HLF::Modifier* GetSkipTimer() const { return skipTimer_; }
    bool IsListeningToWindow() const { return listening_; }
    // The state last requested: the current one once it has been entered.
    int GetRequestedState() const { return requested_; }
    // Moves made since the start or the last restart (games that count them).
    int GetMoves() const { return moves_; }
    HLF::Control* GetMovesLabel() const { return movesLabel_; }

    // One shipped board: its game, id and data.
    struct ShippedBoard {
        LLF::WString game, id, data;
    };
    // Every board of "scripts/game/minigame_boards.xml", in file order; empty (one log line) when
    // the file cannot be read.
    static std::vector<ShippedBoard> ShippedBoards();
    // The board data that flow data plays for the game (see Shipped boards): the data itself when
    // it holds a comma, else the shipped board of that id ("1" for empty data). Null, with one
    // log line, when the game has no such board.
    static std::optional<LLF::WString> BoardData(const LLF::WString& game, const LLF::WString& data);

    // Reads "W,H,tokens..." for a board of at most maxWidth x maxHeight. Null, with the log line
    // "Error: Mini game <game> data ... ", for a size outside 1..max or a token count other than
    // W x H.
    static std::optional<MiniGameBoard> ParseBoard(const LLF::WString& game, const LLF::WString& data,
                                                   int maxWidth, int maxHeight);
    // k x 90 degrees with k the whole part of 10 x Random() / 32767, reduced below 360.
    static float RandomQuarterTurn();

protected:
    // Title = game string "minigame_<game>_title", rules = "minigame_<game>_rules" (when withRules).
    void SetTexts(const LLF::WString& game, bool withRules);
    void ShowRestartButton();
    // Shows the move counter at 0.
    void ShowMoveCounter();
    // One more move (or back to 0), shown on the counter when it is visible.
    void CountMove();
    void ResetMoves();
    void ListenToWindow(bool listen);
    // True for a message the main window sent.
    static bool IsFromWindow(const LLF::Message& msg);
    static void PlaySoundIfAny(const LLF::WString& name);
    static LLF::WString GameString(const LLF::WString& key);
    // Adds a static image of that name and picture to the holder (null, with a log line, when the
    // picture is unknown).
    HLF::Control* AddPiece(const LLF::WString& name, const LLF::WString& image, LLF::PointF pos);

private:
    void ForgetFrame();

    LLF::WString params_;
    LLF::WString textKey_;
    HLF::Control* holder_ = nullptr;
    HLF::Control* title_ = nullptr;
    HLF::Control* rules_ = nullptr;
    HLF::Button* skip_ = nullptr;
    HLF::Button* menu_ = nullptr;
    HLF::Button* map_ = nullptr;
    HLF::Button* restart_ = nullptr;
    HLF::Modifier* skipTimer_ = nullptr;
    // The buttons' state last set by SetUiEnabled.
    bool uiEnabled_ = true;
    HLF::Control* movesLabel_ = nullptr;
    int moves_ = 0;
    bool listening_ = false;
    int requested_ = -1;
};

// "barrels", "cannonball", "treasurefall" (the cannon-ball game), "hidethetreasure", "knots",
// "puzzle" (case-sensitive); null for any other name. A name that matches one of them only when
// capitals are ignored is refused with "Error: Mini game name <name> is not known; names are
// case-sensitive.". The caller owns it.
std::unique_ptr<MiniGame> CreateMiniGame(const LLF::WString& name);

} // namespace RR

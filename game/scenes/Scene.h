#pragma once
// The base of every playable location: the hidden-object scene, the difference scene and the
// story scene. A scene is a control and a state machine; the top-level script creates it from a
// game-flow entry, names it "<episode>.<scene id>.<map name>", listens to it, calls SetFlowEntry
// and then Load(folder, false), and deletes it when the player has left it.
//
// Scene folder: "scene.xml" and the scene's pictures.
//   <game>
//     <vars> <var name="scenefolder" value="scenes/harbour/"/> </vars>
//     <scene>
//       <view> controls, created by the control factory and added to the scene in order </view>
//       <animations>
//         <anim target="id_7"> <emitter .../> <effect .../> </anim>
//       </animations>
//       <resources>
//         <object id="id_7" type="2" text="Key" dims="40,32"/>   (type: "background",
//                            "staticobj", "gold" (text = coins) or the weight of a findable one)
//       </resources>
//     </scene>
//     <assets> <SceneAssets> <image name=".." src="#scenefolder;.." cells="1" loops="1"/>
//              </SceneAssets> further lists... </assets>
//   </game>
// Every required element that is missing logs "Warning: Can't find "<path>" element in scene
// XML." (the root: "Warning: Can't find "game" game element in scene XML.").
//
// Loading. The scene has its own asset loader, which decodes the "assets" lists on its worker.
// Load(folder, true) waits for it and builds the tree before it returns. Load(folder, false)
// returns at once; the loader's progress becomes code 12, and when it ends the scene builds its
// tree and sends 10, or unloads itself and sends 11 (a list that failed to load, or a tree that
// could not be built). The loader's messages are delivered by the scene's Update and, while the
// scene is not yet in the control tree, by a hidden pump control ("SceneLoaderPump") the scene
// puts in the game layer for the time of the load, so a background load always reports.
// Load enters the loading state (0) at once; BuildObjectsTree requests the ready state (1)
// 250 ms later.
//
// Codes a scene sends to its listeners (SceneMsg): 1 state entered (the base DoState), 10 ready,
// 11 failed, 12 loading progress (param, dataPrimary - 1, dataSecondary and text of the loader's
// progress), 13 show the map, 14 show the main menu, 15 level complete.
//
// Input. The scene listens to the main window itself: mouse down, move and up reach
// HandleSceneInput with the controls under the point (in GetControlsAt's order: siblings from the
// topmost down, each control before its children; each one's HitTest passed, so pictures with
// "doAlphaPixelCheck" are hit only on their visible pixels), whether or not the scene is on
// screen. The base does nothing with them.
//
// Shared play. The hidden-object and difference scenes use the same pieces, parametrised by
// GetKindStates: tutorials (ShowTutorial), the in-game menu (OpenInGameMenu, then
// ShowInGameMenu when its state is entered), the level-complete bookkeeping and dialog
// (CompleteLevelBookkeeping, ShowLevelCompleteDialog), the leave sequence (StartLeave, then
// EnterLeaveState), the found marker (MarkFound) and the scene-name ribbon (ShowSceneRibbon).
//
// Transitions. A leave (the map, the main menu, the end after the level-complete dialog) and
// each step of the level's end (the mini-game, the level-complete state) are committed state
// requests: nothing the player does meanwhile replaces them. While one is under way the scene's
// buttons are off, and tips, the in-game menu, power-ups and hints are refused; a scene leaves
// once. A completion step that comes while a dialog is open waits and follows when play resumes.
//
// Saving: everything a scene keeps lives in the current profile under GetSavePath(),
// "save/scenes/Scene__<episode>__<scene>"; every kind writes "scene_progress" there.
//
// Threads: the main thread only; the asset loader's worker reports through messages.
#include "framework/animation/Modifiers.h"
#include "framework/assets/AssetsLoader.h"
#include "framework/core/Control.h"
#include "framework/core/XmlDocEx.h"
#include "game/shell/GameFlow.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace HLF {
class Player;
class Dialog;
class Emitter;
} // namespace HLF

namespace RR {

enum class SceneMsg {
    StateEntered = 1,
    Ready = 10,
    Failed = 11,
    Progress = 12,
    ShowMap = 13,
    ShowMenu = 14,
    LevelComplete = 15
};

enum SceneState {
    SCENE_STATE_LOADING = 0,
    SCENE_STATE_READY = 1,
};

// One object of the scene's resources list.
struct SceneObject {
    LLF::WString id;
    // "background", "staticobj", "gold", or the weight of a findable object.
    LLF::WString type;
    // The display name of a findable object; the coins of a "gold" one.
    LLF::WString text;
    LLF::Point dims{0, 0};
    // "_found_" is appended when the player finds the object.
    LLF::WString status;
    bool IsFound() const { return status.find(u"found") != LLF::WString::npos; }
};

// The states and texts in which the playable kinds differ.
struct SceneKindStates {
    int paused = 6;
    int tutorial = 5;
    int resume = 7;
    int map = 2;
    int mainMenu = 3;
    int inGameMenu = 4;
    int startMiniGame = 9;
    int levelComplete = 10;
    int levelComplete2 = 11;
    // Key of the first line of the level-complete statistics.
    LLF::WString firstStatKey = u"dialog_levelcomplete_stats_hintsused";
};

// What the level-complete dialog shows, beside the player's totals.
struct SceneLevelStats {
    int64_t counter = 0; // hints used, differences found
    int64_t fastestMs = 0;
    int64_t slowestMs = 0;
    int64_t levelMs = 0;
    int64_t goldEarned = 0;
    int64_t finds = 0; // the listed objects or the differences of the level
};

class Scene : public HLF::Control {
    LLF_OBJECT(Scene, HLF::Control)
public:
    // Loads a tutorial into a dialog made from the "gametutorialdlg" prototype; false when the
    // tutorial does not exist. Set by whoever registers that prototype.
    using TutorialLoader =
        std::function<bool(HLF::Control& dialog, const LLF::WString& file, const LLF::WString& id)>;

    // Not renderable, no hit clipping, listening to the main window.
    Scene();
    // Unload first.
    ~Scene() override;

    LLF::WString Dump() const override { return u"Scene: Name: " + GetName(); }
    // Delivers the loader's pending messages, then the control's update.
    void Update(uint32_t dt) override;
    // The base sends code 1 (StateMachine).
    void DoState() override;
    bool ReceiveMsg(const LLF::Message& msg) override;

    // Loads "scene.xml" from the folder and starts loading the scene's assets; with wait the
    // control tree is built before it returns, otherwise the scene reports code 10 (or 11) later.
    // False, with one log line, when the folder holds no usable scene.
    virtual bool Load(const LLF::WString& folder, bool wait);
    // Stops listening to the window, deletes the children, stops and clears the loader (its
    // pictures are released) and forgets the objects.
    virtual void Unload();
    // Copies the scene's game-flow entry; the script calls it before Load.
    virtual void SetFlowEntry(const GameSceneEntry& entry) { entry_ = entry; }
    const GameSceneEntry& GetFlowEntry() const { return entry_; }
    // Mouse down, move and up with the controls under the point (as GetHitControls). The base
    // does nothing and answers true.
    virtual bool HandleSceneInput(const std::vector<HLF::Control*>& hits, int code, LLF::PointF point);
    // The window is closing while the scene is shown: stop what runs and save the player's place
    // in the scene. The base saves nothing.
    virtual void OnGameClose() {}
    // Ends the level at once as if the player had won ("winlevel"); false for kinds without a
    // level to win (the base and stories).
    virtual bool CompleteLevel() { return false; }

    // Parts of the scene's name "<episode>.<scene id>.<map name>": before the first ".", between
    // the first and the second, after the last (a name without "." is all episode and map name).
    LLF::WString GetEpisodeId() const;
    LLF::WString GetSceneId() const;
    LLF::WString GetMapName() const;
    // "save/scenes/Scene__<episode>__<scene>".
    LLF::WString GetSavePath() const;

    // The elements of "scene.xml"; each logs its warning when missing.
    LLF::XmlElement* GetGameElement();
    LLF::XmlElement* GetSceneElement();
    LLF::XmlElement* GetViewElement();
    LLF::XmlElement* GetAnimationsElement();
    LLF::XmlElement* GetResourcesElement();
    LLF::XmlElement* GetAssetsElement();
    LLF::XmlElement* GetSceneAssetsElement();
    HLF::XmlDocEx& GetDocument() { return document_; }

    // Depth-first from start (null: the scene): start itself when its name contains part, then
    // the results of each child in child order.
    std::vector<HLF::Control*> FindControlsByNamePart(const LLF::WString& part,
                                                      HLF::Control* start = nullptr);
    // Depth-first over the children of start (null: the scene): a child whose name is name, else
    // its own descendants, before the next child. Start itself is never returned.
    HLF::Control* FindSceneControl(const LLF::WString& name, HLF::Control* start = nullptr) const;
    const std::vector<SceneObject>& GetObjects() const { return objects_; }
    std::vector<SceneObject*> GetObjectsWithText(const LLF::WString& text);
    SceneObject* GetObject(const LLF::WString& id);
    const SceneObject* GetObject(const LLF::WString& id) const;
    // GetControlsAt(point), in its order, keeping those whose HitTest passes for the point in the
    // control's own pixels (truncated).
    std::vector<HLF::Control*> GetHitControls(LLF::PointF point) const;
    bool DispatchSceneInput(int code, LLF::PointF point);
    // Builds the object list and the control tree from the document, then requests the ready
    // state 250 ms later. False when a required element is missing.
    virtual bool BuildObjectsTree();

    bool IsLoadingInBackground() const { return background_; }
    HLF::AssetsLoader& GetLoader() { return loader_; }
    // Delivers the loader's pending uploads and messages (main thread).
    void PumpLoader();

    // -- shared play of the hidden-object and difference scenes
    // Enables or disables the scene's own buttons (ApplyUiEnabled). They are live only in play:
    // while a dialog of the scene is open (HasOpenDialog) or a leave or a completion is under way
    // (IsTransitionUnderWay) they stay disabled whatever is asked.
    void SetUiEnabled(bool enabled);
    // The buttons' state last set by SetUiEnabled (true before the first call).
    bool IsUiEnabled() const { return uiEnabled_; }
    // Makes the kind's buttons follow the flag; the base has none.
    virtual void ApplyUiEnabled(bool /*enabled*/) {}
    // A tip, the in-game menu or the level-complete dialog is open; the kinds add their own.
    virtual bool HasOpenDialog() const;
    // Saves the scene's progress under GetSavePath(); the base saves nothing.
    virtual void SaveProgress() {}
    // The flow entry's mini-game: made by name, loaded with the entry's data after the music
    // stops, the scene its listener, added as a child. False when the entry names none, the name
    // is unknown ("Error: Can't find mini game with name " + name) or it fails to load: the level
    // then completes without it.
    virtual bool StartMiniGame();
    virtual bool IsMiniGameRunning() const { return miniGame_ != nullptr; }
    bool IsMiniGameWon() const { return miniGameWon_; }
    // The in-game menu closed while the mini-game runs: it takes input again.
    virtual void ResumeMiniGame();
    // The mini-game was won (after the won flag is set and the scene's music is back).
    virtual void OnMiniGameWon() {}
    // The map button of the scene or of its mini-game.
    virtual void LeaveToMap() { StartLeave(true); }
    // Changes the player's gold by amount (never below 0 nor past the largest int32) and, when it
    // changed, counts the kind's gold label up or down to it over one second (SetGoldLabel, then
    // OnGoldCounted). Returns the gold before and after; both 0 without a game script.
    std::pair<int32_t, int32_t> ChangeGold(int32_t amount);
    // The kind's gold label shows text.
    virtual void SetGoldLabel(const LLF::WString& /*text*/) {}
    // The gold label finished counting.
    virtual void OnGoldCounted() {}
    // A click that found nothing, at levelTime: a red cross at the point for kWrongClickCrossMs
    // ("WrongClickCross"), a puff of the particle system puff there from the second wrong click
    // within a second on, the "wrong_move" sound, and on the fourth in a row the penalty:
    // "black_control" covers the screen at once and brightens over three seconds, hiding itself
    // at the end, with the seconds left counting down over it ("PenaltyCountdown"), and the
    // "WrongClicks" tip is asked for.
    void OnWrongClick(LLF::PointF point, uint32_t levelTime, const LLF::WString& puff);
    uint32_t GetWrongClickStreak() const { return wrongStreak_; }
    virtual SceneKindStates GetKindStates() const { return {}; }
    virtual SceneLevelStats GetLevelStats() const { return {}; }

    // -- the level's statistics, shared by the kinds and kept in their saves
    // The fastest search before any find.
    static constexpr uint32_t kUntouchedFastest = 0xFFFFFFFFu;
    int32_t GetGoldEarned() const { return goldEarned_; }
    uint32_t GetFastestSearch() const { return fastestSearch_; }
    uint32_t GetSlowestSearch() const { return slowestSearch_; }
    uint32_t GetLevelTime() const { return levelTime_; }

    // -- the hint button's recharge
    static constexpr uint32_t kHintRechargeMs = 50000;
    // The recharge of the current player: kHintRechargeMs, a third of it in relaxed mode.
    static uint32_t HintRechargeMs();
    bool IsHintRecharging() const { return hintTimer_ != nullptr; }
    // The recharge is over: the button is enabled again, with the kind's sparkle particles
    // (HintRechargedParticles) beside it, the "hint_recharged" sound and the "HintUse" tip.
    virtual void OnHintRecharged();

    // Shows the tutorial unless it was seen, tips are off and it may be skipped, or a transition
    // is under way (it is not marked seen then). While a dialog of the scene is open
    // (HasOpenDialog) the tip waits in line and opens when the last dialog has closed
    // (ShowPendingTip). While a mini-game runs only the power-up tips and the mini-game's own
    // ("MiniGame_" ids) show; the mini-game is paused under the tip. True when the dialog was
    // opened now.
    virtual bool ShowTutorial(const LLF::WString& id);
    // Opens the first waiting tip that can still be shown; true when one opened. Called when a
    // dialog of the scene has closed.
    bool ShowPendingTip();
    const std::vector<LLF::WString>& GetPendingTips() const { return pendingTips_; }

    // -- the player's choices
    // Relaxed mode, the current player's "relaxed" setting ("save/player/settings"): quick wrong
    // clicks bring no penalty and the hint recharges in a third of the time.
    static bool IsRelaxedMode();
    // A scene the player had finished is played again: it starts with a new list and new coins,
    // keeps nothing of the replay when left, and at its end keeps the better of the saved and the
    // new statistics; its saved completion never changes. Known once the tree is built.
    bool IsReplay() const { return replay_; }
    // The menu button: the kind disabled its buttons; the paused state is set at once and the
    // in-game menu state requested. Nothing while a transition is under way.
    virtual void OpenInGameMenu();
    // Entering the in-game menu state: the dialog "InGameMenuDlg" opens. Besides resuming
    // ("OkButton") and leaving ("MapBtn", "MainMenuBtn") it offers "OptionsBtn", which opens the
    // game's options dialog ("optionsdlg" of "scripts/dialogs/dlg_options.xml") over the menu,
    // and "HelpBtn", which closes the menu and shows GetHelpTips again, seen or not, even with
    // tips switched off.
    virtual void ShowInGameMenu();
    // The tips that explain what is on screen now: the running mini-game's own, else the kind's.
    // The base: the mini-game's tip or nothing.
    virtual std::vector<LLF::WString> GetHelpTips() const;
    // Entering the level-complete state: the scene is recorded complete, the dialog opens, the
    // power-up tutorials are requested and the progress saved.
    virtual void CompleteLevelBookkeeping();
    // The statistics, then the reward: the rating stars land one after the other and the gold
    // found here counts up (see "scripts/dialogs/dlg_levelcomplete.xml").
    virtual void ShowLevelCompleteDialog();
    // 1 to 3 stars by the mean time one find took (level time / finds): up to 20 s three, up to
    // 45 s two, else one.
    static int StarRating(const SceneLevelStats& stats);
    // -- transitions: one leave per scene, each completion once, none of them lost
    // The fade to white, then the map (or main-menu) state 500 ms later, committed (see
    // HLF::StateMachine::CommitState): the buttons go off, OnLeaveStarted runs and the music fades
    // out. False, and nothing happens, while a leave or a completion is under way.
    virtual bool StartLeave(bool toMap);
    // The kind stops what runs at the start of a leave (power-ups); nothing here.
    virtual void OnLeaveStarted() {}
    // A step of the level's end (the kind's start-mini-game or level-complete state): entered
    // delay ms later, committed, with the buttons off. Asked for while the scene cannot complete
    // (CanCompleteNow), it waits, and the scene's Update asks for it again as soon as it can, so
    // a menu, a tip or a power-up opened meanwhile delays it but never loses it. Each step is
    // entered once: a step asked for again, or one before a step already asked for (the mini-game
    // after the level-complete state), is ignored.
    void RequestCompletion(int state, uint32_t delay);
    // A completion step waits to be committed.
    bool IsCompletionWaiting() const { return completionDue_.has_value(); }
    // A leave has started (it is never taken back).
    bool IsLeaving() const { return leaving_; }
    // A leave has started or a committed request (a completion step) waits to be entered.
    bool IsTransitionUnderWay() const { return leaving_ || IsStateCommitted(); }
    // No transition is under way, no dialog is open, and the scene is neither paused, in its
    // in-game menu nor in a tip.
    virtual bool CanCompleteNow() const;
    // Entering the map or main-menu state: save and send 13 or 14.
    virtual void EnterLeaveState(bool toMap);
    // Entering the second level-complete state: send 15.
    virtual void EnterLevelCompleteEnd();
    // Entering the ready state: the scene's music unless everything is found already.
    virtual void EnterReadyState(bool allFound);
    // Appends "_found_" to the object and starts the found effect on its control; false (and a
    // warning) when the control does not exist.
    virtual bool MarkFound(const LLF::WString& id, const LLF::WString& effectFile,
                           const LLF::WString& effectName, bool bringToFront);
    // On the first visit (no "scene_progress" saved): the ribbon with the map name and the
    // scene's number in its episode.
    virtual bool ShowSceneRibbon();
    // "0,0,<inner>,<outer>": the ring a found particle burst starts in.
    static LLF::WString FoundRingRegion(float inner, float outer);
    // A particle system of "scripts/psystems.xml", or null (with one log line).
    static std::unique_ptr<HLF::Emitter> MakeParticles(const LLF::WString& name);
    // Plays the sound when the sound system knows it.
    static void PlaySoundIfAny(const LLF::WString& name);
    // A fader of that type, duration and start delay, not started.
    static std::unique_ptr<HLF::Fader> MakeFader(HLF::FadeType type, uint32_t ms, uint32_t delay = 0);
    // The next frame's time is not counted (after work that made this frame slow).
    static void SkipNextFrame();
    // A level time as minutes ":" two-digit seconds.
    static LLF::WString FormatLevelTime(uint32_t ms);

    // -- feedback to the player (pictures and layouts of SceneFeedback.h)
    static constexpr uint32_t kHintPointerMs = 3000;
    static constexpr uint32_t kWrongClickCrossMs = 600;
    static constexpr uint32_t kPenaltyMs = 3100;
    static constexpr uint32_t kCelebrationMs = 1500;
    // Where the scene-cleared banner and the penalty's countdown are centred.
    virtual LLF::PointF GetPlayAreaCentre() const { return {400, 300}; }
    // A gold ring closing in on the spot `centre` (in the coordinates of `object`'s parent) of an
    // object of size `dims`, pulsing there and gone after kHintPointerMs; "HintPointer" on
    // "id_frontplane" (the scene without one), replacing an earlier one.
    void ShowHintPointer(const HLF::Control& object, LLF::PointF centre, LLF::Point dims);
    // After the last find: "SceneCleared", the banner with sparkles for kCelebrationMs and the
    // "scene_cleared" sound, once for the scene's life; the kind's completion delay runs
    // meanwhile.
    void CelebrateSceneCleared();
    bool HasCelebrated() const { return celebrated_; }
    // The ring over the hint button showing the recharge (null without a hint button).
    HLF::Control* GetHintChargeRing() const;

    HLF::Dialog* GetInGameMenu() const { return menu_; }
    // The options dialog opened from the in-game menu (null when closed).
    HLF::Dialog* GetMenuOptions() const { return menuOptions_; }
    HLF::Dialog* GetLevelCompleteDialog() const { return levelDialog_; }

    static void SetTutorialLoader(TutorialLoader loader);

protected:
    // Handlers of the shared dialogs; true when the message was theirs.
    bool ReceiveSharedDialogMsg(const LLF::Message& msg);
    // A full-screen fade to white over 500 ms, decelerating.
    void AddLeaveFade();
    void SendSceneMsg(SceneMsg code, int param = 0, int dataPrimary = 0, int dataSecondary = 0,
                      const LLF::WString& text = {});

    GameSceneEntry entry_;
    // The running mini-game (a child) and whether it was won; the kinds save the flag.
    HLF::Control* miniGame_ = nullptr;
    bool miniGameWon_ = false;
    // The gold label's counting and the gold it counts from.
    HLF::Modifier* coinCounter_ = nullptr;
    int32_t goldBeforeChange_ = 0;
    // The wrong-click penalty's overlay "black_control" (added by AddPenaltyOverlay, hidden), the
    // level time of the last wrong click and the clicks in a row since the first of the streak.
    HLF::Control* black_ = nullptr;
    uint32_t lastWrongClickTime_ = 0;
    uint32_t wrongStreak_ = 0;
    void AddPenaltyOverlay();

    // While the scene is in play: the level time grows by dt, `timeLabel` shows it and the
    // player's game time grows with it.
    void CountLevelTime(uint32_t dt, HLF::Control* timeLabel);
    // A find: the level time since the last find (or the start) counts for the fastest and the
    // slowest search.
    void NoteFind();
    // The gold earned in this scene changes by amount, never below 0.
    void AddGoldEarned(int32_t amount);
    // Reads (after the kind's own counter, `counterKey` into `counter`) the statistics saved under
    // path; the search time of the next find counts from the saved level time.
    void ReadLevelStats(const HLF::Player& profile, const LLF::WString& path, const LLF::WString& counterKey,
                        int32_t& counter);
    // In a replay only at the level's end, and each value only when it beats the saved one (the
    // counter when lower with counterLowerIsBetter, else when higher).
    void WriteLevelStats(HLF::Player& profile, const LLF::WString& path, const LLF::WString& counterKey,
                         int32_t counter, bool counterLowerIsBetter = true) const;
    SceneLevelStats MakeLevelStats(int32_t counter, int64_t finds) const;
    uint32_t levelTime_ = 0;

    // Disables the hint button, which stays in sight, and fills the ring over it over
    // kHintRechargeMs (a recharge under way starts again); nothing without a button.
    void StartHintRecharge();
    // The end of the recharge; true when the message was the recharge's.
    bool ReceiveHintTimerMsg(const LLF::Message& msg);
    // The particle system of "scripts/psystems.xml" shown when the hint is ready again.
    virtual LLF::WString HintRechargedParticles() const { return {}; }
    // The kind's hint button (set when its interface is built) and its recharge fader.
    HLF::Control* hintButton_ = nullptr;
    HLF::Modifier* hintTimer_ = nullptr;

    // The level-complete bookkeeping has run (the statistics are final).
    bool levelCompleted_ = false;

private:
    // The recharge's progress p (0..1) on the hint button's ring; hidden at 1.
    void ShowHintCharge(float p);
    // The seconds left of the penalty over its overlay.
    void ShowPenaltyCountdown();
    bool celebrated_ = false;
    int32_t goldEarned_ = 0;
    uint32_t fastestSearch_ = kUntouchedFastest;
    uint32_t slowestSearch_ = 0;
    uint32_t lastFindTime_ = 0;

    // The mini-game's messages: won (10), leave to the map (11), open the menu (12).
    bool ReceiveMiniGameMsg(const LLF::Message& msg);
    // The gold label's counting; true when the message was its.
    bool ReceiveGoldCounterMsg(const LLF::Message& msg);
    friend class SceneLoaderPump;
    void StartPump();
    void StopPump();
    void OnLoaderMessage(const LLF::Message& msg, bool& handled);
    LLF::XmlElement* FindRequired(const char16_t* path);

    HLF::AssetsLoader loader_;
    bool background_ = false;
    bool listeningToWindow_ = false;
    HLF::XmlDocEx document_;
    LLF::WString folder_;
    std::vector<SceneObject> objects_;
    HLF::Control* pump_ = nullptr;
    HLF::Dialog* menu_ = nullptr;
    HLF::Dialog* levelDialog_ = nullptr;
    HLF::Control* tutorial_ = nullptr;

    // Leaves: after this nothing but the leave's state is entered. The buttons' last state.
    bool leaving_ = false;
    bool uiEnabled_ = true;
    // The fade, the committed state and the music of a leave (the map, the main menu, the end of
    // the level); false when one is under way already.
    bool BeginExit(int state);
    // Completion steps: the one waiting, and the rank (1 start mini-game, 2 level complete) of the
    // last one asked for.
    struct CompletionStep {
        int state;
        uint32_t delay;
    };
    std::optional<CompletionStep> completionDue_;
    int completionRank_ = 0;
    int CompletionRank(int state) const;
    void CommitDueCompletion();
    std::vector<LLF::WString> pendingTips_;
    // Tips asked for again from the in-game menu's Help: shown whether seen or not.
    std::vector<LLF::WString> helpTips_;
    HLF::Dialog* menuOptions_ = nullptr;
    bool replay_ = false;
    // The end of the level once its dialog and every tip are closed (once: a leave).
    void FinishLevel();
    // The in-game menu's Options and Help buttons; false for any other.
    bool OnInGameMenuButton(const LLF::WString& name);
};

} // namespace RR

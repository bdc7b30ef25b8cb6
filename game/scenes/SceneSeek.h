#pragma once
// The hidden-object scene: a painted picture in which the player finds the objects named in a
// list of up to ten entries. The script makes one for every game-flow entry of type "seek".
//
// Objects (the "type" of the scene's resources): "background" and "staticobj" are scenery and
// never found; "gold" is a hidden coin worth its text; anything else is findable, and its type
// read as a decimal number is its value weight (0 when not a number). Objects sharing a text form
// one entry of the list ("Feather(3)"); in silhouette mode an entry holds only the first of them.
//
// A click (mouse up of any button, inside the playing area 12..603 x 12..588, in the ready state,
// while neither the penalty overlay nor a mini-game is shown) walks the controls under the point,
// topmost first, on their visible pixels only: scenery, found objects and findable objects that
// are not in the list are passed over. A coin pays its worth; a listed object pays
// trunc(weight x 7.5) gold, leaves the list and times the search. A click that finds nothing is
// wrong; the fourth wrong click in a row, each within a second of the previous one, blacks the
// screen out for three seconds. The hint button recharges over 50 s and points out one unfound
// object with a ring closing in on it; a ring over the button fills while it recharges. A wrong
// click shows a red cross at the pointer. The last find shows the "Scene cleared" banner while
// the mini-game state follows 1.5 s later (level complete when the entry names none or it cannot
// be made). The top ribbon shows the map name and the scene's number in its episode.
//
// Layout: "scripts/game/sceneseek_ui.xml", section "game", control "SceneSeek_UIHolder" (the
// names the scene looks up are listed there). A missing control only loses its feature.
//
// Saved under GetSavePath(): "searchList" (the ids of the list, comma-separated), each object's
// non-empty status by id, "stats_hintsUsed", "stats_fastestSearch" (-1 when untouched),
// "stats_slowestSearch", "stats_goldEarned", "stats_levelTime" and "scene_progress" (percent of
// the list, plus the mini-game when the entry names one). A saved id the scene no longer has is
// dropped with a warning. Leaving for the map or the menu, level complete and closing the game
// save; coming back restores the list, the found objects (hidden, without effects) and the
// counters, and the hint recharges from the start again.
//
// Power-ups. The power-ups button (enabled with the scene's buttons) opens "PowerupsDlg" of
// "scripts/dialogs/dlg_powerups.xml" with one "PowerupItem" per owned kind, four a row in two
// rows; choosing one spends it and starts it. With nothing owned the dialog says so, and its
// "StoreButton" swaps it for the travel store ("TravelStoreDlg" of
// "scripts/dialogs/dlg_gamestore.xml"), a dialog of the scene until it closes. One power-up is active at a
// time:
//   beeper   - follows the cursor; its cell and sound rise as the cursor nears a random unfound
//              listed object (within 100, 50, 15 px of its centre);
//   compass  - follows the cursor; the needle points at a random unfound listed object;
//   magnet   - follows the cursor; for 10 s from the first move inside the play area it pulls the
//              hidden coins within 50 px (100 px at level 2) and pays them;
//   hintquake - shakes the picture and finds up to three listed objects over 1.55 s;
//   lightray - lights the first unfound object (two at level 2) for 2.25 s;
//   darkhelp - rings up to four unfound objects and finds them one after the other.
// A beeper, compass or magnet that ends before it did anything (beeper never within 100 px,
// compass never in the play area, magnet countdown never started) is given back. A click on a
// listed object, another power-up and leaving the scene end the active one; unloading the scene
// removes its pictures and timers.
//
// Modes (the flow entry's "mode" words): "silhouette" shows black outlines of the objects in the
// picture boxes instead of names; "spotlight" darkens the picture except around the cursor;
// "blackandwhite" turns the scene's pictures and particle colours grey.
#include "game/scenes/Scene.h"
#include "game/shell/GameStore.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace LLF {
class Image;
}

namespace HLF {
class Modifier;
class Emitter;
} // namespace HLF

namespace RR {

enum SceneSeekState {
    SCENESEEK_STATE_SHOWMAP = 2,
    SCENESEEK_STATE_SHOWMAINMENU = 3,
    SCENESEEK_STATE_INGAMEMENU = 4,
    SCENESEEK_STATE_TUTORIAL = 5,
    SCENESEEK_STATE_PAUSED = 6,
    SCENESEEK_STATE_RESUME = 7,
    SCENESEEK_STATE_CLOSEPOWERUPSDLG = 8,
    SCENESEEK_STATE_STARTMINIGAME = 9,
    SCENESEEK_STATE_LEVELCOMPLETE = 10,
    SCENESEEK_STATE_LEVELCOMPLETE2 = 11,
};

// One entry of the list: the display name shared by its objects and their ids.
struct SearchGroup {
    LLF::WString text;
    std::vector<LLF::WString> ids;
};

class SceneSeek : public Scene {
    LLF_OBJECT(SceneSeek, Scene)
public:
    static constexpr size_t kMaxGroups = 10;

    SceneSeek() = default;
    ~SceneSeek() override;

    LLF::WString Dump() const override { return u"SceneSeek: Name: " + GetName(); }
    // Level time, the time label and the player's game time in the ready state, then the base.
    void Update(uint32_t dt) override;
    void DoState() override;
    bool Load(const LLF::WString& folder, bool wait) override;
    // Forgets the UI, the hint and its particles, then the base.
    void Unload() override;
    bool HandleSceneInput(const std::vector<HLF::Control*>& hits, int code, LLF::PointF point) override;
    // The base tree, the penalty overlay "black_control", the UI, the saved progress (or a new
    // list) and the hint recharge. False when the base fails or the progress cannot be restored.
    bool BuildObjectsTree() override;
    bool ReceiveMsg(const LLF::Message& msg) override;
    void OnGameClose() override;
    // Every listed object found at once, then the level-complete state.
    bool CompleteLevel() override;
    SceneKindStates GetKindStates() const override { return {}; }
    SceneLevelStats GetLevelStats() const override;
    // The middle of the picture inside the frame.
    LLF::PointF GetPlayAreaCentre() const override { return {307, 300}; }

    // Writes the saved values and saves the player's profile.
    void SaveProgress() override;
    // Ends the active power-up: its pictures and timer go, the cursor sounds stop, and an item
    // that did nothing yet is given back. A light ray keeps shining until its timer ends.
    virtual void EndPowerup();
    // Restores the list, the found objects and the counters; true also when nothing was saved.
    virtual bool LoadProgress();
    using Scene::MarkFound;
    // Marks the object found and hides its control: at once when instant, else with the found
    // effect (and, unless quiet, its particles). Unless quiet the list entry is refreshed.
    virtual void MarkFound(const LLF::WString& id, bool instant, bool quiet);
    // The entry of the group holding id: its text with the count left, dimmed when done; then the
    // tips and, when everything is found, the mini-game state 1.5 s later.
    virtual void UpdateListEntry(const LLF::WString& id, bool instant);
    // Changes the player's gold (never below 0) with the counting label and coin particles (also
    // at point when burst).
    virtual void AddCoins(int32_t amount, bool burst, LLF::PointF point);
    virtual void RefreshGoldLabel();
    // The menu, map, hint (unless recharging) and power-ups (while any is owned) buttons.
    void ApplyUiEnabled(bool enabled) override;
    // The base's dialogs and the power-ups dialog.
    bool HasOpenDialog() const override;
    // Ends the active power-up, a shining light ray too.
    void OnLeaveStarted() override;
    void ShowLevelCompleteDialog() override { Scene::ShowLevelCompleteDialog(); }
    // Points out one unfound listed object and starts the recharge again.
    virtual void UseHint();
    bool ShowTutorial(const LLF::WString& id) override { return Scene::ShowTutorial(id); }
    LLF::WString HintRechargedParticles() const override { return u"SeekSceneHintRecharged"; }
    // Every id of every group found (true for an empty list).
    virtual bool IsEverythingFound() const;
    void OpenInGameMenu() override;
    // The scene's first tips (the mini-game's while it runs).
    std::vector<LLF::WString> GetHelpTips() const override;
    // The level completes.
    void OnMiniGameWon() override;
    // A new list of up to ten groups from the findable objects, in random order.
    virtual void BuildSearchList();
    virtual bool IsInSearchList(const LLF::WString& id) const;

    // -- modes
    // "sceneseek_spotlight" on "id_frontplane", scaled x3.125; mouse moves centre it on the cursor.
    virtual void CreateSpotlight();
    // Shows the picture boxes instead of the names, each with the silhouette of its group's first
    // object.
    virtual void ShowSilhouettes();
    // Turns the "id_" pictures, the "AnimationAssets" pictures and the emitter colours of the
    // animations grey.
    virtual void MakeGreyscale();
    // Gives the box the silhouette of the control's picture, scaled to fit and centred on the
    // box's longer side. The scene keeps the silhouette alive.
    virtual void FitSilhouette(HLF::Control* objectControl, HLF::Control* box);
    // A copy with every pixel black; when the copy's highest alpha m is below 255 every pixel
    // with some alpha gets 255 - m more. Null for null.
    virtual std::unique_ptr<LLF::Image> MakeSilhouetteImage(const LLF::Image* image) const;

    // -- power-ups
    // Opens the dialog of the owned items (nothing when none is owned or it is open).
    virtual void OpenPowerupsDialog();
    // The power-ups dialog's "StoreButton": the dialog closes and the travel store opens.
    virtual void OpenStoreFromPowerups();
    // Spends one of the item and starts it (the previous one ends first). An id the catalogue
    // does not have, a type it cannot run, or an item not owned changes nothing (logged).
    virtual void ActivatePowerup(const LLF::WString& itemId);
    // The owned total on the power-ups label; the button is enabled while it is above 0.
    virtual void RefreshPowerupsButton();
    // The cursor (or, for the timed power-ups, each frame) at `point`.
    virtual void TrackPowerup(LLF::PointF point);
    // A random unfound listed id; empty when there is none.
    virtual LLF::WString PickPowerupTarget();
    // The unfound listed ids in random order.
    virtual std::vector<LLF::WString> GetUnfoundIds();

    // The beeper's level for a distance to its target (3 within 15 px, 2 within 50, 1 within
    // 100, else 0) and the sound of each level.
    static int BeeperLevel(float distance);
    static const char16_t* BeeperSound(int level);
    static constexpr float kPlayRight = 603;
    static constexpr float kPlayBottom = 588;

    // -- state for the tests and the power-ups
    // The catalogue the power-ups are read from ("scripts/game/gamestore.xml").
    void SetStoreFile(const LLF::WString& path) { storeFile_ = path; }
    // The active power-up's catalogue record; null when none is active.
    const StoreItem* GetActivePowerup() const { return powerupActive_ ? &activeItem_ : nullptr; }
    HLF::Control* GetPowerupImage() const { return powerupImage_; }
    const LLF::WString& GetPowerupTarget() const { return powerupTarget_; }
    bool IsPowerupUsed() const { return powerupUsed_; }
    HLF::Control* GetPowerupsDialog() const { return powerupsDialog_; }
    HLF::Control* GetStoreDialog() const { return storeDialog_; }
    HLF::Control* GetSpotlight() const { return spotlight_; }
    const std::vector<SearchGroup>& GetSearchList() const { return searchList_; }
    int32_t GetHintsUsed() const { return hintsUsed_; }
    bool IsSilhouetteMode() const;
    // "sceneseek_ui_itemname_" + two digits of the 1-based index ("01" .. "09", "10").
    static LLF::WString ItemControlName(size_t index);
    // An object's line in the list: its name in the player's language (the string "object_" +
    // the name in lower case; the name itself when there is none), with the count left when more
    // than one: "Feather(3)".
    static LLF::WString ListEntryText(const LLF::WString& name, size_t left);
    // The label or box of group `index` (0-based); null when the layout has none.
    HLF::Control* GetListEntryControl(size_t index) const;
    // A control of the UI by name (depth-first under the holder); null when missing.
    HLF::Control* GetUiControl(const LLF::WString& name) const;

private:
    // Ends the power-up; with force also a shining light ray (the scene is going away).
    void FinishPowerup(bool force);
    bool OnPowerupTimerMsg(const LLF::Message& msg);
    // Adds a picture named `name` on "id_frontplane" (the scene without one).
    HLF::Control* AddPowerupPicture(std::unique_ptr<HLF::Control> picture);
    // Finds, pays and sounds an object as a click on it would (hint quake, dark-help).
    void PowerupFind(const LLF::WString& id);
    void ForgetPowerupTimer();
    void AddCoinParticles(HLF::Control* parent, int32_t difference, const LLF::PointF* at);
    void SetGoldLabel(const LLF::WString& text) override;
    void OnGoldCounted() override { RefreshGoldLabel(); }
    HLF::Control* FindGroupControl(size_t index) const;
    int FindGroup(const LLF::WString& id) const;
    // A particle system of "scripts/psystems.xml"; null (and a log line) when it is missing.

    int32_t hintsUsed_ = 0;
    HLF::Control* hintParticles_ = nullptr;
    bool goalShown_ = false;
    std::vector<SearchGroup> searchList_;
    LLF::WString mode_;

    HLF::Control* ui_ = nullptr;
    HLF::Control* mapButton_ = nullptr;
    HLF::Control* menuButton_ = nullptr;
    HLF::Control* powerupsButton_ = nullptr;
    HLF::Control* powerupsDialog_ = nullptr;
    HLF::Control* storeDialog_ = nullptr;
    HLF::Control* spotlight_ = nullptr;
    // Silhouettes shown by the list boxes, and the boxes that show them.
    std::vector<std::unique_ptr<LLF::Image>> silhouettes_;
    std::vector<HLF::Control*> silhouetteBoxes_;

    // The active power-up.
    LLF::WString storeFile_ = u"scripts/game/gamestore.xml";
    bool powerupActive_ = false;
    StoreItem activeItem_;
    int powerupLevel_ = 1;
    HLF::Control* powerupImage_ = nullptr;
    HLF::Modifier* powerupTimer_ = nullptr;
    HLF::Control* powerupTimerOwner_ = nullptr;
    LLF::WString powerupTarget_;
    bool powerupUsed_ = true;
    float powerupProgress_ = 0;
    int quakeFinds_ = 0;
    std::vector<LLF::WString> darkHelpIds_;
    size_t darkHelpCollected_ = 0;
};

} // namespace RR

#pragma once
// The game's front end in one control: the loading screen with its progress bar, the main menu
// (sky, clouds, gold ship, a top and a bottom panel carrying the menu buttons) and the map of the
// current episode (one marker per scene, the gold and completion labels, the travel-store and
// main-menu buttons, drifting silhouettes, the zoom into a scene).
//
// States ("RRMainMenu::DoState() - <name>" is logged on entry):
//   0 MM_STATE_INIT            loads the game's asset groups on the loader's thread, showing
//                              "splash/reefrunner_logo.jpg" and a progress bar
//   1 the menu                 (the panels are in; the base menu answers its buttons)
//   2 quitting                 the screen fades to black, then code 0 to the listener
//   3 RRMM_STATE_LOADINGCOMPLETE  builds the menu screen and fades the logo out; back to 0 until
//                              the panels are in, then 1
//   4 RRMM_STATE_SHOWMAP       builds and shows the map; 5 after 500 ms
//   5 RRMM_STATE_MAP           the map is usable
//   6 RRMM_STATE_SHOWMENU      back from the map to the menu; 1 after 500 ms
//   7 RRMM_STATE_STARTSCENE    a marker was clicked: zoom, code 10 (scene id) to the listener
//   8 RRMM_STATE_SHOWSCENE     the zoom is over: code 11 (scene id)
// A marker click (7), the map's main-menu button (6) and the map after a story (4) are committed
// requests (HLF::StateMachine::CommitState): while one waits the map's buttons answer nothing, so
// a second click never replaces it. The ending's way back to the menu is committed on the script.
//
// The end of the game: after the ending story (the storyline of "GAMEDONE") the congratulations
// dialog shows the player's statistics and the credits, then the main menu comes back with the
// progress kept. Play then asks "Start a new voyage?" first: only Yes starts over; No opens the map
// of the last episode with every scene finished (GamePlayer::GetMapEpisode), scenes replayable.
//
// Files: "scripts/map/map.xml" (section "game", control "map_background" with a child
// "map_ribbon"), "scripts/map/map_bottompanel.xml" ("map_bottompanel": "button_travelstore",
// "button_mainmenu", "label_goldcoins_value", "label_gameprogress_value"),
// "scripts/map/map_scene.xml" ("map_scene": "label_scenename", "label_sceneprogress",
// "image_sceneback", "button_scene"; "image_lock" when there), "scripts/dialogs/dlg_gamestore.xml"
// ("TravelStoreDlg"), "scripts/dialogs/dlg_ending.xml" ("EndingDlg": "StatsLabel"), the question
// "game/newvoyage/messagedlg" of "scripts/dialogs/dlg_message.xml", "scripts/game/gamestore.xml",
// effects of "scripts/effects.xml".
//
// A failed asset (loader code 2) is logged and the menu goes on with what loaded. An episode
// start story that cannot be shown (its scene cannot be made, or it fails to load, code 11) is
// skipped with one log line and the game goes on as after it. A marker click while no player is
// selected starts nothing.
//
// Threads: the main thread only; the loader's messages arrive on it.
#include "framework/assets/AssetsLoader.h"
#include "framework/menus/MainMenu.h"

#include <vector>

namespace HLF {
class Button;
class Effect;
class Label;
class Modifier;
class Progress;
class StaticImage;
enum class FadeType;
} // namespace HLF

namespace RR {

class ReefRunnerScript;
class Scene;

enum RRMainMenuState {
    MM_STATE_INIT = 0,
    MM_STATE_MENU = 1,
    MM_STATE_QUITTING = 2,
    RRMM_STATE_LOADINGCOMPLETE = 3,
    RRMM_STATE_SHOWMAP = 4,
    RRMM_STATE_MAP = 5,
    RRMM_STATE_SHOWMENU = 6,
    RRMM_STATE_STARTSCENE = 7,
    RRMM_STATE_SHOWSCENE = 8
};

// Codes sent to the listener (the script).
enum class MainMenuMsg { Quit = 0, StartScene = 10, ZoomOver = 11 };

class RRMainMenu : public HLF::MainMenu {
    LLF_OBJECT(RRMainMenu, HLF::MainMenu)
public:
    // The script is the listener; it gives the player, the game flow and the music.
    explicit RRMainMenu(ReefRunnerScript* script = nullptr);
    ~RRMainMenu() override;

    LLF::WString Dump() const override { return u"RRMainMenu: Name: " + GetName(); }
    std::unique_ptr<HLF::Control> CreateDefault() const override { return std::make_unique<RRMainMenu>(); }
    void DoState() override;
    // Delivers the loader's messages, then the control's update.
    void Update(uint32_t dt) override;
    // Map, story, base menu, loading, in this order; else accepted.
    bool ReceiveMsg(const LLF::Message& msg) override;
    // Reloads the player, hides the menu, then the episode's start story, or once the game is
    // finished the question "Start a new voyage?", or the map.
    bool OnPlay() override;
    // Fades to black, fades the music out and goes to state 2.
    void OnQuitClicked() override;
    // The buttons and the welcome line are usable only while the menu panels are shown (from
    // ShowMenuPanels to HideMenuPanels) and no dialog of the menu is open.
    void EnableMenu(bool enable) override;
    // Also the map's ribbon and bottom panel; the markers take the new language when the map is
    // built again, which it is each time it shows.
    void OnLanguageChanged() override;

    virtual void ShowMapPanels(bool show, uint32_t delay);
    virtual void FadeClouds(HLF::FadeType type, uint32_t ms, uint32_t delay);
    virtual void FadeShip(HLF::FadeType type, uint32_t ms, uint32_t delay);
    // The markers' show or hide effects, 200 ms apart starting at firstDelay.
    virtual void ShowMapScenes(bool show, uint32_t firstDelay);
    // A random silhouette fades in and out at a random place, starting after delay.
    virtual void StartShadowAnimations(uint32_t delay);
    virtual void ShowMenuPanels(uint32_t delay);
    virtual void HideMenuPanels(uint32_t delay);
    // Shows the current episode's start story when there is one not yet shown; true when it runs,
    // and also when it cannot be shown: then it is skipped with a warning line and the game goes
    // on as after the story (the map, or for the ending the congratulations), and counts as shown.
    // False when no story is due.
    virtual bool StartEpisodeStory();
    // Makes one marker per visible scene of the current episode and fills the bottom labels. A
    // playable marker's button is enabled; a finished scene's marker shows the finished picture
    // and "map_scene_replay", and its button plays the scene again.
    virtual void BuildMap();
    // The congratulations after the ending story: "EndingDlg" with the play time, the gold found
    // and the hints taken ("dlg_ending_stats_*" and the value, one line each); closing it brings
    // the main menu back. Without the dialog the menu comes back at once (one error line).
    virtual void ShowEnding();
    // Play once the game is finished. Yes forgets the progress (GamePlayer::ResetProgress, saved)
    // and starts the first episode with its story; No, Escape or a question that cannot be shown
    // keeps everything and opens the finished map.
    virtual void AskNewVoyage();
    virtual void EnableMapButtons(bool enable);
    virtual HLF::Control* GetMapBottomPanel() const { return mapBottomPanel_; }
    virtual void UpdateMapLabels(int32_t gold, float percentage);
    // Shows the padlock of a locked marker just left of the text of what opens it, the two
    // centred together in the text's box.
    virtual void ShowLock(HLF::Label& text, HLF::StaticImage* lock);
    virtual float GetGameProgress() const;
    virtual bool BuildMenuScreen();
    virtual bool ShowLoadingScreen();
    virtual void StartLoading();
    virtual bool OnStoryMessage(const LLF::Message& msg);
    virtual bool OnLoadingMessage(const LLF::Message& msg);
    virtual bool OnMapMessage(const LLF::Message& msg);
    // Drops a zoom into a scene still running (the scene could not be started), so the map can
    // be shown again.
    virtual void StopSceneZoom();

    HLF::Control* GetMapBackground() const { return mapBackground_; }
    const std::vector<HLF::Control*>& GetMarkers() const { return markers_; }
    HLF::Control* GetStoreDialog() const { return storeDialog_; }
    HLF::Progress* GetLoadingProgress() const { return progress_; }
    const LLF::WString& GetSelectedScene() const { return selectedScene_; }
    Scene* GetStory() const { return story_; }
    HLF::Control* GetEndingDialog() const { return endingDialog_; }
    HLF::Control* GetNewVoyageQuestion() const { return newVoyageQuestion_; }
    HLF::AssetsLoader& GetAssetsLoader() { return loader_; }

private:
    ReefRunnerScript* Script() const;
    // Reads the catalogue once: whether the travel store offers at least one item for the
    // player's progress (the map is rebuilt, and this read again, after every scene).
    void RefreshStoreOffer();
    void StartEffect(HLF::Control* target, const LLF::WString& name, uint32_t delay, bool listen);
    void DeleteStory();
    // What follows a story, shown or skipped: the next episode's map, or after the ending the
    // congratulations (the progress is kept).
    void GoOnAfterStory();
    // The way into the map from the menu, as Play takes it.
    void OpenMapFromMenu();
    bool OnEndingMessage(const LLF::Message& msg);

    ReefRunnerScript* script_ = nullptr;
    HLF::AssetsLoader loader_;
    HLF::StaticImage* logo_ = nullptr;
    HLF::Progress* progress_ = nullptr;
    HLF::Control* mapBackground_ = nullptr;
    HLF::StaticImage* ship_ = nullptr;
    HLF::StaticImage* clouds_ = nullptr;
    HLF::StaticImage* topPanel_ = nullptr;
    HLF::StaticImage* bottomPanel_ = nullptr;
    HLF::Control* mapBottomPanel_ = nullptr;
    HLF::Button* travelStoreButton_ = nullptr;
    HLF::Button* mainMenuButton_ = nullptr;
    std::vector<HLF::Control*> markers_;
    HLF::StaticImage* silhouette_ = nullptr;
    // The story scene shown as a child of the menu (removed through RemoveChild, so never
    // deleted inside its own message).
    Scene* story_ = nullptr;
    HLF::Control* storeDialog_ = nullptr;
    HLF::Control* endingDialog_ = nullptr;
    HLF::Control* newVoyageQuestion_ = nullptr;
    HLF::Modifier* awaitedFader_ = nullptr;
    HLF::Effect* awaitedEffect_ = nullptr;
    LLF::WString selectedScene_;
    bool storeHasItems_ = false;
    bool panelsShown_ = false;
};

} // namespace RR

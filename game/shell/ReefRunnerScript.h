#pragma once
// The top-level script: the state machine the game runs as its current state machine. It owns
// the game flow, the player's progress and the music helper; it creates the splash screen, then
// the main menu with its map, then each scene the player picks, and moves between them on the
// messages they send.
//
//   splash (RRS_STATE_SPLASHSHOW) --code 0--> RRS_STATE_SPLASHDONE: the main menu is created
//   main menu code 10 (scene id): the scene is created and starts loading in the background
//   scene code 10 (ready) + main menu code 11 (zoom over), in either order: the scene is shown
//   scene code 13 / 14 / 15: progress saved, the scene hidden and deleted by the next
//     RRS_STATE_SHOWMAP / RRS_STATE_SHOWMENU, which show the map or the menu again
//   scene code 11 (failed to load): the scene is deleted, one log line, back to the map
//   a scene id the game flow does not know: one error line, back to the map
//   another player (or none) while away from the main menu: back to the main menu
//   main menu code 0 (quit): RRS_STATE_QUITGAME saves and closes the window
//
// A scene is never deleted inside its own message: it is hidden and deleted on the next state.
// Scene kinds are made through a registry keyed by the game flow's scene type ("seek",
// "mirror"); a type nobody registered logs "Error: Scene type <type> is not available." and the
// map stays as it is.
//
// The splash screen listens to the main window itself (key and mouse releases skip pictures).
//
// Console commands: "winlevel <password>" (the password is the configuration's
// "config/game" "winlevelPassword", default "zqj") completes the scene being played;
// "enablemapbuttonsdrag enable|disable" makes the map markers draggable or logs their positions.
//
// Threads: the main thread only.
#include "framework/core/StateMachine.h"
#include "game/shell/AudioHelper.h"
#include "game/shell/GameFlow.h"
#include "game/shell/GamePlayer.h"

#include <functional>
#include <map>
#include <memory>

namespace HLF {
class SplashScreen;
}

namespace RR {

class RRMainMenu;
class Scene;

enum ReefRunnerState {
    RRS_STATE_NORMAL = 1,
    RRS_STATE_SPLASHSHOW = 2,
    RRS_STATE_SPLASHDONE = 3,
    RRS_STATE_QUITGAME = 4,
    RRS_STATE_DELETESCENE = 5,
    RRS_STATE_SHOWMAP = 6,
    RRS_STATE_SHOWMENU = 7
};

class ReefRunnerScript : public HLF::StateMachine {
    LLF_OBJECT(ReefRunnerScript, HLF::StateMachine)
public:
    using SceneMaker = std::function<std::unique_ptr<Scene>()>;

    // Registers "winlevel" and "enablemapbuttonsdrag".
    ReefRunnerScript();
    ~ReefRunnerScript() override;
    ReefRunnerScript(const ReefRunnerScript&) = delete;
    ReefRunnerScript& operator=(const ReefRunnerScript&) = delete;

    LLF::WString Dump() const override { return u"ReefRunnerScript"; }

    // Sets the clear colour to black, becomes the game's state machine, registers "createscene"
    // and the store and tutorial dialog prototypes, listens to the main window and shows the
    // splash screen.
    virtual bool Start(const LLF::WString& cmdLine);
    // Deletes the splash screen and the main menu (and a scene still shown).
    virtual void Stop();
    virtual Scene* GetCurrentScene() const { return scene_; }
    virtual RRMainMenu* GetMainMenu() const { return mainMenu_; }
    virtual GameFlow& GetGameFlow() { return flow_; }
    virtual GamePlayer& GetPlayer() { return player_; }
    virtual AudioHelper& GetAudioHelper() { return audio_; }
    // The window is closing: the scene shown saves its place, then the player's progress is
    // saved. True: the window may close.
    virtual bool OnClose();
    // Hides the main menu, adds the loaded scene to the game layer and fades the screen from
    // white over it.
    virtual void ShowScene();

    void Update(uint32_t dt) override;
    void DoState() override;
    bool ReceiveMsg(const LLF::Message& msg) override;

    // The maker of scenes of a game-flow type ("seek", "mirror", "story"); replaces an earlier
    // one. MakeScene gives null for a type nobody registered.
    void RegisterSceneKind(const LLF::WString& type, SceneMaker maker);
    std::unique_ptr<Scene> MakeScene(const LLF::WString& type) const;
    bool IsShowRendezvousSet() const { return showRendezvous_; }
    HLF::SplashScreen* GetSplashScreen() const { return splash_.get(); }
    // The current player changed (another one, or none: deleted in the players dialog). The map,
    // a story and a scene belong to the player who chose them, so away from the main menu the
    // game goes back to it: a scene is dropped (the previous player's progress was saved when
    // the player changed), the map is put away. On the main menu nothing changes.
    void OnPlayerChanged();
    // Uses a main menu made elsewhere (already in the game layer) instead of creating one.
    void AttachMainMenu(RRMainMenu* menu) { mainMenu_ = menu; }

    // The console commands (the whole command line).
    void WinLevelCommand(const LLF::WString& line);
    void EnableMapButtonsDragCommand(const LLF::WString& line);

private:
    bool OnSceneMessage(const LLF::Message& msg);
    bool OnMainMenuMessage(const LLF::Message& msg);
    // Creates and starts loading the scene of that id in the current episode; false when the
    // game flow has no such scene or its kind is not available.
    bool StartScene(const LLF::WString& id);
    // Removes the current scene from the game layer (if it is there) and deletes it now.
    void DeleteScene();
    // Hides the current scene; the next map or menu state deletes it.
    void RetireScene();
    // The player leaves the scene for the map or the menu (`state`): the player's place in the
    // game line (without the scene when `forgetScene`) is saved, the scene retired, `state`
    // requested and the menu music resumed.
    void LeaveScene(int state, bool forgetScene);
    // Requests `state` even when the script is in it already.
    void Reenter(int state);
    // Deletes a scene left behind, then the 750 ms fade from white over the main menu, which
    // becomes visible.
    void RevealMainMenu();
    void SavePlayer();
    // Registers "createscene" with the console.
    void RegisterCreateSceneCommand();
    // The configuration's "winlevelPassword" of "config/game", "zqj" when it has none.
    LLF::WString GetWinLevelPassword() const;
    // The scene rendezvous: the second of "scene ready" and "zoom over" shows the scene.
    void SceneEventArrived();

    GameFlow flow_;
    GamePlayer player_{&flow_};
    AudioHelper audio_;
    std::unique_ptr<HLF::SplashScreen> splash_;
    RRMainMenu* mainMenu_ = nullptr;
    Scene* scene_ = nullptr;
    bool showRendezvous_ = false;
    bool scenePendingDelete_ = false;
    std::map<LLF::WString, SceneMaker> sceneKinds_;
};

// The running game's script, or null when the game is not Reef Runner (tests of single classes).
ReefRunnerScript* GetScript();

} // namespace RR

/*
 * Runs the game's top-level flow as a state machine. Start makes this the game's state machine,
 * registers the scene makers and shows the splash screen. The splash's notification creates the
 * main menu, and the menu's scene request creates a hidden scene in the game layer. That scene is
 * shown once both its ready message and the menu's zoom-over message arrive, in either order.
 * Messages that leave a scene save progress, hide the scene and request the map or menu state,
 * whose handling deletes the hidden scene before revealing the menu. scene_ and mainMenu_ do not
 * own their controls; the game layer owns them.
 */
#include "game/shell/ReefRunnerScript.h"

#include "engine/core/Log.h"
#include "engine/platform/AppWindow.h"
#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"
#include "framework/app/Game.h"
#include "framework/console/Console.h"
#include "framework/menus/SplashScreen.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneImporter.h"
#include "game/scenes/SceneMirror.h"
#include "game/scenes/SceneSeek.h"
#include "game/scenes/SceneStory.h"
#include "game/shell/RRMainMenu.h"
#include "game/shell/ReefRunnerGame.h"
#include "game/shell/ShellDialogs.h"

#include <cstdio>

namespace RR {

using HLF::Control;
using LLF::WString;

namespace {

void LogLine(const WString& line) {
    LLF::Log::GetInstance().PrintLine(line);
}

// Null when no game is running, so every caller checks it before touching the layer.
Control* GameLayer() {
    HLF::Game* game = HLF::GetGame();
    return game ? game->GetGameLayer() : nullptr;
}

// A fade of the whole screen from white: attached to `control` without binding it.
void FadeFromWhite(Control* control, uint32_t ms) {
    if (!control)
        return;
    auto fader = std::make_unique<HLF::Fader>();
    fader->SetFadeType(HLF::FadeType::FADEIN);
    fader->SetDuration(ms);
    fader->SetTimeWarp(std::make_unique<HLF::TimeWarpAccelerate>());
    fader->SetFadeColor(LLF::Color(255, 255, 255, 255));
    control->AddAndStartModifier(std::move(fader), true);
}

} // namespace

// The lambdas capture this, which is why the destructor unregisters both commands.
ReefRunnerScript::ReefRunnerScript() {
    HLF::Console& console = HLF::Console::GetInstance();
    console.RegisterCommand(u"winlevel", [this](const WString& line) { WinLevelCommand(line); });
    console.RegisterCommand(u"enablemapbuttonsdrag",
                            [this](const WString& line) { EnableMapButtonsDragCommand(line); });
}

ReefRunnerScript::~ReefRunnerScript() {
    HLF::Console& console = HLF::Console::GetInstance();
    console.UnregisterCommand(u"winlevel");
    console.UnregisterCommand(u"enablemapbuttonsdrag");
    // "createscene" is registered only by Start, so it is removed only when the console still
    // knows the name; GetEntryType gives -1 otherwise.
    if (console.GetEntryType(u"createscene") != -1)
        console.UnregisterCommand(u"createscene");
}

bool ReefRunnerScript::Start(const WString& /*cmdLine*/) {
    HLF::Game* game = HLF::GetGame();
    if (!game)
        return false;
    game->SetClearColor(true, LLF::Color(0, 0, 0, 255));
    game->SetCurrentStateMachine(this);
    RegisterCreateSceneCommand();
    RegisterShellDialogPrototypes();
    RegisterSceneKind(u"seek", [] { return std::make_unique<SceneSeek>(); });
    RegisterSceneKind(u"mirror", [] { return std::make_unique<SceneMirror>(); });
    RegisterSceneKind(u"story", [] { return std::make_unique<SceneStory>(); });
    ForceState(RRS_STATE_SPLASHSHOW);
    return true;
}

void ReefRunnerScript::Stop() {
    // The splash is owned here and freed directly; the menu and scene belong to the layer and are
    // removed there, and their pointers are cleared.
    splash_.reset();
    if (Control* layer = GameLayer()) {
        if (scene_) {
            layer->RemoveChild(scene_);
            scene_ = nullptr;
        }
        if (mainMenu_) {
            layer->RemoveChild(mainMenu_);
            mainMenu_ = nullptr;
        }
    }
}

bool ReefRunnerScript::OnClose() {
    // Only a visible scene is told the game is closing; a hidden one, still loading or retired, is
    // not.
    if (scene_ && scene_->IsVisible())
        scene_->OnGameClose();
    SavePlayer();
    return true;
}

void ReefRunnerScript::ShowScene() {
    if (!scene_)
        return;
    if (mainMenu_)
        mainMenu_->SetVisible(false);
    scene_->SetVisible(true);
    FadeFromWhite(scene_, 1000);
}

void ReefRunnerScript::Update(uint32_t dt) {
    // The splash is not a child of the game layer, so it is updated here by hand before the
    // script's own states.
    if (splash_)
        splash_->Update(dt);
    StateMachine::Update(dt);
}

void ReefRunnerScript::DoState() {
    Control* layer = GameLayer();
    switch (GetState()) {
    case RRS_STATE_NORMAL:
        LogState("ReefRunnerScript", "RRS_STATE_NORMAL");
        break;
    case RRS_STATE_SPLASHSHOW:
        LogState("ReefRunnerScript", "RRS_STATE_SPLASHSHOW");
        splash_ = std::make_unique<HLF::SplashScreen>(this);
        splash_->ForceState(HLF::SplashScreen::SPLASHSCREEN_STATE_SHOW);
        return;
    case RRS_STATE_SPLASHDONE: {
        LogState("ReefRunnerScript", "RRS_STATE_SPLASHDONE");
        splash_.reset(); // its last message has been delivered: nothing uses it any more
        // Without a layer there is nowhere to add the menu; an existing menu, such as one given
        // through AttachMainMenu, is kept rather than replaced.
        if (!layer || mainMenu_)
            return;
        auto menu = std::make_unique<RRMainMenu>(this);
        RRMainMenu* raw = menu.get();
        // AddChild hands ownership to the layer and returns the added control; mainMenu_ keeps
        // only a non-owning pointer to it.
        mainMenu_ = static_cast<RRMainMenu*>(layer->AddChild(std::move(menu)));
        if (mainMenu_)
            raw->ForceState(MM_STATE_INIT);
        return;
    }
    case RRS_STATE_QUITGAME:
        LogState("ReefRunnerScript", "RRS_STATE_QUITGAME");
        SavePlayer();
        LLF::AppWindow::GetInstance().RequestClose();
        return;
    case RRS_STATE_DELETESCENE:
        LogState("ReefRunnerScript", "RRS_STATE_DELETESCENE");
        DeleteScene();
        // With the scene gone, the script rests in RRS_STATE_NORMAL.
        SetState(RRS_STATE_NORMAL, 0);
        return;
    case RRS_STATE_SHOWMAP:
        LogState("ReefRunnerScript", "RRS_STATE_SHOWMAP");
        RevealMainMenu();
        if (!mainMenu_)
            return;
        mainMenu_->StopSceneZoom();
        // When a story starts, the map is not built and the script stays in RRS_STATE_SHOWMAP;
        // Reenter passes through RRS_STATE_NORMAL so the same state can be requested again later.
        if (mainMenu_->StartEpisodeStory())
            return;
        mainMenu_->BuildMap();
        mainMenu_->FadeClouds(HLF::FadeType::FADEIN, 1250, 750);
        mainMenu_->ShowMapPanels(true, 1000);
        mainMenu_->ShowMapScenes(true, 1100);
        mainMenu_->StartShadowAnimations(1000);
        mainMenu_->EnableMapButtons(true);
        mainMenu_->SetState(RRMM_STATE_MAP, 0);
        SetState(RRS_STATE_NORMAL, 0);
        return;
    case RRS_STATE_SHOWMENU:
        LogState("ReefRunnerScript", "RRS_STATE_SHOWMENU");
        RevealMainMenu();
        if (mainMenu_) {
            mainMenu_->FadeShip(HLF::FadeType::FADEOUT, 1000, 500);
            mainMenu_->ShowMenuPanels(0);
            mainMenu_->SetState(MM_STATE_MENU, 0);
        }
        SetState(RRS_STATE_NORMAL, 0);
        return;
    // Every other state, RRS_STATE_NORMAL included, also runs the base DoState.
    default:
        break;
    }
    StateMachine::DoState();
}

void ReefRunnerScript::RevealMainMenu() {
    // Deletion deferred by RetireScene happens here, outside the scene's own message handling.
    if (scenePendingDelete_) {
        DeleteScene();
        scenePendingDelete_ = false;
    }
    if (!mainMenu_)
        return;
    FadeFromWhite(mainMenu_, 750);
    mainMenu_->SetVisible(true);
}

bool ReefRunnerScript::ReceiveMsg(const LLF::Message& msg) {
    LLF::MessageSender* sender = msg.GetSender();
    // A scene message that OnSceneMessage does not take falls on to the checks below and ends in
    // the base class.
    if (scene_ && sender == scene_ && OnSceneMessage(msg))
        return true;
    if (!mainMenu_ || sender != mainMenu_) {
        // Only the splash's notification moves to RRS_STATE_SPLASHDONE; its other messages go to
        // the base class.
        if (splash_ && sender == splash_.get() && msg.GetCode() == HLF::STATEMACHINE_MSG_NOTIFIED) {
            SetState(RRS_STATE_SPLASHDONE, 0);
            return true;
        }
        return StateMachine::ReceiveMsg(msg);
    }
    // Menu messages that OnMainMenuMessage does not handle still reach the base class.
    return OnMainMenuMessage(msg) || StateMachine::ReceiveMsg(msg);
}

bool ReefRunnerScript::OnSceneMessage(const LLF::Message& msg) {
    switch (SceneMsg(msg.GetCode())) {
    case SceneMsg::Ready:
        SceneEventArrived();
        return true;
    case SceneMsg::Failed:
        // The scene unloaded itself; nothing will show it. Back to the map it was chosen on.
        LogLine(u"Error: Scene " + scene_->GetName() + u" could not be loaded; back to the map.");
        LeaveScene(RRS_STATE_SHOWMAP, true);
        return true;
    case SceneMsg::ShowMap:
        LeaveScene(RRS_STATE_SHOWMAP, true);
        return true;
    case SceneMsg::ShowMenu:
        // Unlike the map cases, the player's current scene is not cleared, so the saved progress
        // still names it.
        LeaveScene(RRS_STATE_SHOWMENU, false);
        return true;
    case SceneMsg::LevelComplete:
        // The episode advances before LeaveScene saves, so the saved progress already holds the
        // next episode.
        player_.AdvanceEpisode();
        LeaveScene(RRS_STATE_SHOWMAP, true);
        return true;
    default:
        return false;
    }
}

bool ReefRunnerScript::OnMainMenuMessage(const LLF::Message& msg) {
    switch (MainMenuMsg(msg.GetCode())) {
    case MainMenuMsg::Quit:
        SetState(RRS_STATE_QUITGAME, 0);
        return true;
    case MainMenuMsg::StartScene:
        LogLine(u"Main menu: Start scene.");
        // The menu passes the chosen scene id as the message text.
        return StartScene(msg.GetText());
    case MainMenuMsg::ZoomOver:
        LogLine(u"Main menu: Show scene.");
        SceneEventArrived();
        return true;
    default:
        return false;
    }
}

// StartScene clears the flag. The first of "ready" and "zoom over" sets it, and the second finds
// it set and shows the scene.
void ReefRunnerScript::SceneEventArrived() {
    if (showRendezvous_)
        ShowScene();
    else
        showRendezvous_ = true;
}

bool ReefRunnerScript::StartScene(const WString& id) {
    // Any earlier scene is deleted at once, so the pending flag is cleared to keep RevealMainMenu
    // from deleting again.
    DeleteScene();
    scenePendingDelete_ = false;
    // After the ending the finished map is the last episode's.
    const WString episode = player_.GetMapEpisode();
    std::optional<GameSceneEntry> entry = flow_.FindScene(episode, id);
    if (!entry) {
        LogLine(u"Error: Can't find game scene with ID: " + id);
        // The menu is zooming into a scene that will never come: show the map again.
        Reenter(RRS_STATE_SHOWMAP);
        return false;
    }
    // Cleared only once the id is found, so the rendezvous starts fresh for this scene.
    showRendezvous_ = false;
    std::unique_ptr<Scene> scene = MakeScene(entry->type);
    if (!scene) {
        LogLine(u"Error: Scene type " + entry->type + u" is not available.");
        // Nothing will report ready: go back to the map instead of waiting on the zoom.
        Reenter(RRS_STATE_SHOWMAP);
        return true;
    }
    // With episode "e1", id "s2" and map name "Cove", the scene is named "e1.s2.Cove".
    scene->SetName(episode + u"." + entry->id + u"." + entry->mapName);
    // The scene's messages now reach ReceiveMsg, which routes them to OnSceneMessage.
    scene->AddReceiver(this);
    scene->SetFlowEntry(*entry);
    // The scene loads hidden in the game layer (so it is updated and its loader's messages
    // arrive); ShowScene reveals it.
    scene->SetVisible(false);
    Control* layer = GameLayer();
    if (!layer)
        return false;
    scene_ = static_cast<Scene*>(layer->AddChild(std::move(scene)));
    // Recorded before loading and cleared again if Load fails, so the progress never keeps a scene
    // that did not start.
    player_.SetCurrentScene(id);
    if (!scene_->Load(entry->folder, false)) {
        LogLine(u"Error: Scene " + id + u" could not be loaded; back to the map.");
        DeleteScene();
        player_.SetCurrentScene({});
        Reenter(RRS_STATE_SHOWMAP);
    }
    return true;
}

void ReefRunnerScript::OnPlayerChanged() {
    if (!mainMenu_)
        return;
    const int menuState = mainMenu_->GetState();
    // The map counts as shown while the menu is showing it or resting on it; a scene counts while
    // one exists or the menu is starting or showing one.
    const bool onMap = menuState == RRMM_STATE_SHOWMAP || menuState == RRMM_STATE_MAP;
    const bool inScene = scene_ || menuState == RRMM_STATE_STARTSCENE || menuState == RRMM_STATE_SHOWSCENE;
    if (!onMap && !inScene)
        return;
    LogLine(u"The player changed away from the main menu; back to the main menu.");
    // With only the map up, the menu's own transition puts the map away, and the script is not
    // re-entered.
    if (onMap && !scene_) {
        // The map's own way back (its main menu button).
        mainMenu_->SetState(RRMM_STATE_SHOWMENU, 0);
        return;
    }
    // The scene is dropped unsaved: it would write into the new player's profile.
    DeleteScene();
    scenePendingDelete_ = false;
    player_.SetCurrentScene({});
    mainMenu_->StopSceneZoom();
    Reenter(RRS_STATE_SHOWMENU);
    audio_.PlayMusic(u"music_menu", 500, true);
}

void ReefRunnerScript::DeleteScene() {
    if (!scene_)
        return;
    Scene* scene = scene_;
    scene_ = nullptr;
    // scene_ is cleared and this receiver removed before removal, so no further message from the
    // scene reaches the script.
    scene->RemoveReceiver(this);
    if (Control* parent = scene->GetParent())
        parent->RemoveChild(scene); // deleted later when inside a frame
}

void ReefRunnerScript::LeaveScene(int state, bool forgetScene) {
    // Cleared before SavePlayer, so the saved progress no longer names the scene.
    if (forgetScene)
        player_.SetCurrentScene({});
    SavePlayer();
    // Deletion is deferred because LeaveScene runs inside the scene's own message.
    RetireScene();
    Reenter(state);
    audio_.PlayMusic(u"music_menu", 500, true);
}

void ReefRunnerScript::Reenter(int state) {
    // A story may have left the script in this very state: pass through RRS_STATE_NORMAL so the
    // request is honoured.
    SetStateDirectly(RRS_STATE_NORMAL);
    SetState(state, 0);
}

void ReefRunnerScript::RetireScene() {
    if (!scene_)
        return;
    scene_->SetVisible(false);
    // RevealMainMenu reads this flag and deletes the hidden scene.
    scenePendingDelete_ = true;
}

void ReefRunnerScript::SavePlayer() {
    // Without a selected profile nothing is saved and no error is logged.
    if (HLF::GameServices().GetCurrentProfileElement() && !player_.Save())
        LogLine(u"Error: The player's progress could not be saved.");
}

void ReefRunnerScript::RegisterSceneKind(const WString& type, SceneMaker maker) {
    sceneKinds_[type] = std::move(maker);
}

std::unique_ptr<Scene> ReefRunnerScript::MakeScene(const WString& type) const {
    auto it = sceneKinds_.find(type);
    // An unknown type and a registered but empty maker both give null.
    return it == sceneKinds_.end() || !it->second ? nullptr : it->second();
}

void ReefRunnerScript::RegisterCreateSceneCommand() {
    HLF::Console::GetInstance().RegisterCommand(u"createscene", CreateSceneCommand);
}

// ---------------------------------------------------------------------------------------------
// Console commands

WString ReefRunnerScript::GetWinLevelPassword() const {
    HLF::Game* game = HLF::GetGame();
    const LLF::XmlElement* root = game ? game->GetGameConfig().GetRoot() : nullptr;
    // Without a game or a configuration root, the built-in default is used.
    if (!root)
        return u"zqj";
    return WString(root->GetAttributeByPath(u"config/game", u"winlevelPassword", WString(u"zqj")).GetValue());
}

void ReefRunnerScript::WinLevelCommand(const WString& line) {
    if (HLF::GetWordsCount(line) < 2) {
        LogLine(u"Command winlevel use: winlevel password");
        return;
    }
    if (HLF::GetWord(line, 2) != GetWinLevelPassword()) {
        LogLine(u"Error: Incorrect password.");
        return;
    }
    // With no scene being played, the command does nothing and logs nothing.
    if (scene_ && !scene_->CompleteLevel())
        LogLine(u"Warning: The scene being played has no level to win.");
}

void ReefRunnerScript::EnableMapButtonsDragCommand(const WString& line) {
    if (HLF::GetWordsCount(line) < 2) {
        LogLine(
            u"Command enablemapbuttonsdrag use: enablemapbuttonsdrag state, where state can be enabled or "
            u"disable.");
        return;
    }
    if (!mainMenu_)
        return;
    const WString word = HLF::GetWord(line, 2);
    // Any other word, "disable" included, takes the logging branch.
    const bool enable = word == u"enable" || word == u"true";
    // The markers are named by their scene ids, whatever those look like.
    for (Control* marker : mainMenu_->GetMarkers()) {
        if (enable) {
            // The scene button's receivers are removed, so presses on it reach no one while the
            // markers are draggable.
            if (Control* button = marker->FindChild(u"button_scene"))
                button->RemoveAllReceivers();
            marker->SetDraggable(true);
        } else {
            const LLF::PointF pos = marker->GetPos();
            // Positions are logged truncated to whole unsigned numbers.
            LLF::Log::GetInstance().Print("%s (%u,%u)", LLF::ToUtf8(marker->GetName()).c_str(),
                                          unsigned(pos.x), unsigned(pos.y));
        }
    }
}

ReefRunnerScript* GetScript() {
    // The dynamic_cast gives null when the running game is another Game type.
    auto* game = dynamic_cast<ReefRunnerGame*>(HLF::GetGame());
    return game ? &game->GetScript() : nullptr;
}

} // namespace RR

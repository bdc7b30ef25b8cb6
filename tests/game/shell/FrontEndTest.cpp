// The top-level script and the main menu inside a game without a window: the scene rendezvous in
// both orders, leaving scenes, failed scenes, the console commands, and the map built from the
// game flow and the player's progress (the shipped layouts, without their pictures).
#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "framework/assets/AssetsLoader.h"
#include "framework/console/Console.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/TextProperty.h"
#include "framework/dialogs/Dialog.h"
#include "framework/dialogs/Dialogs.h"
#include "framework/dialogs/OptionsDialog.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/StaticImage.h"
#include "framework/widgets/Widgets.h"
#include "game/scenes/Scene.h"
#include "game/shell/RRMainMenu.h"
#include "game/shell/ReefRunnerGame.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/framework/core/GameDataFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

namespace {

using HLF::Control;
using LLF::WString;
using namespace RR;

// A scene that loads at once and records what the script asks of it.
class FakeScene : public Scene {
public:
    static inline int loads = 0, closes = 0, wins = 0;
    static inline bool failLoad = false;
    static inline bool canWin = true;
    bool Load(const WString& folder, bool) override {
        ++loads;
        folder_ = folder;
        return !failLoad;
    }
    void OnGameClose() override { ++closes; }
    bool CompleteLevel() override {
        wins += canWin;
        return canWin;
    }
    WString folder_;
};

class FrontEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FwTest::RegisterFrameworkAndEngineParts(); }
    void SetUp() override {
        FakeScene::loads = FakeScene::closes = FakeScene::wins = 0;
        FakeScene::failLoad = false;
        FakeScene::canWin = true;
        oldDir_ = LLF::OS_GetCurrentDir();
        ASSERT_TRUE(LLF::OS_SetCurrentDir(LLF::FromUtf8(GAME_DATA_DIR)));
        game = std::make_unique<ReefRunnerGame>();
        FwTest::ResetUserFolder(*game);
        ASSERT_TRUE(game->LoadConfigDocs());
        game->OnActivate();
        script().RegisterSceneKind(u"seek", [] { return std::make_unique<FakeScene>(); });
        game->SetCurrentStateMachine(&script());
        game->SetCurrentProfile(u"Tester"); // loads the game flow and the (empty) progress
        player().SetCurrentEpisode(u"episode_harbour");
        ASSERT_TRUE(player().SetStoryShown(u"story_opening")); // the stories have their own tests
        auto made = std::make_unique<RRMainMenu>(&script());
        menu = static_cast<RRMainMenu*>(game->GetGameLayer()->AddChild(std::move(made)));
        script().AttachMainMenu(menu);
        log.Clear();
    }
    void TearDown() override {
        script().Stop();
        game->SetCurrentStateMachine(nullptr);
        game.reset();
        LLF::OS_SetCurrentDir(oldDir_);
    }
    ReefRunnerScript& script() { return game->GetScript(); }
    GamePlayer& player() { return script().GetPlayer(); }
    void FromMenu(MainMenuMsg code, const WString& text = {}) {
        script().ReceiveMsg(LLF::Message(menu, int(code), 0, 0, 0, text));
    }
    void FromScene(SceneMsg code) {
        Scene* scene = script().GetCurrentScene();
        ASSERT_NE(scene, nullptr);
        script().ReceiveMsg(LLF::Message(scene, int(code)));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            game->UpdateFrame(16);
    }

    LLFTest::LogCapture log;
    std::unique_ptr<ReefRunnerGame> game;
    RRMainMenu* menu = nullptr;

private:
    WString oldDir_;
};

TEST_F(FrontEndTest, TheSceneIsShownOnceWhenBothReadyEventsHaveArrivedInEitherOrder) {
    for (const bool sceneFirst : {true, false}) {
        SCOPED_TRACE(sceneFirst ? "scene ready first" : "zoom over first");
        menu->SetVisible(true);
        FromMenu(MainMenuMsg::StartScene, u"harbour");
        Scene* scene = script().GetCurrentScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->GetName(), u"episode_harbour.harbour.The Harbour");
        EXPECT_EQ(static_cast<FakeScene*>(scene)->folder_, u"scenes/harbour/");
        EXPECT_EQ(player().GetCurrentScene(), u"harbour");
        EXPECT_FALSE(scene->IsVisible());
        if (sceneFirst)
            FromScene(SceneMsg::Ready);
        else
            FromMenu(MainMenuMsg::ZoomOver, u"harbour");
        EXPECT_FALSE(scene->IsVisible());
        EXPECT_TRUE(menu->IsVisible());
        if (sceneFirst)
            FromMenu(MainMenuMsg::ZoomOver, u"harbour");
        else
            FromScene(SceneMsg::Ready);
        EXPECT_TRUE(scene->IsVisible());
        EXPECT_FALSE(menu->IsVisible());
        EXPECT_EQ(scene->GetParent(), game->GetGameLayer());
    }
    // Choosing the second scene deleted the first before making the new one.
    EXPECT_EQ(FakeScene::loads, 2);
    Frames(1);
    size_t scenes = 0;
    for (size_t i = 0; i < game->GetGameLayer()->GetChildsCount(); ++i)
        scenes += game->GetGameLayer()->GetChild(i)->Is<Scene>();
    EXPECT_EQ(scenes, 1u);
}

TEST_F(FrontEndTest, UnknownScenesAndKindsAndFailedLoadsGoBackToTheMapInsteadOfHanging) {
    FromMenu(MainMenuMsg::StartScene, u"nowhere");
    EXPECT_TRUE(log.Contains("Error: Can't find game scene with ID: nowhere"));
    EXPECT_EQ(script().GetCurrentScene(), nullptr);

    // The beach is a difference scene: no maker is registered for it here.
    FromMenu(MainMenuMsg::StartScene, u"beach");
    EXPECT_TRUE(log.Contains("Error: Scene type mirror is not available."));
    EXPECT_EQ(script().GetCurrentScene(), nullptr);
    Frames(2);
    EXPECT_EQ(script().GetState(), RRS_STATE_NORMAL); // went through RRS_STATE_SHOWMAP
    EXPECT_TRUE(log.Contains("ReefRunnerScript::DoState() - RRS_STATE_SHOWMAP"));

    // A scene whose background load fails reports 11; it is dropped and the map comes back.
    log.Clear();
    FromMenu(MainMenuMsg::StartScene, u"harbour");
    FromScene(SceneMsg::Failed);
    Frames(2);
    EXPECT_EQ(script().GetCurrentScene(), nullptr);
    EXPECT_EQ(player().GetCurrentScene(), u"");
    EXPECT_TRUE(log.Contains("ReefRunnerScript::DoState() - RRS_STATE_SHOWMAP"));

    // A scene that cannot even start loading.
    log.Clear();
    FakeScene::failLoad = true;
    FromMenu(MainMenuMsg::StartScene, u"harbour");
    EXPECT_EQ(script().GetCurrentScene(), nullptr);
    Frames(1);
    EXPECT_TRUE(log.Contains("ReefRunnerScript::DoState() - RRS_STATE_SHOWMAP"));
}

TEST_F(FrontEndTest, LeavingASceneSavesAndReentersTheMapOrMenuStateEvenWhenAlreadyInIt) {
    struct Case {
        SceneMsg code;
        const char* state;
    } cases[] = {{SceneMsg::ShowMap, "RRS_STATE_SHOWMAP"},
                 {SceneMsg::ShowMenu, "RRS_STATE_SHOWMENU"},
                 {SceneMsg::LevelComplete, "RRS_STATE_SHOWMAP"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        FromMenu(MainMenuMsg::StartScene, u"harbour");
        FromScene(SceneMsg::Ready);
        FromMenu(MainMenuMsg::ZoomOver, u"harbour");
        player().SetGold(321);
        // A story left the script in the state the scene asks for.
        script().ForceState(c.code == SceneMsg::ShowMenu ? RRS_STATE_SHOWMENU : RRS_STATE_SHOWMAP);
        log.Clear();
        Scene* scene = script().GetCurrentScene();
        FromScene(c.code);
        EXPECT_FALSE(scene->IsVisible());
        Frames(2);
        EXPECT_TRUE(log.Contains(std::string("ReefRunnerScript::DoState() - ") + c.state));
        EXPECT_EQ(script().GetCurrentScene(), nullptr);
        EXPECT_TRUE(menu->IsVisible());
        // The gold was saved with the profile when the scene was left.
        GamePlayer reloaded(&script().GetGameFlow());
        reloaded.Load();
        EXPECT_EQ(reloaded.GetGold(), 321);
        player().SetGold(0);
        (void)player().Save();
    }
}

TEST_F(FrontEndTest, WinLevelNeedsTheConfiguredPasswordAndAPlayableScene) {
    HLF::Console& console = HLF::Console::GetInstance();
    struct Case {
        const char16_t* line;
        bool withScene;
        bool canWin;
        const char* logged;
        int wins;
    } cases[] = {
        {u"winlevel", true, true, "Command winlevel use: winlevel password", 0},
        {u"winlevel zq", true, true, "Error: Incorrect password.", 0},
        {u"winlevel ZQJ", true, true, "Error: Incorrect password.", 0},
        {u"winlevel zqj", false, true, nullptr, 0},
        {u"winlevel zqj", true, false, "Warning: The scene being played has no level to win.", 0},
        {u"winlevel zqj", true, true, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LLF::ToUtf8(c.line));
        FakeScene::wins = 0;
        FakeScene::canWin = c.canWin;
        if (c.withScene && !script().GetCurrentScene())
            FromMenu(MainMenuMsg::StartScene, u"harbour");
        if (!c.withScene && script().GetCurrentScene()) {
            FromScene(SceneMsg::ShowMap);
            Frames(2);
        }
        log.Clear();
        EXPECT_TRUE(console.Execute(c.line));
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        EXPECT_EQ(FakeScene::wins, c.wins);
    }
    // The password is a setting.
    game->GetGameConfig()
        .GetRoot()
        ->FindElement(u"config/game")
        ->AddAttribute(u"winlevelPassword", u"open sesame");
    FakeScene::wins = 0;
    FakeScene::canWin = true;
    EXPECT_TRUE(console.Execute(u"winlevel zqj"));
    EXPECT_EQ(FakeScene::wins, 0);
    EXPECT_TRUE(console.Execute(u"winlevel open")); // one word only: the setting's first word
    EXPECT_EQ(FakeScene::wins, 0);
}

TEST_F(FrontEndTest, ClosingTheWindowSavesTheSceneShownAndThePlayer) {
    FromMenu(MainMenuMsg::StartScene, u"harbour");
    EXPECT_TRUE(script().OnClose());
    EXPECT_EQ(FakeScene::closes, 0); // still loading, hidden
    FromScene(SceneMsg::Ready);
    FromMenu(MainMenuMsg::ZoomOver, u"harbour");
    player().SetGold(77);
    EXPECT_TRUE(game->OnClose());
    EXPECT_EQ(FakeScene::closes, 1);
    GamePlayer reloaded(&script().GetGameFlow());
    reloaded.Load();
    EXPECT_EQ(reloaded.GetGold(), 77);
}

TEST_F(FrontEndTest, PlayAfterTheLastSceneWasFinishedShowsTheEndingNotAnEmptyMap) {
    // The game was closed after the treasury was saved complete and before the ending began.
    script().RegisterSceneKind(u"story", [] { return std::make_unique<FakeScene>(); });
    for (const GameEpisode& episode : script().GetGameFlow().GetEpisodes())
        for (const GameSceneEntry& scene : episode.scenes)
            ASSERT_TRUE(player().SetProgress(episode.id, scene.id, u"complete"));
    for (const GameStoryline& story : script().GetGameFlow().GetStorylines())
        if (story.targetEpisode != kGameDoneEpisode) {
            ASSERT_TRUE(player().SetStoryShown(story.id));
        }
    player().SetCurrentEpisode(script().GetGameFlow().GetEpisodes().back().id);
    ASSERT_TRUE(player().Save());

    ASSERT_TRUE(menu->OnPlay());
    EXPECT_EQ(player().GetCurrentEpisode(), u"GAMEDONE");
    ASSERT_NE(menu->FindChild(u"story_treasure"), nullptr);
    EXPECT_EQ(static_cast<FakeScene*>(menu->FindChild(u"story_treasure"))->folder_, u"stories/treasure/");
}

// ---------------------------------------------------------------------------------------------
// The map

class MapTest : public FrontEndTest {
protected:
    // The map's pictures and fonts, loaded once (the layouts refuse a missing picture).
    static void SetUpTestSuite() {
        FrontEndTest::SetUpTestSuite();
        ASSERT_TRUE(FwTest::ChooseSilentSound());
        const WString oldDir = LLF::OS_GetCurrentDir();
        ASSERT_TRUE(LLF::OS_SetCurrentDir(LLF::FromUtf8(GAME_DATA_DIR)));
        assets = new HLF::AssetsLoader;
        assets->SetGroupFromFile(u"scripts/images.xml", u"MAINMENU");
        assets->AddGroupFromFile(u"scripts/images.xml", u"GUI");
        assets->AddGroupFromFile(u"scripts/fonts.xml", u"GUI");
        assets->AddGroupFromFile(u"scripts/sounds.xml", u"GUI");
        EXPECT_TRUE(assets->LoadNow());
        LLF::OS_SetCurrentDir(oldDir);
    }
    static void TearDownTestSuite() {
        assets->UnloadGroups();
        delete assets;
        assets = nullptr;
        LLF::EngineParts::ReleaseSoundDriver();
    }
    static inline HLF::AssetsLoader* assets = nullptr;

    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(menu->BuildMenuScreen()) << (log.Lines().empty() ? "" : log.Lines().back());
        menu->ShowMapPanels(true, 0);
    }
    Control* Marker(const WString& id) const {
        for (Control* m : menu->GetMarkers())
            if (m->GetName() == id)
                return m;
        return nullptr;
    }
    template <typename T> T* Part(const WString& id, const WString& part) const {
        Control* m = Marker(id);
        Control* c = m ? m->FindChild(part) : nullptr;
        return c && c->Is<T>() ? static_cast<T*>(c) : nullptr;
    }
    void SaveSceneProgress(const WString& episode, const WString& scene, const WString& percent) {
        LLF::XmlElement* profile = game->GetCurrentProfileElement();
        LLF::XmlElement* at = profile;
        for (const WString& part :
             {WString(u"save"), WString(u"scenes"), u"Scene__" + episode + u"__" + scene})
            at = at->FindChild(part) ? at->FindChild(part) : at->AddChild(part);
        at->AddAttribute(u"scene_progress", percent);
    }
};

TEST_F(MapTest, MarkersFollowTheUnlockListsAndTheSavedProgress) {
    // The first episode: the harbour is open; the beach opens once the harbour is complete.
    menu->BuildMap();
    ASSERT_NE(Marker(u"harbour"), nullptr);
    ASSERT_NE(Marker(u"beach"), nullptr);
    EXPECT_EQ(Marker(u"harbour")->GetPos(), LLF::PointF(82, 278));
    EXPECT_TRUE(Part<HLF::Button>(u"harbour", u"button_scene")->IsEnabled());
    EXPECT_TRUE(Part<HLF::Label>(u"harbour", u"label_sceneprogress")->IsVisible());
    // Not yet playable: grey, disabled, and the line says which scene opens it.
    EXPECT_FALSE(Part<HLF::Button>(u"beach", u"button_scene")->IsEnabled());
    EXPECT_TRUE(Part<HLF::Label>(u"beach", u"label_sceneprogress")->IsVisible());
    EXPECT_EQ(Part<HLF::Label>(u"beach", u"label_sceneprogress")->GetText(),
              game->GetStringVar(u"map_scene_locked") + u"The Harbour");
    EXPECT_EQ(Part<HLF::Label>(u"beach", u"label_scenename")->GetText(), u"Sandy Beach");

    // Progress in the profile is shown as the game string followed by the value and "%".
    SaveSceneProgress(u"episode_harbour", u"harbour", u"36.3636");
    menu->BuildMap();
    EXPECT_EQ(Part<HLF::Label>(u"harbour", u"label_sceneprogress")->GetText(),
              game->GetStringVar(u"map_scene_progress") + u"36.3636%");

    // A finished scene can be played again, and its marker says so; the next one opens.
    ASSERT_TRUE(player().SetProgress(u"episode_harbour", u"harbour", u"complete"));
    menu->BuildMap();
    EXPECT_TRUE(Part<HLF::Button>(u"harbour", u"button_scene")->IsEnabled());
    EXPECT_EQ(Part<HLF::Label>(u"harbour", u"label_sceneprogress")->GetText(),
              game->GetStringVar(u"map_scene_replay"));
    EXPECT_TRUE(Part<HLF::Button>(u"beach", u"button_scene")->IsEnabled());
    EXPECT_EQ(menu->GetMarkers().size(), 3u);
}

TEST_F(MapTest, AMarkerHiddenOnItsOwnCompletionDisappearsAndTheLabelsShowGoldAndProgress) {
    // A game flow whose only scene hides itself once complete.
    LLFTest::TempDir dir;
    LLFTest::WriteFileBytes(dir.File("flow.xml"), R"(<game><gameline><episode id="e">
        <scene id="s" folder="scenes/s/" type="seek"><mapinfo name="S" previewImage="p" pos="10,20"/>
        <specials hideOnComplete="s"/></scene></episode></gameline></game>)");
    ASSERT_TRUE(script().GetGameFlow().Load(dir.WFile("flow.xml")));
    player().SetCurrentEpisode(u"e");
    menu->BuildMap();
    EXPECT_EQ(menu->GetMarkers().size(), 1u);
    ASSERT_TRUE(player().SetProgress(u"e", u"s", u"complete"));
    player().SetGold(1234567);
    menu->BuildMap();
    EXPECT_TRUE(menu->GetMarkers().empty());
    Control* panel = menu->GetMapBottomPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(static_cast<HLF::Label*>(panel->FindChild(u"label_goldcoins_value"))->GetText(), u"1,234,567");
    const WString percent =
        static_cast<HLF::Label*>(panel->FindChild(u"label_gameprogress_value"))->GetText();
    EXPECT_EQ(percent.back(), u'%');
}

// A language chosen in the options reaches the menu's buttons and the map's ribbon and panel in
// the next frame, and the markers with the scenes' names when the map is built again.
TEST_F(MapTest, ALanguageChosenInTheOptionsRetextsTheMenuAndTheMap) {
    player().SetGold(1234567);
    menu->BuildMap();
    ASSERT_TRUE(menu->ShowOptions());
    HLF::OptionsDialog* options = menu->GetOptionsDialog();
    ASSERT_NE(options, nullptr);
    ASSERT_NE(options->GetLanguageButton(), nullptr);
    options->GetLanguageButton()->Click();
    ASSERT_EQ(game->GetLanguage(), u"french");
    options->GetOkButton()->Click();
    EXPECT_EQ(menu->GetPlayButton()->GetText(), u"Play");
    Frames(1);
    EXPECT_EQ(menu->GetPlayButton()->GetText(), u"Jouer");
    EXPECT_EQ(menu->GetWelcomeLabel()->GetText(),
              u"Bienvenue \u00e0 bord, Tester\u00a0! Ce n'est pas vous\u00a0? Cliquez ici.");
    const auto text = [](Control* in, const char16_t* name) {
        auto* label = dynamic_cast<HLF::TextProperty*>(in ? in->FindControl(name) : nullptr);
        return label ? label->GetText() : WString(u"(none)");
    };
    EXPECT_EQ(text(menu->GetMapBackground(), u"label_mapribbon"), u"La Carte au tr\u00e9sor");
    EXPECT_EQ(text(menu->GetMapBottomPanel(), u"button_travelstore"), u"Boutique");
    EXPECT_EQ(text(menu->GetMapBottomPanel(), u"label_goldcoins_value"), u"1\u202F234\u202F567");
    menu->BuildMap();
    EXPECT_EQ(Part<HLF::Label>(u"beach", u"label_scenename")->GetText(), u"La Plage");
    EXPECT_EQ(Part<HLF::Label>(u"beach", u"label_sceneprogress")->GetText(), u"Apr\u00e8s\u00a0: Le Port");
    EXPECT_EQ(Part<HLF::Button>(u"harbour", u"button_scene")->GetText(), u"Explorer");
}

TEST_F(MapTest, AMarkerClickZoomsAndTellsTheScriptWhichScene) {
    menu->BuildMap();
    menu->SetState(RRMM_STATE_MAP, 0);
    Frames(1);
    HLF::Button* button = Part<HLF::Button>(u"harbour", u"button_scene");
    ASSERT_NE(button, nullptr);
    button->Click();
    Frames(1);
    EXPECT_EQ(menu->GetState(), RRMM_STATE_STARTSCENE);
    EXPECT_EQ(menu->GetSelectedScene(), u"harbour");
    ASSERT_NE(script().GetCurrentScene(), nullptr); // the script heard code 10 and made the scene
    // The zoom fader ends after 1300 + 1200 ms; then code 11 completes the rendezvous.
    // (When the scene cannot start, the map comes back instead: see the test below.)
    script().ReceiveMsg(LLF::Message(script().GetCurrentScene(), int(SceneMsg::Ready)));
    Frames(2600 / 16 + 4);
    EXPECT_EQ(menu->GetState(), RRMM_STATE_SHOWSCENE);
    EXPECT_TRUE(script().GetCurrentScene()->IsVisible());
}

// Two clicks in one frame (a double click, a marker and the main-menu button): the first starts
// its way off the map and the second changes nothing, so the player never lands between them.
TEST_F(MapTest, TheFirstOfTwoClicksInOneFrameLeavesTheMapAndTheSecondIsIgnored) {
    struct Case {
        const char* what;
        const char16_t* first;
        const char16_t* second;
        int state;
    };
    const Case cases[] = {
        {"marker twice", u"harbour", u"harbour", RRMM_STATE_STARTSCENE},
        {"marker, then main menu", u"harbour", u"button_mainmenu", RRMM_STATE_STARTSCENE},
        {"main menu, then marker", u"button_mainmenu", u"harbour", RRMM_STATE_SHOWMENU},
        {"main menu twice", u"button_mainmenu", u"button_mainmenu", RRMM_STATE_SHOWMENU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu->BuildMap();
        menu->EnableMapButtons(true);
        menu->SetState(RRMM_STATE_MAP, 0);
        Frames(1);
        FwTest::Recorder heard;
        menu->AddReceiver(&heard);
        for (const char16_t* name : {c.first, c.second}) {
            Control* button = Marker(name) ? Part<HLF::Button>(name, u"button_scene")
                                           : menu->GetMapBottomPanel()->FindChild(name);
            ASSERT_NE(button, nullptr);
            button->Send(LLF::Message(button, HLF::ButtonMsg::Clicked));
        }
        Frames(1);
        EXPECT_EQ(menu->GetState(), c.state);
        EXPECT_EQ(heard.Count(menu, int(MainMenuMsg::StartScene)),
                  c.state == RRMM_STATE_STARTSCENE ? 1u : 0u);
        menu->RemoveReceiver(&heard);
        // Away from the scene (or the menu) for the next case.
        if (script().GetCurrentScene())
            FromScene(SceneMsg::ShowMap);
        Frames(40);
    }
}

TEST_F(MapTest, TheSilhouettesKeepComingWhileTheMapIsShown) {
    menu->BuildMap();
    menu->SetState(RRMM_STATE_MAP, 0);
    menu->StartShadowAnimations(0);
    Control* silhouette = menu->GetMapBackground()->FindChild(u"map_shadow_anim");
    ASSERT_NE(silhouette, nullptr);
    // Each round lasts 6 s and the next starts 1-3 s after it, from the last fader's message.
    Frames(20000 / 16);
    EXPECT_EQ(menu->GetMapBackground()->FindChild(u"map_shadow_anim"), silhouette);
    EXPECT_GT(silhouette->GetModifiersCount(), 0u);
    EXPECT_LE(silhouette->GetModifiersCount(), 3u);
}

// The map belongs to the player who chose it: deleting that player (or choosing another) puts
// the map away and brings the main menu back; markers then start nothing. A marker on a map
// without any player starts nothing either.
TEST_F(MapTest, AnotherPlayerOrNoneSendsTheMapBackToTheMainMenu) {
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "another player" : "no player");
        game->SetCurrentProfile(u"Tester");
        player().SetCurrentEpisode(u"episode_harbour");
        menu->BuildMap();
        menu->SetState(RRMM_STATE_MAP, 0);
        Frames(1);
        HLF::Button* button = Part<HLF::Button>(u"harbour", u"button_scene");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(game->DeleteProfile(u"Tester"));
        game->SetCurrentProfile(another ? u"Other" : u"");
        Frames(600 / 16);
        EXPECT_EQ(menu->GetState(), MM_STATE_MENU);
        button->Click();
        Frames(2);
        EXPECT_EQ(menu->GetState(), MM_STATE_MENU);
        EXPECT_EQ(script().GetCurrentScene(), nullptr);
    }

    // No player from the start: the map is there, its marker does nothing.
    menu->BuildMap();
    menu->SetState(RRMM_STATE_MAP, 0);
    game->SetCurrentProfile(u"");
    Frames(1);
    log.Clear();
    ASSERT_EQ(menu->GetState(), RRMM_STATE_MAP);
    Part<HLF::Button>(u"harbour", u"button_scene")->Click();
    Frames(2);
    EXPECT_EQ(menu->GetState(), RRMM_STATE_MAP);
    EXPECT_EQ(script().GetCurrentScene(), nullptr);
    EXPECT_EQ(log.Count("Error"), 0u);
}

// A scene dropped because its player went: the main menu comes back with nothing of the scene.
TEST_F(FrontEndTest, AnotherPlayerDuringASceneDropsItAndShowsTheMainMenu) {
    FromMenu(MainMenuMsg::StartScene, u"harbour");
    FromScene(SceneMsg::Ready);
    FromMenu(MainMenuMsg::ZoomOver, u"harbour");
    ASSERT_NE(script().GetCurrentScene(), nullptr);
    game->SetCurrentProfile(u"Other");
    Frames(2);
    EXPECT_EQ(script().GetCurrentScene(), nullptr);
    EXPECT_EQ(player().GetCurrentScene(), u"");
    EXPECT_TRUE(log.Contains("ReefRunnerScript::DoState() - RRS_STATE_SHOWMENU"));
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(FakeScene::closes, 0); // nothing of it was saved into the new player's profile
}

TEST_F(MapTest, AMarkerWhoseSceneCannotStartLeavesTheMapUsable) {
    menu->BuildMap();
    menu->SetState(RRMM_STATE_MAP, 0);
    Frames(1);
    FakeScene::failLoad = true;
    Part<HLF::Button>(u"harbour", u"button_scene")->Click();
    Frames(2600 / 16 + 4); // longer than the zoom would have taken
    EXPECT_EQ(script().GetCurrentScene(), nullptr);
    EXPECT_EQ(menu->GetState(), RRMM_STATE_MAP);
    HLF::Button* again = Part<HLF::Button>(u"harbour", u"button_scene");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsEnabled());
}

// ---------------------------------------------------------------------------------------------
// The stories and the end of the game

class StoryFlowTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        script().RegisterSceneKind(u"story", [] { return std::make_unique<FakeScene>(); });
        player().ResetProgress(); // a new player
        ASSERT_TRUE(player().Save());
    }
    // Play on the main menu, and the story it started watched to its end as SceneStory does:
    // marked shown, then code 15. The story's name; empty when Play started none.
    WString PlayAndWatch() {
        menu->SetState(MM_STATE_MENU, 0);
        Frames(1);
        EXPECT_TRUE(menu->OnPlay());
        Scene* story = menu->GetStory();
        if (!story || !story->IsVisible())
            return {};
        const WString name = story->GetName();
        EXPECT_EQ(static_cast<FakeScene*>(story)->folder_, u"stories/" + name.substr(6) + u"/");
        EXPECT_TRUE(player().SetStoryShown(name));
        menu->ReceiveMsg(LLF::Message(story, int(SceneMsg::LevelComplete)));
        Frames(80);
        return name;
    }
    void FinishEpisode(const WString& episode) {
        for (const GameSceneEntry& scene : script().GetGameFlow().FindEpisode(episode)->scenes)
            ASSERT_TRUE(player().SetProgress(episode, scene.id, u"complete"));
    }
    // Every scene finished, every story but the ending seen, and the ending watched.
    void ReachTheEnd() {
        for (const GameEpisode& episode : script().GetGameFlow().GetEpisodes())
            FinishEpisode(episode.id);
        for (const GameStoryline& story : script().GetGameFlow().GetStorylines())
            if (story.targetEpisode != kGameDoneEpisode) {
                ASSERT_TRUE(player().SetStoryShown(story.id));
            }
        player().SetCurrentEpisode(script().GetGameFlow().GetEpisodes().back().id);
        ASSERT_TRUE(player().Save());
        ASSERT_EQ(PlayAndWatch(), u"story_treasure");
        ASSERT_NE(menu->GetEndingDialog(), nullptr);
        static_cast<HLF::Dialog*>(menu->GetEndingDialog())->OnOk();
        Frames(2);
    }
    HLF::Dialog* Question() const { return static_cast<HLF::Dialog*>(menu->GetNewVoyageQuestion()); }
};

TEST_F(StoryFlowTest, TheOpeningAndEachEpisodesStoryPlayOnceWhenTheirEpisodeStarts) {
    EXPECT_EQ(PlayAndWatch(), u"story_opening");
    EXPECT_EQ(player().GetCurrentEpisode(), u"episode_harbour");
    EXPECT_EQ(menu->GetState(), RRMM_STATE_MAP);
    EXPECT_EQ(PlayAndWatch(), u"");
    const struct {
        const char16_t* finished;
        const char16_t* story;
        const char16_t* next;
    } steps[] = {{u"episode_harbour", u"story_voyage", u"episode_voyage"},
                 {u"episode_voyage", u"story_island", u"episode_island"},
                 {u"episode_island", u"story_depths", u"episode_depths"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(LLF::ToUtf8(step.story));
        FinishEpisode(step.finished);
        EXPECT_EQ(PlayAndWatch(), step.story);
        EXPECT_EQ(player().GetCurrentEpisode(), step.next);
        EXPECT_EQ(menu->GetState(), RRMM_STATE_MAP);
        EXPECT_EQ(PlayAndWatch(), u""); // seen once: Play goes straight to the map
    }
}

TEST_F(StoryFlowTest, TheEndingShowsTheFinalStatisticsThenTheMenuAndKeepsTheVoyage) {
    player().SetGold(1500);
    player().SetGold(1000); // 500 spent: 1,500 found
    player().SetGameTime(3723000);
    for (int i = 0; i < 3; ++i)
        player().AddHintUsed();
    for (const GameEpisode& episode : script().GetGameFlow().GetEpisodes())
        FinishEpisode(episode.id);
    for (const GameStoryline& story : script().GetGameFlow().GetStorylines())
        if (story.targetEpisode != kGameDoneEpisode) {
            ASSERT_TRUE(player().SetStoryShown(story.id));
        }
    player().SetCurrentEpisode(u"episode_depths");
    ASSERT_TRUE(player().Save());

    EXPECT_EQ(PlayAndWatch(), u"story_treasure");
    Control* ending = menu->GetEndingDialog();
    ASSERT_NE(ending, nullptr);
    auto* stats = dynamic_cast<HLF::Label*>(ending->FindChild(u"StatsLabel"));
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->GetText(), game->GetStringVar(u"dlg_ending_stats_time") + u" " +
                                    FormatPlayTime(3723000) + u"\n" +
                                    game->GetStringVar(u"dlg_ending_stats_gold") + u" 1,500\n" +
                                    game->GetStringVar(u"dlg_ending_stats_hints") + u" 3");
    // Nothing was reset: the finished voyage is saved as it is.
    GamePlayer saved(&script().GetGameFlow());
    saved.Load();
    EXPECT_EQ(saved.GetCurrentEpisode(), kGameDoneEpisode);
    EXPECT_TRUE(saved.IsSceneComplete(u"episode_depths", u"treasury"));
    EXPECT_EQ(saved.GetHintsUsed(), 3);

    log.Clear();
    static_cast<HLF::Dialog*>(ending)->OnOk();
    Frames(2);
    EXPECT_EQ(menu->GetEndingDialog(), nullptr);
    EXPECT_EQ(menu->GetStory(), nullptr);
    EXPECT_TRUE(log.Contains("ReefRunnerScript::DoState() - RRS_STATE_SHOWMENU"));
    EXPECT_EQ(menu->GetState(), MM_STATE_MENU);
}

// The question comes from the saved profile, so it also greets a player after a restart.
TEST_F(StoryFlowTest, PlayAfterTheEndingAsksAndNoOpensTheFinishedMapWithEverythingKept) {
    ReachTheEnd();
    player().ResetProgress(); // what the game holds in memory is forgotten on a restart
    EXPECT_EQ(PlayAndWatch(), u"");
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(static_cast<HLF::MessageDialog*>(Question())->GetTextLabel()->GetText().substr(0, 19),
              u"Start a new voyage?");
    Question()->OnCancel();
    Frames(80);
    EXPECT_EQ(Question(), nullptr);
    EXPECT_EQ(menu->GetState(), RRMM_STATE_MAP);
    // The last episode's map, every scene finished and playable again.
    EXPECT_EQ(menu->GetMarkers().size(), script().GetGameFlow().GetEpisodes().back().scenes.size());
    for (Control* marker : menu->GetMarkers()) {
        SCOPED_TRACE(LLF::ToUtf8(marker->GetName()));
        EXPECT_TRUE(Part<HLF::Button>(marker->GetName(), u"button_scene")->IsEnabled());
        EXPECT_EQ(Part<HLF::Label>(marker->GetName(), u"label_sceneprogress")->GetText(),
                  game->GetStringVar(u"map_scene_replay"));
    }
    FromMenu(MainMenuMsg::StartScene, u"treasury"); // a replay finds its scene
    EXPECT_NE(script().GetCurrentScene(), nullptr);
    EXPECT_EQ(player().GetCurrentEpisode(), kGameDoneEpisode);
    EXPECT_EQ(player().GetProgressEntries().size(), size_t(script().GetGameFlow().GetSceneCount()));

    // And the next Play asks again.
    FromScene(SceneMsg::ShowMenu);
    Frames(2);
    EXPECT_EQ(PlayAndWatch(), u"");
    EXPECT_NE(Question(), nullptr);
}

TEST_F(StoryFlowTest, YesToANewVoyageStartsAnewWithTheOpeningStoryAndKeepsTheGold) {
    player().SetGold(700);
    ReachTheEnd();
    EXPECT_EQ(PlayAndWatch(), u"");
    ASSERT_NE(Question(), nullptr);
    Question()->OnOk();
    ASSERT_NE(menu->GetStory(), nullptr);
    EXPECT_EQ(menu->GetStory()->GetName(), u"story_opening");
    GamePlayer saved(&script().GetGameFlow());
    saved.Load();
    EXPECT_EQ(saved.GetCurrentEpisode(), u"episode_harbour");
    EXPECT_TRUE(saved.GetProgressEntries().empty());
    EXPECT_FALSE(saved.IsStoryShown(u"story_treasure"));
    EXPECT_EQ(saved.GetGold(), 700);
}

} // namespace

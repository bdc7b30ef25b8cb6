// The scene base inside a game without a window: its name parts and save key, the warnings for a
// broken "scene.xml", loading a small scene folder waiting and in the background (through the
// pump while the scene is not on screen), a failed load, the pixel-exact hit test, the tree
// lookups and the tutorial requests.
#include "game/scenes/Scene.h"

#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/platform/AppWindow.h"
#include "engine/xml/Conversions.h"
#include "framework/animation/ModifierFactory.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/Player.h"
#include "framework/dialogs/Dialogs.h"
#include "framework/particles/Emitter.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/StaticImage.h"
#include "framework/widgets/Widgets.h"
#include "game/shell/GameStore.h"
#include "game/shell/ReefRunnerGame.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/game/scenes/SceneTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using HLF::Control;
using LLF::WString;
using LLFTest::LogCapture;
using LLFTest::TempDir;
namespace fs = std::filesystem;

// Records the scene input it is handed and maps the leave states onto the base's operations.
class TestScene : public RR::Scene {
public:
    struct Input {
        std::vector<Control*> hits;
        int code;
        LLF::PointF point;
    };
    bool HandleSceneInput(const std::vector<Control*>& hits, int code, LLF::PointF point) override {
        inputs.push_back({hits, code, point});
        return true;
    }
    void DoState() override {
        entered.push_back(GetState());
        switch (GetState()) {
        case 2:
            EnterLeaveState(true);
            break;
        case 3:
            EnterLeaveState(false);
            break;
        case 4:
            ShowInGameMenu();
            break;
        case 11:
            EnterLevelCompleteEnd();
            break;
        default:
            RR::Scene::DoState();
        }
    }
    RR::SceneLevelStats GetLevelStats() const override { return stats; }
    std::vector<WString> GetHelpTips() const override { return helpTips; }
    std::vector<Input> inputs;
    std::vector<WString> helpTips;
    std::vector<int> entered;
    RR::SceneLevelStats stats;
};

// A background 8 x 6 and an object 4 x 4 at (2, 1) whose right column is transparent; two more
// objects have no control in the view.
constexpr char kSceneXml[] = R"(<game>
  <vars><var name="scenefolder" value="FOLDER"/></vars>
  <scene>
    <view>
      <staticimage name="id_1" imageName="t_bg" pos="0,0">
        <staticimage name="id_2" imageName="t_obj" pos="2,1" doAlphaPixelCheck="true"/>
      </staticimage>
    </view>
    <animations>
      <anim target="id_2"><effect name="glow"><fader type="FADETO" fadeFrom="0" fadeTo="255" duration="0.1"/></effect></anim>
      <anim target="id_nowhere"><effect name="lost"/></anim>
    </animations>
    <resources>
      <object id="id_1" type="background" text="LevelBase" dims="8,6"/>
      <note id="id_skipped"/>
      <object id="id_2" type="2" dims="4,4"/>
      <object id="id_ghost" type="3" text="Ghost" dims="4,4"/>
      <object type="3" text="Nameless" dims="4,4"/>
    </resources>
  </scene>
  <assets>
    <SceneAssets>
      <image name="t_bg" src="#scenefolder;bg.png"/>
      <image name="t_obj" src="#scenefolder;OBJ"/>
    </SceneAssets>
  </assets>
</game>)";

std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

class SceneGameTest : public ::testing::Test {
protected:
    // The players' "show tips" option off in the game's configuration.
    void SwitchTipsOff() {
        LLF::XmlElement* config = game->GetGameConfig().GetRoot()->FindElement(u"config");
        ASSERT_NE(config, nullptr);
        LLF::XmlElement* gameConfig =
            config->FindChild(u"game") ? config->FindChild(u"game") : config->AddChild(u"game");
        LLF::XmlElement* help =
            gameConfig->FindChild(u"help") ? gameConfig->FindChild(u"help") : gameConfig->AddChild(u"help");
        help->RemoveAttribute(u"showTips");
        help->AddAttribute(u"showTips", WString(u"false"));
    }
    static void SetUpTestSuite() {
        RegisterPrototypes();
        LLF::EngineParts::RegisterImageCodecs();
    }
    static void RegisterPrototypes() {
        HLF::ControlFactory& factory = HLF::ControlFactory::GetInstance();
        factory.Clear();
        HLF::RegisterControlPrototypes();
        HLF::RegisterWidgetPrototypes();
        HLF::RegisterDialogPrototypes();
        HLF::RegisterParticlePrototypes();
        HLF::RegisterAnimationPrototypes();
    }
    void SetUp() override {
        oldDir_ = LLF::OS_GetCurrentDir();
        ASSERT_TRUE(LLF::OS_SetCurrentDir(DataFolder()));
        game = std::make_unique<RR::ReefRunnerGame>(); // the scenes reach its script
        fs::create_directories(LLF::ToUtf8(game->GetUserDataFolder()));
        (void)game->LoadConfigDocs();
        game->OnActivate();
    }
    void TearDown() override {
        scene.reset();
        game.reset();
        LLF::OS_SetCurrentDir(oldDir_);
    }
    virtual WString DataFolder() const { return data.WPath(); }
    // A scene folder "<name>/" in the data folder; the object's picture file is `objectFile`.
    std::string WriteScene(const std::string& name, const std::string& xml = kSceneXml,
                           const std::string& objectFile = "obj.png") {
        const std::string folder = data.Path() + name + "/";
        fs::create_directories(folder);
        SceneTest::WriteLayer(folder + "bg.png", 8, 6, {0, 0, 8, 6});
        SceneTest::WriteLayer(folder + "obj.png", 4, 4, {0, 0, 3, 4});
        LLFTest::WriteFileBytes(folder + "scene.xml",
                                Replace(Replace(xml, "FOLDER", folder), "OBJ", objectFile));
        return folder;
    }
    TestScene* NewScene(const char16_t* name = u"ep1.s3.Harbour") {
        scene = std::make_unique<TestScene>();
        scene->SetName(name);
        scene->AddReceiver(&heard);
        return scene.get();
    }
    // Frames of the game until the scene said ready or failed (or five seconds passed).
    void RunUntilReported() {
        for (int i = 0; i < 5000; ++i) {
            game->UpdateFrame(10);
            if (heard.Count(scene.get(), 10) + heard.Count(scene.get(), 11) > 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the scene never reported";
    }
    bool PumpOnLayer() const { return game->GetGameLayer()->FindChild(u"SceneLoaderPump") != nullptr; }

    TempDir data;
    LogCapture log;
    std::unique_ptr<HLF::Game> game;
    std::unique_ptr<TestScene> scene;
    FwTest::Recorder heard;

private:
    WString oldDir_;
};

TEST(SceneNameTest, NamePartsAndSaveKey) {
    struct Case {
        const char16_t* name;
        const char16_t *episode, *scene, *map, *key;
    };
    const Case cases[] = {
        {u"ep1.s3.Harbour", u"ep1", u"s3", u"Harbour", u"save/scenes/Scene__ep1__s3"},
        {u"ep1.s3", u"ep1", u"s3", u"s3", u"save/scenes/Scene__ep1__s3"},
        {u"ep1.s3.The.Old.Harbour", u"ep1", u"s3", u"Harbour", u"save/scenes/Scene__ep1__s3"},
        {u"alone", u"alone", u"", u"alone", u"save/scenes/Scene__alone__"},
    };
    for (const Case& c : cases) {
        RR::Scene scene;
        scene.SetName(c.name);
        SCOPED_TRACE(LLF::ToUtf8(c.name));
        EXPECT_EQ(scene.GetEpisodeId(), c.episode);
        EXPECT_EQ(scene.GetSceneId(), c.scene);
        EXPECT_EQ(scene.GetMapName(), c.map);
        EXPECT_EQ(scene.GetSavePath(), c.key);
    }
}

TEST_F(SceneGameTest, MissingRequiredElementsWarnAndStopTheBuild) {
    struct Case {
        const char* drop;
        const char* line;
    };
    const Case cases[] = {
        {"<resources>", "Warning: Can't find \"game/scene/resources\" element in scene XML."},
        {"<view>", "Warning: Can't find \"game/scene/view\" element in scene XML."},
        {"<animations>", "Warning: Can't find \"game/scene/animations\" element in scene XML."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop);
        // The element renamed away.
        const std::string xml = Replace(kSceneXml, c.drop, "<gone>");
        const std::string closing = Replace(std::string(c.drop), "<", "</");
        NewScene();
        ASSERT_TRUE(scene->GetDocument().Parse(LLF::FromUtf8(Replace(xml, closing, "</gone>"))));
        log.Clear();
        EXPECT_FALSE(scene->BuildObjectsTree());
        EXPECT_TRUE(log.Contains(c.line));
    }
    // A view that has no control for any object: here the background, which holds the rest,
    // names a picture nobody loaded.
    NewScene();
    ASSERT_TRUE(
        scene->GetDocument().Parse(LLF::FromUtf8(Replace(kSceneXml, "\"t_bg\" pos", "\"t_gone\" pos"))));
    log.Clear();
    EXPECT_FALSE(scene->BuildObjectsTree());
    EXPECT_TRUE(log.Contains("Error: No object of the scene has a control. Scene folder: "));

    NewScene();
    ASSERT_TRUE(scene->GetDocument().Parse(u"<other/>"));
    log.Clear();
    EXPECT_EQ(scene->GetGameElement(), nullptr);
    EXPECT_EQ(scene->GetSceneElement(), nullptr);
    EXPECT_EQ(scene->GetAssetsElement(), nullptr);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Warning: Can't find \"game\" game element in scene XML.",
                                        "Warning: Can't find \"game/scene\" element in scene XML.",
                                        "Warning: Can't find \"game/assets\" element in scene XML."}));

    // Load stops at a document without the scene's asset list, and at a folder without one.
    const std::string folder = WriteScene("nolist", Replace(kSceneXml, "SceneAssets", "OtherAssets"));
    NewScene();
    log.Clear();
    EXPECT_FALSE(scene->Load(LLF::FromUtf8(folder), true));
    EXPECT_TRUE(log.Contains("Warning: Can't find \"game/assets/SceneAssets\" element in scene XML."));
    EXPECT_FALSE(scene->Load(data.WFile("nowhere"), false));
    EXPECT_TRUE(log.Contains("Error: Scene loading failed. Scene folder: " + data.Path() + "nowhere/"));
    // A folder ending in a backslash is taken as it is.
    log.Clear();
    EXPECT_FALSE(scene->Load(data.WFile("nowhere") + u"\\", false));
    EXPECT_EQ(log.Lines().back(), "Error: Scene loading failed. Scene folder: " + data.Path() + "nowhere\\");
}

TEST_F(SceneGameTest, WaitingLoadBuildsObjectsAndTreeAndIsReady250msLater) {
    const std::string folder = WriteScene("tiny");
    NewScene();
    ASSERT_TRUE(scene->Load(LLF::FromUtf8(folder.substr(0, folder.size() - 1)), true));
    EXPECT_TRUE(log.Contains("Scene loading started: " + folder)); // the separator added
    EXPECT_TRUE(log.Contains("Waiting for resources loader..."));
    EXPECT_TRUE(log.Contains("Warning: Control with ID \"id_nowhere\" is not found."));
    EXPECT_TRUE(log.Contains("Scene load complete."));

    const std::vector<RR::SceneObject>& objects = scene->GetObjects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].text, u"LevelBase");
    EXPECT_EQ(objects[1].id, u"id_2");
    EXPECT_EQ(objects[1].type, u"2");
    EXPECT_EQ(objects[1].text, u""); // no "text" attribute
    EXPECT_EQ(objects[1].dims, LLF::Point(4, 4));
    Control* object = scene->FindSceneControl(u"id_2");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetSize(), LLF::Point(4, 4)); // its picture was loaded
    EXPECT_EQ(object->GetEffectsCount(), 1u);
    EXPECT_EQ(scene->GetObjectsWithText(u"LevelBase"),
              (std::vector<RR::SceneObject*>{scene->GetObject(u"id_1")}));
    EXPECT_EQ(scene->GetObject(u"id_skipped"), nullptr);
    // Objects with no control to click are left out, so that a list never names them.
    EXPECT_EQ(scene->GetObject(u"id_ghost"), nullptr);
    EXPECT_TRUE(log.Contains("Warning: Object \"id_ghost\" has no control in the scene; left out."));
    EXPECT_TRUE(log.Contains("Warning: Object \"\" has no control in the scene; left out."));

    // Found: the mark on the record and the effect on the control; a missing control is a
    // warning.
    EXPECT_TRUE(scene->MarkFound(u"id_2", u"scripts/effects.xml", u"SceneSeekFound", false));
    EXPECT_TRUE(scene->GetObject(u"id_2")->IsFound());
    EXPECT_EQ(object->GetEffectsCount(), 2u);
    EXPECT_FALSE(scene->MarkFound(u"id_nowhere", u"scripts/effects.xml", u"SceneSeekFound", false));
    EXPECT_TRUE(log.Contains("Warning: Can't create found effect for control with ID: id_nowhere"));
    EXPECT_EQ(RR::Scene::FoundRingRegion(10, 32.5f), u"0,0,10,32.5");

    // Loading (0) at once, ready (1) only with the update that completes the 250 ms (a state
    // machine counts the requesting frame as its first millisecond).
    EXPECT_EQ(scene->GetState(), RR::SCENE_STATE_LOADING);
    FwTest::Frame(*scene, 248);
    EXPECT_EQ(scene->GetState(), RR::SCENE_STATE_LOADING);
    FwTest::Frame(*scene, 1);
    EXPECT_EQ(scene->GetState(), RR::SCENE_STATE_READY);
    EXPECT_EQ(scene->entered, (std::vector<int>{0, 1}));

    // Unload leaves nothing behind.
    scene->Unload();
    EXPECT_EQ(scene->GetChildsCount(), 0u);
    EXPECT_TRUE(scene->GetObjects().empty());
    EXPECT_FALSE(LLF::AppWindow::GetInstance().HasReceiver(scene.get()));
}

TEST_F(SceneGameTest, BackgroundLoadReportsProgressThenReadyWhileOffScreen) {
    const std::string folder = WriteScene("tiny");
    NewScene();
    ASSERT_TRUE(scene->Load(LLF::FromUtf8(folder), false));
    EXPECT_TRUE(PumpOnLayer());
    RunUntilReported(); // the scene is in no tree: only the pump delivers
    ASSERT_EQ(heard.Codes(scene.get()).back(), 10);
    std::vector<int> progress;
    for (const auto& e : heard.entries)
        if (e.sender == scene.get() && e.code == 12) {
            progress.push_back(e.msg.GetDataPrimary());
            EXPECT_EQ(e.msg.GetDataSecondary(), 2);
        }
    EXPECT_EQ(progress, (std::vector<int>{0, 1})); // one below the loader's count
    EXPECT_EQ(scene->GetObjects().size(), 2u);
    EXPECT_NE(scene->FindSceneControl(u"id_2"), nullptr);
    game->UpdateFrame(10);
    EXPECT_FALSE(PumpOnLayer());
}

TEST_F(SceneGameTest, FailedBackgroundLoadSends11AndUnloadsItself) {
    struct Case {
        const char* what;
        std::string xml;
        const char* objectFile;
    };
    const Case cases[] = {
        {"a picture that does not load", kSceneXml, "missing.png"},
        {"a tree that can't be built", Replace(Replace(kSceneXml, "<view>", "<gone>"), "</view>", "</gone>"),
         "obj.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = WriteScene("broken", c.xml, c.objectFile);
        NewScene();
        heard.entries.clear();
        ASSERT_TRUE(scene->Load(LLF::FromUtf8(folder), false));
        RunUntilReported();
        EXPECT_EQ(heard.Count(scene.get(), 11), 1u);
        EXPECT_EQ(heard.Count(scene.get(), 10), 0u);
        EXPECT_EQ(scene->GetChildsCount(), 0u);
        EXPECT_TRUE(scene->GetObjects().empty());
        EXPECT_FALSE(LLF::AppWindow::GetInstance().HasReceiver(scene.get()));
        game->UpdateFrame(10);
        EXPECT_FALSE(PumpOnLayer());
    }
}

TEST_F(SceneGameTest, HitsArePixelExactAndWindowInputReachesTheScene) {
    const std::string folder = WriteScene("tiny");
    NewScene();
    ASSERT_TRUE(scene->Load(LLF::FromUtf8(folder), true));
    Control* background = scene->FindSceneControl(u"id_1");
    Control* object = scene->FindSceneControl(u"id_2");

    // Object column 1 is opaque, column 3 transparent. The order is the control's: siblings
    // from the topmost down, each control before its children.
    EXPECT_EQ(scene->GetHitControls({3.5f, 2.5f}), (std::vector<Control*>{background, object}));
    EXPECT_EQ(scene->GetHitControls({5.5f, 2.5f}), (std::vector<Control*>{background}));

    // The window's mouse messages, relative to the scene's position; keys are not scene input.
    scene->SetPos(100, 50);
    LLF::AppWindow& window = LLF::AppWindow::GetInstance();
    window.Send(LLF::Message(&window, LLF::MSG_MOUSE_DOWN, 1, 103, 52));
    window.Send(LLF::Message(&window, LLF::MSG_KEY_DOWN, 65));
    window.Send(LLF::Message(&window, LLF::MSG_MOUSE_UP, 1, 105, 52));
    ASSERT_EQ(scene->inputs.size(), 2u);
    EXPECT_EQ(scene->inputs[0].code, LLF::MSG_MOUSE_DOWN);
    EXPECT_EQ(scene->inputs[0].point, LLF::PointF(3, 2));
    EXPECT_EQ(scene->inputs[0].hits, (std::vector<Control*>{background, object}));
    EXPECT_EQ(scene->inputs[1].hits, (std::vector<Control*>{background}));
}

TEST_F(SceneGameTest, LookupsWalkDepthFirstInChildOrder) {
    NewScene();
    Control* a = scene->Add<Control>(u"id_a");
    Control* b = a->Add<Control>(u"id_b");
    Control* twinInside = a->Add<Control>(u"twin");
    Control* c = scene->Add<Control>(u"id_c");
    scene->Add<Control>(u"twin");

    EXPECT_EQ(scene->FindControlsByNamePart(u"id_"), (std::vector<Control*>{a, b, c}));
    EXPECT_EQ(scene->FindControlsByNamePart(u"id_a", a), (std::vector<Control*>{a})); // start included
    EXPECT_EQ(scene->FindSceneControl(u"twin"), twinInside); // inside the first child before the next
    EXPECT_EQ(scene->FindSceneControl(u"id_b"), b);
    EXPECT_EQ(scene->FindSceneControl(u"id_a", a), nullptr); // start never returned
    EXPECT_EQ(scene->FindSceneControl(u"id_b", a), b);
}

// Stands in for the game's tip window: a dialog made by the factory under the same type name.
class FakeTutorialDialog : public HLF::Dialog {
public:
    FakeTutorialDialog() { SetTypeName(u"gametutorialdlg"); }
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<FakeTutorialDialog>(); }
};

TEST_F(SceneGameTest, TutorialIsShownOnceAndWithoutItsDialogOnlyLogged) {
    game->SetCurrentProfile(u"ANNA");
    fs::create_directories(data.Path() + "scripts/dialogs");
    LLFTest::WriteFileBytes(data.Path() + "scripts/dialogs/dlg_tutorial.xml",
                            "<game><gametutorialdlg name=\"x\" size=\"100,100\">"
                            "<checkbox name=\"ShowTutorsCheckbox\"/></gametutorialdlg></game>");
    NewScene();

    // Without the dialog type: one line, nothing marked.
    EXPECT_FALSE(scene->ShowTutorial(u"GoldItems"));
    EXPECT_EQ(log.Count("Error: Can't show tutorial with ID = GoldItems"), 1u);
    HLF::Player profile(u"");
    WString seen;
    EXPECT_FALSE(profile.GetVar(u"save/tutorials", u"GoldItems", seen));

    HLF::ControlFactory::GetInstance().Register(std::make_unique<FakeTutorialDialog>());
    std::vector<WString> asked;
    RR::Scene::SetTutorialLoader([&](Control&, const WString& file, const WString& id) {
        asked.push_back(file + u"|" + id);
        return id != u"Unknown";
    });
    log.Clear();
    EXPECT_FALSE(scene->ShowTutorial(u"Unknown"));
    EXPECT_TRUE(log.Contains("Error: Can't show tutorial with ID = Unknown"));

    ASSERT_TRUE(scene->ShowTutorial(u"GoldItems"));
    EXPECT_EQ(asked.back(), u"scripts/dialogs/tutorials.xml|GoldItems");
    auto* dialog = dynamic_cast<HLF::Dialog*>(scene->FindChild(u"GameTutorialDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(profile.GetVar(u"save/tutorials", u"GoldItems", seen));
    EXPECT_EQ(seen, u"true");
    EXPECT_FALSE(scene->ShowTutorial(u"WrongClicks")); // one at a time: it waits
    EXPECT_EQ(scene->GetPendingTips(), std::vector<WString>{u"WrongClicks"});
    FwTest::Frame(*scene, 10);
    EXPECT_EQ(scene->GetState(), 5);
    dialog->OnOk(); // the waiting tip follows
    game->FlushDeleteLater();
    EXPECT_EQ(asked.back(), u"scripts/dialogs/tutorials.xml|WrongClicks");
    dialog = dynamic_cast<HLF::Dialog*>(scene->FindChild(u"GameTutorialDialog"));
    ASSERT_NE(dialog, nullptr);
    FwTest::Frame(*scene, 10);
    EXPECT_EQ(scene->GetState(), 5);

    dialog->OnOk(); // closing the last: the resume state 250 ms later
    FwTest::Frame(*scene, 248);
    EXPECT_EQ(scene->GetState(), 5);
    FwTest::Frame(*scene, 1);
    EXPECT_EQ(scene->GetState(), 7);
    game->FlushDeleteLater();
    EXPECT_FALSE(scene->ShowTutorial(u"GoldItems")); // seen

    // Tips turned off: a tip that may be skipped is not shown and not marked.
    SwitchTipsOff();
    EXPECT_FALSE(scene->ShowTutorial(u"HintUse"));
    EXPECT_FALSE(profile.GetVar(u"save/tutorials", u"HintUse", seen));

    RR::Scene::SetTutorialLoader(nullptr);
    RegisterPrototypes(); // the factory without the stand-in
}

// The game's own data folder: the scenes the build made, the scene screens' pictures, fonts and
// sounds, and the shared dialogs.
class ShippedSceneTest : public SceneGameTest {
protected:
    static void SetUpTestSuite() {
        SceneGameTest::SetUpTestSuite();
        LLF::EngineParts::RegisterFontCodecs();
        LLF::EngineParts::RegisterSoundComponents();
    }
    void SetUp() override {
        SceneGameTest::SetUp();
        LLF::SoundSettings silent;
        silent.preferAudible = false;
        ASSERT_TRUE(LLF::EngineParts::ChooseSoundDriver(silent));
        HLF::AssetsLoader& loader = game->GetAssetsLoader();
        ASSERT_TRUE(loader.SetGroupFromFile(u"scripts/images.xml", u"GUI"));
        ASSERT_TRUE(loader.AddGroupFromFile(u"scripts/images.xml", u"SCENES"));
        ASSERT_TRUE(loader.AddGroupFromFile(u"scripts/fonts.xml", u"GUI"));
        ASSERT_TRUE(loader.AddGroupFromFile(u"scripts/sounds.xml", u"GUI"));
        ASSERT_TRUE(loader.LoadNow());
        log.Clear();
    }
    void TearDown() override {
        if (scene)
            scene->Unload();
        game->GetAssetsLoader().UnloadGroups();
        LLF::EngineParts::ReleaseSoundDriver();
        SceneGameTest::TearDown();
    }
    WString DataFolder() const override { return LLF::FromUtf8(GAME_DATA_DIR); }
    void Frames(int count, uint32_t dt) {
        for (int i = 0; i < count; ++i)
            game->UpdateFrame(dt);
    }
};

// Every scene the build made loads in the background and is ready, with a control for each of
// its objects; the harbour is drawn on the software renderer (with SCENE_SHOTS_DIR set, the
// picture is written there as "scene_harbour.png").
TEST_F(ShippedSceneTest, BuiltScenesLoadAndTheHarbourDraws) {
    for (const char* id : {"cabin", "temple", "beach", "deck", "harbour"}) {
        SCOPED_TRACE(id);
        NewScene((u"episode." + LLF::FromUtf8(id) + u".Map").c_str());
        ASSERT_TRUE(scene->Load(u"scenes/" + LLF::FromUtf8(id) + u"/", false));
        RunUntilReported();
        ASSERT_EQ(heard.Codes(scene.get()).back(), 10);
        const auto& objects = scene->GetObjects();
        ASSERT_GT(objects.size(), 8u);
        EXPECT_EQ(objects.front().type, u"background");
        for (const RR::SceneObject& object : objects)
            EXPECT_NE(scene->FindSceneControl(object.id), nullptr) << LLF::ToUtf8(object.id);
        for (const std::string& line : log.Lines())
            EXPECT_EQ(line.find("Warning"), std::string::npos) << line;
    }

    LLF::RenderSystemSoftware& r = LLF::RenderSystemSoftware::GetInstance();
    LLF::RenderSettings settings;
    settings.filtering = false;
    settings.vsync = false;
    ASSERT_TRUE(r.Init(settings));
    LLF::RendersManager::GetInstance().SetCurrent(&r);
    TestScene* harbour = game->GetGameLayer()->AddChild(std::move(scene));
    Frames(30, 10);
    ASSERT_TRUE(r.BeginFrame());
    r.Clear(LLF::Color(0, 0, 0, 255), true, true);
    game->GetRootControl().Draw(&r, nullptr);
    // The painted background fills the playing area.
    size_t black = 0;
    for (int y = 20; y < 580; y += 20)
        for (int x = 20; x < 600; x += 20)
            black += (r.GetFramebuffer()[size_t(y) * 800 + size_t(x)] & 0xffffff) == 0;
    r.EndFrame();
    EXPECT_EQ(black, 0u);
    std::unique_ptr<LLF::Image> shot(r.GrabScreen());
    if (const char* dir = std::getenv("SCENE_SHOTS_DIR"); dir && shot) {
        EXPECT_TRUE(LLF::ImagesManager::GetInstance().SaveImage(
            shot.get(), LLF::FromUtf8(std::string(dir) + "/scene_harbour.png")));
    }
    game->GetGameLayer()->RemoveChild(harbour);
    game->FlushDeleteLater();
    LLF::RendersManager::GetInstance().SetCurrent(nullptr);
    r.Shutdown();
}

// The shared screens on the game's own layouts: the in-game menu's map button leaves for the map
// (code 13 once the fade is over), the level-complete dialog shows the statistics and its OK ends
// the level (code 15), and a first visit shows the ribbon with the map name.
TEST_F(ShippedSceneTest, MenuLevelCompleteAndRibbonUseTheShippedLayouts) {
    TestScene* s = game->GetGameLayer()->AddChild(std::make_unique<TestScene>());
    s->SetName(u"episode_harbour.harbour.The Harbour");
    s->AddReceiver(&heard);

    s->OpenInGameMenu();
    Frames(2, 10);
    ASSERT_NE(s->GetInGameMenu(), nullptr);
    auto* mapButton = dynamic_cast<HLF::Button*>(s->GetInGameMenu()->FindChild(u"MapBtn"));
    ASSERT_NE(mapButton, nullptr);
    EXPECT_NE(s->GetInGameMenu()->FindChild(u"MainMenuBtn"), nullptr);
    mapButton->Click();
    EXPECT_EQ(s->GetInGameMenu(), nullptr);
    Frames(49, 10);
    EXPECT_EQ(heard.Count(s, 13), 0u);
    Frames(2, 10);
    EXPECT_EQ(heard.Count(s, 13), 1u);
    game->GetGameLayer()->RemoveChild(s);

    // A scene leaves once: the level's end is played on a new one.
    s = game->GetGameLayer()->AddChild(std::make_unique<TestScene>());
    s->SetName(u"episode_harbour.harbour.The Harbour");
    s->AddReceiver(&heard);
    s->ShowLevelCompleteDialog();
    HLF::Dialog* dialog = s->GetLevelCompleteDialog();
    ASSERT_NE(dialog, nullptr);
    auto* stats = dynamic_cast<HLF::Label*>(dialog->FindChild(u"StatsLabel"));
    ASSERT_NE(stats, nullptr);
    const std::string text = LLF::ToUtf8(stats->GetText());
    EXPECT_EQ(text.rfind("Hints used: 0\nFastest find: ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "Gold found in all: 0");
    dialog->OnOk();
    Frames(52, 10);
    EXPECT_EQ(heard.Count(s, 15), 1u);

    // The first-visit ribbon: the map name, and the scene's number in its episode.
    RR::GameSceneEntry entry;
    entry.ordinal = 4;
    entry.numberInEpisode = 2;
    s->SetFlowEntry(entry);
    ASSERT_TRUE(s->ShowSceneRibbon());
    auto* label = dynamic_cast<HLF::Label*>(s->FindSceneControl(u"SceneRibbonLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), u"The Harbour");
    auto* number = dynamic_cast<HLF::Label*>(s->FindSceneControl(u"SceneRibbonNumber"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetText(), u"Scene 2");
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("Error"), std::string::npos) << line;
    game->GetGameLayer()->RemoveChild(s);
}

// The level-complete dialog reads cleanly with the longest values (every statistic on one line
// of its label, everything inside the dialog), then rewards: the stars of the rating land one
// after the other, and the gold found here counts up from 0.
TEST_F(ShippedSceneTest, LevelCompleteDialogFitsItsTextAndCountsTheReward) {
    game->SetCurrentProfile(u"ANNA");
    RR::GamePlayer& player = RR::GetScript()->GetPlayer();
    player.SetGameTime(int64_t(99) * 3600000 + 59 * 60000 + 59000);
    player.SetGold(2000000000);
    TestScene* s = game->GetGameLayer()->AddChild(std::make_unique<TestScene>());
    s->SetName(u"episode_harbour.harbour.The Harbour");
    struct Case {
        int64_t levelMs, finds;
        int stars;
    };
    for (const Case c :
         {Case{10 * 20000, 10, 3}, Case{10 * 45000, 10, 2}, Case{int64_t(59) * 60000 + 59000, 7, 1}}) {
        SCOPED_TRACE(c.stars);
        s->stats = {7, 500, 59 * 60000 + 59000, c.levelMs, 1234567, c.finds};
        s->ShowLevelCompleteDialog();
        HLF::Dialog* dialog = s->GetLevelCompleteDialog();
        ASSERT_NE(dialog, nullptr);
        auto* stats = dynamic_cast<HLF::Label*>(dialog->FindChild(u"StatsLabel"));
        ASSERT_NE(stats, nullptr);
        std::string lines;
        for (const WString& line : stats->GetLines())
            lines += LLF::ToUtf8(line) + "|";
        EXPECT_EQ(stats->GetLines().size(), 7u) << lines;
        EXPECT_NE(stats->GetText().find(u"Fastest find: under a second"), WString::npos);
        const auto inside = [&](const Control* part) {
            ASSERT_NE(part, nullptr);
            EXPECT_GE(part->GetPos().x, 0) << LLF::ToUtf8(part->GetName());
            EXPECT_LE(part->GetPos().x + float(part->GetSize().x), float(dialog->GetSize().x))
                << LLF::ToUtf8(part->GetName());
            EXPECT_LE(part->GetPos().y + float(part->GetSize().y), float(dialog->GetSize().y))
                << LLF::ToUtf8(part->GetName());
        };
        for (const char16_t* name : {u"StatsLabel", u"OkButton", u"CoinsLabel", u"Star1", u"Star3"})
            inside(dialog->FindChild(name));
        EXPECT_LE(stats->GetPos().y + float(stats->GetTextHeight()),
                  dialog->FindChild(u"CoinsLabel")->GetPos().y);

        const auto star = [&](int i) {
            return dynamic_cast<HLF::StaticImage*>(dialog->FindChild(u"Star" + LLF::ToString(i)));
        };
        auto* coins = dynamic_cast<HLF::Label*>(dialog->FindChild(u"CoinsLabel"));
        Frames(50, 10);
        EXPECT_FALSE(star(1)->IsVisible());
        Frames(50, 10); // 1000 ms: the first star has landed
        EXPECT_TRUE(star(1)->IsVisible());
        EXPECT_FALSE(star(3)->IsVisible());
        Frames(100, 10); // 2000 ms: all three, the count begins
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(star(i)->GetImageCell(), i <= c.stars ? 1 : 0) << i;
        EXPECT_TRUE(coins->IsVisible());
        EXPECT_NE(coins->GetText(), u"+1,234,567");
        Frames(150, 10);
        EXPECT_EQ(coins->GetText(), u"+1,234,567");
        dialog->GetOkButton()->Click();
        game->FlushDeleteLater();
    }
    game->GetGameLayer()->RemoveChild(s);
}

// A tip never opens over another dialog: asked for under the in-game menu it waits (once) and
// opens as the menu closes, one asked for under a tip follows that tip, and one asked for under
// the level-complete dialog opens when the dialog closes; the level ends only after it is read.
TEST_F(ShippedSceneTest, TipsWaitForTheOpenDialog) {
    game->SetCurrentProfile(u"ANNA");
    HLF::ControlFactory::GetInstance().Register(std::make_unique<FakeTutorialDialog>());
    std::vector<WString> shown;
    RR::Scene::SetTutorialLoader([&](Control&, const WString&, const WString& id) {
        shown.push_back(id);
        return true;
    });
    TestScene* s = game->GetGameLayer()->AddChild(std::make_unique<TestScene>());
    s->SetName(u"episode_harbour.harbour.The Harbour");
    s->AddReceiver(&heard);
    const auto tip = [s] { return dynamic_cast<HLF::Dialog*>(s->FindChild(u"GameTutorialDialog")); };
    const auto read = [&] {
        HLF::Dialog* open = tip();
        ASSERT_NE(open, nullptr);
        open->OnOk();
        game->FlushDeleteLater();
    };

    s->OpenInGameMenu();
    Frames(2, 10);
    ASSERT_NE(s->GetInGameMenu(), nullptr);
    EXPECT_FALSE(s->ShowTutorial(u"GoldItems"));
    EXPECT_FALSE(s->ShowTutorial(u"GoldItems"));
    EXPECT_EQ(s->GetPendingTips(), std::vector<WString>{u"GoldItems"});
    EXPECT_EQ(tip(), nullptr);
    s->GetInGameMenu()->OnOk();
    game->FlushDeleteLater();
    EXPECT_NE(tip(), nullptr);
    EXPECT_EQ(shown, std::vector<WString>{u"GoldItems"});
    EXPECT_FALSE(s->ShowTutorial(u"WrongClicks"));
    read();
    EXPECT_EQ(shown.back(), u"WrongClicks");
    read();
    EXPECT_EQ(tip(), nullptr);
    EXPECT_TRUE(s->GetPendingTips().empty());

    s->ShowLevelCompleteDialog();
    EXPECT_FALSE(s->ShowTutorial(u"HintUse"));
    s->GetLevelCompleteDialog()->OnOk();
    game->FlushDeleteLater();
    EXPECT_EQ(shown.back(), u"HintUse");
    Frames(100, 10);
    EXPECT_EQ(heard.Count(s, 15), 0u);
    read();
    Frames(60, 10);
    EXPECT_EQ(heard.Count(s, 15), 1u);
    game->GetGameLayer()->RemoveChild(s);
    game->FlushDeleteLater();
    RR::Scene::SetTutorialLoader(nullptr);
    RegisterPrototypes();
}

// The in-game menu's Options opens the options dialog over the menu, which stays; its Help closes
// the menu and shows the scene's tips again in order, seen before or not and with tips switched
// off. Shown again, they are seen as before.
TEST_F(ShippedSceneTest, InGameMenuOptionsOpensOverItAndHelpShowsTheTipsAgain) {
    game->SetCurrentProfile(u"ANNA");
    HLF::ControlFactory::GetInstance().Register(std::make_unique<FakeTutorialDialog>());
    std::vector<WString> shown;
    RR::Scene::SetTutorialLoader([&](Control&, const WString&, const WString& id) {
        shown.push_back(id);
        return true;
    });
    TestScene* s = game->GetGameLayer()->AddChild(std::make_unique<TestScene>());
    s->SetName(u"episode_harbour.harbour.The Harbour");
    s->helpTips = {u"GoldItems", u"HintUse"};
    const auto tip = [s] { return dynamic_cast<HLF::Dialog*>(s->FindChild(u"GameTutorialDialog")); };
    const auto read = [&] {
        HLF::Dialog* open = tip();
        ASSERT_NE(open, nullptr);
        open->OnOk();
        game->FlushDeleteLater();
    };
    const auto menuButton = [s](const char16_t* name) {
        return s->GetInGameMenu() ? dynamic_cast<HLF::Button*>(s->GetInGameMenu()->FindChild(name)) : nullptr;
    };
    ASSERT_TRUE(s->ShowTutorial(u"GoldItems"));
    read();
    SwitchTipsOff();
    shown.clear();

    s->OpenInGameMenu();
    Frames(2, 10);
    HLF::Button* options = menuButton(u"OptionsBtn");
    ASSERT_NE(options, nullptr);
    options->Click();
    HLF::Dialog* dialog = s->GetMenuOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(s->GetInGameMenu()->GetChildDialog(), dialog);
    EXPECT_TRUE(dialog->IsKindOf("OptionsDialog"));
    std::unique_ptr<Control> layout =
        HLF::ControlFactory::GetInstance().CreateFromFile(u"scripts/dialogs/dlg_options.xml", u"optionsdlg");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(dialog->GetAbsolutePos().x, layout->GetPos().x);
    EXPECT_EQ(dialog->GetAbsolutePos().y, layout->GetPos().y);
    options->Click(); // the one dialog
    EXPECT_EQ(s->GetMenuOptions(), dialog);
    dialog->OnOk();
    game->FlushDeleteLater();
    EXPECT_EQ(s->GetMenuOptions(), nullptr);
    ASSERT_NE(s->GetInGameMenu(), nullptr);
    EXPECT_TRUE(shown.empty());

    HLF::Button* helpButton = menuButton(u"HelpBtn");
    ASSERT_NE(helpButton, nullptr);
    helpButton->Click();
    game->FlushDeleteLater();
    EXPECT_EQ(s->GetInGameMenu(), nullptr);
    EXPECT_EQ(shown, std::vector<WString>{u"GoldItems"});
    read();
    EXPECT_EQ(shown, (std::vector<WString>{u"GoldItems", u"HintUse"}));
    read();
    EXPECT_EQ(tip(), nullptr);
    EXPECT_FALSE(s->ShowTutorial(u"GoldItems"));
    EXPECT_EQ(shown.size(), 2u);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("Error"), std::string::npos) << line;
    game->GetGameLayer()->RemoveChild(s);
    game->FlushDeleteLater();
    RR::Scene::SetTutorialLoader(nullptr);
    RegisterPrototypes();
}

// Level complete: the scene is recorded complete for the player, the dialog opens, and the
// power-up tips follow the unlocked count: the first-power-up tip until it was seen, then the
// new-power-up tip whenever more are unlocked than the player has been told of.
TEST_F(ShippedSceneTest, LevelCompleteRecordsTheSceneAndAnnouncesPowerups) {
    game->SetCurrentProfile(u"ANNA");
    RR::ReefRunnerScript* script = RR::GetScript();
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(script->GetPlayer().SetProgress(u"episode_harbour", u"harbour", u"complete"));
    RR::GameStore store(&script->GetPlayer());
    ASSERT_TRUE(store.Load(u"scripts/game/gamestore.xml"));
    const int unlocked = int(store.GetUnlockedItems().size());
    ASSERT_GT(unlocked, 1);
    ASSERT_TRUE(script->GetPlayer().SetProgress(u"episode_harbour", u"harbour", u""));

    HLF::ControlFactory::GetInstance().Register(std::make_unique<FakeTutorialDialog>());
    std::vector<WString> shown;
    RR::Scene::SetTutorialLoader([&](Control&, const WString&, const WString& id) {
        shown.push_back(id);
        return true;
    });
    struct Case {
        const char* what;
        const char16_t* firstSeen;
        int told;
        std::vector<WString> shown;
    };
    const Case cases[] = {
        {"the first unlocked power-ups", u"false", 0, {u"FirstPowerup"}},
        {"nothing new since", u"true", unlocked, {}},
        {"more since", u"true", unlocked - 1, {u"NewPowerup"}},
    };
    HLF::Player profile(u"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile.SetVar(u"save/tutorials", u"FirstPowerup", c.firstSeen);
        profile.SetVar(u"save/tutorials", u"NewPowerup", u"false");
        profile.SetVar(u"save/player/stats", u"stats_unlockedpowerups", LLF::ToString(c.told));
        shown.clear();
        TestScene* s = game->GetGameLayer()->AddChild(std::make_unique<TestScene>());
        s->SetName(u"episode_harbour.harbour.The Harbour");

        s->CompleteLevelBookkeeping();
        EXPECT_TRUE(script->GetPlayer().IsSceneComplete(u"episode_harbour", u"harbour"));
        ASSERT_NE(s->GetLevelCompleteDialog(), nullptr);
        // The tips wait for the level-complete dialog.
        EXPECT_EQ(s->GetPendingTips(), c.shown);
        EXPECT_TRUE(shown.empty());
        s->GetLevelCompleteDialog()->OnOk();
        EXPECT_EQ(shown, c.shown);
        WString told;
        ASSERT_TRUE(profile.GetVar(u"save/player/stats", u"stats_unlockedpowerups", told));
        EXPECT_EQ(told, LLF::ToString(unlocked));
        game->GetGameLayer()->RemoveChild(s);
        game->FlushDeleteLater();
    }
    RR::Scene::SetTutorialLoader(nullptr);
    RegisterPrototypes();
}

} // namespace

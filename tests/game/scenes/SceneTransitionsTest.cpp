// What a player does while a hidden-object scene is on its way somewhere: the leave for the map,
// the level's end after the last find, and the ending of a won mini-game each happen exactly once
// and leave the player where the game can go on, whatever is clicked, typed or opened meanwhile.
// Every interruption is delivered as the click message of its button whether or not the button
// is enabled (a second click of a double click is already on its way when the first disables it).
// Under the scene's own dialogs its buttons, the power-ups button included, are off.
#include "game/scenes/SceneSeek.h"

#include "engine/core/Strings.h"
#include "engine/platform/AppWindow.h"
#include "engine/xml/Conversions.h"
#include "framework/app/Game.h"
#include "framework/core/Player.h"
#include "framework/dialogs/Dialog.h"
#include "framework/widgets/Button.h"
#include "game/minigames/MiniGame.h"
#include "game/shell/GameFlow.h"
#include "game/shell/GamePlayer.h"
#include "game/shell/ShellDialogs.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/game/scenes/SceneTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using HLF::Control;
using LLF::WString;
namespace fs = std::filesystem;

enum class Interruption { Menu, Tip, Powerup, Map, Hint, Escape, FocusLoss };
enum class Transition { Leave, Completion, MiniGameEnd };

const char* Name(Interruption i) {
    constexpr const char* names[] = {"menu", "tip", "power-up", "map", "hint", "Escape", "focus loss"};
    return names[int(i)];
}
const char* Name(Transition t) {
    constexpr const char* names[] = {"leave", "completion", "mini-game end"};
    return names[int(t)];
}

// The tips the scene asks for by itself (the mini-game's at its start); marked seen so that only
// the tip a case opens shows.
constexpr const char16_t* kTips[] = {u"SeekSceneGoal", u"GoldItems",  u"WrongClicks", u"HintUse",
                                     u"FirstPowerup",  u"NewPowerup", u"PowerupUse",  u"MiniGame_barrels"};

class SceneTransitionsTest : public SceneTest::BuiltDataGame {
protected:
    void SetUp() override {
        SceneTest::BuiltDataGame::SetUp();
        RR::RegisterShellDialogPrototypes(); // real tips, made from the game's tutorial file
    }
    void TearDown() override {
        SceneTest::BuiltDataGame::TearDown();
        RR::Scene::SetTutorialLoader(nullptr);
    }
    void DropScene() override { Drop(); }

    // Two 20 x 20 objects to find (their right halves transparent) on a 600 x 600 background.
    std::string WriteScene() {
        const std::string folder = data.Path() + "made/";
        fs::create_directories(folder);
        SceneTest::WriteLayer(folder + "bg.png", 600, 600, {0, 0, 600, 600});
        SceneTest::WriteLayer(folder + "obj.png", 20, 20, {0, 0, 10, 20});
        LLFTest::WriteFileBytes(
            folder + "scene.xml",
            "<game><scene><view><staticimage name=\"id_1\" imageName=\"t_bg\" pos=\"0,0\">"
            "<staticimage name=\"id_2\" imageName=\"t_obj\" pos=\"40,40\" doAlphaPixelCheck=\"true\"/>"
            "<staticimage name=\"id_3\" imageName=\"t_obj\" pos=\"100,40\" doAlphaPixelCheck=\"true\"/>"
            "<control name=\"id_frontplane\" size=\"600,600\" renderable=\"false\"/>"
            "</staticimage></view><animations/><resources>"
            "<object id=\"id_1\" type=\"background\" text=\"LevelBase\" dims=\"600,600\"/>"
            "<object id=\"id_2\" type=\"1\" text=\"Rope\" dims=\"20,20\"/>"
            "<object id=\"id_3\" type=\"1\" text=\"Bell\" dims=\"20,20\"/>"
            "</resources></scene><assets><SceneAssets><image name=\"t_bg\" src=\"" +
                folder + "bg.png\"/><image name=\"t_obj\" src=\"" + folder +
                "obj.png\"/></SceneAssets></assets></game>");
        return folder;
    }
    void Open(bool withMiniGame, const char16_t* unseenTip = nullptr) {
        Drop();
        RR::GetScript()->GetPlayer().ResetProgress();
        RR::GetScript()->GetPlayer().SetStoreItemCount(u"compass", 1);
        HLF::Player profile(u"");
        for (const char16_t* tip : kTips)
            profile.SetVar(RR::kTutorialsSavePath, tip,
                           unseenTip && WString(tip) == unseenTip ? u"false" : u"true");
        RR::GameSceneEntry entry;
        if (withMiniGame)
            entry.miniGame = u"barrels";
        scene = PlaceScene<RR::SceneSeek>(folder, entry, &heard);
        Frames(300);
        ASSERT_EQ(scene->GetState(), RR::SCENE_STATE_READY);
        heard.entries.clear();
        log.Clear();
    }
    void Drop() { RemoveScene(scene); }
    void Frames(uint32_t ms, uint32_t dt = 10) {
        for (uint32_t t = 0; t < ms; t += dt)
            game->UpdateFrame(dt);
    }
    // The click message of a button, delivered to whoever listens to it.
    static void Click(Control* button) {
        ASSERT_NE(button, nullptr);
        button->Send(LLF::Message(button, HLF::ButtonMsg::Clicked));
    }
    void Find(float x, float y) { scene->DispatchSceneInput(LLF::MSG_MOUSE_UP, {x, y}); }
    RR::MiniGame* MiniGame() const { return SceneTest::FindMiniGame(*scene); }
    HLF::Dialog* Tip() const { return dynamic_cast<HLF::Dialog*>(scene->FindChild(u"GameTutorialDialog")); }

    void Interrupt(Interruption what, Transition during) {
        RR::MiniGame* miniGame = during == Transition::MiniGameEnd ? MiniGame() : nullptr;
        switch (what) {
        case Interruption::Menu:
            Click(miniGame ? miniGame->GetMenuButton() : scene->GetUiControl(u"sceneseek_ui_button_menu"));
            break;
        case Interruption::Tip:
            HLF::Player(u"").SetVar(RR::kTutorialsSavePath, u"FirstPowerup", u"false");
            scene->ShowTutorial(u"FirstPowerup"); // a tip a mini-game lets through
            break;
        case Interruption::Powerup:
            Click(scene->GetUiControl(u"sceneseek_ui_bottom_powerbtn"));
            break;
        case Interruption::Map:
            Click(miniGame ? miniGame->GetMapButton() : scene->GetUiControl(u"sceneseek_ui_button_map"));
            break;
        case Interruption::Hint:
            scene->OnHintRecharged(); // the recharge ends now, then the hint is used
            Click(scene->GetUiControl(u"sceneseek_ui_button_hint"));
            break;
        case Interruption::Escape: {
            LLF::AppWindow& window = LLF::AppWindow::GetInstance();
            window.Send(LLF::Message(&window, LLF::MSG_KEY_DOWN, LLF::KEY_ESCAPE));
            window.Send(LLF::Message(&window, LLF::MSG_KEY_UP, LLF::KEY_ESCAPE));
            break;
        }
        case Interruption::FocusLoss: {
            bool wait = false;
            game->OnDeactivate(wait);
            Frames(300);
            game->OnActivate();
            break;
        }
        }
    }
    // The player answers what the interruption opened: the tip and the menu with OK (back to
    // play), the power-ups dialog by choosing the compass.
    void Answer() {
        if (HLF::Dialog* tip = Tip())
            tip->OnOk();
        if (HLF::Dialog* menu = scene->GetInGameMenu())
            menu->OnOk();
        if (Control* dialog = scene->GetPowerupsDialog()) {
            const std::vector<Control*> items = scene->FindControlsByNamePart(u"StoreItem_compass", dialog);
            ASSERT_EQ(items.size(), 1u);
            Click(items.front()->FindChild(u"ItemButton"));
        }
    }

    LLFTest::TempDir data;
    std::string folder;
    RR::SceneSeek* scene = nullptr;
    FwTest::Recorder heard;
};

// The power-ups button, like the others, is off under the in-game menu and a tip, and a click of
// it already on its way opens nothing there; closing the dialog brings it back.
TEST_F(SceneTransitionsTest, ThePowerupsButtonIsOffUnderTheMenuAndTips) {
    folder = WriteScene();
    ASSERT_NO_FATAL_FAILURE(Open(false));
    Control* powerups = scene->GetUiControl(u"sceneseek_ui_bottom_powerbtn");
    ASSERT_NE(powerups, nullptr);
    EXPECT_TRUE(powerups->IsEnabled());
    for (const char* dialog : {"menu", "tip"}) {
        SCOPED_TRACE(dialog);
        if (dialog == std::string("menu")) {
            Click(scene->GetUiControl(u"sceneseek_ui_button_menu"));
        } else {
            HLF::Player(u"").SetVar(RR::kTutorialsSavePath, u"HintUse", u"false");
            ASSERT_TRUE(scene->ShowTutorial(u"HintUse"));
        }
        Frames(100);
        ASSERT_TRUE(scene->GetInGameMenu() || Tip());
        EXPECT_FALSE(powerups->IsEnabled());
        Click(powerups);
        Frames(100);
        EXPECT_EQ(scene->GetPowerupsDialog(), nullptr);
        ASSERT_NO_FATAL_FAILURE(Answer());
        Frames(400);
        EXPECT_EQ(scene->GetState(), RR::SCENE_STATE_READY);
        EXPECT_TRUE(powerups->IsEnabled());
        EXPECT_TRUE(scene->GetUiControl(u"sceneseek_ui_button_map")->IsEnabled());
    }
}

TEST_F(SceneTransitionsTest, EveryInterruptionLeavesEachTransitionHappeningOnce) {
    folder = WriteScene();
    const Interruption interruptions[] = {Interruption::Menu,     Interruption::Tip,  Interruption::Powerup,
                                          Interruption::Map,      Interruption::Hint, Interruption::Escape,
                                          Interruption::FocusLoss};
    // The interruption comes in the same frame as the transition's start (the second click of a
    // double click) or while it runs.
    const uint32_t delays[] = {0, 200};
    for (Transition during : {Transition::Leave, Transition::Completion, Transition::MiniGameEnd})
        for (Interruption what : interruptions)
            for (uint32_t delay : delays) {
                SCOPED_TRACE(std::string(Name(what)) + " during the " + Name(during) + ", after " +
                             std::to_string(delay) + " ms");
                ASSERT_NO_FATAL_FAILURE(Open(during == Transition::MiniGameEnd));
                switch (during) {
                case Transition::Leave:
                    Click(scene->GetUiControl(u"sceneseek_ui_button_map"));
                    break;
                case Transition::Completion:
                    Find(45, 45);
                    Frames(200);
                    Find(105, 45);
                    break;
                case Transition::MiniGameEnd:
                    Find(45, 45);
                    Find(105, 45);
                    Frames(1600);
                    ASSERT_NE(MiniGame(), nullptr);
                    Frames(31000, 20);
                    ASSERT_TRUE(MiniGame()->GetSkipButton()->IsEnabled());
                    Click(MiniGame()->GetSkipButton());
                    break;
                }
                Frames(delay);
                Interrupt(what, during);
                Frames(400);
                // Nothing opens over a leave or the level's end; over a mini-game's ending a tip
                // or the power-ups dialog may, and the level's end waits for it.
                const bool opened = Tip() || scene->GetInGameMenu() || scene->GetPowerupsDialog();
                EXPECT_EQ(opened, during == Transition::MiniGameEnd &&
                                      (what == Interruption::Tip || what == Interruption::Powerup));
                ASSERT_NO_FATAL_FAILURE(Answer());
                Frames(6000);
                ASSERT_NO_FATAL_FAILURE(Answer()); // a tip that waited for the level's end
                Frames(1000);

                const auto count = [&](RR::SceneMsg code) { return heard.Count(scene, int(code)); };
                if (during == Transition::Leave) {
                    // Once, and for the map: the menu, tip and power-up asked for meanwhile stay shut.
                    EXPECT_EQ(count(RR::SceneMsg::ShowMap), 1u);
                    EXPECT_EQ(count(RR::SceneMsg::ShowMenu), 0u);
                    EXPECT_EQ(scene->GetState(), RR::SCENESEEK_STATE_SHOWMAP);
                    EXPECT_EQ(scene->GetInGameMenu(), nullptr);
                    EXPECT_EQ(Tip(), nullptr);
                    EXPECT_EQ(scene->GetPowerupsDialog(), nullptr);
                    for (const char16_t* name :
                         {u"sceneseek_ui_button_map", u"sceneseek_ui_button_menu",
                          u"sceneseek_ui_bottom_powerbtn", u"sceneseek_ui_button_hint"})
                        EXPECT_FALSE(scene->GetUiControl(name)->IsEnabled()) << LLF::ToUtf8(name);
                    continue;
                }
                // The level ends once, with its dialog, and closing it leaves the scene once.
                EXPECT_EQ(log.Count("SceneSeek::DoState() - SCENESEEK_STATE_LEVELCOMPLETE"), 1u);
                EXPECT_EQ(log.Count("SceneSeek::DoState() - SCENESEEK_STATE_STARTMINIGAME"), 1u);
                EXPECT_EQ(count(RR::SceneMsg::ShowMap) + count(RR::SceneMsg::ShowMenu), 0u);
                if (during == Transition::MiniGameEnd) {
                    EXPECT_TRUE(scene->IsMiniGameWon());
                    EXPECT_EQ(log.Count("MiniGame::DoState() - MINIGAME_STATE_WON"), 1u);
                    EXPECT_EQ(log.Count("MiniGame::DoState() - MINIGAME_STATE_CLOSEMINIGAME"), 1u);
                }
                HLF::Dialog* dialog = scene->GetLevelCompleteDialog();
                ASSERT_NE(dialog, nullptr);
                EXPECT_FALSE(scene->GetUiControl(u"sceneseek_ui_bottom_powerbtn")->IsEnabled());
                EXPECT_FALSE(scene->GetUiControl(u"sceneseek_ui_button_map")->IsEnabled());
                dialog->OnOk();
                Frames(1000);
                // The power-up tip refused during the completion was asked for again at the level's
                // end; it waited behind the dialog and the level ends once it is read.
                if (during == Transition::Completion && what == Interruption::Tip) {
                    ASSERT_NE(Tip(), nullptr);
                    EXPECT_EQ(count(RR::SceneMsg::LevelComplete), 0u);
                    ASSERT_NO_FATAL_FAILURE(Answer());
                    Frames(1000);
                }
                EXPECT_EQ(Tip(), nullptr);
                EXPECT_EQ(count(RR::SceneMsg::LevelComplete), 1u);
            }
}

// A mini-game's first-time tip opens over it as it starts and pauses it: the skip button stays off
// under the tip however long it is read, and the game goes on when it closes.
TEST_F(SceneTransitionsTest, TheMiniGameWaitsUnderItsFirstTimeTip) {
    folder = WriteScene();
    ASSERT_NO_FATAL_FAILURE(Open(true, u"MiniGame_barrels"));
    Find(45, 45);
    Find(105, 45);
    Frames(1600);
    ASSERT_NE(MiniGame(), nullptr);
    ASSERT_NE(Tip(), nullptr);
    EXPECT_EQ(MiniGame()->GetState(), RR::MINIGAME_STATE_PAUSED);
    Frames(31000, 20);
    EXPECT_FALSE(MiniGame()->GetSkipButton()->IsEnabled());
    ASSERT_NO_FATAL_FAILURE(Answer());
    Frames(400);
    EXPECT_EQ(Tip(), nullptr);
    EXPECT_EQ(MiniGame()->GetState(), RR::MINIGAME_STATE_READY);
    EXPECT_TRUE(MiniGame()->GetSkipButton()->IsEnabled());
    EXPECT_EQ(log.Count("SceneSeek::DoState() - SCENESEEK_STATE_LEVELCOMPLETE"), 0u);
}

} // namespace

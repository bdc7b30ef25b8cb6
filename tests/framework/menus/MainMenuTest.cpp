// The base main menu on the game's shipped layouts: its four controls, the welcome text, the
// play button with and without a profile, and the dialogs it opens at most once.
#include "framework/menus/MainMenu.h"

#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "framework/app/Game.h"
#include "framework/assets/AssetsLoader.h"
#include "framework/core/ControlFactory.h"
#include "framework/dialogs/Dialogs.h"
#include "framework/dialogs/MessageDialogs.h"
#include "framework/dialogs/OptionsDialog.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Edit.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/Widgets.h"
#include "tests/framework/core/GameDataFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace HLF;
using LLF::WString;

class CountingMenu : public MainMenu {
public:
    using MainMenu::MainMenu;
    bool OnPlay() override {
        ++plays;
        return true;
    }
    int plays = 0;
};

class MainMenuTest : public ::testing::Test {
protected:
    // Framework and engine parts are registered once for the whole suite, before any test's SetUp
    // runs.
    static void SetUpTestSuite() { FwTest::RegisterFrameworkAndEngineParts(); }
    // The working directory switches to the game data folder first, so the config docs and the
    // relative script paths below resolve; assets load only after the silent sound driver is
    // chosen.
    void SetUp() override {
        oldDir_ = LLF::OS_GetCurrentDir();
        ASSERT_TRUE(LLF::OS_SetCurrentDir(LLF::FromUtf8(GAME_DATA_DIR)));
        game = std::make_unique<Game>();
        FwTest::ResetUserFolder(*game);
        ASSERT_TRUE(game->LoadConfigDocs());
        game->OnActivate();
        ASSERT_TRUE(FwTest::ChooseSilentSound());
        AssetsLoader& loader = game->GetAssetsLoader();
        // The first call sets the GUI group and the next two add to it, so one LoadNow loads
        // images, fonts and sounds together.
        loader.SetGroupFromFile(u"scripts/images.xml", u"GUI");
        loader.AddGroupFromFile(u"scripts/fonts.xml", u"GUI");
        loader.AddGroupFromFile(u"scripts/sounds.xml", u"GUI");
        ASSERT_TRUE(loader.LoadNow());
        // The game layer takes ownership through AddChild, and the test keeps only a raw pointer;
        // `heard` is given to the menu as its receiver.
        auto made = std::make_unique<CountingMenu>(&heard);
        menu = static_cast<CountingMenu*>(game->GetGameLayer()->AddChild(std::move(made)));
        // The play button must exist after ForceState(0); SetState(1, 0) plus one frame puts the
        // menu in a state where its buttons answer clicks.
        menu->ForceState(0);
        ASSERT_NE(menu->GetPlayButton(), nullptr);
        menu->SetState(1, 0);
        Frames(1);
    }
    // Teardown runs in reverse: groups unload and the sound driver is released before the game is
    // destroyed, and the old directory comes back last.
    void TearDown() override {
        game->GetAssetsLoader().UnloadGroups();
        LLF::EngineParts::ReleaseSoundDriver();
        game.reset();
        LLF::OS_SetCurrentDir(oldDir_);
    }
    // Each frame advances 50 ms, so Frames(10) covers 500 ms.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            game->UpdateFrame(50);
    }

    LLFTest::LogCapture log;
    std::unique_ptr<Game> game;
    CountingMenu* menu = nullptr;
    LLF::MessageReceiver heard;

private:
    WString oldDir_;
};

// The first click finds no profile, so it opens the name dialog instead of calling OnPlay.
TEST_F(MainMenuTest, PlayWithoutAProfileAsksForANameThenWelcomesThePlayerAndPlays) {
    EXPECT_EQ(menu->GetWelcomeLabel()->GetText(), game->GetStringVar(u"mainmenu_label_welcome"));
    menu->GetPlayButton()->Click();
    ProfileNewDialog* dialog = menu->GetProfileNewDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(menu->GetPlayButton()->IsEnabled()); // the menu waits for the dialog
    EXPECT_EQ(menu->plays, 0);
    dialog->GetNameEdit()->SetText(u"Zoë");
    dialog->OnOk();
    // One frame lets the closed dialog leave, so the getter returns null.
    Frames(1);
    EXPECT_EQ(menu->GetProfileNewDialog(), nullptr);
    EXPECT_TRUE(menu->GetPlayButton()->IsEnabled());
    EXPECT_EQ(menu->GetWelcomeLabel()->GetText(), game->GetStringVar(u"mainmenu_label_welcome_front") +
                                                      u"Zoë" +
                                                      game->GetStringVar(u"mainmenu_label_welcome_end"));
    // Confirming the name leads straight to one play, with no second click.
    EXPECT_EQ(menu->plays, 1);
    // With a profile, play plays at once.
    menu->GetPlayButton()->Click();
    EXPECT_EQ(menu->plays, 2);
    EXPECT_EQ(menu->GetProfileNewDialog(), nullptr);
}

TEST_F(MainMenuTest, ASecondRequestMakesTheOpenDialogFlickerInsteadOfOpeningAnother) {
    menu->GetOptionsButton()->Click();
    OptionsDialog* options = menu->GetOptionsDialog();
    ASSERT_NE(options, nullptr);
    Frames(10); // its show effect is over
    // Children are counted after the show effect ends, so a second dialog would raise this number.
    const size_t children = menu->GetChildsCount();
    // ShowOptions reports success even though it reuses the open dialog.
    EXPECT_TRUE(menu->ShowOptions());
    EXPECT_EQ(menu->GetOptionsDialog(), options);
    EXPECT_EQ(menu->GetChildsCount(), children);
    // 4 alpha blinks over 400 ms: 127 first, 255 at the end.
    Frames(1);
    // After one 50 ms frame the blink is at 127; after 11 frames, 550 ms in, the 400 ms blink has
    // ended at 255.
    EXPECT_EQ(options->GetAlpha(), 127);
    Frames(10);
    EXPECT_EQ(options->GetAlpha(), 255);
    // Closing it gives the menu back.
    options->OnOk();
    Frames(1);
    EXPECT_EQ(menu->GetOptionsDialog(), nullptr);
    EXPECT_TRUE(menu->GetOptionsButton()->IsEnabled());
}

TEST_F(MainMenuTest, TheButtonsAreIgnoredOutsideTheMenuStatesAndQuitTellsTheListener) {
    // State 5 lies outside the menu states, so the options click opens nothing.
    menu->SetState(5, 0);
    Frames(1);
    menu->GetOptionsButton()->Click();
    EXPECT_EQ(menu->GetOptionsDialog(), nullptr);
    menu->SetState(2, 0);
    Frames(1);
    LLF::MessageSender* quitSeen = nullptr;
    // The listener records the sender of code 0 messages only; it takes this one as the quit
    // notice.
    struct Listener : LLF::MessageReceiver {
        LLF::MessageSender** seen;
        bool ReceiveMsg(const LLF::Message& msg) override {
            if (msg.GetCode() == 0)
                *seen = msg.GetSender();
            return true;
        }
    } listener;
    listener.seen = &quitSeen;
    // The listener is a stack local, so it is removed again before the test returns.
    menu->AddReceiver(&listener);
    // quitting asks first: No gives the menu back, Yes quits
    menu->GetQuitButton()->Click();
    ASSERT_NE(menu->GetQuitDialog(), nullptr);
    EXPECT_FALSE(menu->GetPlayButton()->IsEnabled());
    menu->GetQuitDialog()->OnCancel();
    Frames(1);
    EXPECT_EQ(menu->GetQuitDialog(), nullptr);
    // Cancel sends no code 0 message and re-enables the buttons.
    EXPECT_EQ(quitSeen, nullptr);
    EXPECT_TRUE(menu->GetPlayButton()->IsEnabled());
    menu->GetQuitButton()->Click();
    ASSERT_NE(menu->GetQuitDialog(), nullptr);
    menu->GetQuitDialog()->OnOk();
    // OnOk notifies the listener right away, with no frame in between.
    EXPECT_EQ(quitSeen, menu);
    menu->RemoveReceiver(&listener);
}

} // namespace

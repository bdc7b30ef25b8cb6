#pragma once
// The game on the build's generated data folder, for the game's tests: run from that folder with a
// first-run user folder, the silent sound driver and the asset groups a test names loaded in one
// run. What a test put on the game's layers it takes away in DropTestControls, which runs before
// the groups are unloaded and the game goes.
#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "game/shell/GamePlayer.h"
#include "game/shell/ReefRunnerGame.h"
#include "game/shell/ReefRunnerScript.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/framework/core/GameDataFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace RRTest {

// A group of an asset list: "scripts/images.xml" and "GUI", say.
struct AssetGroup {
    const char16_t* list;
    const char16_t* group;
};

class BuiltDataGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FwTest::RegisterFrameworkAndEngineParts(); }
    // Starts the game with the groups loaded; with a profile name, that player is current and its
    // progress loaded. The log capture starts empty after the loading.
    void StartGame(std::initializer_list<AssetGroup> groups, const char16_t* profile = nullptr) {
        oldDir_ = LLF::OS_GetCurrentDir();
        ASSERT_TRUE(LLF::OS_SetCurrentDir(LLF::FromUtf8(GAME_DATA_DIR)));
        game = std::make_unique<RR::ReefRunnerGame>();
        FwTest::ResetUserFolder(*game);
        ASSERT_TRUE(game->LoadConfigDocs());
        game->OnActivate();
        if (profile)
            game->SetCurrentProfile(profile);
        ASSERT_TRUE(FwTest::ChooseSilentSound());
        HLF::AssetsLoader& loader = game->GetAssetsLoader();
        bool first = true;
        for (const AssetGroup& g : groups) {
            ASSERT_TRUE(first ? loader.SetGroupFromFile(g.list, g.group)
                              : loader.AddGroupFromFile(g.list, g.group));
            first = false;
        }
        ASSERT_TRUE(loader.LoadNow());
        if (profile)
            RR::GetScript()->GetPlayer().Load();
        log.Clear();
    }
    void TearDown() override {
        if (game) {
            DropTestControls();
            game->GetAssetsLoader().UnloadGroups();
            LLF::EngineParts::ReleaseSoundDriver();
            game.reset();
        }
        if (!oldDir_.empty())
            LLF::OS_SetCurrentDir(oldDir_);
    }
    virtual void DropTestControls() {}

    LLFTest::LogCapture log;
    std::unique_ptr<RR::ReefRunnerGame> game;

private:
    LLF::WString oldDir_;
};

} // namespace RRTest

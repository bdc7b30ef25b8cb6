#pragma once
// The game a mini-game test runs in: the build's data folder, a fresh user folder, the silent
// sound driver, the asset groups the mini-games draw from ("SCENES" pictures, "GUI" fonts and
// sounds), and a full-screen host control to put a game in.
#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "framework/core/Control.h"
#include "game/shell/ReefRunnerGame.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/framework/core/GameDataFixture.h"

#include <gtest/gtest.h>
#include <memory>

class MiniGameFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FwTest::RegisterFrameworkAndEngineParts(); }
    void SetUp() override {
        oldDir_ = LLF::OS_GetCurrentDir();
        ASSERT_TRUE(LLF::OS_SetCurrentDir(LLF::FromUtf8(GAME_DATA_DIR)));
        game = std::make_unique<RR::ReefRunnerGame>();
        FwTest::ResetUserFolder(*game);
        ASSERT_TRUE(game->LoadConfigDocs());
        game->OnActivate();
        ASSERT_TRUE(FwTest::ChooseSilentSound());
        HLF::AssetsLoader& loader = game->GetAssetsLoader();
        ASSERT_TRUE(loader.SetGroupFromFile(u"scripts/images.xml", u"SCENES"));
        ASSERT_TRUE(loader.AddGroupFromFile(u"scripts/fonts.xml", u"GUI"));
        ASSERT_TRUE(loader.AddGroupFromFile(u"scripts/sounds.xml", u"GUI"));
        ASSERT_TRUE(loader.LoadNow());
        host = game->GetGameLayer()->AddChild(std::make_unique<HLF::Control>(u"host"));
        host->SetSize(800, 600);
        host->SetRenderable(false);
    }
    void TearDown() override {
        game->GetGameLayer()->RemoveChild(host);
        game->FlushDeleteLater();
        ReleaseOwnAssets();
        game->GetAssetsLoader().UnloadGroups();
        LLF::EngineParts::ReleaseSoundDriver();
        game.reset();
        LLF::OS_SetCurrentDir(oldDir_);
    }
    // Frees what a test registered itself, once the host's games are gone.
    virtual void ReleaseOwnAssets() {}

    std::unique_ptr<RR::ReefRunnerGame> game;
    HLF::Control* host = nullptr;
    LLF::WString oldDir_;
};

#pragma once
// The game a mini-game test runs in: the built data, with the asset groups the mini-games draw
// from ("SCENES" pictures, "GUI" fonts and sounds), and a full-screen host control to put a game in.
#include "framework/core/Control.h"
#include "tests/game/BuiltDataGame.h"

class MiniGameFixture : public RRTest::BuiltDataGame {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartGame({{u"scripts/images.xml", u"SCENES"},
                                           {u"scripts/fonts.xml", u"GUI"},
                                           {u"scripts/sounds.xml", u"GUI"}}));
        host = game->GetGameLayer()->AddChild(std::make_unique<HLF::Control>(u"host"));
        host->SetSize(800, 600);
        host->SetRenderable(false);
    }
    void DropTestControls() override {
        game->GetGameLayer()->RemoveChild(host);
        game->FlushDeleteLater();
        ReleaseOwnAssets();
    }
    // Frees what a test registered itself, once the host's games are gone.
    virtual void ReleaseOwnAssets() {}

    HLF::Control* host = nullptr;
};

#pragma once
// Shared by the scene tests: layer pictures written on the fly.
#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "framework/widgets/Button.h"
#include "game/minigames/MiniGame.h"
#include "game/scenes/Scene.h"
#include "game/shell/GamePlayer.h"
#include "game/shell/ReefRunnerGame.h"
#include "game/shell/ReefRunnerScript.h"
#include "tests/game/BuiltDataGame.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include <string>

namespace SceneTest {

// A width x height picture, transparent except for an opaque block `visible` (x, y, w, h) whose
// colour changes along x, saved by extension. The image codecs must be registered.
inline void WriteLayer(const std::string& path, unsigned width, unsigned height, LLF::Rect visible) {
    LLF::Image image(width, height, LLF::IMGFORMAT_R8G8B8A8);
    for (int y = visible.y; y < visible.y + visible.height; ++y)
        for (int x = visible.x; x < visible.x + visible.width; ++x)
            image.SetPixel(x, y, LLF::Color(uint8_t(40 + 20 * x), 120, uint8_t(200 - 10 * y), 255));
    ASSERT_TRUE(LLF::ImagesManager::GetInstance().SaveImage(&image, LLF::FromUtf8(path))) << path;
}

// The built data with a fresh player "ANNA" and the asset groups the playable scenes draw on
// (cursors, GUI, scenes, fonts, sounds). The scene a test opens is its own; DropScene takes it
// away before the game goes.
class BuiltDataGame : public RRTest::BuiltDataGame {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartGame({{u"scripts/images.xml", u"CURSORS"},
                                           {u"scripts/images.xml", u"GUI"},
                                           {u"scripts/images.xml", u"SCENES"},
                                           {u"scripts/fonts.xml", u"GUI"},
                                           {u"scripts/sounds.xml", u"GUI"}},
                                          u"ANNA"));
    }
    void DropTestControls() override { DropScene(); }
    virtual void DropScene() {}

    // A new scene of kind SceneT on the game layer, named `name`, with the flow entry and the
    // listener (when given), loaded from `folder` at once.
    template <typename SceneT>
    SceneT* PlaceScene(const std::string& folder, const RR::GameSceneEntry& entry,
                       LLF::MessageReceiver* listener,
                       const char16_t* name = u"episode_harbour.harbour.The Harbour") {
        auto made = std::make_unique<SceneT>();
        made->SetName(name);
        made->SetFlowEntry(entry);
        if (listener)
            made->AddReceiver(listener);
        SceneT* scene = game->GetGameLayer()->AddChild(std::move(made));
        EXPECT_TRUE(scene->Load(LLF::FromUtf8(folder), true)) << folder;
        return scene;
    }
    // Takes the scene off the game layer, deletes it and forgets it.
    template <typename SceneT> void RemoveScene(SceneT*& scene) {
        if (!scene)
            return;
        game->GetGameLayer()->RemoveChild(scene);
        game->FlushDeleteLater();
        scene = nullptr;
    }
};

// The scene's running mini-game, or null.
inline RR::MiniGame* FindMiniGame(const RR::Scene& scene) {
    for (size_t i = 0; i < scene.GetChildsCount(); ++i)
        if (auto* game = dynamic_cast<RR::MiniGame*>(scene.GetChild(i)))
            return game;
    return nullptr;
}

// Wins the scene's running mini-game with its skip button, usable after 30 s; `frames` runs the
// game's frames of 10 ms.
template <typename RunFrames> void SkipMiniGame(const RR::Scene& scene, RunFrames frames) {
    RR::MiniGame* game = FindMiniGame(scene);
    ASSERT_NE(game, nullptr);
    frames(3100);
    HLF::Button* skip = game->GetSkipButton();
    ASSERT_TRUE(skip && skip->IsEnabled());
    skip->Click();
    frames(400); // the solved ending
}

} // namespace SceneTest

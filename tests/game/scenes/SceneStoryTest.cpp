// The story scene: it plays for its "movieTime" from the moment its tree is built, ignores clicks,
// then remembers the story as shown for the player and tells its owner; the shipped stories load.
#include "game/scenes/SceneStory.h"

#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "framework/app/Game.h"
#include "framework/widgets/Label.h"
#include "game/shell/GameFlow.h"
#include "game/shell/GamePlayer.h"
#include "game/shell/ReefRunnerGame.h"
#include "game/shell/ReefRunnerScript.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/framework/core/GameDataFixture.h"
#include "tests/game/scenes/SceneTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using LLF::WString;
using LLFTest::LogCapture;
using LLFTest::TempDir;
namespace fs = std::filesystem;

class SceneStoryTest : public SceneTest::BuiltDataGame {
protected:
    // A story folder whose "scene" element carries `sceneAttributes`.
    std::string WriteStory(const std::string& sceneAttributes) {
        const std::string folder = data.Path() + "story/";
        fs::create_directories(folder);
        SceneTest::WriteLayer(folder + "frame.png", 80, 60, {0, 0, 80, 60});
        LLFTest::WriteFileBytes(
            folder + "scene.xml",
            "<game><scene " + sceneAttributes +
                "><view><staticimage name=\"frame\" imageName=\"t_frame\"/></view>"
                "<animations><anim target=\"frame\"><effect><fader type=\"FADETO\" "
                "fadeFrom=\"0\" fadeTo=\"255\" duration=\"1\"/></effect></anim></animations>"
                "<resources/></scene><assets><SceneAssets><image name=\"t_frame\" src=\"" +
                folder + "frame.png\"/></SceneAssets></assets></game>");
        return folder;
    }
    RR::SceneStory* Open(const std::string& folder, const WString& id) {
        DropScene();
        auto made = std::make_unique<RR::SceneStory>();
        made->SetName(id);
        made->AddReceiver(&heard);
        story = game->GetGameLayer()->AddChild(std::move(made));
        EXPECT_TRUE(story->Load(LLF::FromUtf8(folder), true));
        return story;
    }
    void DropScene() override {
        if (!story)
            return;
        game->GetGameLayer()->RemoveChild(story);
        game->FlushDeleteLater();
        story = nullptr;
    }
    // Frames of 10 ms until the story reports code 15; the time it took (capped at 60 s).
    uint32_t PlayToEnd() {
        uint32_t ms = 0;
        while (heard.Count(story, int(RR::SceneMsg::LevelComplete)) == 0 && ms < 60000) {
            game->UpdateFrame(10);
            ms += 10;
        }
        return ms;
    }

    TempDir data;
    RR::SceneStory* story = nullptr;
    FwTest::Recorder heard;
};

TEST_F(SceneStoryTest, PlaysForItsMovieTimeThenIsRememberedAsShown) {
    struct Case {
        const char* attributes;
        uint32_t ms;
    };
    // The first frame after the build runs with no time.
    for (const Case c : {Case{"", 5000}, Case{"movieTime=\"2.5\"", 2500}, Case{"movieTime=\"0.0101\"", 10}}) {
        SCOPED_TRACE(c.attributes);
        RR::GetScript()->GetPlayer().ResetProgress();
        Open(WriteStory(c.attributes), u"story_voyage");
        EXPECT_EQ(story->GetMovieTime(), c.ms);
        EXPECT_FALSE(RR::GetScript()->GetPlayer().IsStoryShown(u"story_voyage"));
        // Clicks change nothing.
        story->DispatchSceneInput(LLF::MSG_MOUSE_UP, {40, 30});
        const uint32_t took = PlayToEnd();
        EXPECT_GE(took, c.ms);
        EXPECT_LE(took, c.ms + 40);
        EXPECT_EQ(heard.Count(story, int(RR::SceneMsg::LevelComplete)), 1u);
        EXPECT_TRUE(RR::GetScript()->GetPlayer().IsStoryShown(u"story_voyage"));
        EXPECT_FALSE(RR::GetScript()->GetPlayer().IsStoryShown(u"story_island"));
        EXPECT_TRUE(log.Contains("SceneStory::DoState() - SCENESTORY_STATE_COMPLETE2"));
    }
}

// The stories of the game flow exist where it points, play 8 to 15 s and name only what they have.
// Every story of the game line: an opening, one before each later episode, the ending; each a few
// pictures, every picture with a caption in the band at its top or foot, read from the strings.
TEST_F(SceneStoryTest, ShippedStoriesLoadAndPlayWithACaptionOverEveryPicture) {
    RR::GameFlow flow;
    ASSERT_TRUE(flow.Load(u"scripts/game/gameflow.xml"));
    ASSERT_EQ(flow.GetStorylines().size(), flow.GetEpisodes().size() + 1);
    for (const RR::GameEpisode& episode : flow.GetEpisodes())
        EXPECT_TRUE(flow.FindStoryline(episode.id, {}, u"start")) << LLF::ToUtf8(episode.id);
    for (const RR::GameStoryline& line : flow.GetStorylines()) {
        SCOPED_TRACE(LLF::ToUtf8(line.folder));
        log.Clear();
        Open(LLF::ToUtf8(line.folder), line.id);
        size_t pictures = 0;
        for (;; ++pictures) {
            const WString n = LLF::ToString(int(pictures + 1));
            HLF::Control* frame = story->FindChild(u"story_frame_" + n);
            HLF::Control* caption = story->FindChild(u"story_caption_" + n);
            if (!frame)
                break;
            ASSERT_NE(caption, nullptr);
            EXPECT_TRUE(caption->GetPos().y == 0 || caption->GetPos().y == 490) << caption->GetPos().y;
            HLF::Control* text = caption->FindChild(u"story_text_" + n);
            ASSERT_NE(text, nullptr);
            const WString words =
                game->GetStringVar(u"story_" + line.folder.substr(8, line.folder.size() - 9) + u"_" + n);
            EXPECT_GT(words.size(), 10u);
            EXPECT_EQ(static_cast<HLF::Label*>(text)->GetText(), words);
        }
        EXPECT_GE(pictures, line.targetEpisode == RR::kGameDoneEpisode ? 3u : 4u);
        EXPECT_LE(pictures, 6u);
        EXPECT_GE(story->GetMovieTime(), pictures * 4000);
        EXPECT_LE(story->GetMovieTime(), pictures * 7000);
        for (const std::string& text : log.Lines())
            EXPECT_TRUE(text.find("Warning") == std::string::npos && text.find("Error") == std::string::npos)
                << text;
        EXPECT_LE(PlayToEnd(), story->GetMovieTime() + 40);
        EXPECT_TRUE(RR::GetScript()->GetPlayer().IsStoryShown(line.id));
    }
}

} // namespace

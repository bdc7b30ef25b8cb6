// The music helper inside a game without a window, on a sound system with the silent codec and a
// silent driver that keeps a list of what it was asked: fades over time, the pause at the end of
// a fade-out, resume against restart, and unknown identifiers.
#include "game/shell/AudioHelper.h"

#include "engine/core/OSUtils.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundDriverSilent.h"
#include "engine/sound/SoundSystem.h"
#include "framework/app/Game.h"
#include "tests/support/NullSoundDriver.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using LLF::Music;
using LLF::WString;
using LLFTest::LogCapture;
using RR::AudioHelper;

// Silent, and keeps "play <id>", "resume <id>", "pause <id>", "stop <id>" for every music call.
class ListeningDriver : public LLFTest::NullSoundDriver {
public:
    bool PlayMusic(Music* m) override { return Note("play", m); }
    bool PauseMusic(Music* m) override { return Note("pause", m); }
    bool ResumeMusic(Music* m) override { return Note("resume", m); }
    bool StopMusic(Music* m) override { return Note("stop", m); }

    bool Note(const char* what, Music* m) {
        calls.push_back(std::string(what) + " " + names[m]);
        return true;
    }
    std::map<Music*, std::string> names;
    std::vector<std::string> calls;
};

class AudioHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<HLF::Game>();
        game->OnActivate();
        LLF::SoundSystem& sounds = LLF::SoundSystem::GetInstance();
        sounds.RegisterCodec(&LLF::SoundCodecSilent::GetInstance());
        sounds.RegisterDriver(&LLF::SoundDriverSilent::GetInstance());
        ASSERT_TRUE(LLF::SoundDriverSilent::GetInstance().Init(LLF::SoundSettings()));
        ASSERT_TRUE(sounds.SelectDriver(sounds.GetDriverCount() - 1));
        for (const char* id : {"menu", "scene"}) {
            LLFTest::WriteFileBytes(dir.File(std::string(id) + ".ogg"), "");
            Music* m =
                sounds.LoadMusic(dir.WFile(std::string(id) + ".ogg"), true, 100, 100, LLF::FromUtf8(id));
            ASSERT_NE(m, nullptr);
            driver.names[m] = id;
            musics.push_back(m);
        }
        sounds.RegisterDriver(&driver);
        ASSERT_TRUE(sounds.SelectDriver(sounds.GetDriverCount() - 1));
    }
    void TearDown() override {
        LLF::SoundSystem& sounds = LLF::SoundSystem::GetInstance();
        for (Music* m : musics)
            sounds.FreeMusic(m);
        sounds.ReleaseDriver();
        sounds.UnregisterDriver(&driver);
        sounds.UnregisterDriver(&LLF::SoundDriverSilent::GetInstance());
        sounds.UnregisterCodec(&LLF::SoundCodecSilent::GetInstance());
        helper.reset();
        game.reset();
    }
    Music* Find(const char16_t* id) const { return LLF::SoundSystem::GetInstance().FindMusic(id); }
    float Volume(const char16_t* id) const { return Find(id)->GetVolume(); }
    // Frames of 10 ms.
    void Run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 10)
            game->UpdateFrame(10);
    }

    LLFTest::TempDir dir;
    std::unique_ptr<HLF::Game> game;
    ListeningDriver driver;
    std::vector<Music*> musics;
    std::unique_ptr<AudioHelper> helper = std::make_unique<AudioHelper>();
};

} // namespace

// A fade-in raises the volume from 0 to 100 over its time; a fade-out lowers it to 0 and pauses
// the music when it ends, not before. The faders live on the helper's host in the game layer.
TEST_F(AudioHelperTest, FadesFollowTheClockAndSilencedMusicIsPaused) {
    EXPECT_EQ(game->GetGameLayer()->FindChild(u"AudioHelper"), nullptr);
    ASSERT_TRUE(helper->PlayMusic(u"menu", 1000));
    EXPECT_EQ(helper->GetCurrentMusic(), u"menu");
    EXPECT_EQ(driver.calls, std::vector<std::string>{"play menu"});
    HLF::Control* host = game->GetGameLayer()->FindChild(u"AudioHelper");
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->IsRenderable());
    EXPECT_EQ(host->GetSize(), LLF::Point(1, 1));
    EXPECT_EQ(host->GetPos(), LLF::PointF(-1, -1));

    struct Check {
        uint32_t runMs;
        float volume;
    };
    EXPECT_FLOAT_EQ(Volume(u"menu"), 0);
    for (Check c : {Check{250, 25}, Check{500, 75}, Check{250, 100}, Check{500, 100}}) {
        Run(c.runMs);
        EXPECT_NEAR(Volume(u"menu"), c.volume, 0.01);
    }

    ASSERT_TRUE(helper->StopMusic({}, 400));
    EXPECT_EQ(helper->GetCurrentMusic(), u"");
    for (Check c : {Check{100, 75}, Check{290, 2.5f}}) {
        Run(c.runMs);
        EXPECT_NEAR(Volume(u"menu"), c.volume, 0.01);
    }
    EXPECT_EQ(driver.calls, std::vector<std::string>{"play menu"}); // still fading
    Run(10);
    EXPECT_FLOAT_EQ(Volume(u"menu"), 0);
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"play menu", "pause menu"}));
    Run(1000);
    EXPECT_EQ(driver.calls.size(), 2u);
    EXPECT_EQ(host->GetModifiersCount(), 0u);
    EXPECT_EQ(game->GetGameLayer()->GetChildsCount(), 1u); // one host for every fade
}

// With resume the driver continues the music where it was paused, without it plays from the
// start; without a fade the volume is back to 100 either way. Stopping without a fade pauses at
// once and leaves the volume alone.
TEST_F(AudioHelperTest, ResumeContinuesAndPlayRestarts) {
    ASSERT_TRUE(helper->PlayMusic(u"menu"));
    ASSERT_TRUE(helper->StopMusic(u"menu", 100));
    Run(100);
    ASSERT_FLOAT_EQ(Volume(u"menu"), 0);
    ASSERT_TRUE(helper->PlayMusic(u"menu", 0, true));
    EXPECT_FLOAT_EQ(Volume(u"menu"), 100);
    ASSERT_TRUE(helper->StopMusic(u"menu"));
    EXPECT_FLOAT_EQ(Volume(u"menu"), 100);
    ASSERT_TRUE(helper->PlayMusic(u"menu", 0, false));
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"play menu", "pause menu", "resume menu", "pause menu",
                                                      "play menu"}));
}

// Starting a music that is still fading out cancels that fade: it is not paused at its end and
// its volume follows the new fade only. Another music's fade goes on.
TEST_F(AudioHelperTest, PlayingAgainCancelsARunningFadeOut) {
    ASSERT_TRUE(helper->PlayMusic(u"menu"));
    ASSERT_TRUE(helper->PlayMusic(u"scene"));
    ASSERT_TRUE(helper->StopMusic(u"menu", 500));
    ASSERT_TRUE(helper->StopMusic(u"scene", 500));
    Run(200);
    ASSERT_TRUE(helper->PlayMusic(u"menu", 300, true));
    EXPECT_FLOAT_EQ(Volume(u"menu"), 0);
    Run(150);
    EXPECT_NEAR(Volume(u"menu"), 50, 0.01);
    Run(1000);
    EXPECT_FLOAT_EQ(Volume(u"menu"), 100);
    EXPECT_FLOAT_EQ(Volume(u"scene"), 0);
    EXPECT_EQ(driver.calls,
              (std::vector<std::string>{"play menu", "play scene", "resume menu", "pause scene"}));
    EXPECT_EQ(helper->GetCurrentMusic(), u"menu");
}

// An unknown identifier logs the warning (with the word "play" for both operations) and changes
// nothing; StopMusic with an empty id after the current music was stopped finds none.
TEST_F(AudioHelperTest, UnknownMusicsAreWarnedAbout) {
    ASSERT_TRUE(helper->PlayMusic(u"menu"));
    LogCapture log;
    EXPECT_FALSE(helper->PlayMusic(u"nope", 500, true));
    EXPECT_EQ(helper->GetCurrentMusic(), u"menu");
    EXPECT_FALSE(helper->StopMusic(u"gone", 500));
    EXPECT_EQ(helper->GetCurrentMusic(), u"menu");
    EXPECT_TRUE(helper->StopMusic({}, 0));
    EXPECT_FALSE(helper->StopMusic({}, 0));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Warning: Can't play music with ID nope",
                                                     "Warning: Can't play music with ID gone",
                                                     "Warning: Can't play music with ID "}));
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"play menu", "pause menu"}));
    EXPECT_EQ(game->GetGameLayer()->FindChild(u"AudioHelper")->GetModifiersCount(), 0u);
}

// A player's progress kept in the profiles document: the fixed profile paths, a save and a load
// through the game's own profiles file, moving along the game line, unlocking, the completion
// percentage and the play-time text.
#include "game/shell/GamePlayer.h"

#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/xml/XmlDoc.h"
#include "framework/app/Game.h"
#include "framework/core/GameServices.h"
#include "framework/core/Player.h"
#include "framework/core/XmlDocEx.h"
#include "game/shell/GameFlow.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

namespace {

using LLF::WString;
using LLFTest::LogCapture;
using RR::GameFlow;
using RR::GamePlayer;

// Same path helper as in GameFlowTest.
WString Fixture(const char* name) {
    return LLF::FromUtf8(LLFTest::FixturesDir() + "gameshell/" + name);
}

// The fixture game line (ep1: a, b, c; ep2: d, e; ep3: no scene) and a profile "Ann" in the test
// services' profiles document.
class GamePlayerTest : public ::testing::Test {
protected:
    // Services are registered before the profiles are used. Profile "Ann" exists only in memory,
    // and the profiles path points into the temporary folder, so saves land there.
    void SetUp() override {
        HLF::SetGameServices(&services);
        ASSERT_TRUE(services.GetProfiles().Parse(u"<profiles><profile name=\"Ann\"/></profiles>"));
        services.SetCurrentProfile(u"Ann");
        services.SetProfilesPath(dir.WFile("profiles.xml"));
        ASSERT_TRUE(flow.Load(Fixture("gameflow.xml")));
    }
    // Clears the global pointer so no later test reaches this fixture's destroyed services.
    void TearDown() override { HLF::SetGameServices(nullptr); }

    // Reads straight from the profile document instead of from the player; "(missing)" stays when
    // the attribute is absent, which makes a missing write visible in a failure message.
    WString Profile(const WString& path, const WString& attribute) {
        WString v = u"(missing)";
        HLF::Player(u"Ann").GetVar(path, attribute, v);
        return v;
    }

    LLFTest::TempDir dir;
    HLF::BasicGameServices services;
    GameFlow flow;
    // Declared after flow, so flow is constructed before the player that holds a pointer to it.
    GamePlayer player{&flow};
};

TEST_F(GamePlayerTest, AFreshProfileStartsInTheFirstEpisode) {
    // Gold is set before Load to show that loading a fresh profile overwrites it with 0.
    player.SetGold(5);
    player.Load();
    EXPECT_EQ(player.GetCurrentEpisode(), u"ep1");
    EXPECT_EQ(player.GetCurrentScene(), u"");
    EXPECT_EQ(player.GetGold(), 0);
    EXPECT_EQ(player.GetGoldEarnedTotal(), 0);
    EXPECT_EQ(player.GetGameTime(), 0);
    EXPECT_EQ(player.GetHintsUsed(), 0);
    EXPECT_TRUE(player.GetStoreItems().empty());
    EXPECT_TRUE(player.GetProgressEntries().empty());

    // With an empty game line there is no first episode to start in, so the current episode stays
    // empty.
    GameFlow empty;
    GamePlayer nowhere(&empty);
    nowhere.Load();
    EXPECT_EQ(nowhere.GetCurrentEpisode(), u"");
}

TEST_F(GamePlayerTest, GoldRisesAddToTheTotalEarned) {
    const struct {
        int32_t set;
        int32_t gold, total;
    } steps[] = {{80, 80, 80}, {50, 50, 80}, {100, 100, 130}, {100, 100, 130}, {-20, 0, 130}, {10, 10, 140}};
    // Trace: only rises add to the total. 0→80 gives 80; 80→50 adds nothing; 50→100 adds 50 for
    // 130; 100→100 adds nothing; -20 is clamped to 0; 0→10 adds 10 for 140.
    for (const auto& s : steps) {
        player.SetGold(s.set);
        EXPECT_EQ(player.GetGold(), s.gold) << s.set;
        EXPECT_EQ(player.GetGoldEarnedTotal(), s.total) << s.set;
    }
    // The total stops at the largest value it can hold.
    player.SetGold(0);
    // After reset to 0, a rise to the maximum would push 140 past what int32_t holds; the total
    // must saturate instead.
    player.SetGold(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(player.GetGoldEarnedTotal(), std::numeric_limits<int32_t>::max());
}

TEST_F(GamePlayerTest, EverythingIsWrittenUnderTheProfilePathsAndReadBack) {
    player.Load();
    player.SetGold(120);
    player.SetGold(70);
    // 3725000 ms is 1 hour 2 min 5 s, the same value used in the play-time test.
    player.SetGameTime(3725000);
    player.AddHintUsed();
    player.AddHintUsed();
    player.SetCurrentScene(u"b");
    EXPECT_TRUE(player.SetStoreItemCount(u"compass", 2));
    EXPECT_TRUE(player.SetStoreItemCount(u"spyglass", 1));
    // Setting compass again replaces 2 with 3 rather than adding to it.
    EXPECT_TRUE(player.SetStoreItemCount(u"compass", 3));
    EXPECT_TRUE(player.SetStoryShown(u"intro"));
    EXPECT_TRUE(player.SetProgress(u"ep1", u"a", u"complete"));
    EXPECT_TRUE(player.SetProgress(u"ep1", u"b", u"started"));
    EXPECT_TRUE(player.SetProgress(u"ep1", u"b", u"half"));
    EXPECT_TRUE(player.SetProgress(u"old", u"x", u"complete")); // not in the game flow: kept

    const struct {
        const char16_t* path;
        const char16_t* attribute;
        const char16_t* value;
    } expected[] = {
        {u"save/player/stats", u"currentEpisode", u"ep1"},
        {u"save/player/stats", u"currentScene", u"b"},
        {u"save/player/stats", u"gameTime", u"3725000"},
        {u"save/player/stats", u"goldEarned", u"70"},
        {u"save/player/stats", u"goldEarnedTotal", u"120"},
        {u"save/player/stats", u"hintsUsed", u"2"},
        {u"save/player/stats/storeitems", u"compass", u"3"},
        {u"save/player/stats/storeitems", u"spyglass", u"1"},
        {u"save/player/progress", u"storiesShown", u",intro"},
        {u"save/player/progress/ep1", u"a", u"complete"},
        {u"save/player/progress/ep1", u"b", u"half"},
        {u"save/player/progress/old", u"x", u"complete"},
    };
    // The table pins the exact storage layout: stats and store items under save/player/stats,
    // stories as a comma-prefixed list, and progress as one element per episode with scene ids as
    // attributes.
    for (const auto& e : expected)
        EXPECT_EQ(Profile(e.path, e.attribute), e.value) << LLF::ToUtf8(e.attribute);

    // SetProgress saved the profiles file; a new document read from it gives the same player.
    HLF::XmlDocEx reread;
    ASSERT_TRUE(reread.Load(dir.WFile("profiles.xml")));
    services.GetProfiles().Clear();
    ASSERT_TRUE(services.GetProfiles().Parse(reread.ToXml(u"UTF-8")));
    GamePlayer again(&flow);
    again.Load();
    EXPECT_EQ(again.GetCurrentEpisode(), u"ep1");
    EXPECT_EQ(again.GetCurrentScene(), u"b");
    EXPECT_EQ(again.GetGold(), 70);
    EXPECT_EQ(again.GetGoldEarnedTotal(), 120);
    EXPECT_EQ(again.GetGameTime(), 3725000);
    EXPECT_EQ(again.GetHintsUsed(), 2);
    // Store items come back in the order they were first set.
    EXPECT_EQ(again.GetStoreItems(), (std::vector<GamePlayer::StoreItem>{{u"compass", 3}, {u"spyglass", 1}}));
    int32_t count = 0;
    EXPECT_TRUE(again.GetStoreItemCount(u"spyglass", count));
    EXPECT_EQ(count, 1);
    // Item names are case-sensitive.
    EXPECT_FALSE(again.GetStoreItemCount(u"Spyglass", count));
    WString value;
    EXPECT_TRUE(again.GetProgress(u"ep1", u"b", value));
    EXPECT_EQ(value, u"half");
    EXPECT_TRUE(again.GetProgress(u"old", u"x", value));
    // A scene with no saved progress reports false rather than an empty value.
    EXPECT_FALSE(again.GetProgress(u"ep1", u"c", value));
    EXPECT_TRUE(again.IsStoryShown(u"intro"));
}

TEST_F(GamePlayerTest, NamesThatCannotBeStoredAreRefusedBeforeAnythingIsLost) {
    LogCapture log;
    EXPECT_FALSE(player.SetProgress(u"ep 1", u"a", u"complete"));
    EXPECT_FALSE(player.SetProgress(u"ep1", u"", u"complete"));
    EXPECT_FALSE(player.SetStoreItemCount(u"gold coin", 1));
    EXPECT_FALSE(player.SetStoryShown(u"a,b"));
    EXPECT_FALSE(player.SetStoryShown(u""));
    // Each of the five refused calls logs one error starting with "GamePlayer::", and none of them
    // stores anything.
    EXPECT_EQ(log.Count("Error: GamePlayer::"), 5u);
    EXPECT_TRUE(player.GetProgressEntries().empty());
    EXPECT_TRUE(player.GetStoreItems().empty());
    EXPECT_EQ(player.GetStoriesShown(), u"");
}

TEST_F(GamePlayerTest, StoriesMatchWholeIds) {
    player.SetStoryShown(u"intro2");
    player.SetStoryShown(u"ending");
    player.SetStoryShown(u"intro2");
    // Trace: the second "intro2" adds nothing, so the list holds each id once, each behind a
    // comma.
    EXPECT_EQ(player.GetStoriesShown(), u",intro2,ending");
    EXPECT_TRUE(player.IsStoryShown(u"intro2"));
    EXPECT_TRUE(player.IsStoryShown(u"ending"));
    // Whole ids only: "intro" is not found inside "intro2", and "end" is not found inside
    // "ending".
    EXPECT_FALSE(player.IsStoryShown(u"intro"));
    EXPECT_FALSE(player.IsStoryShown(u"end"));
    EXPECT_FALSE(player.IsStoryShown(u""));
}

TEST_F(GamePlayerTest, TheEpisodeAdvancesOnlyWhenEverySceneIsComplete) {
    // Each step saves one progress value and then asks the player to advance. Only a value
    // containing the word "complete" counts, and only for the current episode's own scenes.
    player.Load();
    const struct {
        const char16_t* episode;
        const char16_t* scene;
        const char16_t* value;
        const char16_t* expected; // the current episode after AdvanceEpisode
    } steps[] = {
        {u"ep1", u"a", u"complete", u"ep1"},
        {u"ep1", u"b", u"complete", u"ep1"},
        {u"ep2", u"d", u"complete", u"ep1"}, // another episode's scene does not count
        {u"ep1", u"c", u"done", u"ep1"},
        {u"ep1", u"c", u"complete!", u"ep2"}, // the word is enough
        {u"ep2", u"e", u"complete", u"ep3"},
        {u"ep2", u"e", u"complete", RR::kGameDoneEpisode}, // ep3 has no scene
        {u"ep2", u"e", u"complete", RR::kGameDoneEpisode}, // and stays done
    };
    for (const auto& s : steps) {
        player.SetProgress(s.episode, s.scene, s.value);
        player.AdvanceEpisode();
        EXPECT_EQ(player.GetCurrentEpisode(), s.expected)
            << LLF::ToUtf8(s.scene) << " " << LLF::ToUtf8(s.value);
    }
    // An episode that is not in the game flow cannot advance: the call returns false and leaves
    // the episode as it is.
    player.SetCurrentEpisode(u"unknown");
    EXPECT_FALSE(player.AdvanceEpisode());
    EXPECT_EQ(player.GetCurrentEpisode(), u"unknown");
}

TEST_F(GamePlayerTest, MarkersFollowTheUnlockLists) {
    // b: shown and enabled once a and c are complete; c: removed once a and b are.
    const auto b = *flow.FindScene(u"ep1", u"b");
    const auto c = *flow.FindScene(u"ep1", u"c");
    const struct {
        const char16_t* scene;
        bool bVisible, bPlayable, cRemoved;
    } steps[] = {{nullptr, false, false, false},
                 {u"a", false, false, false},
                 {u"c", true, true, false},
                 {u"b", true, true, true}};
    for (const auto& s : steps) {
        if (s.scene)
            player.SetProgress(u"ep1", s.scene, u"complete");
        const auto accessB = player.GetSceneAccess(u"ep1", b);
        const auto accessC = player.GetSceneAccess(u"ep1", c);
        const std::string at = s.scene ? LLF::ToUtf8(s.scene) : "start";
        EXPECT_EQ(accessB.visible, s.bVisible) << at;
        EXPECT_EQ(accessB.playable, s.bPlayable) << at;
        EXPECT_FALSE(accessB.removed) << at;
        // c stays visible and playable at every step; only its removal depends on a and b.
        EXPECT_TRUE(accessC.visible && accessC.playable) << at;
        EXPECT_EQ(accessC.removed, s.cRemoved) << at;
    }
}

TEST_F(GamePlayerTest, ResetKeepsGoldAndPowerUps) {
    // Every kind of saved data is set up first, including a scene's own progress and a tutorial
    // flag written directly into the profile, so the checks below show which of them the reset
    // clears.
    player.Load();
    player.SetGold(40);
    player.SetStoreItemCount(u"compass", 2);
    player.SetGameTime(5000);
    player.AddHintUsed();
    player.SetCurrentScene(u"a");
    player.SetProgress(u"ep1", u"a", u"complete");
    player.SetStoryShown(u"intro");
    HLF::Player(u"Ann").SetVar(RR::GetSceneSavePath(u"ep1", u"a"), RR::kSceneProgressAttr, u"100");
    HLF::Player(u"Ann").SetVar(RR::kTutorialsSavePath, u"tut_hint", u"true");

    player.ResetProgress();
    EXPECT_EQ(player.GetCurrentEpisode(), u"");
    EXPECT_EQ(player.GetGameTime(), 0);
    EXPECT_EQ(player.GetHintsUsed(), 0);
    EXPECT_TRUE(player.GetProgressEntries().empty());
    EXPECT_TRUE(HLF::Player(u"Ann").GetPathChilds(RR::kScenesSavePath).empty());
    // The reset changes the player in memory; Save writes it to the profile that the new player
    // reads below.
    ASSERT_TRUE(player.Save());

    GamePlayer again(&flow);
    again.Load();
    EXPECT_EQ(again.GetCurrentEpisode(), u"ep1");
    EXPECT_EQ(again.GetCurrentScene(), u"");
    EXPECT_EQ(again.GetGold(), 40);
    EXPECT_EQ(again.GetGoldEarnedTotal(), 40);
    int32_t count = 0;
    EXPECT_TRUE(again.GetStoreItemCount(u"compass", count));
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(again.IsStoryShown(u"intro"));
    EXPECT_TRUE(again.GetProgressEntries().empty());
    EXPECT_TRUE(HLF::Player(u"Ann").GetPathChilds(u"save/player/progress").empty());
    // Tutorial flags lie outside the player's paths and survive the reset.
    EXPECT_EQ(Profile(RR::kTutorialsSavePath, u"tut_hint"), u"true");
}

TEST_F(GamePlayerTest, BrokenSavedValuesReadAsSaneOnes) {
    ASSERT_TRUE(services.GetProfiles().Parse(
        u"<profiles><profile name=\"Ann\"><save><player>"
        u"<stats currentEpisode=\"removed_episode\" gameTime=\"-5\" goldEarned=\"12abc\" "
        u"goldEarnedTotal=\"x\">"
        u"<storeitems compass=\"-3\" spyglass=\"2\"/></stats>"
        u"<progress storiesShown=\",intro\"><ep1 a=\"complete\" b=\"complete\" c=\"complete\" a=\"started\"/>"
        u"<!-- note --></progress>"
        u"</player></save></profile></profiles>"));
    LogCapture log;
    player.Load();
    // The saved episode is gone from the game: the first unfinished episode is used.
    EXPECT_EQ(player.GetCurrentEpisode(), u"ep2");
    EXPECT_EQ(log.Count("Warning: Player's current episode \"removed_episode\" is not in the game flow"), 1u);
    // Trace of the broken values: gameTime "-5" reads as 0, "12abc" reads its leading 12, "x"
    // reads as 0, and compass "-3" reads as 0.
    EXPECT_EQ(player.GetGameTime(), 0);
    EXPECT_EQ(player.GetGold(), 12);
    EXPECT_EQ(player.GetGoldEarnedTotal(), 0);
    EXPECT_EQ(player.GetHintsUsed(), 0); // written before hints were counted: none
    int32_t count = -1;
    EXPECT_TRUE(player.GetStoreItemCount(u"compass", count));
    EXPECT_EQ(count, 0);
    WString value;
    EXPECT_TRUE(player.GetProgress(u"ep1", u"a", value));
    EXPECT_EQ(value, u"complete"); // the first of two attributes, as written
    // The duplicated attribute a counts once, which gives 3 entries for a, b and c.
    EXPECT_EQ(player.GetProgressEntries().size(), 3u);
    EXPECT_TRUE(player.IsStoryShown(u"intro"));

    // In a real episode the map episode is the current one.
    EXPECT_EQ(player.GetMapEpisode(), u"ep2");

    // "GAMEDONE" is kept as it is; its map is the last episode's. Broken hint counts read as 0.
    HLF::Player(u"Ann").SetVar(RR::kPlayerStatsPath, u"currentEpisode", RR::kGameDoneEpisode);
    HLF::Player(u"Ann").SetVar(RR::kPlayerStatsPath, u"hintsUsed", u"-4");
    player.Load();
    EXPECT_EQ(player.GetCurrentEpisode(), RR::kGameDoneEpisode);
    // The game-done episode maps to the last episode, ep3, although ep3 has no scenes.
    EXPECT_EQ(player.GetMapEpisode(), u"ep3");
    EXPECT_EQ(player.GetHintsUsed(), 0);
}

TEST_F(GamePlayerTest, WithoutAProfileNothingIsReadOrWritten) {
    // Values are set while "Ann" is current; after the switch to a missing profile, Load resets
    // them to zero and Save fails.
    player.SetGold(10);
    player.SetProgress(u"ep1", u"a", u"complete");
    services.SetCurrentProfile(u"Nobody");
    LogCapture log;
    player.Load();
    EXPECT_EQ(player.GetGold(), 0);
    EXPECT_EQ(player.GetCurrentEpisode(), u"");
    EXPECT_FALSE(player.Save());
    EXPECT_EQ(player.GetGameProgress(), 0.0f);
    EXPECT_TRUE(log.Contains("Error: Player::SetPlayer - there is no player with name \"\""));
}

TEST_F(GamePlayerTest, GameProgressIsTheMeanOfTheScenesProgress) {
    // Scene save paths join episode and scene as "Scene__<episode>__<scene>" under save/scenes/.
    EXPECT_EQ(RR::GetSceneSavePath(u"ep1", u"a"), u"save/scenes/Scene__ep1__a");
    EXPECT_EQ(RR::GetSceneSavePathFromControlName(u"ep1.a.Alpha"), u"save/scenes/Scene__ep1__a");
    EXPECT_EQ(RR::GetSceneSavePathFromControlName(u"ep1.a"), u"save/scenes/Scene__ep1__a");
    // A control name without a scene part gives an empty path.
    EXPECT_EQ(RR::GetSceneSavePathFromControlName(u"ep1"), u"");

    // Five scenes in the fixture.
    const struct {
        const char16_t* scene;
        const char16_t* value;
        float expected;
    } steps[] = {{nullptr, nullptr, 0.0f}, {u"a", u"50", 10.0f},  {u"b", u"100", 30.0f},
                 {u"c", u"250", 50.0f},    {u"c", u"-10", 30.0f}, {u"d", u"junk", 30.0f},
                 {u"e", u"12.5", 32.5f}};
    // Mean over the 5 scenes, each clamped to 0..100: a=50 gives 50/5=10; b=100 gives 30; c=250
    // clamps to 100 for 250/5=50; c=-10 clamps to 0 for 30; "junk" reads as 0 for 30; e=12.5 keeps
    // its fraction for 162.5/5=32.5.
    for (const auto& s : steps) {
        if (s.scene) {
            // Scenes a to c belong to ep1 and d, e to ep2, so the first letter picks the episode.
            const WString episode = s.scene[0] < u'd' ? u"ep1" : u"ep2";
            HLF::Player(u"Ann").SetVar(RR::GetSceneSavePath(episode, s.scene), RR::kSceneProgressAttr,
                                       s.value);
        }
        EXPECT_FLOAT_EQ(player.GetGameProgress(), s.expected) << (s.value ? LLF::ToUtf8(s.value) : "none");
    }
    // A game line without scenes shows 0 instead of dividing by zero.
    GameFlow empty;
    EXPECT_EQ(GamePlayer(&empty).GetGameProgress(), 0.0f);
    // A player built without a game flow also reports 0.
    EXPECT_EQ(GamePlayer().GetGameProgress(), 0.0f);
}

TEST(PlayTime, TextUsesTheGameWords) {
    // Stub lookup: a key with the expected prefix returns its suffix, so the output shows which
    // word was asked for; any other key returns "?" plus the key, which makes a wrong key visible.
    const auto words = [](const WString& key) {
        const WString prefix = u"dialog_levelcomplete_stats_time_";
        return key.rfind(prefix, 0) == 0 ? key.substr(prefix.size()) : u"?" + key;
    };
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {
        {0, "0 secs"},
        {1, "undersec"}, // a find under a second reads as such, not as 0
        {999, "undersec"},
        {1000, "1 sec"},
        {59999, "59 secs"},
        {60000, "1 min 0 secs"},
        {61000, "1 min 1 sec"},
        {125000, "2 mins 5 secs"},
        {3600000, "1 hour 0 mins 0 secs"},
        {3725000, "1 hour 2 mins 5 secs"},
        {7260000, "2 hours 1 min 0 secs"},
        {35999999, "9 hours 59 mins 59 secs"}, // a float would round this up to 10 hours
        {360000000000LL, "100000 hours 0 mins 0 secs"},
        {-5000, "0 secs"},
    };
    // Trace for 3725000: 3725 whole seconds, 3725 / 3600 = 1 hour, 125 s left gives 2 mins 5 secs.
    // A count of 1 takes the singular word, anything else the plural. Below 1000 but above 0 gives
    // "undersec", and a negative time reads as 0.
    for (const auto& c : cases)
        EXPECT_EQ(LLF::ToUtf8(RR::FormatPlayTime(c.ms, words)), c.text) << c.ms;
}

// The progress goes through the game's own profiles file and survives a restart of the game.
class SavedGame : public HLF::Game {
public:
    // Gives the game its own name and vendor for this test.
    LLF::WString GetName() const override { return u"GameShellTest"; }
    LLF::WString GetVendor() const override { return u"LLFTest"; }
};

// Points the data folders and the working directory at temporary folders while alive.
class Sandbox {
public:
    // The old values are kept before being overwritten, so the destructor can put them back.
    Sandbox() : oldDir_(LLF::OS_GetCurrentDir()) {
        Keep("HOME", home_);
        Keep("XDG_DATA_HOME", xdg_);
        setenv("HOME", home.Path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home.Path() + "share").c_str(), 1);
        // ok records whether the switch to the data folder worked; the test asserts it before
        // going on.
        ok = LLF::OS_SetCurrentDir(data.WPath());
    }
    ~Sandbox() {
        // Undoes the constructor: the working directory first, then both variables.
        LLF::OS_SetCurrentDir(oldDir_);
        Restore("HOME", home_);
        Restore("XDG_DATA_HOME", xdg_);
    }
    LLFTest::TempDir home, data;
    bool ok = false;

private:
    struct Saved {
        bool set = false;
        std::string value;
    };
    // Records whether the variable existed at all, so Restore can unset it instead of setting it
    // to an empty string.
    static void Keep(const char* name, Saved& saved) {
        const char* v = std::getenv(name);
        saved.set = v != nullptr;
        saved.value = v ? v : "";
    }
    static void Restore(const char* name, const Saved& saved) {
        if (saved.set)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }
    WString oldDir_;
    Saved home_, xdg_;
};

// Each block creates and destroys a game. The second finds "Ann" as the current profile and the
// saved progress only through what the first wrote into the sandbox folders.
TEST(GamePlayerOnDisk, ProgressSurvivesARestartOfTheGame) {
    GameFlow flow;
    ASSERT_TRUE(flow.Load(Fixture("gameflow.xml")));
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.ok);
    {
        auto game = std::make_unique<SavedGame>();
        // The folders are created before LoadConfigDocs, because the sandbox starts with empty
        // temporary directories.
        LLF::OS_CreateDirTree(game->GetUserDataFolder());
        LLF::OS_CreateDirTree(game->GetGlobalDataFolder());
        ASSERT_TRUE(game->LoadConfigDocs());
        game->SetCurrentProfile(u"Ann");
        GamePlayer player(&flow);
        player.Load();
        player.SetGold(250);
        player.SetStoreItemCount(u"compass", 1);
        player.SetProgress(u"ep1", u"a", u"complete");
        // Save must succeed so that the second game has something to read.
        ASSERT_TRUE(player.Save());
    }
    {
        auto game = std::make_unique<SavedGame>();
        ASSERT_TRUE(game->LoadConfigDocs());
        ASSERT_EQ(game->GetCurrentProfileName(), u"Ann");
        GamePlayer player(&flow);
        player.Load();
        EXPECT_EQ(player.GetGold(), 250);
        EXPECT_EQ(player.GetCurrentEpisode(), u"ep1");
        // The scene saved as complete in the first game is still complete after the restart.
        EXPECT_TRUE(player.IsSceneComplete(u"ep1", u"a"));
        int32_t count = 0;
        EXPECT_TRUE(player.GetStoreItemCount(u"compass", count));
        EXPECT_EQ(count, 1);
        // Without the words in the strings file the keys' lookups come back empty: only numbers.
        EXPECT_EQ(RR::FormatPlayTime(61000).substr(0, 2), u"1 ");
    }
}

} // namespace

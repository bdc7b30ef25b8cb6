// The game line read from a game-flow file: episodes, scenes, unlock lists, storylines, and what
// broken files and refused elements leave behind. The shipped content file is checked too.
#include "game/shell/GameFlow.h"

#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using LLF::WString;
using LLF::WStringList;
using LLFTest::LogCapture;
using RR::GameFlow;
using RR::GameSceneEntry;

// Builds the path under FixturesDir() + "gameshell/" and converts it from UTF-8, so Load receives
// the wide string it expects.
WString Fixture(const char* name) {
    return LLF::FromUtf8(LLFTest::FixturesDir() + "gameshell/" + name);
}

// Copies the episode ids in load order, so a single vector comparison checks both which episodes
// survived and their order.
std::vector<WString> EpisodeIds(const GameFlow& flow) {
    std::vector<WString> ids;
    for (const auto& e : flow.GetEpisodes())
        ids.push_back(e.id);
    return ids;
}

// An episode that is not found leaves the list empty instead of dereferencing null, so a missing
// episode just compares unequal to a non-empty expectation.
std::vector<WString> SceneIds(const GameFlow& flow, const WString& episode) {
    std::vector<WString> ids;
    if (const auto* e = flow.FindEpisode(episode))
        for (const auto& s : e->scenes)
            ids.push_back(s.id);
    return ids;
}

TEST(GameFlow, TheFixtureLoadsWithItsBrokenElementsSkipped) {
    // One capture spans the whole Load, so each count of 1 below means that refusal was reported
    // exactly once during this load.
    LogCapture log;
    GameFlow flow;
    ASSERT_TRUE(flow.Load(Fixture("gameflow.xml")));

    // The second "ep1" is refused: the player could never get past the first one.
    EXPECT_EQ(EpisodeIds(flow), (std::vector<WString>{u"ep1", u"ep2", u"ep3"}));
    EXPECT_EQ(SceneIds(flow, u"ep1"), (std::vector<WString>{u"a", u"b", u"c"}));
    EXPECT_EQ(SceneIds(flow, u"ep2"), (std::vector<WString>{u"d", u"e"}));
    // ep3 is kept although it has no scenes; GamePlayerTest relies on this when it steps from ep2
    // through ep3 to the game-done episode.
    EXPECT_TRUE(flow.FindEpisode(u"ep3")->scenes.empty());
    // 5 = a, b, c in ep1 plus d, e in ep2; the refused "broken" scene is not counted.
    EXPECT_EQ(flow.GetSceneCount(), 5u);
    EXPECT_EQ(log.Count("Error: Scene in episode \"ep2\" must have id, folder and type attributes."), 1u);
    EXPECT_EQ(log.Count("Error: Episode \"ep1\" appears twice in game flow"), 1u);

    // Ordinals run over the whole game line and skip the refused scene; the numbers a ribbon
    // shows start again in every episode.
    std::vector<int> ordinals, numbers;
    for (const auto& e : flow.GetEpisodes())
        for (const auto& s : e.scenes) {
            ordinals.push_back(s.ordinal);
            numbers.push_back(s.numberInEpisode);
        }
    // Trace: a=1, b=2, c=3, then d=4, e=5 continue the count across episodes, while
    // numberInEpisode restarts at 1 for d.
    EXPECT_EQ(ordinals, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 1, 2}));

    const auto a = flow.FindScene(u"ep1", u"a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->folder, u"scenes/a/");
    EXPECT_EQ(a->type, u"seek");
    EXPECT_EQ(a->mode, u"silhouette");
    EXPECT_EQ(a->mapName, u"Alpha");
    EXPECT_EQ(a->previewImage, u"map_preview_a");
    EXPECT_FLOAT_EQ(a->mapPos.x, 120.5f);
    EXPECT_FLOAT_EQ(a->mapPos.y, 340.0f);
    EXPECT_EQ(a->backgroundMusic, u"music_scene");
    EXPECT_EQ(a->miniGame, u"puzzle");
    EXPECT_EQ(a->miniGameData, u"mask,picture");
    // With no show list, a is visible from the start.
    EXPECT_TRUE(a->showOnComplete.empty());

    // No "mapinfo": the defaults. Doubled commas and blanks after commas give plain ids.
    const auto b = flow.FindScene(u"ep1", u"b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->type, u"mirror");
    EXPECT_EQ(b->mapName, u"No map name specified");
    EXPECT_EQ(b->previewImage, u"No preview image name specified");
    EXPECT_EQ(b->mapPos.x, 0.0f);
    EXPECT_EQ(b->mapPos.y, 0.0f);
    EXPECT_EQ(b->showOnComplete, (WStringList{u"a", u"c"}));
    // The enable list is split by the same rules as the show list.
    EXPECT_EQ(b->enableOnComplete, (WStringList{u"a", u"c"}));
    EXPECT_TRUE(b->hideOnComplete.empty());

    // An id of another episode could never become complete here: dropped with a warning.
    const auto c = flow.FindScene(u"ep1", u"c");
    ASSERT_TRUE(c);
    // With its only id dropped, c's enable list is empty; MarkersFollowTheUnlockLists relies on c
    // being playable from the start.
    EXPECT_TRUE(c->enableOnComplete.empty());
    EXPECT_EQ(c->hideOnComplete, (WStringList{u"a", u"b"}));
    EXPECT_EQ(log.Count("Warning: Scene \"c\" in episode \"ep1\" refers to unknown scene \"nowhere\""), 1u);

    // Lookups are exact; the refused scene and the refused second episode are not found.
    EXPECT_FALSE(flow.FindScene(u"ep2", u"broken"));
    EXPECT_FALSE(flow.FindScene(u"ep1", u"z"));
    // Case matters: "EP1" does not match "ep1".
    EXPECT_FALSE(flow.FindScene(u"EP1", u"a"));
    // d exists, but in ep2; a scene is looked up only inside the episode it is asked for.
    EXPECT_FALSE(flow.FindScene(u"ep1", u"d"));
    // Ordinal 5 rather than 6 shows the refused scene took no number.
    EXPECT_EQ(flow.FindScene(u"ep2", u"e")->ordinal, 5);

    // Storylines: "event" defaults to "start"; one without a target episode is refused.
    ASSERT_EQ(flow.GetStorylines().size(), 3u);
    // Three storylines are kept; the one without a target episode is the only one refused.
    EXPECT_EQ(log.Count("Error: Storyline scene must have targetEpisode and folder attributes."), 1u);
    const auto intro = flow.FindStoryline(u"ep1", u"", u"start");
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->id, u"intro");
    EXPECT_EQ(intro->folder, u"stories/intro/");
    EXPECT_EQ(flow.FindStoryline(u"ep2", u"d", u"end")->id, u"mid");
    EXPECT_FALSE(flow.FindStoryline(u"ep2", u"d", u"start"));
    EXPECT_FALSE(flow.FindStoryline(u"ep2", u"", u"end"));
    // A storyline may target kGameDoneEpisode although no loaded episode has that id.
    EXPECT_EQ(flow.FindStoryline(RR::kGameDoneEpisode, u"", u"start")->id, u"ending");
}

// Each unusable file must make Load return false, log the error followed by the file's full path,
// and leave the earlier content (5 scenes, 3 storylines) in place.
TEST(GameFlow, FilesThatCannotBeUsedKeepWhatWasLoaded) {
    const struct {
        const char* file;
        const char* error;
    } cases[] = {
        {"missing.xml", "Error: Can't load game flow file "},
        {"empty.xml", "Error: Can't load game flow file "},
        {"no_gameline.xml", "Error: Game flow XML must have gameline child under game root. File: "},
    };
    GameFlow flow;
    ASSERT_TRUE(flow.Load(Fixture("gameflow.xml")));
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(flow.Load(Fixture(c.file))) << c.file;
        // The message is compared as prefix plus full path, so it must name the exact file that
        // failed.
        EXPECT_EQ(log.Count(std::string(c.error) + LLFTest::FixturesDir() + "gameshell/" + c.file), 1u)
            << c.file;
        EXPECT_EQ(flow.GetSceneCount(), 5u) << c.file;
        EXPECT_EQ(flow.GetStorylines().size(), 3u) << c.file;
    }
    // A file that does not parse at all.
    LLFTest::TempDir dir;
    // The text is cut off inside an attribute, so the XML cannot parse; this differs from the
    // empty file, which has no content at all.
    LLFTest::WriteFileBytes(dir.File("cut.xml"), "<game><gameline><episode id=\"x\"><scene id=");
    LogCapture log;
    EXPECT_FALSE(flow.Load(dir.WFile("cut.xml")));
    // Contains rather than Count, because the temporary path is not rebuilt here.
    EXPECT_TRUE(log.Contains("Error: Can't load game flow file "));
    EXPECT_EQ(flow.GetSceneCount(), 5u);
}

// A second Load of the same file must not add to the first: counts stay at 3 episodes and 3
// storylines, and e stays at ordinal 5 instead of 10.
TEST(GameFlow, ALaterLoadReplacesTheContent) {
    GameFlow flow;
    ASSERT_TRUE(flow.Load(Fixture("gameflow.xml")));
    ASSERT_TRUE(flow.Load(Fixture("gameflow.xml")));
    EXPECT_EQ(flow.GetEpisodes().size(), 3u);
    EXPECT_EQ(flow.FindScene(u"ep2", u"e")->ordinal, 5);
    EXPECT_EQ(flow.GetStorylines().size(), 3u);
}

TEST(GameFlow, IdsThatCannotBeSavedAndUnknownKindsAreRefused) {
    LogCapture log;
    GameFlow flow;
    // Load still succeeds; refusals apply to single elements, not to the whole file.
    ASSERT_TRUE(flow.Load(Fixture("bad_ids.xml")));
    EXPECT_EQ(EpisodeIds(flow), (std::vector<WString>{u"ok"}));
    EXPECT_EQ(SceneIds(flow, u"ok"), (std::vector<WString>{u"cave", u"bay"}));
    // The kept cave is the seek one; the "movie" cave and the second cave are each refused with
    // their own message.
    EXPECT_EQ(flow.FindScene(u"ok", u"cave")->type, u"seek");
    for (const char* line :
         {"Error: Episode id \"\" in game flow is not a valid name; episode skipped.",
          "Error: Episode id \"GAMEDONE\" in game flow is not a valid name; episode skipped.",
          "Error: Episode id \"episode one\" in game flow is not a valid name; episode skipped.",
          "Error: Scene id \"1st\" in episode \"ok\" is not a valid name; scene skipped.",
          "Error: Scene \"cave\" in episode \"ok\" has unknown type \"movie\" (seek or mirror); scene "
          "skipped.",
          "Error: Scene \"cave\" appears twice in episode \"ok\"; the second one is skipped.",
          "Warning: Scene \"bay\" in episode \"ok\" names unknown mini game \"chess\".",
          "Warning: Scene \"bay\" in episode \"ok\" waits for itself to be complete; ignored.",
          "Error: Storyline id \"a,b\" must not be empty or hold a comma; storyline skipped.",
          "Warning: Storyline \"x\" targets unknown episode \"nowhere\".",
          "Error: Storyline scene must have targetEpisode and folder attributes."})
        EXPECT_EQ(log.Count(line), 1u) << line;
    // An unknown mini game is kept: the scene reports it when it gets there.
    EXPECT_EQ(flow.FindScene(u"ok", u"bay")->miniGame, u"chess");
    // The self-reference is absent from the show list, while the hide list may still name bay
    // itself.
    EXPECT_EQ(flow.FindScene(u"ok", u"bay")->showOnComplete, (WStringList{u"cave"}));
    EXPECT_EQ(flow.FindScene(u"ok", u"bay")->hideOnComplete, (WStringList{u"bay"}));
    // Only "x" survives: an unknown target episode is a warning, not a refusal.
    ASSERT_EQ(flow.GetStorylines().size(), 1u);
    EXPECT_EQ(flow.GetStorylines()[0].id, u"x");
}

TEST(GameFlow, TheShippedGameLineLoadsCleanly) {
    LogCapture log;
    GameFlow flow;
    // From the data folder, as the game reads it: the scenes' names come from its strings.
    const WString oldDir = LLF::OS_GetCurrentDir();
    // The path given to Load is relative, so the working directory must be the data folder.
    ASSERT_TRUE(LLF::OS_SetCurrentDir(LLF::FromUtf8(RR_SOURCE_DIR "/data")));
    const bool loaded = flow.Load(u"scripts/game/gameflow.xml");
    // The directory is restored before the assert, so a failed load cannot leave later tests in
    // the data folder.
    LLF::OS_SetCurrentDir(oldDir);
    ASSERT_TRUE(loaded);
    // Any logged line at all fails the test; the shipped file must load without errors or
    // warnings.
    for (const auto& line : log.Lines())
        ADD_FAILURE() << line;
    EXPECT_EQ(flow.FindScene(u"episode_harbour", u"harbour")->mapName, u"The Harbour");

    const std::vector<std::pair<WString, WString>> scenes = {
        {u"harbour", u"seek"}, {u"beach", u"mirror"}, {u"market", u"seek"},  {u"cabin", u"seek"},
        {u"deck", u"mirror"},  {u"hold", u"seek"},    {u"jungle", u"seek"},  {u"lagoon", u"mirror"},
        {u"temple", u"seek"},  {u"crypt", u"seek"},   {u"vault", u"mirror"}, {u"treasury", u"seek"},
    };
    // The scenes table is one flat list across all 4 episodes, walked with the running index seen.
    ASSERT_EQ(flow.GetEpisodes().size(), 4u);
    size_t seen = 0;
    for (const auto& episode : flow.GetEpisodes()) {
        EXPECT_FALSE(episode.scenes.empty()) << LLF::ToUtf8(episode.id);
        for (const GameSceneEntry& s : episode.scenes) {
            // Guards against reading past the table if the file holds more than 12 scenes.
            ASSERT_LT(seen, scenes.size());
            EXPECT_EQ(s.id, scenes[seen].first);
            EXPECT_EQ(s.type, scenes[seen].second);
            EXPECT_EQ(s.previewImage, u"map_preview_" + s.id);
            EXPECT_EQ(s.folder, u"scenes/" + s.id + u"/");
            EXPECT_TRUE(s.miniGame.empty() || RR::IsKnownMiniGame(s.miniGame)) << LLF::ToUtf8(s.miniGame);
            // The first scene of every episode can be played at once.
            if (&s == &episode.scenes.front()) {
                EXPECT_TRUE(s.showOnComplete.empty() && s.enableOnComplete.empty());
            }
            ++seen;
        }
    }
    EXPECT_EQ(seen, scenes.size());
    for (const char16_t* story : {u"opening", u"voyage", u"island", u"depths", u"treasure"}) {
        bool found = false;
        for (const auto& s : flow.GetStorylines())
            found |= s.folder == WString(u"stories/") + story + u"/";
        EXPECT_TRUE(found) << LLF::ToUtf8(story);
    }
    EXPECT_TRUE(flow.FindStoryline(RR::kGameDoneEpisode, u"", u"start"));
}

} // namespace

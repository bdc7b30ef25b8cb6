// End-to-end runs of the game through the headless driver: the real window layer (SDL's dummy
// driver), the software renderer, the game's data folder, and the log on disk.
#include "engine/core/EngineParts.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "tests/tools/gamedriver/DriverRun.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using DriverTest::Before;
using DriverTest::Count;
using DriverTest::DriverRun;
using DriverTest::RunDriver;
using LLFTest::ReadFileBytes;
using LLFTest::TempDir;
using LLFTest::WriteFileBytes;
namespace fs = std::filesystem;

// The front end from an empty user folder, as a new player meets it: the splash pictures (a
// click skips each), the loading bar, a new profile, the menu, the options (music volume and
// window mode, kept after a restart), the players dialog (create, select, delete with the
// confirmation box), the map of the first episode, quitting from the menu; after a restart the
// travel store and the first scene.
// Screenshots of every step go to <build>/screens/.
TEST(GameDriver, ANewPlayerGoesThroughTheFrontEndAndTheSettingsSurviveARestart) {
    TempDir home;
    const std::string shots = SCREENS_DIR;
    fs::create_directories(shots);
    const auto shot = [&](const char* name) { return "screenshot " + shots + name + ".png\n"; };
    const std::string script =
        "wait 300\n" + shot("01_splash") +
        "click 400 300\nwait 300\nclick 400 300\nwait 300\nclick 400 300\n"
        "wait 1500\n" +
        shot("02_loading") + "waitfor MM_STATE_MENU\n" + shot("03_menu") +
        // Play without a profile asks for a name.
        // A new player first sees the opening story.
        "click 187 551\nwait 1000\ntype Anne\n" + shot("04_new_player") + "key Enter\n" +
        DriverTest::kThroughOpeningStory + shot("05_map") + "dumptree\n" +
        // Back to the menu; the options: the music slider dragged to the middle, windowed off.
        "click 680 563\nwait 2500\nclick 400 551\nwait 1000\nmove 568 120\npress 568 120\nmove 510 120\n"
        "move 460 120\nrelease 460 120\nclick 230 218\nwait 300\n" +
        shot("06_options") +
        "click 315 539\nwait 1000\n"
        // The players: create Bob, select Anne, delete her (Enter answers the confirmation).
        "click 400 498\nwait 1000\nclick 315 390\nwait 1000\ntype Bob\nkey Enter\nwait 1000\n"
        "click 300 165\nwait 300\nclick 485 390\nwait 1000\n" +
        shot("07_delete_player") + "key Enter\nwait 1000\n" + shot("08_players") +
        "click 400 466\nwait 1000\n" + shot("09_welcome") +
        // Bob's map, then back to the menu and quit.
        "click 187 551\n" + DriverTest::kThroughOpeningStory + shot("10_map_bob") +
        "click 680 563\nwait 2500\nclick 612 551\nwait 1000\nkey Enter\nwait 1500\n";
    const DriverRun run = RunDriver(home, script, GAME_DATA_DIR, 40);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.log.find("Error"), std::string::npos) << run.log;
    // Each click skipped one of the three pictures; then the menu loaded and was shown.
    EXPECT_EQ(Count(run.log, "SplashScreen - key up or mouse up message received."), 3u);
    EXPECT_TRUE(Before(run.log, "RRMainMenu::DoState() - MM_STATE_INIT",
                       "RRMainMenu::DoState() - RRMM_STATE_LOADINGCOMPLETE"));
    // The first episode's map: its two scenes, the first one playable.
    EXPECT_NE(run.out.find("      harbour (82,278)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("      beach (240,330)\n"), std::string::npos);
    // Quit went through the fade and closed the window with the player saved.
    EXPECT_NE(run.log.find("ReefRunnerScript::DoState() - RRS_STATE_QUITGAME"), std::string::npos);
    const std::string profiles = ReadFileBytes(run.userDir + "profiles.xml");
    EXPECT_NE(profiles.find("name=\"Bob\""), std::string::npos) << profiles;
    EXPECT_EQ(profiles.find("name=\"Anne\""), std::string::npos);
    const std::string config = ReadFileBytes(run.userDir + "game.xml");
    EXPECT_NE(config.find("windowed=\"false\""), std::string::npos) << config;
    EXPECT_EQ(config.find("<music volume=\"100\""), std::string::npos) << config;
    for (const char* name : {"01_splash", "03_menu", "05_map", "06_options", "10_map_bob"})
        EXPECT_GT(fs::file_size(shots + name + ".png"), 1000u) << name;

    // Bob has found 500 gold meanwhile. After a restart the options dialog shows the stored
    // volume (the thumb is off the end); then Bob buys a beeper (60) in the travel store.
    std::string saved = ReadFileBytes(run.userDir + "profiles.xml");
    const size_t gold = saved.find("goldEarned=\"0\"");
    ASSERT_NE(gold, std::string::npos) << saved;
    saved.replace(gold, 16, "goldEarned=\"500\"");
    WriteFileBytes(run.userDir + "profiles.xml", saved);
    const DriverRun again = RunDriver(
        home,
        "wait 300\nkey Space\nwait 300\nkey Space\nwait 300\nkey Space\nwaitfor MM_STATE_MENU\nclick 400 "
        "551\n"
        "wait 1000\ndumptree\nclick 315 539\nwait 1000\nclick 187 551\nwait 3000\nclick 120 562\nwait 1500\n"
        "click 196 144\nwait 500\n" +
            shot("11_store") + "wait 1000\nclick 400 475\nwait 1000\n" + shot("12_map_after_store") +
            // The harbour's "Explore": the map zooms in while the scene loads; closing the window
            // in the scene saves it.
            "click 150 421\nwaitfor Scene load complete.\nwait 3000\n" + shot("13_harbour"),
        GAME_DATA_DIR, 40);
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(again.log.find("Error"), std::string::npos) << again.log;
    const size_t slider = again.out.find("MusicSlider (190,90)\n");
    ASSERT_NE(slider, std::string::npos) << again.out;
    const std::string musicThumb = again.out.substr(slider, again.out.find("SoundLabel", slider) - slider);
    EXPECT_EQ(musicThumb.find("THUMBBUTTON (196,0)"), std::string::npos) << musicThumb;
    const std::string afterStore = ReadFileBytes(run.userDir + "profiles.xml");
    EXPECT_NE(afterStore.find("goldEarned=\"440\""), std::string::npos) << afterStore;
    EXPECT_NE(afterStore.find("beeper=\"1\""), std::string::npos) << afterStore;
    EXPECT_TRUE(Before(again.log, "Main menu: Start scene.", "Main menu: Show scene.")) << again.log;
    EXPECT_NE(afterStore.find("Scene__episode_harbour__harbour"), std::string::npos) << afterStore;
}

TEST(GameDriver, F8TogglesFullScreenAndPrintScreenNumbersTheShots) {
    TempDir home;
    const DriverRun run =
        RunDriver(home, "wait 50\nkey F8\nwait 50\nkey F8\nwait 50\nkey PrintScreen\nwait 50\n"
                        "key PrintScreen\nwait 50\n");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Before(run.log, "Switched to fullscreen.", "Switched to windowed.")) << run.log;
    for (const char* name : {"shot_0000.png", "shot_0001.png"}) {
        const std::string png = ReadFileBytes(run.userDir + name);
        ASSERT_GT(png.size(), 24u) << name;
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // IHDR: 800 x 600
        EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\x20\0\0\x02\x58", 8)) << name;
    }
    EXPECT_FALSE(fs::exists(run.userDir + "shot_0002.png"));
}

namespace {

// A screenshot read back through the engine's codecs.
std::unique_ptr<LLF::Image> ReadShot(const std::string& path) {
    static bool codecs = [] {
        LLF::EngineParts::RegisterImageCodecs();
        return true;
    }();
    (void)codecs;
    return std::unique_ptr<LLF::Image>(
        LLF::ImagesManager::GetInstance().LoadImage(LLF::FromUtf8(path), u"", true, true));
}

// Sum of squared differences between neighbouring pixels (green channel) in a rectangle: edges
// drawn at the output's own resolution keep their whole step from one pixel to the next, where a
// stretched picture spreads it over two.
double EdgeEnergy(const std::function<int(int, int)>& green, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int dx = green(x + 1, y) - green(x, y), dy = green(x, y + 1) - green(x, y);
            sum += double(dx * dx + dy * dy);
        }
    return sum;
}

} // namespace

// The same steps at the window's size and at twice it: the game keeps its layout (clicks in game
// pixels reach the same controls, the clicks through the scene frame's transparent window find
// the objects beneath), every part of the picture lands where the 1x picture has it, and the
// menu's title and texts are drawn at the output's resolution, sharper than the 1x frame
// stretched.
TEST(GameDriver, TheGameDrawsAtTheOutputsResolutionAndKeepsItsLayout) {
    const std::string script =
        "wait 300\nkey Space\nwait 300\nkey Space\nwait 300\nkey Space\n"
        "waitfor MM_STATE_MENU\nwait 1000\nscreenshot menu.png\n"
        // A new player first sees the opening story, then the map.
        "click 187 551\nwait 1000\ntype Anne\nkey Enter\n" +
        DriverTest::kThroughOpeningStory +
        "click 150 421\nwaitfor Scene load complete.\nwait 3000\nkey Enter\nwait 1000\n"
        "findall 2\nwait 500\nscreenshot scene.png\n";
    TempDir one, two;
    const DriverRun small = RunDriver(one, script, GAME_DATA_DIR, 16, {}, one.Path());
    ASSERT_EQ(small.status, 0) << small.out;
    const DriverRun large = RunDriver(two, script, GAME_DATA_DIR, 16, {"--output", "1600x1200"}, two.Path());
    ASSERT_EQ(large.status, 0) << large.out;
    for (const DriverRun* run : {&small, &large})
        EXPECT_EQ(Count(run->out, "findall: 2 found"), 1u) << run->out;

    for (const char* name : {"menu.png", "scene.png"}) {
        SCOPED_TRACE(name);
        const auto a = ReadShot(one.File(name)), b = ReadShot(two.File(name));
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->GetWidth(), 800u);
        ASSERT_EQ(a->GetHeight(), 600u);
        ASSERT_EQ(b->GetWidth(), 1600u);
        ASSERT_EQ(b->GetHeight(), 1200u);
        // Each 2 x 2 block, averaged, is the 1x pixel but where finer art or glyphs differ.
        size_t far = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const LLF::Color p = a->GetPixel(x, y);
                int sum[3] = {0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    const LLF::Color q = b->GetPixel(2 * x + k % 2, 2 * y + k / 2);
                    sum[0] += q.r, sum[1] += q.g, sum[2] += q.b;
                }
                far += std::max({std::abs(sum[0] / 4 - p.r), std::abs(sum[1] / 4 - p.g),
                                 std::abs(sum[2] / 4 - p.b)}) > 48;
            }
        EXPECT_LT(far, size_t(800 * 600 / 50)) << far << " pixels far from their block";
    }

    // The title and the welcome line: the 2x frame against the 1x frame stretched (bilinear).
    const auto a = ReadShot(one.File("menu.png")), b = ReadShot(two.File("menu.png"));
    auto stretched = [&](int x, int y) {
        const float fx = std::clamp((float(x) + 0.5f) / 2 - 0.5f, 0.0f, 798.999f);
        const float fy = std::clamp((float(y) + 0.5f) / 2 - 0.5f, 0.0f, 598.999f);
        const int ix = int(fx), iy = int(fy);
        const float tx = fx - float(ix), ty = fy - float(iy);
        auto g = [&](int px, int py) { return float(a->GetPixel(px, py).g); };
        return int(std::lround((g(ix, iy) * (1 - tx) + g(ix + 1, iy) * tx) * (1 - ty) +
                               (g(ix, iy + 1) * (1 - tx) + g(ix + 1, iy + 1) * tx) * ty));
    };
    auto sharp = [&](int x, int y) { return int(b->GetPixel(x, y).g); };
    const double title = EdgeEnergy(sharp, 500, 40, 1100, 180),
                 titleStretched = EdgeEnergy(stretched, 500, 40, 1100, 180);
    EXPECT_GT(title, 1.4 * titleStretched) << title << " against " << titleStretched;
}

TEST(GameDriver, AnEmptyDataFolderAndACutProfilesFileStillStart) {
    TempDir home, data;
    const std::string userDir = home.Path() + "Quillfen Games/Reef Runner/";
    fs::create_directories(userDir);
    const std::string cut = "<profiles>\r\n\t<profile name=\"Ann\" gold=\"12";
    WriteFileBytes(userDir + "profiles.xml", cut);

    const DriverRun run = RunDriver(home, "wait 50\n", data.Path());
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* name : {"images", "sounds", "musics", "fonts", "styles", "splash", "game", "strings"})
        EXPECT_TRUE(fs::exists(data.Path() + "scripts/" + name + ".xml")) << name;
    std::string moved;
    for (const auto& entry : fs::directory_iterator(userDir))
        if (entry.path().filename().string().rfind("profiles.xml.corrupt-", 0) == 0)
            moved = entry.path().string();
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(ReadFileBytes(moved), cut);
    EXPECT_NE(run.log.find("profiles.xml is damaged and can't be read. It was moved to"), std::string::npos);
    EXPECT_NE(ReadFileBytes(userDir + "profiles.xml").find("<profiles"), std::string::npos);
    // Without pictures the loading screen is skipped; the menu still comes up.
    EXPECT_NE(run.log.find("RRMainMenu::DoState() - MM_STATE_INIT"), std::string::npos) << run.log;
}

// A double click on the hidden-object scene's map button leaves once: one fade, one map, no
// second stop of the music; the map then answers and the scene can be played again.
TEST(GameDriver, ADoubleClickOnTheScenesMapButtonLeavesOnce) {
    TempDir home;
    const std::string script =
        "wait 300\nkey Space\nwait 300\nkey Space\nwait 300\nkey Space\n"
        "waitfor MM_STATE_MENU\nclick 187 551\nwait 1000\ntype Anne\nkey Enter\n" +
        DriverTest::kThroughOpeningStory +
        "click 150 421\nwaitfor Scene load complete.\nwait 3000\nkey Enter\nwait 1000\n"
        "doubleclick 662 40\nwait 3000\nscreenshot left.png\n"
        "click 150 421\nwaitfor Scene load complete.\nwait 3000\n";
    const DriverRun run = RunDriver(home, script, GAME_DATA_DIR, 16, {}, home.Path());
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Count(run.log, "SceneSeek::DoState() - SCENESEEK_STATE_SHOWMAP"), 1u) << run.log;
    EXPECT_EQ(Count(run.log, "ReefRunnerScript::DoState() - RRS_STATE_SHOWMAP"), 1u);
    EXPECT_EQ(run.log.find("Can't play music"), std::string::npos) << run.log;
    EXPECT_EQ(Count(run.log, "SceneSeek::DoState() - SCENE_STATE_READY"), 2u) << run.log;
    EXPECT_GT(fs::file_size(home.File("left.png")), 1000u);
}

TEST(GameDriver, ConsoleStepsRunAndABadStepFailsTheRun) {
    TempDir home;
    const DriverRun run =
        RunDriver(home, "console dumptree\nconsole openurl file:///etc/passwd\nfly away\nwait 5000\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Script line 3: unknown step fly"), std::string::npos) << run.out;
    EXPECT_NE(run.log.find("Game controls tree dump:"), std::string::npos);
    EXPECT_NE(run.log.find("SplashScreenVendorImg"), std::string::npos);
    EXPECT_NE(run.log.find("Error: openurl opens only http, https and mailto addresses"), std::string::npos);
    EXPECT_EQ(Count(run.log, "Error"), 1u) << run.log;
}

TEST(GameDriver, TheConsoleOpensWithTheGraveKeyWhenTheConfigurationAllowsIt) {
    for (const bool enabled : {false, true}) {
        TempDir home;
        const std::string userDir = home.Path() + "Quillfen Games/Reef Runner/";
        fs::create_directories(userDir);
        WriteFileBytes(userDir + "game.xml", std::string("<config><game enableConsole=\"") +
                                                 (enabled ? "true" : "false") + "\"/></config>");
        const DriverRun run =
            RunDriver(home, "wait 50\nkey Grave\nwait 50\ntype dumptr\nkey Tab\nkey Enter\nwait 50\n");
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.log.find("Game controls tree dump:") != std::string::npos, enabled) << run.log;
    }
}

} // namespace

// A new player plays the whole shipped game as a player would, through real mouse and key
// messages: every scene found by clicking what it lists (positions read from the scene on
// screen), the hint once, a beeper bought in the store and used, the cabin left half-done and
// resumed, the deck left from its in-game menu and resumed, every mini-game solved or skipped, the
// five stories, the twelve scenes of the four episodes, the ending and its congratulations, and
// Play afterwards asking before a new voyage.
TEST(GameDriver, ANewPlayerPlaysTheWholeGameToTheEnding) {
    TempDir home;
    const std::string shots = SCREENS_DIR;
    fs::create_directories(shots);
    std::string script = ReadFileBytes(PLAYTHROUGH_SCRIPT);
    ASSERT_FALSE(script.empty());
    for (size_t at; (at = script.find("@SHOTS@/")) != std::string::npos;)
        script.replace(at, 8, shots);
    const DriverRun run = RunDriver(home, script, GAME_DATA_DIR, 40);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.log.find("Error"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("WARNING: Some"), std::string::npos) << "leak report";
    // The cabin: four found, left for the map, resumed with the other six.
    EXPECT_NE(run.out.find("findall: 4 found, 6 left"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("findall: 6 found, 0 left"), std::string::npos) << run.out;
    // Twelve levels complete, each after its own mini-game; three stories.
    EXPECT_EQ(Count(run.log, "SceneSeek::DoState() - SCENESEEK_STATE_LEVELCOMPLETE2"), 8u);
    EXPECT_EQ(Count(run.log, "SceneMirror::DoState() - SCENEMIRROR_STATE_LEVELCOMPLETE2"), 4u);
    EXPECT_EQ(Count(run.log, "MINIGAME_STATE_CLOSEMINIGAME"), 12u);
    // All but the first solved move by move through the mouse; the harbour's barrels skipped.
    EXPECT_EQ(Count(run.out, "solve: solved after"), 11u) << run.out;
    for (const char* game : {"MiniGameBarrels", "MiniGameHideTheTreasure", "MiniGameKnots",
                             "MiniGameCannonBall", "MiniGamePuzzle"})
        EXPECT_NE(run.log.find(std::string(game) + "::DoState()"), std::string::npos) << game;
    EXPECT_EQ(Count(run.log, "SceneStory::DoState() - SCENESTORY_STATE_COMPLETE2"), 5u);
    // The deck, resumed, sat still for a minute of game time: its log stayed quiet.
    const size_t still = run.log.find("The deck sits still."),
                 again = run.log.find("The deck is played again.");
    ASSERT_TRUE(still != std::string::npos && again != std::string::npos && still < again);
    EXPECT_LE(Count(run.log.substr(still, again - still), "\n"), 3u) << run.log.substr(still, again - still);
    // After the ending the main menu, then Play asks and No opens the finished map (the fourth
    // episode's, its three scenes to play again).
    const size_t ending = run.log.rfind("SceneStory::DoState() - SCENESTORY_STATE_COMPLETE2");
    ASSERT_NE(ending, std::string::npos);
    EXPECT_TRUE(Before(run.log.substr(ending), "ReefRunnerScript::DoState() - RRS_STATE_SHOWMENU",
                       "RRMainMenu::DoState() - RRMM_STATE_SHOWMAP"));
    for (const char* name : {"play_00_opening", "play_03_beach", "play_08_beeper", "play_12_jigsaw",
                             "play_13_ending", "play_13b_congratulations", "play_15_newvoyage"})
        EXPECT_GT(fs::file_size(shots + name + ".png"), 1000u) << name;
}

// A session recorded in real time (uneven frames, loads that end when they do, a seed of its own)
// replays with the plain driver to the same pictures, byte for byte: the splash, a new profile,
// the map, and the zoom into a scene with its fade, caught half-way.
TEST(GameDriver, ARecordedSessionReplaysToTheSameScreens) {
    TempDir recordHome, replayHome;
    const std::string session = recordHome.File("session.txt");
    const std::string script =
        "wait 300\nkey Space\nwait 300\nkey Space\nwait 300\nkey Space\n"
        "waitfor MM_STATE_MENU\nwait 500\nscreenshot menu.png\n"
        "click 187 551\nwait 1000\ntype Anne\nkey Enter\n" +
        DriverTest::kThroughOpeningStory +
        "screenshot map.png\n"
        "click 150 421\nwaitfor Scene load complete.\nwait 2000\nscreenshot scene.png\n";
    const DriverRun run = RunDriver(recordHome, script, GAME_DATA_DIR, 16,
                                    {"--realtime", "--record", session}, recordHome.Path());
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string recorded = ReadFileBytes(session);
    EXPECT_EQ(recorded.rfind("# Input recorded by gamedriver (Reef Runner ", 0), 0u) << recorded;
    EXPECT_NE(recorded.find("\nseed "), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\nkeydown N n\nkeyup N n\n"), std::string::npos) << recorded;
    // The menu's assets, then the scene's.
    EXPECT_NE(recorded.find("\nloaded 2\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\nscreenshot scene.png\n"), std::string::npos) << recorded;
    std::set<std::string> frameTimes;
    std::istringstream lines(recorded);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("frames ", 0) == 0)
            for (std::istringstream words(line.substr(7)); words >> line;)
                frameTimes.insert(line.substr(0, line.find('x')));
    EXPECT_GE(frameTimes.size(), 3u) << recorded;

    const DriverRun replay = RunDriver(replayHome, recorded, GAME_DATA_DIR, 16, {}, replayHome.Path());
    ASSERT_EQ(replay.status, 0) << replay.out;
    EXPECT_EQ(replay.log.find("Error"), std::string::npos) << replay.log;
    for (const char* name : {"menu.png", "map.png", "scene.png"}) {
        const std::string a = ReadFileBytes(recordHome.File(name)), b = ReadFileBytes(replayHome.File(name));
        EXPECT_GT(a.size(), 1000u) << name;
        EXPECT_TRUE(a == b) << name << " differs after the replay";
    }
    EXPECT_NE(ReadFileBytes(replay.userDir + "profiles.xml").find("name=\"Anne\""), std::string::npos);
}

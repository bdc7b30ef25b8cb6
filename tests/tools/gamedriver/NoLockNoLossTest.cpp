// End-to-end runs of what a player can do at the wrong moment, and of damaged files, that must
// neither lock the game nor lose a player's progress: the players dialog right after Play, the
// only player deleted, a name of blanks, an ending story that cannot be shown.
#include "tests/tools/gamedriver/DriverRun.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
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

const std::string kToMenu =
    "wait 300\nkey Space\nwait 300\nkey Space\nwait 300\nkey Space\nwaitfor MM_STATE_MENU\n";
// Play without a player: the new-player dialog, the opening story, then the map.
const std::string kNewPlayerAnne =
    "click 187 551\nwait 1000\ntype Anne\nkey Enter\n" + DriverTest::kThroughOpeningStory;
const std::string kMapToMenu = "click 680 563\nwait 2500\n";

std::string UserDir(const TempDir& home) {
    return home.Path() + "Quillfen Games/Reef Runner/";
}

// A data folder that is the build's one except for the files `changed` names (relative paths,
// with their new bytes; an empty text leaves the file out): links to everything else.
std::string DataWith(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& changed) {
    const std::string data = dir.Path() + "data/";
    const std::function<void(const fs::path&, const fs::path&)> mirror = [&](const fs::path& from,
                                                                             const fs::path& to) {
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(from)) {
            const std::string relative = fs::relative(entry.path(), GAME_DATA_DIR).generic_string();
            bool touched = false;
            for (const auto& [path, bytes] : changed)
                touched = touched || path == relative || path.rfind(relative + "/", 0) == 0;
            if (!touched)
                fs::create_symlink(entry.path(), to / entry.path().filename());
            else if (entry.is_directory())
                mirror(entry.path(), to / entry.path().filename());
        }
    };
    mirror(GAME_DATA_DIR, data);
    for (const auto& [path, bytes] : changed)
        if (!bytes.empty())
            WriteFileBytes(data + path, bytes);
    return data;
}

// The players dialog cannot be opened once Play was pressed: the welcome line clicked at once,
// and where its Delete button and confirmation would be, do nothing; the player stays, and the
// marker clicked next starts its scene.
TEST(NoLockNoLoss, ThePlayersDialogDoesNotOpenOverTheMapAfterPlay) {
    TempDir home;
    const DriverRun run = RunDriver(home,
                                    kToMenu + kNewPlayerAnne + kMapToMenu +
                                        "click 187 551\nclick 400 498\nwait 300\nclick 485 390\nwait 300\n"
                                        "key Enter\nwait 3000\ndumptree\n"
                                        "click 150 421\nwaitfor Scene load complete.\nwait 3000\n",
                                    GAME_DATA_DIR, 40);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.log.find("Error"), std::string::npos) << run.log;
    EXPECT_EQ(run.out.find("ProfilesDlg"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("      harbour (82,278)\n"), std::string::npos) << run.out;
    EXPECT_TRUE(Before(run.log, "Main menu: Start scene.", "Main menu: Show scene.")) << run.log;
    EXPECT_NE(ReadFileBytes(run.userDir + "profiles.xml").find("name=\"Anne\""), std::string::npos);
}

// Deleting the only player leaves the game without one, which is no error, neither at once nor
// at the next start; that start also clears what an interrupted save left, and Play asks for a
// new name.
TEST(NoLockNoLoss, WithoutAnyPlayerTheGameStartsAndAsksForANameWithoutErrors) {
    TempDir home;
    const DriverRun run = RunDriver(home,
                                    kToMenu + kNewPlayerAnne + kMapToMenu +
                                        // The players dialog: delete Anne (Enter confirms), OK.
                                        "click 400 498\nwait 1000\nclick 485 390\nwait 1000\nkey Enter\n"
                                        "wait 1000\nclick 400 466\nwait 1000\nclick 612 551\nwait 1500\n",
                                    GAME_DATA_DIR, 40);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.log.find("Error"), std::string::npos) << run.log;
    EXPECT_EQ(ReadFileBytes(run.userDir + "profiles.xml").find("Anne"), std::string::npos);
    EXPECT_NE(ReadFileBytes(run.userDir + "game.xml").find("currentProfile=\"\""), std::string::npos);

    const std::string stale = run.userDir + "profiles.xml.tmp-Kx81Qz";
    WriteFileBytes(stale, "<profiles><profile name=\"Ha");
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));
    const DriverRun again =
        RunDriver(home, kToMenu + "click 187 551\nwait 1000\ndumptree\n", GAME_DATA_DIR, 40);
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(again.log.find("Error"), std::string::npos) << again.log;
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(Count(again.log, "Removed 1 temporary file(s) left by interrupted saves"), 1u) << again.log;
    EXPECT_NE(again.out.find("ProfileNewDlg"), std::string::npos) << again.out;
}

// A name of blanks is refused with the dialog's empty-name message; blanks around a name go.
TEST(NoLockNoLoss, ANameOfBlanksIsRefusedAndNamesAreTrimmed) {
    TempDir home;
    const std::string blank = "keydown Space \\s\nkeyup Space\n";
    const DriverRun run = RunDriver(home,
                                    kToMenu + "click 187 551\nwait 1000\n" + blank + blank + blank +
                                        "key Enter\nwait 500\ndumptree\n" + "key Backspace\nkey Backspace\n" +
                                        "key Backspace\n" + blank + "type Anne\n" + blank + blank +
                                        "key Enter\n" + DriverTest::kThroughOpeningStory,
                                    GAME_DATA_DIR, 40);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("ErrorLabelEmpty (40,170)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ErrorLabelExists (40,170) hidden\n"), std::string::npos) << run.out;
    const std::string profiles = ReadFileBytes(run.userDir + "profiles.xml");
    EXPECT_NE(profiles.find("name=\"Anne\""), std::string::npos) << profiles;
    EXPECT_EQ(Count(profiles, "<profile "), 1u) << profiles;
    EXPECT_NE(run.log.find("RRMainMenu::DoState() - RRMM_STATE_MAP"), std::string::npos) << run.log;
}

// A player who finished the game meets an ending story that cannot be shown, because its file is
// cut or one of its pictures is missing: the story is skipped with its line, and the game goes
// on as after the ending (the congratulations, then the main menu); the next Play asks, and Yes
// starts the voyage over (gold kept) with the opening story and the first episode's map.
TEST(NoLockNoLoss, AnEndingStoryThatCannotBeShownIsSkippedAndTheGameGoesOn) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> changed;
        const char* line;
    };
    const Case cases[] = {
        {"cut story file",
         {{"stories/treasure/scene.xml", "<?xml version=\"1.0\"?>\n<game><scene movieTime=\"12\"><vi"}},
         "Warning: Story story_treasure can't be shown from folder stories/treasure/."},
        {"missing picture",
         {{"stories/treasure/frame_1.jpg", ""}},
         "Warning: Story story_treasure can't be shown; it is skipped."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home, dataDir;
        const std::string data = DataWith(dataDir, c.changed);
        fs::create_directories(UserDir(home));
        WriteFileBytes(UserDir(home) + "game.xml", "<config><game currentProfile=\"Anne\"/></config>");
        WriteFileBytes(
            UserDir(home) + "profiles.xml",
            "<profiles><profile name=\"Anne\"><save><player>"
            "<stats currentEpisode=\"GAMEDONE\" currentScene=\"\" gameTime=\"1000\" goldEarned=\"500\" "
            "goldEarnedTotal=\"900\"/>"
            "<progress storiesShown=\",story_voyage,story_island\">"
            "<episode_harbour harbour=\"complete\" beach=\"complete\"/>"
            "<episode_voyage cabin=\"complete\" deck=\"complete\"/>"
            "<episode_island temple=\"complete\"/></progress></player></save></profile></profiles>");
        const DriverRun run =
            RunDriver(home,
                      kToMenu + "click 187 551\nwait 3000\nkey Enter\nwait 2000\nlog second play\n"
                                "click 187 551\nwait 2000\nkey Enter\nwait 25000\n"
                                "dumptree\nclick 680 563\nwait 2500\n",
                      data, 40);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(Count(run.log, c.line), 1u) << run.log;
        EXPECT_TRUE(Before(run.log, c.line, "ReefRunnerScript::DoState() - RRS_STATE_SHOWMENU")) << run.log;
        EXPECT_TRUE(Before(run.log, "second play", "RRMainMenu::DoState() - RRMM_STATE_MAP")) << run.log;
        EXPECT_NE(run.out.find("      harbour (82,278)\n"), std::string::npos) << run.out;
        const std::string profiles = ReadFileBytes(run.userDir + "profiles.xml");
        EXPECT_EQ(profiles.find("GAMEDONE"), std::string::npos) << profiles;
        EXPECT_NE(profiles.find("currentEpisode=\"episode_harbour\""), std::string::npos) << profiles;
        EXPECT_NE(profiles.find("goldEarned=\"500\""), std::string::npos) << profiles;
    }
}

} // namespace

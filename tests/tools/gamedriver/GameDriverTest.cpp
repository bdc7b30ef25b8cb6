// End-to-end runs of the game through the headless driver: the real window layer (SDL's dummy
// driver), the software renderer, the test screen from the data folder, and the log on disk.
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using LLFTest::ReadFileBytes;
using LLFTest::TempDir;
using LLFTest::WriteFileBytes;
namespace fs = std::filesystem;

struct DriverRun {
    int status = -1;
    std::string out;     // stdout and stderr
    std::string log;     // the game's log.txt
    std::string userDir; // the game's user data folder
};

// Runs the driver with `script` in a private home; `data` empty uses the build's data folder.
DriverRun RunDriver(const TempDir& home, const std::string& script, const std::string& data = GAME_DATA_DIR) {
    const std::string scriptPath = home.File("script.txt"), outPath = home.File("out.txt");
    WriteFileBytes(scriptPath, script);
    std::vector<std::string> args = {GAMEDRIVER_PATH, "--data", data, scriptPath};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"XDG_DATA_HOME=" + home.Path(), "XDG_RUNTIME_DIR=" + home.Path(),
                                    "HOME=" + home.Path()};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("ASAN_OPTIONS=", 0) == 0 ||
            std::string(*e).rfind("UBSAN_OPTIONS=", 0) == 0 || std::string(*e).rfind("PATH=", 0) == 0)
            env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    DriverRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadFileBytes(outPath);
    run.userDir = home.Path() + "Quillfen Games/Reef Runner/";
    run.log = ReadFileBytes(run.userDir + "log.txt");
    return run;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

bool Before(const std::string& text, const std::string& first, const std::string& second) {
    const size_t a = text.find(first), b = text.find(second);
    return a != std::string::npos && b != std::string::npos && a < b;
}

TEST(GameDriver, TheTestScreenHoversClicksAndDrags) {
    TempDir home;
    const DriverRun run =
        RunDriver(home, R"(# the button is at 300,420 (200 x 52); the note's handle at 60,170 (60 x 40)
wait 100
move 400 445
wait 2600
log marker: hovered
wait 3000
click 400 445
wait 50
move 100 190
press 100 190
release 100 190
log marker: pressed and released
press 100 190
move 104 192
move 124 212
release 124 212
wait 50
dumptree
)");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("First frame presented"), std::string::npos);
    // Resting 2.6 s calls the hover once, however long the mouse then stays.
    EXPECT_EQ(Count(run.log, "Test screen: hover button"), 1u) << run.log;
    EXPECT_TRUE(Before(run.log, "Test screen: hover button", "marker: hovered"));
    EXPECT_EQ(Count(run.log, "Test screen: click button"), 1u);
    // A press and release in place never drags; the first move begins, the second moves by the
    // distance from the first, and the handle passes the drag to the note.
    EXPECT_EQ(Count(run.log, "Test screen: drag begins note"), 1u);
    EXPECT_TRUE(Before(run.log, "marker: pressed and released", "Test screen: drag begins note"));
    EXPECT_EQ(Count(run.log, "Test screen: drag ends note"), 1u);
    EXPECT_NE(run.out.find("    note (80,190)\n      note_handle (0,0)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("EDITOR (0,0) hidden"), std::string::npos);
    EXPECT_NE(run.out.find("    version (584,570)\n"), std::string::npos); // a framework label
    EXPECT_NE(run.out.find("    click_sparkles ("), std::string::npos);    // the click's particles
    EXPECT_EQ(run.log.find("Error"), std::string::npos) << run.log;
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
    EXPECT_NE(run.log.find("Error: can't create the test screen"), std::string::npos);
}

TEST(GameDriver, ConsoleStepsRunAndABadStepFailsTheRun) {
    TempDir home;
    const DriverRun run =
        RunDriver(home, "console dumptree\nconsole openurl file:///etc/passwd\nfly away\nwait 5000\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Script line 3: unknown step fly"), std::string::npos) << run.out;
    EXPECT_NE(run.log.find("Game controls tree dump:"), std::string::npos);
    EXPECT_NE(run.log.find("TESTSCREEN"), std::string::npos);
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

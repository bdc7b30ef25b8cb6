/*
 * Tests the application startup sequence, the desktop-size rule for windowed mode and the
 * single-instance lock. They cover both an in-process `RecordingApp` and a separately spawned
 * program. `RecordingApp` logs each lifecycle callback into `calls`, so the tests can check their
 * order. `LogBodies` strips the fixed framing from the log file so that individual report lines
 * can be compared. `Spawn` starts the program under its own data and runtime folders, so that two
 * copies share one lock and one log.
 */
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

extern char** environ;
using namespace LLF;

namespace {
// Each overridden callback appends one entry to `calls`, so a test can compare the full call
// sequence. `window` is handed back unchanged by `GetWindowSettings`, which lets a test choose
// whether a window is created and its size.
class RecordingApp : public Application {
public:
    std::vector<std::string> calls;
    WindowSettings window;
    WString GetName() const override { return u"Recording Test App"; }
    WindowSettings GetWindowSettings() const override { return window; }
    void PreInit(const WString&) override { calls.push_back("PreInit"); }
    bool OnInit(const WString& cmd) override {
        calls.push_back("OnInit " + ToUtf8(cmd));
        return true;
    }
    void Update() override { calls.push_back("Update"); }
    void OnShutdown() override { calls.push_back("OnShutdown"); }
};

// Takes the text of a log file and returns the body of each CRLF-terminated line. It skips the
// three leading bytes and then the first 22 bytes of every line. For example, 22 prefix bytes
// followed by "hello\r\n" yields "hello". Text after the last CRLF is dropped.
std::vector<std::string> LogBodies(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 3;
    while (pos < text.size()) {
        size_t nl = text.find("\r\n", pos);
        if (nl == std::string::npos)
            break;
        out.push_back(text.substr(pos + 22, nl - pos - 22));
        pos = nl + 2;
    }
    return out;
}

// Runs the program with its data (and, unless empty, its runtime folder) in the given folders; its
// standard error goes to `errPath` when given.
int Spawn(const std::vector<std::string>& args, const std::string& dataHome, const std::string& runtimeDir,
          const std::string& errPath = {}) {
    // Data home and HOME both point at one folder, so every path derived from either lands inside
    // the temporary directory.
    std::vector<std::string> env = {"XDG_DATA_HOME=" + dataHome, "HOME=" + dataHome};
    if (!runtimeDir.empty())
        env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
    return LLFTest::Spawn(args, env, {"", errPath, ""});
}
} // namespace

// With `createWindow` false, the main loop runs `Update` exactly once and then moves on to
// `OnShutdown`.
TEST(Application, WithoutWindowOnlyPreInitAndOnInitRunAndTheLoopEnds) {
    LLFTest::TempDir dir;
    Log::GetInstance().SetFolder(dir.WPath());
    RecordingApp app;
    app.window.createWindow = false;
    // Merely constructing the app is expected to make it the current application, before
    // `RunApplication` is called.
    EXPECT_EQ(GetApplication(), &app);
    RunApplication(u"-x", app);
    // Clears the log folder again so that later tests do not write into the temporary directory
    // once it is gone.
    Log::GetInstance().SetFolder(u"");
    EXPECT_EQ(app.calls, (std::vector<std::string>{"PreInit", "OnInit -x", "Update", "OnShutdown"}));
    auto lines = LogBodies(LLFTest::ReadFileBytes(dir.File("log.txt")));
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[0], std::string(62, '='));
    EXPECT_EQ(lines[1], "LLF library. v1.0 build 1.628 date Fri Dec 14 18:46:03 2007");
    EXPECT_EQ(lines[2], "Recording Test App v1.0");
    EXPECT_EQ(lines[3], "LowLevelFramework Application");
    EXPECT_EQ(lines[5].substr(0, 13), "CPU: Vendor: ");
    EXPECT_EQ(lines[6].substr(0, 4), "OS: ");
    unsigned total = 0, free = 0;
    // Both numbers must parse, otherwise sscanf returns fewer than 2 and the failing line is
    // printed.
    EXPECT_EQ(std::sscanf(lines[8].c_str(), "Memory state: Size: %u MB Free: %u MB", &total, &free), 2)
        << lines[8];
    EXPECT_GT(total, 0u);
    EXPECT_EQ(lines[10], "Folder: user application data: " + ToUtf8(app.GetUserDataFolder()));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Main application loop started..."), lines.end());
}

// Per the cases, one dimension smaller than 1920x1080 keeps windowed mode allowed, while both at
// 1920x1080 or above forces full screen.
TEST(Application, WindowAsLargeAsTheDesktopForcesFullScreen) {
    struct Case {
        int w, h;
        bool windowed;
    } cases[] = {{1920, 1080, false}, {1920, 600, true}, {800, 1080, true}, {2560, 1440, false}};
    for (const auto& c : cases) {
        RecordingApp app;
        app.window.createWindow = false;
        app.window.width = c.w;
        app.window.height = c.h;
        ASSERT_TRUE(app.Init(u""));
        EXPECT_EQ(app.IsWindowedAllowed(), c.windowed) << c.w << "x" << c.h;
    }
}

TEST(Application, SecondInstanceSaysTheProgramRunsAndLeavesTheLogUntouched) {
    // The lock folder depends on the runtime variable, so both placements are exercised: with it
    // set, and without it.
    for (bool withRuntimeDir : {true, false}) {
        SCOPED_TRACE(withRuntimeDir ? "lock in the runtime folder" : "lock in the user data folder");
        LLFTest::TempDir home, runtime;
        const std::string runtimeDir = withRuntimeDir ? runtime.Path() : std::string();
        const int first = Spawn({LLFAPP_PATH, "--wait", "3000"}, home.Path(), runtimeDir);
        const std::string logPath = home.File("LLF/LLF Application/log.txt");
        // Wait until the first instance has written its report.
        std::string before;
        // Polls up to 200 times at 20 ms intervals, about four seconds in all, because the first
        // instance writes its log asynchronously.
        for (int i = 0; i < 200 && before.find("Minimal application initialised.") == std::string::npos;
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            before = LLFTest::ReadFileBytes(logPath);
        }
        ASSERT_NE(before.find("Minimal application initialised."), std::string::npos);
        const std::string lockFolder = withRuntimeDir ? runtime.Path() : home.File("LLF/LLF Application/");
        EXPECT_TRUE(OS_FileExists(FromUtf8(lockFolder + "LLFAppLock_LLF Application.lock")));
        const int second = Spawn({LLFAPP_PATH}, home.Path(), runtimeDir, home.File("stderr.txt"));
        // A refused second instance still exits with status 0, and its only output is the message
        // on standard error.
        EXPECT_EQ(LLFTest::WaitExit(second), 0);
        EXPECT_EQ(LLFTest::ReadFileBytes(home.File("stderr.txt")), "LLF Application is already running.\n");
        // The second instance must not touch the log at all, not even to truncate it or add a
        // header.
        EXPECT_EQ(LLFTest::ReadFileBytes(logPath), before);
        // The first instance must finish before its closing line can be expected in the log.
        LLFTest::WaitExit(first);
        std::string full = LLFTest::ReadFileBytes(logPath);
        ASSERT_EQ(full.substr(0, 3), "\xEF\xBB\xBF");
        auto lines = LogBodies(full);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], "LLF library. v1.0 build 1.628 date Fri Dec 14 18:46:03 2007");
        EXPECT_NE(full.find("Minimal application finished."), std::string::npos);
    }
}

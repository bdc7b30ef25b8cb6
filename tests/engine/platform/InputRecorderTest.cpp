// The input recorder's script: the steps it writes for the window's messages, the frames and the
// clock it holds still within them, the loader's finished runs, screenshots, and a file that
// cannot be written.
#include "engine/platform/InputRecorder.h"
#include "engine/core/Log.h"
#include "engine/platform/AppWindow.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

using namespace LLF;

namespace {

uint32_t g_now = 5000;
uint32_t TestClock() {
    return g_now;
}

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 5000;
        SetClockSource(&TestClock);
    }
    void TearDown() override {
        recorder.Stop();
        SetClockSource(nullptr);
    }
    void Start(const std::string& path) { recorder.Start(path, "recorder test 1.0", 42, &TestClock); }
    // The script without its comment lines.
    std::vector<std::string> Steps() const {
        std::istringstream in(LLFTest::ReadFileBytes(path));
        std::vector<std::string> steps;
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#')
                steps.push_back(line);
        return steps;
    }

    LLFTest::TempDir dir;
    std::string path = dir.File("session.txt");
    InputRecorder recorder;
};

TEST_F(RecorderTest, EachMessageBecomesTheStepThatPostsItAgain) {
    struct Case {
        Message msg;
        const char* step;
    } cases[] = {
        {Message(nullptr, MSG_MOUSE_MOVE, 0, 10, 20), "move 10 20"},
        {Message(nullptr, MSG_MOUSE_MOVE, 0, -1, -1), "move -1 -1"},
        {Message(nullptr, MSG_MOUSE_DOWN, INPUT_MOUSE_LEFT, 5, 6), "press 5 6"},
        {Message(nullptr, MSG_MOUSE_UP, INPUT_MOUSE_RIGHT, 5, 6), "release 5 6 right"},
        {Message(nullptr, MSG_MOUSE_DBLCLICK, INPUT_MOUSE_MIDDLE, 7, 8), "dblclick 7 8 middle"},
        {Message(nullptr, MSG_MOUSE_WHEEL, -2, 7, 8), "wheel 7 8 -2"},
        {Message(nullptr, MSG_KEY_DOWN, KEY_A, 97, 1, u"a"), "keydown A a"},
        {Message(nullptr, MSG_KEY_UP, KEY_SPACE, 32, 1, u" "), "keyup Space \\s"},
        {Message(nullptr, MSG_KEY_DOWN, KEY_ENTER, 13, 1, u"\r"), "keydown Enter \\r"},
        {Message(nullptr, MSG_KEY_DOWN, KEY_A + 4, 0, 1, u"\u00e9"), "keydown E \u00e9"},
        {Message(nullptr, MSG_KEY_DOWN, KEY_F1 + 4, 0, 1), "keydown F5"},
        {Message(nullptr, MSG_KEY_UP, KEY_NUMPAD0 + 3, 0, 1), "keyup Numpad3"},
        {Message(nullptr, MSG_KEY_UP, KEY_GRAVE, 0, 1, u"`"), "keyup Grave `"},
    };
    Start(path);
    recorder.EndFrame();
    for (const Case& c : cases)
        recorder.RecordMessage(c.msg);
    recorder.RecordFocus(false);
    recorder.EndFrame();
    recorder.Stop();
    const std::vector<std::string> steps = Steps();
    ASSERT_EQ(steps.size(), std::size(cases) + 3) << LLFTest::ReadFileBytes(path);
    EXPECT_EQ(steps[0], "seed 42");
    EXPECT_EQ(steps[1], "frames 0x2");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(steps[i + 2], cases[i].step);
    EXPECT_EQ(steps.back(), "focus lost");
    const std::string text = LLFTest::ReadFileBytes(path);
    EXPECT_EQ(text.rfind("# Input recorded by recorder test 1.0 on ", 0), 0u) << text;
    EXPECT_NE(text.find("# Data folder: "), std::string::npos);
}

TEST_F(RecorderTest, KeyNamesAndTextsReadBackAsWritten) {
    for (int code = KEY_ESCAPE; code <= KEY_PRINTSCREEN; ++code)
        EXPECT_EQ(KeyCodeFromName(KeyName(code)), code) << KeyName(code);
    EXPECT_EQ(KeyCodeFromName("printscreen"), KEY_PRINTSCREEN);
    EXPECT_EQ(KeyCodeFromName("f12"), KEY_F1 + 11);
    for (const char* unknown : {"", "F13", "F0", "Numpad10", "Key2", "Key999", "Nothing"})
        EXPECT_EQ(KeyCodeFromName(unknown), INPUT_NONE) << unknown;

    const std::u16string texts[] = {
        u"a",
        u" ",
        u"\\",
        u"\\s",
        u"\r\n\t\b\x1b",
        u"\x01\x7f",
        u"\u00e9\u20ac",
        u"\U0001F600",
        std::u16string(1, char16_t(0xD83D)), // a lone surrogate (a cut pair)
        u"\u00a0",
    };
    for (const std::u16string& t : texts) {
        const std::string word = EscapeStepText(t);
        EXPECT_EQ(word.find_first_of(" \t\r\n"), std::string::npos) << word;
        EXPECT_EQ(UnescapeStepText(word), t) << word;
    }
    EXPECT_EQ(UnescapeStepText("\\q\\u12"), u"qu12"); // unknown or short escapes keep their characters
}

TEST_F(RecorderTest, FramesCarryTheClockStepsTheGameSaw) {
    Start(path);
    g_now += 700; // start-up sees the start time however long it takes
    EXPECT_EQ(GetTickMs(), InputRecorder::kClockStart);
    recorder.EndFrame();
    g_now += 16;
    EXPECT_EQ(GetTickMs(), InputRecorder::kClockStart + 716);
    g_now += 5; // the clock stands still until the frame ends
    EXPECT_EQ(GetTickMs(), InputRecorder::kClockStart + 716);
    recorder.EndFrame();
    for (int i = 0; i < 3; ++i) {
        g_now += 16; // a frame that never reads the clock still takes its time
        recorder.EndFrame();
    }
    g_now += 17;
    recorder.RecordMessage(Message(nullptr, MSG_MOUSE_DOWN, INPUT_MOUSE_LEFT, 1, 2));
    recorder.EndFrame();
    for (int i = 0; i < 45; ++i) {
        g_now += i % 2 ? 16 : 17;
        recorder.EndFrame();
    }
    recorder.Stop();
    EXPECT_EQ(GetTickMs(), g_now) << "Stop gives the clock back";
    const std::vector<std::string> steps = Steps();
    ASSERT_EQ(steps.size(), 6u) << LLFTest::ReadFileBytes(path);
    EXPECT_EQ(steps[1], "frames 0 716 21 16x2 17");
    EXPECT_EQ(steps[2], "press 1 2");
    // Long stretches are cut into lines of twenty entries.
    EXPECT_EQ(steps[3], "frames 17 16 17 16 17 16 17 16 17 16 17 16 17 16 17 16 17 16 17 16");
    EXPECT_EQ(steps[5], "frames 17 16 17 16 17");
}

// A picture asked for by Print Screen is the next frame's; a tool's own screenshot in that frame
// takes its place. A run of the asset loader that ended during a frame is waited for at the next.
TEST_F(RecorderTest, ScreenshotsAndFinishedLoadsLandOnTheirFrames) {
    Start(path);
    recorder.EndFrame();
    recorder.RecordMessage(Message(nullptr, MSG_KEY_UP, KEY_PRINTSCREEN, 0, 1));
    recorder.EndFrame();
    g_now += 16;
    recorder.EndFrame();
    recorder.RecordMessage(Message(nullptr, MSG_KEY_UP, KEY_PRINTSCREEN, 0, 1));
    recorder.EndFrame();
    recorder.Note("screenshot mine.png");
    recorder.Note("console god");
    g_now += 16;
    recorder.EndFrame();
    Log::GetInstance().PrintLine(InputRecorder::kWorkDoneLine);
    g_now += 16;
    recorder.EndFrame();
    recorder.EndFrame();
    Log::GetInstance().PrintLine(InputRecorder::kWorkDoneLine);
    recorder.EndFrame();
    recorder.EndFrame();
    recorder.Stop();
    const std::vector<std::string> expected = {
        "seed 42",
        "frames 0x2",
        "keyup PrintScreen",
        "frames 16",
        "screenshot shot_0000.png",
        "frames 0",
        "keyup PrintScreen",
        "frames 16",
        "screenshot mine.png",
        "console god",
        "frames 16 0",
        "loaded 1",
        "frames 0x2",
        "loaded 2",
    };
    EXPECT_EQ(Steps(), expected) << LLFTest::ReadFileBytes(path);
}

// The worker waits before its last message until the frame ends (the log stays free meanwhile),
// so the next frame delivers it; with no frame ending (the main thread waits for the worker) it
// goes on by itself.
TEST_F(RecorderTest, TheLoaderFinishesItsRunBetweenFrames) {
    Start(path);
    recorder.EndFrame();
    std::atomic<bool> queued{false};
    auto run = [&] {
        Log::GetInstance().PrintLine(InputRecorder::kWorkFinishingLine);
        queued = true;
        Log::GetInstance().PrintLine(InputRecorder::kWorkDoneLine);
    };
    std::thread worker(run);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Log::GetInstance().PrintLine(u"The main thread goes on logging.");
    EXPECT_FALSE(queued);
    recorder.EndFrame();
    EXPECT_TRUE(queued);
    worker.join();
    recorder.EndFrame();

    queued = false;
    std::thread waitedFor(run);
    waitedFor.join(); // no frame ends meanwhile
    EXPECT_TRUE(queued);
    recorder.EndFrame();
    recorder.EndFrame();
    recorder.Stop();
    const std::vector<std::string> expected = {"seed 42", "frames 0x3", "loaded 1", "frames 0x2", "loaded 2"};
    EXPECT_EQ(Steps(), expected) << LLFTest::ReadFileBytes(path);
}

TEST_F(RecorderTest, AFileThatCannotBeWrittenCostsOneLogLine) {
    LLFTest::LogCapture log;
    Start(dir.File("missing/folder/session.txt"));
    recorder.EndFrame();
    recorder.RecordMessage(Message(nullptr, MSG_MOUSE_DOWN, INPUT_MOUSE_LEFT, 1, 2));
    recorder.EndFrame();
    EXPECT_EQ(log.Count("Error: Can't write the input record"), 1u);
    EXPECT_TRUE(log.Contains("missing/folder/session.txt"));
    EXPECT_FALSE(recorder.IsRecording());
    recorder.Stop();
    EXPECT_EQ(GetTickMs(), g_now);
}

// The window feeds the recorder what it delivers, in order, and a posted focus change in its
// place among the input; each message step ends a frame.
TEST_F(RecorderTest, TheWindowRecordsWhatItDelivers) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("LLF_RENDER", "software", 1);
    AppWindow& window = AppWindow::GetInstance();
    ASSERT_TRUE(window.Create(WindowSettings{}));
    window.ProcessMessages(); // what the window system sent at creation
    Start(path);
    window.ProcessMessages();
    window.Post(Message(&window, MSG_MOUSE_DOWN, INPUT_MOUSE_LEFT, 3, 4));
    window.PostFocus(false);
    window.Post(Message(&window, MSG_MOUSE_UP, INPUT_MOUSE_LEFT, 3, 4));
    window.PostFocus(true);
    g_now += 20;
    window.ProcessMessages();
    recorder.Stop();
    window.Destroy();
    const std::vector<std::string> expected = {
        "seed 42", "frames 0 20", "press 3 4", "focus lost", "release 3 4", "focus gained",
    };
    EXPECT_EQ(Steps(), expected) << LLFTest::ReadFileBytes(path);
}

} // namespace

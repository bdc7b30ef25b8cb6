/*
 * Tests the Log singleton's output. When LogToFolder points it at a temporary folder, log.txt
 * starts with the UTF-8 byte order mark and every line ends in CR LF. Each line splits into a time
 * prefix and a body. A LogCapture hook receives each finished line, and a long line arrives there
 * cut rather than split. Lines printed by two threads at once come out whole.
 */
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <thread>

using namespace LLF;

namespace {
// Points the log at a private folder for one test and back to "no file" afterwards.
struct LogToFolder {
    LLFTest::TempDir dir;
    LogToFolder() { Log::GetInstance().SetFolder(dir.WPath()); }
    // An empty folder turns file output off again, so later tests do not go on writing into this
    // test's folder.
    ~LogToFolder() { Log::GetInstance().SetFolder(u""); }
    std::string Text() const { return LLFTest::ReadFileBytes(dir.File("log.txt")); }
};
} // namespace

TEST(Log, LinesCarryTheTimePrefixAndCrLf) {
    LogToFolder lf;
    Log& log = Log::GetInstance();
    log.Print("Value %d and %s", 42, "text");
    log.PrintSeparator();
    log.PrintStars();
    log.PrintLine(u"caf\u00e9");
    std::string text = lf.Text();
    // The file opens with the 3-byte UTF-8 mark, which is why line parsing starts at offset 3.
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    std::vector<std::string> bodies;
    size_t pos = 3;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        ASSERT_NE(nl, std::string::npos);
        std::string one = text.substr(pos, nl - pos), body;
        // The CR is stripped before SplitLogLine separates the time prefix from the body.
        ASSERT_EQ(one.back(), '\r') << one;
        ASSERT_TRUE(LLFTest::SplitLogLine(one.substr(0, one.size() - 1), &body)) << one;
        bodies.push_back(body);
        pos = nl + 1;
    }
    // Separator and stars are 62 characters each; the UTF-16 é is written as its two UTF-8 bytes
    // C3 A9.
    EXPECT_EQ(bodies, (std::vector<std::string>{"Value 42 and text", std::string(62, '='),
                                                std::string(62, '*'), "caf\xC3\xA9"}));
}

TEST(Log, HookSeesFinishedLinesAndLongLinesAreCut) {
    LLFTest::LogCapture capture;
    std::string longText(5000, 'y');
    Log::GetInstance().Print("%s", longText.c_str());
    ASSERT_EQ(capture.Lines().size(), 1u);
    // A 5000-character text reaches the hook as one line of 2047 characters, not as several lines.
    EXPECT_EQ(capture.Lines()[0].size(), 2047u);
}

TEST(Log, LinesFromTwoThreadsStayWhole) {
    LogToFolder lf;
    auto writer = [](char c) {
        for (int i = 0; i < 200; ++i)
            Log::GetInstance().Print("%s", std::string(100, c).c_str());
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    std::string text = lf.Text();
    size_t pos = 3, count = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string body;
        // nl - pos - 1 drops the trailing CR. A line mixing text from both threads would fail the
        // split or the all-'a'/all-'b' check.
        ASSERT_TRUE(LLFTest::SplitLogLine(text.substr(pos, nl - pos - 1), &body));
        ASSERT_TRUE(body == std::string(100, 'a') || body == std::string(100, 'b')) << body;
        pos = nl + 1;
        ++count;
    }
    // 2 threads times 200 prints gives 400 lines, none lost or merged.
    EXPECT_EQ(count, 400u);
}

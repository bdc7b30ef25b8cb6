#include "engine/core/File.h"
#include "engine/core/Strings.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace LLF;

TEST(AtomicSave, KeepsBackupAndLeavesOldFileOnFailure) {
    LLFTest::TempDir dir;
    TextFile f;
    ASSERT_TRUE(f.SaveText(dir.WFile("doc.xml"), u"first"));
    ASSERT_TRUE(f.SaveText(dir.WFile("doc.xml"), u"second"));
    EXPECT_EQ(LLFTest::ReadFileBytes(dir.File("doc.xml")), "\xEF\xBB\xBFsecond");
    EXPECT_EQ(LLFTest::ReadFileBytes(dir.File("doc.xml.bak")), "\xEF\xBB\xBF"
                                                               "first");
    // A folder that cannot be written: the save fails and reports it.
    if (getuid() != 0) {
        LLFTest::TempDir ro;
        LLFTest::WriteFileBytes(ro.File("x.txt"), "old");
        chmod(ro.Path().c_str(), 0500);
        EXPECT_FALSE(f.SaveText(ro.WFile("x.txt"), u"new"));
        EXPECT_EQ(LLFTest::ReadFileBytes(ro.File("x.txt")), "old");
        chmod(ro.Path().c_str(), 0700);
    }
    // A parent that is a file: nothing can be created there.
    EXPECT_FALSE(f.SaveText(dir.WFile("doc.xml/x.txt"), u"x"));
    EXPECT_EQ(LLFTest::ReadFileBytes(dir.File("doc.xml")), "\xEF\xBB\xBFsecond");
}

// A child process saves a large document over and over, alternating two contents, while the
// parent kills it at random moments. After every kill the file must hold one whole version.
TEST(AtomicSave, SurvivesKillAtAnyMoment) {
    LLFTest::TempDir dir;
    const WString path = dir.WFile("profiles.xml");
    WString versionA(400000, u'A'), versionB(400000, u'B');
    versionA += u"<end/>";
    versionB += u"<end/>";
    TextFile seed;
    ASSERT_TRUE(seed.SaveText(path, versionA));
    const std::string bytesA = LLFTest::ReadFileBytes(ToUtf8(path));
    ASSERT_TRUE(seed.SaveText(path, versionB));
    const std::string bytesB = LLFTest::ReadFileBytes(ToUtf8(path));

    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(0, 15000);
    for (int round = 0; round < 200; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            TextFile f;
            for (unsigned i = 0;; ++i)
                (void)f.SaveText(path, (i & 1) ? versionA : versionB);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        std::string now = LLFTest::ReadFileBytes(ToUtf8(path));
        ASSERT_TRUE(now == bytesA || now == bytesB) << "round " << round << ": " << now.size() << " bytes";
    }
}

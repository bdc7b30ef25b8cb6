/*
 * Tests the `File` class over a caller-owned memory block and over disk paths, plus the folder and
 * listing helpers. Memory files are checked for seek bounds, clamped reads and writes, and
 * read-only mode. Disk files are checked for folder creation, mixed separators, case-insensitive
 * lookup and the text of `Describe`.
 */
#include "engine/core/File.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace LLF;

// The cases run in order against a single file, so each starting position is wherever the case
// before it left off. A failing seek leaves the position unchanged: Current -2 from 1 would give
// -1 and fails, staying at 1. End offsets count backwards, so End 10 gives 0. The cases end at 10,
// the block's size, which is why `IsEOF` holds afterwards.
TEST(MemoryFiles, SeekStaysInsideTheBlock) {
    char block[10] = "012345678";
    File f;
    ASSERT_TRUE(f.OpenMemory(block, 10, FileOperations::Read));
    struct Case {
        SeekOrigin origin;
        int64_t offset;
        bool ok;
        int64_t pos; // position afterwards
    } cases[] = {
        {SeekOrigin::Start, 4, true, 4},     {SeekOrigin::Start, 10, true, 10},
        {SeekOrigin::Start, 11, false, 10},  {SeekOrigin::Start, -1, false, 10},
        {SeekOrigin::End, 0, true, 10},      {SeekOrigin::End, 10, true, 0},
        {SeekOrigin::End, 11, false, 0},     {SeekOrigin::End, -1, false, 0},
        {SeekOrigin::Current, 3, true, 3},   {SeekOrigin::Current, -2, true, 1},
        {SeekOrigin::Current, -2, false, 1}, {SeekOrigin::Current, 9, true, 10},
        {SeekOrigin::Current, 1, false, 10}, {SeekOrigin(3), 0, false, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.Seek(c.origin, c.offset), c.ok) << int(c.origin) << " " << c.offset;
        EXPECT_EQ(f.Tell(), c.pos) << int(c.origin) << " " << c.offset;
    }
    EXPECT_TRUE(f.IsEOF());
}

TEST(MemoryFiles, ReadOnlyRefusesWritesAndReadsClampAtTheEnd) {
    char block[4] = {'a', 'b', 'c', 'd'};
    File f;
    EXPECT_FALSE(f.OpenMemory(nullptr, 4));
    EXPECT_FALSE(f.OpenMemory(block, 0));
    ASSERT_TRUE(f.OpenMemory(block, 4, FileOperations::Read));
    EXPECT_EQ(f.GetFilename(), u"MemoryFile");
    // In read-only mode a write stores nothing and returns 0. The read that follows still starts
    // at 0.
    EXPECT_EQ(f.Write("zz", 2), 0u);
    char out[8] = {};
    EXPECT_EQ(f.Read(out, 8), 4u);
    EXPECT_EQ(f.Read(out, 8), 0u);
    ASSERT_TRUE(f.OpenMemory(block, 4, FileOperations::ReadWrite));
    f.Seek(SeekOrigin::Start, 2);
    // The write is clamped at the end of the block: from position 2 of 4, only "xy" fits, so 2
    // bytes are written.
    EXPECT_EQ(f.Write("xyz", 3), 2u);
    EXPECT_EQ(std::string(block, 4), "abxy");
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetSize(), 0);
}

TEST(DiskFiles, OpenCreatesFoldersAndDescribes) {
    LLFTest::TempDir dir;
    File f;
    // A backslash counts as a separator, and `New` creates the missing a/b folders. The file is
    // reopened below with forward slashes.
    WString path = dir.WFile("a\\b/c.bin");
    EXPECT_FALSE(f.Open(path, FileOperations::Read, FileOpenType::OpenExisting));
    ASSERT_TRUE(f.Open(path, FileOperations::ReadWrite, FileOpenType::New));
    EXPECT_EQ(f.Write("hello", 5), 5u);
    EXPECT_EQ(f.Describe(),
              u"File: _filename=" + path + u" _fileOpenType=FILEOPEN_NEW _fileOperations=FILEOPS_READ_WRITE");
    f.Close();
    ASSERT_TRUE(f.OpenExisting(dir.WFile("a/b/c.bin"), FileOperations::Read));
    std::vector<uint8_t> all;
    EXPECT_EQ(f.ReadAll(all), 5u);
    EXPECT_EQ(std::string(all.begin(), all.end()), "hello");
    EXPECT_TRUE(f.IsEOF());
}

TEST(DiskFiles, CaseInsensitiveFallbackFindsDataFiles) {
    LLFTest::TempDir dir;
    OS_CreateDirTree(dir.WFile("Scripts/Game/"));
    LLFTest::WriteFileBytes(dir.File("Scripts/Game/Flow.XML"), "x");
    File f;
    // The lookup succeeds despite a different case in every component and backslash separators.
    EXPECT_TRUE(f.OpenExisting(dir.WFile("scripts\\game\\flow.xml"), FileOperations::Read));
    EXPECT_TRUE(OS_FileExists(dir.WFile("SCRIPTS/game/FLOW.xml")));
}

TEST(OSUtils, ListingAndFolders) {
    LLFTest::TempDir dir;
    LLFTest::WriteFileBytes(dir.File("one.xml"), "");
    LLFTest::WriteFileBytes(dir.File("two.XML"), "");
    LLFTest::WriteFileBytes(dir.File("three.png"), "");
    OS_CreateDirTree(dir.WFile("sub/"));
    // The pattern matches "two.XML" as well, so extension matching ignores case.
    auto files = OS_ListFiles(dir.WFile("*.xml"));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (WStringList{u"one.xml", u"two.XML"}));
    auto dirs = OS_ListDirs(dir.WFile("*"));
    std::sort(dirs.begin(), dirs.end());
    // The expected list contains ".." but not ".".
    EXPECT_EQ(dirs, (WStringList{u"..", u"sub"}));
    EXPECT_EQ(OS_GetTempDir().back(), u'/');
    EXPECT_EQ(OS_GetCurrentDir().back(), u'/');
    // Both calls are expected to return false for these two URLs.
    EXPECT_FALSE(OS_OpenWithShell(u"file:///etc/passwd"));
    EXPECT_FALSE(OS_OpenWithShell(u"javascript:alert(1)"));
}

/*
 * Tests encoding detection and the TextFile class. DetectEncoding maps a leading byte order mark
 * to an encoding and its length, but only when at least one byte follows the mark.
 * TextFile::SaveText writes the mark of the chosen encoding, and LoadText detects it and decodes
 * the rest. An encoding it cannot read or write makes the call fail, leaving the output string and
 * the file on disk as they were. Malformed UTF-8 is replaced and reported in one warning per load.
 * OpenText, WriteText and ReadText stream text into and out of a file or a block of memory.
 */
#include "engine/core/File.h"
#include "engine/core/Strings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace LLF;
using LLFTest::ReadFileBytes;
using LLFTest::WriteFileBytes;

TEST(TextEncodingDetection, MarksAndLengthThresholds) {
    struct Case {
        std::string bytes;
        TextEncoding enc;
        size_t mark;
    } cases[] = {
        {"\x2B\x2F\x76\x38", TextEncoding::UTF7, 4},
        {"\x2B\x2F\x76\x41", TextEncoding::ANSI, 0},
        {std::string("\x00\x00\xFE\xFF\x00", 5), TextEncoding::UTF32BE, 4},
        {std::string("\x00\x00\xFE\xFF", 4), TextEncoding::ANSI, 0}, // too short for UTF-32
        {std::string("\xFF\xFE\x00\x00\x41", 5), TextEncoding::UTF32LE, 4},
        {"\xDD\x73\x66\x73\x41", TextEncoding::UTFEBCDIC, 4},
        {"\xEF\xBB\xBF"
         "a",
         TextEncoding::UTF8, 3},
        {"\xEF\xBB\xBF", TextEncoding::ANSI, 0}, // just the mark: taken as ANSI
        {"\x0E\xFE\xFF"
         "a",
         TextEncoding::SCSU, 3},
        {"\xFB\xEE\x28"
         "a",
         TextEncoding::BOCU1, 3},
        {"\xFE\xFF"
         "a",
         TextEncoding::UTF16BE, 2},
        {"\xFF\xFE"
         "a",
         TextEncoding::UTF16LE, 2},
        {std::string("\xFF\xFE\x00\x00", 4), TextEncoding::UTF16LE, 2}, // 4 bytes: UTF-16 LE, not UTF-32
        {"\xFF\xFE", TextEncoding::ANSI, 0},
        {"hello", TextEncoding::ANSI, 0},
        {"", TextEncoding::ANSI, 0},
    };
    // mark starts at 99, so a case expecting 0 proves DetectEncoding wrote the value.
    for (const auto& c : cases) {
        size_t mark = 99;
        auto* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
        // From the cases: a mark with nothing after it is not taken, and FF FE 00 00 alone is
        // UTF-16 LE because UTF-32 LE needs a fifth byte. 2B 2F 76 38 is UTF-7 while 2B 2F 76 41
        // is plain text.
        EXPECT_EQ(DetectEncoding(p, c.bytes.size(), &mark), c.enc) << testing::PrintToString(c.bytes);
        EXPECT_EQ(mark, c.mark) << testing::PrintToString(c.bytes);
    }
}

TEST(TextFiles, RoundTripInEveryWritableEncoding) {
    LLFTest::TempDir dir;
    // The ANSI case uses only this text, which fits Windows-1252; the others add characters
    // outside it, including a surrogate pair.
    const WString text = u"Gold \u00e9\u00fc and more\r\nline two";
    const WString unicode = u"\u20AC \u4E2D \U0001F600";
    struct Case {
        TextEncoding enc;
        WString text;
        std::string mark;
    } cases[] = {
        {TextEncoding::ANSI, text, ""},
        {TextEncoding::UTF8, text + unicode, "\xEF\xBB\xBF"},
        {TextEncoding::UTF16BE, text + unicode, "\xFE\xFF"},
        {TextEncoding::UTF16LE, text + unicode, "\xFF\xFE"},
    };
    for (const auto& c : cases) {
        TextFile f;
        // The file name carries the enum value; the check after the loop expects t1.txt to hold
        // the UTF-8 case.
        WString path = dir.WFile("t" + std::to_string(int(c.enc)) + ".txt");
        ASSERT_TRUE(f.SaveText(path, c.text, c.enc));
        std::string bytes = ReadFileBytes(ToUtf8(path));
        EXPECT_EQ(bytes.substr(0, c.mark.size()), c.mark);
        WString back;
        ASSERT_TRUE(f.LoadText(path, back));
        EXPECT_EQ(back, c.text) << int(c.enc);
        // LoadText sets the encoding from what it detected. The ANSI file has no mark and still
        // reads back as ANSI.
        EXPECT_EQ(f.GetEncoding(), c.enc);
    }
    // The 4-byte sequence on disk for a surrogate pair.
    EXPECT_NE(ReadFileBytes(dir.File("t1.txt")).find("\xF0\x9F\x98\x80"), std::string::npos);
}

TEST(TextFiles, EmptyTextAsUtf16IsJustTheMark) {
    LLFTest::TempDir dir;
    TextFile f;
    ASSERT_TRUE(f.SaveText(dir.WFile("e.txt"), u"", TextEncoding::UTF16LE));
    // Even with no text, the 2-byte UTF-16 LE mark is written.
    EXPECT_EQ(ReadFileBytes(dir.File("e.txt")), "\xFF\xFE");
}

TEST(TextFiles, UnreadableAndUnwritableEncodingsFailAndChangeNothing) {
    LLFTest::TempDir dir;
    TextFile f;
    WriteFileBytes(dir.File("u32.txt"), std::string("\xFF\xFE\x00\x00h\x00\x00\x00", 8));
    WString text = u"unchanged";
    // FF FE 00 00 with bytes after it is detected as UTF-32 LE, which LoadText refuses; text keeps
    // its old value.
    EXPECT_FALSE(f.LoadText(dir.WFile("u32.txt"), text));
    EXPECT_EQ(text, u"unchanged");

    WriteFileBytes(dir.File("keep.txt"), "old content");
    // The refusal comes before the file is touched, so the old content survives.
    EXPECT_FALSE(f.SaveText(dir.WFile("keep.txt"), u"new", TextEncoding::UTF32LE));
    EXPECT_EQ(ReadFileBytes(dir.File("keep.txt")), "old content");
    EXPECT_FALSE(f.LoadText(dir.WFile("missing.txt"), text));
}

TEST(TextFiles, MarkOnlyFileReadsAsAnsi) {
    LLFTest::TempDir dir;
    WriteFileBytes(dir.File("m.txt"), "\xEF\xBB\xBF");
    TextFile f;
    WString text;
    ASSERT_TRUE(f.LoadText(dir.WFile("m.txt"), text));
    // With no byte after the mark, the file is ANSI and its three bytes decode through
    // Windows-1252 to U+00EF U+00BB U+00BF.
    EXPECT_EQ(text, u"\u00EF\u00BB\u00BF");
}

TEST(TextFiles, MalformedUtf8KeepsTheRestAndWarnsOnce) {
    LLFTest::TempDir dir;
    WriteFileBytes(dir.File("bad.txt"), "\xEF\xBB\xBF"
                                        "ab\x80"
                                        "cd\xFF"
                                        "ef");
    LLFTest::LogCapture log;
    TextFile f;
    WString text;
    ASSERT_TRUE(f.LoadText(dir.WFile("bad.txt"), text));
    EXPECT_EQ(text, u"ab\uFFFDcd\uFFFDef");
    // Both bad bytes, 80 and FF, are reported together in a single warning with the count 2.
    EXPECT_EQ(log.Count("Warning: 2 malformed UTF-8"), 1u);
}

TEST(TextFiles, OpenTextSkipsTheMarkAndWriteTextAppends) {
    LLFTest::TempDir dir;
    TextFile f;
    ASSERT_TRUE(
        f.OpenText(dir.WFile("w.txt"), TextEncoding::UTF16BE, FileOperations::ReadWrite, FileOpenType::New));
    ASSERT_TRUE(f.WriteText(u"hi"));
    f.Close();
    // Creating the file writes the UTF-16 BE mark; WriteText then adds big-endian units: 00 68, 00
    // 69.
    EXPECT_EQ(ReadFileBytes(dir.File("w.txt")), std::string("\xFE\xFF\x00h\x00i", 6));
    ASSERT_TRUE(
        f.OpenText(dir.WFile("w.txt"), TextEncoding::ANSI, FileOperations::Read, FileOpenType::OpenExisting));
    // For an existing file, the mark found in the file wins over the ANSI passed in.
    EXPECT_EQ(f.GetEncoding(), TextEncoding::UTF16BE);
    WString text;
    ASSERT_TRUE(f.ReadText(text));
    EXPECT_EQ(text, u"hi");
    // UTF-32 BE is refused for writing even when a new file is being created.
    EXPECT_FALSE(
        f.OpenText(dir.WFile("x.txt"), TextEncoding::UTF32BE, FileOperations::ReadWrite, FileOpenType::New));

    const char mem[] = "\xEF\xBB\xBFmemory text";
    // sizeof mem - 1 leaves out the terminating NUL. The UTF-8 mark is skipped here just as it is
    // for files.
    ASSERT_TRUE(f.OpenMemoryText(mem, sizeof mem - 1));
    ASSERT_TRUE(f.ReadText(text));
    EXPECT_EQ(text, u"memory text");
}

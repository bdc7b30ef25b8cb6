#include "engine/core/File.h"
#include "engine/core/Strings.h"
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>
#include <string>

using namespace LLF;

namespace {
// One character at a time, the plain way: what the decoder must give, slices and ASCII runs aside.
WString Reference(const std::string& bytes, TextEncoding encoding, size_t& bad) {
    static const char16_t kCp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    WString out;
    bad = 0;
    switch (encoding) {
    case TextEncoding::ANSI:
        for (size_t i = 0; i < n; ++i)
            out += p[i] >= 0x80 && p[i] < 0xA0 ? kCp1252[p[i] - 0x80] : char16_t(p[i]);
        break;
    case TextEncoding::UTF8:
        for (size_t i = 0; i < n;) {
            uint32_t c = p[i];
            if (c < 0x80)
                ++i;
            else if (!DecodeUtf8Sequence(p, n, i, c))
                ++bad;
            char16_t units[2];
            out.append(units, PutUtf16(c, units));
        }
        break;
    default:
        for (size_t i = 0; i + 1 < n; i += 2)
            out += encoding == TextEncoding::UTF16LE ? char16_t(p[i] | (p[i + 1] << 8))
                                                     : char16_t((p[i] << 8) | p[i + 1]);
    }
    return out;
}

void ExpectAsReference(const std::string& bytes, const std::string& label) {
    for (int e = int(TextEncoding::ANSI); e <= int(TextEncoding::UTF16LE); ++e) {
        WString decoded;
        size_t bad = 0, badExpected = 0;
        auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        ASSERT_TRUE(DecodeText(p, bytes.size(), TextEncoding(e), decoded, &bad));
        EXPECT_TRUE(decoded == Reference(bytes, TextEncoding(e), badExpected)) << label << " encoding " << e;
        EXPECT_EQ(bad, badExpected) << label << " encoding " << e;
    }
}
} // namespace

// Long texts are decoded in slices with a quick path for runs of ASCII; neither may change a
// character, also where a sequence is cut by a slice boundary.
TEST(TextDecode, GivesWhatOneCharacterAtATimeGives) {
    const std::string pieces[] = {
        "\xE2\x82\xAC",     "\xF0\x9F\x98\x80",     "\xE2\x82", "\x80", "\xC0\x80", "\xED\xA0\x80",
        "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xC3"};
    for (const std::string& piece : pieces) {
        // Put the piece across every position near the first slice boundary.
        for (size_t at = 8180; at < 8200; ++at) {
            std::string bytes(at, 'a');
            bytes += piece;
            bytes += std::string(20, 'b') + piece + piece;
            ExpectAsReference(bytes, "piece at " + std::to_string(at));
        }
        ExpectAsReference(piece, "piece alone");
    }
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    ExpectAsReference(all + all, "every byte");
    ExpectAsReference("", "empty");
    // Windows-1252 goes back and forth through every byte.
    EXPECT_EQ(ToCp1252(FromCp1252(all)), all);
    WString out;
    EXPECT_FALSE(DecodeText(reinterpret_cast<const uint8_t*>("x"), 1, TextEncoding::UTF7, out));
}

#include "engine/xml/TextDecode.h"

#include <gtest/gtest.h>
#include <string>

using namespace LLF;

namespace {
void ExpectSameAsEngine(const std::string& bytes, const std::string& label) {
    for (int e = ENCODING_ANSI; e <= ENCODING_UTF16LE; ++e) {
        WString slow, fast;
        size_t badSlow = 0, badFast = 0;
        auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        ASSERT_TRUE(DecodeText(p, bytes.size(), TextEncoding(e), slow, &badSlow));
        ASSERT_TRUE(DecodeTextFast(p, bytes.size(), TextEncoding(e), fast, &badFast));
        EXPECT_TRUE(slow == fast) << label << " encoding " << e;
        EXPECT_EQ(badSlow, badFast) << label << " encoding " << e;
    }
}
} // namespace

// The XML reader decodes through its own quick path; it must agree with the engine's decoder
// byte for byte, also where a long text is cut into slices.
TEST(TextDecode, AgreesWithTheEngineDecoder) {
    const std::string pieces[] = {
        "\xE2\x82\xAC",     "\xF0\x9F\x98\x80",     "\xE2\x82", "\x80", "\xC0\x80", "\xED\xA0\x80",
        "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xC3"};
    for (const std::string& piece : pieces) {
        // Put the piece across every position near the first slice boundary.
        for (size_t at = 8180; at < 8200; ++at) {
            std::string bytes(at, 'a');
            bytes += piece;
            bytes += std::string(20, 'b') + piece + piece;
            ExpectSameAsEngine(bytes, "piece at " + std::to_string(at));
        }
        ExpectSameAsEngine(piece, "piece alone");
    }
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    ExpectSameAsEngine(all + all, "every byte");
    ExpectSameAsEngine("", "empty");
    WString out;
    EXPECT_FALSE(DecodeTextFast(reinterpret_cast<const uint8_t*>("x"), 1, ENCODING_UTF7, out));
}

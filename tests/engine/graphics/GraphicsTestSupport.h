#pragma once
// Helpers shared by the image tests: fixtures, pixel dumps and reference decoders.
#include "engine/core/EngineParts.h"
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace GfxTest {

// The engine's codecs registered once, in the application's order.
inline void EnsureCodecs() {
    static bool done = [] {
        LLF::EngineParts::RegisterImageCodecs();
        return true;
    }();
    (void)done;
}

inline std::string Fixture(const std::string& name) {
    return LLFTest::FixturesDir() + "graphics/" + name;
}
inline std::vector<uint8_t> Bytes(const std::string& path) {
    std::string s = LLFTest::ReadFileBytes(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}
inline void Write(const std::string& path, const std::vector<uint8_t>& b) {
    LLFTest::WriteFileBytes(path, std::string(b.begin(), b.end()));
}

// The image's pixels top row first, four bytes each.
inline std::vector<uint8_t> TopDown(const LLF::Canvas& c) {
    std::vector<uint8_t> out;
    for (unsigned y = 0; y < c.GetHeight(); ++y)
        out.insert(out.end(), c.GetRow(y), c.GetRow(y) + c.GetStride());
    return out;
}

// Largest difference between two equally long byte runs (255 for different lengths).
inline int MaxDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int channels = 4) {
    if (a.size() != b.size())
        return 255;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (int(i % 4) < channels)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// A picture with every channel varying, alpha included.
inline void Pattern(LLF::Canvas& c, unsigned w, unsigned h, int format) {
    c.Create(w, h, format);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            c.SetPixel(int(x), int(y),
                       LLF::Color(uint8_t(x * 19 + 3), uint8_t(y * 29 + 7), uint8_t((x ^ y) * 11),
                                  uint8_t(x * 7 + y * 13)));
}

// Decodes with plain libpng (expand, strip 16 bits, grey to RGB): RGBA top-down, alpha 255
// where the file has none.
std::vector<uint8_t> LibpngDecode(const std::string& path, unsigned& width, unsigned& height);
// Decodes with plain libjpeg to RGB, returned as RGBA with alpha 255, top-down.
std::vector<uint8_t> LibjpegDecode(const std::string& path, unsigned& width, unsigned& height);
// Runs a shell command; its standard output, and the exit status in `status`.
std::string RunCommand(const std::string& command, int* status = nullptr);
// True when the program can be found on the PATH.
bool HaveProgram(const std::string& name);

} // namespace GfxTest

// Decodes any bytes as text in every readable encoding: the XML reader's fast decoder must give
// exactly what the engine's decoder gives, and reading text from memory must not fail on any input.
#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/xml/TextDecode.h"

#include <cstdlib>

using namespace LLF;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        Log::GetInstance().SetHook([](const WString&) {});
        return true;
    }();
    (void)quiet;
    for (int e = ENCODING_ANSI; e <= ENCODING_BOCU1; ++e) {
        WString a, b;
        size_t badA = 0, badB = 0;
        const bool okA = DecodeText(data, size, TextEncoding(e), a, &badA);
        const bool okB = DecodeTextFast(data, size, TextEncoding(e), b, &badB);
        if (okA != okB || a != b || badA != badB)
            std::abort();
    }
    size_t mark = 0;
    (void)DetectEncoding(data, size, &mark);
    if (mark > size)
        std::abort();
    TextFile file;
    if (file.OpenMemoryText(data, size)) {
        WString text;
        if (!file.ReadText(text) && file.GetEncoding() <= ENCODING_UTF16LE)
            std::abort(); // a readable encoding always reads
    }
    return 0;
}

// Decodes any bytes as text in every readable encoding: text without malformed sequences must
// encode back to the same bytes, and reading text from memory must not fail on any input.
#include "engine/core/File.h"
#include "engine/core/Log.h"

#include <cstdlib>

using namespace LLF;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        Log::GetInstance().SetHook([](const WString&) {});
        return true;
    }();
    (void)quiet;
    for (int e = int(TextEncoding::ANSI); e <= int(TextEncoding::BOCU1); ++e) {
        const TextEncoding encoding = TextEncoding(e);
        WString text;
        size_t bad = 0;
        const bool readable = DecodeText(data, size, encoding, text, &bad);
        if (readable != (encoding <= TextEncoding::UTF16LE))
            std::abort();
        std::vector<uint8_t> back;
        // UTF-16 drops a last odd byte; a UTF-8 replacement character stands for other bytes.
        const size_t whole =
            encoding == TextEncoding::UTF16BE || encoding == TextEncoding::UTF16LE ? size & ~size_t(1) : size;
        if (readable && bad == 0 && EncodeText(text, encoding, back) &&
            (back.size() != whole || !std::equal(back.begin(), back.end(), data)))
            std::abort();
    }
    size_t mark = 0;
    (void)DetectEncoding(data, size, &mark);
    if (mark > size)
        std::abort();
    TextFile file;
    if (file.OpenMemoryText(data, size)) {
        WString text;
        if (!file.ReadText(text) && file.GetEncoding() <= TextEncoding::UTF16LE)
            std::abort(); // a readable encoding always reads
    }
    return 0;
}

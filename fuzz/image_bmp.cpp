// Feeds arbitrary bytes to the bmp decoder. Whatever it accepts must survive a save and reload (24-bit:
// colour only).
#include "engine/core/File.h"
#include "engine/graphics/codecs/CodecBmp.h"

#include <cstring>
#include <memory>

using namespace LLF;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keep single inputs fast: pictures above 4 Mi pixels are refused like absurd ones.
    static const bool limited = (SetMaxImagePixels(uint64_t(1) << 22), true);
    (void)limited;
    File file;
    if (!file.OpenMemory(data, size, FILEOPS_READ))
        return 0;
    WString error;
    std::unique_ptr<Image> image(CodecBmp::GetInstance().Load(file, error));
    if (!image) {
        if (error.empty())
            __builtin_trap(); // every refusal has a reason
        return 0;
    }
    if (image->GetByteSize() != size_t(image->GetWidth()) * image->GetHeight() * 4)
        __builtin_trap();
    // What was decoded encodes and decodes back to the same pixels.
    std::vector<uint8_t> encoded;
    if (!CodecBmp::GetInstance().Encode(*image, u"fuzz", encoded, error))
        __builtin_trap();
    File again;
    if (!again.OpenMemory(encoded.data(), encoded.size(), FILEOPS_READ))
        __builtin_trap();
    std::unique_ptr<Image> back(CodecBmp::GetInstance().Load(again, error));
    if (!back || back->GetWidth() != image->GetWidth() || back->GetHeight() != image->GetHeight())
        __builtin_trap();
    const size_t pixels = size_t(image->GetWidth()) * image->GetHeight();
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* a = image->GetPixels() + i * 4;
        const uint8_t* b = back->GetPixels() + i * 4;
        if (std::memcmp(a, b, 3) != 0)
            __builtin_trap();
    }
    return 0;
}

// Feeds arbitrary bytes to the mng decoder.
#include "engine/core/File.h"
#include "engine/graphics/codecs/CodecMng.h"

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
    std::unique_ptr<Image> image(CodecMng::GetInstance().Load(file, error));
    if (!image) {
        if (error.empty())
            __builtin_trap(); // every refusal has a reason
        return 0;
    }
    if (image->GetByteSize() != size_t(image->GetWidth()) * image->GetHeight() * 4)
        __builtin_trap();

    return 0;
}

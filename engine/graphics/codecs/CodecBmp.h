#pragma once
// Windows BMP: uncompressed 24- and 32-bit bottom-up files; writes 24-bit files.
#include "engine/core/Singleton.h"
#include "engine/graphics/ImageCodec.h"

namespace LLF {

class CodecBmp : public ImageCodec, public Singleton<CodecBmp> {
    LLF_OBJECT(CodecBmp, ImageCodec)
public:
    // First two bytes "BM"; the file position is restored.
    bool CheckSignature(File& file) override;

protected:
    Image* Decode(const uint8_t* data, size_t size, const WString& name, WString& error) override;
    bool EncodeImage(const Image& image, const WString& name, std::vector<uint8_t>& out,
                     WString& error) override;
    const char* LibraryName() const override { return "BMP codec"; }

private:
    friend class Singleton<CodecBmp>;
    CodecBmp();
};

} // namespace LLF

#pragma once
// PNG through libpng 1.6: every colour type and bit depth (alpha gives format 1); saves 8-bit RGB/RGBA.
#include "engine/core/Singleton.h"
#include "engine/graphics/ImageCodec.h"

namespace LLF {

class CodecPng : public ImageCodec, public Singleton<CodecPng> {
    LLF_OBJECT(CodecPng, ImageCodec)
public:
    bool CheckSignature(File& file) override;

protected:
    Image* Decode(const uint8_t* data, size_t size, const WString& name, WString& error) override;
    bool EncodeImage(const Image& image, const WString& name, std::vector<uint8_t>& out,
                     WString& error) override;
    const char* LibraryName() const override;

private:
    friend class Singleton<CodecPng>;
    CodecPng();
};

} // namespace LLF

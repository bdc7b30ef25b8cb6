#pragma once
// JPEG through libjpeg(-turbo): baseline and progressive files to a format-0 image; saves at quality 80.
#include "engine/core/Singleton.h"
#include "engine/graphics/ImageCodec.h"

namespace LLF {

class CodecJpg : public ImageCodec, public Singleton<CodecJpg> {
    LLF_OBJECT(CodecJpg, ImageCodec)
public:
    bool CheckSignature(File& file) override;

protected:
    Image* Decode(const uint8_t* data, size_t size, const WString& name, WString& error) override;
    bool EncodeImage(const Image& image, const WString& name, std::vector<uint8_t>& out,
                     WString& error) override;
    const char* LibraryName() const override;

private:
    friend class Singleton<CodecJpg>;
    CodecJpg();
};

} // namespace LLF

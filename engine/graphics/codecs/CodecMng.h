#pragma once
// MNG through libmng: the first frame (format 1 with alpha, 0 without); no saving.
#include "engine/core/Singleton.h"
#include "engine/graphics/ImageCodec.h"

namespace LLF {

class CodecMng : public ImageCodec, public Singleton<CodecMng> {
    LLF_OBJECT(CodecMng, ImageCodec)
public:
    bool CheckSignature(File& file) override;

protected:
    Image* Decode(const uint8_t* data, size_t size, const WString& name, WString& error) override;
    bool EncodeImage(const Image& image, const WString& name, std::vector<uint8_t>& out,
                     WString& error) override;
    const char* LibraryName() const override;

private:
    friend class Singleton<CodecMng>;
    CodecMng();
};

} // namespace LLF

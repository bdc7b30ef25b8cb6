/*
 * Declares the GIF codec singleton: the ImageCodec base drives its Decode and EncodeImage, and its
 * private constructor lets only the Singleton base create it.
 */
#pragma once
// GIF through giflib 5: the first frame, opaque (format 0); no saving.
#include "engine/core/Singleton.h"
#include "engine/graphics/ImageCodec.h"

namespace LLF {

class CodecGif : public ImageCodec, public Singleton<CodecGif> {
    LLF_OBJECT(CodecGif, ImageCodec)
public:
    // Accepts either of the two GIF version signatures.
    bool CheckSignature(File& file) override;

protected:
    Image* Decode(const uint8_t* data, size_t size, const WString& name, WString& error) override;
    bool EncodeImage(const Image& image, const WString& name, std::vector<uint8_t>& out,
                     WString& error) override;
    const char* LibraryName() const override;

private:
    friend class Singleton<CodecGif>;
    CodecGif();
};

} // namespace LLF

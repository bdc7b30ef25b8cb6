#pragma once
#include "engine/graphics/fonts/FontCodec.h"

namespace LLF {

// Bitmap fonts described in XML: a "font" element naming the glyph picture beside it, and one
// "character" element per glyph.
class FontCodecXML : public FontCodec, public Singleton<FontCodecXML> {
    LLF_OBJECT(FontCodecXML, FontCodec)
public:
    bool CheckSignature(File&) override { return true; }
    Font* Load(File& file, int size, const WString& charset, Point padding) override;
    bool Save(const Font& font, const WString& path) override;

private:
    friend class Singleton<FontCodecXML>;
    FontCodecXML();
};

} // namespace LLF

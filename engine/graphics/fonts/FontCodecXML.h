#pragma once
#include "engine/graphics/fonts/FontCodec.h"

namespace LLF {

// Bitmap fonts described in XML: a "font" element naming the glyph picture beside it, one
// "character" element per glyph and an optional "kerning" element of "pair" elements. A glyph's
// optional "advance" attribute moves the pen by the face's own advance; descriptions without it
// keep the older spacing of width plus bearing (see FontGlyph).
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

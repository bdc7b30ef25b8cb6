#pragma once
// Font codecs: a TrueType file rendered into a glyph sheet, or an XML description naming one.
#include "engine/core/Codec.h"
#include "engine/core/Mutex.h"
#include "engine/core/Singleton.h"
#include "engine/graphics/fonts/Font.h"

namespace LLF {

class File;

class FontCodec : public ICodec {
    LLF_OBJECT(FontCodec, ICodec)
public:
    FontCodec();
    WString GetLastError() const override;
    // Opens the path and loads it; "Can't open file <path>" on failure.
    virtual Font* LoadFile(const WString& path, int size, const WString& charset, Point padding);
    // A new font owned by the caller, or null with the reason in GetLastError.
    virtual Font* Load(File& file, int size, const WString& charset, Point padding) = 0;
    virtual bool SaveFile(const Font& font, const WString& path) { return Save(font, path); }
    virtual bool Save(const Font& font, const WString& path) = 0;

protected:
    void SetLastError(const WString& error);

private:
    mutable Mutex errorLock_;
};

// Renders TrueType faces through FreeType.
class FontCodecTTF : public FontCodec, public Singleton<FontCodecTTF> {
    LLF_OBJECT(FontCodecTTF, FontCodec)
public:
    bool CheckSignature(File& file) override;
    Font* Load(File& file, int size, const WString& charset, Point padding) override;
    bool Save(const Font& font, const WString& path) override;

private:
    friend class Singleton<FontCodecTTF>;
    FontCodecTTF();
};

// Lays glyph cells out on a sheet: the square cell side for the largest glyph plus padding, and
// the sheet size that holds `count` cells (growing width first, then height).
struct SheetLayout {
    int cell = 0;
    int width = 0, height = 0;
    int columns = 1, rows = 1;
};
SheetLayout ComputeSheetLayout(int maxWidth, int maxHeight, Point padding, size_t count);

} // namespace LLF

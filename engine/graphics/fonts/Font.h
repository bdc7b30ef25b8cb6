#pragma once
// Bitmap fonts: one glyph sheet cut into square cells plus per-character metrics.
#include "engine/graphics/DrawParams.h"
#include "engine/graphics/Image.h"

#include <map>

namespace LLF {

struct FontGlyph {
    WChar character = 0;
    Point imgOffset;    // column and row of the glyph's cell, in cells from the sheet's top-left
    Point dims;         // width and height of the glyph's pixels
    Point renderOffset; // x: bearing added to the advance; y: bottom row's height above the baseline
};

class Font : public Object {
    LLF_OBJECT(Font, Object)
public:
    Font();
    WString Dump() const override;

    virtual Point GetCharBox() const { return charBox_; }
    virtual Point GetSidesOffset() const { return sidesOffset_; }
    virtual int GetSpaceWidth() const { return spaceWidth_; }
    // The line height; scaled (and truncated) when the text is scaled.
    virtual int GetHeight(const TextParams& params) const;
    virtual int GetTextWidth(const TextParams& params) const;
    virtual void SetSpaceWidth(int width) { spaceWidth_ = width; }
    virtual void Clear();

    int GetFontHeight() const { return fontHeight_; }
    void SetFontHeight(int h) { fontHeight_ = h; }
    void SetCharBox(Point p) { charBox_ = p; }
    void SetSidesOffset(Point p) { sidesOffset_ = p; }
    std::map<WChar, FontGlyph>& GetGlyphs() { return glyphs_; }
    const std::map<WChar, FontGlyph>& GetGlyphs() const { return glyphs_; }
    const FontGlyph* FindGlyph(WChar c) const {
        auto it = glyphs_.find(c);
        return it == glyphs_.end() ? nullptr : &it->second;
    }
    Image& GetImage() { return image_; }
    const Image& GetImage() const { return image_; }
    // Drops glyphs whose cell lies outside the glyph sheet, with one warning each; returns how
    // many were dropped.
    int DropGlyphsOutsideSheet(const WString& source);

private:
    int fontHeight_ = 0;
    int spaceWidth_ = 0;
    Point charBox_;
    Point sidesOffset_;
    std::map<WChar, FontGlyph> glyphs_;
    Image image_;
};

} // namespace LLF

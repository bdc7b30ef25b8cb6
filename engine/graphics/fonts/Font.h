#pragma once
// Bitmap fonts: one glyph sheet cut into square cells plus per-character metrics.
#include "engine/graphics/DrawParams.h"
#include "engine/graphics/Image.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace LLF {

struct FontGlyph {
    FontGlyph() = default;
    FontGlyph(WChar c, Point imgOffset_, Point dims_, Point renderOffset_,
              std::optional<int> advance_ = std::nullopt)
        : character(c), imgOffset(imgOffset_), dims(dims_), renderOffset(renderOffset_), advance(advance_) {}

    WChar character = 0;
    Point imgOffset;    // column and row of the glyph's cell, in cells from the sheet's top-left
    Point dims;         // width and height of the glyph's pixels
    Point renderOffset; // x: left bearing; y: bottom row's height above the baseline
    // How far the pen moves past the glyph. A glyph with an advance is drawn renderOffset.x right of
    // the pen; one without (descriptions written before advances were kept) is drawn at the pen,
    // which then moves dims.x + renderOffset.x.
    std::optional<int> advance;
};

// Pen adjustments between two glyphs (left, right), added before the right one is drawn.
using KerningPairs = std::map<std::pair<WChar, WChar>, int>;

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
    // The advance of the whole text as LayOutLine gives it; scaled (and truncated) when the text is
    // scaled.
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
    KerningPairs& GetKerning() { return kerning_; }
    const KerningPairs& GetKerning() const { return kerning_; }
    // The adjustment between two glyphs; 0 for a pair the font does not kern.
    int GetKerning(WChar left, WChar right) const {
        if (kerning_.empty())
            return 0;
        auto it = kerning_.find({left, right});
        return it == kerning_.end() ? 0 : it->second;
    }

    // Lays one unscaled line out, the one rule every drawing and every measurement of text follows:
    // calls place(glyph, x) for each glyph drawn, x being where the glyph's first pixel column goes
    // relative to the start of the line, and returns the line's advance. A space and a no-break
    // space (U+00A0) move the pen by the space width, a narrow no-break space (U+202F, the digit
    // group separator of some languages) by half of it, whatever glyphs the face has; a kerning
    // pair adjusts the pen between its two glyphs, and a character without a glyph draws nothing
    // and does not move the pen.
    template <typename Place> int LayOutLine(const WString& text, Place&& place) const;

    // How a TrueType font was made, so that it can be rendered again at another size.
    struct Source {
        WString path;
        int size = 0;
        WString charset;
        Point padding;
    };
    void SetSource(const Source& source);
    // The same face rendered at `scale` times the size: its glyphs draw this font's text at an
    // output scale at their final pixel size, where this font lays the text out. Made on first use
    // at each scale, by the drawing thread. Null at scale 1, and for a font with no source or whose
    // rendering failed (tried once per scale).
    Font* GetDetail(float scale);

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
    KerningPairs kerning_;
    Image image_;
    std::optional<Source> source_;
    std::unique_ptr<Font> detail_;
    float detailScale_ = 1.0f;
};

template <typename Place> int Font::LayOutLine(const WString& text, Place&& place) const {
    // 64 bits: hostile metrics on a long text must not overflow the pen.
    static constexpr int64_t kLimit = 1 << 30;
    auto clamped = [](int64_t v) { return int(std::clamp<int64_t>(v, -kLimit, kLimit)); };
    int64_t pen = 0;
    WChar previous = 0;
    for (WChar c : text) {
        if (c == u' ' || c == u'\u00A0' || c == u'\u202F') {
            pen += c == u'\u202F' ? (spaceWidth_ + 1) / 2 : spaceWidth_;
            previous = 0;
            continue;
        }
        const FontGlyph* g = FindGlyph(c);
        if (!g)
            continue;
        if (previous)
            pen += GetKerning(previous, c);
        previous = c;
        if (g->advance) {
            place(*g, clamped(pen + g->renderOffset.x));
            pen += *g->advance;
        } else {
            place(*g, clamped(pen));
            pen += int64_t(g->dims.x) + g->renderOffset.x;
        }
    }
    return clamped(pen);
}

} // namespace LLF

/*
 * Implements Font's measuring, reset, re-rendering at another size and glyph-sheet checking.
 * Widths come from LayOutLine, so measuring matches drawing; a scale of exactly 1 skips the float
 * step. GetDetail keeps one re-rendered face, for the last scale asked, and SetSource discards it.
 */
#include "engine/graphics/fonts/Font.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/fonts/FontCodec.h"

#include <cmath>

namespace LLF {

Font::Font() : image_(1, 1, 1) {}

WString Font::Dump() const {
    return image_.Dump() + u". Font: Characters count: " + W(std::to_string(glyphs_.size()));
}

int Font::GetHeight(const TextParams& params) const {
    if (params.scale.x == 1.0f && params.scale.y == 1.0f)
        return fontHeight_;
    // Truncates: a height of 15 at scale 1.5 gives 22.5, returned as 22.
    return int(float(fontHeight_) * params.scale.y);
}

int Font::GetTextWidth(const TextParams& params) const {
    // The callback does nothing because only the advance is wanted.
    const int width = LayOutLine(params.text, [](const FontGlyph&, int) {});
    if (params.scale.x == 1.0f && params.scale.y == 1.0f)
        return width;
    return int(float(width) * params.scale.x);
}

void Font::Clear() {
    fontHeight_ = spaceWidth_ = 0;
    charBox_ = sidesOffset_ = Point();
    glyphs_.clear();
    kerning_.clear();
    image_.Resize(1, 1);
}

void Font::SetSource(const Source& source) {
    source_ = source;
    detail_.reset();
    detailScale_ = 1.0f;
}

Font* Font::GetDetail(float scale) {
    // No detail when the rounded size is unchanged: size 12 at scale 1.04 gives 12.48, which
    // rounds to 12. The negated test also rejects NaN.
    if (!source_ || !(scale > 0) || std::lround(float(source_->size) * scale) == source_->size)
        return nullptr;
    // Only the last scale is cached. A failed rendering leaves detail_ null with detailScale_ set,
    // so it is not retried until the scale changes.
    if (scale != detailScale_) {
        detailScale_ = scale;
        const int size = int(std::lround(float(source_->size) * scale));
        FontCodecTTF& codec = FontCodecTTF::GetInstance();
        detail_.reset(codec.LoadFile(source_->path, size, source_->charset, source_->padding));
        if (!detail_)
            Log::GetInstance().PrintLine(u"Warning: The font " + source_->path +
                                         u" can't be rendered at size " + W(std::to_string(size)) + u": " +
                                         codec.GetLastError());
    }
    return detail_.get();
}

int Font::DropGlyphsOutsideSheet(const WString& source) {
    int dropped = 0;
    const int w = int(image_.GetWidth()), h = int(image_.GetHeight());
    for (auto it = glyphs_.begin(); it != glyphs_.end();) {
        const FontGlyph& g = it->second;
        // Cell positions are computed in 64 bits so large offsets times the cell size cannot
        // overflow int.
        const int64_t x = int64_t(g.imgOffset.x) * charBox_.x, y = int64_t(g.imgOffset.y) * charBox_.y;
        const bool inside = g.imgOffset.x >= 0 && g.imgOffset.y >= 0 && x + charBox_.x <= w &&
                            y + charBox_.y <= h && g.dims.x >= 0 && g.dims.y >= 0 && g.dims.x <= charBox_.x &&
                            g.dims.y <= charBox_.y;
        if (inside) {
            ++it;
            continue;
        }
        Log::GetInstance().PrintLine(u"Warning: Glyph \"" + WString(1, it->first) +
                                     u"\" lies outside the glyph picture and is dropped. Font: " + source);
        it = glyphs_.erase(it);
        ++dropped;
    }
    return dropped;
}

} // namespace LLF

/*
 * Turns a font file into a glyph sheet through FreeType, and keeps the error text shared by font
 * codecs. LoadFile opens a path and hands the file to the codec's Load. The TrueType Load reads
 * the whole file into memory, opens a face at the requested size and renders each charset
 * character into a RenderedGlyph whose coverage rows run bottom-up. It then sizes a square-cell
 * grid with ComputeSheetLayout and writes each glyph into its cell as white pixels whose alpha is
 * the coverage. Kerning, space width and height are read from the face last, while the
 * FreeTypeFace guard still holds it.
 */
#include "engine/graphics/fonts/FontCodec.h"

#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace LLF {

FontCodec::FontCodec() {
    description_ = u"Abstract FontCodec class";
    shortDescription_ = u"FontCodec class";
}

// Reads and writes of the last error share errorLock_, so a load on one thread and a query on
// another never see a half-written string.
WString FontCodec::GetLastError() const {
    MutexLock guard(errorLock_);
    return lastError_;
}

void FontCodec::SetLastError(const WString& error) {
    MutexLock guard(errorLock_);
    lastError_ = error;
}

// The file is opened only if it already exists; when opening fails, Load is not called.
Font* FontCodec::LoadFile(const WString& path, int size, const WString& charset, Point padding) {
    File file;
    if (!file.Open(path, FileOperations::Read, FileOpenType::OpenExisting)) {
        SetLastError(u"Can't open file " + path);
        return nullptr;
    }
    return Load(file, size, charset, padding);
}

namespace {
// Smallest power of two not below v, starting from 2: any v up to 2 gives 2, and 24 gives 32.
// Growth stops at 2^30, so the shift never overflows int.
int NextPowerOfTwoAtLeast(int v) {
    int p = 2;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

// The largest glyph sheet a font may have; larger requests are refused.
constexpr int kMaxSheetSide = 8192;
// Load refuses nominal sizes above this before any glyph is rendered.
constexpr int kMaxPixelSize = 512;

// One rendered glyph before it is placed. w and h are the bitmap size, left and bottom its offset
// from the pen at the baseline, and advance the pen step in pixels. index is the face's glyph
// index, used again for kerning.
struct RenderedGlyph {
    WChar ch;
    FT_UInt index;
    int w, h, left, bottom, advance;
    std::vector<uint8_t> coverage; // rows bottom-up
};

// FreeType's 26.6 fixed point to whole pixels, rounded.
int RoundPixels(FT_Pos v) {
    // Halves round away from zero: 96 (1.5 px) gives 2, -96 gives -2 and 31 gives 0.
    return int(v >= 0 ? (v + 32) / 64 : -((-v + 32) / 64));
}

// The face's pair kerning ('kern' table) between every two kept glyphs; pairs of 0 are left out.
// Kerning given only in OpenType layout tables (GPOS) is not read.
void ReadKerning(FT_Face face, const std::vector<RenderedGlyph>& glyphs, KerningPairs& pairs) {
    if (!FT_HAS_KERNING(face))
        return;
    for (const RenderedGlyph& a : glyphs)
        for (const RenderedGlyph& b : glyphs) {
            FT_Vector delta{};
            // Each ordered pair is queried, so n kept glyphs cost n squared lookups; a failed
            // query counts as no kerning.
            if (FT_Get_Kerning(face, a.index, b.index, FT_KERNING_DEFAULT, &delta) == 0 && delta.x != 0)
                pairs.emplace(std::make_pair(a.ch, b.ch), RoundPixels(delta.x));
        }
}

// The face's own advance of the space at the current size, or `fallback` when it has none.
int SpaceAdvance(FT_Face face, int fallback) {
    // Load drops glyphs whose bitmap is empty, which is the usual case for a space, so its width
    // is taken from the face here.
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(u' '));
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 || face->glyph->advance.x <= 0)
        return fallback;
    return RoundPixels(face->glyph->advance.x);
}

// FreeType library and face, released on every path out.
struct FreeTypeFace {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // The face goes before the library that owns it.
    ~FreeTypeFace() {
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
};
} // namespace

// Example: a largest glyph of 20x30 with padding (2,2) gives cells of max(32, 64) = 64. For 10
// glyphs the sheet grows from 64x64 (1 cell) to 128x64 (2), 128x128 (4), 256x128 (8) and 256x256
// (16), ending with 4 columns and 4 rows.
SheetLayout ComputeSheetLayout(int maxWidth, int maxHeight, Point padding, size_t count) {
    SheetLayout l;
    const int cw = NextPowerOfTwoAtLeast(maxWidth + 2 * padding.x);
    const int ch = NextPowerOfTwoAtLeast(maxHeight + 2 * padding.y);
    l.cell = std::max(cw, ch);
    l.width = l.height = l.cell;
    // The loop also stops once a side passes kMaxSheetSide, so a side may end at twice that limit,
    // which Load checks for afterwards.
    while (size_t(l.width / l.cell) * size_t(l.height / l.cell) < count && l.width <= kMaxSheetSide &&
           l.height <= kMaxSheetSide) {
        // Doubling the width of a square sheet and the height otherwise keeps the sheet either
        // square or twice as wide as tall.
        if (l.width == l.height)
            l.width *= 2;
        else
            l.height *= 2;
    }
    // Callers index cells by these grid counts; with zero glyphs they stay 1 by 1.
    l.columns = l.width / l.cell;
    l.rows = l.height / l.cell;
    return l;
}

FontCodecTTF::FontCodecTTF() {
    author_ = u"Quillfen Games, 2007";
    version_ = u"1.0";
    description_ = u"Font codec for TrueTypeFont files.";
    shortDescription_ = u"TTF font codec";
    extensions_ = u"ttf otf"; // FreeType reads OpenType faces with CFF outlines too
}

// Accepts the file when FreeType can open a face from its whole contents. The read position is put
// back where it was, so Load starts from the same place.
bool FontCodecTTF::CheckSignature(File& file) {
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.lib) != 0) {
        SetLastError(u"Can't initialize freetype library. File: " + file.Describe());
        return false;
    }
    const int64_t pos = file.Tell();
    std::vector<uint8_t> data;
    // A short read or an empty file fails, and the position is restored on this path too.
    if (file.ReadAll(data) != size_t(file.GetSize()) || data.empty()) {
        file.Seek(SeekOrigin::Start, pos);
        SetLastError(u"Can't read the entire font file into the memory. File: " + file.Describe());
        return false;
    }
    file.Seek(SeekOrigin::Start, pos);
    if (FT_New_Memory_Face(ft.lib, data.data(), FT_Long(data.size()), 0, &ft.face) != 0) {
        SetLastError(u"Can't create font face from the font file. File: " + file.Describe());
        return false;
    }
    return true;
}

// The face is opened from the bytes in data, and glyph metrics depend on the char size, so the
// size is set before any rendering.
Font* FontCodecTTF::Load(File& file, int size, const WString& charset, Point padding) {
    Log& log = Log::GetInstance();
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.lib) != 0) {
        SetLastError(u"Can't initialize freetype library. File: " + file.Describe());
        return nullptr;
    }
    std::vector<uint8_t> data;
    if (file.ReadAll(data) != size_t(file.GetSize()) || data.empty()) {
        SetLastError(u"Can't read the entire font file into the memory. File: " + file.Describe());
        return nullptr;
    }
    if (FT_New_Memory_Face(ft.lib, data.data(), FT_Long(data.size()), 0, &ft.face) != 0) {
        SetLastError(u"Can't create font face from the font file. File: " + file.Describe());
        return nullptr;
    }
    // Size must be 1..512 and each padding 0..64, and every one of these failures reports the
    // char-size message. FT_Set_Char_Size takes 26.6 points at 96 dpi, so size 12 yields a
    // 16-pixel em.
    if (size <= 0 || size > kMaxPixelSize || padding.x < 0 || padding.y < 0 || padding.x > 64 ||
        padding.y > 64 || FT_Set_Char_Size(ft.face, size * 64, size * 64, 96, 96) != 0) {
        SetLastError(u"Can't set font char size. File: " + file.Describe());
        return nullptr;
    }
    std::vector<RenderedGlyph> kept;
    int maxW = 0, maxH = 0;
    // Each character is loaded and rendered to an 8-bit gray bitmap. Characters with no bitmap, a
    // failed render or another pixel mode are logged and left out, so kept may be shorter than
    // charset.
    for (WChar ch : charset) {
        FT_UInt index = FT_Get_Char_Index(ft.face, FT_ULong(ch));
        if (FT_Load_Glyph(ft.face, index, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(ft.face->glyph, FT_RENDER_MODE_NORMAL) != 0 ||
            ft.face->glyph->bitmap.width == 0 || ft.face->glyph->bitmap.rows == 0 ||
            ft.face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
            log.PrintLine(u"WARNING: Char \"" + WString(1, ch) + u"\" is not found in font file: " +
                          file.Describe());
            continue;
        }
        const FT_Bitmap& bm = ft.face->glyph->bitmap;
        RenderedGlyph g;
        g.ch = ch;
        g.index = index;
        // advance.x is in 26.6 units, so 640 becomes 10 pixels.
        g.advance = RoundPixels(ft.face->glyph->advance.x);
        g.w = int(bm.width);
        g.h = int(bm.rows);
        g.left = ft.face->glyph->bitmap_left;
        // bitmap_top is measured up from the baseline, so a glyph with top 10 and height 14 gets
        // bottom -4, four pixels of descender.
        g.bottom = ft.face->glyph->bitmap_top - g.h;
        g.coverage.resize(size_t(g.w) * size_t(g.h));
        for (int row = 0; row < g.h; ++row) {
            // A positive pitch is read from the buffer start and a negative one from the opposite
            // end, so either way src lands on the row counted `row` from the top.
            const uint8_t* src = bm.buffer + (bm.pitch >= 0 ? row * bm.pitch : (g.h - 1 - row) * -bm.pitch);
            // Destination index h-1-row flips the order, so coverage row 0 is the glyph's bottom
            // row.
            std::copy_n(src, g.w, g.coverage.data() + size_t(g.h - 1 - row) * size_t(g.w));
        }
        maxW = std::max(maxW, g.w);
        maxH = std::max(maxH, g.h);
        kept.push_back(std::move(g));
    }
    // Cells are sized from the largest kept bitmap plus padding on both sides, so every glyph fits
    // its cell.
    const SheetLayout layout = ComputeSheetLayout(maxW, maxH, padding, kept.size());
    if (layout.width > kMaxSheetSide || layout.height > kMaxSheetSide) {
        SetLastError(u"The glyph picture would be too large. File: " + file.Describe());
        return nullptr;
    }
    // No later step fails, so this font is always handed to the caller, who owns it.
    auto* font = new Font;
    Image& sheet = font->GetImage();
    sheet.Create(unsigned(layout.width), unsigned(layout.height), 1);
    {
        CanvasLock guard(sheet.GetMutex());
        // Every byte is cleared first, so padding and unused cells stay transparent black.
        std::fill_n(sheet.GetPixels(), size_t(layout.width) * size_t(layout.height) * 4, 0);
        for (size_t i = 0; i < kept.size(); ++i) {
            const RenderedGlyph& g = kept[i];
            // Glyphs fill the grid row by row in kept order; with 4 columns, glyph 5 lands at
            // column 1, row 1.
            const int col = int(i) % layout.columns, row = int(i) / layout.columns;
            for (int j = 0; j < g.h; ++j) {
                // Grid row 0 maps to the last band of buffer rows, starting at (rows-1)*cell, and
                // j adds to the buffer row from there, matching the bottom-up coverage.
                uint8_t* line =
                    sheet.GetBufferRow(unsigned((layout.rows - 1 - row) * layout.cell + padding.y + j));
                for (int x = 0; x < g.w; ++x) {
                    uint8_t* px = line + size_t(col * layout.cell + padding.x + x) * 4;
                    // The color is white and only alpha carries coverage, so the glyph's shape
                    // lives entirely in alpha.
                    px[0] = px[1] = px[2] = 255;
                    px[3] = g.coverage[size_t(j) * size_t(g.w) + size_t(x)];
                }
            }
            FontGlyph fg;
            fg.character = g.ch;
            // imgOffset holds the cell's grid position, not pixels; AppendFont multiplies it by
            // the char box.
            fg.imgOffset = Point(col, row);
            fg.dims = Point(g.w, g.h);
            fg.renderOffset = Point(g.left, g.bottom);
            fg.advance = g.advance;
            // A character repeated in charset is rendered and placed again, but only the first
            // stays in the map, and the later cell stays on the sheet unused.
            if (!font->GetGlyphs().emplace(g.ch, fg).second)
                log.PrintLine(u"WARNING: Char \"" + WString(1, g.ch) + u"\" is already in font chars map.");
        }
    }
    // The char box is the square cell, and the sides offset is the padding from each cell's corner
    // to its glyph.
    font->SetCharBox(Point(layout.cell, layout.cell));
    font->SetSidesOffset(padding);
    ReadKerning(ft.face, kept, font->GetKerning());
    // Half the size is the space width when the face has no usable space glyph.
    font->SetSpaceWidth(SpaceAdvance(ft.face, size / 2));
    font->SetFontHeight(size);
    return font;
}

// Writing TrueType is not supported: it always fails and reports this in the log, not in the last
// error.
bool FontCodecTTF::Save(const Font&, const WString& path) {
    Log::GetInstance().PrintLine(u"Can't save font in the TTF file format( " + path +
                                 u" ) - not implemented.");
    return false;
}

} // namespace LLF

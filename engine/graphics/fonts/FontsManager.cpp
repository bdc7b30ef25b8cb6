/*
 * Loads, shares, saves, combines and frees fonts through the font codecs registered with this
 * manager. LoadFont with a path opens the file and passes it on. The File overload first returns a
 * font already shared under the key (the id, or the path when id is empty). Otherwise it tries
 * each font codec that claims the path, from the file's starting position, until one succeeds,
 * then uploads and registers the result. FreeFont drops one reference and deletes the font at the
 * last one, while CleanupEverything deletes every remaining font whatever its references.
 */
#include "engine/graphics/fonts/FontsManager.h"

#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/fonts/FontCodec.h"

#include <algorithm>

namespace LLF {

FontsManager::~FontsManager() {
    // Quiet, so destroying the manager never logs a leak report from here.
    CleanupEverything(true);
}

WString FontsManager::Dump() const {
    return u"FontsManager class. Info:\r\nFonts loaded: " + W(std::to_string(GetCount())) +
           u"\r\nCodecs registered: " + W(std::to_string(GetCodecs().size())) +
           u"\r\nFonts list(only ID's): \r\n" + ListEntries() + u"--- End of list.\r\n";
}

Font* FontsManager::LoadFont(const WString& path, int size, const WString& charset, const WString& id,
                             bool unmanaged, bool noUpload, Point padding) {
    File file;
    // An open failure is only logged, and no codec is tried.
    if (!file.Open(path, FileOperations::Read, FileOpenType::OpenExisting)) {
        Log::GetInstance().PrintLine(u"Error: LoadFont failed. Can't open font file. Filename: " + path +
                                     u" Font ID: " + id);
        return nullptr;
    }
    return LoadFont(file, path, size, charset, id, unmanaged, noUpload, padding);
}

Font* FontsManager::LoadFont(File& file, const WString& path, int size, const WString& charset,
                             const WString& id, bool unmanaged, bool noUpload, Point padding) {
    Log& log = Log::GetInstance();
    // Example: LoadFont("ui.ttf", 16, chars) with no id is shared under "ui.ttf", so a later
    // managed load of that path at another size returns the first font.
    const WString key = id.empty() ? path : id;
    // An unmanaged font belongs to its caller, so it is never the shared one.
    if (!unmanaged) {
        if (Font* existing = AddRef(key))
            return existing;
    }
    // Each codec starts from this position, since a codec that failed may have read the file to
    // its end.
    const int64_t start = file.Tell();
    for (ICodec* codec : GetCodecs()) {
        // The kind check makes the static_cast below valid; other codecs are reported and passed
        // over.
        if (!codec->IsKindOf("FontCodec")) {
            log.PrintLine(u"Warning: Not FontCodec is registered in FontsManager codecs list.\r\n" +
                          codec->Dump());
            continue;
        }
        if (!codec->CanHandle(path))
            continue;
        file.Seek(SeekOrigin::Start, start);
        auto* fc = static_cast<FontCodec*>(codec);
        Font* font = fc->Load(file, size, charset, padding);
        // A failure moves on to the next codec, and its error is logged only when non-empty.
        if (!font) {
            if (!fc->GetLastError().empty())
                log.PrintLine(u"Warning: " + fc->GetLastError());
            continue;
        }
        // Only fonts from the TrueType codec record the path, size, charset and padding that built
        // them.
        if (codec->IsKindOf("FontCodecTTF"))
            font->SetSource(Font::Source{path, size, charset, padding});
        if (!noUpload)
            font->GetImage().Update(0, 0, true);
        if (!unmanaged) {
            Font* loser = nullptr;
            // The caller gets whichever font the key now holds; the one not kept is deleted.
            Font* kept = Insert(key, font, &loser);
            delete loser; // another thread registered the same key meanwhile
            font = kept;
        }
        log.PrintLine(u"Font loaded \"" + path + u"\"");
        return font;
    }
    // Reached when no codec claims the path or every one that does fails.
    log.PrintLine(
        u"Error: LoadFont failed. Corresponding codec was not found for this file format.\r\nFilename: " +
        path + u"\r\nFont ID: " + key);
    return nullptr;
}

bool FontsManager::FreeFont(Font* font) {
    // A null font or an empty manager fails without a lookup.
    if (!font || GetCount() == 0)
        return false;
    WString id;
    bool found = false;
    int remaining = 0;
    Font* dead = Release(font, id, found, remaining);
    // A font that is not found, such as one loaded unmanaged or built by AppendFont, is left to
    // its owner and false is returned.
    if (!found)
        return false;
    // Release hands back the font only when its last reference is gone, so other holders keep a
    // live font.
    if (!dead) {
        Log::GetInstance().PrintLine(u"Font \"" + id + u"\" reference removed.");
        return true;
    }
    Log::GetInstance().PrintLine(u"Font \"" + id + u"\" deleted.");
    delete dead;
    return true;
}

bool FontsManager::SaveFont(const Font* font, const WString& path) {
    Log& log = Log::GetInstance();
    if (!font)
        return false;
    // Only the first codec that claims the path is tried. If it fails, SaveFont fails without
    // trying later ones, unlike LoadFont.
    for (ICodec* codec : GetCodecs()) {
        if (!codec->IsKindOf("FontCodec")) {
            log.PrintLine(u"Warning: Not FontCodec is registered in FontsManager codecs list.\r\n" +
                          codec->Dump());
            continue;
        }
        if (!codec->CanHandle(path))
            continue;
        if (static_cast<FontCodec*>(codec)->SaveFile(*font, path)) {
            log.PrintLine(u"Font saved \"" + path + u"\"");
            return true;
        }
        log.PrintLine(u"Error: SaveFont failed. Codec was not able to save font.\r\nFilename: " + path +
                      u"\r\n" + font->Dump() + u" Codec: " + codec->Dump());
        return false;
    }
    log.PrintLine(
        u"Error: SaveFont failed. Corresponding codec is not founded for this file format.\r\nFilename: " +
        path + u"\r\n" + font->Dump());
    return false;
}

Font* FontsManager::AppendFont(const Font& base, const Font& extra, Point padding) {
    // Heights are compared with default text parameters.
    if (base.GetHeight(TextParams{}) != extra.GetHeight(TextParams{})) {
        Log::GetInstance().PrintLine(u"Error: Fonts you are trying to append have different sizes.");
        return nullptr;
    }
    struct Source {
        const Font* font;
        WChar ch;
        const FontGlyph* glyph;
    };
    std::vector<Source> glyphs;
    int maxW = 0, maxH = 0;
    // Base glyphs come first in map order, then only those extra glyphs that base lacks, so base
    // wins every shared character.
    for (const auto& [c, g] : base.GetGlyphs())
        glyphs.push_back({&base, c, &g});
    for (const auto& [c, g] : extra.GetGlyphs())
        if (!base.FindGlyph(c))
            glyphs.push_back({&extra, c, &g});
    for (const Source& s : glyphs) {
        maxW = std::max(maxW, s.glyph->dims.x);
        maxH = std::max(maxH, s.glyph->dims.y);
    }
    // Cells are sized from glyph dims, not from the source char boxes, so a larger source cell is
    // clipped to the new cell.
    const SheetLayout layout = ComputeSheetLayout(maxW, maxH, padding, glyphs.size());
    auto* font = new Font;
    Image& sheet = font->GetImage();
    sheet.Create(unsigned(layout.width), unsigned(layout.height), 1);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Source& s = glyphs[i];
        const int col = int(i) % layout.columns, row = int(i) / layout.columns;
        const Point box = s.font->GetCharBox();
        const Image& src = s.font->GetImage();
        // Copy the glyph's whole source cell, clipped to both sheets.
        const int sx = s.glyph->imgOffset.x * box.x, sy = s.glyph->imgOffset.y * box.y;
        // w and h are also cut at the source picture's edge, so a cell hanging off the picture
        // copies only the pixels that exist.
        const int w = std::min({box.x, layout.cell, int(src.GetWidth()) - sx});
        const int h = std::min({box.y, layout.cell, int(src.GetHeight()) - sy});
        // Cells are aligned at their bottom-left corner, where the glyph sits.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                sheet.SetPixel(col * layout.cell + x, row * layout.cell + (layout.cell - h) + y,
                               src.GetPixel(sx + x, sy + (box.y - h) + y));
        // The copy keeps dims, render offset and advance; only the grid position changes.
        FontGlyph g = *s.glyph;
        g.character = s.ch;
        g.imgOffset = Point(col, row);
        font->GetGlyphs().emplace(s.ch, g);
    }
    // A pair keeps its kerning when both its glyphs came from the font that kerns them.
    auto owner = [&](WChar c) { return base.FindGlyph(c) ? &base : &extra; };
    // Example: a pair (A,V) from extra is kept only when base has neither A nor V.
    for (const Font* from : {&base, &extra})
        for (const auto& [chars, amount] : from->GetKerning())
            if (owner(chars.first) == from && owner(chars.second) == from)
                font->GetKerning().emplace(chars, amount);
    // The result is not registered, so the caller owns it; height and space width come from base.
    font->SetCharBox(Point(layout.cell, layout.cell));
    font->SetSidesOffset(padding);
    font->SetFontHeight(base.GetFontHeight());
    font->SetSpaceWidth(base.GetSpaceWidth());
    return font;
}

void FontsManager::CleanupEverything(bool quiet) {
    // The leak list is printed before the entries are taken, while Dump can still see them.
    if (GetCount() > 0 && !quiet) {
        Log::GetInstance().PrintLine(u"WARNING: Some fonts are not freed. Leaked fonts list follows:");
        Log::GetInstance().PrintLine(Dump());
    }
    // TakeAll empties the manager, and each font is deleted whatever its reference count.
    for (auto& [id, entry] : TakeAll())
        delete entry.resource;
}

} // namespace LLF

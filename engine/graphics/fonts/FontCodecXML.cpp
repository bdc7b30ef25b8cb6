/*
 * Reads and writes bitmap fonts kept as an XML description beside a picture of their glyph sheet.
 * Load reads and parses the description and rejects it unless the font element carries a picture
 * name and non-zero box, padding, space width and height. It then builds glyphs and kerning, loads
 * the picture from the description's own folder and copies it into the font. Save writes the
 * picture first, as the given path plus ".png", and stores only its file name, which lets Load
 * find it again next to the description. Load does not use the size, charset or padding passed to
 * it.
 */
#include "engine/graphics/fonts/FontCodecXML.h"

#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/xml/XmlDoc.h"

#include <memory>

namespace LLF {

namespace {
// The optional "kerning" element: one "pair" child per kerned pair of characters, "first" and
// "second" naming them and "amount" the pen adjustment in pixels. The first entry of a pair stays.
void ReadKerning(const XmlElement& kerning, KerningPairs& pairs, const WString& describe) {
    for (size_t i = 0; i < kerning.GetChildCount(); ++i) {
        const XmlElement* pair = kerning.GetChildAt(i);
        if (pair->GetName() != u"pair")
            continue;
        // Missing names read as empty and fail the one-character test below, so longer names are
        // skipped, not cut.
        const WString first = pair->GetAttribute(u"first", u"").GetValue();
        const WString second = pair->GetAttribute(u"second", u"").GetValue();
        if (first.size() != 1 || second.size() != 1) {
            Log::GetInstance().PrintLine(u"Warning: Kerning pair \"" + first + u"\", \"" + second +
                                         u"\" does not name two characters and is skipped. Font: " +
                                         describe);
            continue;
        }
        // A missing amount reads as 0, and that pair is still stored.
        pairs.emplace(std::make_pair(first[0], second[0]), pair->GetAttribute(u"amount", 0).GetInt());
    }
}

void WriteKerning(XmlElement& fontEl, const KerningPairs& pairs) {
    // A font without pairs gets no kerning element, which Load treats the same as an empty one.
    if (pairs.empty())
        return;
    XmlElement* kerning = fontEl.AddChild(u"kerning");
    for (const auto& [chars, amount] : pairs) {
        XmlElement* pair = kerning->AddChild(u"pair");
        // Characters are written as one-character strings, the only form ReadKerning accepts.
        pair->AddAttribute(u"first", WString(1, chars.first));
        pair->AddAttribute(u"second", WString(1, chars.second));
        pair->AddAttribute(u"amount", amount);
    }
}
} // namespace

FontCodecXML::FontCodecXML() {
    author_ = u"Quillfen Games, 2007";
    version_ = u"1.0";
    description_ = u"Font codec for XML font files.";
    shortDescription_ = u"XML font codec";
    extensions_ = u"xml";
}

Font* FontCodecXML::Load(File& file, int, const WString&, Point) {
    std::vector<uint8_t> data;
    // Any read of at least one byte goes on to parsing; a parse failure returns null without
    // setting a new error text.
    if (file.ReadAll(data) == 0) {
        SetLastError(u"Not a valid font file. Can't read from file. File: " + file.Describe());
        return nullptr;
    }
    XmlDoc doc;
    if (!doc.ParseMemory(data.data(), data.size()))
        return nullptr;
    // The font element is looked up among the root's children, where Save puts it.
    const XmlElement* fontEl = doc.GetRoot()->FindChild(u"font");
    const WString prefix = u"Not a valid font file. Child entry with name \"font\"";
    if (!fontEl) {
        SetLastError(prefix + u" is not found in file " + file.Describe());
        return nullptr;
    }
    const WString imgFile = fontEl->GetAttribute(u"imgFile", u"").GetValue();
    const Point charBox = fontEl->GetAttribute(u"charBox", Point()).GetPoint();
    const Point sides = fontEl->GetAttribute(u"sidesOffset", Point()).GetPoint();
    const int spaceWidth = fontEl->GetAttribute(u"spaceWidth", 0).GetInt();
    const int fontHeight = fontEl->GetAttribute(u"fontHeight", 0).GetInt();
    const WString describe = file.Describe();
    if (imgFile.empty()) {
        SetLastError(prefix + u" don't have imgFile attribute. FontFile " + describe);
        return nullptr;
    }
    // Each required value is tested against zero before the sign test, so a charBox of (16, 0)
    // passes here and fails below as negative.
    if (charBox == Point()) {
        SetLastError(prefix + u" don't have charBox attribute or it equals (0,0). FontFile " + describe);
        return nullptr;
    }
    // A sidesOffset of exactly (0,0) is refused like a missing one; a single non-zero coordinate
    // is enough to pass.
    if (sides == Point()) {
        SetLastError(prefix + u" don't have sidesOffset attribute or it equals (0,0). FontFile " + describe);
        return nullptr;
    }
    if (spaceWidth == 0) {
        SetLastError(prefix + u" don't have spaceWidth attribute or it equals 0. FontFile " + describe);
        return nullptr;
    }
    if (fontHeight == 0) {
        SetLastError(prefix + u" don't have fontHeight attribute or it equals 0. FontFile " + describe);
        return nullptr;
    }
    if (charBox.x <= 0 || charBox.y <= 0) {
        SetLastError(prefix + u" has a negative charBox. FontFile " + describe);
        return nullptr;
    }
    // unique_ptr frees the half-built font on every early return below; release hands it to the
    // caller only on success.
    auto font = std::make_unique<Font>();
    for (size_t i = 0; i < fontEl->GetChildCount(); ++i) {
        const XmlElement* ch = fontEl->GetChildAt(i);
        if (ch->GetName() != u"character")
            continue;
        const WString id = ch->GetAttribute(u"id", u"").GetValue();
        // Characters without an id are skipped, and only the first character of an id is used. A
        // repeated id keeps its first glyph, since emplace does not replace.
        if (id.empty())
            continue;
        FontGlyph g;
        g.character = id[0];
        g.imgOffset = ch->GetAttribute(u"imgOffset", Point()).GetPoint();
        g.dims = ch->GetAttribute(u"dims", Point()).GetPoint();
        g.renderOffset = ch->GetAttribute(u"renderOffset", Point()).GetPoint();
        // advance stays empty when the attribute is missing, and Save writes it back only when
        // set.
        if (const XmlAttribute* advance = ch->FindAttribute(u"advance"))
            g.advance = advance->GetInt();
        font->GetGlyphs().emplace(g.character, g);
    }
    if (const XmlElement* kerning = fontEl->FindChild(u"kerning"))
        ReadKerning(*kerning, font->GetKerning(), describe);
    // The picture is found relative to the description's folder: fonts/ui/main.xml with imgFile
    // main.png loads fonts/ui/main.png, and a description path with no slash uses imgFile as
    // given.
    const WString fontPath = NormalizePath(file.GetFilename());
    const size_t slash = fontPath.rfind(u'/');
    const WString picturePath =
        (slash == WString::npos ? WString() : fontPath.substr(0, slash + 1)) + imgFile;
    // unique_ptr owns the loaded picture and deletes it on return, after its pixels are copied. A
    // failed load returns null without setting a new error text.
    std::unique_ptr<Image> sheet(ImagesManager::GetInstance().LoadImage(picturePath, u"", true, true));
    if (!sheet)
        return nullptr;
    if (!font->GetImage().CopyFrom(*sheet)) {
        SetLastError(u"Can't copy font image into the Font object. File " + describe);
        return nullptr;
    }
    font->SetCharBox(charBox);
    font->SetSidesOffset(sides);
    font->SetSpaceWidth(spaceWidth);
    font->SetFontHeight(fontHeight);
    font->DropGlyphsOutsideSheet(describe);
    return font.release();
}

bool FontCodecXML::Save(const Font& font, const WString& path) {
    // The picture name is the full path plus ".png", so ui.xml is paired with ui.xml.png. It is
    // saved before any XML, so a failed picture leaves no description.
    const WString picture = path + u".png";
    if (!ImagesManager::GetInstance().SaveImage(&font.GetImage(), picture)) {
        Log::GetInstance().PrintLine(u"ERROR: Can't save font image file: " + picture);
        return false;
    }
    const WString norm = NormalizePath(picture);
    const size_t slash = norm.rfind(u'/');
    XmlDoc doc;
    XmlElement* el = doc.GetRoot()->AddChild(u"font");
    // Only the file name is stored, and Load joins it back onto the description's folder.
    el->AddAttribute(u"imgFile", slash == WString::npos ? norm : norm.substr(slash + 1));
    // Load does not read imgDims or charsCount.
    el->AddAttribute(u"imgDims", Point(int(font.GetImage().GetWidth()), int(font.GetImage().GetHeight())));
    el->AddAttribute(u"charBox", font.GetCharBox());
    el->AddAttribute(u"sidesOffset", font.GetSidesOffset());
    el->AddAttribute(u"charsCount", int(font.GetGlyphs().size()));
    el->AddAttribute(u"spaceWidth", font.GetSpaceWidth());
    el->AddAttribute(u"fontHeight", font.GetFontHeight());
    for (const auto& [c, g] : font.GetGlyphs()) {
        XmlElement* ch = el->AddChild(u"character");
        ch->AddAttribute(u"id", WString(1, c));
        ch->AddAttribute(u"imgOffset", g.imgOffset);
        ch->AddAttribute(u"dims", g.dims);
        ch->AddAttribute(u"renderOffset", g.renderOffset);
        if (g.advance)
            ch->AddAttribute(u"advance", *g.advance);
    }
    WriteKerning(*el, font.GetKerning());
    return doc.Save(path, u"UTF-8", TextEncoding::UTF8);
}

} // namespace LLF

// Builds the editor's bitmap font from a TrueType face, at build time:
//
//   editorfont FACE SIZE OUT.xml
//
// writes OUT.xml and its glyph picture OUT.xml.png with the characters of "english_rich_charset"
// (the texts the editor and the console show). Exits with 1 when the face does not load or the
// files can't be written.
#include "engine/core/EngineParts.h"
#include "engine/core/Strings.h"
#include "engine/graphics/fonts/Font.h"
#include "engine/graphics/fonts/FontsManager.h"
#include "engine/xml/Conversions.h"
#include "framework/core/CharSets.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: editorfont FACE SIZE OUT.xml\n");
        return 1;
    }
    LLF::EngineParts::RegisterImageCodecs();
    LLF::EngineParts::RegisterFontCodecs();
    LLF::FontsManager& fonts = LLF::FontsManager::GetInstance();
    const LLF::WString charset = HLF::GetCharset(u"english_rich_charset") + u" ";
    std::unique_ptr<LLF::Font> font(
        fonts.LoadFont(LLF::FromUtf8(argv[1]), LLF::ToInt(LLF::FromUtf8(argv[2])), charset, {}, true, true));
    if (!font) {
        std::fprintf(stderr, "editorfont: can't load %s\n", argv[1]);
        return 1;
    }
    if (!fonts.SaveFont(font.get(), LLF::FromUtf8(argv[3]))) {
        std::fprintf(stderr, "editorfont: can't write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

/*
 * Finds a TrueType sans-serif font file through fontconfig. It loads a private configuration and
 * fills in the "sans-serif" pattern with that configuration's rules and the defaults. It then
 * scans the matches from best to worst and takes the first file whose name ends in .ttf. Every
 * fontconfig object is freed before the path is returned as a WString, which is empty when nothing
 * fits.
 */
#include "engine/platform/SystemFonts.h"

#include "engine/core/Strings.h"

#include <fontconfig/fontconfig.h>
#include <string>
#include <strings.h>

namespace LLF {

namespace {
// Case is ignored, so "Font.TTF" matches. The path must be longer than the suffix, so a bare
// ".ttf" is refused, and so are .otf files and .ttc collections.
bool EndsWithTtf(const std::string& path) {
    return path.size() > 4 && ::strcasecmp(path.c_str() + path.size() - 4, ".ttf") == 0;
}
} // namespace

WString OS_FindSystemSansFont() {
    // A private configuration, destroyed again, so nothing of fontconfig stays behind.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return {};
    std::string found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (pattern) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // The fonts in order of preference; the font codec reads TrueType files.
        FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result);
        for (int i = 0; fonts && i < fonts->nfont && found.empty(); ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file &&
                EndsWithTtf(reinterpret_cast<const char*>(file)))
                found = reinterpret_cast<const char*>(file);
        }
        if (fonts)
            FcFontSetDestroy(fonts);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return FromUtf8(found);
}

} // namespace LLF

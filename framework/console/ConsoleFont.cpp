#include "framework/console/ConsoleFont.h"

#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/fonts/FontsManager.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

namespace HLF {

namespace {

const char16_t kGameFont[] = u"editor/FontSystem.xml";
const char16_t kDejaVuSans[] = u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kGameFontSize = 14;
constexpr int kTrueTypeSize = 12;

bool EndsWithTtf(const std::string& path) {
    return path.size() > 4 && ::strcasecmp(path.c_str() + path.size() - 4, ".ttf") == 0;
}

LLF::Font* TryLoad(const LLF::WString& path, int size, const LLF::WString& charset) {
    if (path.empty() || !LLF::OS_FileExists(path))
        return nullptr;
    return LLF::FontsManager::GetInstance().LoadFont(path, size, charset, {}, true, false, LLF::Point(2, 2));
}

} // namespace

std::string FindSystemSansFont() {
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
    return found;
}

LLF::Font* LoadConsoleFont(const LLF::WString& charset) {
    if (LLF::Font* font = TryLoad(kGameFont, kGameFontSize, charset))
        return font;
    if (LLF::Font* font = TryLoad(kDejaVuSans, kTrueTypeSize, charset))
        return font;
    return TryLoad(LLF::FromUtf8(FindSystemSansFont()), kTrueTypeSize, charset);
}

void FreeConsoleFont(LLF::Font* font) {
    if (!font)
        return;
    LLF::FontsManager& fonts = LLF::FontsManager::GetInstance();
    // The manager answers an unmanaged load with the registered font of the same key.
    if (!fonts.GetId(font).empty())
        fonts.FreeFont(font);
    else
        delete font;
}

} // namespace HLF

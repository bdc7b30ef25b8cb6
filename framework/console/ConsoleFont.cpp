/*
 * Picks the console's font by trying three candidates in a fixed order through the font manager.
 * It releases a font according to whether the manager has it registered under a key.
 */
#include "framework/console/ConsoleFont.h"

#include "engine/core/OSUtils.h"
#include "engine/graphics/fonts/FontsManager.h"
#include "engine/platform/SystemFonts.h"

namespace HLF {

namespace {

const char16_t kGameFont[] = u"editor/FontSystem.xml";
const char16_t kDejaVuSans[] = u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kGameFontSize = 14;
constexpr int kTrueTypeSize = 12;

// Returns null without asking the manager when the path is empty or names no existing file, so a
// missing candidate falls through to the next one.
LLF::Font* TryLoad(const LLF::WString& path, int size, const LLF::WString& charset) {
    if (path.empty() || !LLF::OS_FileExists(path))
        return nullptr;
    return LLF::FontsManager::GetInstance().LoadFont(path, size, charset, {}, true, false, LLF::Point(2, 2));
}

} // namespace

LLF::Font* LoadConsoleFont(const LLF::WString& charset) {
    if (LLF::Font* font = TryLoad(kGameFont, kGameFontSize, charset))
        return font;
    if (LLF::Font* font = TryLoad(kDejaVuSans, kTrueTypeSize, charset))
        return font;
    // An empty result from OS_FindSystemSansFont makes this last attempt return null.
    return TryLoad(LLF::OS_FindSystemSansFont(), kTrueTypeSize, charset);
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

// Font steps of the application: the codecs, and the leak report at shutdown.
#include "engine/core/EngineParts.h"
#include "engine/graphics/fonts/FontCodec.h"
#include "engine/graphics/fonts/FontCodecXML.h"
#include "engine/graphics/fonts/FontsManager.h"

namespace LLF::EngineParts {

void RegisterFontCodecs() {
    FontsManager& fonts = FontsManager::GetInstance();
    fonts.RegisterCodec(&FontCodecTTF::GetInstance());
    fonts.RegisterCodec(&FontCodecXML::GetInstance());
}

void CleanupFonts(bool quiet) {
    FontsManager::GetInstance().CleanupEverything(quiet);
}

} // namespace LLF::EngineParts

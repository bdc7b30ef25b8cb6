#pragma once
// Finding and loading the font the console draws with.
#include "engine/core/Types.h"

namespace LLF {
class Font;
}

namespace HLF {

// The first of these that loads, unmanaged and uploaded, with the given characters:
// "editor/FontSystem.xml" (14 px) when the game ships it, DejaVu Sans (12 px), the system's sans
// font (12 px). Null when none loads.
LLF::Font* LoadConsoleFont(const LLF::WString& charset);
// Releases a font LoadConsoleFont (or an unmanaged LoadFont) gave: deleted when the caller owns
// it, released through the font manager when the manager handed out a shared one.
void FreeConsoleFont(LLF::Font* font);

} // namespace HLF

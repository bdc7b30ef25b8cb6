#pragma once
// Positional key codes: SDL scancodes to the engine's input codes.
#include <SDL2/SDL_scancode.h>

namespace LLF {

// The engine's input code for a scancode, or 0 when the key has none.
int InputCodeFromScancode(SDL_Scancode sc);

} // namespace LLF

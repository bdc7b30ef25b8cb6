/*
 * Translates an SDL scancode, which names a physical key position, into the engine's input code.
 * Runs of letters, digits 1–9, F1–F12 and keypad 1–9 are mapped by their offset from the first key
 * of each run, which relies on both code sets keeping those runs in the same order. Every other
 * key goes through the switch, and any scancode not listed there yields INPUT_NONE.
 */
#include "engine/platform/sdl/KeyMap.h"

#include "engine/platform/AppWindow.h"

namespace LLF {

int InputCodeFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return KEY_A + (sc - SDL_SCANCODE_A);
    // SDL puts 0 after 9 in its digit run, so this range starts at 1 and is shifted by one from
    // KEY_0. For example, SDL_SCANCODE_3 gives KEY_0 + 1 + 2, which is KEY_0 + 3. The 0 key is
    // matched in the switch.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return KEY_0 + 1 + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return KEY_F1 + (sc - SDL_SCANCODE_F1);
    // The keypad has the same layout: KP_0 follows KP_9 in SDL's order, so only 1–9 are offset
    // here and KP_0 is matched below.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return KEY_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
    case SDL_SCANCODE_0:
        return KEY_0;
    case SDL_SCANCODE_KP_0:
        return KEY_NUMPAD0;
    case SDL_SCANCODE_ESCAPE:
        return KEY_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
        return KEY_BACKSPACE;
    case SDL_SCANCODE_TAB:
        return KEY_TAB;
    // Both Enter keys give one code, so the engine cannot tell them apart; the left and right
    // modifier pairs below are merged in the same way.
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return KEY_ENTER;
    case SDL_SCANCODE_SPACE:
        return KEY_SPACE;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return KEY_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return KEY_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return KEY_ALT;
    case SDL_SCANCODE_PAUSE:
        return KEY_PAUSE;
    case SDL_SCANCODE_CAPSLOCK:
        return KEY_CAPSLOCK;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return KEY_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK:
        return KEY_SCROLLLOCK;
    case SDL_SCANCODE_PAGEUP:
        return KEY_PAGEUP;
    case SDL_SCANCODE_PAGEDOWN:
        return KEY_PAGEDOWN;
    case SDL_SCANCODE_HOME:
        return KEY_HOME;
    case SDL_SCANCODE_END:
        return KEY_END;
    case SDL_SCANCODE_INSERT:
        return KEY_INSERT;
    case SDL_SCANCODE_DELETE:
        return KEY_DELETE;
    case SDL_SCANCODE_LEFT:
        return KEY_LEFT;
    case SDL_SCANCODE_UP:
        return KEY_UP;
    case SDL_SCANCODE_RIGHT:
        return KEY_RIGHT;
    case SDL_SCANCODE_DOWN:
        return KEY_DOWN;
    case SDL_SCANCODE_GRAVE:
        return KEY_GRAVE;
    case SDL_SCANCODE_MINUS:
        return KEY_MINUS;
    case SDL_SCANCODE_EQUALS:
        return KEY_EQUALS;
    // The extra backslash key on non-US layouts shares KEY_BACKSLASH with the ordinary one.
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSBACKSLASH:
        return KEY_BACKSLASH;
    case SDL_SCANCODE_LEFTBRACKET:
        return KEY_LEFTBRACKET;
    case SDL_SCANCODE_RIGHTBRACKET:
        return KEY_RIGHTBRACKET;
    case SDL_SCANCODE_SEMICOLON:
        return KEY_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE:
        return KEY_APOSTROPHE;
    case SDL_SCANCODE_COMMA:
        return KEY_COMMA;
    case SDL_SCANCODE_PERIOD:
        return KEY_PERIOD;
    case SDL_SCANCODE_SLASH:
        return KEY_SLASH;
    case SDL_SCANCODE_KP_MULTIPLY:
        return KEY_MULTIPLY;
    case SDL_SCANCODE_KP_DIVIDE:
        return KEY_DIVIDE;
    case SDL_SCANCODE_KP_PLUS:
        return KEY_ADD;
    case SDL_SCANCODE_KP_MINUS:
        return KEY_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD:
        return KEY_DECIMAL;
    case SDL_SCANCODE_PRINTSCREEN:
        return KEY_PRINTSCREEN;
    // Unlisted keys, including F13 and above, give INPUT_NONE.
    default:
        return INPUT_NONE;
    }
}

} // namespace LLF

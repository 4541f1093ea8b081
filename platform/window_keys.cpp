/*
 * Maps SDL keys to Windows virtual-key codes and to characters by range arithmetic and switch
 * tables, with no state kept between calls. For a key press, the window code takes the virtual key
 * first and drops the event when it is 0. It then looks for a control character, and tries the
 * keycode only when there is none and SDL text input is off. The key-state poll uses the same
 * mapping on held scancodes, so both routes agree on a key's code.
 */
#include "platform/window_keys.h"

#include <SDL.h>

namespace plat::win::keys {

int VirtualKeyFromSdl(int sdlKeycode, int sdlScancode) {
  // Tested before the scancode so that the layout decides: on a French keyboard the key in the Q
  // position has keycode SDLK_a and gives 'A'.
  if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return 'A' + (sdlKeycode - SDLK_a);
  if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) return '0' + (sdlKeycode - SDLK_0);
  const int s = sdlScancode;
  // Reached when the keycode is no Latin letter or digit, as on a Cyrillic layout; the key's
  // position then supplies the code.
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return 'A' + (s - SDL_SCANCODE_A);
  // SDL numbers 1 to 9 in a run with 0 after it, so 0 needs its own case below; the keypad digits
  // are split likewise.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
  // SDL keeps F1-F12 and F13-F24 in separate runs, while the Windows codes run on. F4 gives 0x70 +
  // 3 = 0x73.
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return 0x70 + (s - SDL_SCANCODE_F1);
  if (s >= SDL_SCANCODE_F13 && s <= SDL_SCANCODE_F24) return 0x7C + (s - SDL_SCANCODE_F13);
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return 0x61 + (s - SDL_SCANCODE_KP_1);
  switch (s) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return 0x60;
    case SDL_SCANCODE_BACKSPACE: return 0x08;
    case SDL_SCANCODE_TAB: return 0x09;
    case SDL_SCANCODE_CLEAR: return 0x0C;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return 0x0D;
    // Both sides share one code here; IsKeyDown tells left from right by scancode.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return 0x10;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 0x11;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 0x12;
    case SDL_SCANCODE_PAUSE: return 0x13;
    case SDL_SCANCODE_CAPSLOCK: return 0x14;
    case SDL_SCANCODE_INTERNATIONAL2:  // katakana/hiragana
    case SDL_SCANCODE_LANG3:
    case SDL_SCANCODE_LANG4: return 0x15;
    case SDL_SCANCODE_ESCAPE: return 0x1B;
    case SDL_SCANCODE_INTERNATIONAL4: return 0x1C;  // convert
    case SDL_SCANCODE_INTERNATIONAL5: return 0x1D;  // non-convert
    case SDL_SCANCODE_SPACE: return 0x20;
    case SDL_SCANCODE_PAGEUP: return 0x21;
    case SDL_SCANCODE_PAGEDOWN: return 0x22;
    case SDL_SCANCODE_END: return 0x23;
    case SDL_SCANCODE_HOME: return 0x24;
    case SDL_SCANCODE_LEFT: return 0x25;
    case SDL_SCANCODE_UP: return 0x26;
    case SDL_SCANCODE_RIGHT: return 0x27;
    case SDL_SCANCODE_DOWN: return 0x28;
    case SDL_SCANCODE_SELECT: return 0x29;
    case SDL_SCANCODE_EXECUTE: return 0x2B;
    case SDL_SCANCODE_PRINTSCREEN: return 0x2C;
    case SDL_SCANCODE_INSERT: return 0x2D;
    case SDL_SCANCODE_DELETE: return 0x2E;
    case SDL_SCANCODE_HELP: return 0x2F;
    case SDL_SCANCODE_LGUI: return 0x5B;
    case SDL_SCANCODE_RGUI: return 0x5C;
    case SDL_SCANCODE_APPLICATION: return 0x5D;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x6A;
    case SDL_SCANCODE_KP_PLUS: return 0x6B;
    case SDL_SCANCODE_KP_MINUS: return 0x6D;
    case SDL_SCANCODE_KP_PERIOD:
    case SDL_SCANCODE_KP_DECIMAL: return 0x6E;
    case SDL_SCANCODE_KP_DIVIDE: return 0x6F;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x90;
    case SDL_SCANCODE_SCROLLLOCK: return 0x91;
    case SDL_SCANCODE_SEMICOLON: return 0xBA;
    case SDL_SCANCODE_EQUALS: return 0xBB;
    case SDL_SCANCODE_COMMA: return 0xBC;
    case SDL_SCANCODE_MINUS: return 0xBD;
    case SDL_SCANCODE_PERIOD: return 0xBE;
    case SDL_SCANCODE_SLASH: return 0xBF;
    case SDL_SCANCODE_GRAVE: return 0xC0;
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_INTERNATIONAL3: return 0xDC;  // yen
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;
    case SDL_SCANCODE_INTERNATIONAL1:  // ro
    case SDL_SCANCODE_NONUSBACKSLASH: return 0xE2;
    case SDL_SCANCODE_LANG5: return 0xF4;  // zenkaku/hankaku
    default: return 0;
  }
}

int CharFromSdlKey(int sdlKeycode, int sdlMod) {
  // Also rejects keys without a character, whose SDL keycodes carry a high flag bit.
  if (sdlKeycode < 0x20 || sdlKeycode > 0x7E) return 0;
  if ((sdlMod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return 0;
  const bool shift = (sdlMod & KMOD_SHIFT) != 0;
  if (sdlKeycode >= 'a' && sdlKeycode <= 'z') {
    const bool caps = (sdlMod & KMOD_CAPS) != 0;
    // Shift and Caps Lock cancel each other: 'a' (97) with one of them gives 65, with both it
    // stays 97.
    return shift != caps ? sdlKeycode - 'a' + 'A' : sdlKeycode;
  }
  return shift ? 0 : sdlKeycode;
}

int CharFromVirtualKey(int virtualKey) {
  switch (virtualKey) {
    case 0x08:
    case 0x09:
    case 0x0D:
    case 0x1B: return virtualKey;
    default: return 0;
  }
}

}  // namespace plat::win::keys

// Translation of SDL keys into the Windows virtual-key codes the game reads
// from its key-down messages and from the asynchronous key state.
#pragma once

namespace plat::win::keys {

// Virtual-key code of an SDL key (keycode for letters and digits, so that the
// keyboard layout is followed as Windows does; scancode for the rest).
// 0 when the key has no code.
int VirtualKeyFromSdl(int sdlKeycode, int sdlScancode);

// Control characters Windows sends as characters beside the key-down message
// (Enter, Backspace, Tab, Escape); 0 for other keys.
int CharFromVirtualKey(int virtualKey);

// The character a key types without the input method: printable ASCII from
// the keycode, letters in upper case with Shift or Caps Lock (one of them),
// nothing for other keys with Shift or Ctrl held (their shifted symbols
// follow the layout). 0 when the key types nothing.
int CharFromSdlKey(int sdlKeycode, int sdlMod);

}  // namespace plat::win::keys

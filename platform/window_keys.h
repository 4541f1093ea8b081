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

}  // namespace plat::win::keys

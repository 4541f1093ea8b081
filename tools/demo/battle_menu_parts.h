// The demo's battle-menu pictures, drawn by code: "Bmp/Menu/Menu.grp" (row,
// pilot, skill and command plates, the portrait glow, the description label,
// edge and line tiles, arrows, the highlight's corners and lines, the scroll
// bars' tiles), "Bmp/Menu/BatMenu_Bg.grp" (the menu's background) and
// "Bmp/BatParts/PilotPnl.grp" (a pilot face for every kind of the roster by
// its face code, and the unknown face), each piece where the menu reads it.
#pragma once
#include <vector>

#include "tests/support/battle_files.h"
#include "tools/demo/glyphs.h"
#include "tools/demo/voices.h"

namespace demo {

std::vector<DemoFile> BattleMenuParts(GlyphRenderer& glyphs, const std::vector<fixtures::RosterRow>& roster);

}  // namespace demo

// The demo's extra-mode pictures, drawn by code: "Bmp/Hell/Menu.spr" with
// its sheet (guide pictures, text panel, scroll track, markers, header bar,
// grade badges, back button, arrows, titles, mech panel frames, gauge panel,
// sparkle, the results' titles), "MenuMsg.grp" (stripe tile, the locked
// title and a title strip per stage), "Num.grp" (the three digit strips, the
// number plate, the percent sign and the points label), "hell_Bg.grp" and
// "hell_Menu01.grp" (the scroll thumb's pieces), each piece where the mode
// reads it.
#pragma once
#include <vector>

#include "tools/demo/glyphs.h"
#include "tools/demo/voices.h"

namespace demo {

std::vector<DemoFile> HellParts(GlyphRenderer& glyphs);

}  // namespace demo

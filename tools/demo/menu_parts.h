// The demo's pictures of the story menus, drawn by code: the menu bar
// ("GameMenu.ani": button plate and glow, icons, labels, the status column's
// pieces, digits and difficulties), the save and load menu ("SaveMenu.ani":
// rows, footer, page buttons, result mark; "Detail.ani": the panel's
// corners), the back log ("BackLog.ani": voice mark and line corners), the
// menus' caption strip and close button ("MenuTitle.ani"), the scroll bar
// ("ScrollBar.ani") and the question band ("Confirmation.ani"), each with its
// sheet, every frame where its screen draws it.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/demo/glyphs.h"

namespace demo {

// Members of the "Bmp_adv" row: names and bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> MenuParts(GlyphRenderer& glyphs);

// The texts these screens draw with the adventure fonts (CP932), so that
// the fonts carry their characters.
std::string MenuFontTexts();

}  // namespace demo

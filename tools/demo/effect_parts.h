// The demo's pictures of the script's presentation objects and of the
// game-over caption, drawn by code on the sheets the test-support animations
// cut: the start prompt's words, the heartbeat's point, the emblem the
// closing scene places, and the game-over letters with their rule.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/demo/glyphs.h"

namespace demo {

// Members of the "Bmp_adv" row: the four animations and their sheets.
std::vector<std::pair<std::string, std::vector<uint8_t>>> EffectParts(GlyphRenderer& glyphs);

}  // namespace demo

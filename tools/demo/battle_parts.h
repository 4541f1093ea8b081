// The demo's battle HUD sheets, drawn by code: "Bmp/BatParts/Parts.grp"
// (gauge frame, plates, bar strips, chips, name labels, special gauge, the
// battle menu's plate of a mech not yet named),
// "HitCnt.grp" (the combo counters' big digits, their glow and labels),
// "Practice.grp" (the skill panel's digit strips, bars, separators, icons and
// unit marks), "MekaPnl.grp" (a face for every kind of the roster) and
// "OpenCombat.grp" (the opening banner and the number banner's letters and
// digits), each piece at the place the HUD reads it from.
#pragma once
#include <vector>

#include "tests/support/battle_files.h"
#include "tools/demo/glyphs.h"
#include "tools/demo/voices.h"

namespace demo {

// The sheets for a roster (its display names, CP932, go on the name labels).
std::vector<DemoFile> BattleParts(GlyphRenderer& glyphs, const std::vector<fixtures::RosterRow>& roster);

}  // namespace demo

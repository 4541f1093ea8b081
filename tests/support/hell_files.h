// The extra mode's files for a test game folder: the progress file
// "Save\Hell.dat", and the maps and mech kinds of the stages a test fights.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace testsupport {

struct HellProgressFile {
  uint32_t plays = 0;
  std::array<uint8_t, 35> status{};
  std::array<int8_t, 6> gauge{};
};

// The 48 raw bytes of the file.
std::vector<uint8_t> MakeHellProgress(const HellProgressFile& p);

// Placement point 0 of every stage map written here (pixels).
constexpr int32_t kHellFieldX = 320, kHellFieldY = 256;

// The stage map "Bmp\Map\<map>.map" (96 x 32 cells, solid border, area 0 the
// whole map, placement point 0 at the field point and spawn point 0 420
// pixels right of it, chip sheet "chips.grp"), and roster rows with the
// harness sprite set and one strike each, named "Kind<row>". Expects WriteHarnessKinds' sheet "harness.grp" beside it.
void WriteHellStage(const TempFolder& folder, const std::string& map, const std::vector<int>& rows);

// The pictures of the menu and the results: "Bmp\Hell\Menu.spr" (patterns
// 0..33, sequence k showing pattern k; the scroll track, pattern 7, is
// 24 x kHellTrackHeight, or absent with `track` false), "MenuMsg.grp",
// "Num.grp", "hell_Bg.grp" and "hell_Menu01.grp" in Bmp\Hell,
// "Bmp\BatParts\MekaPnl.grp" and "Dat\Fnt16x16.fnt".
constexpr int32_t kHellTrackHeight = 350;
// Every pixel of "Num.grp" (digits, plate, signs).
constexpr uint16_t kHellNumberPixel = 0x7BEF;
void WriteHellMenuFiles(const TempFolder& folder, bool track = true);

}  // namespace testsupport

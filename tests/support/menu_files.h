// The battle menu's files for a test game folder: the menu sheet, its
// background, the portrait, pilot and parts sheets (every pixel coloured, so
// probes see what was copied), the stage map "09_01_00" with its first
// placement point, and roster row 14 "Guard" (the menu's opponent, the
// harness sprite set, one strike, a ".cpu" of durability 3 and step 2).
// Expects WriteHarnessKinds' sheet "harness.grp" beside it.
#pragma once
#include <cstdint>

#include "tests/support/temp_folder.h"

namespace testsupport {

constexpr int kMenuOpponentRow = 14;
constexpr int32_t kMenuFieldX = 512, kMenuFieldY = 300;  // first placement point
// The colour of every pixel of the parts sheet and of the menu sheet.
uint16_t MenuPartsPixel(int x, int y);
uint16_t MenuSheetPixel(int x, int y);

void WriteMenuFiles(const TempFolder& folder);

}  // namespace testsupport

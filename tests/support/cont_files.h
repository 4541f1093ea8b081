// The continuous mode's files for a test game folder: its first two stage
// maps "00_00_00" and "01_02_23" (64 x 32 cells, walled, placement point 0
// at kContFieldX, kContFieldY) and the first four rows of its enemy pool,
// roster rows 10, 58, 11 and 61 ("Pool10" ...: the harness sprite set, one
// strike, a ".cpu" of durability 3) with the costs kContPoolCosts.
// Expects WriteHarnessKinds' sheet "harness.grp" and WriteMenuFiles' chip
// sheet beside it.
#pragma once
#include <cstdint>

#include "tests/support/temp_folder.h"

namespace testsupport {

constexpr int kContPoolRows[4] = {10, 58, 11, 61};
constexpr int16_t kContPoolCosts[4] = {12, 14, 16, 18};
constexpr int32_t kContFieldX = 400, kContFieldY = 260;

void WriteContinuousFiles(const TempFolder& folder);

}  // namespace testsupport

/*
 * Builds one walled map and stores it under both stage names, then sets up four enemy rows with
 * their sprite, strike and computer-opponent files. The files go to the given folder, but the rows
 * go into the global MekaRoster, so a call changes state that outlives the folder.
 */
#include "tests/support/cont_files.h"

#include <cstdio>

#include "battle/services.h"
#include "tests/support/battle_harness.h"
#include "tests/support/cpu_files.h"
#include "tests/support/map_files.h"
#include "tests/support/sprite_files.h"

namespace testsupport {

void WriteContinuousFiles(const TempFolder& folder) {
  fixtures::MapSpec m;
  constexpr int32_t columns = 64, rows = 32;
  m.chipSheet = "Bmp\\Map\\chips.bmp";
  m.width = columns * 16;
  m.height = rows * 16;
  m.areas[0] = RECT{0, 0, columns * 16, rows * 16};
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      m.chips.push_back(static_cast<uint16_t>((x * 3 + y) % 8));
      m.attrA.push_back(x == 0 || y == 0 || x == columns - 1 || y == rows - 1 ? 1 : 0);
      m.attrB.push_back(0);
    }
  m.placementPoints[0] = {kContFieldX, kContFieldY};
  for (const char* name : {"Bmp\\Map\\00_00_00.map", "Bmp\\Map\\01_02_23.map"})
    folder.WriteGameFile(name, fixtures::MakeMap(m));

  for (int i = 0; i < 4; ++i) {
    MekaRosterRow& r = MekaRoster[kContPoolRows[i]];
    // Clearing the whole row first drops whatever an earlier test left in the fields not set here.
    r = MekaRosterRow{};
    std::snprintf(r.name, sizeof r.name, "Pool%d", kContPoolRows[i]);
    std::snprintf(r.stem, sizeof r.stem, "Pool%d", kContPoolRows[i]);
    r.reward = kContPoolCosts[i];
    const std::string stem = r.stem;
    folder.WriteGameFile("Bmp\\Meka\\" + stem + ".spr", fixtures::MakeSpr(HarnessMechSprite()));
    folder.WriteGameFile("Dat\\Waza\\" + stem + ".waz", fixtures::MakeWaz({HarnessStrike()}));
    fixtures::CpuFile cpu;
    // Value 0 goes from the default 10 to 3 and value 1 from 0 to 2; the other head values keep
    // CpuFile's defaults.
    cpu.Value(0, 3).Value(1, 2);
    folder.WriteGameFile("Dat\\Cpu\\" + stem + ".cpu", fixtures::MakeCpu(cpu));
  }
}

}  // namespace testsupport

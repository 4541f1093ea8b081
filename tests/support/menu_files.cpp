/*
 * Fills a test game folder with generated pictures, a stage map and the sprite, strike and cpu
 * files of one opponent. It also overwrites that opponent's row in the global MekaRoster, so the
 * effect reaches beyond the folder.
 */
#include "tests/support/menu_files.h"

#include <cstdio>

#include "battle/services.h"
#include "tests/support/battle_harness.h"
#include "tests/support/cpu_files.h"
#include "tests/support/map_files.h"
#include "tests/support/sprite_files.h"

namespace testsupport {

// The mask leaves out the two bits that 0x8001 sets, so no pixel is 0. Pixel (1, 2): 7 & 0x7FFE =
// 6, giving 0x8007.
uint16_t MenuPartsPixel(int x, int y) { return static_cast<uint16_t>(0x8001 | ((x + 3 * y) & 0x7FFE)); }
uint16_t MenuSheetPixel(int x, int y) { return static_cast<uint16_t>(0x0421 | ((x * 5 + y) & 0x7BDE)); }

void WriteMenuFiles(const TempFolder& folder) {
  folder.WriteGameFile("Bmp\\Menu\\Menu.grp", fixtures::MakeSheet(340, 200, MenuSheetPixel));
  folder.WriteGameFile("Bmp\\Menu\\BatMenu_Bg.grp", fixtures::MakeSheet(640, 480, [](int, int) { return uint16_t{0x18E3}; }));
  folder.WriteGameFile("Bmp\\BatParts\\Parts.grp", fixtures::MakeSheet(340, 400, MenuPartsPixel));
  folder.WriteGameFile("Bmp\\BatParts\\MekaPnl.grp",
                       fixtures::MakeSheet(480, 384, [](int x, int y) { return static_cast<uint16_t>(0x2000 | ((x + y) & 0xFF) | 1); }));
  folder.WriteGameFile("Bmp\\BatParts\\PilotPnl.grp",
                       fixtures::MakeSheet(288, 192, [](int x, int y) { return static_cast<uint16_t>(0x4000 | ((x ^ y) & 0xFF) | 1); }));

  fixtures::MapSpec m;
  // In cells of 16 pixels: the map is 1024 x 512 pixels, which keeps the placement point (512,
  // 300) inside it.
  constexpr int32_t columns = 64, rows = 32;
  // Apart from the extension, this must match the chips.grp written below.
  m.chipSheet = "Bmp\\Map\\chips.bmp";
  m.width = columns * 16;
  m.height = rows * 16;
  m.areas[0] = RECT{0, 0, columns * 16, rows * 16};
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      m.chips.push_back(static_cast<uint16_t>((x + y) % 8));
      // The outermost ring of cells gets 1, the inside 0.
      m.attrA.push_back(x == 0 || y == 0 || x == columns - 1 || y == rows - 1 ? 1 : 0);
      m.attrB.push_back(0);
    }
  m.placementPoints[0] = {kMenuFieldX, kMenuFieldY};
  folder.WriteGameFile("Bmp\\Map\\chips.grp", fixtures::MakeChipSheet(8, 8));
  folder.WriteGameFile("Bmp\\Map\\09_01_00.map", fixtures::MakeMap(m));

  MekaRosterRow& r = MekaRoster[kMenuOpponentRow];
  // Clears what an earlier test left in the row before the three fields are set.
  r = MekaRosterRow{};
  std::snprintf(r.name, sizeof r.name, "%s", "Guard");
  // The stem matches the file names Guard.spr, Guard.waz and Guard.cpu below.
  std::snprintf(r.stem, sizeof r.stem, "%s", "Guard");
  r.reward = 100;
  folder.WriteGameFile("Bmp\\Meka\\Guard.spr", fixtures::MakeSpr(HarnessMechSprite()));
  folder.WriteGameFile("Dat\\Waza\\Guard.waz", fixtures::MakeWaz({HarnessStrike()}));
  fixtures::CpuFile cpu;
  cpu.Value(0, 3).Value(1, 2);
  folder.WriteGameFile("Dat\\Cpu\\Guard.cpu", fixtures::MakeCpu(cpu));
}

}  // namespace testsupport

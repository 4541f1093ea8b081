#include "tests/support/hell_files.h"

#include <cstdio>

#include "battle/services.h"
#include "tests/support/battle_harness.h"
#include "tests/support/map_files.h"
#include "tests/support/sprite_files.h"

namespace testsupport {

std::vector<uint8_t> MakeHellProgress(const HellProgressFile& p) {
  std::vector<uint8_t> out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(p.plays >> (8 * i)));
  out.insert(out.end(), p.status.begin(), p.status.end());
  for (int8_t g : p.gauge) out.push_back(static_cast<uint8_t>(g));
  out.insert(out.end(), 3, 0);
  return out;
}

void WriteHellStage(const TempFolder& folder, const std::string& map, const std::vector<int>& rows) {
  fixtures::MapSpec m;
  constexpr int32_t columns = 96, cellRows = 32;
  m.chipSheet = "Bmp\\Map\\chips.bmp";
  m.width = columns * 16;
  m.height = cellRows * 16;
  m.areas[0] = RECT{0, 0, columns * 16, cellRows * 16};
  for (int y = 0; y < cellRows; ++y)
    for (int x = 0; x < columns; ++x) {
      m.chips.push_back(static_cast<uint16_t>((x + y) % 8));
      m.attrA.push_back(x == 0 || y == 0 || x == columns - 1 || y == cellRows - 1 ? 1 : 0);
      m.attrB.push_back(0);
    }
  m.placementPoints[0] = {kHellFieldX, kHellFieldY};
  m.spawnPoints[0] = {kHellFieldX + 420, kHellFieldY};
  folder.WriteGameFile("Bmp\\Map\\chips.grp", fixtures::MakeChipSheet(8, 8));
  folder.WriteGameFile("Bmp\\Map\\" + map + ".map", fixtures::MakeMap(m));
  for (int row : rows) {
    if (row < 0 || row >= kMekaRosterRows) continue;
    MekaRosterRow& r = MekaRoster[row];
    r = MekaRosterRow{};
    std::snprintf(r.name, sizeof r.name, "Kind%d", row);
    std::snprintf(r.stem, sizeof r.stem, "Kind%d", row);
    r.reward = 100;
    folder.WriteGameFile(std::string("Bmp\\Meka\\") + r.stem + ".spr", fixtures::MakeSpr(HarnessMechSprite()));
    folder.WriteGameFile(std::string("Dat\\Waza\\") + r.stem + ".waz", fixtures::MakeWaz({HarnessStrike()}));
  }
}

}  // namespace testsupport

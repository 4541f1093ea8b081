/*
 * Produces the bytes and files that a test of the extra mode loads. MakeHellProgress only returns
 * bytes, while the two Write functions put files into the given folder. WriteHellStage also
 * overwrites rows of the global MekaRoster and names the sprite and strike files after the stem it
 * sets there, so its effect lasts beyond the folder.
 */
#include "tests/support/hell_files.h"

#include <cstdio>
#include <cstring>

#include "battle/services.h"
#include "tests/support/battle_harness.h"
#include "tests/support/font_files.h"
#include "tests/support/map_files.h"
#include "tests/support/sprite_files.h"

namespace testsupport {

// Layout: plays in bytes 0..3 (low byte first), status in 4..38, gauge in 39..44, then three zero
// bytes that bring the size to 48.
std::vector<uint8_t> MakeHellProgress(const HellProgressFile& p) {
  // Sized once and filled in place: growing the vector piecewise made GCC 12
  // at -O3 report a false over-read.
  std::vector<uint8_t> out(4 + p.status.size() + p.gauge.size() + 3, 0);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(p.plays >> (8 * i));
  std::memcpy(out.data() + 4, p.status.data(), p.status.size());
  // A negative gauge keeps its two's complement byte, so -1 is written as 0xFF.
  for (size_t i = 0; i < p.gauge.size(); ++i)
    out[4 + p.status.size() + i] = static_cast<uint8_t>(p.gauge[i]);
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
      // Cells go in row by row. Chip numbers stay in 0..7, the top row of the 8 x 8 sheet written
      // below; cell (3, 7) gets 10 % 8 = 2.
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
    // Cleared first so that nothing an earlier test put in this global row survives.
    r = MekaRosterRow{};
    std::snprintf(r.name, sizeof r.name, "Kind%d", row);
    std::snprintf(r.stem, sizeof r.stem, "Kind%d", row);
    r.reward = 100;
    folder.WriteGameFile(std::string("Bmp\\Meka\\") + r.stem + ".spr", fixtures::MakeSpr(HarnessMechSprite()));
    folder.WriteGameFile(std::string("Dat\\Waza\\") + r.stem + ".waz", fixtures::MakeWaz({HarnessStrike()}));
  }
}

void WriteHellMenuFiles(const TempFolder& folder, bool track) {
  fixtures::SprSpec spec;
  spec.names = {"hell_parts"};
  for (int k = 0; k < 34; ++k) {
    int w = 64, h = 32;
    if (k <= 5) w = 80, h = 100;               // guide pictures
    if (k == 7) w = 24, h = kHellTrackHeight;  // scroll track
    if (k >= 22 && k <= 28) w = 160, h = 40;   // mech panel frames
    spec.patterns.push_back(fixtures::OnePart(RECT{0, 0, w, h}, RECT{0, 0, w, h}));
    // The pattern stays in the list without parts, so the patterns after it keep their numbers.
    if (k == 7 && !track) spec.patterns.back().parts.clear();
    spec.anims[k] = {{static_cast<uint16_t>(k), 1}};
  }
  auto solid = [](uint16_t v) { return [v](int, int) { return v; }; };
  // 160 x 350 covers the widest part (mech panel frames) and the tallest (scroll track).
  folder.WriteGameFile("Bmp\\Hell\\hell_parts.grp", fixtures::MakeSheet(160, kHellTrackHeight, solid(0x4210)));
  folder.WriteGameFile("Bmp\\Hell\\Menu.spr", fixtures::MakeSpr(spec));
  // y / 8 is at most 109, so it never reaches the 0x0800 bit, and the final | 1 merges the bands
  // in pairs: rows 0..15 give 0x0801, rows 16..31 give 0x0803.
  folder.WriteGameFile("Bmp\\Hell\\MenuMsg.grp", fixtures::MakeSheet(276, 880, [](int, int y) {
    return static_cast<uint16_t>(0x0800 | (y / 8) | 1);
  }));
  folder.WriteGameFile("Bmp\\Hell\\Num.grp", fixtures::MakeSheet(272, 76, solid(kHellNumberPixel)));
  folder.WriteGameFile("Bmp\\Hell\\hell_Bg.grp", fixtures::MakeSheet(640, 480, solid(0x2104)));
  folder.WriteGameFile("Bmp\\Hell\\hell_Menu01.grp", fixtures::MakeSheet(200, 400, solid(0x39E7)));
  folder.WriteGameFile("Bmp\\BatParts\\MekaPnl.grp", fixtures::MakeSheet(480, 384, solid(0x6318)));
  folder.WriteGameFile("Dat\\Fnt16x16.fnt", fixtures::MakeFnt(16, 16, fixtures::SolidGlyph));
}

}  // namespace testsupport

// Writer of stage map files ("MapVer01": header, chip runs, object list,
// attribute runs) and of chip sheets whose chips each carry one colour.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/shell/rect.h"

namespace fixtures {

struct MapObjectEntry {
  uint16_t kind = 0;
  int32_t x = 0, y = 0;
};

struct MapSpec {
  std::string version = "MapVer01";
  std::string chipSheet;  // stored name; the reader loads it as ".grp"
  std::string objectSet;  // sprite set file; empty = none
  uint32_t width = 0, height = 0;
  std::array<RECT, 8> areas{};
  std::array<RECT, 8> backdrops{};
  std::array<std::array<int32_t, 2>, 16> spawnPoints{};
  std::array<std::array<int32_t, 2>, 16> placementPoints{};
  std::array<std::string, 8> backgrounds{};
  // Per cell in row order (encoded as runs); shorter vectors leave the rest.
  std::vector<uint16_t> chips;
  std::vector<uint8_t> attrA, attrB;
  std::vector<MapObjectEntry> objects;
  // Raw blocks in place of the encoded ones.
  std::optional<std::vector<uint8_t>> chipBlock, objectBlock, attrABlock, attrBBlock;
};

// Run encodings of the format, each ended by its end marker.
std::vector<uint8_t> EncodeChipRuns(const std::vector<uint16_t>& cells);
std::vector<uint8_t> EncodeAttrRuns(const std::vector<uint8_t>& cells);
std::vector<uint8_t> MakeMap(const MapSpec& spec);

// Offsets in the header.
constexpr size_t kMapWidthAt = 529, kMapHeightAt = 533, kMapOffsetsAt = 3129, kMapHeaderBytes = 3149;

// A ".grp" sheet of columns x rows chips of 16 x 16 pixels; chip c (row-major)
// is filled with ChipColour(c), the chip `transparent` with 0.
std::vector<uint8_t> MakeChipSheet(int32_t columns, int32_t rows, int32_t transparent = -1);
inline uint16_t ChipColour(int32_t chip) { return static_cast<uint16_t>(0x0841 + chip * 37); }

}  // namespace fixtures

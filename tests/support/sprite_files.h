// Writer of "SPR" sprite sets (through the packed stream) and of the small
// 16-bit ".grp" sheets they cut their parts from.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/shell/rect.h"

namespace fixtures {

struct SprPart {
  uint16_t bitmap = 0;
  RECT dst{}, src{};
  uint16_t mode = 0;
};
struct SprPattern {
  uint16_t duration = 0;
  uint16_t mirror = 0;
  std::vector<SprPart> parts;
  std::array<RECT, 32> boxes{};
};
struct SprStep {
  uint16_t pattern = 0, duration = 0;
};
struct SprSpec {
  std::vector<std::string> names;
  std::vector<SprPattern> patterns;
  std::map<int, std::vector<SprStep>> anims;  // sequence number -> steps; the others have none
};

// The unpacked body.
std::vector<uint8_t> SprBody(const SprSpec& spec);
// "SPR" followed by the packed body.
std::vector<uint8_t> MakeSpr(const SprSpec& spec);
std::vector<uint8_t> MakeSprFromBody(const std::vector<uint8_t>& body);

// A 16-bit ".grp" sheet (unpacked body) whose pixel at x, y is pixel(x, y).
std::vector<uint8_t> MakeSheet(int32_t width, int32_t height, const std::function<uint16_t(int, int)>& pixel);

// A one-part pattern showing src of sheet 0 at dst.
SprPattern OnePart(RECT dst, RECT src, uint16_t mode = 0, uint16_t mirror = 0);

}  // namespace fixtures

#include "tests/support/font_files.h"

#include "engine/display/pack.h"

namespace fixtures {

std::vector<uint8_t> FntBody(int width, int height, const GlyphRows& rows) {
  std::vector<uint8_t> body;
  auto glyphs = [&](bool full, int count, int w) {
    const int rowBytes = (w + 7) / 8;
    const uint32_t mask = w >= 32 ? 0xFFFFFFFFu : ((1u << w) - 1);
    for (int i = 0; i < count; ++i)
      for (int r = 0; r < height; ++r) {
        const uint32_t v = rows(full, i, r) & mask;
        for (int b = 0; b < rowBytes; ++b) body.push_back(b < 4 ? static_cast<uint8_t>(v >> (8 * b)) : uint8_t{0});
      }
  };
  glyphs(false, 160, width / 2);
  glyphs(true, 9153, width);
  return body;
}

std::vector<uint8_t> MakeFntFromBody(uint16_t width, uint16_t height, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out = {'F', 'N', 'T', static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                              static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8)};
  const std::vector<uint8_t> packed = PACK_Pack(body.data(), body.size());
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

std::vector<uint8_t> MakeFnt(int width, int height, const GlyphRows& rows) {
  return MakeFntFromBody(static_cast<uint16_t>(width), static_cast<uint16_t>(height), FntBody(width, height, rows));
}

uint32_t SelfNamingGlyph(bool full, int index, int row) {
  if (row == 0) return static_cast<uint32_t>(index + 1);
  if (row == 1) return full ? 1u : 0u;
  return 0;
}

uint32_t SolidGlyph(bool, int, int) { return 0xFFFFFFFFu; }

}  // namespace fixtures

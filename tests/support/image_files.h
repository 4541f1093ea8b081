// Writers of ".grp" and ".bmp" image files and of "SZDD" compressed files.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fixtures {

// A ".grp" file: header and body; version '2' packs the body.
std::vector<uint8_t> MakeGrp(char version, uint16_t depth, int32_t width, int32_t height,
                             const std::vector<uint8_t>& body);
// Offset of the ".grp" body in the file.
constexpr size_t kGrpBodyOffset = 13;

struct BmpLayout {
  int32_t width = 0, height = 0;  // height > 0: stored bottom-up
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  std::vector<std::array<uint8_t, 3>> palette;  // R, G, B entries
  uint32_t clrUsed = 0;                         // 0: the full table for <= 8 bits
  // Pixels top row first: bitCount / 8 bytes a pixel (8: index; 16: u16 LE;
  // 24: B, G, R), rows unpadded.
  std::vector<uint8_t> pixels;
  int64_t sizeImage = -1;  // the info header's image size; -1: stride x height
  int64_t fileSize = -1;   // the file header's size; -1: the real one
};
// A ".bmp" file: 14-byte file header, 40-byte info header, colour table
// (palette.size() entries, or clrUsed when larger), bits padded to 4 bytes.
std::vector<uint8_t> MakeBmp(const BmpLayout& layout);

// Offsets of fields in a ".bmp" written by MakeBmp.
constexpr size_t kBmpSize = 2, kBmpOffBits = 10, kBmpInfo = 14;

// LZSS compression in the "SZDD" format (greedy longest match over the
// 4096-byte window of spaces).
std::vector<uint8_t> SzddCompress(const std::vector<uint8_t>& data, char missing = '_');

void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x);
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x);

}  // namespace fixtures

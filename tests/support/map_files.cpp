/*
 * Serialises a MapSpec into a map file: a fixed header, then four blocks for chips, objects and
 * the two attribute layers. The blocks are built before the header is finished, because the header
 * ends with their offsets, which depend on the encoded sizes. A block supplied ready-made in the
 * spec replaces the encoded one unchanged, and the offsets still follow its real size.
 * MakeChipSheet draws the matching picture of numbered 16 x 16 chips.
 */
#include "tests/support/map_files.h"

#include "platform/bytes.h"
#include "tests/support/sprite_files.h"

namespace fixtures {

namespace {

// Cells of one width (u16 chips, u8 attributes) in runs: a lone cell as
// itself, a longer run as the cell twice and a u16 length; then the end mark.
template <class Cell>
std::vector<uint8_t> EncodeRuns(const std::vector<Cell>& cells, Cell end) {
  std::vector<uint8_t> out;
  plat::ByteWriter w(out);
  auto put = [&w](Cell v) {
    if constexpr (sizeof(Cell) == 2)
      w.U16(v);
    else
      w.U8(v);
  };
  // The cells 5, 5, 5, 7 become 5, 5, 3, 7 and the end mark. A run stops at 65535, the largest u16
  // length, and the rest starts a new run.
  for (size_t i = 0; i < cells.size();) {
    size_t j = i;
    while (j < cells.size() && cells[j] == cells[i] && j - i < 0xFFFF) ++j;
    put(cells[i]);
    // The repeated value tells a reader that a length follows, so even a run of two needs its
    // count.
    if (j - i > 1) {
      put(cells[i]);
      w.U16(static_cast<uint16_t>(j - i));
    }
    i = j;
  }
  // A cell equal to the end mark could not be told from it, so 0xFFFF chips and 0xFF attributes
  // must not occur in the input.
  put(end);
  return out;
}

}  // namespace

std::vector<uint8_t> EncodeChipRuns(const std::vector<uint16_t>& cells) { return EncodeRuns<uint16_t>(cells, 0xFFFF); }

std::vector<uint8_t> EncodeAttrRuns(const std::vector<uint8_t>& cells) { return EncodeRuns<uint8_t>(cells, 0xFF); }

std::vector<uint8_t> MakeMap(const MapSpec& s) {
  std::vector<uint8_t> out;
  plat::ByteWriter w(out);
  w.Text(s.version, 9);
  w.Text(s.chipSheet, 260);
  w.Text(s.objectSet, 260);
  w.U32(s.width);
  w.U32(s.height);
  auto rects = [&](const std::array<RECT, 8>& a) {
    for (const RECT& r : a) {
      w.I32(r.left);
      w.I32(r.top);
      w.I32(r.right);
      w.I32(r.bottom);
    }
  };
  rects(s.areas);
  rects(s.backdrops);
  for (const auto& p : s.spawnPoints) w.I32(p[0]), w.I32(p[1]);
  for (const auto& p : s.placementPoints) w.I32(p[0]), w.I32(p[1]);
  for (const std::string& b : s.backgrounds) w.Text(b, 260);
  const std::vector<uint8_t> chips = s.chipBlock ? *s.chipBlock : EncodeChipRuns(s.chips);
  std::vector<uint8_t> objects;
  if (s.objectBlock) {
    objects = *s.objectBlock;
  } else {
    plat::ByteWriter o(objects);
    // A u32 count, then 10 bytes for each object.
    o.U32(static_cast<uint32_t>(s.objects.size()));
    for (const MapObjectEntry& e : s.objects) {
      o.U16(e.kind);
      o.I32(e.x);
      o.I32(e.y);
    }
  }
  const std::vector<uint8_t> a = s.attrABlock ? *s.attrABlock : EncodeAttrRuns(s.attrA);
  const std::vector<uint8_t> b = s.attrBBlock ? *s.attrBBlock : EncodeAttrRuns(s.attrB);
  // The offsets start from the constant, not from the bytes written so far, so a changed header
  // field needs kMapHeaderBytes changed with it.
  const uint32_t chipAt = static_cast<uint32_t>(kMapHeaderBytes);
  const uint32_t objectAt = chipAt + static_cast<uint32_t>(chips.size());
  const uint32_t aAt = objectAt + static_cast<uint32_t>(objects.size());
  const uint32_t bAt = aAt + static_cast<uint32_t>(a.size());
  w.U32(chipAt);
  w.U32(objectAt);
  w.U32(aAt);
  w.U32(bAt);
  // The fifth word is the end of the last block, which is also the file's length.
  w.U32(bAt + static_cast<uint32_t>(b.size()));
  w.Bytes(chips.data(), chips.size());
  w.Bytes(objects.data(), objects.size());
  w.Bytes(a.data(), a.size());
  w.Bytes(b.data(), b.size());
  return out;
}

std::vector<uint8_t> MakeChipSheet(int32_t columns, int32_t rows, int32_t transparent) {
  return MakeSheet(columns * 16, rows * 16, [columns, transparent](int x, int y) {
    // Chips are numbered row by row: with 8 columns, pixel (20, 35) lies in chip 2 * 8 + 1 = 17. A
    // transparent number outside the sheet matches no chip.
    const int32_t c = (y / 16) * columns + x / 16;
    return c == transparent ? uint16_t{0} : ChipColour(c);
  });
}

}  // namespace fixtures

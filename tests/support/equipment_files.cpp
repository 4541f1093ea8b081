/*
 * Produces the equipment screen's text records and its animation. Both are laid out by arithmetic:
 * record k starts at byte 240 * k, and a frame's place on the sheet follows from its sequence and
 * a running count of small pieces.
 */
#include "tests/support/equipment_files.h"

#include <algorithm>

#include "tests/support/ani_files.h"

namespace testsupport {

std::vector<uint8_t> EquipmentInfoBytes(const std::vector<std::string>& texts, size_t records) {
  constexpr size_t kRecord = 240;
  // The zero fill supplies the end mark of shorter texts.
  std::vector<uint8_t> out(records * kRecord, 0);
  for (size_t k = 0; k < std::min(records, texts.size()); ++k) {
    const size_t n = std::min(texts[k].size(), kRecord);
    std::copy_n(texts[k].begin(), n, out.begin() + static_cast<std::ptrdiff_t>(k * kRecord));
  }
  return out;
}

std::vector<uint8_t> EquipmentAniBytes() {
  static constexpr int kFrames[12] = {5, 3, 2, 4, 3, 3, 3, 1, 1, 1, 4, 1};
  fixtures::AniSpec ani;
  ani.sheet = "EquipmentSheet.bmp";
  ani.sequences.resize(12);
  int32_t piece = 0;
  for (int seq = 0; seq < 12; ++seq) {
    for (int k = 0; k < kFrames[seq]; ++k) {
      fixtures::AniFrame f;
      if (seq == 0 && k == 0) {
        f = {0, 0, kEquipmentPanelWidth, kEquipmentPanelHeight, 0, 0};
      } else if (seq == 6) {
        f = {0, 28 + 4 * k, 128, 4, 0, 0};
      } else {
        // Only small pieces advance the count, 32 to a row. Piece 4, the first of sequence 1, sits
        // at x 32, y 48, below the panel (y 0 to 25) and the bars (28 to 39).
        f = {8 * (piece % 32), 48 + 8 * (piece / 32), 8, 8, 0, 0};
        ++piece;
      }
      // The size is read before the push below, so it is the index of the frame about to be added.
      ani.sequences[static_cast<size_t>(seq)].push_back({static_cast<uint32_t>(ani.frames.size()), 1});
      ani.frames.push_back(f);
    }
  }
  return fixtures::MakeAni(ani);
}

}  // namespace testsupport

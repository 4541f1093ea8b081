/*
 * Serialises a ReplayFile into its raw image, low byte first and without padding between fields.
 * Packing is a separate call, so the image can be altered before it is packed.
 */
#include "tests/support/replay_files.h"

#include <cstdio>

#include "engine/services.h"

namespace testsupport {

namespace {
void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

std::vector<uint8_t> MakeReplayImage(const ReplayFile& f) {
  std::vector<uint8_t> b;
  Put(b, f.seed, 4);
  // Zero or more replaces the count, 0 included, while the words written at the end stay the same;
  // a negative value gives the real number of words.
  Put(b, static_cast<uint32_t>(f.countOverride >= 0 ? f.countOverride : static_cast<int64_t>(f.words.size())), 4);
  Put(b, f.position, 4);
  Put(b, f.stage, 4);
  for (uint16_t e : f.equipped) Put(b, e, 2);
  for (size_t r = 0; r < 999; ++r) {
    // Missing records are written as zeros and those past 999 are dropped, so the cap rows start
    // at 16 + 26 + 999 * 168 = 167874 for every input.
    const ReplayFileRecord rec = r < f.records.size() ? f.records[r] : ReplayFileRecord{};
    Put(b, static_cast<uint32_t>(rec.health), 4);
    Put(b, static_cast<uint32_t>(rec.bars), 4);
    Put(b, static_cast<uint32_t>(rec.special), 4);
    for (int i = 0; i < 13; ++i) {
      Put(b, static_cast<uint32_t>(rec.reduction[i]), 4);
      Put(b, static_cast<uint32_t>(rec.grade[i]), 4);
      Put(b, rec.experience[i], 4);
    }
  }
  for (int i = 0; i < 13; ++i) {
    Put(b, 5, 1);  // state
    Put(b, f.capGrade[i], 1);
    b.insert(b.end(), 18, 0);
    Put(b, static_cast<uint16_t>(f.capReduction[i]), 2);
    Put(b, 0, 2);
  }
  for (uint16_t w : f.words) Put(b, w, 2);
  Put(b, 0, 2);
  return b;
}

std::vector<uint8_t> PackReplay(const std::vector<uint8_t>& image) { return PACK_Pack(image.data(), image.size()); }

std::string ReplayPath(int number, bool kept) {
  char name[40];
  // Number 7 gives "Replay007.dat" when kept; numbers above 999 simply take more digits.
  std::snprintf(name, sizeof name, kept ? "Replay\\Replay%03d.dat" : "Replay\\_Replay%03d.dat", number);
  return name;
}

}  // namespace testsupport

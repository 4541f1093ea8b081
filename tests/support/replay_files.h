// Replay files for test game folders: the raw stored image field by field
// (seed, count, position, stage, equipped list, 999 stage records of 42
// words, 13 cap rows of 24 bytes, the words, a closing 0) and its packed
// file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct ReplayFileRecord {
  int32_t health = 0, bars = 0, special = 0;
  int32_t reduction[13] = {}, grade[13] = {};
  uint32_t experience[13] = {};
};

struct ReplayFile {
  uint32_t seed = 0;
  uint32_t position = 0;
  uint32_t stage = 0;
  uint16_t equipped[13] = {};
  std::vector<ReplayFileRecord> records;  // records 0.. (the rest zero)
  uint8_t capGrade[13] = {};
  int16_t capReduction[13] = {};
  std::vector<uint16_t> words;
  // Replaces the count field when set.
  int64_t countOverride = -1;
};

std::vector<uint8_t> MakeReplayImage(const ReplayFile& f);
// The packed file of an image.
std::vector<uint8_t> PackReplay(const std::vector<uint8_t>& image);
// The game path of a replay file number: kept "Replay\Replay%03d.dat", else
// the working copy "Replay\_Replay%03d.dat".
std::string ReplayPath(int number, bool kept);

}  // namespace testsupport

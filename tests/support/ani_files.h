// Writer of ".ani" animations: the sheet's member name, frames with hot spots
// and timed sequences of frame keys.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct AniFrame {
  int32_t x = 0, y = 0, width = 0, height = 0, hotX = 0, hotY = 0;
};
struct AniKey {
  uint32_t frame = 0, ticks = 0;
};
struct AniSpec {
  char magic[4] = {'A', 'N', 'I', '\0'};
  std::string sheet;  // member name of the sheet picture (at most 31 characters)
  std::vector<AniFrame> frames;
  std::vector<std::vector<AniKey>> sequences;
};

std::vector<uint8_t> MakeAni(const AniSpec& spec);

// Offsets in a file written by MakeAni.
constexpr size_t kAniFrameCount = 40, kAniSequenceCount = 44, kAniFrames = 48;

}  // namespace fixtures

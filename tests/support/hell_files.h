// The extra mode's progress file "Save\Hell.dat" for a test game folder.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace testsupport {

struct HellProgressFile {
  uint32_t plays = 0;
  std::array<uint8_t, 35> status{};
  std::array<int8_t, 6> gauge{};
};

// The 48 raw bytes of the file.
std::vector<uint8_t> MakeHellProgress(const HellProgressFile& p);

}  // namespace testsupport

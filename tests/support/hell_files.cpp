#include "tests/support/hell_files.h"

namespace testsupport {

std::vector<uint8_t> MakeHellProgress(const HellProgressFile& p) {
  std::vector<uint8_t> out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(p.plays >> (8 * i)));
  out.insert(out.end(), p.status.begin(), p.status.end());
  for (int8_t g : p.gauge) out.push_back(static_cast<uint8_t>(g));
  out.insert(out.end(), 3, 0);
  return out;
}

}  // namespace testsupport

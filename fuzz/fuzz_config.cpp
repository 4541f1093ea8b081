// Settings file: the input is taken as a whole "Save\Config.dat" image; a
// block that is accepted must pass its own validation and build a file that
// reads back to the same block.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "adventure/settings/config_file.h"
#include "adventure/settings/system_block.h"
#include "platform/backend.h"
#include "platform/debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
    return true;
  }();
  (void)ready;
  auto block = std::make_unique<SystemBlock>();
  SystemBlockDefaults(*block);
  if (ParseConfigFile(data, size, *block)) {
    if (ValidateSystemBlock(*block) != 0) std::abort();  // loading left a value out of range
    const std::vector<uint8_t> file = BuildConfigFile(*block);
    auto again = std::make_unique<SystemBlock>();
    if (!ParseConfigFile(file.data(), file.size(), *again)) std::abort();
    if (std::memcmp(block.get(), again.get(), sizeof(SystemBlock)) != 0) std::abort();
  }
  plat::debugcapture::Take();
  return 0;
}

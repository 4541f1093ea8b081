// Any block 2 of a save file through the battle snapshot's load, in a world
// with the stage map and mech kinds a real save names: every field a load
// uses must be checked before anything is built from it.
//
// Input: the block's bytes (cut or zero-padded to 48,844).
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>

#include "battle_modes/services.h"
#include "tests/support/director_world.h"

namespace {
std::unique_ptr<testsupport::DirectorWorld> world;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!world) {
    world = std::make_unique<testsupport::DirectorWorld>("@0:\n  end\n");
    world->Frame();
    // The world goes before the leak check at exit.
    std::atexit([] { world.reset(); });
  }
  std::memset(g_BattleSnapshot.bytes, 0, BattleSnapshot::kSize);
  std::memcpy(g_BattleSnapshot.bytes, data, std::min(size, BattleSnapshot::kSize));
  BAT_Snap_Load();
  BAT_End();
  return 0;
}

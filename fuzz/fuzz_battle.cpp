// The battle commands with arbitrary cells, as a script calls them through
// the host, each followed by one frame of the shell: every number a battle
// command takes from a script must be checked where it enters, before it
// reaches positions, tables or the battle's arithmetic.
//
// Each input stages a battle (resources, the map "arena", mech numbers 0
// and 1 loaded), then runs its records: 1 byte command (132 + byte % 77, the
// battle commands 132..208) and 8 x i16 integer arguments (the smallest and
// largest i16 stand for the smallest and largest 32-bit values); cell 0
// also carries the text "arena". Everything is ended and freed after it.
#include <cstdint>
#include <cstdio>
#include <span>

#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/bytes.h"
#include "platform/debug.h"
#include "tests/support/director_world.h"

namespace {

testsupport::DirectorWorld* World() {
  static testsupport::DirectorWorld* world = [] {
    plat::debugcapture::Enable(true);
    // Lives until the fuzzer exits (its folder is removed then).
    static testsupport::DirectorWorld w("@0:\n  end\n");
    return &w;
  }();
  return world->ok() ? world : nullptr;
}

ScriptCell g_args[kScriptArgCount];

void Cell(int i, int32_t value, const char* text = "") {
  g_args[i].type = text[0] != '\0' ? kCellString : kCellInteger;
  g_args[i].value = value;
  std::snprintf(g_args[i].text, sizeof g_args[i].text, "%s", text);
}

void Call(int32_t command) {
  AdvWaitMode = 1;
  AdvSysCall(command, g_args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testsupport::DirectorWorld* world = World();
  if (world == nullptr) return 0;
  SYS_SetGameMode(GM_NORMAL);
  Call(132);
  Cell(0, -1, "arena");
  Cell(1, 0);
  Call(152);
  for (int n : {0, 1}) {
    Cell(0, n);
    Cell(1, 0);
    Cell(2, 0);
    Call(164);
  }
  plat::ByteReader r(std::span<const uint8_t>(data, size));
  for (int record = 0; record < 48 && r.Ok() && r.Remaining() > 0; ++record) {
    const int32_t command = 132 + r.U8() % 77;
    for (int i = 0; i < 8; ++i) {
      const int16_t v = r.I16();
      Cell(i, v == INT16_MIN ? INT32_MIN : v == INT16_MAX ? INT32_MAX : v, i == 0 ? "arena" : "");
      g_args[i].type = kCellInteger;
    }
    if (!r.Ok()) break;
    // The mode switches leave the battle for other screens: not here.
    if (command >= 139 && command <= 141) continue;
    Call(command);
    world->Frame();
  }
  Call(133);
  SYS_SetGameMode(GM_NORMAL);
  plat::debugcapture::Take();
  return 0;
}

// Host commands with arguments from the input, each followed by one frame of
// the wait step and the system state machine with input bits from the input:
// every index a script can give must be checked before use.
//
// Input: records of 1 byte command (0..255; 211 and above stand for the
// rest), 1 byte system state, 1 byte input bits, 8 x i16 integer arguments
// (the smallest and largest i16 stand for the smallest and largest 32-bit
// values), 1 byte text length n and n bytes of text (cell 1 and 2 carry it).
#include <cstdint>
#include <cstring>
#include <string>

#include "adventure/host/host.h"
#include "adventure/objects/object_manager.h"
#include "adventure/objects/ptr_list.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/script/script_host.h"
#include "adventure/services.h"
#include "adventure/settings/system_block.h"
#include "adventure/state/game_state.h"
#include "engine/services.h"
#include "platform/backend.h"
#include "platform/bytes.h"
#include "platform/debug.h"
#include "screens/services.h"
#include "tests/support/temp_folder.h"

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  plat::UseHeadless(true);
  plat::debugcapture::Enable(true);
  // The current folder while the fuzzer runs, removed when it exits.
  static const testsupport::TempFolder folder(true);
  AdvCreateObjectManager();
  g_GameState = new GameState;
  AdvBackLog = new PtrList;
  AdvPreloadList = new PtrList;
  AdvScript = new AdvScriptHost;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup();
  SystemBlockDefaults(g_SystemBlock);
  g_GameState->Reset();
  AdvResetScene();
  AdvSweepObjects();
  ObjectParams bar;
  AdvAddObject(NewMenuBar(), &bar);
  CommandCounter = 0;
  AdvSystemState = 0;
  AdvWaitMode = 1;
  AdvPlayMode = 0;
  AdvRestTimeWord = 0;
  static ScriptCell args[kScriptArgCount];
  plat::ByteReader r(std::span<const uint8_t>(data, size));
  for (int record = 0; record < 64 && r.Ok() && r.Remaining() > 0; ++record) {
    const int32_t command = r.U8();
    AdvSystemState = r.U8() % 20;
    const uint8_t bits = r.U8();
    for (int i = 0; i < 8; ++i) {
      args[i].type = kCellInteger;
      const int16_t v = r.I16();
      args[i].value = v == INT16_MIN ? INT32_MIN : v == INT16_MAX ? INT32_MAX : v;
      args[i].text[0] = '\0';
    }
    const uint8_t n = r.U8();
    std::string text(n, '\0');
    if (n > 0) r.Bytes(text.data(), n);
    if (!r.Ok()) break;
    for (int i : {1, 2}) {
      std::memcpy(args[i].text, text.data(), text.size());
      args[i].text[text.size()] = '\0';
    }
    // Commands that end the program or start the extra mode stay out.
    if (command == 11 || command == 210) continue;
    AdvWaitMode = 1;
    AdvSysCall(command, args);
    MouseRecord.buttons = bits & 0x4F;
    GamePad.pressed = static_cast<uint16_t>(bits & 0x70);
    AutoSkip = bits >> 7;
    AdvWaitStep();
    AdvFlushObjects();
    AdvSweepObjects();
    AdvUpdateObjects();
  }
  plat::debugcapture::Take();
  return 0;
}

// Checks that the demo folder holds what the extra mode reads: in a copy of
// the folder, headless, the stage menu loads its sprite set, sheets and
// font and shows stage 0 with its guide picture, badge and one mech panel;
// stages 0, 1 and 3 load their map and mechs and come to their fight; a
// stage whose map the folder does not hold is refused; leaving the menu
// releases its pictures; nothing else is reported missing.
//   veltrane_demo_hell_check DEMO_FOLDER WORK_FOLDER
//   exit 0 when every check holds, 1 when one fails, 2 on bad arguments
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "battle/services.h"
#include "battle_modes/extra/extra.h"
#include "battle_modes/extra/extra_ui.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "tests/support/battle_harness.h"

namespace {

int g_failures = 0;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::printf("FAIL: %s\n", what);
  ++g_failures;
}

// Frames of a sub-machine; its last result.
int Frames(int n, int (*run)()) {
  int r = 0;
  for (int i = 0; i < n; ++i) {
    plat::fakeclock::Advance(34);
    SYS_UpdateInput();
    ++g_HellMode.frame;
    r = run();
    TASK_RunAll();
    if (r != 0) break;
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DEMO_FOLDER WORK_FOLDER\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path work = fs::path(argv[2]) / "game";
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work.parent_path(), ec);
  fs::copy(argv[1], work, fs::copy_options::recursive, ec);
  if (ec || chdir(work.c_str()) != 0) {
    std::fprintf(stderr, "cannot copy %s to %s\n", argv[1], work.c_str());
    return 2;
  }
  plat::UseHeadless(true);
  plat::input::headless::Reset();
  plat::fakeclock::Enable(true);
  plat::fakeclock::Set(1000);
  plat::debugcapture::Enable(true);
  SYS_InitDataPath();
  if (!testsupport::StartBattleEngine() || RP_CreateWithPasses() == nullptr) {
    std::printf("FAIL: the engine did not start\n");
    return 1;
  }
  INP_Init();
  PAD_Init(&GamePad, nullptr, nullptr);
  Check(MEKA_Roster_Load() == 1, "Dat\\Meka.dat is read");
  EFT_Init();
  HELL_Init();

  Frames(20, HELL_Menu_Run);
  Check(g_HellMenu.state == 2, "the stage menu waits for input");
  Check(g_HellMenu.spriteSet >= 0, "Menu.spr is loaded");
  Check(g_HellMenu.panelBitmap >= 0 && g_HellMenu.messageBitmap >= 0 && g_HellMenu.numberBitmap >= 0,
        "MekaPnl.grp, MenuMsg.grp and Num.grp are loaded");
  Check(g_HellMenu.trackHeight > 0, "the scroll track has its height");
  Check(g_HellMode.stage == 0, "stage 0 is selected");
  Check(g_HellMenu.slots[3] != nullptr && g_HellMenu.slots[6] != nullptr, "its guide picture and badge show");
  Check(g_HellMenu.slots[12 + 104] != nullptr && g_HellMenu.slots[12 + 105] == nullptr, "one mech panel shows");
  HELL_Menu_Decide();
  Check(Frames(20, HELL_Menu_Run) == 2, "choosing stage 0 closes the menu");
  Check(g_HellMenu.spriteSet < 0 && g_HellMenu.numberBitmap < 0, "the menu's pictures are released");

  for (int stage : {0, 1, 3}) {
    g_HellMode.stage = stage;
    Frames(60, HELL_Battle_Run);
    char what[64];
    std::snprintf(what, sizeof what, "stage %d comes to its fight", stage);
    Check(g_HellBattle.subState == 3 && MEKA_GetLive(0) != nullptr, what);
    BAT_End();
    g_HellBattle.subState = 0;
  }
  const std::string lines = plat::debugcapture::Take();
  for (const char* word : {"cannot", "missing", "not found", "could not", "was not", "not fought"}) {
    if (lines.find(word) != std::string::npos) {
      std::printf("FAIL: reported: %s\n", lines.c_str());
      ++g_failures;
      break;
    }
  }
  g_HellMode.stage = 2;
  Check(Frames(5, HELL_Battle_Run) == kHellRefused, "stage 2, whose map is not in the folder, is refused");
  plat::debugcapture::Take();
  testsupport::StopBattleEngine();
  if (g_failures != 0) return 1;
  std::printf("the extra mode's files load from the demo folder\n");
  return 0;
}

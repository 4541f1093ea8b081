// Checks that the demo folder holds what the battle menu reads: in a copy of
// the folder, headless, the menu's first frames load its sheets, background,
// stage map "09_01_00" with its placement point and the opponent of row 14;
// the mech list loads the portrait and pilot sheets; nothing is reported
// missing; "戦闘開始" leaves the mode with the pictures released.
//   veltrane_demo_menu_check DEMO_FOLDER WORK_FOLDER
//   exit 0 when every check holds, 1 when one fails, 2 on bad arguments
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "battle/services.h"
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

void Frames(int n) {
  for (int i = 0; i < n; ++i) {
    plat::fakeclock::Advance(34);
    SYS_UpdateInput();
    if (GameMode == GM_BATTLE_MENU) BMENU_Run();
    TASK_RunAll();
  }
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
  BMENU_Init();
  SYS_SetGameMode(GM_BATTLE_MENU);

  Frames(8);
  Check(BMenu.state == 23, "the menu waits in its idle state");
  Check(BMenu.menuSheet >= 0 && BMenu.partsSheet >= 0, "Menu.grp and Parts.grp are loaded");
  Check(RP_Task != nullptr && static_cast<RenderPassData*>(RP_Task->data)->slots[8].bitmap >= 0,
        "BatMenu_Bg.grp is the menu's picture");
  Check(g_StageMap.loaded == 1 && g_StageMap.area != nullptr, "the stage map 09_01_00 is loaded");
  Check(g_StageMap.placementPoints[0].x > 0 && g_StageMap.placementPoints[0].y > 0, "its first placement point is set");
  Check(MekaDataRows[14].spriteCount == 1 && MekaDataRows[14].wazaCount > 0, "row 14 is loaded with its skills");
  Check(BMenu.commandListState == 2, "the command list is open");

  for (int row : {0, 1, 14}) PilotSkills[0].mechDb[row].known = 1;
  BMenu.mechListState = 1;
  Frames(8);
  Check(BMenu.portraitSheet >= 0 && BMenu.pilotSheet >= 0, "MekaPnl.grp and PilotPnl.grp are loaded");

  BMenu.state = 21;
  Frames(12);
  Check(GameMode == GM_NORMAL, "leaving sets game mode 4");
  Check(BMenu.menuSheet < 0 && g_StageMap.loaded == 0, "the menu's pictures and map are released");

  const std::string lines = plat::debugcapture::Take();
  for (const char* word : {"cannot", "missing", "not found", "could not", "was not"}) {
    if (lines.find(word) != std::string::npos) {
      std::printf("FAIL: reported: %s\n", lines.c_str());
      ++g_failures;
      break;
    }
  }
  testsupport::StopBattleEngine();
  if (g_failures != 0) return 1;
  std::printf("the battle menu's files load from the demo folder\n");
  return 0;
}

// Stage map reader: the input is the map file. A map that loads, in full or
// in part, is then used as a battle uses it: terrain queries, a view placed,
// scrolled and zoomed over it, a frame drawn, and its objects removed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/map/map_internal.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/display.h"
#include "tests/support/map_files.h"
#include "tests/support/temp_folder.h"

namespace {

testsupport::TempFolder* g_folder = nullptr;

bool SetUpOnce() {
  if (g_folder) return true;
  plat::UseHeadless(true);
  plat::debugcapture::Enable(true);
  // Removed with everything in it when the fuzzer exits.
  static testsupport::TempFolder folder(true);
  g_folder = &folder;
  SYS_InitDataPath();
  int32_t fs = 0;
  if (DD_Init(640, 480, 16, fs) != 1 || !TASK_InitPool() || !SPR_Init() || !RP_CreateWithPasses()) return false;
  const std::vector<uint8_t> sheet = fixtures::MakeChipSheet(4, 4);
  g_folder->WriteHostFile("Bmp/Map/chips.grp", std::string(sheet.begin(), sheet.end()));
  Map_Init();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!SetUpOnce()) return 0;
  g_folder->WriteHostFile("Bmp/Map/f.map", std::string(reinterpret_cast<const char*>(data), size));
  Map_Load("f");
  for (int i = 0; i < kMapAreas; ++i) Map_SelectArea(i);
  Map_SelectArea(0);
  Map_GetAttrA(17, 33);
  Map_CheckLine(0, 0, 300, 200, 0);
  const RECT box{-8, -8, 600, 400};
  Map_CheckBox(&box, 0);
  if (TASK* view = Map_CreateView(0, 0, 0, 64, 48, 0)) {
    Map_PlaceView(view, 40, 30);
    Map_ScrollRing(view, 37, 21);
    Map_ScrollRing(view, -500, 300);
    Map_SetViewZoom(view, 512, 300, 8, 8);
    RunMask = 0xFF;
    Map_ViewStep(view, 1);
    Map_RenderViews(RP_Task, 2);  // drawn, not presented
    TASK_Del(view);
  }
  DOOR_RemoveMapObjects();
  Map_Free();
  plat::debugcapture::Take();
  return 0;
}

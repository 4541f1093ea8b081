// The running program, headless: the shell's own loop with a stage map built
// by the test, shown under one view that scrolls after a moving target, then
// under two views; checked on the presented frames.
#include <gtest/gtest.h>



#include "battle/map/map_internal.h"
#include "engine/services.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/support/headless_program.h"
#include "tests/support/map_files.h"

namespace win = plat::win;

namespace {

constexpr int kColumns = 96, kRows = 64;
// A step right adds 5 and a step down adds 11, modulo 64, so a view drawn one cell off shows other
// chips. Cell (3, 2) gives 15 + 22 = chip 37.
uint16_t ChipOf(int cx, int cy) { return static_cast<uint16_t>((cx * 5 + cy * 11) % 64); }
// The chips' colours as loaded into the display's pixel format.
uint16_t g_chipColour[64];
// One colour stands for a whole 16-pixel cell, which holds because each chip of the sheet has a
// single colour. Map pixel (50, 35) lies in cell (3, 2).
uint16_t MapColour(int x, int y) { return g_chipColour[ChipOf(x >> 4, y >> 4)]; }

struct Probe {
  uint32_t frame;
  int views;
  int32_t cameraLeft[2], cameraTop[2];
  size_t presented;
};
std::vector<Probe> g_probes;
int g_checked = 0, g_bad[2] = {}, g_twoViewFrames = 0;
int g_stage = 0;
int g_loaded = -1;

// A state machine driven by the shell's loop: stage 0 loads the map and opens a view, stages 1 to
// 39 each record and check a frame, stage 40 cleans up and closes. The fake clock advances even on
// calls that return early.
void Hook() {
  plat::fakeclock::Advance(40);
  if (!TASK_PoolReady() || !RP_Task) return;
  TASK* v0 = Map_GetView(0);
  if (g_stage == 0) {
    g_loaded = Map_Load("program");
    Map_SelectArea(0);
    if (DDSurface* sheet = SPR_GetBitmapSurface(g_StageMap.chipSheet); sheet) {
      DDSurfaceDesc d;
      if (DD_Lock(sheet, &d) == 0) {
        // The pitch counts bytes, so the row step is made on a byte pointer before the cast to
        // 16-bit pixels. Chip 37 is in row 4, column 5, and is read at pixel (80, 64).
        for (int c = 0; c < 64; ++c)
          g_chipColour[c] = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(d.pixels) +
                                                              (c / 8) * 16 * d.pitch)[(c % 8) * 16];
        DD_Unlock(sheet);
      }
    }
    TASK_Func_Change(RP_Task, 1, 0);  // no clear: the views cover the screen
    v0 = Map_CreateView(0, 0, 0, 640, 480, 0);
    Map_PlaceView(v0, 320, 240);
    Map_SetViewTarget(v0, 1, -999, -999, -999);
    Map_SetViewPointB(v0, 1000, 700);
    Map_SetViewSpeed(v0, 24, -999, -999);
    g_stage = 1;
    return;
  }
  if (g_stage < 40) {
    // What the last presented frame showed: the corners its pass 2 used.
    Probe p{FrameCount, 0, {}, {}, win::headless::Frames().size()};
    for (int i = 0; i < 2; ++i)
      if (MapViewData* v = Map_ViewData(Map_GetView(i))) {
        p.cameraLeft[i] = v->cameraLeft;
        p.cameraTop[i] = v->cameraTop;
        p.views = i + 1;
      }
    g_probes.push_back(p);
    // The last presented frame against the map under each view.
    if (!win::headless::Frames().empty() && p.presented > 0) {
      const auto& f = win::headless::Frames().back();
      for (int i = 0; i < p.views; ++i) {
        const int top = i * 240, height = p.views == 2 ? 240 : 480;
        // The steps 37 and 41 are no multiples of 16, so the samples fall at varying places within
        // the chips. One full view gives 13 x 16 = 208 samples, two half views 7 x 16 = 112 each.
        for (int y = top + 3; y < top + height; y += 37)
          for (int x = 5; x < 640; x += 41) {
            ++g_checked;
            // Screen rows are made relative to the view's own top before its camera corner is
            // added: row 243 of the lower view is row 3 of its picture.
            if (f.pixels[static_cast<size_t>(y) * f.width + x] != MapColour(p.cameraLeft[i] + x, p.cameraTop[i] + y - top))
              ++g_bad[p.views - 1];
          }
      }
      if (p.views == 2) ++g_twoViewFrames;
    }
    // The split comes after this stage's check, so stages 1 to 20 record one view and stages 21 to
    // 39 record two.
    if (g_stage == 20) {
      // Two views: the top half follows on, the bottom half elsewhere.
      Map_SetViewLayout(v0, 0, 0, 640, 240, 0);
      Map_PlaceView(v0, Map_ViewData(v0)->cameraX, Map_ViewData(v0)->cameraY);
      TASK* v1 = Map_CreateView(1, 0, 240, 640, 240, 0);
      Map_PlaceView(v1, 500, 900);
    }
    ++g_stage;
    return;
  }
  if (g_stage == 40) {
    // The views go before the map whose cells they draw.
    for (int i = 0; i < kMapViews; ++i)
      if (TASK* v = Map_GetView(i)) TASK_Del(v);
    DOOR_RemoveMapObjects();
    Map_Free();
    win::headless::Send({win::Msg::Close, 0, 0});
    // Stage 41 matches no branch, so the close message is sent once.
    g_stage = 41;
  }
}

class MapProgramTest : public ::testing::Test {
 protected:
  testsupport::HeadlessProgram program_;
  void SetUp() override {
    win::headless::SetScreenSize(1920, 1080);
    // The comparison reads 16-bit pixels.
    win::headless::SetDesktopDepth(16);
    win::headless::SetFrameHistory(1);
    // The hook is a plain function and keeps its state in globals, so they are reset before it is
    // installed.
    g_probes.clear();
    g_checked = g_bad[0] = g_bad[1] = g_twoViewFrames = 0;
    g_stage = 0;
    g_loaded = -1;
    SYS_SetIdleHook(Hook);
  }
  void Write(const std::string& rel, const std::vector<uint8_t>& data) {
    program_.folder().WriteHostFile(rel, std::string(data.begin(), data.end()));
  }
};

TEST_F(MapProgramTest, LoadsScrollsAndRendersUnderOneAndTwoViews) {
  Write("Bmp/Map/chips.grp", fixtures::MakeChipSheet(8, 8));
  fixtures::MapSpec s;
  // The map names a .bmp, while the file written above is a .grp: the loader swaps the extension.
  s.chipSheet = "Bmp\\Map\\chips.bmp";
  s.width = kColumns * 16;
  s.height = kRows * 16;
  s.areas[0] = RECT{0, 0, kColumns * 16, kRows * 16};
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x) s.chips.push_back(ChipOf(x, y));
  Write("Bmp/Map/program.map", fixtures::MakeMap(s));

  // This returns only after the hook has sent the close message, so the results are complete
  // below.
  EXPECT_EQ(SYS_WinMain(), 0);
  ASSERT_EQ(g_loaded, 1);
  ASSERT_EQ(g_probes.size(), 39u);
  int moved = 0;
  for (size_t k = 1; k < g_probes.size(); ++k) moved += g_probes[k].cameraLeft[0] != g_probes[k - 1].cameraLeft[0];
  // Without a minimum of samples, the zero counts of bad pixels would also pass when nothing was
  // compared.
  EXPECT_GT(g_checked, 1000);
  EXPECT_EQ(g_bad[0], 0) << "pixels that differ from the map under one view";
  EXPECT_EQ(g_bad[1], 0) << "pixels that differ from the map under two views";
  EXPECT_GT(moved, 10) << "the camera scrolled";
  EXPECT_GT(g_twoViewFrames, 10);
  EXPECT_GT(g_probes.back().cameraTop[1], 600) << "the second view shows another part";
}

}  // namespace

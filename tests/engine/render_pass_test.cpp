// The render-pass task: pass order and the sorted sprite pass, frames that
// are not drawn, picture slots, the scene capture and the scene switches.
#include <string>
#include <vector>

#include "battle/services.h"
#include "engine/display/render_pass.h"
#include "engine/shell/shell.h"
#include "tests/engine/sprite_fixture.h"

namespace {

std::vector<int32_t> g_drawn;
int g_overlays = 0;

// A callback object logs its index and marks its pixel of the render target.
void LogAndMark(int32_t object) {
  g_drawn.push_back(object);
  if (DDSurface* t = SPR_GetRenderTarget()) {
    DDSurfaceDesc d;
    if (DD_Lock(t, &d) == 0) {
      reinterpret_cast<uint16_t*>(d.pixels)[object] = 0x1234;
      DD_Unlock(t);
    }
  }
}
void CountOverlay(DDSurface*) { ++g_overlays; }

class RenderPassTest : public SpriteEnv {
 protected:
  void SetUp() override {
    SpriteEnv::SetUp();
    DrawSkip = 0;
    RunMask = 0xFF;
    g_StageMap.loaded = 0;
    g_drawn.clear();
    g_overlays = 0;
    ASSERT_NE(RP_CreateWithPasses(), nullptr);
    ASSERT_EQ(RP_Task->priority, 0);
  }
  void TearDown() override {
    RP_DebugOverlay = nullptr;
    DrawSkip = 0;
    g_StageMap.loaded = 0;
    SpriteEnv::TearDown();  // frees the pool, and the render-pass task with it
    EXPECT_EQ(RP_Task, nullptr);
  }
  RenderPassData* Data() { return static_cast<RenderPassData*>(RP_Task->data); }

  // A task showing a callback object of a priority; returns the object.
  int32_t SpriteTask(int priority, bool visible = true) {
    TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
    TaskDisplay* d = TASK_Display_Make(t);
    const int32_t o = SPR_FindFreeObject();
    EXPECT_EQ(SPR_CreateCallbackObject(o, t->index, priority, LogAndMark), 1);
    SPR_GetObject(o)->visible = visible ? 1 : 0;
    d->sprite = o;
    return o;
  }
  int Step(int slot) { return RP_Task->exec[slot]->current; }
  static uint16_t Frame(int x, int y) {
    const auto& f = plat::win::headless::Frames().back();
    return f.pixels[static_cast<size_t>(y) * f.width + x];
  }
};

TEST_F(RenderPassTest, SpritesAreDrawnInFallingPriorityAfterTheClearAndBeforeThePresent) {
  const int32_t a = SpriteTask(10);
  const int32_t b = SpriteTask(20);
  const int32_t c = SpriteTask(10);
  SpriteTask(128);               // drawn by the stage views only
  SpriteTask(30, false);         // invisible
  const int32_t f = SpriteTask(5);
  // A task whose second object is of type 0 is drawn through its first.
  TASK* g = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
  TaskDisplay* gd = TASK_Display_Make(g);
  gd->sprite2 = SPR_FindFreeObject();
  SPR_CreateCallbackObject(gd->sprite2, g->index, 1, LogAndMark);
  SPR_GetObject(gd->sprite2)->type = SPR_TYPE_NONE;
  gd->sprite = SPR_FindFreeObject();
  SPR_CreateCallbackObject(gd->sprite, g->index, 0, LogAndMark);
  // A second object that exists wins over the first.
  TASK* h = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
  TaskDisplay* hd = TASK_Display_Make(h);
  hd->sprite = SPR_FindFreeObject();
  SPR_CreateCallbackObject(hd->sprite, h->index, 40, LogAndMark);
  hd->sprite2 = SPR_FindFreeObject();
  SPR_CreateCallbackObject(hd->sprite2, h->index, 15, LogAndMark);

  RP_DebugOverlay = CountOverlay;
  const uint64_t before = plat::win::headless::PresentCount();
  DD_FillRect(g_Display.renderTarget, nullptr, 0x7777);
  TASK_RunAll();
  EXPECT_EQ(g_drawn, (std::vector<int32_t>{b, hd->sprite2, a, c, f, gd->sprite}));
  EXPECT_EQ(plat::win::headless::PresentCount(), before + 1);
  EXPECT_EQ(g_overlays, 1);
  EXPECT_EQ(Frame(b, 0), 0x1234);        // drawn over the clear
  EXPECT_EQ(Frame(639, 479), 1);         // cleared to 1
  int16_t list[kSpriteListMax + 1];
  EXPECT_EQ(RP_BuildSpriteList(list), 6);
  EXPECT_EQ(list[6], -1);
}

TEST_F(RenderPassTest, AFrameWithDrawSkipDrawsAndPresentsNothing) {
  SpriteTask(10);
  RP_DebugOverlay = CountOverlay;
  DD_FillRect(g_Display.renderTarget, nullptr, 0x7777);
  const uint64_t before = plat::win::headless::PresentCount();
  for (uint8_t mask : {uint8_t{0xFF}, uint8_t{0xFB}}) {
    RunMask = mask;
    DrawSkip = 1;
    TASK_RunAll();
  }
  EXPECT_EQ(plat::win::headless::PresentCount(), before);
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(g_overlays, 0);
  EXPECT_EQ(Px(g_Display.renderTarget, 0, 0), 0x7777);  // not even cleared
  EXPECT_EQ(RP_Task->stop, 0);                           // the stop flag lasts one turn
  DrawSkip = 0;
  TASK_RunAll();
  EXPECT_EQ(plat::win::headless::PresentCount(), before + 1);
  EXPECT_EQ(g_drawn.size(), 1u);
}

TEST_F(RenderPassTest, TheCaptureHoldsOnlyTheSceneAndIsKept) {
  const int32_t sprite = SpriteTask(10);
  RP_DebugOverlay = CountOverlay;
  const uint64_t before = plat::win::headless::PresentCount();
  // No stage map: the capture stays blank.
  RP_CaptureLayer(kSceneCaptureSlot);
  ASSERT_EQ(Data()->capture, kSceneCaptureSlot);
  DDSurface* blank = SPR_GetBitmapSurface(Data()->slots[kSceneCaptureSlot].bitmap);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(Px(blank, 5, 5), 0);
  RP_FreeLayer(kSceneCaptureSlot);
  EXPECT_EQ(Data()->capture, -1);
  EXPECT_EQ(Data()->slots[kSceneCaptureSlot].bitmap, -1);

  g_StageMap.loaded = 1;
  RP_CaptureLayer(kSceneCaptureSlot);
  const int32_t id = Data()->slots[kSceneCaptureSlot].bitmap;
  DDSurface* cap = SPR_GetBitmapSurface(id);
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(Data()->slots[kSceneCaptureSlot].width, 640);
  EXPECT_EQ(Px(cap, 0, 0), 1);       // the clear
  EXPECT_EQ(Px(cap, sprite, 0), 1);  // no sprite pass
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(g_overlays, 0);          // no overlays, no present
  EXPECT_EQ(plat::win::headless::PresentCount(), before);
  // Everything is as it was: the render target and every pass's step.
  EXPECT_EQ(SPR_GetRenderTargetVar(), &g_Display.renderTarget);
  for (int s = 0; s < kRenderPasses; ++s) EXPECT_EQ(Step(s), 1) << s;

  // A second capture into the same slot keeps the first.
  const int32_t live = DD_GetSurfaceCount();
  RP_CaptureLayer(kSceneCaptureSlot);
  EXPECT_EQ(Data()->slots[kSceneCaptureSlot].bitmap, id);
  EXPECT_EQ(DD_GetSurfaceCount(), live);

  // Drawn back colour-keyed: the capture's 0 pixels let the surface show.
  DDSurface* dst = Surface(640, 480, 0x5555);
  SetPx(cap, 3, 3, 0);
  RP_DrawCaptureLayer(dst);
  EXPECT_EQ(Px(dst, 0, 0), 1);
  EXPECT_EQ(Px(dst, 3, 3), 0x5555);
}

TEST_F(RenderPassTest, ACaptureWithoutABitmapLeavesTheSlotEmpty) {
  g_StageMap.loaded = 1;
  plat::dd::headless::InjectFailure(plat::dd::headless::Op::CreateSurface, 0, 1);
  RP_CaptureLayer(kSceneCaptureSlot);
  EXPECT_EQ(Data()->slots[kSceneCaptureSlot].bitmap, -1);
  EXPECT_EQ(Data()->capture, -1);
  RP_DrawCaptureLayer(g_Display.renderTarget);  // nothing to draw
  RP_CaptureLayer(kPictureSlots);               // no such slot
  RP_CaptureLayer(-1);
}

TEST_F(RenderPassTest, PicturePassDrawsTheCurrentSlotOrClearsWhenItIsEmpty) {
  Write("Bmp\\Back.grp", fixtures::MakeSheet(640, 480, [](int x, int y) { return uint16_t(x == 7 && y == 9 ? 0 : 0x2345); }));
  ASSERT_EQ(RP_LoadLayer(8, SYS_MakePath("Bmp\\Back.grp")), 1);
  EXPECT_EQ(RP_LoadLayer(8, SYS_MakePath("Bmp\\Back.grp")), 0);  // the slot is not empty
  EXPECT_EQ(RP_LoadLayer(9, SYS_MakePath("Bmp\\Missing.grp")), 0);
  EXPECT_EQ(Data()->slots[9].bitmap, -1);
  EXPECT_EQ(Data()->slots[8].width, 640);
  TASK_Func_Change(RP_Task, 1, 2);
  RP_SetCurrentLayer(8);
  EXPECT_EQ(Data()->previous, 0);
  TASK_RunAll();
  EXPECT_EQ(Frame(0, 0), 0x2345);
  EXPECT_EQ(Frame(7, 9), 0);  // opaque: its 0 pixels are drawn too
  RP_SetCurrentLayer(3);      // empty
  TASK_RunAll();
  EXPECT_EQ(Frame(0, 0), 1);
  RP_SetCurrentLayer(99);
  TASK_RunAll();
  EXPECT_EQ(Frame(0, 0), 1);
}

TEST_F(RenderPassTest, SceneSwitchesAndHolds) {
  struct Case {
    const char* what;
    std::vector<std::pair<char, int>> calls;  // 'S' switch, 'H' hold
    int pass1, pass2;
  };
  const Case cases[] = {
      {"switched off, held and resumed", {{'S', 0}, {'H', 0}, {'H', 1}}, 0, 0},
      {"switched on, held", {{'S', 1}, {'H', 0}}, 0, 0},
      {"switched on, held and resumed", {{'S', 1}, {'H', 0}, {'H', 1}}, 1, 1},
      {"switched off", {{'S', 0}}, 0, 0},
  };
  for (const Case& c : cases) {
    for (auto [kind, arg] : c.calls) kind == 'S' ? RP_SwitchScenePasses(arg) : RP_HoldScenePasses(arg);
    EXPECT_EQ(Step(1), c.pass1) << c.what;
    EXPECT_EQ(Step(2), c.pass2) << c.what;
  }
  // With the scene off, the frame is the sprite pass over the last frame.
  RP_SwitchScenePasses(0);
  DD_FillRect(g_Display.renderTarget, nullptr, 0x7777);
  TASK_RunAll();
  EXPECT_EQ(Frame(3, 3), 0x7777);
}

TEST_F(RenderPassTest, ScanlinesEveryOtherRowFromTheBitmapsCorner) {
  const int32_t id = SPR_CreateBitmap(8, 8, 0);
  DDSurface* s = SPR_GetBitmapSurface(id);
  DRAW_Scanlines(id, 5, 5, 9, 10);  // 4 wide, 5 rows
  const uint16_t c = DD_PackColor(16, 16, 64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Px(s, x, y), (y % 2 == 0 && y < 5 && x < 4) ? c : 0) << x << "," << y;
  int32_t release = id;
  SPR_ReleaseBitmap(&release);
}

}  // namespace

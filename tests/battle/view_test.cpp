// Views: camera movement, quake, hit-stop and zoom.
#include "tests/battle/map_fixture.h"

namespace {

// Each test gets one 320 x 240 view with no margin, placed at (400, 300) on a freshly loaded map;
// the tests set and read its fields directly through v.
class ViewTest : public MapEnv {
 protected:
  void SetUp() override {
    MapEnv::SetUp();
    WriteMap("views", Spec());
    ASSERT_EQ(Map_Load("views"), 1);
    ASSERT_EQ(Map_SelectArea(0), 1);
    view = Map_CreateView(0, 0, 0, 320, 240, 0);
    // A fatal failure here ends SetUp and gtest then skips the test body, so no test runs with a
    // null view.
    ASSERT_NE(view, nullptr);
    v = Map_ViewData(view);
    Map_PlaceView(view, 400, 300);
  }
  TASK* view = nullptr;
  MapViewData* v = nullptr;
};

TEST_F(ViewTest, QuakeFadesFromTwentyToZero) {
  v->quakeAmplitude = 20;
  v->quakeDecay = 1024;
  std::vector<int32_t> seen;
  for (int i = 0; i < 13; ++i) {
    seen.push_back(v->quakeAmplitude);
    ++FrameCount;
    Map_StepQuake(view);
    // The offset has the size of the amplitude before this step's decay; its sign is left out of
    // the check.
    EXPECT_EQ(std::abs(v->quakeOffset), seen.back());
  }
  // Each step takes off a quarter, rounded down, but at least 1: 20 - 5 = 15, 15 - 3 = 12, and at
  // the end 3 - 1 = 2.
  EXPECT_EQ(seen, (std::vector<int32_t>{20, 15, 12, 9, 7, 6, 5, 4, 3, 2, 1, 0, 0}));
}

TEST_F(ViewTest, QuakeRequests) {
  Map_QuakeView(view, 10, 3);
  // Strength 3 gives amplitude 2, half rounded up, and a stop of 10 is stored as 11. The shorter
  // request that follows must not cut either value.
  EXPECT_EQ(v->quakeAmplitude, 2);
  EXPECT_EQ(v->hitStop, 11);
  Map_QuakeView(view, 4, 3);
  EXPECT_EQ(v->quakeAmplitude, 2);
  EXPECT_EQ(v->hitStop, 11);
  Map_ResetViewQuake(view);
  Map_QuakeView(view, 0, 40);
  EXPECT_EQ(v->quakeAmplitude, 20);
  Map_QuakeView(view, 0, 40);
  // A repeated strong quake adds to the running one, but only from 20 to 25, not to 40.
  EXPECT_EQ(v->quakeAmplitude, 25);
  // Points: only views whose shown area holds the point (edges included).
  Map_UpdateCameraCorner(view);
  Map_ResetViewQuake(view);
  Map_QuakeViewsAt(v->cameraLeft + 320, v->cameraTop, 0, 10);
  EXPECT_EQ(v->quakeAmplitude, 5);
  Map_ResetViewQuake(view);
  Map_QuakeViewsAt(v->cameraLeft + 321, v->cameraTop, 0, 10);
  EXPECT_EQ(v->quakeAmplitude, 0);
  // The view passed in shakes even though the point lies far outside it.
  Map_QuakeOtherViewsAt(view, -5000, -5000, 0, 10);
  EXPECT_EQ(v->quakeAmplitude, 5);
  Map_QuakeView(nullptr, 1, 1);  // nothing
}

TEST_F(ViewTest, HitStopFromFive) {
  v->hitStop = 5;
  std::vector<int> r;
  for (int i = 0; i < 6; ++i) r.push_back(Map_StepViewHitStop(view));
  // The result is 0 while three or more frames remain, then 1 and 2 for the last two, and -1 once
  // nothing is left to count.
  EXPECT_EQ(r, (std::vector<int>{0, 0, 0, 1, 2, -1}));
  v->hitStop = 2;
  EXPECT_EQ(Map_GetHitStopState(), 1);
  int mech = -1, effect = -1;
  Map_StepHitStop(&mech, &effect);
  EXPECT_EQ(mech, 0);
  EXPECT_EQ(effect, 0);
  EXPECT_EQ(Map_GetHitStopState(), 3);
  BattleClockStop = 1;
  EXPECT_EQ(Map_GetHitStopState(), 2);
  Map_StepHitStop(&mech, &effect);
  EXPECT_EQ(mech, 0);
  EXPECT_EQ(effect, 1);
  EXPECT_EQ(v->hitStop, 1);  // not counted while the map is hidden
}

TEST_F(ViewTest, ZoomClimbsToItsTargetAndReturns) {
  // A view of no margin has base zoom 256.
  ASSERT_EQ(v->baseZoomX, 256);
  // A script scale s becomes zoom 384 - s / 2, so 512 starts at 128 and 460 aims at 154; the two
  // speeds are halved to 4 and 8.
  Map_SetViewZoom(view, 512, 460, 8, 16);
  EXPECT_EQ(v->zoomX, 128);
  EXPECT_EQ(v->targetZoomX, 154);
  EXPECT_EQ(v->zoomStepX, 4);
  EXPECT_EQ(v->returnStepX, 8);
  EXPECT_EQ(v->shownWidth, 160);
  std::vector<int32_t> zooms;
  for (int i = 0; i < 30; ++i) {
    Map_StepViewZoom(view);
    zooms.push_back(v->zoomX);
    EXPECT_EQ(v->zoomY, v->zoomX);
  }
  std::vector<int32_t> want;
  for (int z = 132; z < 154; z += 4) want.push_back(z);
  // The last step is cut short to land on the target: 152 + 4 would pass 154. The way back ends
  // likewise, with 250 going to 256.
  want.push_back(154);
  for (int z = 162; z < 256; z += 8) want.push_back(z);
  while (want.size() < 30) want.push_back(256);
  EXPECT_EQ(zooms, want);
  EXPECT_EQ(v->zoomStepX, 0);
  EXPECT_EQ(v->shownWidth, 320);
}

TEST_F(ViewTest, ZoomIsHeldInRange) {
  // 768 works out to zoom 0 and is raised to 1, which keeps the shown size above zero; -100000 is
  // held at 384.
  for (int32_t value : {768, 1000, 100000, -100000}) {
    Map_SetViewZoom(view, value, value, 0, 0);
    EXPECT_GE(v->zoomX, 1) << value;
    EXPECT_LE(v->zoomX, 384) << value;
    EXPECT_GT(v->shownWidth, 0) << value;
  }
}

TEST_F(ViewTest, LayoutChangeRemakesBothBitmaps) {
  Map_SetViewLayout(view, 0, 0, 640, 304, 0);
  int32_t w = 0, h = 0;
  SPR_GetBitmapSize(view->disp->bitmap, &w, &h);
  // The view bitmap is 16 pixels larger than the view each way, while the zoom bitmap matches it
  // exactly.
  EXPECT_EQ(w, 656);
  EXPECT_EQ(h, 320);
  SPR_GetBitmapSize(v->zoomBitmap, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 304);
  EXPECT_EQ(Map_SetViewLayout(view, 0, 0, 0, 304, 0), 0);
  EXPECT_EQ(Map_GetView(8), nullptr);
  EXPECT_EQ(Map_GetView(-1), nullptr);
  EXPECT_EQ(Map_MakeView(9, 0, 0, 16, 16, 0), nullptr);
}

TEST_F(ViewTest, SpeedRampsAndJumpsWithinTheArea) {
  Map_SetViewTarget(view, 1, -999, -999, -999);
  Map_SetViewPointB(view, 700, 300);
  std::vector<int32_t> speeds;
  for (int i = 0; i < 10; ++i) {
    Map_MoveCamera(view, 0);
    speeds.push_back(v->speed);
  }
  EXPECT_EQ(speeds, (std::vector<int32_t>{18, 20, 22, 24, 26, 28, 30, 32, 32, 32}));
  Map_SetViewSpeed(view, 999, -999, -999);
  Map_SetViewPointB(view, 5000, -300);
  Map_MoveCamera(view, 0);
  // The target lies outside the area, so the camera centre stops half a view from the edges: 160
  // across and 120 down.
  EXPECT_EQ(v->cameraX, kColumns * 16 - 160);
  EXPECT_EQ(v->cameraY, 120);
}

TEST_F(ViewTest, BetweenTwoTasksLeansTowardTheSecond) {
  auto actor = [](int32_t x, int32_t y) {
    TASK* t = TASK_Make(TT_MEKA, TASK_GROUP_BATTLE, 0);
    TASK_Motion_Make(t);
    t->motion->ipos[0] = x;
    t->motion->ipos[1] = y;
    return t;
  };
  TASK* a = actor(400, 300);
  TASK* b = actor(700, 300);
  Map_SetViewTarget(view, 3, a->index, b->index, -999);
  int32_t x = 0, y = 0;
  Map_GetViewTargetPos(view, &x, &y);
  // The camera stays 80 past the first task, well short of the midpoint at 550.
  EXPECT_EQ(x, 480);
  EXPECT_EQ(y, 300);
  TASK_Del(b);
  Map_GetViewTargetPos(view, &x, &y);
  EXPECT_EQ(x, 400);
  // Asking for the position also changes the mode: it drops from 3 to 2 when the second task is
  // gone, and to 0 without the first.
  EXPECT_EQ(v->mode, 2);
  TASK_Del(a);
  Map_GetViewTargetPos(view, &x, &y);
  EXPECT_EQ(v->mode, 0);
}

}  // namespace

// The widget kit: the menu widget's slides and blink, help chips by side and
// setting, the menu title bar's slide, and traced polylines with their
// limits.
#include "screens/widgets/widgets.h"

#include <gtest/gtest.h>

#include <vector>

#include "adventure/objects/object_manager.h"
#include "adventure/services.h"
#include "screens/services.h"
#include "screens/widgets/polyline_trace.h"
#include "tests/support/message_world.h"

namespace {

// Builds each widget through the same numbered parameter block the screens' objects take, so the
// helpers below also show which slot carries what.
class WidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_.ok); }

  // Slides from (sx, sy) to (tx, ty); slots 8 and 9 hold where it goes on closing, here off the
  // left edge at the starting height.
  MenuWidget* Widget(int32_t sx, int32_t sy, int32_t tx, int32_t ty) {
    ObjectParams p;
    p[1] = 3;
    p[2] = sx, p[3] = sy;
    p[4] = tx, p[5] = ty;
    p[8] = -200, p[9] = sy;
    p[10] = 0, p[11] = 0;  // "MenuTitle.ani" frame 0: 64 x 32
    p.SetText(17, "MenuTitle.ani");
    return static_cast<MenuWidget*>(AdvAddObject(new MenuWidget, &p));
  }
  PolylineTrace* Trace(const std::vector<int32_t>& points, int32_t speed, int32_t tail,
                       ScreenObject* owner = nullptr) {
    // The parameter block carries only a pointer to the points, so they are kept in the fixture
    // rather than in the caller's temporary. The list is x, y pairs ended by -1, -1.
    points_ = points;
    ObjectParams p;
    p[8] = speed;
    p[9] = tail;
    p[10] = 0, p[11] = 0, p[12] = 255;
    p.SetPointer(22, points_.data());
    p.SetPointer(24, owner);
    return static_cast<PolylineTrace*>(AdvAddObject(NewPolylineTrace(), &p));
  }
  // The position is the pointer's, not the chip's: the chip works out its own place from it.
  HelpChip* Chip(int32_t px, int32_t py) {
    ObjectParams p;
    p[2] = px, p[3] = py;
    p.SetText(17, "Help");
    return static_cast<HelpChip*>(AdvAddObject(new HelpChip, &p));
  }

  testsupport::MessageWorld world_;
  std::vector<int32_t> points_;
};

TEST_F(WidgetsTest, MenuWidgetSlidesInEasedAndOutAgain) {
  MenuWidget* w = Widget(640, 190, 216, 190);
  ASSERT_NE(w->image, nullptr);
  EXPECT_EQ(w->image->width, 64);
  EXPECT_EQ(w->x, 640);
  std::vector<int32_t> xs;
  for (int i = 0; i < 7; ++i) {
    world_.Frame();
    xs.push_back(w->x);
  }
  // The values fit 640 - 424 * p / 36 in whole numbers with p = 15, 21, 26, 30, 33, 35, 36. The
  // first frame gives 424 * 15 / 36 = 176, so x is 464, and the steps shrink towards the target.
  EXPECT_EQ(xs, (std::vector<int32_t>{464, 393, 334, 287, 252, 228, 216}));
  EXPECT_EQ(w->state, 1);
  EXPECT_EQ(w->progress, 36);
  EXPECT_TRUE(w->HitTestRect(216, 190));
  // The image is 64 wide, so 216 + 64 = 280 is the first column outside.
  EXPECT_FALSE(w->HitTestRect(280, 190));

  w->BeginClose();
  std::vector<int32_t> progress;
  for (int i = 0; i < 12; ++i) {
    world_.Frame();
    progress.push_back(w->progress);
  }
  // Closing counts down from 66 by 11, 10, 9 and so on to 0. The widget reaches its exit place and
  // is marked dead by the frame that gets to 0.
  EXPECT_EQ(progress, (std::vector<int32_t>{66, 55, 45, 36, 28, 21, 15, 10, 6, 3, 1, 0}));
  EXPECT_EQ(w->x, -200);
  EXPECT_EQ(w->dead, 1);
}

TEST_F(WidgetsTest, BlinkGoesWhiteAndSettlesAtHalfInEightFrames) {
  MenuWidget* w = Widget(100, 100, 100, 100);
  for (int i = 0; i < 7; ++i) world_.Frame();
  world_.Draw();
  const uint16_t plain = world_.Pixel(110, 110);
  w->StartBlink();
  // Drawn without a frame in between, so this shows the blink at its very start, when it is nearly
  // white.
  world_.Draw();
  int32_t r = 0, g = 0, b = 0, pr = 0, pg = 0, pb = 0;
  testsupport::MessageWorld::Channels(world_.Pixel(110, 110), r, g, b);
  EXPECT_GE(r, 240);
  EXPECT_GE(g, 240);
  EXPECT_GE(b, 240);
  std::vector<int32_t> counter;
  // Eight frames add 8, 7, ... 1 and give 36; the ninth shows that the counter then holds.
  for (int i = 0; i < 9; ++i) {
    world_.Frame();
    counter.push_back(w->blinkCounter);
  }
  EXPECT_EQ(counter, (std::vector<int32_t>{8, 15, 21, 26, 30, 33, 35, 36, 36}));
  world_.Draw();
  // Brighten at 128 (halfway to white), the white band faded out: the same
  // as the image alone at that level.
  const uint16_t settled = world_.Pixel(110, 110);
  AdvRenderTarget->Clear();
  w->image->Draw(AdvRenderTarget, w->x, w->y, kDrawBrighten, 128);
  EXPECT_EQ(settled, world_.Pixel(110, 110));
  testsupport::MessageWorld::Channels(settled, r, g, b);
  testsupport::MessageWorld::Channels(plain, pr, pg, pb);
  EXPECT_GT(r, pr + 60);
  EXPECT_LT(r, 200);
  w->StopBlink();
  world_.Draw();
  // StopBlink acts at once: no frame has run since the call.
  EXPECT_EQ(world_.Pixel(110, 110), plain);
}

TEST_F(WidgetsTest, HelpChipsOpenTowardTheCentreAndOnlyWhenSwitchedOn) {
  g_SystemBlock.HelpChips = 1;
  HelpChip* right = Chip(100, 100);
  // The chip sits 16 pixels from the pointer. At 100 it opens to the right; at 400 it opens to the
  // left and must also clear its own width, 4 letters of 6 pixels, giving 360.
  EXPECT_EQ(right->x, 116);  // to the right of the pointer
  EXPECT_EQ(right->textWidth, 4 * 6);
  HelpChip* left = Chip(400, 300);
  EXPECT_EQ(left->x, 400 - 16 - 24);
  EXPECT_EQ(left->y, 284 + (6 - 12) * 2);
  ASSERT_NE(left->trace, nullptr);
  const auto* trace = static_cast<const PolylineTrace*>(left->trace);
  EXPECT_EQ(trace->points.front().x, 400);
  // The line runs from the pointer to the chip's left edge, 360.
  EXPECT_EQ(trace->points.back().x, 360);
  for (int i = 0; i < 8; ++i) world_.Frame();
  EXPECT_EQ(left->state, 1);
  left->BeginClose();
  // The chip lets go of its line as soon as closing begins, although it needs eight frames itself.
  EXPECT_EQ(left->trace, nullptr);
  int frames = 0;
  while (left->dead == 0 && frames < 20) {
    world_.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 8);

  g_SystemBlock.HelpChips = 0;
  HelpChip* off = Chip(100, 100);
  // Switched off, the chip is still a valid object without text or line. Drawing it must cope with
  // that, and closing marks it dead without a single frame.
  EXPECT_EQ(off->state, 3);
  EXPECT_EQ(off->trace, nullptr);
  EXPECT_EQ(off->text, nullptr);
  world_.Draw();
  off->BeginClose();
  EXPECT_EQ(off->dead, 1);
}

TEST_F(WidgetsTest, MenuTitleBarSlidesUpIntoPlace) {
  ObjectParams p;
  p[1] = 1;
  ScreenObject* bar = AdvAddObject(new MenuTitleBar, &p);
  ASSERT_NE(bar->ani, nullptr);
  for (int i = 0; i < 8; ++i) world_.Frame();
  EXPECT_EQ(bar->state, 1);
  EXPECT_EQ(bar->progress, 0);
  world_.Draw();
  EXPECT_NE(world_.Pixel(10, 10), 0);  // caption 1 at y 0
  bar->BeginClose();
  for (int i = 0; i < 8; ++i) world_.Frame();
  EXPECT_EQ(bar->dead, 1);
  // One frame more than the closing takes, so that the dead bar is removed and its animation
  // leaves the bank.
  world_.Frame();
  EXPECT_EQ(AdvAniBank->Count(), 0u);
}

TEST_F(WidgetsTest, PolylineLightsItsHeadAndErasesFromTheStart) {
  PolylineTrace* t = Trace({0, 96, 639, 96, -1, -1}, 8, 8);
  // Both ends count: x from 0 to 639 is 640 points.
  EXPECT_EQ(t->PointCount(), 640);
  world_.Frame();
  EXPECT_EQ(t->LitCount(), 0);
  world_.Frame();
  EXPECT_EQ(t->LitCount(), 142);
  for (int i = 0; i < 8; ++i) world_.Frame();
  EXPECT_EQ(t->LitCount(), 640);
  world_.Draw();
  EXPECT_EQ(world_.Pixel(0, 96), PackPixel(g_PixelFormat, 0, 0, 255));  // the line's colour at the end of the trail
  t->BeginClose();
  world_.Frame();
  world_.Frame();
  EXPECT_LT(t->LitCount(), 640);
  // The last point is still lit while the count has dropped, so erasing began at the start of the
  // line.
  EXPECT_GE(t->points.back().age, 0);
  for (int i = 0; i < 5; ++i) world_.Frame();
  EXPECT_EQ(t->dead, 0);
  world_.Frame();  // the eighth erasing step
  EXPECT_EQ(t->dead, 1);
}

TEST_F(WidgetsTest, PolylineLimits) {
  // Speed 0 and tail 0 no longer divide by zero.
  PolylineTrace* still = Trace({0, 0, 10, 0, -1, -1}, 0, 0);
  for (int i = 0; i < 3; ++i) world_.Frame();
  world_.Draw();
  // A still line is fully lit: x from 0 to 10 is 11 points.
  EXPECT_EQ(still->LitCount(), 11);
  // More than 4000 points and a tail above 15 are refused.
  PolylineTrace* longer = Trace({0, 0, 3000, 0, 3000, 3000, -1, -1}, 8, 40);
  EXPECT_EQ(longer->PointCount(), PolylineTrace::kMaxPoints);
  EXPECT_EQ(longer->tail, PolylineTrace::kMaxTail);
  for (int i = 0; i < 10; ++i) world_.Frame();
  world_.Draw();
  // An owner moves the line with it.
  ScreenObject* owner = AdvAddObject(new ScreenObject, nullptr);
  owner->x = 5;
  owner->y = 7;
  Trace({0, 0, 0, 3, -1, -1}, 1, 1, owner);
  world_.Frame();
  world_.Frame();
  world_.Draw();
  // The line's first point is (0, 0), so it shows up at the owner's own position.
  EXPECT_NE(world_.Pixel(5, 7), 0);
}

}  // namespace

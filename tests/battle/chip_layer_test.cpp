// The chip ring: scroll steps, and the picture it shows after any sequence of
// scrolls against the map itself (chips and baked static objects).
#include <random>

#include "tests/battle/map_fixture.h"

namespace {

// Loads a small generated map, scrolls and places views over it, and checks the ring's picture
// pixel by pixel. SetUp writes the sprite set, its sheet and the map before loading them, and
// keeps a copy of the object list. MapPixel works out each expected colour from that copy and the
// chip table alone, so ExpectShowsMap compares the ring with a result that owes nothing to the
// drawing code. The scroll tests read the step trace as well, and one test looks at the object
// tasks instead of the picture.
constexpr uint16_t kObjectColour = 0x7BEF;

class ChipLayerTest : public MapEnv {
 protected:
  void SetUp() override {
    MapEnv::SetUp();
    // Object set: kind 1 a static 40 x 24 picture, kind 2 animated.
    fixtures::SprSpec set;
    set.names = {"obj"};
    set.patterns.push_back(fixtures::OnePart(RECT{-20, -24, 20, 0}, RECT{0, 0, 40, 24}));
    set.patterns.push_back(fixtures::OnePart(RECT{-8, -8, 8, 8}, RECT{0, 0, 16, 16}));
    set.anims[1] = {{0, 10}};
    set.anims[2] = {{0, 10}, {1, 10}};
    Write("Bmp\\Map\\obj.spr", fixtures::MakeSpr(set));
    Write("Bmp\\Map\\obj.grp", fixtures::MakeSheet(64, 32, [](int x, int) { return x < 4 ? uint16_t{0} : kObjectColour; }));
    fixtures::MapSpec s = Spec();
    s.objectSet = "Bmp\\Map\\obj.spr";
    // The strides scatter the 60 objects over x 30..989 and y 30..749: i = 10 gives 970 % 960 + 30
    // = 40 and 610 + 30 = 640. They share one colour, so MapPixel need not know which of two
    // overlapping objects is drawn last.
    for (int i = 0; i < 60; ++i) s.objects.push_back({1, 30 + (i * 97) % 960, 30 + (i * 61) % 720});
    s.objects.push_back({2, 300, 300});
    WriteMap("ring", s);
    ASSERT_EQ(Map_Load("ring"), 1);
    ASSERT_EQ(Map_SelectArea(0), 1);
    for (const fixtures::MapObjectEntry& e : s.objects) objects.push_back(e);
  }

  // The map's own pixel: a static object's part over the chip.
  uint16_t MapPixel(int32_t x, int32_t y) const {
    uint16_t px = fixtures::ChipColour(ChipOf(x >> 4, y >> 4));
    // Outside the map the expected colour is 0, whatever the chip lookup above returned.
    if (x < 0 || y < 0 || x >= kColumns * 16 || y >= kRows * 16) px = 0;
    for (const fixtures::MapObjectEntry& e : objects)
      if (e.kind == 1 && x >= e.x - 20 && x < e.x + 20 && y >= e.y - 24 && y < e.y && x - (e.x - 20) >= 4)
        px = kObjectColour;
    return px;
  }
  // What the ring shows, against the map at the view's origin.
  void ExpectShowsMap(TASK* view, const char* when) {
    MapViewData* v = Map_ViewData(view);
    // The 0xFFFF fill makes a pixel that the ring leaves undrawn differ from the expected map
    // colour.
    DDSurface* out = Surface(v->ringWidth, v->ringHeight, 0xFFFF);
    Map_DrawRing(view, out, 0, 0, 0);
    const std::vector<uint16_t> got = Pixels(out);
    int bad = 0;
    for (int y = 0; y < v->ringHeight && bad < 5; ++y)
      for (int x = 0; x < v->ringWidth && bad < 5; ++x) {
        const uint16_t want = MapPixel(v->originX + x, v->originY + y);
        if (got[static_cast<size_t>(y * v->ringWidth + x)] != want) {
          ADD_FAILURE() << when << ": pixel " << x << "," << y << " of origin " << v->originX << "," << v->originY << " got " << got[static_cast<size_t>(y * v->ringWidth + x)] << " want " << want;
          ++bad;
        }
      }
  }
  std::vector<fixtures::MapObjectEntry> objects;
};

TEST_F(ChipLayerTest, ScrollStepsOfFifteenPixels) {
  TASK* view = Map_CreateView(0, 0, 0, 320, 240, 0);
  Map_PlaceView(view, 400, 300);
  Map_ScrollRing(view, 40, 0);
  // The reference is bound once and read again after later scrolls, so it must keep showing the
  // latest trace.
  const MapScrollTrace& t = Map_LastScrollTrace();
  ASSERT_EQ(t.steps, 3);
  EXPECT_EQ(t.stepX[0], 15);
  EXPECT_EQ(t.stepX[1], 15);
  EXPECT_EQ(t.stepX[2], 10);
  Map_PlaceView(view, 408, 300);  // origin x 248, 8 into its chip
  // From 248 the steps reach 263 and then 264. Only the first crosses a chip edge, at 256, hence
  // one new column.
  Map_ScrollRing(view, 16, 0);
  ASSERT_EQ(t.steps, 2);
  EXPECT_EQ(t.stepX[0], 15);
  EXPECT_EQ(t.stepX[1], 1);
  EXPECT_EQ(t.columnsDrawn, 1);
  EXPECT_EQ(t.rowsDrawn, 0);
  // Each axis is cut to 15 a step on its own: y goes -15, -15, -1, while x is used up by the first
  // step and then stays 0.
  Map_ScrollRing(view, -7, -31);
  ASSERT_EQ(t.steps, 3);
  EXPECT_EQ(t.stepY[0], -15);
  EXPECT_EQ(t.stepY[2], -1);
  EXPECT_EQ(t.stepX[0], -7);
  EXPECT_EQ(t.stepX[1], 0);
}

TEST_F(ChipLayerTest, PlacedAtTheBottomRightCorner) {
  TASK* view = Map_CreateView(0, 0, 0, 320, 240, 0);
  Map_PlaceView(view, 100000, 100000);
  MapViewData* v = Map_ViewData(view);
  EXPECT_EQ(v->originX, kColumns * 16 - 320);
  EXPECT_EQ(v->originY, kRows * 16 - 240);
  ExpectShowsMap(view, "corner");
}

TEST_F(ChipLayerTest, AfterAnySequenceOfScrollsTheRingShowsTheMap) {
  TASK* view = Map_CreateView(0, 0, 0, 320, 240, 0);
  TASK* fresh = Map_CreateView(1, 0, 0, 320, 240, 0);
  Map_PlaceView(view, 500, 380);
  ExpectShowsMap(view, "placed");
  std::mt19937 rng(7);
  MapViewData* v = Map_ViewData(view);
  for (int i = 0; i < 120; ++i) {
    int32_t dx = static_cast<int32_t>(rng() % 81) - 40, dy = static_cast<int32_t>(rng() % 81) - 40;
    if (i % 17 == 0) dx = 400;  // beyond the ring: redrawn whole
    // Keep the held region inside the map.
    dx = std::clamp(v->originX + dx, 0, kColumns * 16 - 336) - v->originX;
    // 336 and 256 are the view's 320 and 240 plus one 16 pixel chip.
    dy = std::clamp(v->originY + dy, 0, kRows * 16 - 256) - v->originY;
    Map_ScrollRing(view, dx, dy);
    if (i % 10 == 9) {
      ExpectShowsMap(view, "scrolled");
      // The same as a view placed there at once.
      Map_PlaceView(fresh, v->originX + 160, v->originY + 120);
      // Only the view's 320 x 240 is compared here. Adding half of it to the origin, 160 and 120,
      // placed the second view on the same origin.
      DDSurface* a = Surface(320, 240, 0);
      DDSurface* b = Surface(320, 240, 0);
      Map_DrawRing(view, a, 0, 0, 0);
      Map_DrawRing(fresh, b, 0, 0, 0);
      EXPECT_EQ(Pixels(a), Pixels(b)) << "step " << i;
    }
    if (HasFailure()) break;
  }
}

TEST_F(ChipLayerTest, AnimatedObjectsAreNotBakedAndStaticOnesHaveNoSprite) {
  int animated = 0, baked = 0;
  for (int i = 0; i < g_StageMap.objectCount; ++i) {
    TASK* t = TASK_Get(g_StageMap.objectTasks[i]);
    MapObjectData* d = DOOR_Data(t);
    ASSERT_NE(d, nullptr);
    if (d->animated) {
      ++animated;
      ASSERT_NE(t->disp, nullptr);
      EXPECT_EQ(SPR_GetObject(t->disp->sprite)->priority, 128);
    } else {
      ++baked;
      // A baked object must have no display entry, or it would be drawn a second time over the
      // ring.
      EXPECT_EQ(t->disp, nullptr);
      EXPECT_NE(DOOR_StaticPattern(d), nullptr);
    }
  }
  EXPECT_EQ(animated, 1);
  EXPECT_EQ(baked, 60);
  const SpriteSet& set = SPR_Sets[g_StageMap.objectSet];
  EXPECT_EQ(set.header.bitmapCount, 1);
  EXPECT_NE(SPR_GetBitmapSurface(set.header.bitmaps[0]), nullptr);
}

}  // namespace

namespace {
TEST_F(ChipLayerTest, FullScreenViewFollowingAPoint) {
  TASK* view = Map_CreateView(0, 0, 0, 640, 480, 0);
  Map_PlaceView(view, 320, 240);
  Map_SetViewTarget(view, 1, -999, -999, -999);
  Map_SetViewPointB(view, 1000, 700);
  Map_SetViewSpeed(view, 24, -999, -999);
  for (int i = 0; i < 30 && !HasFailure(); ++i) {
    // Comparing after each step shows a fault at the step where it first appears.
    Map_ViewStep(view, 1);
    ExpectShowsMap(view, "following");
  }
}
}  // namespace

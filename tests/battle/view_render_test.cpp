// Headless frames of the stage views: a two-view layout with a backdrop,
// chips, sorted sprites, a shadow and a foreground map object; the hidden
// map; frames that are skipped run the same camera as drawn ones.
#include <algorithm>

#include "adventure/services.h"
#include "tests/battle/map_fixture.h"

namespace {

constexpr uint16_t kBack = 0x1082, kActA = 0x5A5A, kActB = 0x2D2D, kObject = 0x7BEF;

class ViewRenderTest : public MapEnv {
 protected:
  void SetUp() override {
    MapEnv::SetUp();
    Write("Bmp\\Map\\back.grp", fixtures::MakeSheet(640, 480, [](int, int) { return kBack; }));
    fixtures::SprSpec obj;
    obj.names = {"obj"};
    obj.patterns.push_back(fixtures::OnePart(RECT{-20, -24, 20, 0}, RECT{0, 0, 40, 24}));
    obj.anims[1] = {{0, 10}};
    Write("Bmp\\Map\\obj.spr", fixtures::MakeSpr(obj));
    Write("Bmp\\Map\\obj.grp", fixtures::MakeSheet(64, 32, [](int, int) { return kObject; }));
    fixtures::SprSpec act;
    act.names = {"act"};
    act.patterns.push_back(fixtures::OnePart(RECT{-8, -16, 8, 0}, RECT{0, 0, 16, 16}));
    act.patterns.push_back(fixtures::OnePart(RECT{-8, -16, 8, 0}, RECT{16, 0, 32, 16}));
    Write("Bmp\\Map\\act.spr", fixtures::MakeSpr(act));
    Write("Bmp\\Map\\act.grp", fixtures::MakeSheet(32, 16, [](int x, int) { return x < 16 ? kActA : kActB; }));

    fixtures::MapSpec s = Spec();
    s.objectSet = "Bmp\\Map\\obj.spr";
    s.backgrounds[0] = "Bmp\\Map\\back.bmp";
    // Transparent cells at columns 10..13, rows 5..6; a backdrop window over
    // the left half of them.
    for (int y = 5; y <= 6; ++y)
      for (int x = 10; x <= 13; ++x) s.chips[static_cast<size_t>(y * kColumns + x)] = kTransparentChip;
    s.backdrops[0] = RECT{160, 80, 192, 112};
    s.objects = {{1, 400, 330}, {1, 600, 300}};
    WriteMap("render", s);
    ASSERT_EQ(Map_Load("render"), 1);
    ASSERT_EQ(Map_SelectArea(0), 1);
    actSet = SPR_FindFreeSet();
    ASSERT_EQ(SPR_LoadSet(actSet, SYS_MakePath("Bmp\\Map\\act.spr"), 0), 1);
    g_SystemBlock.MapTransparency = 0;
  }
  void TearDown() override {
    for (int32_t i = TASK_DATA.activeHead; i >= 0;) {
      TASK* t = TASK_DATA.rec[i];
      i = t->type == TT_PARTS ? TASK_Del(t) : t->next;
    }
    SPR_FreeSet(actSet);
    MapEnv::TearDown();
  }
  // An actor of priority 128 at a map position.
  TASK* Actor(int32_t x, int32_t y, int32_t z, int pattern, int shadow = 0) {
    TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_BATTLE, 0);
    TaskDisplay* d = TASK_Display_Make(t);
    d->sprite = SPR_FindFreeObject();
    EXPECT_EQ(SPR_CreatePatternObject(d->sprite, t->index, 128, x, y, actSet, pattern), 1);
    SPR_GetObject(d->sprite)->z = z;
    d->word = shadow;
    return t;
  }
  static uint16_t Frame(int x, int y) {
    const auto& f = plat::win::headless::Frames().back();
    return f.pixels[static_cast<size_t>(y) * f.width + x];
  }
  static uint16_t Chip(int mx, int my) { return fixtures::ChipColour(ChipOf(mx >> 4, my >> 4)); }
  int actSet = -1;
};

TEST_F(ViewRenderTest, TwoViewFrame) {
  // View 0: the top half, camera left-top at (0, 0). View 1: the bottom half,
  // camera left-top at (320, 200).
  TASK* v0 = Map_CreateView(0, 0, 0, 640, 240, 0);
  TASK* v1 = Map_CreateView(1, 0, 240, 640, 240, 0);
  ASSERT_TRUE(v0 && v1);
  Map_PlaceView(v0, 320, 120);
  Map_PlaceView(v1, 640, 320);
  // B is listed first but lies lower: A is drawn first, B over it.
  Actor(420, 305, 0, 1);
  Actor(420, 300, 0, 0);
  TASK* c = Actor(500, 280, 40, 0, 2);  // shadow at y 280, sprite 40 above
  Actor(400, 320, 0, 0);  // in front of it the object at y 330 is redrawn
  Actor(600, 310, 0, 0);  // stands in front of the object at y 300
  (void)c;
  TASK_Func_Change(RP_Task, 1, 2);  // pass 1 draws the current picture
  TASK_RunAll();
  ASSERT_FALSE(plat::win::headless::Frames().empty());
  // View 0: chips, the transparent cells with the pass-1 picture and the
  // backdrop window, which has no parallax offset at the map's top-left.
  EXPECT_EQ(Frame(5, 5), Chip(5, 5));
  EXPECT_EQ(Frame(600, 200), Chip(600, 200));
  EXPECT_EQ(Frame(170, 90), kBack);
  EXPECT_EQ(Frame(200, 100), kBack);
  // View 1: map (320 + x, 200 + y - 240).
  auto at = [](int mx, int my) { return std::pair<int, int>{mx - 320, my - 200 + 240}; };
  auto [cx, cy] = at(700, 430);
  EXPECT_EQ(Frame(cx, cy), Chip(700, 430));
  auto [ax, ay] = at(420, 298);  // A and B overlap: B on top
  EXPECT_EQ(Frame(ax, ay), kActB);
  auto [a2x, a2y] = at(420, 286);  // only A (B ends at 289)
  EXPECT_EQ(Frame(a2x, a2y), kActA) << "B covers 289..304, A 284..299";
  auto [sx, sy] = at(500, 275);  // shadow over the chip
  EXPECT_EQ(Frame(sx, sy), static_cast<uint16_t>((Chip(500, 275) & 0xF7DE) >> 1));
  auto [px, py] = at(500, 235);  // the sprite itself, 40 above its ground
  EXPECT_EQ(Frame(px, py), kActA);
  auto [fx, fy] = at(400, 318);  // the object (y 330) in front of the actor (y 320)
  EXPECT_EQ(Frame(fx, fy), kObject);
  auto [bx, by] = at(600, 298);  // the actor (y 310) in front of the object (y 300)
  EXPECT_EQ(Frame(bx, by), kActA);
  auto [ox, oy] = at(612, 290);  // the object beside the actor
  EXPECT_EQ(Frame(ox, oy), kObject);
}

TEST_F(ViewRenderTest, HiddenMapFillsEachViewOnlyAndKeepsSprites) {
  TASK* v0 = Map_CreateView(0, 0, 0, 640, 240, 0);
  TASK* v1 = Map_CreateView(1, 0, 240, 640, 240, 0);
  Map_PlaceView(v0, 320, 120);
  Map_PlaceView(v1, 320, 360);
  Actor(320, 100, 0, 0);  // in view 0 only
  BattleClockStop = 1;
  TASK_RunAll();
  EXPECT_EQ(Frame(10, 10), 1);
  EXPECT_EQ(Frame(10, 400), 1);
  EXPECT_EQ(Frame(320, 95), kActA) << "view 1 must not erase view 0";
  EXPECT_EQ(Frame(400, 290), 1) << "no map object while hidden";
}

TEST_F(ViewRenderTest, ZoomedViewIsDrawnThroughItsZoomBitmap) {
  TASK* v0 = Map_CreateView(0, 0, 0, 640, 480, 0);
  Map_PlaceView(v0, 320, 240);
  MapViewData* v = Map_ViewData(v0);
  Map_SetViewZoom(v0, 512, 512, 0, 0);  // twice as large, held
  TASK_RunAll();
  // Shown: 320 x 240 of the map around (320, 240): map (160, 120) at (0, 0).
  EXPECT_EQ(v->cameraLeft, 160);
  EXPECT_EQ(Frame(2, 2), Chip(161, 121));
  EXPECT_EQ(Frame(639, 479), Chip(479, 359));
}

TEST_F(ViewRenderTest, ViewWithAMarginZoomsOutNoFurtherThanItsRing) {
  TASK* view = Map_CreateView(0, 0, 0, 320, 240, 32);
  MapViewData* v = Map_ViewData(view);
  EXPECT_EQ(v->baseZoomX, 256 * 320 / 352);
  Map_PlaceView(view, 0, 0);
  Map_SetViewZoom(view, 0, 0, 0, 0);  // as far out as the script scale goes
  EXPECT_LE(v->shownWidth, v->ringWidth);
  EXPECT_LE(v->shownHeight, v->ringHeight);
  for (int i = 0; i < 3; ++i) TASK_RunAll();
  Map_PlaceView(view, 5000, 5000);
  TASK_RunAll();
  EXPECT_EQ(Frame(0, 0), Chip(v->cameraLeft, v->cameraTop));
}

// The camera, zoom and hit flash run the same whether frames are drawn.
TEST_F(ViewRenderTest, SkippedFramesRunTheSameCamera) {
  struct State {
    int32_t left, top, zoom, x, y;
    bool operator==(const State&) const = default;
  };
  auto run = [&](bool skipOdd) {
    TASK* view = Map_CreateView(0, 0, 0, 640, 480, 0);
    Map_PlaceView(view, 320, 240);
    Map_SetViewTarget(view, 1, -999, -999, -999);
    Map_SetViewPointB(view, 700, 500);
    Map_SetViewZoom(view, 400, 300, 6, 10);
    std::vector<State> out;
    for (int i = 0; i < 40; ++i) {
      DrawSkip = (skipOdd && i % 2) ? 1 : 0;
      TASK_RunAll();
      const MapViewData* v = Map_ViewData(view);
      out.push_back({v->cameraLeft, v->cameraTop, v->zoomX, v->cameraX, v->cameraY});
    }
    DrawSkip = 0;
    TASK_Del(view);
    return out;
  };
  const std::vector<State> drawn = run(false);
  const std::vector<State> skipped = run(true);
  EXPECT_TRUE(drawn == skipped);
  EXPECT_NE(drawn.front().zoom, drawn.back().zoom);
}

// A hit's tint lasts one frame, up to four while a hit-stop runs, and is
// counted once a frame however many views draw the mech.
TEST_F(ViewRenderTest, HitFlashCountsFramesNotViews) {
  Map_PlaceView(Map_CreateView(0, 0, 0, 640, 240, 0), 320, 120);
  Map_PlaceView(Map_CreateView(1, 0, 240, 640, 240, 0), 320, 120);
  TASK* mech = TASK_Make(TT_MEKA, TASK_GROUP_BATTLE, 0);
  TaskDisplay* d = TASK_Display_Make(mech);
  TASK_Battle_Make(mech);
  d->sprite = SPR_FindFreeObject();
  SPR_CreatePatternObject(d->sprite, mech->index, 128, 320, 120, actSet, 0);
  uint8_t* raw = mech->battle->raw;
  raw[kBattleStatus] = 3;  // a hit landed
  Map_StepViewZooms();     // a skipped frame counts as well
  EXPECT_EQ(raw[kBattleStatus], 0xFF);
  EXPECT_EQ(raw[kBattleStatus + 1], 1);
  TASK_RunAll();  // drawn under two views: one frame
  EXPECT_EQ(raw[kBattleStatus + 1], 0) << "cleared on the next frame";
  raw[kBattleStatus] = 3;
  Map_ViewData(Map_GetView(0))->hitStop = 50;
  std::vector<int> counts;
  for (int i = 0; i < 5; ++i) {
    Map_StepViewZooms();
    counts.push_back(raw[kBattleStatus + 1]);
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 0, 1}));
  TASK_Del(mech);
}

TEST_F(ViewRenderTest, DisplayListOrder) {
  TASK* v0 = Map_CreateView(0, 0, 0, 640, 480, 0);
  (void)v0;
  TASK* a = Actor(100, 50, 0, 0);
  TASK* b = Actor(100, 50, 0, 0);  // same y: task-list order
  TASK* p200 = Actor(0, 0, 0, 0);
  SPR_GetObject(p200->disp->sprite)->priority = 200;
  TASK* p150 = Actor(0, 0, 0, 0);
  SPR_GetObject(p150->disp->sprite)->priority = 150;
  int16_t list[kSpriteListMax + 1];
  Map_BuildDisplayList(list);
  std::vector<int32_t> order;
  for (int16_t* e = list; *e >= 0; ++e) order.push_back(*e);
  auto pos = [&](TASK* t) { return std::find(order.begin(), order.end(), t->disp->sprite) - order.begin(); };
  EXPECT_LT(pos(a), pos(b));
  EXPECT_LT(pos(p200), pos(p150));
  EXPECT_LT(pos(p200), pos(a));
}

// The display list equals the one object-by-object insertion gives, for
// crowds mixing priority-128 objects (many on the same y, some above and
// below the others of priority above 128) with objects of higher priorities,
// hidden ones, and task orders changed by freed and made tasks.
TEST_F(ViewRenderTest, DisplayListMatchesInsertionOrder) {
  struct Mix {
    int count;
    int abovePerMille;  // share of objects above 128
    int ySpread;
  };
  const Mix mixes[] = {{40, 0, 8}, {300, 20, 40}, {600, 150, 400}, {200, 600, 16}, {1500, 3, 1200}};
  uint32_t seed = 12345;
  auto next = [&](uint32_t m) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % m;
  };
  for (const Mix& mix : mixes) {
    std::vector<TASK*> tasks;
    for (int round = 0; round < 3; ++round) {
      // Free a part and make new ones: new tasks take freed records, so the
      // task-list order is not the order of making.
      for (size_t i = 0; i < tasks.size(); ++i)
        if (next(4) == 0) {
          TASK_Del(tasks[i]);
          tasks[i] = nullptr;
        }
      std::erase(tasks, nullptr);
      while (static_cast<int>(tasks.size()) < mix.count) {
        const int32_t y = static_cast<int32_t>(next(static_cast<uint32_t>(mix.ySpread))) - mix.ySpread / 4;
        TASK* t = Actor(0, y, 0, 0);
        SpriteObject* o = SPR_GetObject(t->disp->sprite);
        if (static_cast<int>(next(1000)) < mix.abovePerMille) o->priority = static_cast<int16_t>(129 + next(4) * 40);
        if (next(50) == 0) o->visible = 0;
        tasks.push_back(t);
      }
      int16_t fast[kSpriteListMax + 1], slow[kSpriteListMax + 1];
      const int32_t n = Map_BuildDisplayList(fast);
      ASSERT_EQ(Map_BuildDisplayList_Insertion(slow), n);
      ASSERT_TRUE(std::equal(fast, fast + n + 1, slow)) << mix.count << " objects, round " << round;
    }
    for (TASK* t : tasks) TASK_Del(t);
  }
}

}  // namespace

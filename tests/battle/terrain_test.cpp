// Terrain queries against a grid with known solid cells.
#include "tests/battle/map_fixture.h"

namespace {

class TerrainTest : public MapEnv {
 protected:
  void SetUp() override {
    MapEnv::SetUp();
    // Solid: the border, a column at x = 20 (rows 10..20), a cell at (40, 30).
    std::vector<std::pair<int, int>> solid;
    for (int y = 10; y <= 20; ++y) solid.push_back({20, y});
    solid.push_back({40, 30});
    WriteMap("terrain", Spec(solid));
    ASSERT_EQ(Map_Load("terrain"), 1);
    ASSERT_EQ(Map_SelectArea(0), 1);
  }
  // An actor with a terrain body box at a position.
  TASK* Actor(int32_t x, int32_t y, int32_t w, int32_t h) {
    TASK* t = TASK_Make(TT_MEKA, TASK_GROUP_BATTLE, 0);
    TASK_Motion_Make(t);
    TASK_Display_Make(t);
    t->motion->ipos[0] = x;
    t->motion->ipos[1] = y;
    t->motion->pos[0] = x << 16;
    t->motion->pos[1] = y << 16;
    int32_t* b = t->disp->boxes[kBodyBoxTerrain];
    b[0] = 0, b[1] = 0, b[2] = w, b[3] = h;
    return t;
  }
  static MotionVector Heading(int degrees) {
    MotionVector v{};
    v.comp[VEC_DIR].current = degrees << 8;
    return v;
  }
};

TEST_F(TerrainTest, AttributesAtPoints) {
  struct Case {
    int32_t x, y, a, b;
  };
  const int32_t w = kColumns * 16, h = kRows * 16;
  for (const Case& c : std::vector<Case>{{15, 15, 1, 0},
                                         {16, 16, 0, 1},
                                         {20 * 16 + 3, 12 * 16, 1, 0},
                                         {w - 1, h - 1, 1, (kColumns - 1) % 5},
                                         {w, 0, -1, -1},
                                         {-1, 0, -1, -1},
                                         {0, h, -1, -1},
                                         {0, -1, -1, -1}}) {
    EXPECT_EQ(Map_GetAttrA(c.x, c.y), c.a) << c.x << "," << c.y;
    EXPECT_EQ(Map_GetAttrB(c.x, c.y), c.b) << c.x << "," << c.y;
  }
}

TEST_F(TerrainTest, SelectingAreas) {
  EXPECT_EQ(Map_SelectArea(2), 1);
  EXPECT_EQ(g_StageMap.areaLeft, 4);
  EXPECT_EQ(g_StageMap.areaBottom, 37);
  EXPECT_EQ(Map_SelectArea(8), 0);
  EXPECT_EQ(Map_SelectArea(-1), 0);
  EXPECT_EQ(Map_SelectArea(1), 0);  // zero width
  EXPECT_EQ(Map_SelectArea(3), 0);  // all zero
  EXPECT_EQ(g_StageMap.areaIndex, 2);
}

TEST_F(TerrainTest, Lines) {
  struct Case {
    int32_t x0, y0, x1, y1, clear;
  };
  const int32_t right = kColumns * 16;
  for (const Case& c : std::vector<Case>{
           {100, 200, 100, 200, 1},          // one cell
           {40 * 16 + 5, 30 * 16 + 5, 40 * 16 + 9, 30 * 16 + 1, 0},  // one solid cell
           {100, 15 * 16, 600, 15 * 16, 0},  // across the column, rightward
           {600, 15 * 16, 100, 15 * 16, 0},  // and leftward
           {100, 8 * 16, 600, 8 * 16, 1},    // above it
           {100, 22 * 16, 600, 22 * 16, 1},  // below it
           {19 * 16, 100, 19 * 16, 400, 1},  // beside it, steep
           {21 * 16, 400, 21 * 16, 100, 1},  // on the other side, upward
           {300, 100, 340, 400, 0},          // steep through it
           {100, 100, right, 100, 0},        // an end on the area's right edge
           {100, 100, right - 1, 100, 0},    // into the border
           {-1, 100, 50, 100, 0},            // outside the area
       }) {
    EXPECT_EQ(Map_CheckLine(c.x0, c.y0, c.x1, c.y1, 0), c.clear)
        << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
  EXPECT_EQ(Map_CheckLine(100, 15 * 16, 600, 15 * 16, 1), 1);  // bit 1 is set nowhere
}

TEST_F(TerrainTest, Boxes) {
  struct Case {
    RECT r;
    int touches;
  };
  const int32_t w = kColumns * 16, h = kRows * 16;
  for (const Case& c : std::vector<Case>{
           {{100, 100, 140, 140}, 0},
           {{-100, 100, -10, 140}, 1},              // wholly left of the map
           {{w + 5, 100, w + 50, 140}, 1},          // wholly right
           {{20 * 16 - 8, 200, 20 * 16 + 1, 210}, 1},  // only its right edge in the column
           {{20 * 16 - 8, 200, 20 * 16, 210}, 0},  // ends just before it
           {{300, 300, 360, 400}, 1},               // bottom-right part in the column (x 320..335)
           {{w - 40, h - 40, w + 20, h + 20}, 1},   // over the border at the bottom-right
           {{40 * 16 + 15, 30 * 16 + 15, 40 * 16 + 20, 30 * 16 + 20}, 1},
       }) {
    EXPECT_EQ(Map_CheckBox(&c.r, 0), c.touches) << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
  }
}

TEST_F(TerrainTest, Sweeps) {
  struct Case {
    int32_t x, y, w, h, angle, distance, clear, steps;
  };
  for (const Case& c : std::vector<Case>{
           // Rightward along row 5 with a box 3 cells wide: steps at columns +3, +6, ...
           {5 * 16, 5 * 16, 48, 16, 0, 200, 1, 4},
           // Rightward into the column at x = 20 (rows 10..20).
           {5 * 16, 12 * 16, 32, 16, 0, 300, 0, -1},
           // Leftward into it from the right side.
           {30 * 16, 12 * 16, 16, 32, 180, 300, 0, -1},
           // Leftward clear above it.
           {30 * 16, 4 * 16, 16, 32, 180, 300, 1, -1},
           // Leftward off the grid's left edge: refused without reading outside.
           {3 * 16, 4 * 16, 16, 16, 180, 200, 0, 0},
           // Down through the column with a wide, flat box.
           {18 * 16, 2 * 16, 64, 16, 90, 300, 0, -1},
           // Up, clear, tall box.
           {30 * 16, 40 * 16, 16, 48, 270, 300, 1, -1},
           // Toward the bottom-right corner: would leave the grid.
           {50 * 16, 40 * 16, 80, 16, 45, 400, 0, 0},
       }) {
    TASK* t = Actor(c.x, c.y, c.w, c.h);
    const MotionVector v = Heading(c.angle);
    int32_t steps = -5;
    EXPECT_EQ(Map_CheckSweep(t, &v, c.distance, 0, &steps), c.clear) << c.x << "," << c.y << " @" << c.angle;
    if (c.steps >= 0) {
      EXPECT_EQ(steps, c.steps) << c.x << "," << c.y << " @" << c.angle;
    }
    TASK_Del(t);
  }
}

}  // namespace

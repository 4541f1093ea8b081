// Lines, runs, boxes and circles: their end-pixel rules and their clipping at
// the surface's edges.
#include <set>
#include <tuple>
#include <utility>

#include "engine/display/primitive.h"
#include "tests/engine/sprite_fixture.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// Reads a surface back as a set of coordinates, so a test compares the whole surface: a stray
// pixel fails it just as a missing one does. The colour is not kept, only that the pixel is not 0,
// so surfaces start filled with 0 and the shapes are drawn in other values.
class PrimitiveTest : public SpriteEnv {
 protected:
  // Every pixel of the surface that is not 0.
  static Points Set(DDSurface* s) {
    Points p;
    DDSurfaceDesc d;
    // A surface that cannot be locked gives the empty set, the same result as a blank one.
    if (DD_Lock(s, &d) != 0) return p;
    for (int y = 0; y < d.height; ++y) {
      // The pitch is counted in bytes, so the row is found on a byte pointer and only then read as
      // 16-bit pixels.
      const auto* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(d.pixels) + y * d.pitch);
      for (int x = 0; x < d.width; ++x)
        if (row[x]) p.insert({x, y});
    }
    DD_Unlock(s);
    return p;
  }
  // Both bounds are inclusive here, unlike the ends given to the run calls: ends 10 and 20 are
  // expected as Run(10, 19, 5, 5), ten pixels.
  static Points Run(int x0, int x1, int y0, int y1) {
    Points p;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) p.insert({x, y});
    return p;
  }
};

TEST_F(PrimitiveTest, RunsLeaveTheirEndPixelAndClampToTheEdges) {
  struct Case {
    const char* what;
    bool vertical;
    // a and b are the ends along the run; at is the row of a horizontal run or the column of a
    // vertical one.
    int a, b, at;
    Points expect;
  };
  // The end is clamped first and its pixel left out afterwards. On the 64-wide surface 60..500
  // becomes 60..63 and sets 60 to 62, so a clamped run stops one short of the last column.
  const Case cases[] = {
      {"10..20 on row 5", false, 10, 20, 5, Run(10, 19, 5, 5)},
      {"reversed ends draw nothing", false, 20, 10, 5, {}},
      {"negative start from 0", false, -7, 3, 2, Run(0, 2, 2, 2)},
      {"end clamped to width - 1", false, 60, 500, 0, Run(60, 62, 0, 0)},
      {"start at the width", false, 64, 90, 1, {}},
      {"row outside", false, 0, 10, 48, {}},
      {"negative row", false, 0, 10, -1, {}},
      {"column 3..9", true, 3, 9, 4, Run(4, 4, 3, 8)},
      {"column clamped to height - 1", true, 40, 100, 63, Run(63, 63, 40, 46)},
      {"column outside", true, 0, 10, 64, {}},
  };
  for (const Case& c : cases) {
    DDSurface* s = Surface(64, 48, 0);
    const int32_t r = c.vertical ? DRAW_VLine(s, c.a, c.b, c.at, 7) : DRAW_HLine(s, c.a, c.b, c.at, 7);
    // A run that is clipped away entirely still returns 0.
    EXPECT_EQ(r, 0) << c.what;
    EXPECT_EQ(Set(s), c.expect) << c.what;
  }
}

TEST_F(PrimitiveTest, BoxLeavesTheBottomRightPixelAndClips) {
  DDSurface* s = Surface(64, 48, 0);
  DRAW_Box(s, 4, 4, 0, 0, 9);  // corners in any order
  Points ring;
  // Four sides of four pixels make 16 entries; (0, 0) is named by both the top and the left side,
  // which leaves 15. No side yields (4, 4), the corner left out.
  for (int i = 0; i < 4; ++i) ring.insert({{i, 0}, {i, 4}, {0, i}, {4, i}});
  ring.insert({4, 0});
  ring.insert({0, 4});
  EXPECT_EQ(Set(s), ring);
  EXPECT_EQ(ring.size(), 15u);

  // Past the right and bottom edges only the top run and the left column stay.
  DDSurface* e = Surface(64, 48, 0);
  DRAW_Box(e, 2, 3, 100, 100, 9);
  // The sides at 100 are dropped, not moved to the edge. The two that remain follow the clamping
  // of runs: the top stops at column 62 and the left at row 46.
  Points expect = Run(2, 62, 3, 3);
  for (int y = 3; y < 47; ++y) expect.insert({2, y});
  EXPECT_EQ(Set(e), expect);
  DDSurface* out = Surface(64, 48, 0);
  // The surface lies inside this box, so an empty result also shows that only the outline is
  // drawn.
  DRAW_Box(out, -5, -5, 70, 60, 9);  // every side off the surface
  EXPECT_TRUE(Set(out).empty());
}

TEST_F(PrimitiveTest, LinesAreClippedToTheSurface) {
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
    Points expect;
  };
  Points diagonal, corner;
  for (int i = 0; i <= 5; ++i) diagonal.insert({i, i});
  // Unlike a run, a clipped line reaches the last column and row: from (56, 40) the eighth point
  // is (63, 47).
  for (int i = 0; i < 8; ++i) corner.insert({56 + i, 40 + i});
  // The line from (-10, 5) to (5, -10) keeps x + y at -5. Its bounding box overlaps the surface
  // though none of its points do, so comparing the ends with the edges one by one would not reject
  // it.
  const Case cases[] = {
      {"horizontal from the left", -10, 10, 10, 10, Run(0, 10, 10, 10)},
      {"wholly left", -30, 5, -1, 40, {}},
      {"wholly below", 3, 48, 60, 90, {}},
      {"diagonal from above the corner", -5, -5, 5, 5, diagonal},
      {"across the right and bottom edges", 56, 40, 80, 64, corner},
      {"outside the top-left corner", -10, 5, 5, -10, {}},
      {"single point", 7, 7, 7, 7, {{7, 7}}},
      {"vertical, both ends", 3, 50, 3, -2, Run(3, 3, 0, 47)},
  };
  for (const Case& c : cases) {
    DDSurface* s = Surface(64, 48, 0);
    EXPECT_EQ(DRAW_Line(s, c.x1, c.y1, c.x2, c.y2, 5), 0) << c.what;
    EXPECT_EQ(Set(s), c.expect) << c.what;
  }
  // A steep line has one pixel per row, both ends included, whichever end
  // comes first.
  for (const auto& [x1, y1, x2, y2] : {std::tuple{0, 0, 3, 10}, std::tuple{3, 10, 0, 0}}) {
    DDSurface* s = Surface(64, 48, 0);
    DRAW_Line(s, x1, y1, x2, y2, 5);
    const Points p = Set(s);
    EXPECT_EQ(p.size(), 11u);
    EXPECT_TRUE(p.count({0, 0}) && p.count({3, 10}));
  }
  // On the 640 x 480 render target: x 0 to 10 of row 10.
  DD_FillRect(g_Display.renderTarget, nullptr, 0);
  // The target has to be cleared beforehand, since Set would count whatever an earlier drawing
  // left there.
  DRAW_Line(g_Display.renderTarget, -10, 10, 10, 10, 5);
  EXPECT_EQ(Set(g_Display.renderTarget), Run(0, 10, 10, 10));
}

TEST_F(PrimitiveTest, CirclesSetOnlyTheirVisiblePoints) {
  DDSurface* dot = Surface(64, 48, 0);
  DRAW_Circle(dot, 9, 8, 0, 3);
  EXPECT_EQ(Set(dot), (Points{{9, 8}}));
  DDSurface* none = Surface(64, 48, 0);
  // A negative radius draws nothing, while radius 0 above sets the centre alone.
  DRAW_Circle(none, 9, 8, -1, 3);
  EXPECT_TRUE(Set(none).empty());

  DDSurface* whole = Surface(64, 48, 0);
  DRAW_Circle(whole, 30, 20, 10, 3);
  // This circle spans columns 20 to 40 and rows 10 to 30, clear of every edge, so it can serve as
  // the unclipped reference for the cut one.
  const Points full = Set(whole);
  EXPECT_TRUE(full.count({40, 20}) && full.count({20, 20}) && full.count({30, 10}) && full.count({30, 30}));
  // The same circle around the corner: its points moved there, those off the
  // surface dropped.
  DDSurface* cut = Surface(64, 48, 0);
  DRAW_Circle(cut, 0, 0, 10, 3);
  Points expect;
  // Moving the centre from (30, 20) to (0, 0) takes (40, 20) to (10, 0), which stays, and (20, 20)
  // to (-10, 0), which is dropped.
  for (auto [x, y] : full)
    if (x - 30 >= 0 && y - 20 >= 0) expect.insert({x - 30, y - 20});
  EXPECT_EQ(Set(cut), expect);
}

TEST_F(PrimitiveTest, ASurfaceThatCannotBeLockedGetsTheLockError) {
  DDSurface* s = Surface(64, 48, 0);
  using Fn = int32_t (*)(DDSurface*);
  const Fn calls[] = {
      [](DDSurface* t) { return DRAW_HLine(t, 0, 10, 0, 1); },
      [](DDSurface* t) { return DRAW_VLine(t, 0, 10, 0, 1); },
      [](DDSurface* t) { return DRAW_Line(t, 0, 0, 10, 10, 1); },
      [](DDSurface* t) { return DRAW_Box(t, 0, 0, 10, 10, 1); },
      [](DDSurface* t) { return DRAW_Circle(t, 5, 5, 3, 1); },
  };
  for (Fn f : calls) {
    // Armed anew for each call, so that every drawing function meets a failed lock of its own.
    plat::dd::headless::InjectFailure(plat::dd::headless::Op::Lock, 0, 1);
    EXPECT_NE(f(s), 0);
  }
  // All five calls drew on the same surface, so one look at the end covers them together.
  EXPECT_TRUE(Set(s).empty());
  EXPECT_NE(DRAW_HLine(nullptr, 0, 10, 0, 1), 0);
}

}  // namespace

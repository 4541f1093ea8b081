// Sprite geometry: the union of a pattern's parts, and scaled bitmap objects
// moved by the centring shift, measured and drawn.
#include <array>
#include <functional>

#include "engine/display/blit.h"
#include "tests/engine/sprite_fixture.h"

namespace {

using fixtures::MakeSheet;
using fixtures::MakeSpr;
using fixtures::SprPart;
using fixtures::SprPattern;
using fixtures::SprSpec;

using Edges = std::array<int32_t, 4>;
Edges Of(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

class SpriteGeometry : public SpriteEnv {};

TEST_F(SpriteGeometry, PartRectOfMinusOneIsTheUnionOfTheParts) {
  Write("sheet.grp", MakeSheet(8, 8, [](int x, int y) { return static_cast<uint16_t>(1 + x + 8 * y); }));
  SprPattern two;
  two.parts = {SprPart{0, {-6, -4, 2, 0}, {0, 0, 8, 4}, 0}, SprPart{0, {3, 1, 7, 9}, {0, 0, 4, 8}, 0}};
  SprPattern mirrored = two;
  mirrored.mirror = 1;
  SprSpec s;
  s.names = {"sheet"};
  s.patterns = {two, mirrored, SprPattern{}};
  Write("g.spr", MakeSpr(s));
  ASSERT_EQ(SPR_LoadSet(0, "g.spr", 0), 1);
  ASSERT_EQ(SPR_CreatePatternObject(0, -1, 0, 50, 50, 0, 0), 1);
  SpriteObject* o = SPR_GetObject(0);
  RECT r{};

  ASSERT_EQ(SPR_GetPartRect(0, -1, &r, 0), 1);
  EXPECT_EQ(Of(r), (Edges{-6, -4, 7, 9}));
  ASSERT_EQ(SPR_GetPartRect(0, 1, &r, 0), 1);
  EXPECT_EQ(Of(r), (Edges{3, 1, 7, 9}));
  EXPECT_EQ(SPR_GetPartRect(0, 2, &r, 0), 0);
  // Scaled: each part's corner and size are scaled, then joined.
  o->scaleX = 512;
  o->scaleY = 128;
  ASSERT_EQ(SPR_GetPartRect(0, -1, &r, 1), 1);
  EXPECT_EQ(Of(r), (Edges{-12, -2, 14, 4}));
  ASSERT_EQ(SPR_GetPartRect(0, -1, &r, 0), 1);
  EXPECT_EQ(Of(r), (Edges{-6, -4, 7, 9}));
  // The object's mirror bits do not count; the pattern's do.
  o->scaleX = o->scaleY = 256;
  o->blitMode = BM_MIRROR_X | BM_MIRROR_Y;
  ASSERT_EQ(SPR_GetPartRect(0, -1, &r, 0), 1);
  EXPECT_EQ(Of(r), (Edges{-6, -4, 7, 9}));
  o->blitMode = 0;
  o->pattern = 1;
  ASSERT_EQ(SPR_GetPartRect(0, -1, &r, 0), 1);
  EXPECT_EQ(Of(r), (Edges{-7, -4, 6, 9}));
  // A pattern without parts gives the starting rectangle.
  o->pattern = 2;
  ASSERT_EQ(SPR_GetPartRect(0, -1, &r, 1), 1);
  EXPECT_EQ(Of(r), (Edges{999, 999, -999, -999}));
  EXPECT_EQ(SPR_GetPartRect(1, -1, &r, 0), 0);  // an empty slot
}

// A 5x3 bitmap object at (20, 10), drawn through the scaled path: the drawn
// rectangle (every pixel of the 64x64 target checked) and the bounds.
TEST_F(SpriteGeometry, CentredBitmapObjectsAreMovedByHalfTheScaledDifference) {
  constexpr uint16_t kBack = 1, kInk = 0x1234;
  struct Case {
    const char* what;
    uint16_t scaleX, scaleY;
    int32_t width, height, offsetX, offsetY;
    Edges drawn, bounds;
  };
  const Case cases[] = {
      // (5 - 10) >> 1 = -3 across, (3 - 6) >> 1 = -2 down.
      {"twice the size", 512, 512, 5, 3, 0, 0, {17, 8, 27, 14}, {-3, -2, 7, 4}},
      // Unscaled, but the width field is wider than the source: (9 - 5) >> 1.
      {"wider field", 256, 256, 9, 3, 0, 0, {22, 10, 31, 13}, {2, 0, 7, 3}},
      // 1.5 across with an offset: the offset is scaled, the shift (5 - 7) >> 1.
      {"one and a half, offset", 384, 256, 5, 3, -4, 2, {13, 12, 20, 15}, {-1, 0, 6, 3}},
  };
  int32_t pic = SPR_CreateBitmap(5, 3, 0);
  ASSERT_GE(pic, 0);
  DD_FillRect(SPR_GetBitmapSurface(pic), nullptr, kInk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DDSurface* target = Surface(64, 64, kBack);
    ASSERT_EQ(SPR_CreateBitmapObject(0, -1, 0, 20, 10, pic, nullptr), 1);
    SpriteObject* o = SPR_GetObject(0);
    o->scaleX = c.scaleX;
    o->scaleY = c.scaleY;
    o->width = c.width;
    o->height = c.height;
    o->offsetX = c.offsetX;
    o->offsetY = c.offsetY;
    o->centre = 1;
    ASSERT_EQ(SPR_DrawBitmapObject(target, 0), 1);
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool inside = x >= c.drawn[0] && x < c.drawn[2] && y >= c.drawn[1] && y < c.drawn[3];
        if (Px(target, x, y) != (inside ? kInk : kBack) && ++wrong <= 3)
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << Px(target, x, y);
      }
    RECT b{};
    SPR_GetBounds(0, &b);
    EXPECT_EQ(Of(b), c.bounds);
    int32_t slot = 0;
    SPR_FreeObject(&slot);
  }
  SPR_ReleaseBitmap(&pic);
}

}  // namespace

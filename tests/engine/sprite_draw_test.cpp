/*
 * Compares pixels and rectangles from the sprite engine with values worked out in the tests.
 * LoadSet supplies the data for most of them: a small sheet whose pixels all differ and three
 * patterns over it. A test then puts an object in a slot, changes its fields through
 * SPR_GetObject, and draws or measures it. Expected pictures come from a function of x and y or
 * from a direct DD_Blt call on another surface with the same background. The render target and the
 * draw offset are engine-wide, so a test that changes one puts it back.
 */
#include <array>
#include <functional>
#include <vector>

#include "engine/display/blit.h"
#include "tests/engine/sprite_fixture.h"

namespace {

using fixtures::MakeSheet;
using fixtures::MakeSpr;
using fixtures::OnePart;
using fixtures::SprSpec;

constexpr uint16_t kBack = 1;

class SpriteDraw : public SpriteEnv {
 protected:
  // Sheet 4x2, pixel 1 + x + 4y; set 0: pattern 0 its whole area at 0, 0;
  // pattern 1 the same with the pattern's own horizontal mirror; pattern 2
  // with the part's mode word 0x40 (alpha).
  void LoadSet() {
    // The sheet has to be on disk before SPR_LoadSet runs, since the set names it and the load
    // brings it in.
    Write("sheet.grp", MakeSheet(4, 2, [](int x, int y) { return Sheet(x, y); }));
    SprSpec s;
    s.names = {"sheet"};
    s.patterns = {OnePart({0, 0, 4, 2}, {0, 0, 4, 2}), OnePart({0, 0, 4, 2}, {0, 0, 4, 2}, 0, 1),
                  OnePart({0, 0, 4, 2}, {0, 0, 4, 2}, 0x40)};
    // Box 3 is symmetric about x = 0, so mirroring across leaves it as it is; box 4 lies on one
    // side only, so the same mirror visibly moves it.
    s.patterns[0].boxes[3] = {-10, -20, 10, 0};
    s.patterns[0].boxes[4] = {0, -20, 16, 0};
    Write("a.spr", MakeSpr(s));
    ASSERT_EQ(SPR_LoadSet(0, "a.spr", 0), 1);
  }
  // Values run from 1 at the top left to 8 at 3, 1 (1 + 3 + 4), so a misplaced or mirrored pixel
  // shows which sheet pixel it came from.
  static uint16_t Sheet(int x, int y) { return static_cast<uint16_t>(1 + x + 4 * y); }
  // Every pixel of a 64x64 target against the expected picture.
  void ExpectPicture(DDSurface* dst, const std::function<uint16_t(int, int)>& expected, const char* what) {
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const uint16_t got = Px(dst, x, y), want = expected(x, y);
        // The count rises only on a mismatch, and only the first three are reported, so a wholly
        // wrong picture does not flood the log with 4096 failures.
        if (got != want && ++wrong <= 3) ADD_FAILURE() << what << ": at " << x << "," << y << " " << got << " != " << want;
      }
  }
};

// 0x8 is tested before 0x40: 0x48 draws exactly the full add, at a point and
// into a rectangle.
TEST_F(SpriteDraw, AddBitWinsOverAlpha) {
  DDSurface* src = Surface(2, 1, 0);
  DD_SetColorKey(src, 0);
  SetPx(src, 0, 0, 0x39E7);
  SetPx(src, 1, 0, 0xF800);  // full red: saturates
  // Each blit gets a new destination with the same background, because both effects depend on what
  // is already there and a reused surface would add up.
  auto draw = [&](const std::function<void(DDSurface*)> blit) {
    DDSurface* d = Surface(2, 1, 0x4A69);
    blit(d);
    return std::array<uint16_t, 2>{Px(d, 0, 0), Px(d, 1, 0)};
  };
  const auto add = draw([&](DDSurface* d) { DD_BltAdd(d, 0, 0, src, nullptr, 0, 1); });
  const auto alpha = draw([&](DDSurface* d) { DD_BltAlpha(d, 0, 0, src, nullptr, 16, 0, 1); });
  // If both effects gave the same pixels here, the comparisons below could not tell which one was
  // chosen.
  ASSERT_NE(add, alpha);
  EXPECT_EQ(draw([&](DDSurface* d) { SPR_BlitWithMode(d, 0, 0, src, nullptr, 16, 0, BM_ADD | BM_ALPHA); }),
            add);
  // The scaled path is held against the stretching add, here at the source's own size.
  const auto stretchAdd = draw([&](DDSurface* d) {
    RECT r{0, 0, 2, 1};
    DD_BltStretchAdd(d, &r, src, nullptr, 0, 1);
  });
  EXPECT_EQ(draw(
                 [&](DDSurface* d) {
                   RECT r{0, 0, 2, 1};
                   SPR_BlitScaledWithMode(d, &r, src, nullptr, 16, 0, BM_ADD | BM_ALPHA);
                 }),
            stretchAdd);
  // With the add bit gone the same call must give the alpha picture, which shows that the bit
  // decided the result above.
  EXPECT_EQ(draw([&](DDSurface* d) { SPR_BlitWithMode(d, 0, 0, src, nullptr, 16, 0, BM_ALPHA); }), alpha);
}

TEST_F(SpriteDraw, OpaqueMirrorsIntoARectangleButNotAtAPoint) {
  // Two nonzero colours keep the outcomes apart: a copied transparent pixel reads 0, while a
  // skipped one leaves kD. For a keyed mirror, kA moves to the right and the left pixel stays kD.
  constexpr uint16_t kA = 0x1111, kD = 0x2222;
  DDSurface* src = Surface(2, 1, 0);
  DD_SetColorKey(src, 0);
  SetPx(src, 0, 0, kA);  // pixel 1 stays transparent (0)
  struct Case {
    BlitMode mode;
    bool scaled;
    uint16_t left, right;
  };
  const Case cases[] = {
      {BM_OPAQUE | BM_MIRROR_X, false, kA, 0},  // opaque, unmirrored
      {BM_OPAQUE | BM_MIRROR_X, true, 0, kA},   // opaque, mirrored
      {BM_MIRROR_X, false, kD, kA},             // keyed, mirrored
      {BM_MIRROR_X, true, kD, kA},
      {0, false, kA, kD},
      {BM_OPAQUE, true, kA, 0},
  };
  // Left and right are the two destination pixels after the blit; a new surface each round keeps
  // the previous case from showing through.
  for (const Case& c : cases) {
    DDSurface* dst = Surface(2, 1, kD);
    RECT r{0, 0, 2, 1};
    if (c.scaled)
      SPR_BlitScaledWithMode(dst, &r, src, nullptr, 0, 0, c.mode);
    else
      SPR_BlitWithMode(dst, 0, 0, src, nullptr, 0, 0, c.mode);
    EXPECT_EQ(Px(dst, 0, 0), c.left) << std::hex << c.mode << " scaled " << c.scaled;
    EXPECT_EQ(Px(dst, 1, 0), c.right) << std::hex << c.mode << " scaled " << c.scaled;
  }
}

TEST_F(SpriteDraw, MirroredAndScaledPartsPixelByPixel) {
  LoadSet();
  struct Case {
    const char* what;
    int pattern;
    BlitMode mode;
    // 256 is life size, so 512 doubles the picture.
    uint16_t scale;
    uint8_t centre;
    // The sheet pixel shown at x, y, or -1 for the background.
    std::function<int(int, int)> at;
  };
  // Right and bottom are exclusive: a 4 wide part at x 10 covers 10 to 13.
  auto inside = [](int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; };
  // Mirroring turns the part about the object's position, not about its own middle: 10..14 becomes
  // 6..10, and x = 6 shows sheet column 3. Doubled and mirrored it covers 2..10, where x = 9 gives
  // column 3 - 7 / 2 = 0. Centring moves the doubled 8x4 picture back by half its growth, 2 across
  // and 1 down, so it starts at 8, 19.
  const Case cases[] = {
      {"plain", 0, 0, 256, 0,
       [&](int x, int y) { return inside(x, y, 10, 20, 14, 22) ? Sheet(x - 10, y - 20) : -1; }},
      {"mirrored across", 0, BM_MIRROR_X, 256, 0,
       [&](int x, int y) { return inside(x, y, 6, 20, 10, 22) ? Sheet(3 - (x - 6), y - 20) : -1; }},
      {"mirrored down", 0, BM_MIRROR_Y, 256, 0,
       [&](int x, int y) { return inside(x, y, 10, 18, 14, 20) ? Sheet(x - 10, 1 - (y - 18)) : -1; }},
      {"pattern and object mirrors cancel", 1, BM_MIRROR_X, 256, 0,
       [&](int x, int y) { return inside(x, y, 10, 20, 14, 22) ? Sheet(x - 10, y - 20) : -1; }},
      {"pattern mirror alone", 1, 0, 256, 0,
       [&](int x, int y) { return inside(x, y, 6, 20, 10, 22) ? Sheet(3 - (x - 6), y - 20) : -1; }},
      {"twice as large", 0, 0, 512, 0,
       [&](int x, int y) { return inside(x, y, 10, 20, 18, 24) ? Sheet((x - 10) / 2, (y - 20) / 2) : -1; }},
      {"twice as large, mirrored", 0, BM_MIRROR_X, 512, 0,
       [&](int x, int y) { return inside(x, y, 2, 20, 10, 24) ? Sheet(3 - (x - 2) / 2, (y - 20) / 2) : -1; }},
      {"twice as large, centred", 0, 0, 512, 1,
       [&](int x, int y) { return inside(x, y, 8, 19, 16, 23) ? Sheet((x - 8) / 2, (y - 19) / 2) : -1; }},
  };
  for (const Case& c : cases) {
    DDSurface* dst = Surface(64, 64, kBack);
    ASSERT_EQ(SPR_CreatePatternObject(0, -1, 0, 10, 20, 0, c.pattern), 1);
    SpriteObject* o = SPR_GetObject(0);
    o->blitMode = c.mode;
    o->scaleX = o->scaleY = c.scale;
    o->centre = c.centre;
    EXPECT_EQ(SPR_DrawPatternObject(dst, 0), 1);
    // A case's -1 is turned into the background, so pixels outside the part are checked as well as
    // those inside.
    ExpectPicture(dst, [&](int x, int y) { const int v = c.at(x, y); return v < 0 ? kBack : uint16_t(v); }, c.what);
  }
  // The draw offset and the height move the whole picture.
  DDSurface* dst = Surface(64, 64, kBack);
  // The last case left the slot doubled and centred, yet the picture expected below is life size,
  // so making an object over an old one must start from plain fields.
  ASSERT_EQ(SPR_CreatePatternObject(0, -1, 0, 10, 20, 0, 0), 1);
  // Height lifts the picture and the offset is added: x is 10 + 3 = 13, y is 20 + 1 - 5 = 16.
  SPR_GetObject(0)->z = 5;
  SPR_SetDrawOffset(3, 1);
  SPR_DrawPatternObject(dst, 0);
  // The offset belongs to the engine and not to the object, so it would shift later draws too.
  SPR_SetDrawOffset(0, 0);
  ExpectPicture(dst, [&](int x, int y) { return inside(x, y, 13, 16, 17, 18) ? Sheet(x - 13, y - 16) : kBack; },
                "offset and height");
  // A hidden object reports 0, although its set and pattern are still valid.
  SPR_GetObject(0)->visible = 0;
  EXPECT_EQ(SPR_DrawPatternObject(dst, 0), 0);
}

// A part's own effect applies while the object has none; an object's effect
// replaces it.
TEST_F(SpriteDraw, PartEffectGivesWayToTheObjectsEffect) {
  LoadSet();
  // The reference pictures are blitted straight from the loaded sheet, so both sides read the same
  // source pixels.
  DDSurface* sheet = SPR_GetBitmapSurface(SPR_Sets[0].header.bitmaps[0]);
  const RECT whole{0, 0, 4, 2};
  // The first three modes hold only mirror bits, which do not count as an effect, so the part's
  // alpha still applies; BM_ADD is an effect and displaces it.
  for (BlitMode mode : {0u, 1u, 2u, static_cast<unsigned>(BM_ADD)}) {
    DDSurface* dst = Surface(64, 64, 0x4208);
    DDSurface* ref = Surface(64, 64, 0x4208);
    ASSERT_EQ(SPR_CreatePatternObject(0, -1, 0, 10, 20, 0, 2), 1);
    SPR_GetObject(0)->blitMode = mode;
    SPR_GetObject(0)->level = 12;
    SPR_DrawPatternObject(dst, 0);
    // A direct blit mirrors inside its own rectangle, so the reference has to be moved by hand: 10
    // - 4 = 6 across, 20 - 2 = 18 down.
    const int32_t x = (mode & 1) ? 6 : 10, y = (mode & 2) ? 18 : 20;
    // The add reference leaves out the part's 0x40 altogether. In the other branch the XOR only
    // joins bits, giving 0x40, 0x41 or 0x42, and level 12 is the object's own.
    if (mode & BM_ADD)
      DD_BltAdd(ref, x, y, sheet, &whole, mode, 1);
    else
      DD_BltAlpha(ref, x, y, sheet, &whole, 12, 0x40 ^ mode, 1);
    ExpectPicture(dst, [&](int px, int py) { return Px(ref, px, py); }, "effect");
  }
}

TEST_F(SpriteDraw, BoxesMirrorByTheObjectsMode) {
  LoadSet();
  ASSERT_EQ(SPR_CreatePatternObject(0, -1, 0, 0, 0, 0, 0), 1);
  SpriteObject* o = SPR_GetObject(0);
  RECT r;
  o->blitMode = BM_MIRROR_X;
  ASSERT_EQ(SPR_GetBox(0, 3, &r), 1);
  EXPECT_EQ((std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom}), (std::array<int32_t, 4>{-10, -20, 10, 0}));
  ASSERT_EQ(SPR_GetBox(0, 4, &r), 1);
  EXPECT_EQ((std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom}), (std::array<int32_t, 4>{-16, -20, 0, 0}));
  // Scale and mirror combine: 0..16 grows to 0..32 and lands at -32..0, while scaleY at 256 keeps
  // the height.
  o->scaleX = 512;
  ASSERT_EQ(SPR_GetBox(0, 4, &r), 1);
  EXPECT_EQ((std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom}), (std::array<int32_t, 4>{-32, -20, 0, 0}));
  EXPECT_EQ(SPR_GetBox(0, 32, &r), 0);
  // A box at the ends of the 32-bit range (boxes are kept as stored) is
  // measured without overflow, the result held within 32 bits.
  SPR_Sets[0].patterns[0].boxes[5] = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  // Mirroring swaps and negates the edges. The negative of INT32_MIN is one more than 32 bits can
  // hold, so the right edge stops at INT32_MAX, while the left becomes -INT32_MAX exactly.
  o->scaleX = 256;
  o->blitMode = BM_MIRROR_X | BM_MIRROR_Y;
  ASSERT_EQ(SPR_GetBox(0, 5, &r), 1);
  EXPECT_EQ((std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom}),
            (std::array<int32_t, 4>{-INT32_MAX, -INT32_MAX, INT32_MAX, INT32_MAX}));
  // Doubling passes the range at both ends, so every edge is held at its limit.
  o->scaleX = o->scaleY = 512;
  ASSERT_EQ(SPR_GetBox(0, 5, &r), 1);
  EXPECT_EQ((std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom}),
            (std::array<int32_t, 4>{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
  o->scaleX = 512;
  o->scaleY = 256;
  // Bounds: part 0 scaled, then centred.
  o->blitMode = 0;
  // The 4 wide part doubles to 8 and moves by (4 - 8) / 2 = -2, giving -2..6; the height is
  // unscaled and does not move.
  o->centre = 1;
  SPR_GetBounds(0, &r);
  EXPECT_EQ((std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom}), (std::array<int32_t, 4>{-2, 0, 6, 2}));
}

// The set's bounds of some boxes, placed for an object, hold each of those
// boxes of every pattern as SPR_GetBox places it, mirrored or scaled; empty
// boxes and boxes outside the mask count for nothing.
TEST_F(SpriteDraw, SetBoxBoundsHoldEveryPatternsBoxes) {
  LoadSet();
  // These edits go straight into the loaded set, so the bounds have to reflect the patterns as
  // they are now, not as they were in the file.
  std::vector<SpritePattern>& p = SPR_Sets[0].patterns;
  p[1].boxes[3] = {5, -30, 7, -28};
  p[2].boxes[4] = {-40, 2, -39, 9};
  p[2].boxes[3] = {100, 100, 100, 120};  // empty
  p[1].boxes[6] = {-500, -500, 500, 500};  // not asked for
  RECT stored{};
  // Each edge comes from a different box: left -40 and bottom 9 from pattern 2, top -30 from
  // pattern 1, right 16 from pattern 0.
  ASSERT_EQ(SPR_GetSetBoxBounds(0, (1u << 3) | (1u << 4), &stored), 1);
  EXPECT_EQ((std::array<int32_t, 4>{stored.left, stored.top, stored.right, stored.bottom}),
            (std::array<int32_t, 4>{-40, -30, 16, 9}));
  EXPECT_EQ(SPR_GetSetBoxBounds(0, 1u << 7, &stored), 0);
  // Measured again, so what follows does not depend on what the failed call left in the rectangle.
  ASSERT_EQ(SPR_GetSetBoxBounds(0, (1u << 3) | (1u << 4), &stored), 1);
  ASSERT_EQ(SPR_CreatePatternObject(0, -1, 0, 0, 0, 0, 0), 1);
  SpriteObject* o = SPR_GetObject(0);
  // 300, 100 and 700 are no whole multiples of 256, so edges get rounded, and the placed bounds
  // must still hold every placed box.
  const struct {
    uint32_t mirror;
    uint16_t sx, sy;
  } shows[] = {{0, 256, 256}, {BM_MIRROR_X, 256, 256}, {BM_MIRROR_Y, 300, 256}, {BM_MIRROR_X | BM_MIRROR_Y, 100, 700}};
  for (const auto& show : shows) {
    o->blitMode = show.mirror;
    o->scaleX = show.sx;
    o->scaleY = show.sy;
    RECT bounds{};
    ASSERT_EQ(SPR_PlaceBox(0, stored, &bounds), 1);
    for (uint16_t pattern = 0; pattern < 3; ++pattern) {
      o->pattern = pattern;
      for (int box : {3, 4}) {
        RECT r{};
        ASSERT_EQ(SPR_GetBox(0, box, &r), 1);
        // An empty box adds nothing to the bounds and may lie outside them, as box 3 of pattern 2
        // does at x = 100.
        if (r.right <= r.left || r.bottom <= r.top) continue;
        EXPECT_TRUE(r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right && r.bottom <= bounds.bottom)
            << "pattern " << pattern << " box " << box << " mirror " << show.mirror << " scale " << show.sx;
      }
    }
  }
}

TEST_F(SpriteDraw, BakingAScaledObjectGivesAnUnscaledBitmapObject) {
  LoadSet();
  TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
  TaskDisplay* d = TASK_Display_Make(t);
  ASSERT_EQ(SPR_CreatePatternObject(7, t->index, 3, 10, 20, 0, 1), 1);
  // Baking starts from the task, so the task has to refer to the object first.
  d->sprite = 7;
  SpriteObject* o = SPR_GetObject(7);
  o->scaleX = o->scaleY = 512;
  o->blitMode = BM_MIRROR_Y;
  o->z = 9;
  SPR_BakeTaskSprite(t->index);
  // Looked up again through the task, since baking replaces the object that o pointed to.
  const SpriteObject* b = SPR_GetObject(d->sprite);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->type, SPR_TYPE_BITMAP);
  // Scale and height are dropped instead of being drawn into the picture, which stays 4x2; the
  // object's own mirror is carried over as a mode bit.
  EXPECT_EQ(b->scaleX, 256);
  EXPECT_EQ(b->z, 0);
  EXPECT_EQ(b->blitMode, static_cast<BlitMode>(BM_MIRROR_Y));
  // Pattern 1 is mirrored across by its own bits: its bounds start at -4.
  EXPECT_EQ(b->offsetX, -4);
  EXPECT_EQ(b->width, 4);
  EXPECT_EQ(b->height, 2);
  // The baked picture: part positions mirrored by the pattern, its pixels
  // drawn with the part's own mode (not the pattern's mirror).
  DDSurface* pic = SPR_GetBitmapSurface(d->bitmap);
  EXPECT_EQ(Px(pic, 0, 0), Sheet(0, 0));
  EXPECT_EQ(Px(pic, 3, 1), Sheet(3, 1));
  TASK_Del(t);
}

TEST_F(SpriteDraw, DrawListDrawsEachTypeIntoTheRenderTarget) {
  LoadSet();
  DDSurface* target = Surface(64, 64, kBack);
  SPR_SetRenderTarget(&target);
  // A lambda without captures can still use a static, so the callback can record its calls here;
  // clearing it keeps a repeated run from seeing old entries.
  static std::vector<int> called;
  called.clear();
  ASSERT_EQ(SPR_CreatePatternObject(0, -1, 0, 1, 1, 0, 0), 1);
  int32_t pic = SPR_CreateBitmap(2, 2, 0);
  DD_FillRect(SPR_GetBitmapSurface(pic), nullptr, 77);
  ASSERT_EQ(SPR_CreateBitmapObject(1, -1, 0, 30, 30, pic, nullptr), 1);
  ASSERT_EQ(SPR_CreateCallbackObject(2, -1, 0, [](int32_t i) { called.push_back(i); }), 1);
  // The list holds slot numbers and ends at -1.
  const int16_t list[] = {0, 1, 2, -1};
  SPR_DrawList(list);
  EXPECT_EQ(Px(target, 1, 1), Sheet(0, 0));
  // The 2x2 bitmap at 30, 30 covers 30 and 31, so 32 is the first background pixel on the
  // diagonal.
  EXPECT_EQ(Px(target, 31, 31), 77);
  EXPECT_EQ(Px(target, 32, 32), kBack);
  EXPECT_EQ(called, std::vector<int>{2});
  // The engine was given the address of a local variable, so the display's own target is put back
  // before the test ends.
  SPR_SetRenderTarget(&g_Display.renderTarget);
  int32_t one = 1;
  // The object goes first, then the bitmap it shows.
  SPR_FreeObject(&one);
  SPR_ReleaseBitmap(&pic);
}

// Click areas of modes 1 and 2 measure the task's sprite.
TEST_F(SpriteDraw, ClickAreasMeasureTheTasksSprite) {
  LoadSet();
  TASK* t = TASK_Make(TT_MENU_PARTS, TASK_GROUP_SYSTEM, 0);
  TaskDisplay* d = TASK_Display_Make(t);
  const int32_t edges[4] = {-1, -1, 1, 1};
  int32_t r[4];
  TASK_Click_Set(t, 2, 4, edges);
  EXPECT_EQ(TASK_Click_GetRect(t, r), 0);  // no sprite yet
  ASSERT_EQ(SPR_CreatePatternObject(0, t->index, 0, 10, 20, 0, 1), 1);
  d->sprite = 0;
  ASSERT_EQ(TASK_Click_GetRect(t, r), 1);
  // Pattern 1 mirrors itself to 6..10 by 20..22, and the edges widen that by 1 on each side.
  EXPECT_EQ((std::array<int32_t, 4>{r[0], r[1], r[2], r[3]}), (std::array<int32_t, 4>{5, 19, 11, 23}));
  // No edges are passed, yet the results below are still widened by 1: null keeps the earlier
  // ones.
  TASK_Click_Set(t, 1, 4, nullptr);
  EXPECT_EQ(TASK_Click_GetRect(t, r), 0);  // no bitmap
  d->bitmap = SPR_CreateBitmap(5, 3, 0);
  ASSERT_EQ(TASK_Click_GetRect(t, r), 1);
  // Mode 1 takes its size from the task's bitmap and its place from the sprite: 10..15 by 20..23,
  // then widened.
  EXPECT_EQ((std::array<int32_t, 4>{r[0], r[1], r[2], r[3]}), (std::array<int32_t, 4>{9, 19, 16, 24}));
  // A bitmap object keeps the size, placed at its position plus its offset.
  ASSERT_EQ(SPR_CreateBitmapObject(0, t->index, 0, 10, 20, d->bitmap, nullptr), 1);
  SPR_GetObject(0)->offsetX = 2;
  TASK_Click_Set(t, 2, 4, nullptr);
  ASSERT_EQ(TASK_Click_GetRect(t, r), 1);
  EXPECT_EQ((std::array<int32_t, 4>{r[0], r[1], r[2], r[3]}), (std::array<int32_t, 4>{11, 19, 18, 24}));
  TASK_Del(t);
}

}  // namespace

// Motion against terrain: walls, diagonal sweeps, push-apart, the vertical
// step, obstacle transitions, followers.
#include "tests/battle/fight_env.h"

#include "battle/bullet/tama.h"

namespace {

// Adds to the battle fixture a checked bullet maker and a direct call of the terrain sweep, so a
// case can test one move without running a frame.
class MoveTest : public FightEnv {
 protected:
  TASK* Bullet(int32_t x, int32_t y, int team = 1) {
    TASK* t = h_->Bullet(x, y, team);
    EXPECT_NE(t, nullptr);
    return t;
  }
  // The player moved by (dx, dy) from (x0, y0) against blocked cells only.
  void Resolve(TASK* t, int32_t x0, int32_t y0, int32_t dx, int32_t dy, int* result) {
    // The task is put at the end of the move first, while the start is passed as arguments. The
    // sweep works between the two and writes back the place where the body may stand.
    TASK_Motion_SetPos(t->motion, x0 + dx, y0 + dy, 0);
    // The contact record is static and outlives the call, so it is cleared each time to drop the
    // contacts of the case before.
    static move::Contacts c;
    c = move::Contacts{};
    c.settings[5] = 1;
    *result = move::MOVE_Resolve(t, x0, y0, 0, c);
  }
};

// Gives the cells (x, 0) to (x, rows - 1). Cells are 16 pixels wide, so column 20 has its left
// face at x = 320.
std::vector<std::pair<int, int>> Column(int x, int rows) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < rows; ++y) out.push_back({x, y});
  return out;
}

TEST_F(MoveTest, WalkingIntoAWallStopsOnItsFaceAndMarksTheCells) {
  testsupport::BattleHarnessOptions o;
  o.solid = Column(20, 32);
  ASSERT_TRUE(Start({}, o));
  TASK* p = Player(250, 200);
  int f = 0;
  while (p->motion->ipos[0] < 308 && f++ < 40) h_->Frame(padbits::Right);
  EXPECT_TRUE(B(p)->contactFlags & kContactCells) << "marked on the frame it stops";
  // Pushing on for 20 more frames must not creep into the wall: the centre stays at 308.
  for (f = 0; f < 20; ++f) h_->Frame(padbits::Right);
  EXPECT_EQ(p->motion->ipos[0], 320 - 12) << "the body box's right edge on the wall";
  // Walking away clears the mark.
  for (int f = 0; f < 3; ++f) h_->Frame(padbits::Left);
  EXPECT_FALSE(B(p)->contactFlags & kContactCells);
  // The map edge stops a mech too.
  for (int f = 0; f < 60; ++f) h_->Frame(padbits::Left);
  // The border cell is 16 pixels wide and the body reaches 12 to the left, so the centre can come
  // no nearer than 28.
  EXPECT_GE(p->motion->ipos[0], 16 + 12);
}

// The body reaches 12 pixels right and 8 down from its centre. The floor of row 16 starts at y =
// 256, so a move to 252 ends at 248 while x still goes on to 208. At the cell (20, 13) the body
// meets the face at x = 308 when y is 204; its lower edge, 212, is already below the cell's top at
// 208, so it stops.
TEST_F(MoveTest, SweepsStraightAndDiagonal) {
  struct Case {
    std::vector<std::pair<int, int>> cells;
    int32_t x0, y0, dx, dy, x, y, stopped;
  } cases[] = {
      {Column(20, 32), 300, 200, 10, 10, 308, 210, 1},  // slides down the wall
      {{{10, 16}, {11, 16}, {12, 16}, {13, 16}, {14, 16}}, 200, 240, 8, 12, 208, 248, 1},  // onto a floor
      {{{20, 14}}, 300, 200, 16, 16, 316, 216, 0},      // past a corner
      {{{20, 13}}, 300, 200, 16, 8, 308, 208, 1},       // the corner line meets the face first (8.8 slope)
      {Column(20, 32), 300, 200, 0, 0, 300, 200, 0},    // no move
      {Column(20, 32), 300, 200, -10, 0, 290, 200, 0},  // away from it
  };
  for (const Case& c : cases) {
    testsupport::BattleHarnessOptions o;
    o.solid = c.cells;
    h_.reset();
    ASSERT_TRUE(Start({}, o));
    TASK* p = Player(c.x0, c.y0);
    // Flags left from placing the mech are dropped, so the last check sees only what this sweep
    // marked.
    B(p)->contactFlags = 0;
    int r = -1;
    Resolve(p, c.x0, c.y0, c.dx, c.dy, &r);
    EXPECT_EQ(p->motion->pos[0] >> 16, c.x) << c.x0 << "," << c.y0 << " by " << c.dx << "," << c.dy;
    EXPECT_EQ(p->motion->pos[1] >> 16, c.y) << c.x0 << "," << c.y0 << " by " << c.dx << "," << c.dy;
    EXPECT_EQ(r, c.stopped);
    EXPECT_EQ((B(p)->contactFlags & kContactCells) != 0, c.stopped == 1);
  }
}

// The push weakens with the distance between the centres, from speed 16 at the same spot to 4 at
// 11 pixels, and is still 4 at 20. The contact is entered by hand, so no frame has to find the
// overlap.
TEST_F(MoveTest, OverlappingMechsPushApart) {
  ASSERT_TRUE(Start());
  TASK* p = Player(200, 200);
  TASK* r = Rival(1, 300, 300);
  struct Case {
    int32_t dx, speed;
  } cases[] = {{0, 16}, {5, 14}, {10, 6}, {11, 4}, {20, 4}};
  for (const Case& c : cases) {
    TASK_Motion_SetPos(r->motion, 200 + c.dx, 200, 0);
    static move::Contacts k;
    k = move::Contacts{};
    move::MOVE_AddContact(k, 1, r->index, move::Rect{0, 0, 1, 1});
    k.list[0].state = 2;
    move::MOVE_PushApart(p, k);
    // The push is written to the other mech's fifth vector, not to the mover. Speeds and
    // directions carry eight fraction bits, hence the shifts.
    const MotionVector* v = r->motion->table[4];
    EXPECT_EQ(v->comp[VEC_SPEED].current >> 8, c.speed) << c.dx;
    if (c.dx > 0) {
      EXPECT_EQ(v->comp[VEC_DIR].current >> 8, 0) << "away from the mover";
    }
  }
}

TEST_F(MoveTest, HeightChangeIsLimitedDuringASkill) {
  ASSERT_TRUE(Start({Strike([](fixtures::WazPhase& p, fixtures::WazFrame&) { p.Put8(104, 0); })}));
  TASK* p = Player(200, 200);
  ASSERT_EQ(WAZA_Start(p, 0), 1);
  // The running case has to come first, because the second pass cancels the skill. Position,
  // height and speed are set again each time, so the skill alone makes the difference between 48
  // and 100.
  for (int running : {1, 0}) {
    if (!running) WAZA_Cancel(p);
    TASK_Motion_SetPos(p->motion, 200, 200, 0);
    B(p)->verticalSpeed = 2560;
    p->motion->third = 0;
    WAZA_Jump_Step(p);
    EXPECT_EQ(p->motion->ipos[2], running ? 48 : 100);
  }
}

// A fall of 1500 plays sound 41, one unit less plays 40. Both give the same landing step, since
// 1500 / 1024 and 1499 / 1024 are 1 in whole numbers.
TEST_F(MoveTest, LandingSoundByFallSpeed) {
  for (int speed : {-1500, -1499}) {
    h_.reset();
    testsupport::BattleHarnessOptions o;
    o.sound = true;
    ASSERT_TRUE(Start({}, o));
    SE_LoadOne(40);
    SE_LoadOne(41);
    TASK* p = Player(200, 200);
    // A landing needs a height above ground in the frame before and 0 now, so both are set by
    // hand.
    p->motion->prev[2] = 10;
    p->motion->ipos[2] = 0;
    B(p)->verticalSpeed = speed;
    EXPECT_EQ(MEKA_CheckLanding(p), 1);
    EXPECT_EQ(SE_IsPlaying(41), speed == -1500 ? 1 : 0) << speed;
    EXPECT_EQ(SE_IsPlaying(40), speed == -1500 ? 0 : 1) << speed;
    EXPECT_EQ(B(p)->landingStep, 1) << "|speed| / 1024";
  }
}

// Slot 99 names no phase of the skill. A mech keeps its task and only records the slot, while a
// bullet is freed and the check returns 0, telling the caller that the task is gone.
TEST_F(MoveTest, ObstacleSlotPastThePhasesFreesOnlyBullets) {
  ASSERT_TRUE(Start({Strike([](fixtures::WazPhase& p, fixtures::WazFrame&) { p.Slot(WS_OBSTACLE, 99); })}));
  TASK* p = Player(200, 200);
  ASSERT_EQ(WAZA_Start(p, 0), 1);
  B(p)->contactFlags = kContactCells;
  EXPECT_EQ(MOVE_CheckObstacle(p), 1);
  EXPECT_TRUE(p->active);
  EXPECT_EQ(B(p)->pendingSlot, 99);
  EXPECT_EQ(MEKA_GetLive(0), p);
  TASK* b = Bullet(300, 200);
  B(b)->contactFlags = kContactEdges;
  EXPECT_EQ(MOVE_CheckObstacle(b), 0);
  EXPECT_FALSE(b->active);
  // A reachable obstacle slot only becomes the pending slot.
  h_.reset();
  ASSERT_TRUE(Start({Strike([](fixtures::WazPhase& ph, fixtures::WazFrame&) { ph.Slot(WS_OBSTACLE, 0); })}));
  p = Player(200, 200);
  ASSERT_EQ(WAZA_Start(p, 0), 1);
  // Without a contact the pending slot stays at the no-slot value, so slot 0 below can only come
  // from the object contact.
  B(p)->contactFlags = 0;
  EXPECT_EQ(MOVE_CheckObstacle(p), 1);
  EXPECT_EQ(B(p)->pendingSlot, kWazaNoSlot);
  B(p)->contactFlags = kContactObjects;
  MOVE_CheckObstacle(p);
  EXPECT_EQ(B(p)->pendingSlot, 0);
}

TEST_F(MoveTest, FollowersWaitForTheirTargetAndCyclesEnd) {
  // Lock point 1 follows the object-hit link, without a hit-box offset.
  ASSERT_TRUE(Start({Strike([](fixtures::WazPhase& p, fixtures::WazFrame&) {
    p.Put8(344, 2);
    p.Put8(345, 13);
  })}));
  TASK* a = Bullet(100, 100);
  TASK* b = Bullet(200, 200);
  a->work[kTamaLinkHit] = WAZA_Link(b);
  B(a)->lock[0].target = WAZA_Link(b);
  B(a)->shotClass = 1;
  MotionVector* v = b->motion->table[0];
  v->used = v->on = 1;
  // Four pixels a frame in direction 0, to the right, so the target leaves x = 200 during the
  // pass.
  v->comp[VEC_SPEED] = MotionComponent{VEC_MODE_ON, 4 << 8, 4 << 8, 0, 0, 4 << 8};
  v->comp[VEC_DIR] = MotionComponent{VEC_MODE_ON, 0, 0, 0, 0, 0};
  // The follower stands before its target in the list, so moving in plain list order would put it
  // at the target's old place.
  TASK* list[2] = {a, b};
  EXPECT_EQ(MOVE_Proc(nullptr, list, 2), 2);
  EXPECT_GT(b->motion->ipos[0], 200);
  EXPECT_EQ(a->motion->ipos[0], b->motion->ipos[0]) << "the follower moves after its target, to its new place";
  EXPECT_EQ(a->motion->ipos[1], 200);
  // Two followers of each other: the frame ends, neither is moved.
  b->work[kTamaLinkHit] = WAZA_Link(a);
  // This closes the circle: each now waits for the other. The pass must notice that nothing can go
  // first and still return, with the first bullet left at x = 50.
  B(b)->lock[0].target = WAZA_Link(a);
  B(b)->shotClass = 1;
  TASK_Motion_SetPos(a->motion, 50, 50, 0);
  EXPECT_EQ(MOVE_Proc(nullptr, list, 2), 2);
  EXPECT_EQ(a->motion->ipos[0], 50);
}

}  // namespace

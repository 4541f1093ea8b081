// Phase sub-records at run time: the set-ups of the skill vector on phase
// entry, the per-frame scale and tracking, effect specs, lock points and the
// hit-box selection.
#include <vector>

#include "platform/random.h"
#include "tests/battle/skill_env.h"
#include "tests/support/map_files.h"

namespace {

using fixtures::WazPhase;
using fixtures::WazRecord;

class SubRecords : public SkillEnv {
 protected:
  static MotionComponent& C(TASK* t, int c) { return t->motion->table[3]->comp[c]; }
};

TEST(Ranges, MinimumMaximumAndKeep) {
  plat::Srand(5);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(WAZA_Range(10, 10), 10);
    EXPECT_EQ(WAZA_Range(10, 3), 10);  // a maximum below the minimum gives the minimum
    const int32_t v = WAZA_Range(-3, 3);
    EXPECT_GE(v, -3);
    EXPECT_LE(v, 3);
  }
  plat::Lcg same(77);
  plat::Srand(77);
  EXPECT_EQ(WAZA_Range(0, 999), same.Next() % 1000);
}

// On phase entry the speed, jump, move-direction and chip-direction calcs set
// up vector 3; a minimum of -32768 leaves its value.
TEST_F(SubRecords, SetUpsOnPhaseEntry) {
  WazRecord r("setups");
  WazPhase& p = r.phases[0];
  p = OneFramePhase(1000);
  p.Put16(38, 4), p.Put16(40, 4);      // speed: initial 4
  p.Put16(42, 8), p.Put16(44, 8);      // final 8
  p.Put16(46, 64), p.Put16(48, 64);    // increment 64
  p.Put8(56, 2);                       // move direction toward lock point 2
  p.Put16(62, 10), p.Put16(64, 10);    // offset 10 degrees
  p.Put32(68, 512), p.Put32(72, 512);  // 2 degrees a frame
  p.Put8(80, 1);                       // chip direction toward lock point 2
  p.Put8(81, 1);                       // shortest turn
  p.Put32(92, -768), p.Put32(96, -768);
  p.Put8(104, 0);                      // jump: relative minimum height
  p.Put8(105, 3), p.Put8(106, 3);      // vertical speed 3
  p.Put16(108, -128), p.Put16(110, -128);
  p.Put16(112, -512), p.Put16(114, -512);
  p.Put16(116, 16), p.Put16(118, 16);
  p.Put16(120, 5), p.Put16(122, 5);
  LoadSkills({r});
  TASK* t = Mech(0, 100, 100, 20);
  TASK* target = Mech(1, 100, 200);  // straight below: 90 degrees
  B(t)->lock[1].target = WAZA_Link(target);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  const MotionComponent& speed = C(t, VEC_SPEED);
  EXPECT_EQ(speed.mode, VEC_MODE_ON);
  EXPECT_EQ(speed.current, 4 * 256);
  EXPECT_EQ(speed.base, 8 * 256);
  EXPECT_EQ(speed.step, 64);
  const MotionComponent& dir = C(t, VEC_DIR);
  EXPECT_EQ(dir.mode, VEC_MODE_ON);
  EXPECT_EQ(dir.base, 90 * 256);
  EXPECT_EQ(dir.offset, 10 * 256);
  EXPECT_EQ(dir.step, 512);  // toward 100 degrees from 0
  const MotionComponent& face = C(t, VEC_ANGLE2);
  EXPECT_EQ(face.mode, VEC_MODE_SHORTEST);
  EXPECT_EQ(face.base, 90 * 256);
  EXPECT_EQ(face.step, 768);  // unsigned: the shorter way is the component's
  const MotionComponent& vert = C(t, VEC_THIRD);
  EXPECT_EQ(B(t)->verticalSpeed, 3 * 256);
  EXPECT_EQ(vert.current, -128);
  EXPECT_EQ(vert.base, -512);
  EXPECT_EQ(vert.step, -16);
  EXPECT_EQ(B(t)->minHeight, 25);  // 5 above the height at entry
  EXPECT_EQ(t->motion->table[3]->on, 1);
  EXPECT_EQ(t->motion->table[0]->comp[VEC_THIRD].mode, VEC_MODE_OFF);
}

// A frame's scale calc sets the scale on frame start; it then steps to its
// target and the sprite follows.
TEST_F(SubRecords, ScaleRampsToItsTarget) {
  WazRecord r("scale");
  r.phases[0] = OneFramePhase(1000);
  fixtures::WazFrame& f = r.phases[0].frames[0];
  f.Put16(34, 128), f.Put16(36, 128), f.Put16(38, 300), f.Put16(40, 300), f.Put16(42, 100), f.Put16(44, 100);
  LoadSkills({r});
  TASK* t = Mech(0, 0, 0);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  SpriteObject* o = SPR_GetObject(t->disp->sprite);
  EXPECT_EQ(o->scaleX, 128);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    Frame(t);
    seen.push_back(o->scaleY);
  }
  EXPECT_EQ(seen, (std::vector<int>{228, 300, 300}));
}

// Draw attribute and shadow of a frame go to the sprite and the block.
TEST_F(SubRecords, FrameDrawSettings) {
  WazRecord r("draw");
  r.phases[0] = OneFramePhase(1000);
  r.phases[0].frames[0].Put16(18, 12);
  r.phases[0].frames[0].Put16(20, 200);
  r.phases[0].frames[0].Put8(8, 16 | 2);
  LoadSkills({r});
  TASK* t = Mech(0, 0, 0);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  SpriteObject* o = SPR_GetObject(t->disp->sprite);
  EXPECT_EQ(o->blitMode, 0x80u);
  EXPECT_EQ(B(t)->blitMode, 0x80u);
  EXPECT_EQ(o->level, 200);
  EXPECT_EQ(t->disp->word, 2);  // shadow kind
  EXPECT_EQ(o->ownerByte, 1);   // ground cut
}

TEST_F(SubRecords, LockKindsAndDepth) {
  LoadSkills({WazRecord("lock")});
  TASK* owner = Mech(0, 10, 20, 0);
  TASK* a = Mech(1, 50, 60, 5);
  TASK* b = Mech(2, 70, 80, 0);
  TASK* self = Mech(3, 0, 0, 0);
  B(self)->mechId = 0;
  B(a)->mechId = 0;  // a is a bullet of the owner
  // a chain of two live links: self -> a -> b
  self->work[kTamaLinkPrev] = WAZA_Link(a);
  a->work[kTamaLinkPrev] = WAZA_Link(b);
  B(self)->lock[1].target = WAZA_Link(b);
  struct Case {
    int kind1, kind2;
    int32_t depth1;
    TASK* expect;
  };
  const std::vector<Case> cases = {
      {1, 0, 0, self}, {10, 0, 0, owner}, {6, 0, 0, a},  {6, 0, 1, a},     {6, 0, 2, b},
      {6, 0, 3, b},    {4, 0, 0, b},      {6, 10, 1, owner}, {7, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    WazaLockSpec spec{};
    spec.kind1 = static_cast<uint8_t>(c.kind1);
    spec.kind2 = static_cast<uint8_t>(c.kind2);
    spec.depth1 = c.depth1;
    WazaLockPoint lp{};
    EXPECT_EQ(WAZA_Lock_Resolve(self, &spec, &lp), 1);
    EXPECT_EQ(WAZA_LinkTask(lp.target), c.expect) << c.kind1 << " " << c.depth1;
    if (c.expect != nullptr) {
      EXPECT_EQ(lp.x, c.expect->motion->ipos[0]);
      EXPECT_EQ(lp.dz, c.expect->motion->ipos[2]);
    }
  }
  WazaLockSpec keep{};
  keep.kind1 = 15;
  WazaLockPoint lp{};
  lp.x = 1234;
  EXPECT_EQ(WAZA_Lock_Resolve(self, &keep, &lp), 0);
  EXPECT_EQ(lp.x, 1234);
  keep.kind1 = 11;  // the actor's position plus the stored offsets
  lp.dx = 5, lp.dy = 6, lp.dz = 7;
  EXPECT_EQ(WAZA_Lock_Resolve(a, &keep, &lp), 1);
  EXPECT_EQ(lp.x, 55);
  EXPECT_EQ(lp.y, 66);
  EXPECT_EQ(lp.z, 12);
}

// The origin lock moves the actor onto its target every frame.
TEST_F(SubRecords, PositionLockFollowsTheOrigin) {
  WazRecord r("follow");
  r.phases[0] = OneFramePhase(1000);
  r.phases[0].Put8(345, 10);  // lock spec 1: the owning mech
  r.phases[0].Put8(344, 1);   // but not its height
  LoadSkills({r});
  TASK* owner = Mech(0, 300, 200, 0);
  TASK* t = Mech(1, 0, 0, 9);
  B(t)->mechId = 0;
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(t->motion->ipos[0], 300);
  EXPECT_EQ(t->motion->ipos[1], 200);
  EXPECT_EQ(t->motion->ipos[2], 9);
  TASK_Motion_SetPos(owner->motion, 320, 210, 0);
  Frame(t);
  EXPECT_EQ(t->motion->ipos[0], 320);
  EXPECT_EQ(t->motion->ipos[1], 210);
}

TEST_F(SubRecords, HitBoxOffsetsAreAddedToTheLockPoint) {
  LoadSkills({WazRecord("box")});
  TASK* self = Mech(0, 0, 0);
  TASK* target = Mech(1, 100, 100);
  SPR_StartAnim(target->disp->sprite, 30, 1, 1);  // its pattern has hit box 6
  WazaLockSpec spec{};
  spec.kind1 = 0;
  spec.boxMode = 3;
  spec.boxMask = 7;  // box 6
  WazaLockPoint lp{};
  lp.target = WAZA_Link(target);
  ASSERT_EQ(WAZA_Lock_Resolve(self, &spec, &lp), 1);
  ASSERT_EQ(WAZA_Lock_AddBox(self, &spec, &lp, -1, &lp.sel), 1);
  EXPECT_EQ(lp.ox, -4);
  EXPECT_EQ(lp.oy, -8);
  EXPECT_EQ(lp.oz, 12);
  EXPECT_EQ(lp.x, 96);
  EXPECT_EQ(lp.y, 92);
  EXPECT_EQ(lp.dz, 12);
  spec.flags = 2;  // the target's position, no box
  ASSERT_EQ(WAZA_Lock_Resolve(self, &spec, &lp), 1);
  WAZA_Lock_AddBox(self, &spec, &lp, -1, &lp.sel);
  EXPECT_EQ(lp.x, 100);
  lp.target = 0;
  EXPECT_EQ(WAZA_Lock_AddBox(self, &spec, &lp, -1, &lp.sel), 0);
}

TEST(BoxSelection, InOrderBackAndForthAndAtRandom) {
  WazaLockSpec spec{};
  spec.boxMode = 2;
  spec.boxMask = (1 << 3) | (1 << 5);
  WazaBoxState s{0, 0, 1};
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) order.push_back(WAZA_BoxSel_Next(&spec, &s));
  EXPECT_EQ(order, (std::vector<int>{3, 5, 3, 5, 3}));

  spec.several = 1;
  spec.boxMask = (1 << 1) | (1 << 4);
  s = WazaBoxState{0, 2, 1};
  std::vector<int> pingPong;
  for (int i = 0; i < 4; ++i) pingPong.push_back(WAZA_BoxSel_Next(&spec, &s));
  EXPECT_EQ(pingPong[0], 4);
  for (int b : pingPong) EXPECT_TRUE(b == 1 || b == 4) << b;

  spec.several = 2;
  spec.boxMask = (1 << 7) | (1 << 9);
  plat::Srand(1234);
  plat::Lcg same(1234);
  for (int i = 0; i < 6; ++i) {
    int expect = -1;
    while (expect != 7 && expect != 9) expect = same.Next() % 31;
    s = WazaBoxState{0, 0, 1};
    EXPECT_EQ(WAZA_BoxSel_Next(&spec, &s), expect);
  }

  spec.boxMask = 0;
  EXPECT_EQ(WAZA_BoxSel_Next(&spec, &s), -1);
  spec.boxMode = 3;
  spec.boxMask = 1;
  EXPECT_EQ(WAZA_BoxSel_Next(&spec, &s), 0);
  spec.boxMode = 0;
  EXPECT_EQ(WAZA_BoxSel_Next(&spec, &s), -1);
}

TEST_F(SubRecords, VectorOperations) {
  LoadSkills({WazRecord("vec")});
  TASK* t = Mech(0, 0, 0);
  WAZA_Vec_SetSpeed(t, 3, 2, 6, -32);
  EXPECT_EQ(C(t, VEC_SPEED).current, 512);
  EXPECT_EQ(C(t, VEC_SPEED).base, 1536);
  EXPECT_EQ(C(t, VEC_SPEED).step, 32);
  EXPECT_EQ(t->motion->speed, 2);
  WAZA_Vec_SetDir(t, 3, 45);
  EXPECT_EQ(C(t, VEC_DIR).base, 45 * 256);
  EXPECT_EQ(C(t, VEC_DIR).mode, VEC_MODE_SHORTEST);
  WAZA_Vec_SetFace(t, 3, 180);
  EXPECT_EQ(C(t, VEC_ANGLE2).current, 180 * 256);
  WAZA_Vec_SetKnock(t, 3, 4, -64);
  EXPECT_EQ(B(t)->verticalSpeed, 1024);
  EXPECT_EQ(C(t, VEC_THIRD).base, -64);
}

}  // namespace

namespace {

// A map of 40 x 30 cells with a wall at columns 12 and 13, rows 10..20, one
// view over it, and mechs tracking across it.
class OnAMap : public SkillEnv {
 protected:
  void SetUp() override {
    SkillEnv::SetUp();
    Map_Init();
    Write("Bmp\\Map\\chips.grp", fixtures::MakeChipSheet(2, 2));
    fixtures::MapSpec s;
    s.chipSheet = "Bmp\\Map\\chips.bmp";
    s.width = 40 * 16;
    s.height = 30 * 16;
    s.areas[0] = RECT{0, 0, 40 * 16, 30 * 16};
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        s.chips.push_back(0);
        s.attrA.push_back((x == 12 || x == 13) && y >= 10 && y <= 20 ? 1 : 0);
        s.attrB.push_back(0);
      }
    Write("Bmp\\Map\\field.map", fixtures::MakeMap(s));
    ASSERT_EQ(Map_Load("field"), 1);
    Map_SelectArea(0);
    view_ = Map_CreateView(0, 0, 0, 640, 480, 0);
    ASSERT_NE(view_, nullptr);
  }
  void TearDown() override {
    if (view_ != nullptr && view_->active) TASK_Del(view_);
    Map_Free();
    SkillEnv::TearDown();
  }
  TASK* Tracker(const WazRecord& r, int32_t x, int32_t y) {
    LoadSkills({r});
    TASK* t = Mech(0, x, y);
    for (int i = 0; i < 4; ++i) t->disp->boxes[kBodyBoxTerrain][i] = std::vector<int32_t>{-8, -16, 16, 16}[i];
    return t;
  }
  TASK* view_ = nullptr;
};

TEST_F(OnAMap, MoveDirectionTracksLockPoint2EveryFrame) {
  WazRecord r("track");
  r.phases[0] = OneFramePhase(1000);
  r.phases[0].Put8(56, 2);  // toward lock point 2
  r.phases[0].Put8(57, 2);  // every frame
  TASK* t = Tracker(r, 100, 100);
  TASK* target = Mech(1, 200, 100);
  B(t)->lock[1].target = WAZA_Link(target);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(t->motion->table[3]->comp[VEC_DIR].base, 0);
  TASK_Motion_SetPos(target->motion, 100, 300, 0);
  Frame(t);
  EXPECT_EQ(t->motion->table[3]->comp[VEC_DIR].base, 90 * 256);
}

// Around the wall: the straight line and the way ahead are blocked, so the
// nearest clear heading is taken, 15-degree steps with the left side first.
TEST_F(OnAMap, WallAvoidanceFindsTheNearestClearHeading) {
  WazRecord r("around");
  r.phases[0] = OneFramePhase(1000);
  r.phases[0].Put8(56, 3);
  r.phases[0].Put8(57, 2);
  TASK* t = Tracker(r, 100, 240);
  TASK* target = Mech(1, 400, 240);
  B(t)->lock[1].target = WAZA_Link(target);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  B(t)->lineClear = 255;
  Frame(t);
  EXPECT_EQ(B(t)->lineClear, 0);
  EXPECT_EQ(t->motion->table[3]->comp[VEC_DIR].base, 315 * 256);
  EXPECT_EQ(B(t)->searchDistance, 200);
  // In the clear the base is the target's direction again.
  TASK_Motion_SetPos(t->motion, 100, 40, 0);
  B(t)->lineClear = 255;
  Frame(t);
  EXPECT_EQ(t->motion->table[3]->comp[VEC_DIR].base, MTH_GetAngle(100, 40, 400, 240) * 256);
}

// Phase entry sets the mech's camera, the view's zoom and an entry quake.
TEST_F(OnAMap, PhaseEntryDrivesTheView) {
  WazRecord r("camera");
  r.phases[0] = OneFramePhase(1000);
  r.phases[0].Put8(142, 3);      // camera: follow itself
  r.phases[0].Put8(128, 1);      // zoom: apply
  r.phases[0].Put16(130, 512);   // to twice as large
  r.phases[0].Put16(134, 460);
  r.phases[0].Put16(138, 8);
  r.phases[0].Put8(324, 1);      // quake on entry
  r.phases[0].Put8(325, 10);
  r.phases[0].Put8(326, 40);
  TASK* t = Tracker(r, 320, 240);
  Map_SetViewOwner(0, t);
  ASSERT_EQ(B(t)->view, view_->index);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  const MapViewData* v = Map_ViewData(view_);
  EXPECT_EQ(v->mode, 2);
  EXPECT_EQ(v->taskA, t->index);
  EXPECT_EQ(v->zoomX, 128);
  EXPECT_EQ(v->targetZoomX, 154);
  EXPECT_EQ(v->hitStop, 11);
  EXPECT_EQ(v->quakeAmplitude, 20);
}

}  // namespace

namespace {

// The frequency code of an effect spec below 64 is a count: 63 gives one.
TEST(EffectFrequency, CodesBelow64AreCounts) {
  EXPECT_EQ(BAT_Chance_Get(63), 1);
  EXPECT_EQ(BAT_Chance_Get(60), 4);
  EXPECT_EQ(BAT_Chance_Get(0), 64);
}

}  // namespace

namespace {

// Turn braking: far from its target heading the speed's offset drops by the
// speed step each frame (not below a target speed of 0); close to it the
// offset returns toward 0.
TEST_F(SubRecords, TurnBrakingSlowsWhileFarFromTheHeading) {
  WazRecord r("brake");
  r.phases[0] = OneFramePhase(1000);
  WazPhase& p = r.phases[0];
  p.Put16(38, 2), p.Put16(40, 2), p.Put16(42, 2), p.Put16(44, 2);  // speed 2
  p.Put16(46, 128), p.Put16(48, 128);                            // step 0.5
  p.Put8(57, 8);                                                 // brake while turning
  p.Put16(58, 0), p.Put16(60, 0);                                // heading 0
  p.Put16(62, 180), p.Put16(64, 180);                            // toward 180
  LoadSkills({r});
  TASK* t = Mech(0, 0, 0);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  MotionComponent& speed = C(t, VEC_SPEED);
  std::vector<int32_t> offsets;
  for (int i = 0; i < 5; ++i) {
    Frame(t);
    offsets.push_back(speed.offset);
  }
  EXPECT_EQ(offsets, (std::vector<int32_t>{-128, -256, -384, -512, -512}));
  EXPECT_LT(speed.step, 0);  // toward the lower target
  C(t, VEC_DIR).current = 170 * 256;  // now within 45 degrees
  Frame(t);
  EXPECT_EQ(speed.offset, -384);
  speed.current = 0;  // below the target speed now: the step turns upward
  Frame(t);
  EXPECT_EQ(speed.offset, -256);
  EXPECT_EQ(speed.step, 128);
}

TEST_F(SubRecords, ChipDirectionTracksLockPoint2) {
  WazRecord r("chip");
  r.phases[0] = OneFramePhase(1000);
  r.phases[0].Put8(80, 1);
  r.phases[0].Put8(81, 2);
  LoadSkills({r});
  TASK* t = Mech(0, 100, 100);
  TASK* target = Mech(1, 100, 0);
  B(t)->lock[1].target = WAZA_Link(target);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(C(t, VEC_ANGLE2).base, 270 * 256);
  TASK_Motion_SetPos(target->motion, 0, 100, 0);
  Frame(t);
  EXPECT_EQ(C(t, VEC_ANGLE2).base, 180 * 256);
}

// A wavy laser segment swings its heading offset between its bounds.
TEST_F(SubRecords, AWavyLaserSwingsBetweenItsBounds) {
  WazaRecord type;
  WAZA_Record_Default(&type);
  WazaPhase& p = type.phases[0];
  p.frames[0].waitMin = p.frames[0].waitMax = 1000;
  p.frames[0].animType = 2;
  p.facing.initial[0] = p.facing.initial[1] = 5;
  p.facing.final_[0] = -20;
  p.facing.final_[1] = 20;
  p.facing.increment[0] = p.facing.increment[1] = 8;
  g_BulletTable.records = &type;
  g_BulletTable.count = 1;
  LoadSkills({WazRecord("none")});
  TASK* t = TASK_Make(TT_TAMA, TASK_GROUP_BATTLE, sizeof(TamaData));
  made_.push_back(t);
  TASK_Display_Make(t)->sprite = -1;
  TASK_Motion_Make(t);
  TASK_Battle_Make(t);
  for (int k = 0; k < 4; ++k) t->motion->table[k] = VEC_Alloc(t, k);
  TamaWave wave{};
  TAMA_Data(t)->wave = &wave;
  BattleBlock* b = B(t);
  b->actorKind = 1;
  b->shotClass = 2;
  b->view = -1;
  b->running = 1;
  b->skill = 0;
  b->phase = -1;
  for (int16_t& s : b->loopSe) s = -1;
  ASSERT_EQ(WAZA_Phase_Enter(t, 0), 1);
  EXPECT_EQ(wave.angleStep, 5);
  EXPECT_EQ(wave.step, 8);
  std::vector<int> offsets;
  for (int i = 0; i < 9; ++i) {
    WAZA_Main(t);
    offsets.push_back(wave.offset);
  }
  EXPECT_EQ(offsets, (std::vector<int>{8, 16, 20, 12, 4, -4, -12, -20, -12}));
  EXPECT_EQ(C(t, VEC_DIR).offset, -12 * 256);
  g_BulletTable = BulletTable{};
  WAZA_Record_Free(&type);
}

}  // namespace

namespace {

TEST_F(OnAMap, VibrationOnLanding) {
  WazRecord r("land");
  r.phases[0] = OneFramePhase(1000);
  r.phases[0].Put8(324, 2);
  r.phases[0].Put8(325, 6);
  r.phases[0].Put8(326, 30);
  TASK* t = Tracker(r, 320, 240);
  Map_SetViewOwner(0, t);
  Height(t, 10);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  Frame(t);
  EXPECT_EQ(Map_ViewData(view_)->quakeAmplitude, 0);  // still in the air
  Height(t, 0);
  Frame(t);
  EXPECT_EQ(Map_ViewData(view_)->quakeAmplitude, 15);
  EXPECT_EQ(Map_ViewData(view_)->hitStop, 7);
}

}  // namespace

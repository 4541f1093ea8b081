// Effects: every kind spawns and ends, the afterimage fade and its hit-stop
// freeze, the children of the burst kinds, surface hits by class, the action
// registrations, and a pool that fills up.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "platform/random.h"
#include "tests/battle/effect_env.h"

namespace {

class EffectTest : public EffectEnv {};

TEST_F(EffectTest, EveryKindSpawnsAndEnds) {
  TASK* mech = Mech(0, 100, 100);
  for (int kind = 0; kind < kEftKinds; ++kind) {
    SCOPED_TRACE(kind);
    plat::Srand(static_cast<uint32_t>(kind));
    TASK* e = EFT_Make(mech, kind, 100, 100, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, TT_EFFECT);
    EXPECT_EQ(EFT_Data(e)->kind, kind);
    EXPECT_EQ(e->priority, (kind == 4 || kind == 23 || kind == 26 || kind == 33) ? 3 : 4);
    EXPECT_EQ(Spr(e)->priority, 128);
    int frames = 0;
    while (Effects() > 0 && frames < 400) Frame(), ++frames;
    EXPECT_EQ(Effects(), 0) << "still running after " << frames << " frames";
  }
}

TEST_F(EffectTest, UnknownKindsAndMissingParentsSpawnNothing) {
  const int before = TASK_DATA.activeHead;
  for (int kind : {-1, 43, 1000}) EXPECT_EQ(EFT_Make(nullptr, kind, 0, 0, 0), nullptr);
  EXPECT_TRUE(Logged("is not one of the 43 kinds"));
  for (int kind : {0, 1, 2, 4, 5, 6, 7, 8, 33, 34, 35}) EXPECT_EQ(EFT_Make(nullptr, kind, 0, 0, 0), nullptr) << kind;
  EXPECT_TRUE(Logged("needs a parent task"));
  EXPECT_EQ(Effects(), 0);
  EXPECT_EQ(TASK_DATA.activeHead, before);
  // Kinds that ignore their parent spawn without one.
  EXPECT_NE(EFT_Make(nullptr, 10, 0, 0, 0), nullptr);
}

TEST_F(EffectTest, AfterimageFadesAndFreezesDuringHitStop) {
  TASK* mech = Mech(0, 50, 60);
  TASK* e = EFT_Make(mech, 0, 50, 60, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Spr(e)->blitMode & ~3u, static_cast<uint32_t>(BM_ALPHA));
  std::vector<int> levels{Spr(e)->level};
  BattleClockStop = 1;  // the map hidden: a hit-stop state
  Frame();
  EXPECT_EQ(Spr(e)->level, 30);
  BattleClockStop = 0;
  while (e->active && EFT_Data(e) != nullptr && levels.size() < 10) {
    Frame();
    if (e->active && e->type == TT_EFFECT && Spr(e) != nullptr) levels.push_back(Spr(e)->level);
  }
  EXPECT_EQ(levels, (std::vector<int>{30, 24, 18, 12}));
  EXPECT_EQ(Effects(), 0);
}

TEST_F(EffectTest, BurstKindsMakeTheirChildren) {
  TASK* e = EFT_Make(nullptr, 36, 200, 150, 0);
  ASSERT_NE(e, nullptr);
  const std::vector<TASK*> kids = EffectsOfKind(35);
  ASSERT_EQ(kids.size(), 30u);
  std::set<int> dirs;
  for (TASK* k : kids) dirs.insert(k->motion->table[0]->comp[VEC_DIR].current >> 8);
  std::set<int> want;
  for (int i = 0; i < 30; ++i) want.insert(i * 12);
  EXPECT_EQ(dirs, want);
  for (const auto& [kind, child, n] : std::vector<std::tuple<int, int, size_t>>{
           {11, 31, 1}, {12, 32, 4}, {13, 32, 8}, {20, 32, 1}, {24, 28, 32}, {37, 28, 16}}) {
    TASK_Del_Effects();
    ASSERT_NE(EFT_Make(nullptr, kind, 10, 10, 0), nullptr);
    EXPECT_EQ(EffectsOfKind(child).size(), n) << kind;
    for (TASK* k : EffectsOfKind(child)) EXPECT_EQ(k->motion->ipos[0], 10);
  }
}

TEST_F(EffectTest, MovingKindsFollowTheirVectors) {
  // Kind 30 falls straight down at 64 or more pixels a frame.
  TASK* e = EFT_Make(nullptr, 30, 100, 100, 0);
  ASSERT_NE(e, nullptr);
  Frame();
  EXPECT_EQ(e->motion->ipos[0], 100);
  EXPECT_GE(e->motion->ipos[1], 100 + 56);  // the first step already slows it
  EXPECT_EQ(Spr(e)->y, e->motion->ipos[1]);
  // Kind 28's speed falls by one a frame and it ends at 0.
  TASK_Del_Effects();
  TASK* s = EFT_Make(nullptr, 28, 0, 0, 0);
  const int32_t speed = s->motion->table[0]->comp[VEC_SPEED].current >> 8;
  EXPECT_GE(speed, 16);
  EXPECT_LE(speed, 47);
  int frames = 0;
  while (s->active && s->type == TT_EFFECT && frames < 100) Frame(), ++frames;
  EXPECT_EQ(frames, speed + 1);  // the update after the last step sees 0
}

TEST_F(EffectTest, ArcEndsWithItsParentArc) {
  plat::Srand(7);
  TASK* root = EFT_Make(nullptr, 21, 100, 100, 0);
  ASSERT_NE(root, nullptr);
  TASK* child = EFT_Make(root, 21, 108, 100, 0);
  ASSERT_NE(child, nullptr);
  const uint32_t serial = child->serial;
  TASK_Del(root);
  Frame();
  EXPECT_FALSE(child->active && child->serial == serial);
}

TEST_F(EffectTest, AFullPoolStopsTheChildrenWithoutHarm) {
  std::vector<TASK*> filler;
  while (TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0)) filler.push_back(t);
  ASSERT_FALSE(filler.empty());
  TASK_Del(filler.back());
  TASK_Del(filler[filler.size() - 2]);
  filler.resize(filler.size() - 2);
  // Room for the burst and one child: the other 29 are not made.
  TASK* e = EFT_Make(nullptr, 36, 0, 0, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(EffectsOfKind(35).size(), 1u);
  EXPECT_EQ(EFT_Make(nullptr, 10, 0, 0, 0), nullptr);
  for (int i = 0; i < 30; ++i) Frame();
  for (TASK* t : filler) TASK_Del(t);
}

TEST_F(EffectTest, RegistrationsAreCounted) {
  // Action 41 is one of the start-up registrations: its image is held.
  const int held = Refs("eff");
  EXPECT_GT(held, 0);
  EFT_Spr_Set(0);
  const int withZero = Refs("eff");
  EXPECT_EQ(withZero, held + 1);
  EFT_Spr_Set(0);
  EXPECT_EQ(Refs("eff"), withZero);
  EFT_Spr_Del(0);
  EXPECT_EQ(Refs("eff"), withZero);
  EFT_Spr_Del(0);
  EXPECT_EQ(Refs("eff"), held);
  plat::debugcapture::Take();
  EFT_Spr_Del(0);
  EXPECT_TRUE(Logged(kTextEftDelUnused));
  EXPECT_EQ(Refs("eff"), held);
  EFT_Spr_Set(-1);
  EFT_Spr_Set(kEftActions);
  EFT_Spr_Del(-1);
  EXPECT_EQ(Refs("eff"), held);
}

TEST_F(EffectTest, AMissingSetLeavesEffectsUndrawn) {
  EFT_Exit();
  folder_.WriteHostFile("Bmp/Effect/Effect.spr", "SPQ");
  EFT_Init();
  EXPECT_EQ(EffectSpriteSetSlot, -1);
  EXPECT_EQ(EFT_Make(nullptr, 10, 0, 0, 0), nullptr);
  EFT_Spr_Set(41);
  EFT_Spr_Del(41);
}

// A one-row map whose cell c has surface class c (cell 5: class 0 with
// attribute A 2, cell 6: class 7).
class SurfaceTest : public EffectEnv {
 protected:
  void SetUp() override {
    EffectEnv::SetUp();
    StageMap& m = g_StageMap;
    m.loaded = 1;
    m.columns = 8;
    m.rows = 1;
    m.width = 128;
    m.height = 16;
    m.cells.assign(8, MapCell{});
    for (int c = 0; c < 8; ++c) m.cells[static_cast<size_t>(c)].attrB = static_cast<uint8_t>(c < 5 ? c : c == 5 ? 0 : 7);
    m.cells[5].attrA = 2;
  }
  // Kinds spawned by n surface hits at the cell, by kind.
  std::map<int, int> Hits(int cell, int mode, int n) {
    TASK_Del_Effects();
    std::map<int, int> out;
    for (int i = 0; i < n; ++i) EFT_SurfaceHit(nullptr, cell * 16 + 8, 8, mode);
    for (int i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next)
      if (const EftData* d = EFT_Data(TASK_DATA.rec[i])) ++out[d->kind];
    return out;
  }
};

TEST_F(SurfaceTest, HeavyHitsByClass) {
  plat::Srand(1);
  TASK* mech = Mech(0, 0, 0);
  (void)mech;
  // Heavy: fixed sets of kinds (kinds 6 and 7 need a parent; the parent here
  // is none, so the debris and leaves are not made).
  EXPECT_EQ(Hits(0, 1, 1), (std::map<int, int>{{3, 1}, {27, 1}}));
  EXPECT_EQ(Hits(1, 1, 1), (std::map<int, int>{{3, 1}, {27, 1}}));
  EXPECT_EQ(Hits(3, 1, 1), (std::map<int, int>{}));
  EXPECT_EQ(Hits(4, 1, 1), (std::map<int, int>{{9, 1}}));
  EXPECT_EQ(Hits(5, 1, 1), (std::map<int, int>{}));  // attribute A 2
  EXPECT_EQ(Hits(6, 1, 1), (std::map<int, int>{}));  // class beyond 4
  EXPECT_EQ(Hits(9, 1, 1), (std::map<int, int>{}));  // outside the map
}

TEST_F(SurfaceTest, HitsWithAParentByClassAndStrength) {
  plat::Srand(3);
  TASK* mech = Mech(0, 40, 8);
  auto hits = [&](int cell, int mode, int n) {
    TASK_Del_Effects();
    std::map<int, int> out;
    for (int i = 0; i < n; ++i) EFT_SurfaceHit(mech, cell * 16 + 8, 8, mode);
    for (int i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next)
      if (const EftData* d = EFT_Data(TASK_DATA.rec[i])) ++out[d->kind];
    return out;
  };
  EXPECT_EQ(hits(1, 1, 1), (std::map<int, int>{{3, 1}, {6, 4}, {27, 1}}));
  EXPECT_EQ(hits(2, 1, 1), (std::map<int, int>{{3, 1}, {6, 4}, {7, 8}, {27, 1}}));
  // Light hits over many tries: only the light kinds, at about their odds.
  std::map<int, int> light = hits(0, 0, 400);
  EXPECT_EQ(light.size(), 1u);
  EXPECT_NEAR(light[2], 100, 40);
  light = hits(4, 0, 300);
  EXPECT_EQ(light.size(), 1u);
  EXPECT_NEAR(light[8], 100, 40);
  light = hits(2, 0, 200);
  EXPECT_NEAR(light[7], 100, 40);
  EXPECT_NEAR(light[6], 40, 25);
  EXPECT_EQ(hits(3, 0, 100), (std::map<int, int>{}));
  // Mode -1: heavy only for a fast fall that has reached the ground.
  WAZA_Block(mech)->verticalSpeed = 1200;
  EXPECT_EQ(hits(0, -1, 1), (std::map<int, int>{{3, 1}, {27, 1}}));
  Height(mech, 5);
  EXPECT_EQ(hits(0, -1, 1).count(3), 0u);
}

TEST_F(SurfaceTest, BodySurfaceSkipsAnInvisibleMech) {
  TASK* mech = Mech(0, 40, 8);
  SPR_GetObject(mech->disp->sprite)->visible = 0;
  EXPECT_EQ(EFT_BodySurface(mech, 4), 0);
  SPR_GetObject(mech->disp->sprite)->visible = 1;
  EXPECT_EQ(EFT_BodySurface(mech, 4), 1);
}

}  // namespace

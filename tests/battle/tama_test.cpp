// Bullets: the bullet table file, volleys by count and interval, the angle
// ramps, the chain links and their repair, laser lengths, bullet types
// checked against the table.
#include <gtest/gtest.h>

#include <vector>

#include "battle/bullet/tama.h"
#include "platform/files.h"
#include "platform/random.h"
#include "tests/battle/effect_env.h"

namespace {

// Fire record fields (offsets in the phase image).
constexpr size_t kFireType = 240, kFireClass = 242, kFireFlags2 = 247, kFireDirection = 252, kFireLoops = 254,
                 kFireSimultaneous = 256, kFireInterval = 262, kFireAngle = 268, kFireAngleStep = 272;

class TamaTest : public EffectEnv {
 protected:
  void TearDown() override {
    TASK_Del_Effects();
    TAMA_Data_Del();
    EffectEnv::TearDown();
  }
  // A bullet type: one phase of one frame that lasts `wait` frames.
  static fixtures::WazRecord BulletType(int wait = 200) {
    fixtures::WazRecord r("bullet");
    fixtures::WazPhase p;
    p.frames[0].Wait(wait, wait).Action(10);
    p.frames[0].Put8(9, 2);
    r.phases = {p};
    return r;
  }
  // A mech skill whose one frame fires the volley of `fire` for 60 frames.
  static fixtures::WazRecord Firing(const std::function<void(fixtures::WazPhase&)>& fire) {
    fixtures::WazRecord r("firing");
    fixtures::WazPhase p;
    p.frames[0].Wait(60, 60).Action(20);
    p.frames[0].Put8(8, 8);  // fire the volley
    p.frames[0].Put8(9, 2);
    p.Put16(kFireType, 0);
    fire(p);
    r.phases = {p};
    return r;
  }
  void LoadTable(const std::vector<fixtures::WazRecord>& types) {
    Write("Dat\\Waza\\Tama.dat", fixtures::MakeTama(types));
    ASSERT_EQ(TAMA_Data_Load(0), 1);
  }
  // A mech at (100, 100) running the firing skill, aiming at (200, 100).
  TASK* Firer(const fixtures::WazRecord& skill) {
    LoadSkills({skill});
    TASK* m = Mech(0, 100, 100);
    EXPECT_EQ(WAZA_Start(m, 0), 1);
    BattleBlock* b = B(m);
    for (WazaLockPoint* l : {&b->lock[2], &b->fireLock}) {
      l->x = 200;
      l->y = 100;
      l->dx = 100;
      l->dy = 0;
    }
    return m;
  }
  // One frame of the firer's skill, then every task (the bullets), then the animator.
  static void Step(TASK* firer) {
    WAZA_Main(firer);
    TASK_RunAll();
    SPR_UpdateAnims(1, 1);
  }
  static std::vector<TASK*> Bullets() {
    std::vector<TASK*> out;
    for (int i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next)
      if (TASK_DATA.rec[i]->type == TT_TAMA) out.push_back(TASK_DATA.rec[i]);
    return out;
  }
  static int32_t Heading(TASK* t) { return t->motion->table[3]->comp[VEC_DIR].current >> 8; }
  static TASK* L(TASK* t, int word) { return WAZA_LinkTask(t->work[word]); }
};

TEST_F(TamaTest, MissingTableIsWrittenOnlyWhenAbsent) {
  EXPECT_EQ(TAMA_Data_Load(0), 0);
  EXPECT_EQ(Read("Dat\\Waza\\Tama.dat"), (std::vector<uint8_t>{0, 0}));
  // A name that exists but is no regular file is never replaced.
  std::remove((folder_.path() + "/Dat/Waza/Tama.dat").c_str());
  folder_.WriteHostFile("Dat/Waza/Tama.dat/keep", "x");
  plat::fs::FlushCache();
  EXPECT_EQ(TAMA_Data_Load(0), 0);
  EXPECT_EQ(folder_.ReadHostFile("Dat/Waza/Tama.dat/keep"), "x");
}

TEST_F(TamaTest, TableLoadsChecksTypesAndSavesAtomically) {
  fixtures::WazRecord fires = BulletType();
  fires.phases[0].Put16(kFireType, 7);  // beyond the table
  fixtures::WazRecord self = BulletType();
  self.phases[0].Put16(kFireType, 1);   // fires itself
  plat::debugcapture::Take();
  LoadTable({fires, self});
  EXPECT_EQ(g_BulletTable.count, 2);
  EXPECT_EQ(g_BulletTable.records[0].phases[0].fire.bulletType, -1);
  EXPECT_EQ(g_BulletTable.records[1].phases[0].fire.bulletType, 1);
  const std::string log = plat::debugcapture::Take();
  EXPECT_NE(log.find("fires bullet type 7 of 2; neutralised"), std::string::npos);
  EXPECT_NE(log.find("fires its own type"), std::string::npos);
  const std::vector<uint8_t> before = Read("Dat\\Waza\\Tama.dat");
  // A failed write keeps the old file and says so.
  TAMA_Type_Ins(5);
  EXPECT_EQ(g_BulletTable.count, 3);
  plat::fs::InjectWriteFailureAfter(10);
  EXPECT_EQ(TAMA_Data_Save(), 0);
  plat::fs::InjectWriteFailureAfter(-1);
  EXPECT_EQ(Read("Dat\\Waza\\Tama.dat"), before);
  EXPECT_EQ(TAMA_Data_Reload(), 1);
  EXPECT_EQ(g_BulletTable.count, 4);  // the three saved and the new one
  TAMA_Type_Copy(1, 3);
  EXPECT_EQ(g_BulletTable.records[3].phases[0].fire.bulletType, 1);
  EXPECT_NE(g_BulletTable.records[3].phases, g_BulletTable.records[1].phases);
  TAMA_Type_Del(0);
  EXPECT_EQ(g_BulletTable.count, 3);
  EXPECT_EQ(g_BulletTable.records[0].phases[0].fire.bulletType, 1);
  TAMA_Type_Copy(0, 9);
  TAMA_Type_Del(9);
  EXPECT_EQ(g_BulletTable.count, 3);
}

TEST_F(TamaTest, VolleyFiresOnItsIntervals) {
  LoadTable({BulletType()});
  TASK* m = Firer(Firing([](fixtures::WazPhase& p) {
    p.Put16(kFireLoops, 3);
    p.Put16(kFireSimultaneous, 2), p.Put16(kFireSimultaneous + 2, 2);
    p.Put16(kFireInterval, 10), p.Put16(kFireInterval + 2, 10);
  }));
  std::vector<int> counts;
  for (int f = 0; f < 30; ++f) {
    const size_t before = Bullets().size();
    Step(m);
    if (Bullets().size() != before) counts.push_back(f), counts.push_back(static_cast<int>(Bullets().size() - before));
  }
  EXPECT_EQ(counts, (std::vector<int>{0, 2, 11, 2, 22, 2}));
  EXPECT_EQ(B(m)->shotsLeft, 0);
  for (TASK* t : Bullets()) {
    EXPECT_EQ(WAZA_Block(t)->actorKind, 1);
    EXPECT_EQ(WAZA_Block(t)->skill, 0);
    EXPECT_EQ(L(t, kTamaLinkParent), m);
    EXPECT_EQ(Heading(t), 0);
  }
}

TEST_F(TamaTest, AngleCorrectionPingPongs) {
  LoadTable({BulletType()});
  TASK* m = Firer(Firing([](fixtures::WazPhase& p) {
    p.Put16(kFireLoops, 12);
    p.Put8(kFireFlags2, 1 | 4);  // per shot, ping-pong
    p.Put8(kFireDirection, 2);   // absolute
    p.Put16(kFireAngle, -30), p.Put16(kFireAngle + 2, 30);
    p.Put32(kFireAngleStep, 2560);
  }));
  for (int f = 0; f < 14; ++f) Step(m);
  std::vector<int> angles;
  for (TASK* t : Bullets()) angles.push_back(Heading(t));
  EXPECT_EQ(angles, (std::vector<int>{330, 340, 350, 0, 10, 20, 30, 20, 10, 0, 350, 340}));
}

TEST_F(TamaTest, ChainLinksAreRepairedWhenBulletsGo) {
  LoadTable({BulletType()});
  TASK* m = Firer(Firing([](fixtures::WazPhase& p) { p.Put16(kFireSimultaneous, 3); }));
  Step(m);
  const std::vector<TASK*> b = Bullets();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(L(m, kTamaLinkFirst), b[0]);
  EXPECT_EQ(L(m, kTamaLinkLast), b[2]);
  EXPECT_EQ(L(b[0], kTamaLinkPrev), m);
  EXPECT_EQ(L(b[0], kTamaLinkNext), b[1]);
  EXPECT_EQ(L(b[1], kTamaLinkNext), b[2]);
  EXPECT_EQ(L(b[2], kTamaLinkPrev), b[1]);
  TASK_Del(b[1]);  // the middle one
  EXPECT_EQ(L(b[0], kTamaLinkNext), b[2]);
  EXPECT_EQ(L(b[2], kTamaLinkPrev), b[0]);
  TASK_Del(b[2]);  // the last
  EXPECT_EQ(L(m, kTamaLinkLast), b[0]);
  EXPECT_EQ(L(b[0], kTamaLinkNext), nullptr);
  TASK_Del(b[0]);  // the first
  EXPECT_EQ(L(m, kTamaLinkFirst), nullptr);
}

TEST_F(TamaTest, AFreedParentIsNotWrittenThrough) {
  LoadTable({BulletType()});
  TASK* m = Firer(Firing([](fixtures::WazPhase& p) { p.Put16(kFireSimultaneous, 2); }));
  Step(m);
  const std::vector<TASK*> b = Bullets();
  ASSERT_EQ(b.size(), 2u);
  // The firer goes and its record comes back as another task.
  const int index = m->index;
  TASK_Del(m);
  MekaSlot[0] = nullptr;
  made_.clear();
  std::vector<TASK*> filler;
  while (TASK_DATA.freeHead != index) filler.push_back(TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0));
  TASK* other = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
  ASSERT_EQ(other->index, index);
  // Even words that happen to name the bullet are left alone.
  int32_t words[9];
  for (int w = 0; w < 9; ++w) words[w] = other->work[w] = (w >= 2 && w <= 4) ? WAZA_Link(b[0]) : 12345;
  TASK_Del(b[0]);
  TASK_Del(b[1]);
  for (int w = 0; w < 9; ++w) EXPECT_EQ(other->work[w], words[w]) << w;
  for (TASK* f : filler) TASK_Del(f);
  TASK_Del(other);
}

TEST_F(TamaTest, LaserStartsFullAndShortens) {
  fixtures::WazRecord segment = BulletType();
  LoadTable({segment});
  TASK* m = Firer(Firing([](fixtures::WazPhase& p) {
    p.Put8(kFireClass, 1);
    p.Put16(kFireLoops, 40);
    p.Put16(kFireSimultaneous, 2), p.Put16(kFireSimultaneous + 2, 2);
    p.Put16(kFireInterval, 1), p.Put16(kFireInterval + 2, 1);
  }));
  Step(m);
  EXPECT_EQ(TAMA_Chain_Count(m), 40);
  EXPECT_EQ(Bullets().size(), 40u);
  for (TASK* t : Bullets()) EXPECT_EQ(WAZA_Block(t)->shotClass, 1);
  Step(m);  // the interval
  Step(m);  // the second firing marks two segments to end
  Step(m);
  EXPECT_EQ(Bullets().size(), 38u);
  Step(m);
  Step(m);
  EXPECT_EQ(Bullets().size(), 36u);
  // The chain end marks every segment after one.
  const std::vector<TASK*> b = Bullets();
  TAMA_Chain_End(b[30]);
  Step(m);
  EXPECT_LE(Bullets().size(), 31u);
}

TEST_F(TamaTest, BulletTypesOutsideTheTableFireNothing) {
  LoadTable({BulletType()});
  TASK* m = Firer(Firing([](fixtures::WazPhase& p) { p.Put16(kFireType, 0); }));
  g_BulletTable.records[0].phases[0].fire.bulletType = -1;
  // The firer's own record is edited to a type the table does not hold.
  MekaDataRows[kRow].waza[0].phases[0].fire.bulletType = 3;
  plat::debugcapture::Take();
  Step(m);
  EXPECT_TRUE(Bullets().empty());
  EXPECT_NE(plat::debugcapture::Take().find("bullet type 3 is not in the bullet table"), std::string::npos);
}

TEST_F(TamaTest, ATypeThatFiresItselfStopsAtItsDepth) {
  fixtures::WazRecord self = BulletType(3);
  self.phases[0].Put16(kFireType, 0);
  self.phases[0].frames[0].Put8(8, 8);
  LoadTable({self});
  TASK* m = Firer(Firing([](fixtures::WazPhase&) {}));
  for (int f = 0; f < 400; ++f) Step(m);
  EXPECT_TRUE(Bullets().empty());
  EXPECT_NE(plat::debugcapture::Take().find("bullets deep; not fired"), std::string::npos);
}

TEST_F(TamaTest, BulletEndsWithItsSkill) {
  LoadTable({BulletType(2)});
  TASK* m = Firer(Firing([](fixtures::WazPhase&) {}));
  Step(m);
  ASSERT_EQ(Bullets().size(), 1u);
  for (int f = 0; f < 6; ++f) Step(m);
  EXPECT_TRUE(Bullets().empty());
  EXPECT_EQ(L(m, kTamaLinkFirst), nullptr);
}

}  // namespace

// The phase engine: a skill from a ".waz" run frame by frame on a mech task,
// its timing, loops and transitions, the special-skill count, looping sound
// effects and hit-stop.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/battle/skill_env.h"

namespace {

using fixtures::WazPhase;
using fixtures::WazRecord;

class PhaseEngine : public SkillEnv {};

// Frame 0 times sequence 10 (4, 4, 9) to a wait of 30: 7, 7 and 15;
// the frame list then ends and the skill with it.
TEST_F(PhaseEngine, AFrameFitsItsSequenceToTheWait) {
  WazRecord r("fit");
  r.phases[0].frames[0].Wait(30, 30).Action(10);
  r.phases[0].frames.emplace_back();  // wait -1: the list ends here
  LoadSkills({r});
  TASK* t = Mech(0, 100, 100);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(B(t)->stepDurations[0], 7);
  EXPECT_EQ(B(t)->stepDurations[1], 7);
  EXPECT_EQ(B(t)->stepDurations[2], 15);
  SpriteObject* o = SPR_GetObject(t->disp->sprite);
  EXPECT_EQ(o->sequence(), 10);
  std::vector<int> steps;
  int frames = 0;
  while (!Frame(t) && frames < 100) {
    steps.push_back(o->stepIndex());
    ++frames;
  }
  // The animator shows a step of timed value v for v + 1 frames (8, 8, 16 from
  // the start); the last step stays shown until the skill's next step sees
  // the sequence finished.
  EXPECT_EQ(frames, 32);
  std::vector<int> expect(7, 0);
  expect.insert(expect.end(), 8, 1);
  expect.insert(expect.end(), 17, 2);
  EXPECT_EQ(steps, expect);
  EXPECT_EQ(MEKA_Block(t)->wazaRunning, 0);
  EXPECT_EQ(B(t)->skill, -1);
}

TEST_F(PhaseEngine, TimingModes) {
  struct Case {
    int mode, waitMin, waitMax;
    std::vector<uint16_t> durations;
  };
  const std::vector<Case> cases = {
      {0, 30, 30, {7, 7, 15}},
      {1, 100, 100, {4, 4, 9}},  // 100 percent keeps the sequence's own
      {1, 50, 50, {2, 2, 5}},
      {2, 12, 12, {4, 4, 9}},
  };
  for (const Case& c : cases) {
    WazRecord r("mode");
    r.phases[0].frames[0].Wait(c.waitMin, c.waitMax).Action(10).Put8(9, c.mode);
    LoadSkills({r});
    TASK* t = Mech(0, 0, 0);
    ASSERT_EQ(WAZA_Start(t, 0), 1) << c.mode;
    for (size_t i = 0; i < c.durations.size(); ++i) EXPECT_EQ(B(t)->stepDurations[i], c.durations[i]) << c.mode;
    if (c.mode == 2) {
      EXPECT_EQ(B(t)->loopCountdown, 12);
    }
    TASK_Del(t);
    MEKA_UnloadData(kRow);
  }
}

// The block times the first 128 steps of a longer sequence; the fields
// after the table stay as they were.
TEST_F(PhaseEngine, OnlyTheFirst128StepsAreTimed) {
  WazRecord r("long");
  r.phases[0].frames[0].Wait(50, 50).Action(40).Put8(9, 1);
  LoadSkills({r});
  TASK* t = Mech(0, 0, 0);
  B(t)->loopCountdown = 1234;
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(B(t)->stepDurations[0], 1);
  EXPECT_EQ(B(t)->stepDurations[127], 1);
  EXPECT_EQ(B(t)->loopCountdown, 1234);
}

// Loop {slot 2, back to 1, count 3}: slot 1 twice more, then slot 3.
TEST_F(PhaseEngine, LoopCountThree) {
  WazRecord r("loop");
  r.phases = {OneFramePhase(), OneFramePhase(), OneFramePhase(), OneFramePhase()};
  r.Order({0, 1, 2, 3});
  r.Put8(94, 2);
  r.Put8(95, 1);
  r.Put8(96, 3);
  LoadSkills({r});
  TASK* t = Mech(0, 0, 0);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  std::vector<int> slots{B(t)->slot};
  while (!Frame(t) && slots.size() < 50) slots.push_back(B(t)->slot);
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 1, 2, 1, 2, 3}));
}

TEST_F(PhaseEngine, NegativeWaitPhasesAreFollowedWithinOneCall) {
  WazRecord r("chain");
  r.phases = {WazPhase(), WazPhase(), WazPhase(), OneFramePhase()};  // default frames wait -1
  r.Order({0, 1, 2, 3});
  WazRecord none("none");
  none.phases = {WazPhase(), WazPhase()};
  none.Order({0, 1});
  WazRecord ring("ring");  // slot 0 leads back to slot 0 for ever
  ring.phases[0].Slot(2, 0);
  LoadSkills({r, none, ring});
  TASK* t = Mech(0, 0, 0);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(B(t)->slot, 3);
  EXPECT_EQ(B(t)->phase, 3);
  EXPECT_EQ(WAZA_Start(t, 1), 0);  // the slots run out
  EXPECT_EQ(B(t)->skill, -1);
  plat::debugcapture::Take();
  EXPECT_EQ(WAZA_Start(t, 2), 0);  // bounded
  EXPECT_NE(plat::debugcapture::Take().find("for ever"), std::string::npos);
}

TEST_F(PhaseEngine, StartRefusesNumbersOutsideTheList) {
  LoadSkills({WazRecord("a")});
  TASK* t = Mech(0, 0, 0);
  for (int n : {-999, -1, 1, 500}) {
    EXPECT_EQ(WAZA_Start(t, n), 0) << n;
    EXPECT_EQ(MEKA_Block(t)->wazaRunning, 0) << n;
  }
}

// The combo list holds 25 skills; a longer combo lists no more.
TEST_F(PhaseEngine, TheComboListStopsAt25) {
  WazRecord r("costly");
  r.phases[0] = OneFramePhase(1000);
  LoadSkills({r});
  TASK* t = Mech(0, 0, 0);
  MekaDataBlock* m = MEKA_Block(t);
  const int16_t queued = 77;
  m->queuedSlot = queued;  // the field after the list
  for (int i = 0; i < 30; ++i) ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(m->comboCount, 25);
  for (int16_t n : m->comboList) EXPECT_EQ(n, 0);
  EXPECT_EQ(m->queuedSlot, queued);
  EXPECT_EQ(m->comboFlag, 1);
}

// Each transition of a phase, with the state that fires it, moves to its slot.
TEST_F(PhaseEngine, TransitionsOnEachCondition) {
  struct Case {
    const char* name;
    int field;  // WazaSlotField
    std::function<void(WazRecord&)> record;
    std::function<void(TASK*, TASK*)> state;  // actor, target
    int frames = 1;
  };
  const std::vector<Case> cases = {
      {"action counter", WS_COUNTER_OUT, [](WazRecord& r) { r.Put16(46, 2); }, [](TASK*, TASK*) {}, 2},
      {"landing", WS_LANDING, [](WazRecord&) {}, [](TASK* t, TASK*) {
         Height(t, 6);
         Height(t, 0);
       }},
      {"hits on characters", WS_CHARS_HIT, [](WazRecord& r) {
         r.phases[0].Put8(162, 3);
         r.phases[0].Put16(30, 2);
       }, [](TASK* t, TASK*) { B(t)->hitsCharsLeft = 1; }},
      {"hits on weapons", WS_WEAPONS_HIT, [](WazRecord& r) {
         r.phases[0].Put8(163, 4);
         r.phases[0].Put16(32, 4);
       }, [](TASK* t, TASK*) { B(t)->hitsWeaponsLeft = 0; }},
      {"near", WS_NEAR, [](WazRecord& r) { r.phases[0].Put16(34, 60); }, [](TASK*, TASK*) {}},
      {"far", WS_FAR, [](WazRecord& r) { r.phases[0].Put16(36, 20); }, [](TASK*, TASK*) {}},
      {"origin gone", WS_ORIGIN_GONE, [](WazRecord&) {}, [](TASK*, TASK*) {}},
      {"pending", -1, [](WazRecord&) {}, [](TASK* t, TASK*) { B(t)->pendingSlot = 2; }},
      {"end of frame list", WS_FRAMES_END, [](WazRecord& r) { r.phases[0] = OneFramePhase(0); },
       [](TASK*, TASK*) {}},
      {"hits on characters below", WS_CHARS_BELOW, [](WazRecord& r) {
         r.phases[0] = OneFramePhase(0);
         r.phases[0].Put16(26, 1);
       }, [](TASK*, TASK*) {}},
  };
  for (const Case& c : cases) {
    // With the transition slot the state moves to slot 1; without it (a case
    // with a slot field) the phase stays.
    for (bool withSlot : {true, false}) {
      if (!withSlot && c.field < 0) continue;
      WazRecord r("transition");
      r.phases = {OneFramePhase(1000), OneFramePhase(1000)};
      r.Order({0, 0, 1});  // slot 2 runs phase 1
      c.record(r);
      if (c.field >= 0 && withSlot) r.phases[0].Slot(c.field, 2);
      LoadSkills({r});
      TASK* t = Mech(0, 100, 100);
      TASK* target = Mech(1, 130, 140);  // 50 pixels away
      ASSERT_EQ(WAZA_Start(t, 0), 1) << c.name;
      B(t)->lock[1].target = WAZA_Link(target);
      c.state(t, target);
      for (int i = 0; i < c.frames; ++i) Frame(t);
      if (withSlot) {
        EXPECT_EQ(B(t)->slot, 2) << c.name;
      }
      EXPECT_EQ(B(t)->phase, withSlot ? 1 : 0) << c.name << " " << withSlot;
      TASK_Del(t);
      TASK_Del(target);
      MEKA_UnloadData(kRow);
    }
  }
}

TEST_F(PhaseEngine, AnAirborneSlotIsTakenOnlyInTheAir) {
  WazRecord r("air");
  r.phases = {OneFramePhase(1000), OneFramePhase(1000)};
  r.Order({0, 1});
  r.phases[0].Slot(WS_AIR, 1);
  LoadSkills({r});
  TASK* ground = Mech(0, 0, 0);
  ASSERT_EQ(WAZA_Start(ground, 0), 1);
  EXPECT_EQ(B(ground)->slot, 0);
  TASK* air = Mech(1, 0, 0, 40);
  ASSERT_EQ(WAZA_Start(air, 0), 1);
  EXPECT_EQ(B(air)->slot, 1);
}

TEST_F(PhaseEngine, HitStopFreezesTheSkillAndReleasesTheSprite) {
  WazRecord r("stop");
  r.phases[0] = OneFramePhase(1000);
  LoadSkills({r});
  TASK* t = Mech(0, 0, 0);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  Frame(t);
  const int32_t countdown = B(t)->loopCountdown;
  SpriteObject* o = SPR_GetObject(t->disp->sprite);
  B(t)->hitStop = 3;
  o->animating = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(WAZA_Main(t), 0);
    EXPECT_EQ(B(t)->frozen, 1);
    EXPECT_EQ(B(t)->loopCountdown, countdown);
    EXPECT_EQ(o->animating, i == 2 ? 1 : 0) << i;
  }
  WAZA_Main(t);
  EXPECT_EQ(B(t)->frozen, 0);
  EXPECT_EQ(B(t)->loopCountdown, countdown - 1);
}

// A special phase raises the clock stop once; the skill lowers it once when
// it ends in any way, never below 0, and not after battle control reset it.
TEST_F(PhaseEngine, TheSpecialSkillCountIsLoweredOnceHoweverTheSkillEnds) {
  WazRecord special("special");
  special.phases = {OneFramePhase(0), OneFramePhase(1000)};
  special.Order({0, 1});
  special.phases[0].Put8(0, 0x20);
  special.phases[1].Put8(0, 0x20);
  WazRecord plain("plain");
  plain.phases[0] = OneFramePhase(1000);
  LoadSkills({special, plain});
  TASK* a = Mech(0, 0, 0);
  TASK* c = Mech(1, 0, 0);
  MEKA_Block(a)->special = 10000;

  ASSERT_EQ(WAZA_Start(a, 0), 1);
  EXPECT_EQ(BattleClockStop, 1);
  EXPECT_EQ(B(a)->presentation, 1);
  EXPECT_EQ(MEKA_Block(a)->special, 0);
  Frame(a);  // into the second special phase: lowered and raised again
  EXPECT_EQ(B(a)->slot, 1);
  EXPECT_EQ(BattleClockStop, 1);
  WAZA_Cancel(a);  // cancelled: lowered
  EXPECT_EQ(BattleClockStop, 0);
  EXPECT_EQ(B(a)->presentation, 0);
  WAZA_Cancel(a);
  EXPECT_EQ(BattleClockStop, 0);

  ASSERT_EQ(WAZA_Start(a, 0), 1);
  ASSERT_EQ(WAZA_Start(a, 1), 1);  // another skill cancels the special one
  EXPECT_EQ(BattleClockStop, 0);

  ASSERT_EQ(WAZA_Start(a, 0), 1);
  BattleClockStop = 0;  // battle control sets it back (battle exit, the arena)
  ASSERT_EQ(WAZA_Start(c, 0), 1);
  EXPECT_EQ(BattleClockStop, 1);
  WAZA_OnFree(a);  // the reset one ends: nothing to lower
  EXPECT_EQ(BattleClockStop, 1);
  WAZA_OnFree(c);  // the task goes: lowered
  EXPECT_EQ(BattleClockStop, 0);
  plat::debugcapture::Take();
}

TEST_F(PhaseEngine, LoopingSoundEffectsAreHeldInFourSlots) {
  LoadSkills({WazRecord("se")});
  TASK* t = Mech(0, 0, 0);
  BattleBlock* b = B(t);
  WazaPhaseFrame f{};
  WAZA_Frame_Default(&f);
  f.seLoop = 1;
  plat::debugcapture::Take();
  for (int id = 10; id < 14; ++id) {
    f.playSe = static_cast<int16_t>(id);
    WAZA_Se_Start(b, &f);
  }
  EXPECT_EQ(plat::debugcapture::Take(), "");
  f.playSe = 14;
  WAZA_Se_Start(b, &f);
  EXPECT_NE(plat::debugcapture::Take().find("ERROR !!!"), std::string::npos);
  EXPECT_EQ(b->loopSe[3], 13);
  f.stopSe = 12;
  WAZA_Se_StopOne(b, &f);
  EXPECT_EQ(b->loopSe[2], -1);
  WAZA_Se_StopOne(b, &f);  // no longer held
  EXPECT_FALSE(plat::debugcapture::Take().empty());
  WAZA_Se_StopAll(b);
  for (int16_t s : b->loopSe) EXPECT_EQ(s, -1);
}

}  // namespace

namespace {

// The whole road: a skill from a ".waz" moves the mech right at 4 pixels a
// frame for its first phase, down at 2 in its second (three frames each,
// one step of sequence 20 timed to the wait), then ends and hands the mech
// back.
TEST_F(PhaseEngine, ASkillRunsThroughItsPhasesWithItsMovement) {
  WazRecord r("dash");
  r.phases = {OneFramePhase(2), OneFramePhase(2)};
  r.Order({0, 1});
  for (int i = 0; i < 2; ++i) {
    WazPhase& p = r.phases[static_cast<size_t>(i)];
    const int speed = i == 0 ? 4 : 2, angle = i == 0 ? 0 : 90;
    p.Put16(38, speed), p.Put16(40, speed), p.Put16(42, speed), p.Put16(44, speed);
    p.Put16(58, angle), p.Put16(60, angle);  // initial heading
    p.Put8(56, 5);                           // base: the current value
    p.Put8(50, 0);                           // no slow-down of vector 0
  }
  LoadSkills({r});
  TASK* t = Mech(0, 100, 100);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(SPR_GetObject(t->disp->sprite)->sequence(), 20);
  std::vector<std::pair<int, int>> path;
  std::vector<int> phases;
  int ended = 0;
  for (int frame = 0; frame < 12 && !ended; ++frame) {
    ended = Frame(t);
    if (ended) break;
    phases.push_back(B(t)->phase);
    VEC_Update(t, kMotionVectors);
    VEC_Compose(t);
    VEC_Move(t);
    path.emplace_back(t->motion->ipos[0], t->motion->ipos[1]);
  }
  EXPECT_EQ(phases, (std::vector<int>{0, 0, 1, 1, 1}));
  ASSERT_EQ(path.size(), 5u);
  // The unit step at 0 and 90 degrees is 65535 / 65536 of a pixel, so each
  // frame adds a little less than 4 (then 2): the integer parts show it.
  const std::vector<std::pair<int, int>> expect = {{103, 100}, {107, 100}, {107, 101}, {107, 103}, {107, 105}};
  EXPECT_EQ(path, expect);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(t->motion->table[3]->on, 0);  // the skill vector is off again
  EXPECT_EQ(MEKA_Block(t)->chainFlag, 1);
}

// Sound effects of a skill follow the bullet types its phases fire; a type
// that fires itself (or a ring of types) is followed once, and a type the
// table does not hold is reported.
TEST_F(PhaseEngine, BulletTypesAreFollowedOnce) {
  WazaRecord types[2];
  for (WazaRecord& b : types) WAZA_Record_Default(&b);
  types[0].phases[0].fire.bulletType = 0;  // fires itself
  types[0].phases[0].fire.se = 51;
  types[0].phases[0].frames[0].playSe = 50;
  types[1].phases[0].fire.bulletType = 0;
  types[1].phases[0].frames[0].playSe = 52;
  g_BulletTable.records = types;
  g_BulletTable.count = 2;
  WazaRecord mech;
  WAZA_Record_Default(&mech);
  mech.phases[0].fire.bulletType = 1;
  mech.phases[0].hit.se = 53;
  auto counts = [] {
    std::vector<int> c;
    for (int id = 50; id <= 53; ++id) c.push_back(SE_GetRow(id)->count);
    return c;
  };
  const std::vector<int> before = counts();
  WAZA_Se_Load(&mech);
  std::vector<int> after = counts();
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i] + 1) << 50 + i;
  EXPECT_NE(plat::debugcapture::Take().find("fires itself"), std::string::npos);
  WAZA_Se_Free(&mech);
  EXPECT_EQ(counts(), before);
  mech.phases[0].fire.bulletType = 7;
  WAZA_Se_Load(&mech);
  EXPECT_NE(plat::debugcapture::Take().find("bullet type 7 is not in the bullet table"), std::string::npos);
  WAZA_Se_Free(&mech);
  EXPECT_EQ(counts(), before);
  g_BulletTable = BulletTable{};
  WAZA_Record_Free(&mech);
  for (WazaRecord& b : types) WAZA_Record_Free(&b);
}

}  // namespace

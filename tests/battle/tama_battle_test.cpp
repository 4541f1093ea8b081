// Skills firing bullets and lasers in the headless battle: the bullets fly,
// hit the rival and end at the wall; the same seed gives the same battle.
#include <gtest/gtest.h>

#include <vector>

#include "adventure/services.h"
#include "battle/bullet/tama.h"
#include "battle/services.h"
#include "battle/voice/voice.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/sound.h"
#include "tests/support/battle_harness.h"

namespace {

using testsupport::BattleHarness;
using testsupport::BattleHarnessOptions;

// A bullet type flying at 8 pixels a frame with hit box 2, one hit on
// characters, ending at a wall (obstacle slot 99).
fixtures::WazRecord Shot(int power = 150) {
  fixtures::WazRecord r("shot");
  fixtures::WazPhase p;
  p.Put16(38, 8), p.Put16(40, 8);  // speed: initial
  p.Put16(42, 8), p.Put16(44, 8);  // final
  p.Put16(46, 0), p.Put16(48, 0);        // increment
  p.Put8(16, 99);                        // obstacle: ends the bullet
  for (int k = 0; k < 4; ++k) p.Put8(1 + static_cast<size_t>(k), 0);  // passes through actors
  p.Put16(154, power);
  p.Put8(161, 2);
  p.Put8(162, 1);
  p.Put8(163, 254);
  fixtures::WazFrame f;
  f.Wait(200, 200).Action(10);
  f.Put8(9, 2);
  f.Put32(12, 1 << 2);
  p.frames = {f};
  r.phases = {p};
  return r;
}

// The player's skill: a volley of `loops` shots of bullet type 0, one every
// `interval + 1` frames, aimed at the fire target (the rival).
fixtures::WazRecord Gun(int loops, int interval, int shotClass = 0) {
  fixtures::WazRecord r("gun");
  r.Put16(42, 0);
  r.Put8(41, 1);  // a shot skill
  fixtures::WazPhase p;
  p.Put8(0, 0);
  p.Put16(240, 0);
  p.Put8(242, shotClass);
  p.Put16(254, loops);
  p.Put16(262, interval), p.Put16(264, interval);
  fixtures::WazFrame f;
  f.Wait(40, 40).Action(testsupport::kHarnessStrikeAction);
  f.Put8(8, 8);  // fire the volley
  f.Put8(9, 2);
  p.frames = {f};
  r.phases = {p};
  return r;
}

int CountType(int type) {
  int n = 0;
  for (int i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next) n += TASK_DATA.rec[i]->type == type;
  return n;
}

int B0Segments(TASK* firer) { return TAMA_Chain_Count(firer); }

struct Volley {
  std::vector<uint64_t> hashes;
  int most = 0, left = -1;
  int16_t healthBefore = 0, healthAfter = 0;
};

Volley Shoot(uint32_t seed) {
  BattleHarnessOptions o;
  o.skills0 = {Gun(3, 5)};
  o.bullets = {Shot()};
  o.seed = seed;
  BattleHarness h(o);
  Volley run;
  EXPECT_TRUE(h.ok());
  TASK* p = h.Place(0, 0, 0, 0, 200, 200);
  TASK* r = h.Place(1, 1, 1, 4, 360, 200, 0, 180, 2);
  if (p == nullptr || r == nullptr) return run;
  for (int f = 0; f < 3; ++f) h.Frame(0);
  run.healthBefore = MEKA_Block(r)->health;
  EXPECT_EQ(WAZA_Start(p, 0), 1);
  for (int f = 0; f < 160; ++f) {
    h.Frame(0);
    const int n = CountType(TT_TAMA);
    run.most = n > run.most ? n : run.most;
    run.hashes.push_back(h.StateHash() * 31 + static_cast<uint64_t>(n));
  }
  run.healthAfter = MEKA_GetLive(1) != nullptr ? MEKA_Block(r)->health : 0;
  run.left = CountType(TT_TAMA);
  return run;
}

TEST(BattleBullets, AVolleyHitsTheRivalAndEndsAtTheWall) {
  const Volley a = Shoot(3);
  EXPECT_EQ(a.most, 3);
  EXPECT_LT(a.healthAfter, a.healthBefore);
  EXPECT_EQ(a.left, 0) << "every bullet ended at the wall";
  const Volley b = Shoot(3);
  ASSERT_EQ(a.hashes.size(), b.hashes.size());
  for (size_t i = 0; i < a.hashes.size(); ++i) ASSERT_EQ(a.hashes[i], b.hashes[i]) << "frame " << i;
}

TEST(BattleBullets, StreamsAndVoicesInBattle) {
  BattleHarnessOptions o;
  o.sound = true;
  o.voices = true;
  BattleHarness h(o);
  ASSERT_TRUE(h.ok());
  h.Place(0, 0, 0, 0, 200, 200);
  TASK* r = h.Place(1, 1, 1, 4, 360, 200, 0, 180, 2);
  ASSERT_NE(r, nullptr);
  g_SystemBlock.BattleVoices = 1;
  ASSERT_NE(EFT_Stream_Make(0, 10, 5, 1), nullptr);
  EFT_Stream_SetMeka(0, 1);
  int spawned = 0;
  for (int f = 0; f < 12; ++f) {
    const int before = CountType(TT_EFFECT);
    h.Frame(0);
    spawned += CountType(TT_EFFECT) > before;
  }
  EXPECT_EQ(spawned, 5);
  EXPECT_EQ(EFT_Stream_Get(0), nullptr);
  // The rival calls out when knocked down.
  VOICE_Play(r, 9, -1);
  int c = 0, l = 0;
  VOICE_LastOf(r, &c, &l);
  EXPECT_EQ(c, 9);
  EXPECT_EQ(l, 0);
  SoundBuffer* s = MekaDataRows[1].voices[36];
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->buffer, nullptr);
  EXPECT_NE(plat::snd::GetStatus(s->buffer) & plat::snd::kStatusPlaying, 0u);
}

// A laser segment: follows the previous segment's tip (box 8, eight pixels
// on), blocked by cells, ended by the obstacle slot.
fixtures::WazRecord Segment() {
  fixtures::WazRecord r("segment");
  fixtures::WazPhase p;
  for (int k = 0; k < 4; ++k) p.Put8(1 + static_cast<size_t>(k), 0);
  p.Put8(16, 99);
  p.Put8(345, 6);     // origin: the previous bullet
  p.Put8(356, 3);     // one box
  p.Put16(358, 9);    // box 8
  p.Put16(154, 20);
  fixtures::WazFrame f;
  f.Wait(300, 300).Action(10);
  f.Put8(9, 2);
  p.frames = {f};
  r.phases = {p};
  return r;
}

TEST(BattleBullets, ALaserOfFortySegmentsStopsAtTheWall) {
  BattleHarnessOptions o;
  fixtures::WazRecord laser = Gun(40, 400, 1);
  o.skills0 = {laser};
  o.solidBits = 7;  // the border blocks bullets too
  o.bullets = {Segment()};
  BattleHarness h(o);
  ASSERT_TRUE(h.ok());
  // The map's right border (column 63) starts at x = 1008.
  TASK* p = h.Place(0, 0, 0, 0, 800, 200);
  h.Place(1, 1, 1, 4, 200, 400, 0, 180, 2);
  ASSERT_EQ(WAZA_Start(p, 0), 1);
  // Forty segments are fired at once, each at its predecessor's tip (the
  // first at the firer, 8 pixels apart); the fourteen whose body reaches the
  // wall end in the same frame, the chain staying linked.
  h.Frame(0);
  EXPECT_EQ(B0Segments(p), 26);
  for (int f = 0; f < 4; ++f) h.Frame(0);
  EXPECT_EQ(B0Segments(p), 26);
  std::vector<int32_t> xs;
  for (TASK* s = WAZA_LinkTask(p->work[kTamaLinkFirst]); s != nullptr && s->type == TT_TAMA;
       s = WAZA_LinkTask(s->work[kTamaLinkNext]))
    xs.push_back(s->motion->ipos[0]);
  ASSERT_EQ(xs.size(), 26u);
  for (size_t k = 0; k < xs.size(); ++k) EXPECT_EQ(xs[k], 800 + 8 * static_cast<int32_t>(k)) << k;
  for (int i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next)
    if (TASK_DATA.rec[i]->type == TT_TAMA) {
      EXPECT_LT(TASK_DATA.rec[i]->motion->ipos[0], 1008);
    }
}

}  // namespace

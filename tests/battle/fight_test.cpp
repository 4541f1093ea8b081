// Two mechs fighting on the harness map under scripted pad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/debug.h"
#include "tests/support/battle_harness.h"

namespace {

using testsupport::BattleHarness;

// The pad script of the seeded fight: walk right, strike, dash, wander.
uint16_t Script(int f) {
  // The script repeats every 120 frames, so a 600-frame fight runs it five times. Phases 52 and 53
  // release the pad between a two-frame tap of Left and a longer hold; without that gap the input
  // would be one unbroken press.
  const int phase = f % 120;
  if (phase < 30) return padbits::Right;
  if (phase == 31 || phase == 45) return padbits::Z;
  if (phase >= 50 && phase < 52) return padbits::Left;
  if (phase >= 54 && phase < 70) return padbits::Left;
  if (phase >= 80 && phase < 100) return static_cast<uint16_t>(padbits::Down | padbits::Right);
  if (phase == 101) return padbits::X;
  return 0;
}

// Each call builds its own harness and returns one hash per frame, taken after the frame has run.
// The checks inside are EXPECT because the ASSERT macros of gtest need a function that returns
// void.
std::vector<uint64_t> Fight(int frames) {
  BattleHarness h;
  EXPECT_TRUE(h.ok());
  EXPECT_NE(h.Place(0, 0, 0, 0, 200, 200), nullptr);
  TASK* rival = h.Place(1, 1, 1, 4, 300, 210, 0, 180, 4);
  EXPECT_NE(rival, nullptr);
  std::vector<uint64_t> hashes;
  for (int f = 0; f < frames; ++f) {
    // The rival strikes now and then from its own step.
    if (f % 50 == 25 && MEKA_GetLive(1) != nullptr && !MEKA_Block(MEKA_GetLive(1))->wazaRunning)
      WAZA_Start(MEKA_GetLive(1), 0);
    h.Frame(Script(f));
    hashes.push_back(h.StateHash());
  }
  return hashes;
}

TEST(BattleHarness, SeededFightIsTheSameTwice) {
  const std::vector<uint64_t> a = Fight(600);
  const std::vector<uint64_t> b = Fight(600);
  ASSERT_EQ(a.size(), 600u);
  // Stopping at the first unequal hash names the frame where the two runs part, since later frames
  // would differ as a consequence.
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "frame " << i;
  // The fight changed something frame by frame.
  EXPECT_NE(a.front(), a.back());
}

TEST(BattleHarness, PlayerWalksStrikesAndKnocksTheRivalBack) {
  BattleHarness h;
  ASSERT_TRUE(h.ok());
  TASK* p = h.Place(0, 0, 0, 0, 200, 200);
  TASK* r = h.Place(1, 1, 1, 4, 250, 200, 0, 180, 4);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(r, nullptr);
  for (int f = 0; f < 5; ++f) h.Frame(padbits::Right);
  EXPECT_GT(p->motion->ipos[0], 200);
  EXPECT_EQ(MEKA_Block(p)->motionState, 1);
  for (int f = 0; f < 10; ++f) h.Frame(0);
  // Both baselines are read after the walk and the idle frames, so the walk itself cannot account
  // for the changes checked below.
  const int32_t before = r->motion->ipos[0];
  const int16_t health = MEKA_Block(r)->health;
  h.Frame(padbits::Z);
  EXPECT_TRUE(MEKA_Block(p)->wazaRunning);
  for (int f = 0; f < 20; ++f) h.Frame(0);
  EXPECT_LT(MEKA_Block(r)->health, health);
  EXPECT_GT(r->motion->ipos[0], before) << "knocked back away from the attacker";
}

TEST(BattleHarness, AStrikeOnTheLastBarDefeatsTheRivalAndAWallStopsItsFlight) {
  plat::debugcapture::Enable(true);
  testsupport::BattleHarnessOptions o;
  for (int y = 0; y < 32; ++y) o.solid.push_back({16, y});  // a wall at x 256
  BattleHarness h(o);
  ASSERT_TRUE(h.ok());
  TASK* p = h.Place(0, 0, 0, 0, 200, 200);
  TASK* r = h.Place(1, 1, 1, 4, 230, 200, 0, 180, 4);
  ASSERT_NE(r, nullptr);
  // Bar 0 is the last one, so losing these 100 points leaves no bar to refill from.
  MEKA_Block(r)->barsLeft = 0;
  MEKA_Block(r)->health = 100;
  h.Frame(0);
  h.Frame(padbits::Z);
  int frames = 0;
  int32_t farthest = 0;
  bool downSeen = false;
  // The rival's task is read only while it is still live, hence the sampling before each frame.
  // The cap of 300 ends the loop if the rival is never removed, and the null check below then
  // fails.
  while (MEKA_GetLive(1) != nullptr && frames < 300) {
    farthest = std::max(farthest, r->motion->ipos[0]);
    downSeen = downSeen || MEKA_Block(r)->motionState == 6;
    h.Frame(0);
    ++frames;
  }
  EXPECT_EQ(MEKA_GetLive(1), nullptr) << "defeated and gone";
  EXPECT_TRUE(downSeen);
  EXPECT_EQ(farthest, 256 - 12) << "the wall stops the blown-away body";
  EXPECT_GT(MEKA_Block(p)->pendingRecovery, 1200) << "the reward for the last enemy";
  plat::debugcapture::Enable(false);
}

}  // namespace

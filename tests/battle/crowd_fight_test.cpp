// A crowded seeded fight (32 mechs, bullets of both teams, some blocking on
// bullets, effects, a few bullets hitting anywhere) run with the collision manager's candidate pairs
// and the motion's gathering from its list of movers, and again with the
// all-pairs loop and the walk over every task: the same state after every
// frame.
#include <gtest/gtest.h>

#include <vector>

#include "battle/hit/hit_internal.h"
#include "battle/services.h"
#include "tests/support/crowd_arena.h"

namespace {

std::vector<uint64_t> Fight(bool previous, int frames) {
  testsupport::CrowdArenaOptions o;
  o.bullets = 240;
  o.effects = 120;
  o.anywhere = 3;
  o.blocking = 60;
  testsupport::CrowdArena arena(o);
  EXPECT_TRUE(arena.ok());
  HIT_ColMgr_UsePrevious(previous);
  std::vector<uint64_t> hashes;
  for (int f = 0; f < frames && arena.ok(); ++f) {
    arena.Frame();
    hashes.push_back(arena.StateHash());
  }
  return hashes;
}

TEST(CrowdedFight, CandidatePairsGiveTheFramesOfTheAllPairsLoop) {
  const std::vector<uint64_t> now = Fight(false, 160);
  const std::vector<uint64_t> before = Fight(true, 160);
  ASSERT_EQ(now.size(), 160u);
  ASSERT_EQ(before.size(), now.size());
  for (size_t i = 0; i < now.size(); ++i) ASSERT_EQ(now[i], before[i]) << "frame " << i;
  EXPECT_NE(now.front(), now.back());
}

}  // namespace

// A battle staged, fought and ended by a compiled script, headless: the
// script starts the battle, loads the map and two mechs, arms a time event
// and an HP event, begins the fight and gets control back with the event
// that fired; everything it took is given back, and a second run with the
// same seed goes through the same states frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/script/script_vm.h"
#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "tests/support/arena_script.h"
#include "tests/support/director_world.h"

namespace {

using testsupport::DirectorWorld;

const std::string kBattleScript =
    testsupport::ArenaStaging({testsupport::ArenaPlayer(200, 200), testsupport::ArenaRival(1, 400, 200)}) + R"(
  host 206 0
  push 0
  push 0
  push 300
  push 0
  host 207 4           ; slot 0: time 300
  push 1
  push 1
  push 1
  push 50
  host 207 4           ; slot 1: mech 1 at half its HP
  host 135 0           ; saved, then the fight
  push 2
  global
  host 208 0
  assign               ; the fired slot
  push 3
  global
  push 0
  host 149 1
  assign               ; frames of the fight
  host 133 0           ; everything freed
  push 4
  global
  push 1
  assign
  host 11 0
  end
)";

struct ScriptedRun {
  std::vector<uint64_t> hashes;
  int battleFrames = 0;
  bool resumedInMode4 = false;
  int fired = -2, fightFrames = -1, ended = 0;
  int tasks0 = 0, bitmaps0 = 0, sets0 = 0;
  int tasks = 0, bitmaps = 0, sets = 0;
  int mechsDuringFight = 0;
  int32_t playerX = 0;
};

constexpr int kKeyRight = 0x4D, kKeyStrike = 0x2C;

// With `fight` the player walks right for 40 frames of the fight, then
// strikes every 20 frames.
ScriptedRun Play(uint32_t seed, bool fight) {
  ScriptedRun r;
  for (int g = 2; g <= 4; ++g) ScriptGlobals()[g] = -5;
  DirectorWorld w(kBattleScript, seed);
  EXPECT_TRUE(w.ok());
  if (!w.ok()) return r;
  r.tasks0 = DirectorWorld::TaskCount();
  r.bitmaps0 = DirectorWorld::BitmapCount();
  r.sets0 = DirectorWorld::SpriteSetCount();
  for (int frame = 0; frame < 1000 && ScriptGlobals()[4] != 1; ++frame) {
    const int before = GameMode;
    const int f = r.battleFrames;
    if (fight && GameMode == GM_BATTLE && f < 40)
      w.Frame({kKeyRight});
    else if (fight && GameMode == GM_BATTLE && f % 20 == 0)
      w.Frame({kKeyStrike});
    else
      w.Frame();
    if (TASK* p = MEKA_GetLive(0)) r.playerX = p->motion->ipos[0];
    r.hashes.push_back(DirectorWorld::StateHash());
    if (GameMode == GM_BATTLE) {
      ++r.battleFrames;
      if (r.battleFrames == 1) {
        for (int id = 0; id < kMekaSlotCount; ++id) r.mechsDuringFight += MEKA_GetLive(id) != nullptr;
        // Mech 1 starts the fight just above half its HP, so the player's
        // strikes bring it to the HP event.
        if (MekaDataBlock* m = MEKA_Block(MEKA_GetLive(1)); fight && m != nullptr) {
          m->barCount = 0;
          m->barsLeft = 0;
          m->health = 1100;
        }
      }
    }
    if (before == GM_BATTLE && GameMode == GM_NORMAL) r.resumedInMode4 = AdvWaitMode == 1;
  }
  r.fired = ScriptGlobals()[2];
  r.fightFrames = ScriptGlobals()[3];
  r.ended = ScriptGlobals()[4];
  r.tasks = DirectorWorld::TaskCount();
  r.bitmaps = DirectorWorld::BitmapCount();
  r.sets = DirectorWorld::SpriteSetCount();
  return r;
}

TEST(DirectorProgram, AScriptStagesAFightAndReadsTheEventThatEndedIt) {
  const ScriptedRun r = Play(7, false);
  EXPECT_EQ(r.ended, 1);
  EXPECT_EQ(r.mechsDuringFight, 2);
  // The time event fires on frame 300 with delay 1, which runs out at once.
  EXPECT_EQ(r.battleFrames, 300);
  EXPECT_TRUE(r.resumedInMode4);
  EXPECT_EQ(r.fired, 0);
  EXPECT_EQ(r.fightFrames, 300);
  EXPECT_EQ(r.tasks, r.tasks0);
  EXPECT_EQ(r.bitmaps, r.bitmaps0);
  EXPECT_EQ(r.sets, r.sets0);
}

TEST(DirectorProgram, TheSameSeedGoesThroughTheSameStates) {
  const ScriptedRun a = Play(11, true);
  const ScriptedRun b = Play(11, true);
  ASSERT_FALSE(a.hashes.empty());
  EXPECT_EQ(a.ended, 1);
  EXPECT_GT(a.playerX, 200);  // the input reached the fight
  // A strike took mech 1 to half its HP: the HP event in slot 1 ended the
  // fight before the time event.
  EXPECT_EQ(a.fired, 1);
  EXPECT_LT(a.fightFrames, 300);
  EXPECT_EQ(b.fired, 1);
  EXPECT_EQ(a.hashes, b.hashes);
}

}  // namespace

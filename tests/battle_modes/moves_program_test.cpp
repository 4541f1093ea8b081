// Scripted moves staged by a compiled script, headless: the move commands
// reach the director through the script host, the wait for the end of the
// moves holds the script until the walk has arrived, and a queue still
// running when the fight begins waits out the fight under the fight's
// control and goes on once the battle has been left.
#include <gtest/gtest.h>

#include <string>

#include "adventure/script/script_vm.h"
#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/director/director.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "tests/support/arena_script.h"
#include "tests/support/director_world.h"

namespace {

using testsupport::DirectorWorld;

const std::string kMovesScript =
    testsupport::ArenaStaging({testsupport::ArenaPlayer(200, 200), testsupport::ArenaRival(1, 400, 200)}) + R"(
  push 1
  push 320
  push 230
  push 1
  push 2
  host 186 5           ; mech 1 walks to (320, 230)
  host 194 0
  host 195 0           ; until it has arrived
  push 2
  global
  push 1
  assign
  push 1
  push 3
  push 90
  host 187 3           ; mech 1 turns to 3 for 90 frames
  host 194 0           ; not waited for
  host 206 0
  push 0
  push 0
  push 30
  push 0
  host 207 4           ; slot 0: time 30
  host 135 0           ; the fight
  host 195 0           ; the turn goes on after it
  push 3
  global
  push 1
  assign
  host 133 0
  push 4
  global
  push 1
  assign
  host 11 0
  end
)";

TEST(MovesProgram, ScriptedMovesRunBeforeAndAfterAFight) {
  for (int g = 2; g <= 4; ++g) ScriptGlobals()[g] = 0;
  DirectorWorld w(kMovesScript, 3);
  ASSERT_TRUE(w.ok());
  int walkedAt = -1, fightStart = -1, fightEnd = -1, turnedAt = -1;
  int32_t xAtWalkEnd = 0, yAtWalkEnd = 0;
  int32_t framesAtFightStart = -1, framesAtFightEnd = -1;
  bool runningThroughFight = true;
  for (int frame = 0; frame < 1000 && ScriptGlobals()[4] != 1; ++frame) {
    w.Frame();
    const ChrMovRecord& r = ChrMovRecords[1];
    if (walkedAt < 0 && ScriptGlobals()[2] == 1) {
      walkedAt = frame;
      if (TASK* t = MEKA_GetLive(1)) {
        xAtWalkEnd = t->motion->ipos[0];
        yAtWalkEnd = t->motion->ipos[1];
      }
    }
    if (GameMode == GM_BATTLE) {
      if (fightStart < 0) {
        fightStart = frame;
        framesAtFightStart = r.entries[0].b;
      }
      fightEnd = frame;
      framesAtFightEnd = r.entries[0].b;
      runningThroughFight = runningThroughFight && r.running == 1 && g_Director.movesRunning == 1;
    }
    if (turnedAt < 0 && ScriptGlobals()[3] == 1) turnedAt = frame;
  }
  EXPECT_EQ(ScriptGlobals()[4], 1);
  ASSERT_GT(walkedAt, 10);  // about 100 pixels at 2 a frame
  EXPECT_EQ(xAtWalkEnd, 320);
  EXPECT_EQ(yAtWalkEnd, 230);
  ASSERT_GE(fightStart, walkedAt);
  EXPECT_EQ(fightEnd - fightStart + 1, 30);
  EXPECT_TRUE(runningThroughFight);
  // The fight's control does not run the queue: its frames wait.
  EXPECT_GE(framesAtFightStart, 88);
  EXPECT_EQ(framesAtFightEnd, framesAtFightStart);
  // Back under the scripted control the turn counts its frames out.
  ASSERT_GT(turnedAt, fightEnd);
  EXPECT_NEAR(turnedAt - fightEnd, framesAtFightEnd, 2);
}

}  // namespace

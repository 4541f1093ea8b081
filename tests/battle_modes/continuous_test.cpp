// The continuous mode: the enemy pool's lineups, budget and map changes; a
// scripted run headless that wins three stages and falls in the fourth,
// played back from its kept replay through the same states; playback from a
// later stage and stopped by a key; suspend files resumed, and refused ones
// that start a new run.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "adventure/runtime/adv_runtime.h"
#include "adventure/script/script_vm.h"
#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/continuous/continuous.h"
#include "battle_modes/director/director.h"
#include "battle_modes/replay/replay.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/bytes.h"
#include "tests/support/cont_files.h"
#include "tests/support/director_world.h"

namespace {

using testsupport::DirectorWorld;
using Lineup = std::array<int32_t, kContLineup>;

// The pool from a run's start, the roster's costs as given (others 100).
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int r = 0; r < kMekaRosterRows; ++r) saved_[r] = MekaRoster[r].reward;
    for (int r = 0; r < kMekaRosterRows; ++r) MekaRoster[r].reward = 100;
    CONT_Reset();
  }
  void TearDown() override {
    for (int r = 0; r < kMekaRosterRows; ++r) MekaRoster[r].reward = saved_[r];
  }
  static Lineup Now() {
    Lineup l;
    std::copy(std::begin(g_Cont.lineup), std::end(g_Cont.lineup), l.begin());
    return l;
  }
  static void PickAt(uint32_t stage) {
    g_Cont.stage = stage;
    CONT_Pool_Pick();
  }
  int16_t saved_[kMekaRosterRows] = {};
};

TEST_F(PoolTest, TheFirstStagesFightTierZerosFirstPicksAndTheMapChangesAfterEveryThird) {
  struct Step {
    uint32_t stage;
    int32_t index;
    uint32_t row;
    int mapAfter;
  };
  for (const Step s : {Step{0, 10, 10, 0}, Step{1, 11, 58, 0}, Step{2, 12, 11, 1}, Step{3, 13, 61, 1},
                       Step{4, 14, 12, 1}, Step{5, 15, 14, 2}}) {
    PickAt(s.stage);
    EXPECT_EQ(Now(), (Lineup{s.index, -1, -1, -1, -1})) << s.stage;
    EXPECT_EQ(g_Cont.roster[g_Cont.lineup[0]], s.row) << s.stage;
    EXPECT_EQ(g_Cont.mapIndex, s.mapAfter) << s.stage;
    EXPECT_EQ(g_ContPool.newMap, s.stage % 3 == 2 ? 1u : 0u) << s.stage;
  }
  EXPECT_STREQ(kContMapCodes[1], "01_02_23");
}

// Stage 12 opens tier 1, which only takes an enemy the budget left by tier
// 0's pick still pays for (budget 60 + 6 a stage).
TEST_F(PoolTest, TierOneJoinsOnlyWithinTheBudget) {
  for (int16_t cost : {32, 33}) {
    CONT_Reset();
    MekaRoster[kContRosterList[7]].reward = cost;  // an odd index: searched after the even ones
    CONT_Pool_Replay(12);
    EXPECT_EQ(g_ContPool.budget, 60 + 6 * 12);
    PickAt(12);
    EXPECT_EQ(g_Cont.tiers, 2);
    if (cost <= 132 - 100) {
      EXPECT_EQ(g_Cont.lineupCount, 2) << cost;
      EXPECT_EQ(g_Cont.lineup[1], 7) << cost;
    } else {
      EXPECT_EQ(g_Cont.lineupCount, 1) << cost;
      EXPECT_EQ(g_Cont.lineup[1], -1) << cost;
    }
  }
}

// Replaying n picks leaves the pool as n stages of a run did; at stage 167
// tier 0's pool reaches its last row.
TEST_F(PoolTest, ReplayingThePicksRebuildsTheSequentialPool) {
  for (int n : {3, 13, 30, 168}) {
    CONT_Reset();
    Lineup last{};
    uint32_t newMap = 0;
    for (int s = 0; s < n; ++s) {
      PickAt(static_cast<uint32_t>(s));
      newMap |= g_ContPool.newMap;
      last = Now();
    }
    const ContPool sequential = g_ContPool;
    const int8_t map = g_Cont.mapIndex, tiers = g_Cont.tiers;
    CONT_Reset();
    CONT_Pool_Replay(n);
    EXPECT_EQ(Now(), last) << n;
    EXPECT_EQ(g_Cont.mapIndex, map) << n;
    EXPECT_EQ(g_Cont.tiers, tiers) << n;
    EXPECT_EQ(g_ContPool.newMap, newMap) << n;
    EXPECT_EQ(std::memcmp(&g_ContPool.tier, &sequential.tier, sizeof sequential.tier), 0) << n;
    EXPECT_EQ(g_Cont.stage, static_cast<uint32_t>(n));
  }
  EXPECT_EQ(g_ContPool.tier[0].size, kContRoster);
}

// A run driven headless ------------------------------------------------------------------------

constexpr int kKeyRight = 0x4D, kKeyStrike = 0x2C, kKeySpace = 0x39;
constexpr int kPokeFrame = 20;  // the fight frame at which the stage is decided

std::string Script(int kind) {
  return "@0:\n  push " + std::to_string(kind) +
         "\n  host 141 1\n  push 4\n  global\n  push 1\n  assign\n  end\n";
}

struct Player {
  int16_t health = 0, bars = 0, special = 0;
  bool operator==(const Player&) const = default;
};

Player PlayerNow() {
  const MekaDataBlock* m = MEKA_Block(MEKA_GetLive(0));
  return m ? Player{m->health, m->barsLeft, m->special} : Player{};
}

struct RunLog {
  std::vector<std::vector<uint64_t>> hashes;  // per stage, each fight frame
  std::vector<Lineup> lineups;                // per stage at its first fight frame
  std::vector<Player> players;                // the same
  std::vector<uint32_t> seeds;
  std::vector<int> modes;                     // game modes in the order entered
  bool backInScript = false;
  int frames = 0;
  // The suspend file and the working replay as they were once stage 3 began.
  std::vector<uint8_t> suspend3, replay3;
  std::vector<uint8_t> replay;  // the working replay at the end
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteFile(const DirectorWorld& w, const std::string& gamePath, const std::vector<uint8_t>& bytes) {
  const std::string host = w.folder() + "/" + testsupport::TempFolder::HostRel(gamePath);
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

struct Drive {
  int fallStage = 3;      // the stage the player falls in
  bool keys = true;       // the player's input in the fight (recording only)
  int stopAtFrame = -1;   // a key held from this fight frame (playback)
  int maxFights = 8;      // the run is left on the first frame of a later fight
};

RunLog DriveRun(DirectorWorld& w, const Drive& d) {
  RunLog r;
  int fightFrame = 0;
  uint32_t stage = ~0u;
  for (int f = 0; f < 20000 && ScriptGlobals()[4] != 1; ++f) {
    if (r.modes.empty() || r.modes.back() != GameMode) r.modes.push_back(GameMode);
    const bool fight = GameMode == GM_CONTINUOUS && g_Cont.state == 4;
    if (fight) {
      if (g_Cont.stage != stage) {
        stage = g_Cont.stage;
        fightFrame = 0;
        if (r.hashes.size() <= stage) r.hashes.resize(stage + 1);
        r.lineups.push_back(Lineup{g_Cont.lineup[0], g_Cont.lineup[1], g_Cont.lineup[2], g_Cont.lineup[3],
                                   g_Cont.lineup[4]});
        r.players.push_back(PlayerNow());
        r.seeds.push_back(Replay.seed);
      }
      ++fightFrame;
      if (fightFrame == kPokeFrame) {
        if (static_cast<int>(stage) == d.fallStage) {
          if (TASK* p = MEKA_GetLive(0)) MEKA_SetDefeatTimer(p, 1);
        } else {
          for (int id = 1; id <= kContLineup; ++id)
            if (TASK* e = MEKA_GetLive(id)) MEKA_SetDefeatTimer(e, 1);
        }
      }
    }
    if (fight && d.stopAtFrame >= 0 && fightFrame >= d.stopAtFrame)
      w.Frame({kKeySpace});
    else if (fight && d.keys && fightFrame <= 10)
      w.Frame({kKeyRight});
    else if (fight && d.keys && fightFrame == 14)
      w.Frame({kKeyStrike});
    else if (GameMode == GM_RESULTS && f % 2 == 0)
      w.Frame({kKeyStrike});
    else
      w.Frame();
    ++r.frames;
    if (fight) r.hashes[stage].push_back(DirectorWorld::StateHash());
    if (g_Cont.stage == 3 && r.suspend3.empty() && GameMode == GM_CONTINUOUS && g_Cont.state == 2) {
      r.suspend3 = ReadFile(w.folder() + "/Save/Reopen01.dat");
      r.replay3 = ReadFile(w.folder() + "/Replay/_Replay001.dat");
    }
    if (static_cast<int>(r.lineups.size()) >= d.maxFights) break;
  }
  r.backInScript = ScriptGlobals()[4] == 1 && GameMode == GM_NORMAL;
  r.replay = ReadFile(w.folder() + "/Replay/_Replay001.dat");
  return r;
}

std::unique_ptr<DirectorWorld> World(int kind) {
  ScriptGlobals()[4] = 0;
  g_Cont.state = 0;  // a run an earlier world left in the middle
  auto w = std::make_unique<DirectorWorld>(Script(kind));
  EXPECT_TRUE(w->ok());
  CONT_SetSlot(1);
  // Entered from a screen: the result board lets the battle run on when it goes.
  AdvPlayMode = 1;
  return w;
}

// One recorded run shared by the tests below.
class ContinuousRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto w = World(0);
    recording_ = new RunLog(DriveRun(*w, Drive{}));
  }
  static void TearDownTestSuite() {
    delete recording_;
    recording_ = nullptr;
  }
  static RunLog* recording_;
};
RunLog* ContinuousRun::recording_ = nullptr;

TEST_F(ContinuousRun, ThreeStagesAreWonAndTheFallInTheFourthReturnsToTheScript) {
  const RunLog& r = *recording_;
  ASSERT_EQ(r.hashes.size(), 4u);
  EXPECT_TRUE(r.backInScript);
  EXPECT_EQ(r.modes, (std::vector<int>{GM_START, GM_NORMAL, GM_CONTINUOUS, GM_RESULTS, GM_CONTINUOUS, GM_RESULTS,
                                       GM_CONTINUOUS, GM_RESULTS, GM_CONTINUOUS, GM_NORMAL}));
  const Lineup first[4] = {{10, -1, -1, -1, -1}, {11, -1, -1, -1, -1}, {12, -1, -1, -1, -1}, {13, -1, -1, -1, -1}};
  for (int s = 0; s < 4; ++s) EXPECT_EQ(r.lineups[s], first[s]) << s;
  ASSERT_FALSE(r.suspend3.empty());
  EXPECT_EQ(r.suspend3.size(), kContSuspendSize);
  EXPECT_EQ(plat::le::Get32(r.suspend3.data() + kPilotSkillBlockSize), 3u);
  // The fall deleted the suspend file and kept the replay of all four stages.
  ASSERT_FALSE(r.replay.empty());
}

TEST_F(ContinuousRun, TheKeptReplayPlaysBackThroughTheSameStates) {
  auto w = World(2);
  WriteFile(*w, "Replay\\Replay001.dat", recording_->replay);
  CONT_SetReplayNo(0);
  const RunLog p = DriveRun(*w, Drive{3, false});
  EXPECT_TRUE(p.backInScript);
  ASSERT_EQ(p.hashes.size(), recording_->hashes.size());
  for (size_t s = 0; s < p.hashes.size(); ++s) EXPECT_EQ(p.hashes[s], recording_->hashes[s]) << "stage " << s;
  EXPECT_EQ(p.lineups, recording_->lineups);
}

TEST_F(ContinuousRun, PlaybackFromALaterStageTakesItsRecordAndAKeyStopsIt) {
  auto w = World(2);
  WriteFile(*w, "Replay\\Replay001.dat", recording_->replay);
  CONT_SetReplayNo(2);
  Drive d{3, false};
  d.stopAtFrame = 5;
  const RunLog p = DriveRun(*w, d);
  EXPECT_TRUE(p.backInScript);
  ASSERT_EQ(p.lineups.size(), 1u);
  EXPECT_EQ(p.lineups[0], recording_->lineups[2]);
  EXPECT_EQ(p.players[0], recording_->players[2]);
  EXPECT_EQ(p.seeds[0], recording_->seeds[0]);
  // Stopped on the key's frame: the playback end, then the script.
  ASSERT_EQ(p.hashes.size(), 3u);
  EXPECT_EQ(p.hashes[2].size(), 5u);
}

TEST_F(ContinuousRun, ASuspendedRunResumesWhereItStopped) {
  auto w = World(1);
  WriteFile(*w, "Save\\Reopen01.dat", recording_->suspend3);
  WriteFile(*w, "Replay\\_Replay001.dat", recording_->replay3);
  Drive d;
  const RunLog r = DriveRun(*w, d);
  ASSERT_FALSE(r.lineups.empty());
  EXPECT_EQ(r.lineups[0], recording_->lineups[3]);
  EXPECT_EQ(r.players[0], recording_->players[3]);
  EXPECT_EQ(r.seeds[0], recording_->seeds[0]);
  EXPECT_TRUE(r.backInScript);
}

// A suspend file that is missing, short or damaged is never read into the
// player's skill block: a new run starts.
TEST_F(ContinuousRun, RefusedSuspendFilesStartANewRun) {
  std::vector<uint8_t> marked = recording_->suspend3;
  plat::le::Put16(marked.data() + 2 + 2 * (9 * kEquipSlots), 77);  // equip list 9, slot 0
  std::vector<uint8_t> damaged = marked;
  plat::le::Put16(damaged.data() + 262, 10);  // current list out of 0..9
  std::vector<uint8_t> farStage = marked;
  plat::le::Put32(farStage.data() + kPilotSkillBlockSize, 5000);
  std::vector<uint8_t> shortFile(marked.begin(), marked.end() - 1);
  struct Case {
    const char* what;
    const std::vector<uint8_t>* file;
  };
  for (const Case c : {Case{"missing", nullptr}, Case{"10875 bytes", &shortFile}, Case{"damaged block", &damaged},
                       Case{"stage 5000", &farStage}}) {
    auto w = World(1);
    const uint16_t before = PilotSkills[0].equip[9][0];
    ASSERT_NE(before, 77);
    if (c.file != nullptr) WriteFile(*w, "Save\\Reopen01.dat", *c.file);
    WriteFile(*w, "Replay\\_Replay001.dat", recording_->replay3);
    Drive d;
    d.maxFights = 1;
    const RunLog r = DriveRun(*w, d);
    ASSERT_FALSE(r.lineups.empty()) << c.what;
    EXPECT_EQ(r.lineups[0], (Lineup{10, -1, -1, -1, -1})) << c.what;
    EXPECT_EQ(r.hashes.size(), 1u) << c.what;
    EXPECT_EQ(PilotSkills[0].equip[9][0], before) << c.what;
    EXPECT_EQ(r.players[0], (Player{2080, 2, r.players[0].special})) << c.what;
  }
}

}  // namespace

namespace {

TEST(ContinuousBadData, AStageMapThatWillNotLoadEndsTheRun) {
  auto w = World(0);
  std::filesystem::remove(w->folder() + "/Bmp/Map/00_00_00.map");
  const RunLog r = DriveRun(*w, Drive{});
  EXPECT_TRUE(r.backInScript);
  EXPECT_TRUE(r.lineups.empty());
  EXPECT_EQ(DirectorWorld::SpriteSetCount(), 0);
}

}  // namespace

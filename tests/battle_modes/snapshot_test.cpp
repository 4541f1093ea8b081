// The battle snapshot: an empty one, a staged battle saved, loaded into a
// fresh world and saved again, hostile blocks refused whole, and a scripted
// fight saved by its begin command, loaded from the save file and fought
// again through the same states.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "adventure/services.h"
#include "adventure/state/save_game.h"
#include "battle/services.h"
#include "battle_modes/director/director.h"
#include "battle_modes/services.h"
#include "battle_modes/snapshot/snapshot.h"
#include "battle_modes/spawner/spawner.h"
#include "engine/services.h"
#include "platform/random.h"
#include "tests/support/arena_script.h"
#include "tests/support/director_world.h"

namespace {

using testsupport::DirectorWorld;

constexpr const char* kIdleScript = "@0:\n  end\n";

// Copies the bytes instead of casting the pointer, because an offset into the block need not be
// aligned for an int32_t.
int32_t Word(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void PutWord(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Returns a copy, so a later save into the global block leaves it unchanged.
std::vector<uint8_t> SnapshotBytes() {
  return std::vector<uint8_t>(g_BattleSnapshot.bytes, g_BattleSnapshot.bytes + BattleSnapshot::kSize);
}
// Copies b.size() bytes without a check, so b must not be longer than kSize. The callers pass
// edited copies from SnapshotBytes, which have exactly that size.
void SetSnapshot(const std::vector<uint8_t>& b) { std::memcpy(g_BattleSnapshot.bytes, b.data(), b.size()); }

int Mechs() {
  int n = 0;
  for (int id = 0; id < kMekaSlotCount; ++id) n += MEKA_GetLive(id) != nullptr;
  return n;
}

// The world comes back with one frame already run, so that tests stage or load a battle only after
// game mode 0 has cleared the director. Staging before that frame would be wiped.
std::unique_ptr<DirectorWorld> StartedWorld(const std::string& script = kIdleScript) {
  auto w = std::make_unique<DirectorWorld>(script);
  EXPECT_TRUE(w->ok());
  w->Frame();  // game mode 0: the director cleared
  return w;
}

// Two mechs (mech 1 locked on itself, the player on mech 1), two events, a
// spawner with waiting entries of teams 1 and 2, a stream, the zoom and a
// camera jump.
void StageBattle() {
  // Mechs are loaded before they are put, and the locks come once both are in place. The team
  // counts checked after a load follow from this staging: one for team 0, two for team 1 (mech 1
  // and a waiting entry) and one for team 2.
  BAT_Start();
  Map_Scroll_Make("arena", 0);
  mSCR_Mech_Load(0, 0, 0);
  mSCR_Mech_Load(1, 0, 0);
  mSCR_Mech_Put(0, 0, 0, 1, 0, 200, 200, 0);
  mSCR_Mech_Put(1, 1, 1, 3, 2, 400, 220, 0);
  mSCR_Mech_Lock(0, 1);
  mSCR_Mech_Lock(1, 1);
  mSCR_Event_Set(0, 0, 300, 0);
  mSCR_Event_Set(1, 1, 1, 50);
  mSCR_Enm_Make(0);
  mSCR_Enm_Set(100, 2, 1, 1, 0, 1, -1);
  mSCR_Enm_Set(200, 2, 2, 1, 0, 1, -1);
  mSCR_EftStream_Start(2, 0, 999, 5);
  Map_Scroll_Zoom(320, 320, 0, 0);
  Map_Scroll_Jump(500, 260);
  mSCR_Clock_Reset();
}

TEST(BattleSnapshot, NothingStagedSavesAnEmptyBlockThatBuildsNothing) {
  auto w = StartedWorld();
  // The filler makes a byte that the save fails to write stand out, since every check below
  // expects something other than 0x5A.
  std::memset(g_BattleSnapshot.bytes, 0x5A, BattleSnapshot::kSize);
  BAT_Snap_Save();
  const std::vector<uint8_t> b = SnapshotBytes();
  EXPECT_EQ(b[snap::kMapName], 0);
  for (int id = 0; id < kMekaSlotCount; ++id) EXPECT_EQ(b[snap::kMechs + id * snap::kMechSize], 0) << id;
  // A first spawner word of -1 marks that there is no spawner. Zero would not do, as that word
  // otherwise holds the waiting count.
  EXPECT_EQ(Word(b, snap::kSpawner), -1);
  for (int n = 0; n < 8; ++n) EXPECT_EQ(Word(b, snap::kStreams + 40 * n + 4), kEftStreamFree) << n;
  for (size_t i = snap::kTail; i < BattleSnapshot::kSize; ++i) ASSERT_EQ(b[i], 0) << i;

  // Counted after the save and before the load, so a task or bitmap made by loading the empty
  // block would show up as a difference.
  const int tasks = DirectorWorld::TaskCount(), bitmaps = DirectorWorld::BitmapCount();
  BAT_Snap_Load();
  EXPECT_EQ(Mechs(), 0);
  EXPECT_FALSE(g_StageMap.loaded);
  EXPECT_EQ(SpawnerTask, nullptr);
  EXPECT_EQ(DirectorWorld::TaskCount(), tasks);
  EXPECT_EQ(DirectorWorld::BitmapCount(), bitmaps);
}

// Saved, loaded into a fresh world and saved again, the block comes out the
// same but for the view's task indices, which name the other run's tasks.
TEST(BattleSnapshot, AStagedBattleComesBackWhole) {
  // Declared outside the block because it must outlive the first world, which is destroyed before
  // the second is built.
  std::vector<uint8_t> first;
  {
    auto w = StartedWorld();
    StageBattle();
    ASSERT_EQ(Mechs(), 2);
    MapViewData* v = Map_ViewData(Map_GetView(0));
    ASSERT_NE(v, nullptr);
    BAT_Snap_Save();
    first = SnapshotBytes();
    // Zoom y differing from x comes back as x.
    v->zoomY = v->zoomX + 40;
    BAT_Snap_Save();
    // The zoom change alone must alter the block, which shows that zoom y is really stored and not
    // derived from x on saving.
    EXPECT_NE(SnapshotBytes(), first);
    SetSnapshot(first);
    // Plants the unequal zoom y, 40 above x, in the block to be loaded. The load has to replace it
    // with x, as checked below.
    PutWord(first, snap::kZoom + 4, v->zoomY);
  }
  auto w = StartedWorld();
  SetSnapshot(first);
  BAT_Snap_Load();
  ASSERT_EQ(Mechs(), 2);
  ASSERT_NE(SpawnerTask, nullptr);
  EXPECT_EQ(g_Director.running, 1);
  EXPECT_EQ(g_Director.teamCount[0], 1);
  EXPECT_EQ(g_Director.teamCount[1], 2);  // mech 1 and a waiting entry
  EXPECT_EQ(g_Director.teamCount[2], 1);
  EXPECT_EQ(WAZA_Block(MEKA_GetLive(1))->lock[1].target, 0);  // the self-lock is gone
  EXPECT_EQ(WAZA_LinkTask(WAZA_Block(MEKA_GetLive(0))->lock[1].target), MEKA_GetLive(1));
  const MapViewData* v = Map_ViewData(Map_GetView(0));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->zoomY, v->zoomX);
  EXPECT_NE(EFT_Stream_Get(2), nullptr);

  // Takes back the planted zoom y, so that first again matches what the staged battle saved and
  // can be compared byte for byte.
  PutWord(first, snap::kZoom + 4, v->zoomX);
  BAT_Snap_Save();
  const std::vector<uint8_t> second = SnapshotBytes();
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    // Skips three consecutive 4-byte words, 12 bytes starting at kCameraTaskA. Every other byte
    // has to match.
    if (i >= snap::kCamera + snap::kCameraTaskA * 4 && i < snap::kCamera + (snap::kCameraTaskA + 3) * 4) continue;
    ASSERT_EQ(second[i], first[i]) << "byte " << i;
  }
}

// Each patch spoils one thing in an otherwise good block, so a refusal can be put down to that
// field alone.
struct BadField {
  const char* what;
  void (*patch)(std::vector<uint8_t>& b);
};

// Offset of a field in the second mech's entry: the start of the mech table, one whole entry, then
// the field. Mech1(20), for example, is that mech's team.
constexpr size_t Mech1(size_t field) { return snap::kMechs + snap::kMechSize + field; }

// The two lock rows cover different checks: slot 5 is a valid number with no mech in it, while 32
// is no slot at all. The long map name fills 260 bytes without a zero, and the other copies nine
// bytes, eight characters and their terminator.
const BadField kBadFields[] = {
    {"wait kind", [](std::vector<uint8_t>& b) { b[snap::kDirector + 1] = 9; }},
    {"fired event", [](std::vector<uint8_t>& b) { b[snap::kDirector + 48] = 8; }},
    {"weapon selector", [](std::vector<uint8_t>& b) { PutWord(b, snap::kDirector + 148 + 8, -50); }},
    {"mech team", [](std::vector<uint8_t>& b) { PutWord(b, Mech1(20), 4); }},
    {"mech type", [](std::vector<uint8_t>& b) { PutWord(b, Mech1(24), 9); }},
    {"mech roster row", [](std::vector<uint8_t>& b) { PutWord(b, Mech1(28), 80); }},
    {"mech facing", [](std::vector<uint8_t>& b) { PutWord(b, Mech1(16), 8); }},
    {"mech animation", [](std::vector<uint8_t>& b) { b[Mech1(55)] = 0x7F; }},
    {"mech lock on an empty slot", [](std::vector<uint8_t>& b) { PutWord(b, Mech1(36), 5); }},
    {"mech lock out of range", [](std::vector<uint8_t>& b) { PutWord(b, Mech1(36), 32); }},
    {"spawner entry team", [](std::vector<uint8_t>& b) { PutWord(b, snap::kSpawner + 12 + 12, 4); }},
    {"spawner entry roster row", [](std::vector<uint8_t>& b) { PutWord(b, snap::kSpawner + 12 + 16, -1); }},
    {"spawner waiting count", [](std::vector<uint8_t>& b) { PutWord(b, snap::kSpawner, 7); }},
    {"animation object step", [](std::vector<uint8_t>& b) { PutWord(b, snap::kAnimObjs, 5); }},
    {"map name without an end", [](std::vector<uint8_t>& b) { std::memset(b.data() + snap::kMapName, 'a', 260); }},
    {"map name out of the data folder",
     [](std::vector<uint8_t>& b) { std::memcpy(b.data() + snap::kMapName, "..\\arena", 9); }},
};

TEST(BattleSnapshot, AHostileBlockIsRefusedWhole) {
  std::vector<uint8_t> good;
  {
    auto w = StartedWorld();
    StageBattle();
    BAT_Snap_Save();
    good = SnapshotBytes();
  }
  auto w = StartedWorld();
  // Taken once for all cases, which share this world. Anything a refused load left behind would
  // therefore also fail the cases after it.
  const int tasks = DirectorWorld::TaskCount(), bitmaps = DirectorWorld::BitmapCount();
  for (const BadField& f : kBadFields) {
    std::vector<uint8_t> b = good;
    f.patch(b);
    SetSnapshot(b);
    BAT_Snap_Load();
    EXPECT_EQ(Mechs(), 0) << f.what;
    EXPECT_FALSE(g_StageMap.loaded) << f.what;
    EXPECT_EQ(SpawnerTask, nullptr) << f.what;
    EXPECT_EQ(g_Director.teamCount[1], 0) << f.what;
    EXPECT_EQ(DirectorWorld::TaskCount(), tasks) << f.what;
    EXPECT_EQ(DirectorWorld::BitmapCount(), bitmaps) << f.what;
  }
  // The unpatched block still loads in the same world, so the refusals were due to the patches and
  // left nothing that blocks a later load.
  SetSnapshot(good);
  BAT_Snap_Load();
  EXPECT_EQ(Mechs(), 2);
}

// The director test's fight with a spawner, a stream and a lock, saved by
// its begin command into the before-battle slot.
const std::string kFightScript =
    testsupport::ArenaStaging({testsupport::ArenaPlayer(200, 200), testsupport::ArenaRival(1, 400, 200)}) + R"(
  push 1
  push 0
  host 174 2           ; mech 1 locked on the player
  push 0
  host 202 1
  push 60
  push 2
  push 1
  push 1
  push 0
  push 1
  push -1
  host 205 7           ; a second enemy at frame 60
  push 1
  push 0
  push 999
  push 7
  host 143 4           ; a stream
  host 206 0
  push 0
  push 0
  push 200
  push 0
  host 207 4           ; the fight lasts 200 frames
  host 135 0
  push 2
  global
  host 208 0
  assign
  host 133 0
  push 4
  global
  push 1
  assign
  host 11 0
  end
)";

constexpr int kKeyRight = 0x4D, kKeyStrike = 0x2C;

// Frames of the fight from its first frame, with the player walking right
// and striking.
std::vector<uint64_t> Fight(DirectorWorld& w) {
  std::vector<uint64_t> hashes;
  // The limit of 400 frames is well above the 200 the script gives the fight, and only stops a
  // fight that never ends.
  for (int f = 0; f < 400 && GameMode == GM_BATTLE; ++f) {
    if (f < 30)
      w.Frame({kKeyRight});
    else if (f % 15 == 0)
      w.Frame({kKeyStrike});
    else
      w.Frame();
    // Hashed after the frame has run, so the list also includes the frame in which the fight
    // leaves GM_BATTLE.
    hashes.push_back(DirectorWorld::StateHash());
  }
  return hashes;
}

TEST(BattleSnapshot, AFightSavedAtItsBeginIsFoughtAgainFromTheSave) {
  ScriptGlobals()[4] = 0;
  std::vector<uint64_t> original;
  uint32_t generator = 0;
  std::string saveFile;
  std::vector<char> saved;
  {
    DirectorWorld w(kFightScript, 5);
    ASSERT_TRUE(w.ok());
    for (int f = 0; f < 100 && GameMode != GM_BATTLE; ++f) {
      // Read before each frame, so when the loop ends it holds the generator's state just before
      // the frame that entered the battle.
      generator = plat::GameRandom().State();
      w.Frame();
    }
    ASSERT_EQ(GameMode, GM_BATTLE);
    // The entering frame was run by the loop above, and Fight only hashes the frames it runs
    // itself, so this first state is added by hand.
    original.push_back(DirectorWorld::StateHash());
    const std::vector<uint64_t> rest = Fight(w);
    original.insert(original.end(), rest.begin(), rest.end());
    saveFile = w.folder() + "/Save/Save999.dat";
    ASSERT_TRUE(std::filesystem::exists(saveFile));
    std::ifstream in(saveFile, std::ios::binary);
    // The save is carried over in memory because the second world has its own folder, into which
    // the file is written below.
    saved.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Two runs that ended at once would also compare equal, so the first must be long enough to mean
  // something.
  ASSERT_GT(original.size(), 100u);

  DirectorWorld w(kFightScript, 99);
  ASSERT_TRUE(w.ok());
  w.Frame();
  std::filesystem::create_directories(w.folder() + "/Save");
  {
    std::ofstream out(w.folder() + "/Save/Save999.dat", std::ios::binary);
    out.write(saved.data(), static_cast<std::streamsize>(saved.size()));
  }
  AdvWaitMode = 2;  // the load comes while the script waits for a click
  // The file number is one above the argument: 998 loads Save999.dat.
  ASSERT_EQ(AdvLoadGame(998), 1);
  EXPECT_EQ(Mechs(), 2);
  EXPECT_NE(SpawnerTask, nullptr);
  for (int f = 0; f < 200 && GameMode != GM_BATTLE; ++f) {
    // It is not known in advance which frame enters the battle, so the saved state is set before
    // each one. The entering frame then draws the same numbers as in the first run, and from there
    // the generator runs on undisturbed.
    plat::GameRandom().Seed(generator);
    w.Frame();
  }
  ASSERT_EQ(GameMode, GM_BATTLE);
  std::vector<uint64_t> again{DirectorWorld::StateHash()};
  const std::vector<uint64_t> rest = Fight(w);
  again.insert(again.end(), rest.begin(), rest.end());
  // Comparing the whole lists also requires both fights to last the same number of frames.
  EXPECT_EQ(again, original);
}

}  // namespace

// A headless battle: a temporary game folder with a stage map, two mech
// kinds (sprite sets and ".waz" skills), the task pool, sprites, one view and
// the collision manager; mechs placed through the mech task, mech 0 under
// player control, one scripted pad word per frame.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "battle/services.h"
#include "tests/support/battle_files.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

struct BattleHarnessOptions {
  int32_t columns = 64, rows = 32;  // the map in cells; its border cells are solid
  std::vector<std::pair<int, int>> solid;  // further solid cells (attribute A bit 0)
  // Attribute A of the border and the solid cells (bits 1 and 2 also block bullets).
  uint8_t solidBits = 1;
  // The skills of kind 0 (the player's, roster row 0) and kind 1 (row 1);
  // empty: one strike each (HarnessStrike).
  std::vector<fixtures::WazRecord> skills0, skills1;
  // The bullet table ("Dat\Waza\Tama.dat"); empty: none. Bullet types draw
  // from the effect set (HarnessEffectSprite).
  std::vector<fixtures::WazRecord> bullets;
  // Voice lists for both kinds (needs sound): line 0 of every category.
  bool voices = false;
  uint32_t seed = 1;
  // Sound on (a headless mixer on the test clock, a short effect file for
  // every row), so tests can ask which effects play.
  bool sound = false;
  // The ".cpu" programs of kinds 0 and 1; empty: none is written (the kind
  // takes the defaults).
  std::vector<uint8_t> cpu0, cpu1;
  // The stage map's spawn points (pixels); the rest unset.
  std::vector<std::pair<int, int>> spawnPoints;
};

// Sprite layout of the harness kinds: every motion sequence shows pattern
// group 0 (eight direction patterns); skill action 100 shows group 1, whose
// hit box 2 reaches 24 pixels out toward the pattern's direction. Body box 13
// is (-12, -8)..(12, 8), hit box 4 (-8, -40)..(8, 0).
constexpr int kHarnessStrikeAction = 100;
fixtures::SprSpec HarnessMechSprite();
// A one-phase strike: a frame of `frames` frames showing action 100 with
// attack box 2, `power`, one hit on characters, a knock-back from the
// attacker at 4 pixels a frame slowing by 0.25 a frame, recoil count 10.
fixtures::WazRecord HarnessStrike(int power = 200, int frames = 12, int cost = 30);
// The effect set "Bmp\Effect\Effect.spr": every action one step of pattern
// 0 (two frames); each of its 48 patterns has body box 13 (-4, -4)..(4, 4),
// hit box 2 (-6, -6)..(6, 6), box 4 (-4, -8)..(4, 0) and tip box 8 at (8, 0).
fixtures::SprSpec HarnessEffectSprite();

// The set-up the harness and the director world (director_world.h) share.
//
// The stage map "arena" and its chip sheet "chips.grp" under Bmp\Map: columns
// x rows cells showing chip (x + y) % 8, attribute A `solidBits` on the
// border cells and on the `solid` ones, area 0 the whole map, the first
// (up to 16) spawn points given (pixels).
void WriteArena(const TempFolder& folder, int32_t columns, int32_t rows, uint8_t solidBits = 1,
                const std::vector<std::pair<int, int>>& solid = {},
                const std::vector<std::pair<int, int>>& spawnPoints = {});
// Roster rows 0 "Hero" and 1 "Rival" (every other row cleared), reward 100,
// with their sprite sets (HarnessMechSprite over "harness.grp") and ".waz"
// skills; empty skills: one HarnessStrike.
void WriteHarnessKinds(const TempFolder& folder, const std::vector<fixtures::WazRecord>& skills0 = {},
                       const std::vector<fixtures::WazRecord>& skills1 = {});
// A 640 x 480 display, the task pool and the sprite engine, pilot loadouts,
// the skill and stage map modules and empty mech slots, every task group
// running; false when a part could not start.
bool StartBattleEngine();
// Clears the hooks the battle sets, shuts the sprite engine and the task
// pool, releases the display and clears the roster.
void StopBattleEngine();

// FNV-1a over 64-bit values, eight bytes each, low byte first.
class StateHasher {
 public:
  void Mix(int64_t v);
  // Each live mech's slot, position, health, bars, heat, special gauge and
  // motion state.
  void MixMechs();
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 1469598103934665603ull;
};

class BattleHarness {
 public:
  explicit BattleHarness(const BattleHarnessOptions& options = {});
  ~BattleHarness();
  BattleHarness(const BattleHarness&) = delete;
  BattleHarness& operator=(const BattleHarness&) = delete;

  // False when any part of the set-up failed (the reason in the debug lines).
  bool ok() const { return ok_; }
  // A mech through MEKA_Create; the player (id 0) owns view 0.
  TASK* Place(int id, int team, int row, int type, int32_t x, int32_t y, int32_t z = 0, int32_t direction = 0,
              int control = 1);
  // An actor of type 6 at (x, y) running skill `skill` of kind 1's records,
  // which the bullet table borrows while the harness lives: a hit box for
  // the collision manager until bullets are fired by the skills themselves.
  TASK* Bullet(int32_t x, int32_t y, int team, int skill = 0);
  // One logic frame in the shell's order: the pad takes the word, the views'
  // hit-stop, distances, every task, sprite animation.
  void Frame(uint16_t pad);
  int frame() const { return frame_; }
  // A hash of every placed mech's position, health, bars, heat, special
  // gauge and motion state, and of the random generator's state.
  uint64_t StateHash() const;
  TASK* view() const { return view_; }
  TempFolder& folder() { return *folder_; }

 private:
  void Write(const std::string& rel, const std::vector<uint8_t>& data) { folder_->WriteGameFile(rel, data); }
  std::unique_ptr<TempFolder> folder_;
  TASK* view_ = nullptr;
  bool ok_ = false;
  bool sound_ = false;
  bool table_ = false;
  BulletTable saved_;
  int frame_ = 0;
};

}  // namespace testsupport

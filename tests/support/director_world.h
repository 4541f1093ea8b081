// A headless battle staged by a compiled script: a temporary game folder
// with the adventure's start-up data (the script as "Title.bin"), a stage map
// "arena", two mech kinds (rows 0 "Hero" and 1 "Rival", sprite sets and one
// strike each), the battle menu's files (menu_files.h: its sheets, map
// "09_01_00" and row 14), the continuous mode's first maps and pool rows
// (cont_files.h), the task pool, sprites and the adventure started;
// frames run through the shell's game-mode dispatch on the test clock, with
// the keys a frame holds down (scan codes) read through the headless
// keyboard and the mouse as last set.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/battle_files.h"
#include "tests/support/headless_program.h"

namespace testsupport {

class DirectorWorld {
 public:
  // The assembler source of the title script; the seed of the generator;
  // the stage map's spawn points (pixels); the skills of row 0 (empty: one
  // strike).
  explicit DirectorWorld(const std::string& script, uint32_t seed = 1,
                         const std::vector<std::pair<int, int>>& spawnPoints = {},
                         const std::vector<fixtures::WazRecord>& skills0 = {});
  ~DirectorWorld();
  DirectorWorld(const DirectorWorld&) = delete;
  DirectorWorld& operator=(const DirectorWorld&) = delete;

  bool ok() const { return ok_; }
  // The world's game folder (host path), and the folder itself for writers.
  const std::string& folder() const;
  const TempFolder& files() const;
  // One frame of the shell in the current game mode.
  void Frame(std::initializer_list<int> keys = {});
  // The headless mouse from the next frame on: position and buttons held.
  static void Mouse(int32_t x, int32_t y, bool left = false, bool right = false, bool middle = false);
  // Mech positions, health, bars and motion states, both battle clocks, the
  // game and wait modes and the generator's state.
  static uint64_t StateHash();
  // Live tasks, bitmap-table entries in use, sprite sets loaded.
  static int TaskCount();
  static int BitmapCount();
  static int SpriteSetCount();

 private:
  std::unique_ptr<HeadlessProgram> program_;
  bool ok_ = false;
};

}  // namespace testsupport

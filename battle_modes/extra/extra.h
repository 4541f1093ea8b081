// The extra battle mode: 35 fixed challenge stages outside the story, the
// progress file that records plays, stage states and reward gauges.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "battle_modes/services.h"

constexpr int kHellStages = 35;
constexpr int kHellGauges = 6;
constexpr int kHellFactors = 10;
constexpr int kHellStageMechs = 5;

// Stage states of the progress file.
enum HellStatus : uint8_t {
  kHellOpen = 0,
  kHellLocked = 1,
  kHellNew = 2,        // newly opened: marked in the menu until chosen
  kHellCleared = 3,
  kHellJustCleared = 4,  // the menu plays the cleared marker's arrival once
};

// The order of the ten factors of a stage (eight in 1/256, then a divisor and
// a multiplier).
enum HellFactor {
  kHellPS, kHellCS, kHellBS0, kHellBS1, kHellPV, kHellCV, kHellBV0, kHellBV1, kHellHD, kHellSP,
};

struct HellModeState {
  int32_t state;  // 0 idle, 1 entering, 2 stage menu, 3 battle, 4 results, 5 back to the menu
  uint32_t frame;
  int32_t stage;  // chosen stage; -1 = leave the mode
};
static_assert(sizeof(HellModeState) == 12);

// The whole content of "Save\Hell.dat", raw.
struct HellProgress {
  uint32_t plays;
  uint8_t status[kHellStages];
  int8_t gauge[kHellGauges];  // 0..100; 100 = complete
  uint8_t unused[3];
};
static_assert(sizeof(HellProgress) == 48);
static_assert(offsetof(HellProgress, status) == 4 && offsetof(HellProgress, gauge) == 39 &&
              offsetof(HellProgress, unused) == 45);

struct HellBattle {
  int32_t subState;
  uint8_t points;
  uint8_t pad[3];
  int32_t factor[kHellFactors];
  uint32_t mechLoaded[5];  // mech numbers 75..79
};
static_assert(sizeof(HellBattle) == 68);

// One entry of a stage's spawn list; living limit 10, team 1 and height 300
// for all of them.
struct HellSpawn {
  int row;
  int level = 3;
  int hp = -1;
  int time = 10;
};

struct HellStage {
  const char* hint[4];  // game content the program does not carry: empty
  const char* map;
  int32_t requirement;  // the play count that opens the stage; 0 = open from the start
  int32_t grade;        // 0..5
  int32_t guide;        // guide picture 0..5; negative = one at random
  int32_t music;
  int32_t factor[kHellFactors];
  int32_t mech[kHellStageMechs];  // -1 ends the list
  int32_t count[kHellStageMechs];
};

extern HellModeState g_HellMode;
extern HellProgress g_HellProgress;
extern HellBattle g_HellBattle;

const HellStage& HELL_Stage(int stage);
std::span<const HellSpawn> HELL_Stage_Spawns(int stage);

// The fresh progress: everything 0, stages with a requirement locked.
void HELL_Progress_Fresh();
// The 48 bytes of the file as a record: false unless exactly 48; gauges
// clamped to 0..100, a status above 4 replaced by the stage's fresh one.
bool HELL_Progress_Parse(const uint8_t* data, size_t size, HellProgress& out);
// 1 when "Save\Hell.dat" held a whole progress record, else 0 with the fresh
// progress in memory (a damaged file is reported and left as it is).
int HELL_Progress_Load();
// Writes the progress by atomic replace; a failure is reported and play goes on.
bool HELL_Progress_Save();

// The sub-machines of the mode: 0 wait for the next frame, 2 finished. The
// fight gives kHellRefused instead when the stage's map or mech data would
// not load: nothing was fought and everything it took is released.
constexpr int kHellRefused = 3;
int HELL_Battle_Run();
int HELL_Menu_Run();
int HELL_Result_Run();

// The points of a finished fight of a stage of the grade, and the status a
// won stage takes.
int HELL_Points(int grade, bool won);
uint8_t HELL_StatusWon(uint8_t status);

// Inside the computer-opponent module: the ".cpu" image of a program, its
// parser and the handler-table ranges the loader checks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/services.h"

// The most a ".cpu" file may hold: far above any kind's program (a few
// kilobytes), below what a corrupt count could make a reader allocate.
constexpr size_t kCpuFileMax = size_t{16} << 20;
// Size of the stored head and of the program in memory (the figure the load
// and free lines print).
constexpr size_t kCpuHeadSize = 50;
constexpr int kCpuDataBytes = 68;

// Entries of the handler tables indexed by behaviour bytes: a value outside
// 0..count-1 names an empty entry.
constexpr int kCpuVerticalKinds = 3;  // byte 28: none, jump, hover
constexpr int kCpuSteeringKinds = 2;  // byte 40: direct, around walls
constexpr int kCpuMovementKinds = 3;  // byte 3: wander, follow, follow
constexpr int kCpuAngleKinds = 2;     // byte 8: none, fixed angle
constexpr int kCpuSpeedKinds = 2;     // byte 16: speed set (0, 1), turn (1)

// The stored image of a program.
std::vector<uint8_t> CPU_Data_Bytes(const CpuData& data);
// Reads a program into data (its lists freed first). A short image leaves
// the unread fields and records zero; negative counts and step counts that
// disagree are reported with `what` and neutralised, and handler bytes
// outside their tables are reported. 1 when the image held everything its
// counts name, 0 when it was cut short (what it held is kept).
int CPU_Data_Parse(const uint8_t* bytes, size_t size, CpuData* data, const char* what);
// Frees the three lists (counts 0).
void CPU_Data_Clear(CpuData* data);
// Fills the head and lists with the defaults (one default behaviour).
void CPU_Data_Default(CpuData* data);
// Record defaults.
void CPU_Condition_Default(CpuCondition* c);
void CPU_Behavior_Default(CpuBehavior* b);
void CPU_Step_Default(CpuStep* s);
void CPU_Reaction_Default(CpuReaction* r);

// Behaviour --------------------------------------------------------------------------------

// One entrant of a weighted draw: a record index and its weight (per mille).
struct CpuEntrant {
  int index;
  int weight;
};
// Draw modes: rounds until one round picks exactly one entrant (bounded; the
// heaviest entrant when none does), or one round taking its last pick.
constexpr int kCpuDrawUntilOne = 0, kCpuDrawOnce = 1;
// Picks among the entrants (their weights may be halved): the index, -1 for
// none. With several entrants, weights are halved while two reach 1000.
int CPU_Draw(CpuEntrant* entrants, int count, int mode);

// 1 when none of the situations the mask names holds for the mech;
// forBehavior applies the rule for behaviour checks (bits 0..7 ignored once
// the behaviour countdown has run out and the low byte is 255).
int CPU_CheckExclude(TASK* t, uint32_t mask, int forBehavior);
int CPU_CheckCond(TASK* t, const CpuCondition* c, int priority, int forStep);

int CPU_Behavior_Choose(TASK* t);
void CPU_Behavior_Start(TASK* t, int i);
int CPU_Behavior_Keep(TASK* t);
void CPU_Behavior_End(TASK* t);
void CPU_Behavior_Run(TASK* t);
void CPU_Move_Step(TASK* t);
int CPU_Pattern_Choose(TASK* t, int repeat);
void CPU_Pattern_Run(TASK* t);
void CPU_Step_Start(TASK* t, int pattern, int step);
int CPU_Step_Check(TASK* t);
void CPU_Step_Clear(TASK* t);
int CPU_Reaction_Choose(TASK* target, int attackKind, int range, int height);
void CPU_Reaction_Start(TASK* target, int i);
void CPU_Reaction_Run(TASK* t);
void CPU_Reaction_Reset(TASK* t);
// The switch: 0 movement, 1 patterns.
int CPU_Debug_Get(int which);

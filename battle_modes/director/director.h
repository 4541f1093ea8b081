// The battle director's state and what its modules share: the state block
// the battle snapshot copies byte for byte, the scripted-move records, the
// battle clocks, and the helpers of battle control, the battle commands and
// the script events.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "battle/services.h"
#include "battle_modes/services.h"

constexpr int kDirTeams = 4;
constexpr int kScriptEvents = 8;
constexpr int kWeaponRecords = 75;    // mech numbers 0..74; 75..79 are the extra mode's
constexpr int kWeaponSelectors = 128;
constexpr int32_t kWeaponFree = -999;
constexpr int kChrMovEntries = 24;

// Weapon selectors besides a skill index.
constexpr int32_t kSelAll = -1, kSelSecond = -2, kSelFirst = -3, kSelNone = -4;

struct ScriptEvent {
  uint8_t set;   // 1 after mSCR_Event_Set
  int8_t kind;   // 0 time, 1 HP at or below, 2 knocked down, 3 down, 4 defeated; -1 cleared
  uint8_t reserved2[2];
  int32_t value1;  // frames (kind 0) or a mech ID
  int32_t value2;  // percentage (kind 1)
};
static_assert(sizeof(ScriptEvent) == 12 && offsetof(ScriptEvent, value1) == 4 && offsetof(ScriptEvent, value2) == 8);

struct WeaponRecord {
  int32_t loaded;  // 1 while command 164 holds the mech number's data
  int32_t voice;   // voice selector given at loading
  int32_t selectors[kWeaponSelectors];  // kWeaponFree = free entry
};
static_assert(sizeof(WeaponRecord) == 520 && offsetof(WeaponRecord, selectors) == 8);

struct DirectorState {
  uint8_t running;      // 1 from BAT_Start until BAT_End
  int8_t waitKind;      // 0 none, 1..7 a wait condition
  uint8_t reserved2[2];
  int32_t waitParam1;
  int32_t waitParam2;
  uint8_t reserved12[28];
  int8_t teamCount[kDirTeams];  // placed and not yet removed
  int32_t movesRunning;         // mechs whose scripted moves run
  int8_t firedEvent;            // 0..7, -1 none
  uint8_t reserved49[3];
  ScriptEvent events[kScriptEvents];
  WeaponRecord weapons[kWeaponRecords];
};
static_assert(offsetof(DirectorState, waitKind) == 1 && offsetof(DirectorState, waitParam1) == 4 &&
              offsetof(DirectorState, waitParam2) == 8 && offsetof(DirectorState, reserved12) == 12 &&
              offsetof(DirectorState, teamCount) == 40 && offsetof(DirectorState, movesRunning) == 44 &&
              offsetof(DirectorState, firedEvent) == 48 && offsetof(DirectorState, events) == 52 &&
              offsetof(DirectorState, weapons) == 148);
static_assert(sizeof(DirectorState) == 39148);

struct ChrMovEntry {
  uint8_t used;
  uint8_t reserved1[3];
  int32_t kind;  // 0..8
  int32_t x, y;
  int32_t a, b, n;
};
static_assert(sizeof(ChrMovEntry) == 28);

struct ChrMovRecord {
  uint8_t running;        // 1 while the queue is worked through
  uint8_t placementKind;  // stored by mSCR_Mech_Put; 0 player input, else computer control
  uint8_t reserved2[2];
  int32_t current;
  ChrMovEntry entries[kChrMovEntries];
};
static_assert(sizeof(ChrMovRecord) == 680 && offsetof(ChrMovRecord, entries) == 8);

extern DirectorState g_Director;
extern ChrMovRecord ChrMovRecords[kMekaSlotCount];
extern TASK* BattleView;
extern int8_t EventDelay;
extern uint32_t BattleClock;

// Battle control.
void BAT_Kind_Set(int kind);
void BAT_Res_Load();
void BAT_Res_Free();
void BAT_Begin_Setup();
void BAT_Exit_Cleanup();
void BAT_Hud_Make(int gauges, int panel, int counters, int sight);
void BAT_Hud_Del();
void BAT_Counters_Reset();
void BAT_Mechs_Start();
void BAT_Mechs_Stop();
void BAT_MechDb_Mark(TASK* mech);

// Battle commands.
void mSCR_Mech_FreeAll();
// Takes the mech in a slot out of the battle: locks on it released, its
// team's count lowered, its move record cleared, the task deleted.
void mSCR_Mech_Remove(int id);

// Script events.
void mSCR_Event_Fire(int slot, int delay);

// Positions a script may give, in pixels on each axis: the sum or the
// difference of two of them stays within a map's 16.16 arithmetic.
constexpr int32_t kDirPlaceLimit = 16383;
// True when x, y and z lie within the limit; otherwise the notice (naming
// the command `who`) and false.
bool DIR_PlaceOk(const char* who, int32_t x, int32_t y, int32_t z);
// The same limit for the other magnitudes a script gives (frames, speeds,
// scales, amplitudes): true when every value lies within it; otherwise the
// notice naming the first that does not.
bool DIR_ValuesOk(const char* who, std::initializer_list<int32_t> values);

// The mech's HP: bars left x 2080 + health.
inline int32_t DIR_Hp(const MekaDataBlock* m) { return m->barsLeft * 2080 + m->health; }

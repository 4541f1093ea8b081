// The enemy spawner: one battle task with a list of spawn entries the script
// (or the extra mode) fills. Each frame of the fight it counts its own clock
// and brings every due entry onto the field, while fewer enemies than the
// entry's limit live, at a spawn point of the stage map the player's view
// does not show.
#pragma once
#include <cstddef>
#include <cstdint>

#include "battle_modes/director/director.h"

constexpr int kSpawnEntries = 64;

enum SpawnState : uint8_t { kSpawnFree = 0, kSpawnWaiting = 1, kSpawnDone = 2 };

struct SpawnEntry {
  uint8_t state;  // SpawnState
  uint8_t reserved1[3];
  int32_t time;         // spawner clock from which the entry may come
  int32_t livingLimit;  // comes only while fewer mechs of team 1 live in slots 1..31
  int32_t team;
  int32_t rosterRow;
  int32_t height;
  int32_t level;        // negative: relative to the difficulty
  int32_t hpSetting;    // >= 0 bars; -1 the mech's own; <= -2 fewer bars
};
static_assert(sizeof(SpawnEntry) == 32 && offsetof(SpawnEntry, time) == 4 &&
              offsetof(SpawnEntry, livingLimit) == 8 && offsetof(SpawnEntry, team) == 12 &&
              offsetof(SpawnEntry, rosterRow) == 16 && offsetof(SpawnEntry, height) == 20 &&
              offsetof(SpawnEntry, level) == 24 && offsetof(SpawnEntry, hpSetting) == 28);

// The spawner task's data block (the battle snapshot keeps it byte for byte).
struct SpawnerData {
  int32_t waiting;  // entries in state 1
  int32_t clock;
  int32_t mode;     // 1 repeat the list once it is used up; else once
  SpawnEntry entries[kSpawnEntries];
};
static_assert(sizeof(SpawnerData) == 2060 && offsetof(SpawnerData, entries) == 12);

// The one spawner task, null when there is none.
extern TASK* SpawnerTask;
// The spawner's data, null when there is none.
SpawnerData* sECNT_Data();

// Makes the spawner (a running one is destroyed first); the task or null.
TASK* sECNT_Make(int mode);
// Frees the spawner; its waiting entries leave their teams' counts.
void sECNT_Del();
void sECNT_Clock_Reset();
// Adds a waiting entry: 1, or 0 (reported) when there is no spawner, the
// list is full, or the team or roster row is out of range.
int sECNT_SetEnm(int time, int livingLimit, int team, int rosterRow, int height, int level, int hpSetting);
// The spawner's step of each frame.
int32_t sECNT_Main(TASK* t, int slot);
// Puts entry k on the field: 1, or 0 when no mech slot or spawn point is free.
int sECNT_Spawn(int k);
// Index of the spawn point to use, in a random order, outside what the view
// shows (widened by a pixel); any set point when there is no view; -1 none.
int sECNT_SpawnPoint_Get(TASK* view);

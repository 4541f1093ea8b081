// What the battle world offers its neighbours (the shell, the battle modes,
// the adventure side and the editor). Sections follow the battle world's
// modules; each module adds its declarations to its own section.
#pragma once
#include <cstdint>

#include "engine/task.h"

// ---------------------------------------------------------------------------
// Mechs: roster, slot table, mech task
// ---------------------------------------------------------------------------

constexpr int kMekaSlotCount = 32;

// The mech slot table: the tasks of the mechs placed in a battle, by mech ID
// (0 = the player's mech); empty entries are null.
extern TASK* MekaSlot[kMekaSlotCount];

// Zeroes the mech slot table (start-up).
void MEKA_ClearSlots();
// Distance table and nearest enemy of every placed mech; once a frame before
// the tasks run while the battle tasks run.
void MEKA_UpdateDistances();
// The mech of an ID when its slot holds a task in use, else null.
TASK* MEKA_GetLive(int id);
// Fields the shell's hot keys change: health (1/16 points of the current bar)
// and bars left (negative = defeated) in the mech data block, and the side
// (team, byte 3 of the battle block). Null / -1 when the task has no such block.
int16_t* MEKA_HealthOf(TASK* mech);
int16_t* MEKA_BarsLeftOf(TASK* mech);
int MEKA_SideOf(TASK* mech);

// ---------------------------------------------------------------------------
// Stage map and views
// ---------------------------------------------------------------------------

// Clears the stage map record and the view table (start-up); returns 0.
int Map_Init();
// Hit-stop of the views for this frame: 1 in each flag when mech sprites and
// effect sprites animate.
void Map_StepHitStop(int* mechAnim, int* effectAnim);

// ---------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------

void EFT_Init();
void EFT_Exit();

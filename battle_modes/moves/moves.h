// Scripted character moves: the per-mech queues of moves the script fills
// before a fight or in a cut scene (walk to a point, turn, start a skill,
// play an animation, hide, be defeated, warp in or out), the start of every
// filled queue, and the runner that works through a queue from the mech's
// control slot.
#pragma once
#include <cstdint>

#include "battle_modes/director/director.h"

// Kinds of a ChrMovEntry.
enum ChrMovKind : int32_t {
  kMovWalk = 0,
  kMovTurn = 1,
  kMovWaza = 2,
  kMovAnim = 3,
  kMovHide = 4,
  kMovDefeat = 5,
  kMovWarpIn = 6,
  kMovWarpOut9 = 7,
  kMovWarpOut10 = 8,
};

// The index of the first free entry of the mech's record; -1 with a notice
// when all 24 are used.
int32_t mSCR_Chr_Mov_Set(int id);
// Starts entry e of the mech's record: 0, or -1 when e is outside 0..23, the
// mech slot is empty or the entry is not in use.
int32_t mSCR_Chr_Mov_Exec(int id, int e);
// The per-frame test of the mech's current move.
void mSCR_Chr_Mov_Proc(TASK* mech);

// Inside the hit module: the all-pairs loop that the broad phase of
// HIT_Pairs_Proc replaced, and the manager step that runs it with the
// motion's earlier gathering of contacts. Both give the same frames as the
// current ones, only slower; they stay for the benchmark and the test that
// compare the two.
#pragma once

#include "battle/services.h"

// Every pair of different teams, in row order.
void HIT_Pairs_Proc_AllPairs(TASK* mgr, TASK** list, int n);
// HIT_ColMgr_Step with MOVE_Proc_AllTasks and HIT_Pairs_Proc_AllPairs.
int32_t HIT_ColMgr_Step_Previous(TASK* mgr, int slot);
// Makes the collision manager run HIT_ColMgr_Step_Previous (true) or its own
// step (false) from the next frame; nothing when there is no manager.
void HIT_ColMgr_UsePrevious(bool previous);

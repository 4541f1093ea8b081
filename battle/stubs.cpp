// Stand-ins for the battle world's services until its modules are built: each
// does the least its callers rely on. A module that lands replaces its lines.
#include <cstddef>

#include "battle/services.h"

// Mechs ----------------------------------------------------------------------

// Stand-in: no distances until the mech task exists.
void MEKA_UpdateDistances() {}

TASK* MEKA_GetLive(int id) {
  if (id < 0 || id >= kMekaSlotCount) return nullptr;
  TASK* t = MekaSlot[id];
  return (t && t->active) ? t : nullptr;
}

int16_t* MEKA_HealthOf(TASK* mech) {
  MekaDataBlock* h = MEKA_Block(mech);
  return h ? &h->health : nullptr;
}

int16_t* MEKA_BarsLeftOf(TASK* mech) {
  MekaDataBlock* h = MEKA_Block(mech);
  return h ? &h->barsLeft : nullptr;
}

// Stand-in until the mech task: the animation is started on the main sprite
// (looping as asked), unless a skill runs and force is 0.
void MEKA_SetAnim(int force, TASK* task, int animation, int restart, int loop) {
  MekaDataBlock* m = MEKA_Block(task);
  if (m == nullptr || task->disp == nullptr || (force == 0 && m->wazaRunning)) return;
  SPR_StartAnim(task->disp->sprite, animation, loop, restart);
  task->disp->anim = animation;
}

// Stand-ins until attack choice and gauges: the record's cost, heat and
// special gauge held in their ranges.
int MEKA_GetWazaCost(TASK* task, int waza) {
  BattleBlock* b = WAZA_Block(task);
  if (b == nullptr || b->rosterRow >= static_cast<uint32_t>(kMekaRosterRows)) return 0;
  const MekaData& d = MekaDataRows[b->rosterRow];
  if (d.waza == nullptr || waza < 0 || waza >= d.wazaCount) return 0;
  return d.waza[waza].cost < 130 ? d.waza[waza].cost : 130;
}

int MEKA_AddHeat(TASK* task, int amount) {
  MekaDataBlock* m = MEKA_Block(task);
  if (m == nullptr) return 0;
  const int heat = m->heat + amount;
  m->heat = static_cast<int16_t>(heat < 0 ? 0 : heat > 130 ? 130 : heat);
  return 0;
}

int MEKA_AddSpecial(TASK* task, int amount) {
  MekaDataBlock* m = MEKA_Block(task);
  if (m == nullptr) return 0;
  const int before = m->special;
  const int after = before + amount > 10000 ? 10000 : before + amount;
  m->special = static_cast<int16_t>(after);
  return before < 10000 && after == 10000 ? 1 : 0;
}

// Stand-in until the computer opponents: nobody reacts.
int CPU_CheckReaction(TASK*) { return 0; }

int MEKA_SideOf(TASK* mech) { return (mech && mech->battle) ? mech->battle->raw[3] : -1; }

// Accessors of the mech slot table and the mech data block that the other
// subsystems read a mech through: the live mech of an ID, its health, bars
// left and team.
#include <cstddef>

#include "battle/services.h"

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

int MEKA_SideOf(TASK* mech) { return (mech && mech->battle) ? mech->battle->raw[3] : -1; }

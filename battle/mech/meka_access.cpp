// Stand-ins for the battle world's services until its modules are built: each
// does the least its callers rely on. A module that lands replaces its lines.
#include <cstddef>

#include "battle/services.h"

// Mechs ----------------------------------------------------------------------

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

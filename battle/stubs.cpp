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

namespace {
// Stand-in: the leading fields of the mech data block, in their order, until
// the mech task defines the block.
struct MekaDataHead {
  uint32_t spriteSet;
  uint8_t type;
  int8_t level;
  uint8_t unlisted;
  int32_t hoverHeight;
  int16_t speedClass;
  int16_t factors[4];
  int16_t health;
  int16_t barsLeft;
};
MekaDataHead* Head(TASK* t) { return (t && t->data) ? static_cast<MekaDataHead*>(t->data) : nullptr; }
}  // namespace

int16_t* MEKA_HealthOf(TASK* mech) {
  MekaDataHead* h = Head(mech);
  return h ? &h->health : nullptr;
}

int16_t* MEKA_BarsLeftOf(TASK* mech) {
  MekaDataHead* h = Head(mech);
  return h ? &h->barsLeft : nullptr;
}

int MEKA_SideOf(TASK* mech) { return (mech && mech->battle) ? mech->battle->raw[3] : -1; }

// Effects --------------------------------------------------------------------

// Stand-in: no effect sprite set yet.
void EFT_Init() {}
// Stand-in: nothing to release.
void EFT_Exit() {}

// The extra mode's scaling of motion and gauges during its fights (battle
// kind 7): computer mechs and other-team bullets may run faster, computer
// mechs heat up slower and fill their special gauge faster.
#include "battle/services.h"
#include "battle_modes/extra/extra.h"

namespace {

constexpr int kKindExtraFight = 7;
constexpr int kComputerMech = 4;

// The factor of a task's vector, or 0 when the value stays as it is.
int32_t MotionFactor(TASK* t, int vector, bool third) {
  if (BattleKind != kKindExtraFight || t == nullptr) return 0;
  if (t->type == TT_MEKA && (vector == 0 || vector == 3 || vector == 5)) {
    const MekaDataBlock* m = MEKA_Block(t);
    if (m == nullptr) return 0;
    const bool computer = m->type == kComputerMech;
    return g_HellBattle.factor[third ? (computer ? kHellCV : kHellPV) : (computer ? kHellCS : kHellPS)];
  }
  if (t->type == TT_TAMA && (vector == 0 || vector == 3)) {
    const BattleBlock* b = WAZA_Block(t);
    if (b == nullptr) return 0;
    const bool team0 = b->team == 0;
    return g_HellBattle.factor[third ? (team0 ? kHellBV0 : kHellBV1) : (team0 ? kHellBS0 : kHellBS1)];
  }
  return 0;
}

void Scale(TASK* t, int vector, int32_t* value, bool third) {
  if (value == nullptr) return;
  const int32_t f = MotionFactor(t, vector, third);
  if (f != 0) *value = static_cast<int32_t>((static_cast<int64_t>(f) * *value) >> 8);
}

bool Computer(TASK* mech) {
  if (BattleKind != kKindExtraFight) return false;
  const MekaDataBlock* m = MEKA_Block(mech);
  return m != nullptr && m->type == kComputerMech;
}

}  // namespace

void HELL_Vec_ScaleSpeed(TASK* t, int vector, int32_t* value) { Scale(t, vector, value, false); }
void HELL_Vec_ScaleComp2(TASK* t, int vector, int32_t* value) { Scale(t, vector, value, true); }

int HELL_Gauge_Reduce(TASK* mech, int amount) {
  const int32_t hd = g_HellBattle.factor[kHellHD];
  if (amount > 0 && hd > 0 && Computer(mech)) amount /= hd;
  return amount;
}

int HELL_Gauge_Scale(TASK* mech, int amount) {
  if (Computer(mech)) amount *= g_HellBattle.factor[kHellSP];
  return amount;
}

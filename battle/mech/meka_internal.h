// Inside the mech module: shared helpers of the mech task and the gauges.
#pragma once
#include <cstdint>

#include "battle/services.h"

namespace meka {

constexpr int kSlotUpdate = 0, kSlotControl = 1, kSlotMotion = 2, kSlotFacing = 3;
constexpr int kVecOwn = 0, kVecGravity = 1, kVecKnock = 2, kVecSkill = 3, kVecPush = 4, kVecRush = 5;
constexpr int kFullBar = 2080;
constexpr int kHeatLimit = 130;
constexpr int kSpecialFull = 10000;

inline int16_t I16(int v) { return static_cast<int16_t>(v); }
inline uint8_t U8(int v) { return static_cast<uint8_t>(v); }

// The vector the mech uses as its vector k, or null.
inline MotionVector* Vec(TASK* t, int k) {
  return t != nullptr && t->motion != nullptr ? t->motion->table[k] : nullptr;
}
inline bool InAir(const TASK* t) { return t->motion != nullptr && t->motion->ipos[2] >= 1; }
inline bool DownRuns(TASK* t) {
  const BattleBlock* b = WAZA_Block(t);
  return b != nullptr && b->downFlag != 0;
}
// The control mode (exec slot 1's current step), -1 without one.
inline int ControlMode(const TASK* t) { return t->exec[kSlotControl] ? t->exec[kSlotControl]->current : -1; }

// The mech's view task, or null.
TASK* ViewOf(TASK* t);

}  // namespace meka

// Battle block of a mech or bullet task: skill, lock-point, hit and recoil
// state. The engine only makes it zero-filled and frees it with the task; its
// fields are the battle world's, which lays them out here.
#pragma once
#include <cstdint>

struct TaskBattle {
  uint8_t raw[812];
};

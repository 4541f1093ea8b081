// Motion block of a task: a position in 16.16 fixed point and the motion
// vectors that move it (the vector module lays out the rest of the block).
#pragma once
#include <cstdint>

struct TaskMotion {
  int32_t pos[3];  // x, y, z in 16.16 fixed point
  // The motion vectors, their table and the combined values follow here.
};

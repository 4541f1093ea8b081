// Motion block of a task: a position in 16.16 fixed point and up to 12
// motion vectors, each of four animated components (direction, speed, a third
// value, a second angle) that ramp toward their targets frame by frame. The
// vectors are advanced, combined into one heading and speed, and the position
// integrated by the vector module (engine/tasks/vector.h).
#pragma once
#include <cstdint>

constexpr int kMotionVectors = 12;
constexpr int32_t kMotionTurn = 360 << 8;  // one turn of an angle component

// Component indices.
constexpr int VEC_DIR = 0, VEC_SPEED = 1, VEC_THIRD = 2, VEC_ANGLE2 = 3;

// Component modes.
constexpr uint8_t VEC_MODE_OFF = 0, VEC_MODE_ON = 1, VEC_MODE_SHORTEST = 2, VEC_MODE_FREE_AT_TARGET = 3;

constexpr int32_t kVecLifeExpired = -999;

struct MotionComponent {
  uint8_t mode;     // VEC_MODE_*
  int32_t start;
  int32_t base;
  int32_t offset;   // the target is base + offset
  int32_t step;     // signed
  int32_t current;
};

struct MotionVector {
  uint8_t used;
  uint8_t on;       // only used and on vectors are combined
  uint8_t kind;
  int32_t life;     // 0 permanent, n > 0 frames left, -999 expired
  MotionComponent comp[4];  // direction (deg << 8), speed (px/frame << 8), third, second angle (deg << 8)
};

struct TaskMotion {
  int32_t pos[3];   // x, y, z in 16.16 fixed point
  int32_t ipos[3];  // integer part of the position after each move
  int32_t prev[3];  // set with the position by TASK_Motion_SetPos; the owner's
  MotionVector vec[kMotionVectors];
  // Entry k names the vector the owner uses as its vector k.
  MotionVector* table[kMotionVectors];
  int32_t direction;  // combined heading, whole degrees 0..359
  int32_t speed;      // combined speed, whole pixels per frame
  int32_t third;      // combined third component
  int32_t angle2;     // combined second angle, whole degrees 0..359
  int32_t prevSpeed;  // the speed of the frame before
  // Handed out by VEC_Alloc when all 12 vectors are used: callers may fill it,
  // but it is never advanced nor combined.
  MotionVector spare;
};

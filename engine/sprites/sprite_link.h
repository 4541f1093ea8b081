// What the motion vectors and the event ranges need of a sprite object: its
// position and box, and a way to move it. The sprite engine installs these
// functions at start-up; until it does, tasks have no sprite to read or move.
#pragma once
#include <cstdint>

struct SpriteLink {
  // 0 when the object does not exist; 1 with its position only (an object
  // without a box: a callback object); 2 with position and the size of its
  // box (the first part's box of a pattern object, the bitmap's of a bitmap
  // object). Null outs are skipped.
  int (*geometry)(int sprite, int32_t* x, int32_t* y, int32_t* w, int32_t* h) = nullptr;
  // Sets the object's x and y (16-bit signed values).
  void (*setPosition)(int sprite, int16_t x, int16_t y) = nullptr;
};

void SpriteLink_Set(const SpriteLink& link);
const SpriteLink& SpriteLink_Get();

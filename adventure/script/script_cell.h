// A host-command argument of the script machine: an integer {12, value} or a
// text {11, -1, text}.
#pragma once
#include <cstddef>
#include <cstdint>

struct ScriptCell {
  uint32_t type;  // 11 text, 12 integer (13, 14: variable references on the stack)
  int32_t value;
  char text[4096];
};
static_assert(sizeof(ScriptCell) == 4104);
static_assert(offsetof(ScriptCell, value) == 4);
static_assert(offsetof(ScriptCell, text) == 8);

// "SPR" sprite-set reader: the whole file (magic and packed stream) when the
// first byte is even, else the unpacked body after that byte.
#include <cstddef>
#include <cstdint>

#include "engine/sprite_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  SpriteSetData set;
  const int ok = (data[0] & 1) ? SPR_ParseSetBody(data + 1, size - 1, set) : SPR_ParseSet(data + 1, size - 1, set);
  if (!ok) return 0;
  // Everything a parsed set holds is within its own counts.
  size_t sum = 0;
  for (const SpritePattern& p : set.patterns) {
    if (p.parts.size() != p.partCount) __builtin_trap();
    for (const SpritePart& part : p.parts) {
      if (part.bitmap >= set.names.size()) __builtin_trap();
      sum += static_cast<size_t>(part.src.right - part.src.left);
    }
  }
  for (const AnimSequence& a : set.anims)
    for (const AnimStep& s : a.steps)
      if (s.pattern >= set.patterns.size()) __builtin_trap();
  return static_cast<int>(sum & 0);
}

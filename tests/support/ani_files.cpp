/*
 * Writes the animation front to back in one pass. Magic, a zero word, the 32-byte name and two
 * counts fill the 48 bytes before kAniFrames; each frame then takes 28.
 */
#include "tests/support/ani_files.h"

#include <cstring>

#include "platform/bytes.h"

namespace fixtures {

std::vector<uint8_t> MakeAni(const AniSpec& spec) {
  std::vector<uint8_t> v;
  plat::ByteWriter w(v);
  for (char c : spec.magic) w.U8(static_cast<uint8_t>(c));
  w.U32(0);
  char name[32] = {};
  // At most 31 characters are copied, so the name keeps a terminating zero.
  std::memcpy(name, spec.sheet.data(), std::min<size_t>(spec.sheet.size(), 31));
  for (char c : name) w.U8(static_cast<uint8_t>(c));
  w.U32(static_cast<uint32_t>(spec.frames.size()));
  w.U32(static_cast<uint32_t>(spec.sequences.size()));
  for (const AniFrame& f : spec.frames) {
    for (int32_t x : {f.x, f.y, f.width, f.height, f.hotX, f.hotY}) w.U32(static_cast<uint32_t>(x));
    w.U32(0);
  }
  for (const auto& seq : spec.sequences) {
    w.U32(static_cast<uint32_t>(seq.size()));
    for (const AniKey& k : seq) {
      w.U32(k.frame);
      w.U32(k.ticks);
    }
  }
  return v;
}

}  // namespace fixtures

/*
 * Writes sprite descriptions as a flat little-endian body, packs it behind the letters "SPR", and
 * makes the 16-bit sheets that go with them. The body holds the names, then the patterns with
 * their parts and boxes, then the animation steps. It stores counts but no offsets, so a reader
 * has to walk it from the start, and a field of the wrong width shifts everything after it.
 */
#include "tests/support/sprite_files.h"

#include "engine/display/pack.h"
#include "tests/support/image_files.h"

namespace fixtures {

namespace {

void Add16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Add32(std::vector<uint8_t>& v, int32_t x) {
  const uint32_t u = static_cast<uint32_t>(x);
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
void AddRect(std::vector<uint8_t>& v, const RECT& r) {
  Add32(v, r.left);
  Add32(v, r.top);
  Add32(v, r.right);
  Add32(v, r.bottom);
}

}  // namespace

std::vector<uint8_t> SprBody(const SprSpec& spec) {
  std::vector<uint8_t> v;
  Add16(v, static_cast<uint32_t>(spec.names.size()));
  for (const std::string& n : spec.names) {
    v.insert(v.end(), n.begin(), n.end());
    v.push_back(0);
  }
  Add16(v, static_cast<uint32_t>(spec.patterns.size()));
  for (const SprPattern& p : spec.patterns) {
    // Only the parts are counted; the 32 boxes always follow them. A one-part pattern takes 10 +
    // 40 + 32 * 16 = 562 bytes.
    Add16(v, static_cast<uint32_t>(p.parts.size()));
    Add16(v, p.duration);
    Add16(v, 0);
    Add16(v, 0);
    Add16(v, p.mirror);
    for (const SprPart& part : p.parts) {
      Add16(v, part.bitmap);
      Add16(v, 0);
      AddRect(v, part.dst);
      AddRect(v, part.src);
      Add16(v, part.mode);
      Add16(v, 0);
    }
    for (const RECT& b : p.boxes) AddRect(v, b);
  }
  // All 512 sequences are written in order, an absent one as a zero count. Keys outside 0 to 511
  // are never looked up.
  for (int s = 0; s < 512; ++s) {
    auto it = spec.anims.find(s);
    if (it == spec.anims.end()) {
      Add16(v, 0);
      continue;
    }
    Add16(v, static_cast<uint32_t>(it->second.size()));
    for (const SprStep& st : it->second) {
      Add16(v, st.pattern);
      Add16(v, st.duration);
      Add32(v, 0);
    }
  }
  return v;
}

std::vector<uint8_t> MakeSprFromBody(const std::vector<uint8_t>& body) {
  std::vector<uint8_t> f = {'S', 'P', 'R'};
  const std::vector<uint8_t> packed = PACK_Pack(body.data(), body.size());
  f.insert(f.end(), packed.begin(), packed.end());
  return f;
}

std::vector<uint8_t> MakeSpr(const SprSpec& spec) { return MakeSprFromBody(SprBody(spec)); }

std::vector<uint8_t> MakeSheet(int32_t width, int32_t height, const std::function<uint16_t(int, int)>& pixel) {
  std::vector<uint8_t> body;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) Add16(body, pixel(x, y));
  return MakeGrp('1', 16, width, height, body);
}

// Duration, boxes and the bitmap index keep their zero defaults.
SprPattern OnePart(RECT dst, RECT src, uint16_t mode, uint16_t mirror) {
  SprPattern p;
  p.mirror = mirror;
  SprPart part;
  part.dst = dst;
  part.src = src;
  part.mode = mode;
  p.parts.push_back(part);
  return p;
}

}  // namespace fixtures

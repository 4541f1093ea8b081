#include "engine/sprites/sprite_set.h"

#include <cstring>

#include "engine/sprites/bitmap_table.h"
#include "engine/display/pack.h"
#include "engine/sprites/sprite_draw.h"
#include "engine/shell/utility.h"
#include "platform/bytes.h"
#include "platform/files.h"

SpriteSet SPR_Sets[kSpriteSetCount];

namespace {

constexpr size_t kPatternHead = 10;
constexpr size_t kPartSize = 40;
constexpr size_t kBoxBytes = kPatternBoxes * 16;
constexpr size_t kStepSize = 8;
// A token of the packed stream yields at most this many bytes.
constexpr uint64_t kMaxMatch = 32;

RECT ReadRect(plat::ByteReader& r) {
  RECT rc;
  rc.left = r.I32();
  rc.top = r.I32();
  rc.right = r.I32();
  rc.bottom = r.I32();
  return rc;
}

// A part's rects lie within this many pixels of the object and of the sheet's
// corner; anything further is damage. The bound keeps every sum and difference
// of drawing, measuring and baking within 32 bits, at any scale up to 256x.
constexpr int32_t kCoordLimit = 1 << 20;

bool InRange(const RECT& r) {
  for (int32_t v : {r.left, r.top, r.right, r.bottom})
    if (v < -kCoordLimit || v > kCoordLimit) return false;
  return true;
}

bool SourceRectOk(const RECT& r) {
  return InRange(r) && r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom;
}

bool ValidSlot(int slot) { return slot >= 0 && slot < kSpriteSetCount; }

// The sheet path: the set's path up to its last backslash, then the name.
std::string SheetPath(std::string_view setPath, const std::string& name) {
  const size_t slash = setPath.rfind('\\');
  std::string p = slash == std::string_view::npos ? std::string() : std::string(setPath.substr(0, slash + 1));
  return p + name + ".grp";
}

// The largest sprite-set file read.
constexpr size_t kMaxSetFileSize = size_t{64} << 20;

int Load(int slot, std::string_view path, bool withBitmaps, int inVideoMemory) {
  if (!ValidSlot(slot)) return 0;
  std::vector<uint8_t> file;
  if (!plat::fs::ReadAll(path, file, kMaxSetFileSize)) {
    if (plat::fs::LastErrorCode() != plat::fs::Error::Missing)
      SYS_DebugPrint("SPR: %.*s %s", static_cast<int>(path.size()), path.data(), plat::fs::LastError());
    return 0;
  }
  SpriteSetData data;
  if (!SPR_ParseSet(file.data(), file.size(), data)) {
    SYS_DebugPrint("SPR: %.*s is damaged and was not loaded", static_cast<int>(path.size()), path.data());
    return 0;
  }
  // Sheet names are bare names, joined to the set's folder: one that could
  // name something outside it is damage.
  for (const std::string& name : data.names) {
    if (!name.empty() && !plat::fs::IsSafeDataName(name)) {
      SYS_DebugPrint("SPR: %.*s names the sheet \"%s\", which leaves its folder; the set was not loaded",
                     static_cast<int>(path.size()), path.data(), name.c_str());
      return 0;
    }
  }
  // A slot that still holds a set gives it up first, so its sheets are not
  // held forever.
  SPR_FreeSet(slot);
  SpriteSet& s = SPR_Sets[slot];
  s.header = SpriteSetHeader{};
  for (int32_t& id : s.header.bitmaps) id = -1;
  s.header.bitmapCount = static_cast<uint16_t>(data.names.size());
  for (size_t i = 0; i < data.names.size(); ++i)
    s.header.bitmaps[i] = withBitmaps ? SPR_LoadBitmap(SheetPath(path, data.names[i]), inVideoMemory) : -1;
  s.header.patternCount = static_cast<uint16_t>(data.patterns.size());
  s.patterns = std::move(data.patterns);
  for (int i = 0; i < kAnimSequenceCount; ++i) s.anims[i].steps = std::move(data.anims[i].steps);
  s.loaded = true;
  return 1;
}

}  // namespace

int SPR_ParseSetBody(const uint8_t* data, size_t size, SpriteSetData& out) {
  out = SpriteSetData{};
  plat::ByteReader r(data, size);
  const uint16_t b = r.U16();
  if (!r.Ok() || b > kSetBitmapMax) return 0;
  for (uint16_t i = 0; i < b; ++i) {
    const void* nul = r.Remaining() ? std::memchr(r.Here(), 0, r.Remaining()) : nullptr;
    if (!nul) return 0;
    const size_t len = static_cast<size_t>(static_cast<const uint8_t*>(nul) - r.Here());
    const std::span<const uint8_t> name = r.Span(len);
    r.Skip(1);
    out.names.emplace_back(name.begin(), name.end());
  }
  const uint16_t p = r.U16();
  if (!r.Ok()) return 0;
  // Each pattern takes at least its head and its boxes: a count the body cannot
  // hold is refused before anything is allocated for it.
  if (static_cast<uint64_t>(p) * (kPatternHead + kBoxBytes) > r.Remaining()) return 0;
  out.patterns.resize(p);
  for (SpritePattern& pat : out.patterns) {
    pat.partCount = r.U16();
    pat.duration = r.U16();
    pat.unused[0] = r.U16();
    pat.unused[1] = r.U16();
    pat.mirror = r.U16();
    if (!r.Ok() || !r.Has(static_cast<size_t>(pat.partCount) * kPartSize + kBoxBytes)) return 0;
    pat.parts.resize(pat.partCount);
    for (SpritePart& part : pat.parts) {
      part.bitmap = r.U16();
      part.unused0 = r.U16();
      part.dst = ReadRect(r);
      part.src = ReadRect(r);
      part.mode = r.U16();
      part.unused1 = r.U16();
      if (part.bitmap >= b || !SourceRectOk(part.src) || !InRange(part.dst)) return 0;
    }
    for (RECT& box : pat.boxes) box = ReadRect(r);
    if (!r.Ok()) return 0;
  }
  out.anims.resize(kAnimSequenceCount);
  for (AnimSequence& seq : out.anims) {
    const uint16_t n = r.U16();
    if (!r.Ok() || !r.Has(static_cast<size_t>(n) * kStepSize)) return 0;
    seq.steps.resize(n);
    for (AnimStep& st : seq.steps) {
      st.pattern = r.U16();
      st.duration = r.U16();
      r.Bytes(st.unused, sizeof st.unused);
      if (st.pattern >= p) return 0;
    }
  }
  return r.Ok() ? 1 : 0;
}

int SPR_ParseSet(const uint8_t* data, size_t size, SpriteSetData& out) {
  out = SpriteSetData{};
  plat::ByteReader r(data, size);
  char magic[3];
  r.Bytes(magic, 3);
  const std::span<const uint8_t> stream = r.Span(r.Remaining());
  plat::ByteReader head(stream);
  const uint32_t raw = head.U32();
  (void)head.U32();  // token count, checked by the unpacker
  if (!r.Ok() || !head.Ok() || std::memcmp(magic, "SPR", 3) != 0) return 0;
  // A raw size the stream cannot produce is damage, refused before allocation:
  // every token takes at least one byte (a literal) and at most 32 bytes come
  // from two (a match).
  if (raw > static_cast<uint64_t>(stream.size()) * (kMaxMatch / 2)) return 0;
  std::vector<uint8_t> body(raw);
  if (!PACK_Unpack(stream.data(), stream.size(), body.data(), body.size(), nullptr, nullptr)) return 0;
  return SPR_ParseSetBody(body.data(), body.size(), out);
}

const SpritePattern* SPR_GetPattern(int set, int pattern) { return SPR_GetPatternMut(set, pattern); }

SpritePattern* SPR_GetPatternMut(int set, int pattern) {
  if (!ValidSlot(set) || !SPR_Sets[set].loaded) return nullptr;
  std::vector<SpritePattern>& v = SPR_Sets[set].patterns;
  if (pattern < 0 || static_cast<size_t>(pattern) >= v.size()) return nullptr;
  return &v[static_cast<size_t>(pattern)];
}

const AnimSequence* SPR_GetSequence(int set, int sequence) {
  if (!ValidSlot(set) || !SPR_Sets[set].loaded || sequence < 0 || sequence >= kAnimSequenceCount) return nullptr;
  return &SPR_Sets[set].anims[sequence];
}

int SPR_FindFreeSet() {
  for (int i = 0; i < kSpriteSetCount; ++i)
    if (!SPR_Sets[i].loaded) return i;
  return -1;
}

int SPR_CountSets() {
  int n = 0;
  for (const SpriteSet& s : SPR_Sets) n += s.loaded ? 1 : 0;
  return n;
}

int SPR_LoadSet(int slot, std::string_view path, int inVideoMemory) { return Load(slot, path, true, inVideoMemory); }

int SPR_LoadSetNoBitmaps(int slot, std::string_view path) { return Load(slot, path, false, 0); }

int SPR_FreeSet(int slot) {
  if (!ValidSlot(slot) || !SPR_Sets[slot].loaded) return 0;
  SPR_BakeSetUsers(slot);
  SpriteSet& s = SPR_Sets[slot];
  s.patterns.clear();
  s.patterns.shrink_to_fit();
  s.loaded = false;
  for (AnimSequence& a : s.anims) {
    a.steps.clear();
    a.steps.shrink_to_fit();
  }
  const int n = s.header.bitmapCount <= kSetBitmapMax ? s.header.bitmapCount : kSetBitmapMax;
  for (int i = 0; i < n; ++i) SPR_ReleaseBitmap(&s.header.bitmaps[i]);
  s.header = SpriteSetHeader{};
  return 0;
}

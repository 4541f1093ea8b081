// "SPR" sprite-set reader: the whole file (magic and packed stream) when the
// first byte is even, else the unpacked body after that byte. A set that is
// accepted is then put in a slot and used as the game uses it: every pattern
// drawn mirrored, scaled and centred into a small target, measured, animated
// through its sequences and finally baked when the set is freed.
#include <cstddef>
#include <cstdint>

#include "engine/display/display.h"
#include "engine/sprites/sprite.h"
#include "engine/tasks/task.h"
#include "platform/backend.h"
#include "platform/debug.h"

namespace {

constexpr size_t kMaxPatternsDrawn = 64;

void Use(SpriteSetData& data) {
  if (!TASK_PoolReady() && !TASK_InitPool()) return;
  SPR_Init();
  // One small sheet stands for every sheet the set names.
  int32_t sheet = SPR_CreateBitmap(24, 16, 0);
  DDSurface* target = DD_CreateSurface(48, 40, 1);
  if (sheet < 0 || !target) {
    SPR_ReleaseBitmap(&sheet);
    if (target) DD_ReleaseSurface(target);
    return;
  }
  DD_FillRect(SPR_GetBitmapSurface(sheet), nullptr, 0x1234);
  SpriteSet& s = SPR_Sets[0];
  s.header = SpriteSetHeader{};
  for (int32_t& id : s.header.bitmaps) id = sheet;
  s.header.bitmapCount = 0;  // the sheet is released here, not by the set
  s.header.patternCount = static_cast<uint16_t>(data.patterns.size());
  s.patterns = std::move(data.patterns);
  for (int i = 0; i < kAnimSequenceCount; ++i) s.anims[i].steps = std::move(data.anims[i].steps);
  s.loaded = true;

  static constexpr BlitMode kModes[] = {0, BM_MIRROR_X | BM_MIRROR_Y, BM_ADD | BM_ALPHA, BM_OPAQUE | BM_MIRROR_X};
  static constexpr uint16_t kScales[] = {256, 512, 100};
  const size_t n = s.patterns.size() < kMaxPatternsDrawn ? s.patterns.size() : kMaxPatternsDrawn;
  for (size_t p = 0; p < n; ++p) {
    if (!SPR_CreatePatternObject(0, -1, 0, 20, 18, 0, static_cast<int32_t>(p))) break;
    SpriteObject* o = SPR_GetObject(0);
    for (BlitMode mode : kModes)
      for (uint16_t scale : kScales) {
        o->blitMode = mode;
        o->scaleX = o->scaleY = scale;
        o->centre = scale != 256;
        SPR_DrawPatternObject(target, 0);
        RECT r;
        SPR_GetBounds(0, &r);
        SPR_GetPartRect(0, -1, &r, 1);
        for (int b = 0; b < kPatternBoxes; ++b) SPR_GetBox(0, b, &r);
      }
    SPR_DrawPattern(target, 0, static_cast<int32_t>(p), 3, 4);
  }
  // Every sequence with steps plays a few frames, once and looping.
  for (int seq = 0; seq < kAnimSequenceCount; ++seq) {
    if (s.anims[seq].steps.empty()) continue;
    if (!SPR_CreatePatternObject(1, -1, 0, 0, 0, 0, 0)) break;
    SPR_GetObject(1)->freeAtEnd = static_cast<uint8_t>(seq & 1);
    SPR_StartAnim(1, seq, seq & 2, 1);
    for (int frame = 0; frame < 4; ++frame) SPR_UpdateAnims(1, 1);
  }
  // A task showing the first pattern is baked when the set goes.
  if (TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0)) {
    if (TaskDisplay* d = TASK_Display_Make(t)) {
      d->sprite = 2;
      if (SPR_CreatePatternObject(2, t->index, 0, 10, 10, 0, 0)) SPR_GetObject(2)->scaleX = 512;
    }
    SPR_FreeSet(0);
    if (t->disp) SPR_DrawBitmapObject(target, t->disp->sprite);
    TASK_Del(t);
  }
  SPR_Shutdown();
  SPR_ReleaseBitmap(&sheet);
  DD_ReleaseSurface(target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  SpriteSetData set;
  const int ok = (data[0] & 1) ? SPR_ParseSetBody(data + 1, size - 1, set) : SPR_ParseSet(data + 1, size - 1, set);
  if (!ok) return 0;
  // Everything a parsed set holds is within its own counts.
  for (const SpritePattern& p : set.patterns) {
    if (p.parts.size() != p.partCount) __builtin_trap();
    for (const SpritePart& part : p.parts)
      if (part.bitmap >= set.names.size()) __builtin_trap();
  }
  for (const AnimSequence& a : set.anims)
    for (const AnimStep& s : a.steps)
      if (s.pattern >= set.patterns.size()) __builtin_trap();
  plat::UseHeadless(true);
  plat::debugcapture::Enable(true);
  int32_t fs = 1;
  if (!g_Display.device && !DD_Init(64, 64, 16, fs)) return 0;
  Use(set);
  plat::debugcapture::Take();
  return 0;
}

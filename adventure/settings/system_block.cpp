/*
 * Fills, converts and checks the program-wide settings block. The two conversion functions walk
 * the struct through one shared table of word widths, so writing and reading agree at each offset.
 * Neither judges the values it moves, so a block read from bytes has to go through
 * ValidateSystemBlock before its fields serve as indices or sizes.
 */
#include "adventure/settings/system_block.h"

#include <cstring>
#include <vector>

#include "adventure/adv_debug.h"
#include "engine/services.h"
#include "platform/bytes.h"

SystemBlock g_SystemBlock;

const uint16_t kSystemDefaultKeyMap[kKeyMapEntries] = {0x50, 0x4F, 0x4B, 0x47, 0x48, 0x49, 0x4D,
                                                       0x51, 0x2C, 0x2D, 0x2E, 0x4C, 0x1F, 0x20,
                                                       0x02, 0x03, 0x01, 0xFFFF, 0xFFFF, 0xFFFF};
// Runs parallel to the key table. Entries 8 to 16 are single-bit masks, 1 << (entry - 8), so entry
// 12 is 16; the last three are unassigned in both tables.
const uint16_t kSystemDefaultPadMap[kKeyMapEntries] = {0, 0, 0,  0,  0,  0,  0,   0,   1,      2,
                                                       4, 8, 16, 32, 64, 128, 256, 0xFFFF, 0xFFFF, 0xFFFF};

namespace {

struct Rgb {
  uint8_t r, g, b;
};
// Keep one row per palette entry: a shorter list would still compile and leave the remaining
// colours black.
constexpr Rgb kTextColours[kTextPaletteEntries] = {
    {160, 240, 240}, {240, 204, 0},   {128, 200, 240}, {40, 240, 128},  {240, 124, 104}, {200, 152, 240},
    {16, 240, 240},  {240, 240, 240}, {240, 240, 240}, {240, 240, 240}, {240, 240, 240}, {240, 240, 240},
    {240, 240, 240}, {240, 240, 240}, {240, 240, 240}, {240, 240, 240}, {240, 240, 240}};

// The 16-bit regions of the stored image; everything else is 32-bit words.
struct HalfRun {
  size_t begin, end;
};
// Runs have to ascend, with gaps that divide by 4, because the walk goes forward once. The second
// one takes in reserved50358 and so ends at 50360, back on a 4-byte boundary for ReadMarks.
constexpr HalfRun kHalfRuns[] = {
    {offsetof(SystemBlock, KeyMap), offsetof(SystemBlock, reserved80)},
    {offsetof(SystemBlock, TextPalette), offsetof(SystemBlock, ReadMarks)},
};

// Calls fn(offset, width) in ascending order: 40 half-words up to 80, words up to 50324, 18
// half-words up to 50360, then words to the end.
template <typename Fn>
void ForEachWord(Fn&& fn) {
  size_t at = 0;
  for (const HalfRun& run : kHalfRuns) {
    for (; at < run.begin; at += 4) fn(at, 4);
    for (; at < run.end; at += 2) fn(at, 2);
  }
  for (; at < kSystemBlockSize; at += 4) fn(at, 4);
}

}  // namespace

void BuildTextPalette(uint16_t (&palette)[kTextPaletteEntries]) {
  for (int i = 0; i < kTextPaletteEntries; ++i)
    palette[i] = DD_PackColor(kTextColours[i].r, kTextColours[i].g, kTextColours[i].b);
}

void AdvBuildTextPalette() { BuildTextPalette(g_SystemBlock.TextPalette); }

void SystemBlockDefaults(SystemBlock& b) {
  // Has to come first: the read marks, menu positions and reserved bytes get their default from
  // this and are not set again below.
  std::memset(&b, 0, sizeof b);
  std::memcpy(b.KeyMap, kSystemDefaultKeyMap, sizeof b.KeyMap);
  std::memcpy(b.PadMap, kSystemDefaultPadMap, sizeof b.PadMap);
  b.BgmHeardFlags[0] = 1;
  for (int32_t& v : b.VoiceEnable) v = 1;
  b.VoiceEnableOthers = 1;
  b.ScreenMode = 0;
  b.MenuShortcut = 1;
  b.MapTransparency = 1;
  b.BattleVoices = 1;
  b.PunctuationWait = 1;
  b.HelpChips = 1;
  BuildTextPalette(b.TextPalette);
  b.MiddleButtonAction = 2;
  b.SkipMode = 1;
  b.TextSpeed = 2;
  b.FadeSpeed = 2;
  b.BackLogSize = 64;
  b.BgmVolume = 128;
  b.VoiceVolume = 128;
  b.SeVolume = 128;
  b.BattleDifficulty = 1;
}

void SystemBlockToBytes(const SystemBlock& block, uint8_t* out) {
  const auto* src = reinterpret_cast<const uint8_t*>(&block);
  std::vector<uint8_t> image;
  image.reserve(kSystemBlockSize);
  plat::ByteWriter w(image);
  ForEachWord([&](size_t at, int width) {
    if (width == 2) {
      uint16_t v;
      std::memcpy(&v, src + at, 2);
      w.U16(v);
    } else {
      uint32_t v;
      std::memcpy(&v, src + at, 4);
      w.U32(v);
    }
  });
  // The walk has appended exactly kSystemBlockSize bytes by now, so the copy stays inside the
  // vector.
  std::memcpy(out, image.data(), kSystemBlockSize);
}

void SystemBlockFromBytes(const uint8_t* in, SystemBlock& block) {
  auto* dst = reinterpret_cast<uint8_t*>(&block);
  plat::ByteReader r(in, kSystemBlockSize);
  ForEachWord([&](size_t at, int width) {
    if (width == 2) {
      const uint16_t v = r.U16();
      std::memcpy(dst + at, &v, 2);
    } else {
      const uint32_t v = r.U32();
      std::memcpy(dst + at, &v, 4);
    }
  });
}

namespace {

// Both bounds are inclusive. The report precedes the assignment so that it shows the rejected
// value: a volume of 200 is logged, becomes 128 and counts 1.
int FixRange(int32_t& field, int32_t lo, int32_t hi, int32_t fallback, const char* name) {
  if (field >= lo && field <= hi) return 0;
  AdvDebugReport("settings: %s %d outside %d..%d, set to %d", name, static_cast<int>(field), static_cast<int>(lo),
                 static_cast<int>(hi), static_cast<int>(fallback));
  field = fallback;
  return 1;
}

}  // namespace

int ValidateSystemBlock(SystemBlock& b) {
  int fixed = 0;
  for (int i = 0; i < kKeyMapEntries; ++i) {
    const uint16_t k = b.KeyMap[i];
    // Single-byte codes and the unassigned mark pass; 0x150 would fall back to the default of its
    // own entry.
    if (k <= 0xFF || k == 0xFFFF) continue;
    AdvDebugReport("settings: key table entry %d has code %u, set to its default", i, static_cast<unsigned>(k));
    b.KeyMap[i] = kSystemDefaultKeyMap[i];
    ++fixed;
  }
  // A set of sizes, not a range: 100 lies between 64 and 256 and is still replaced.
  if (b.BackLogSize != 64 && b.BackLogSize != 128 && b.BackLogSize != kBackLogMaxEntries) {
    AdvDebugReport("settings: back-log size %d is not 64, 128 or 256, set to 64", static_cast<int>(b.BackLogSize));
    b.BackLogSize = 64;
    ++fixed;
  }
  fixed += FixRange(b.SaveMenuPage, 0, 9, 0, "save menu page");
  fixed += FixRange(b.SaveMenuRow, 0, 9, 0, "save menu row");
  fixed += FixRange(b.ReplayMenuPage, 0, 9, 0, "replay menu page");
  fixed += FixRange(b.ReplayMenuRow, 0, 9, 0, "replay menu row");
  fixed += FixRange(b.ExclusiveItem, 0, 6, 0, "exclusive item");
  fixed += FixRange(b.BattleDifficulty, -1, 2, 1, "battle difficulty");
  fixed += FixRange(b.BgmVolume, 0, 128, 128, "music volume");
  fixed += FixRange(b.VoiceVolume, 0, 128, 128, "voice volume");
  fixed += FixRange(b.SeVolume, 0, 128, 128, "sound-effect volume");
  return fixed;
}

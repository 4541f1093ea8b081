// Sprite sets: one loaded "SPR" file each, in 32 slots. A set names the
// ".grp" sheets it draws from, holds its patterns (frames of rectangular parts
// cut from the sheets, each with 32 hit boxes) and 512 animation sequences.
//
// "SPR" file: the 3 bytes "SPR", then one packed stream whose body is
//   u16 bitmap count B (<= 128), B NUL-terminated sheet names,
//   u16 pattern count P, P patterns:
//     u16 part count N, u16 duration, u16 x 2 unused, u16 mirror bits,
//     N parts of 40 bytes (SpritePart), 32 boxes of 4 x i32,
//   512 sequences: u16 step count S, S steps of 8 bytes (u16 pattern,
//     u16 duration, 4 bytes unused).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/shell/rect.h"

constexpr int kSpriteSetCount = 32;
constexpr int kSetBitmapMax = 128;
constexpr int kAnimSequenceCount = 512;
constexpr int kPatternBoxes = 32;

// One part of a pattern, 40 bytes in the file and in memory.
struct SpritePart {
  uint16_t bitmap;   // which of the set's sheets
  uint16_t unused0;
  RECT dst;          // relative to the object's position, before mirroring
  RECT src;          // in the sheet
  uint16_t mode;     // the part's own BlitMode (mirror bits and effect bits up to 0x8000)
  uint16_t unused1;
};
static_assert(sizeof(SpritePart) == 40);
static_assert(offsetof(SpritePart, dst) == 4 && offsetof(SpritePart, src) == 20 &&
              offsetof(SpritePart, mode) == 36);

struct SpritePattern {
  // The 10-byte head as read.
  uint16_t partCount = 0;
  uint16_t duration = 0;  // frames, for the pattern-range animation
  uint16_t unused[2] = {};
  uint16_t mirror = 0;    // bit 0 horizontal, bit 1 vertical
  std::vector<SpritePart> parts;  // partCount parts
  RECT boxes[kPatternBoxes] = {};
};

struct AnimStep {
  uint16_t pattern;
  uint16_t duration;
  uint8_t unused[4];
};
static_assert(sizeof(AnimStep) == 8);

struct AnimSequence {
  std::vector<AnimStep> steps;  // empty for a sequence of 0 steps
  size_t count() const { return steps.size(); }
};

struct SpriteSetHeader {
  uint16_t patternCount = 0;
  uint16_t bitmapCount = 0;
  int32_t bitmaps[kSetBitmapMax];  // bitmap ids, -1 for a sheet not loaded
};

struct SpriteSet {
  bool loaded = false;
  SpriteSetHeader header{};
  std::vector<SpritePattern> patterns;  // header.patternCount
  AnimSequence anims[kAnimSequenceCount];
};
// The slot tables; other modules read and adjust them directly (the mech and
// effect code fill bitmap ids of sets loaded without sheets; doors move their
// parts' destination rects).
extern SpriteSet SPR_Sets[kSpriteSetCount];

// A set's pattern, or null when the slot is not loaded or the number is out
// of range.
const SpritePattern* SPR_GetPattern(int set, int pattern);
SpritePattern* SPR_GetPatternMut(int set, int pattern);
// A set's sequence, or null.
const AnimSequence* SPR_GetSequence(int set, int sequence);

int SPR_FindFreeSet();
int SPR_CountSets();
// 1 or 0. Loads the file and every sheet it names (from the folder of the
// file). A file that is missing, not a "SPR" file or inconsistent in any count,
// index or rect is refused as a whole and leaves the slot unchanged.
int SPR_LoadSet(int slot, std::string_view path, int inVideoMemory);
// As SPR_LoadSet, without loading the sheets (all ids -1).
int SPR_LoadSetNoBitmaps(int slot, std::string_view path);
// Frees a slot, baking the objects of tasks that show its patterns first.
int SPR_FreeSet(int slot);

// The parsed contents of a "SPR" file, before any sheet is loaded.
struct SpriteSetData {
  std::vector<std::string> names;
  std::vector<SpritePattern> patterns;
  std::vector<AnimSequence> anims;  // kAnimSequenceCount
};
// Parses a whole "SPR" file in memory (magic included); 0 on any fault.
int SPR_ParseSet(const uint8_t* data, size_t size, SpriteSetData& out);
// Parses an unpacked body; 0 on any fault.
int SPR_ParseSetBody(const uint8_t* data, size_t size, SpriteSetData& out);

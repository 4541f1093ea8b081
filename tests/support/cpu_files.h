// Writer of ".cpu" computer-opponent programs: the head, behaviours, patterns
// with their steps and reactions as stored images at their default values,
// poked at their stored offsets.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/support/battle_files.h"

namespace fixtures {

// A condition block at `at` of an image; setters for the fields tests use.
struct CpuCond {
  Image& im;
  size_t at;
  CpuCond& Priority(int p) { return im.Put8(at, p), *this; }
  CpuCond& MinLevel(int l) { return im.Put8(at + 1, l), *this; }
  CpuCond& BarsLeft(int limit) { return im.Put32(at + 4, limit), *this; }
  CpuCond& Distance(int min, int max) { return im.Put32(at + 8, min), im.Put32(at + 12, max), *this; }
  CpuCond& Height(int lower, int upper) { return im.Put32(at + 16, lower), im.Put32(at + 20, upper), *this; }
  CpuCond& Exclude(uint32_t own, uint32_t target) {
    return im.Put32(at + 24, own), im.Put32(at + 28, target), *this;
  }
  CpuCond& Chance(int chance, int perLevel = 0) { return im.Put16(at + 32, chance), im.Put16(at + 34, perLevel), *this; }
};

struct CpuBehaviorImage : Image {
  CpuBehaviorImage();  // the default behaviour's 96 bytes
  CpuCond Cond() { return CpuCond{*this, 56}; }
  CpuBehaviorImage& Flags(int f) { return Put16(0, f), *this; }
  CpuBehaviorImage& Motion(int m) { return Put8(2, m), *this; }
  CpuBehaviorImage& Movement(int k) { return Put8(3, k), *this; }
  CpuBehaviorImage& Angle(int kind, int degrees) { return Put8(8, kind), Put32(12, degrees), *this; }
  CpuBehaviorImage& Turn(int kind, int factor) { return Put8(16, kind), Put32(24, factor), *this; }
  CpuBehaviorImage& Speed(int speedClass) { return Put32(20, speedClass), *this; }
  CpuBehaviorImage& Vertical(int kind, int height, int max) {
    return Put8(28, kind), Put32(32, height), Put32(36, max), *this;
  }
  CpuBehaviorImage& Steering(int s) { return Put8(40, s), *this; }
  CpuBehaviorImage& Timing(int delay, int duration) { return Put16(48, delay), Put16(50, duration), *this; }
  CpuBehaviorImage& PatternChance(int c) { return Put16(52, c), *this; }
  CpuBehaviorImage& Continue(uint32_t mask) { return Put32(92, mask), *this; }
};

struct CpuStepImage : Image {
  CpuStepImage();  // the default step's 48 bytes
  CpuCond Cond() { return CpuCond{*this, 12}; }
  CpuStepImage& Flags(int f) { return Put8(0, f), *this; }
  CpuStepImage& Waza(int w) { return Put16(2, w), *this; }
  CpuStepImage& Count(int type, int frames) { return Put16(4, type), Put16(6, frames), *this; }
  CpuStepImage& Switch(int chance) { return Put16(10, chance), *this; }
};

struct CpuPatternImage {
  int16_t word = 1;
  std::vector<CpuStepImage> steps;
  // Stored in place of steps.size() when set: the first copy, the second.
  int firstCountOverride = -1000, countOverride = -1000;
};

struct CpuReactionImage : Image {
  CpuReactionImage();  // the default reaction's 24 bytes
  CpuReactionImage& Type(int type, int number) { return Put8(0, type), Put16(2, number), *this; }
  CpuReactionImage& Priority(int p) { return Put8(4, p), *this; }
  CpuReactionImage& MinLevel(int l) { return Put8(5, l), *this; }
  CpuReactionImage& Chance(int chance, int perLevel = 0) { return Put16(6, chance), Put16(8, perLevel), *this; }
  CpuReactionImage& Delay(int frames, int perLevel = 0) { return Put16(10, frames), Put16(12, perLevel), *this; }
  CpuReactionImage& Attack(int bits) { return Put8(14, bits), *this; }
  CpuReactionImage& RangeHeight(int mask) { return Put16(16, mask), *this; }
  CpuReactionImage& Exclude(uint32_t mask) { return Put32(20, mask), *this; }
};

struct CpuFile {
  CpuFile();  // the default head (50 bytes), no records
  Image head;
  std::vector<CpuBehaviorImage> behaviors;
  std::vector<CpuPatternImage> patterns;
  std::vector<CpuReactionImage> reactions;
  int headCountOverride = -1000;  // stored at byte 46 instead of behaviors.size()
  // The head's i16 values 0..15 (bars, armour, defence, powers, heat rates
  // and their steps, spare words), body kind and SE numbers.
  CpuFile& Value(int i, int v) { return head.Put16(2 * static_cast<size_t>(i), v), *this; }
  CpuFile& Body(int kind) { return head.Put8(32, kind), *this; }
  CpuFile& Se(int i, int se) { return head.Put16(34 + 2 * static_cast<size_t>(i), se), *this; }
};

// The file image: the head (bytes 48..49 as they are in `head`, byte 46 the
// behaviour count), then the three counted lists.
std::vector<uint8_t> MakeCpu(const CpuFile& file);

}  // namespace fixtures

/*
 * Serialises a computer-opponent program. The record constructors allot zeroed images of fixed
 * size and poke in the non-zero defaults, tests adjust them through the header's setters, and
 * MakeCpu joins head and records into one image. Nothing is checked on the way, so a test can also
 * store counts that disagree with the records.
 */
#include "tests/support/cpu_files.h"

namespace fixtures {

namespace {

// Writes only the non-zero defaults of a 36-byte block, so the image must be zeroed first. In a
// behaviour the block ends at 56 + 36 = 92, where the Continue mask starts.
void ConditionDefault(Image& im, size_t at) {
  im.Put8(at, 8);
  im.Put32(at + 4, 500);
  im.Put32(at + 12, 9999);
  im.Put32(at + 16, -64);
  im.Put32(at + 20, 64);
  im.Put32(at + 24, 0x340F00);
  im.Put32(at + 28, 0xC00);
  im.Put16(at + 32, 500);
}

void Add16(std::vector<uint8_t>& v, int x) {
  v.push_back(static_cast<uint8_t>(x & 0xFF));
  v.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
}

void Add(std::vector<uint8_t>& v, const Image& im) { v.insert(v.end(), im.bytes.begin(), im.bytes.end()); }

}  // namespace

CpuBehaviorImage::CpuBehaviorImage() {
  bytes.assign(96, 0);
  Put32(20, 12);
  Put32(24, 20);
  Put16(50, 50);
  Put16(52, 500);
  ConditionDefault(*this, 56);
}

CpuStepImage::CpuStepImage() {
  bytes.assign(48, 0);
  Put16(2, -999);
  Put16(10, 100);
  ConditionDefault(*this, 12);
}

CpuReactionImage::CpuReactionImage() {
  bytes.assign(24, 0);
  Put8(4, 8);
  Put16(6, 500);
  Put32(20, 0xF00);
}

CpuFile::CpuFile() {
  head.bytes.assign(50, 0);
  const int values[16] = {10, 0, 10, 0, 0, 0, 10, 0, 100, 0, 10, 0, 100, 0, 1000, 0};
  for (int i = 0; i < 16; ++i) Value(i, values[i]);
  const int se[6] = {40, 121, 122, 123, 124, 41};
  for (int i = 0; i < 6; ++i) Se(i, se[i]);
}

std::vector<uint8_t> MakeCpu(const CpuFile& file) {
  std::vector<uint8_t> v;
  Image head = file.head;
  // -1000 means not set, which leaves 0 and -1 usable as stored counts. The count written before
  // the list below stays the real one.
  head.Put16(46, file.headCountOverride != -1000 ? file.headCountOverride : static_cast<int>(file.behaviors.size()));
  Add(v, head);
  Add16(v, static_cast<int>(file.behaviors.size()));
  for (const CpuBehaviorImage& b : file.behaviors) Add(v, b);
  Add16(v, static_cast<int>(file.patterns.size()));
  for (const CpuPatternImage& p : file.patterns) {
    const int n = static_cast<int>(p.steps.size());
    Add16(v, p.word);
    // The overrides leave the steps alone: two steps with countOverride 5 store 1, 2, 5 and then
    // 96 bytes.
    Add16(v, p.firstCountOverride != -1000 ? p.firstCountOverride : n);
    Add16(v, p.countOverride != -1000 ? p.countOverride : n);
    for (const CpuStepImage& s : p.steps) Add(v, s);
  }
  Add16(v, static_cast<int>(file.reactions.size()));
  for (const CpuReactionImage& r : file.reactions) Add(v, r);
  return v;
}

}  // namespace fixtures

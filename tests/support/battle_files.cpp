/*
 * Builds battle data files as raw bytes for tests. The Waz constructors fill fixed-size blocks
 * with defaults at fixed offsets, which tests then patch; MakeWaz lays the blocks out depth first,
 * each record followed by its phases and each phase by its frames. The counts are put in at that
 * point, so frames and phases can be added freely before.
 */
#include "tests/support/battle_files.h"

#include <cstring>

namespace fixtures {

namespace {
// Low byte first, and negatives in two's complement: 256 becomes 00 01, -1 becomes FF FF.
void Add16(std::vector<uint8_t>& v, int x) {
  v.push_back(static_cast<uint8_t>(x & 0xFF));
  v.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
}
// Pads with zeros and cuts longer text; text that fills the field exactly has no terminator.
void AddText(std::vector<uint8_t>& v, const std::string& s, size_t field) {
  std::vector<uint8_t> f(field, 0);
  std::memcpy(f.data(), s.data(), std::min(s.size(), field));
  v.insert(v.end(), f.begin(), f.end());
}
// A zoom-shaped calc: type 0, flags 0, 256, 256, 256, 256, 64, 64.
void ZoomDefault(Image& im, size_t at) {
  for (int i = 0; i < 4; ++i) im.Put16(at + 2 + 2 * static_cast<size_t>(i), 256);
  im.Put16(at + 10, 64);
  im.Put16(at + 12, 64);
}
// Sets three fields and leaves the bytes between them alone, so the block must be zeroed
// beforehand.
void EffectNone(Image& im, size_t at) {
  im.Put16(at, -1);
  im.Put8(at + 3, 63);
  im.Put8(at + 4, -1);
}
}  // namespace

// Each row takes 532 bytes: 260 and 256 of text, 4 zeros, then 12 bytes of numbers. No count is
// written, so the number of rows follows from the length.
std::vector<uint8_t> MakeRoster(const std::vector<RosterRow>& rows) {
  std::vector<uint8_t> v;
  for (const RosterRow& r : rows) {
    AddText(v, r.name, 260);
    AddText(v, r.stem, 256);
    v.insert(v.end(), 4, 0);
    Add16(v, r.face);
    v.push_back(static_cast<uint8_t>(r.mechClass));
    v.push_back(0);
    Add16(v, r.reward);
    Add16(v, r.hoverHeight);
    v.push_back(r.lightBody);
    v.push_back(r.range);
    v.push_back(r.databaseStep);
    v.push_back(0);
  }
  return v;
}

WazFrame::WazFrame() {
  bytes.assign(48, 0);
  Put16(0, -1);
  Put16(2, -1);
  Put16(4, 0);
  Put16(6, -1);
  Put8(8, 1);
  Put8(16, 1);
  Put16(22, -1);
  Put16(26, -1);
  Put8(28, -1);
  Put8(29, -1);
  Put8(30, 100);
  ZoomDefault(*this, 32);
}

// The block is zeroed first, so the lines below list just the fields whose default is not 0. One
// default frame is added at the end.
WazPhase::WazPhase() {
  bytes.assign(396, 0);
  Put8(0, 128);
  const int contact[7] = {1, 1, 0, 0, 1, 1, 1};
  for (int i = 0; i < 7; ++i) Put8(1 + static_cast<size_t>(i), contact[i]);
  Put8(8, 0x80);
  for (size_t i = 10; i <= 25; ++i) Put8(i, -99);
  const int counts[6] = {-99, -99, 255, 255, -99, -99};
  for (int i = 0; i < 6; ++i) Put16(26 + 2 * static_cast<size_t>(i), counts[i]);
  Put16(38, -32768);   // speed: initial
  Put16(46, 256);      // increment
  Put16(48, 256);
  Put8(50, 9);
  Put8(52, 2);
  Put16(58, -32768);   // move direction: initial
  Put16(82, -32768);   // chip direction: initial
  Put8(104, 2);        // jump flags
  ZoomDefault(*this, 128);
  Put8(150, 1);        // hit flags
  Put16(154, 50);
  Put16(156, 1);
  Put16(158, 1);
  Put16(168, -1);
  EffectNone(*this, 172);
  EffectNone(*this, 178);
  ZoomDefault(*this, 184);
  Put16(198 + 10, 256);  // recoil increments
  Put16(212 + 10, 256);
  EffectNone(*this, 226);
  EffectNone(*this, 232);
  Put16(240, -1);  // fire: no bullet
  Put8(243, 1);
  Put16(244, -1);
  Put8(247, 8);
  Put16(254, 1);
  Put16(256, 1);
  Put16(258, 1);
  EffectNone(*this, 316);
  Put8(376 + 1, 4);  // lock spec 3's first target kind
  frames.emplace_back();
}

WazRecord::WazRecord(const std::string& name) {
  bytes.assign(108, 0);
  // Cut at 39 characters, which leaves a zero after the name.
  std::memcpy(bytes.data(), name.data(), std::min<size_t>(name.size(), 39));
  Put16(42, 99);
  Put16(44, 9999);
  Put16(48, 10);
  Put32(52, 50);
  Put8(60, 7);
  Put8(61, 7);
  Put8(62, 0);
  // The order table fills offsets 62 to 93: slot 0 names phase 0, and 99 marks the unused slots.
  for (size_t s = 1; s < 32; ++s) Put8(62 + s, 99);
  for (size_t l = 0; l < 4; ++l) {
    Put8(94 + 3 * l, 99);
    Put8(95 + 3 * l, 99);
  }
  phases.emplace_back();
}

// Rewrites the whole table, so nothing of an earlier order remains: Order({0, 2}) puts 0 and 2 at
// 62 and 63 and 99 in the other 30 slots. The table has room for 32 entries.
WazRecord& WazRecord::Order(std::initializer_list<int> order) {
  size_t s = 0;
  for (int p : order) Put8(62 + s++, p);
  for (; s < 32; ++s) Put8(62 + s, 99);
  return *this;
}

std::vector<uint8_t> MakeWaz(const std::vector<WazRecord>& records, int countOverride) {
  std::vector<uint8_t> v;
  // -1000 stands for "no override", which leaves other values, -1 included, free for files whose
  // count disagrees with their content.
  Add16(v, countOverride != -1000 ? countOverride : static_cast<int>(records.size()));
  for (const WazRecord& r : records) {
    // Works on a copy, so the count goes into the output and the caller's record stays unchanged.
    WazRecord head = r;
    head.Put8(106, r.phaseCountOverride != -1000 ? r.phaseCountOverride : static_cast<int>(r.phases.size()));
    v.insert(v.end(), head.bytes.begin(), head.bytes.end());
    for (const WazPhase& p : r.phases) {
      WazPhase ph = p;
      // The frame count is a single byte at offset 392 of the phase.
      ph.Put8(392, p.frameCountOverride != -1000 ? p.frameCountOverride : static_cast<int>(p.frames.size()));
      v.insert(v.end(), ph.bytes.begin(), ph.bytes.end());
      for (const WazFrame& f : p.frames) v.insert(v.end(), f.bytes.begin(), f.bytes.end());
    }
  }
  return v;
}

// Gives each action one pattern and one step; the action's sheets become parts of that pattern,
// all over the same 4 by 4 area.
SprSpec MechSprite(const std::vector<std::string>& names, const std::map<int, std::vector<uint16_t>>& actionSheets) {
  SprSpec spec;
  spec.names = names;
  for (const auto& [action, sheets] : actionSheets) {
    SprPattern p;
    p.duration = 1;
    for (uint16_t sheet : sheets) {
      SprPart part;
      part.bitmap = sheet;
      part.dst = RECT{0, 0, 4, 4};
      part.src = RECT{0, 0, 4, 4};
      p.parts.push_back(part);
    }
    p.boxes[4] = RECT{-8, -32, 8, 0};
    // The size before push_back is the index the new pattern is about to get, so this line has to
    // come first.
    spec.anims[action].push_back(SprStep{static_cast<uint16_t>(spec.patterns.size()), 2});
    spec.patterns.push_back(p);
  }
  return spec;
}

std::vector<uint8_t> MakeTama(const std::vector<WazRecord>& records, int countOverride) {
  return MakeWaz(records, countOverride);
}

// A fixed table of 12 by 4 fields of 32 bytes, 1536 in all, with unnamed fields left zero. The key
// (1, 2) lands at (1 * 4 + 2) * 32 = 192.
std::vector<uint8_t> MakeVoiceList(const std::map<std::pair<int, int>, std::string>& names) {
  std::vector<uint8_t> out(12 * 4 * 32, 0);
  for (const auto& [at, name] : names) {
    const size_t field = static_cast<size_t>(at.first * 4 + at.second) * 32;
    // Longer names are cut at 32 bytes, so they cannot run into the next field; at() throws for a
    // key past the table.
    for (size_t i = 0; i < name.size() && i < 32; ++i) out.at(field + i) = static_cast<uint8_t>(name[i]);
  }
  return out;
}

}  // namespace fixtures

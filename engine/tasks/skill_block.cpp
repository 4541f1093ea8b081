#include "engine/tasks/skill_block.h"

#include <cstring>

#include "engine/shell/utility.h"

PilotSkillBlock PilotSkills[2];

const uint16_t kDefaultEquipList[kEquipSlots] = {0, 3, 12, 69, 99, 168, 6, 78, 51, 96, 102, 135, 192};

namespace {

// Stored offsets of the image.
constexpr size_t kOffEquip = 2;
constexpr size_t kOffCurrent = 262;
constexpr size_t kOffSlot = 264;
constexpr size_t kOffProgress = 268;
constexpr size_t kOffMechDb = 7468;
constexpr size_t kOffBestHits = 9268;
constexpr size_t kOffBestDamage = 9272;
constexpr size_t kOffUseCount = 9276;
constexpr size_t kOffCounters = 10476;  // ten u32 counters
constexpr size_t kOffReserved = 10516;
constexpr size_t kRowSize = 24;

class Writer {
 public:
  explicit Writer(uint8_t* p) : p_(p) {}
  void U8(size_t at, uint8_t v) { p_[at] = v; }
  void U16(size_t at, uint16_t v) {
    p_[at] = static_cast<uint8_t>(v);
    p_[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void U32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) p_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  }
  void Bytes(size_t at, const uint8_t* v, size_t n) { std::memcpy(p_ + at, v, n); }

 private:
  uint8_t* p_;
};

class Reader {
 public:
  explicit Reader(const uint8_t* p) : p_(p) {}
  uint8_t U8(size_t at) const { return p_[at]; }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(p_[at] | (p_[at + 1] << 8)); }
  uint32_t U32(size_t at) const {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p_[at + static_cast<size_t>(i)];
    return v;
  }
  void Bytes(size_t at, uint8_t* v, size_t n) const { std::memcpy(v, p_ + at, n); }

 private:
  const uint8_t* p_;
};

// The ten statistics counters from byte 10476 on, in stored order.
constexpr uint32_t PilotSkillBlock::*kCounters[10] = {
    &PilotSkillBlock::groundAttacks, &PilotSkillBlock::airAttacks,     &PilotSkillBlock::nearAttacks,
    &PilotSkillBlock::farAttacks,    &PilotSkillBlock::strikeAttacks,  &PilotSkillBlock::shootAttacks,
    &PilotSkillBlock::damageTaken,   &PilotSkillBlock::defeats,        &PilotSkillBlock::defeatsAtReset,
    &PilotSkillBlock::finishingAttacks};

void Report(const char* what, long value) {
  SYS_DebugPrint("PilotSkillBlock: %s (%ld); block not loaded", what, value);
}

}  // namespace

void PSB_Reset(PilotSkillBlock* b) {
  std::memset(b, 0, sizeof *b);
  for (auto& list : b->equip) std::memcpy(list, kDefaultEquipList, sizeof list);
  b->currentList = 0;
  const uint16_t* cur = PSB_CurrentList(b);
  for (int i = 0; i < kEquipSlots - 1; ++i) b->progress[3 * (cur[i] / 3)].state = 5;
  b->progress[cur[kEquipSlots - 1]].state = 5;
  for (int r : {0, 2}) b->mechDb[r].known = b->mechDb[r].named = b->mechDb[r].detailed = 1;
  b->mechDb[3].known = b->mechDb[3].named = 1;
  for (int r : {1, 6, 7, 8, 9, 70, 71, 72}) b->mechDb[r].detailed = 1;
}

void SYS_ResetLoadouts() {
  PSB_Reset(&PilotSkills[0]);
  PSB_Reset(&PilotSkills[1]);
}

uint16_t* PSB_CurrentList(PilotSkillBlock* b) {
  const int n = (b->currentList >= 0 && b->currentList < kEquipLists) ? b->currentList : 0;
  return b->equip[n];
}

const uint16_t* PSB_CurrentList(const PilotSkillBlock* b) {
  return PSB_CurrentList(const_cast<PilotSkillBlock*>(b));
}

bool PSB_SelectList(PilotSkillBlock* b, int n) {
  if (n < 0 || n >= kEquipLists) return false;
  b->currentList = static_cast<int16_t>(n);
  return true;
}

void PSB_Write(const PilotSkillBlock& b, uint8_t* out) {
  std::memset(out, 0, kPilotSkillBlockSize);
  Writer w(out);
  w.U16(0, b.reserved0);
  for (int l = 0; l < kEquipLists; ++l)
    for (int s = 0; s < kEquipSlots; ++s) w.U16(kOffEquip + 2 * static_cast<size_t>(l * kEquipSlots + s), b.equip[l][s]);
  w.U16(kOffCurrent, static_cast<uint16_t>(b.currentList));
  w.U32(kOffSlot, 0);  // an address in memory; never stored
  for (size_t i = 0; i < kSkillRows; ++i) {
    const WazaProgress& r = b.progress[i];
    const size_t at = kOffProgress + i * kRowSize;
    w.U8(at + 0, r.state);
    w.U8(at + 1, r.grade);
    w.Bytes(at + 2, r.reserved, 2);
    w.U32(at + 4, r.uses);
    w.U32(at + 8, static_cast<uint32_t>(r.proficiency));
    w.U32(at + 12, static_cast<uint32_t>(r.experience));
    w.U32(at + 16, static_cast<uint32_t>(r.experienceAtReset));
    w.U16(at + 20, static_cast<uint16_t>(r.costReduction));
    w.Bytes(at + 22, r.reserved2, 2);
  }
  for (size_t i = 0; i < kMechDbRows; ++i) {
    const MechDbRow& r = b.mechDb[i];
    const size_t at = kOffMechDb + i * kRowSize;
    w.U8(at + 0, r.known);
    w.U8(at + 1, r.named);
    w.U8(at + 2, r.detailed);
    w.U8(at + 3, r.reserved);
    w.U32(at + 4, r.encounters);
    w.Bytes(at + 8, r.reserved2, 16);
  }
  w.U32(kOffBestHits, b.bestComboHits);
  w.U32(kOffBestDamage, b.bestComboDamage);
  for (size_t i = 0; i < kSkillRows; ++i) w.U32(kOffUseCount + 4 * i, b.useCount[i]);
  for (size_t i = 0; i < 10; ++i) w.U32(kOffCounters + 4 * i, b.*kCounters[i]);
  w.Bytes(kOffReserved, b.reserved1, sizeof b.reserved1);
}

bool PSB_Read(PilotSkillBlock* b, const uint8_t* data, size_t size) {
  if (!data || size != kPilotSkillBlockSize) {
    Report("stored size is not 10548", static_cast<long>(size));
    return false;
  }
  const Reader r(data);
  const int16_t current = static_cast<int16_t>(r.U16(kOffCurrent));
  if (current < 0 || current >= kEquipLists) {
    Report("current equip list out of 0..9", current);
    return false;
  }
  for (size_t i = 0; i < static_cast<size_t>(kEquipLists * kEquipSlots); ++i) {
    const uint16_t s = r.U16(kOffEquip + 2 * i);
    if (s >= kSkillRows) {
      Report("skill number of an equip list out of 0..299", s);
      return false;
    }
  }
  PilotSkillBlock t{};
  t.reserved0 = r.U16(0);
  for (int l = 0; l < kEquipLists; ++l)
    for (int s = 0; s < kEquipSlots; ++s) t.equip[l][s] = r.U16(kOffEquip + 2 * static_cast<size_t>(l * kEquipSlots + s));
  t.currentList = current;
  t.currentListSlot = 0;
  for (size_t i = 0; i < kSkillRows; ++i) {
    WazaProgress& p = t.progress[i];
    const size_t at = kOffProgress + i * kRowSize;
    p.state = r.U8(at + 0);
    p.grade = r.U8(at + 1);
    r.Bytes(at + 2, p.reserved, 2);
    p.uses = r.U32(at + 4);
    p.proficiency = static_cast<int32_t>(r.U32(at + 8));
    p.experience = static_cast<int32_t>(r.U32(at + 12));
    p.experienceAtReset = static_cast<int32_t>(r.U32(at + 16));
    p.costReduction = static_cast<int16_t>(r.U16(at + 20));
    r.Bytes(at + 22, p.reserved2, 2);
  }
  for (size_t i = 0; i < kMechDbRows; ++i) {
    MechDbRow& m = t.mechDb[i];
    const size_t at = kOffMechDb + i * kRowSize;
    m.known = r.U8(at + 0);
    m.named = r.U8(at + 1);
    m.detailed = r.U8(at + 2);
    m.reserved = r.U8(at + 3);
    m.encounters = r.U32(at + 4);
    r.Bytes(at + 8, m.reserved2, 16);
  }
  t.bestComboHits = r.U32(kOffBestHits);
  t.bestComboDamage = r.U32(kOffBestDamage);
  for (size_t i = 0; i < kSkillRows; ++i) t.useCount[i] = r.U32(kOffUseCount + 4 * i);
  for (size_t i = 0; i < 10; ++i) t.*kCounters[i] = r.U32(kOffCounters + 4 * i);
  r.Bytes(kOffReserved, t.reserved1, sizeof t.reserved1);
  *b = t;
  return true;
}

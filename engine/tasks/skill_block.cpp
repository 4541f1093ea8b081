/*
 * Resets the two skill blocks and converts a block to and from a stored image of fixed size.
 * PSB_Write and PSB_Read go through the fields one by one in the same order, so a change to one
 * must be made in the other. PSB_Read fills a temporary and checks it before anything reaches the
 * caller's block. The equip list in use is reached through PSB_CurrentList, which copes with a bad
 * index.
 */
#include "engine/tasks/skill_block.h"

#include <cstring>
#include <vector>

#include "engine/shell/utility.h"
#include "platform/bytes.h"

PilotSkillBlock PilotSkills[2];

const uint16_t kDefaultEquipList[kEquipSlots] = {0, 3, 12, 69, 99, 168, 6, 78, 51, 96, 102, 135, 192};

namespace {

// The ten statistics counters, in stored order (from byte 10476 on).
constexpr uint32_t PilotSkillBlock::*kCounters[10] = {
    &PilotSkillBlock::groundAttacks, &PilotSkillBlock::airAttacks,     &PilotSkillBlock::nearAttacks,
    &PilotSkillBlock::farAttacks,    &PilotSkillBlock::strikeAttacks,  &PilotSkillBlock::shootAttacks,
    &PilotSkillBlock::damageTaken,   &PilotSkillBlock::defeats,        &PilotSkillBlock::defeatsAtReset,
    &PilotSkillBlock::finishingAttacks};

void Report(const char* what, long value) {
  SYS_DebugPrint("PilotSkillBlock: %s (%ld); block not loaded", what, value);
}

}  // namespace

// Clears everything, gives each list the default skills and then marks the progress rows those
// skills need, so the lists must be filled before the marking.
void PSB_Reset(PilotSkillBlock* b) {
  std::memset(b, 0, sizeof *b);
  for (auto& list : b->equip) std::memcpy(list, kDefaultEquipList, sizeof list);
  b->currentList = 0;
  const uint16_t* cur = PSB_CurrentList(b);
  // Rounds down to the first row of a group of three: 69, 70 and 71 would all mark row 69. The
  // last slot is left out and marks its own row without rounding.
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
  // An index out of range falls back to list 0, so the result always points into the block.
  const int n = (b->currentList >= 0 && b->currentList < kEquipLists) ? b->currentList : 0;
  return b->equip[n];
}

const uint16_t* PSB_CurrentList(const PilotSkillBlock* b) {
  // The cast is harmless because the other overload only reads the block.
  return PSB_CurrentList(const_cast<PilotSkillBlock*>(b));
}

bool PSB_SelectList(PilotSkillBlock* b, int n) {
  if (n < 0 || n >= kEquipLists) return false;
  b->currentList = static_cast<int16_t>(n);
  return true;
}

// The caller's buffer must hold kPilotSkillBlockSize bytes. Writing field by field keeps struct
// padding out of the image.
void PSB_Write(const PilotSkillBlock& b, uint8_t* out) {
  std::vector<uint8_t> image;
  image.reserve(kPilotSkillBlockSize);
  plat::ByteWriter w(image);
  w.U16(b.reserved0);
  for (const auto& list : b.equip)
    for (uint16_t skill : list) w.U16(skill);
  w.U16(static_cast<uint16_t>(b.currentList));
  // The four bytes still have to be written, or the fields after them would shift.
  w.U32(0);  // an address in memory; never stored
  for (const WazaProgress& r : b.progress) {
    w.U8(r.state);
    w.U8(r.grade);
    w.Bytes(r.reserved, sizeof r.reserved);
    w.U32(r.uses);
    w.I32(r.proficiency);
    w.I32(r.experience);
    w.I32(r.experienceAtReset);
    w.I16(r.costReduction);
    w.Bytes(r.reserved2, sizeof r.reserved2);
  }
  for (const MechDbRow& r : b.mechDb) {
    w.U8(r.known);
    w.U8(r.named);
    w.U8(r.detailed);
    w.U8(r.reserved);
    w.U32(r.encounters);
    w.Bytes(r.reserved2, sizeof r.reserved2);
  }
  w.U32(b.bestComboHits);
  w.U32(b.bestComboDamage);
  for (uint32_t n : b.useCount) w.U32(n);
  // Both directions walk this one table, so the order of the counters cannot differ between them.
  for (auto counter : kCounters) w.U32(b.*counter);
  w.Bytes(b.reserved1, sizeof b.reserved1);
  std::memcpy(out, image.data(), kPilotSkillBlockSize);
}

bool PSB_Read(PilotSkillBlock* b, const uint8_t* data, size_t size) {
  // Only the exact size is accepted; a longer image is refused as well as a shorter one.
  if (!data || size != kPilotSkillBlockSize) {
    Report("stored size is not 10548", static_cast<long>(size));
    return false;
  }
  plat::ByteReader r(data, size);
  // Fields go into a temporary, so a failure further down leaves *b as it was.
  PilotSkillBlock t{};
  t.reserved0 = r.U16();
  for (auto& list : t.equip)
    for (uint16_t& skill : list) skill = r.U16();
  t.currentList = r.I16();
  (void)r.U32();  // the stored address is never used
  t.currentListSlot = 0;
  for (WazaProgress& p : t.progress) {
    p.state = r.U8();
    p.grade = r.U8();
    r.Bytes(p.reserved, sizeof p.reserved);
    p.uses = r.U32();
    p.proficiency = r.I32();
    p.experience = r.I32();
    p.experienceAtReset = r.I32();
    p.costReduction = r.I16();
    r.Bytes(p.reserved2, sizeof p.reserved2);
  }
  for (MechDbRow& m : t.mechDb) {
    m.known = r.U8();
    m.named = r.U8();
    m.detailed = r.U8();
    m.reserved = r.U8();
    m.encounters = r.U32();
    r.Bytes(m.reserved2, sizeof m.reserved2);
  }
  t.bestComboHits = r.U32();
  t.bestComboDamage = r.U32();
  for (uint32_t& n : t.useCount) n = r.U32();
  for (auto counter : kCounters) t.*counter = r.U32();
  r.Bytes(t.reserved1, sizeof t.reserved1);
  // Catches a field sequence that no longer matches the size constant: reading past the end fails
  // Ok, and leftover bytes fail AtEnd.
  if (!r.Ok() || !r.AtEnd()) {
    Report("stored fields do not fill 10548 bytes", static_cast<long>(r.Pos()));
    return false;
  }
  // Refused here, since PSB_CurrentList would otherwise quietly use list 0 in its place.
  if (t.currentList < 0 || t.currentList >= kEquipLists) {
    Report("current equip list out of 0..9", t.currentList);
    return false;
  }
  // Every list is checked, not just the current one, because PSB_SelectList can switch to another
  // later without looking at its skills. 299 passes and 300 is refused.
  for (const auto& list : t.equip)
    for (uint16_t skill : list)
      if (skill >= kSkillRows) {
        Report("skill number of an equip list out of 0..299", skill);
        return false;
      }
  *b = t;
  return true;
}

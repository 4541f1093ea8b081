// The player side's battle progress: ten equip lists of 13 skills, the
// progress of every skill, the mech database and the pilot's statistics. Two
// blocks: 0 the player's side, 1 the second player-side mech. The stored image
// is 10,548 bytes, little-endian, field by field at fixed offsets.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kEquipLists = 10;
constexpr int kEquipSlots = 13;     // 12 skill slots and the special slot
constexpr int kSkillRows = 300;
constexpr int kMechDbRows = 75;
constexpr size_t kPilotSkillBlockSize = 10548;

struct WazaProgress {
  uint8_t state;          // 0 not available, 1 listed but locked, 2 can be developed, 5 owned
  uint8_t grade;          // 0..2, kept in the group's base row
  uint8_t reserved[2];
  uint32_t uses;          // battle uses
  int32_t proficiency;
  int32_t experience;     // a grade-up at 10000
  int32_t experienceAtReset;
  int16_t costReduction;
  uint8_t reserved2[2];
};
static_assert(sizeof(WazaProgress) == 24);

struct MechDbRow {
  uint8_t known;      // can be picked in the battle menu
  uint8_t named;
  uint8_t detailed;
  uint8_t reserved;
  uint32_t encounters;
  uint8_t reserved2[16];
};
static_assert(sizeof(MechDbRow) == 24);

struct PilotSkillBlock {
  uint16_t reserved0;
  uint16_t equip[kEquipLists][kEquipSlots];  // skill numbers 0..299
  int16_t currentList;                        // 0..9
  // Stored as 4 zero bytes; the current list is PSB_CurrentList().
  uint32_t currentListSlot;
  WazaProgress progress[kSkillRows];
  MechDbRow mechDb[kMechDbRows];
  uint32_t bestComboHits;
  uint32_t bestComboDamage;  // 1/16 points
  uint32_t useCount[kSkillRows];
  uint32_t groundAttacks;
  uint32_t airAttacks;
  uint32_t nearAttacks;
  uint32_t farAttacks;
  uint32_t strikeAttacks;
  uint32_t shootAttacks;
  uint32_t damageTaken;  // 1/16 points
  uint32_t defeats;
  uint32_t defeatsAtReset;
  uint32_t finishingAttacks;
  uint8_t reserved1[32];
};
static_assert(offsetof(PilotSkillBlock, equip) == 2);
static_assert(offsetof(PilotSkillBlock, currentList) == 262);
static_assert(offsetof(PilotSkillBlock, currentListSlot) == 264);
static_assert(offsetof(PilotSkillBlock, progress) == 268);
static_assert(offsetof(PilotSkillBlock, mechDb) == 7468);
static_assert(offsetof(PilotSkillBlock, bestComboHits) == 9268);
static_assert(offsetof(PilotSkillBlock, bestComboDamage) == 9272);
static_assert(offsetof(PilotSkillBlock, useCount) == 9276);
static_assert(offsetof(PilotSkillBlock, groundAttacks) == 10476);
static_assert(offsetof(PilotSkillBlock, shootAttacks) == 10496);
static_assert(offsetof(PilotSkillBlock, damageTaken) == 10500);
static_assert(offsetof(PilotSkillBlock, defeats) == 10504);
static_assert(offsetof(PilotSkillBlock, defeatsAtReset) == 10508);
static_assert(offsetof(PilotSkillBlock, finishingAttacks) == 10512);
static_assert(offsetof(PilotSkillBlock, reserved1) == 10516);
static_assert(sizeof(PilotSkillBlock) == kPilotSkillBlockSize);

// The two blocks.
extern PilotSkillBlock PilotSkills[2];

// The default equip list.
extern const uint16_t kDefaultEquipList[kEquipSlots];

// Resets a block to its defaults.
void PSB_Reset(PilotSkillBlock* b);
// Resets both blocks (start-up and a new game).
void SYS_ResetLoadouts();

// The current equip list (13 skill numbers), derived from the stored index.
uint16_t* PSB_CurrentList(PilotSkillBlock* b);
const uint16_t* PSB_CurrentList(const PilotSkillBlock* b);
// Makes list n current; false (nothing changed) for n outside 0..9.
bool PSB_SelectList(PilotSkillBlock* b, int n);

// The stored image: 10,548 bytes (the address slot written as 0).
void PSB_Write(const PilotSkillBlock& b, uint8_t* out);
// Reads a stored image. The size, the current list index and every skill
// number of the lists are checked; on any fault the error is reported and the
// block is left as it was (false).
bool PSB_Read(PilotSkillBlock* b, const uint8_t* data, size_t size);

// The pilot skill blocks: defaults, and the stored image with its offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/tasks/skill_block.h"
#include "platform/debug.h"

namespace {

// Reads four bytes little-endian. The top byte is cast before its shift, because a set high bit
// such as 0xA0 shifted left by 24 would not fit a signed int.
uint32_t U32At(const std::vector<uint8_t>& img, size_t at) {
  return static_cast<uint32_t>(img[at] | img[at + 1] << 8 | img[at + 2] << 16 | static_cast<uint32_t>(img[at + 3]) << 24);
}
uint16_t U16At(const std::vector<uint8_t>& img, size_t at) { return static_cast<uint16_t>(img[at] | img[at + 1] << 8); }
void PutU16(std::vector<uint8_t>& img, size_t at, uint16_t v) {
  img[at] = static_cast<uint8_t>(v);
  img[at + 1] = static_cast<uint8_t>(v >> 8);
}

TEST(PilotSkillBlock, DefaultsOfBothBlocks) {
  // Fills the blocks with junk first, so the zeros and defaults checked below must have been
  // written by the reset.
  std::memset(PilotSkills, 0xAB, sizeof PilotSkills);
  SYS_ResetLoadouts();
  for (PilotSkillBlock& b : PilotSkills) {
    for (const auto& list : b.equip) EXPECT_EQ(std::memcmp(list, kDefaultEquipList, sizeof list), 0);
    EXPECT_EQ(b.currentList, 0);
    // PSB_CurrentList points into the block itself. List 0 starts at byte 2, after the 16-bit
    // reserved0.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(PSB_CurrentList(&b)) - reinterpret_cast<const uint8_t*>(&b), 2);
    // Owned rows: the group base rows of the twelve skills and the special row itself.
    for (int r = 0; r < kSkillRows; ++r) {
      const bool owned = r == 0 || r == 3 || r == 12 || r == 69 || r == 99 || r == 168 || r == 6 || r == 78 ||
                         r == 51 || r == 96 || r == 102 || r == 135 || r == 192;
      EXPECT_EQ(b.progress[r].state, owned ? 5 : 0) << r;
      EXPECT_EQ(b.progress[r].experience, 0);
      EXPECT_EQ(b.useCount[r], 0u);
    }
    // The flags are independent: roster 3 is known and named but not detailed, while roster 1 is
    // detailed only. Rosters 4 and 74 stand for entries with nothing set.
    struct Row {
      int roster;
      uint8_t known, named, detailed;
    } rows[] = {{0, 1, 1, 1}, {2, 1, 1, 1}, {3, 1, 1, 0}, {1, 0, 0, 1}, {6, 0, 0, 1}, {9, 0, 0, 1},
                {70, 0, 0, 1}, {72, 0, 0, 1}, {4, 0, 0, 0}, {74, 0, 0, 0}};
    for (const Row& r : rows) {
      EXPECT_EQ(b.mechDb[r.roster].known, r.known) << r.roster;
      EXPECT_EQ(b.mechDb[r.roster].named, r.named) << r.roster;
      EXPECT_EQ(b.mechDb[r.roster].detailed, r.detailed) << r.roster;
    }
    EXPECT_EQ(b.bestComboHits, 0u);
    EXPECT_EQ(b.defeats, 0u);
    EXPECT_EQ(b.finishingAttacks, 0u);
  }
}

// Builds one block with distinct values, many of them in first or last array elements so that a
// wrong stride shows, and writes it to an image. The tests check that image by offset, read it
// back, or damage copies of it.
class SkillImage : public ::testing::Test {
 protected:
  void SetUp() override {
    PSB_Reset(&block);
    block.reserved0 = 0x1234;
    // Slot 12 is the last of a list, and 299 is the highest skill id that PSB_Read accepts; 300 is
    // refused below.
    block.equip[4][12] = 299;
    block.equip[9][0] = 7;
    PSB_SelectList(&block, 4);
    block.progress[0].state = 5;
    block.progress[0].grade = 2;
    block.progress[0].uses = 0x01020304;
    block.progress[1].proficiency = -5;
    block.progress[299].experience = 10000;
    block.progress[299].experienceAtReset = 9000;
    block.progress[299].costReduction = -3;
    block.mechDb[74].encounters = 0xA0B0C0D0;
    block.mechDb[5].reserved2[15] = 0x77;
    block.bestComboHits = 11;
    block.bestComboDamage = 22;
    block.useCount[299] = 33;
    block.groundAttacks = 1;
    block.shootAttacks = 6;
    block.damageTaken = 7;
    block.defeats = 8;
    block.defeatsAtReset = 9;
    block.finishingAttacks = 10;
    block.reserved1[31] = 0x5A;
    block.currentListSlot = 0xDEADBEEF;  // whatever memory holds, the image keeps 0
    // The 0xCC filling matters to RoundTrip: a byte that PSB_Write skipped would stay 0xCC here
    // but 0 in the second image.
    image.assign(kPilotSkillBlockSize, 0xCC);
    PSB_Write(block, image.data());
  }
  PilotSkillBlock block;
  std::vector<uint8_t> image;
};

// The offsets follow from the element sizes. Ten lists of 13 two-byte slots take 260 bytes, so the
// list index is at 2 + 260 = 262. Progress rows start at 268 and take 300 x 24 = 7200 bytes, which
// puts the roster records at 7468. Those take 75 x 24 = 1800 bytes and end at 9268, and the 300
// use counts run from 9276 to 10476.
TEST_F(SkillImage, FieldsAtTheirOffsets) {
  EXPECT_EQ(U16At(image, 0), 0x1234);
  EXPECT_EQ(U16At(image, 2), 0);                       // list 0 slot 0
  EXPECT_EQ(U16At(image, 2 + 26 * 4 + 2 * 12), 299);   // list 4 slot 12
  EXPECT_EQ(U16At(image, 2 + 26 * 9), 7);
  EXPECT_EQ(U16At(image, 262), 4);
  EXPECT_EQ(U32At(image, 264), 0u);
  EXPECT_EQ(image[268], 5);
  EXPECT_EQ(image[269], 2);
  EXPECT_EQ(U32At(image, 268 + 4), 0x01020304u);
  EXPECT_EQ(U32At(image, 268 + 24 + 8), static_cast<uint32_t>(-5));
  EXPECT_EQ(U32At(image, 268 + 24 * 299 + 12), 10000u);
  EXPECT_EQ(U32At(image, 268 + 24 * 299 + 16), 9000u);
  // The cost reduction is stored in 16 bits, so -3 appears as 0xFFFD.
  EXPECT_EQ(U16At(image, 268 + 24 * 299 + 20), static_cast<uint16_t>(-3));
  EXPECT_EQ(image[7468], 1);  // roster 0 known
  EXPECT_EQ(U32At(image, 7468 + 24 * 74 + 4), 0xA0B0C0D0u);
  // Byte 23 is the last of the 24-byte roster record, so this also pins where the next record
  // begins.
  EXPECT_EQ(image[7468 + 24 * 5 + 23], 0x77);
  EXPECT_EQ(U32At(image, 9268), 11u);
  EXPECT_EQ(U32At(image, 9272), 22u);
  EXPECT_EQ(U32At(image, 9276 + 4 * 299), 33u);
  EXPECT_EQ(U32At(image, 10476), 1u);
  EXPECT_EQ(U32At(image, 10496), 6u);
  EXPECT_EQ(U32At(image, 10500), 7u);
  EXPECT_EQ(U32At(image, 10504), 8u);
  EXPECT_EQ(U32At(image, 10508), 9u);
  EXPECT_EQ(U32At(image, 10512), 10u);
  EXPECT_EQ(image[10516 + 31], 0x5A);
}

TEST_F(SkillImage, RoundTrip) {
  PilotSkillBlock back;
  std::memset(&back, 0xEE, sizeof back);
  ASSERT_TRUE(PSB_Read(&back, image.data(), image.size()));
  // The image holds 0 for this field, so the original must be cleared before the two blocks can
  // match byte for byte.
  block.currentListSlot = 0;
  EXPECT_EQ(std::memcmp(&back, &block, sizeof block), 0);
  // The current list follows the stored index: block start + 2 + 26 x 4.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(PSB_CurrentList(&back)) - reinterpret_cast<const uint8_t*>(&back),
            2 + 104);
  std::vector<uint8_t> again(kPilotSkillBlockSize);
  PSB_Write(back, again.data());
  EXPECT_EQ(again, image);
}

// A refused image must leave the target as it was and report a message. The last fault patches
// offset 2 + 234 + 24 = 260, the final slot of the final list, so the id check has to cover the
// whole table.
TEST_F(SkillImage, BadImagesChangeNothing) {
  struct Fault {
    const char* what;
    size_t size;
    size_t at;
    uint16_t value;
  } faults[] = {
      {"short", kPilotSkillBlockSize - 1, 0, 0},
      {"long", kPilotSkillBlockSize + 1, 0, 0},
      {"current list 10", kPilotSkillBlockSize, 262, 10},
      {"current list -1", kPilotSkillBlockSize, 262, 0xFFFF},
      {"skill 300 in list 0", kPilotSkillBlockSize, 2, 300},
      {"skill 0xFFFF in list 9 slot 12", kPilotSkillBlockSize, 2 + 26 * 9 + 24, 0xFFFF},
  };
  for (const Fault& f : faults) {
    std::vector<uint8_t> bad = image;
    bad.resize(f.size);
    // The two size faults have offset and value 0 and skip the patch, so the wrong length is their
    // one defect.
    if (f.at || f.value) PutU16(bad, f.at, f.value);
    PilotSkillBlock target;
    PSB_Reset(&target);
    const PilotSkillBlock before = target;
    plat::debugcapture::Enable(true);
    EXPECT_FALSE(PSB_Read(&target, bad.data(), bad.size())) << f.what;
    EXPECT_FALSE(plat::debugcapture::Take().empty()) << f.what;
    plat::debugcapture::Enable(false);
    EXPECT_EQ(std::memcmp(&target, &before, sizeof target), 0) << f.what;
  }
}

// Valid indexes are 0 to 9. A refused selection returns false and keeps the list chosen before,
// here 9.
TEST(PilotSkillBlock, SelectList) {
  PilotSkillBlock b;
  PSB_Reset(&b);
  EXPECT_TRUE(PSB_SelectList(&b, 9));
  EXPECT_EQ(PSB_CurrentList(&b), b.equip[9]);
  EXPECT_FALSE(PSB_SelectList(&b, 10));
  EXPECT_FALSE(PSB_SelectList(&b, -1));
  EXPECT_EQ(b.currentList, 9);
}

}  // namespace

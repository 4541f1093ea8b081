// The equipment screen: its places, item states and cursor moves, the
// detail texts file (whole, short, missing, records without an end), and the
// screen filling the slots of a set, equipping, swapping, choosing what is
// developed next, and rewriting the dive point when it closes.
#include "screens/equipment/equipment.h"

#include <string>
#include <vector>

#include "adventure/state/save_file.h"
#include "adventure/state/save_game.h"
#include "screens/menus/menus.h"
#include "screens/services.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/equipment_files.h"
#include "tests/support/message_fixtures.h"
#include "tests/support/pac_writer.h"

namespace {

using namespace equipment;

TEST(EquipmentTables, PlacesStatesAndMoves) {
  EXPECT_EQ(SlotHome(4), (Point{252, 106}));
  EXPECT_EQ(SlotHome(12), (Point{58, 25}));
  EXPECT_EQ(TabHome(9), (Point{576, 0}));
  EXPECT_EQ(ListHome(61), (Point{224, 831}));

  struct StateCase {
    bool weapon;
    int32_t playMode, pending;
    uint8_t row;
    int32_t flag, current, want;
  };
  const StateCase states[] = {
      {false, 1, -1, 2, 0, 1, kLocked},       {false, 0, 15, 5, 0, 1, kDeveloping},
      {false, 0, -1, 1, 0, 0, kLocked},       {false, 0, -1, 2, 0, 0, kDevelopable},
      {false, 0, -1, 5, 0, 1, kEquipped},     {true, 0, -1, 0, 1, 0, kDevelopable},
      {true, 0, 197, 2, 0, 0, kDeveloping},   {true, 0, -1, 5, 1, 1, kEquipped},
      {true, 0, -1, 1, 0, 0, kLocked},        {true, 4, -1, 2, 1, 0, kLocked},
  };
  for (const StateCase& c : states) {
    const int32_t got = c.weapon ? WeaponState(5, c.playMode, c.pending, c.row, c.flag, c.current)
                                 : SkillState(5, c.playMode, c.pending, c.row, c.current);
    EXPECT_EQ(got, c.want) << c.weapon << " row " << int(c.row) << " pending " << c.pending;
  }

  // The slot cursor, the current set being 4.
  struct Move {
    int from;
    Direction d;
    int to;
  };
  const Move slotMoves[] = {
      {10, kUp, 12},     {12, kUp, kTab + 4}, {kTab + 4, kUp, 0},   {kTab + 7, kDown, 12}, {12, kDown, 9},
      {1, kDown, kTab + 4}, {3, kLeft, 5},    {5, kRight, 3},       {12, kLeft, 12},       {12, kRight, 12},
      {kTab, kLeft, kTab + 9}, {kTab + 9, kRight, kTab}, {4, kUp, 7}, {7, kDown, 4},
  };
  for (const Move& m : slotMoves) EXPECT_EQ(SlotMove(m.from, m.d, 4), m.to) << m.from << " " << m.d;

  const Move grid62[] = {{2, kUp, 59}, {59, kDown, 2}, {61, kRight, 60}, {60, kLeft, 61}, {4, kRight, 5},
                         {5, kRight, 3}, {3, kLeft, 5}, {7, kUp, 4}, {4, kDown, 7}, {1, kUp, 61}};
  for (const Move& m : grid62) EXPECT_EQ(GridMove(m.from, m.d, 62), m.to) << m.from << " " << m.d;
  EXPECT_EQ(GridMove(2, kUp, 63), 62);
  EXPECT_EQ(GridMove(62, kRight, 63), 60);

  // A 19-pixel drag over 22 rows scrolls three rows.
  EXPECT_EQ(DragPosition(0, 19, 22), 3);
  EXPECT_EQ(DragPosition(14, 19, 22), 17);  // the bar clamps it to 15

  bool weapon = false;
  int index = -1;
  EXPECT_TRUE(PendingPanel(198, 63, &weapon, &index));
  EXPECT_TRUE(weapon);
  EXPECT_EQ(index, 6);
  EXPECT_TRUE(PendingPanel(186, 63, &weapon, &index));
  EXPECT_FALSE(weapon);
  EXPECT_EQ(index, 62);
  for (int32_t bad : {-1, 4, 189, 213, 999}) EXPECT_FALSE(PendingPanel(bad, 63, &weapon, &index)) << bad;
  EXPECT_FALSE(PendingPanel(186, 62, &weapon, &index));
}

TEST(EquipmentInfo, RecordsWholeShortAndWithoutAnEnd) {
  InfoTexts t;
  std::vector<std::string> texts(85);
  texts[0] = "first";
  texts[84] = "last";
  // Record 1 has no end mark and a double-byte character across its end.
  texts[1] = std::string(239, 'a') + "\x82";
  // Record 2 ends with a whole double-byte character.
  texts[2] = std::string(238, 'b') + "\x82\xa0";
  std::vector<uint8_t> file = testsupport::EquipmentInfoBytes(texts);
  ASSERT_EQ(file.size(), kInfoFileSize);
  EXPECT_EQ(ReadInfo(file.data(), file.size(), t), 85);
  EXPECT_STREQ(t[0].data(), "first");
  EXPECT_STREQ(t[84].data(), "last");
  EXPECT_EQ(std::string(t[1].data()), std::string(239, 'a'));
  EXPECT_EQ(std::string(t[2].data()), std::string(238, 'b') + "\x82\xa0");

  // A short file: the whole records it holds, the rest empty.
  file.resize(240 * 3 + 100);
  EXPECT_EQ(ReadInfo(file.data(), file.size(), t), 3);
  EXPECT_STREQ(t[0].data(), "first");
  EXPECT_STREQ(t[84].data(), "");
  EXPECT_EQ(ReadInfo(nullptr, 0, t), 0);
  EXPECT_STREQ(t[0].data(), "");
}

// The screen over a pac with its animation and texts, the player's current
// set 0 holding skills 0, 3, .. 33 and weapon row 192.
class EquipmentScreenTest : public testsupport::ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    std::vector<std::string> texts(85);
    for (int k = 0; k < 85; ++k) texts[static_cast<size_t>(k)] = "text " + std::to_string(k);
    testsupport::PacWriter pac;
    pac.Add("Equipment.ani", testsupport::EquipmentAniBytes());
    pac.Add("EquipmentSheet.bmp", testsupport::SheetBmpBytes(256, 64));
    pac.Add("EquipmentInfo.dat", testsupport::EquipmentInfoBytes(texts));
    ASSERT_TRUE(pac.WriteTo("Equipment.pac"));
    ASSERT_TRUE(AdvMainGroup()->AddPac("Equipment.pac"));

    PilotSkills[0] = PilotSkillBlock{};
    PilotSkills[0].currentList = 0;
    for (int i = 0; i < 12; ++i) PilotSkills[0].equip[0][i] = static_cast<uint16_t>(3 * i);
    PilotSkills[0].equip[0][12] = kWeaponRow;
    for (int k = 0; k < 63; ++k) PilotSkills[0].progress[3 * k].state = k < 20 ? kRowObtained : kRowLocked;
    PilotSkills[0].progress[3 * 20].state = kRowDevelopable;
    PilotSkills[0].progress[3 * 21].state = kRowDevelopable;
    for (int k = 0; k < kWeapons; ++k) PilotSkills[0].progress[kWeaponRow + k].state = k == 0 ? kRowObtained : 0;
    g_SystemBlock.ItemGot[29 + 3] = 1;  // weapon 3 can be developed
    g_GameState->pendingLoadout = -1;
    AdvPlayMode = 0;
    ConfirmResult = 1;
  }
  void TearDown() override {
    g_SystemBlock.ItemGot[29 + 3] = 0;
    ScreenHarness::TearDown();
  }
  EquipmentScreen* Open() {
    AdvAddObject(NewEquipmentScreen(), nullptr);
    auto* s = static_cast<EquipmentScreen*>(ActiveEquipment);
    EXPECT_NE(s, nullptr);
    if (s == nullptr) return nullptr;
    EXPECT_TRUE(FramesUntil([&] { return s->state == EquipmentScreen::kOnSlots; }, 20));
    Frames(10);
    return s;
  }
  // Answers the development question once its buttons take input.
  void Answer(uint16_t bits) {
    auto* d = dynamic_cast<ConfirmDialog*>(ActiveConfirmDialog);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return d->state == 2; }, 60));
    Pad(bits);
    ASSERT_EQ(ActiveConfirmDialog, nullptr);
    Frame();
  }
  static int32_t Slot(int i) { return static_cast<int16_t>(PilotSkills[0].equip[PilotSkills[0].currentList][i]); }
};

TEST_F(EquipmentScreenTest, FillsTheSlotsAndEquipsAndSwaps) {
  EquipmentScreen* s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(ActiveEquipment, s);
  EXPECT_EQ(s->listLength, 63);
  EXPECT_EQ(s->scrollBar->state, 4);  // made hidden over this screen
  for (int i = 0; i < 13; ++i) EXPECT_EQ(s->slots[i]->item, i < 12 ? 3 * i : kWeaponRow) << i;
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(s->skills[k]->itemState, kEquipped) << k;
    EXPECT_EQ(s->skills[k]->slotIndex, k);
  }
  EXPECT_EQ(s->skills[12]->itemState, kFree);
  EXPECT_EQ(s->skills[20]->itemState, kDevelopable);
  EXPECT_EQ(s->skills[22]->itemState, kLocked);
  EXPECT_EQ(s->weapons[0]->itemState, kEquipped);
  EXPECT_EQ(s->weapons[3]->itemState, kDevelopable);
  EXPECT_EQ(s->weapons[4]->itemState, kFree);
  EXPECT_TRUE(s->tabs[0]->current);
  EXPECT_EQ(s->selectedSlot, s->slots[0]);
  // The slots have dropped into place and are drawn there; the list is not.
  world_.Draw();
  EXPECT_NE(world_.Pixel(SlotHome(4).x + 100, SlotHome(4).y + 10), 0);
  EXPECT_EQ(world_.Pixel(ListHome(1).x + 100, ListHome(1).y + 10), 0);

  // Slot 0's list: the cursor to entry 1 (slot 1's skill), decide: swapped.
  Pad(kDecide);
  ASSERT_EQ(s->state, EquipmentScreen::kSkillList);
  EXPECT_EQ(s->scrollBar->state, 0);  // sliding in
  Pad(kRight);
  ASSERT_EQ(s->selectedSkill, s->skills[1]);
  Frames(10);
  world_.Draw();
  EXPECT_NE(world_.Pixel(ListHome(1).x + 100, ListHome(1).y + 10), 0);
  Pad(kDecide);
  EXPECT_EQ(s->state, EquipmentScreen::kOnSlots);
  EXPECT_EQ(Slot(0), 3);
  EXPECT_EQ(Slot(1), 0);
  EXPECT_EQ(s->slots[0]->item, 3);
  EXPECT_EQ(s->slots[1]->item, 0);
  EXPECT_EQ(s->skills[0]->slotIndex, 1);
  EXPECT_EQ(s->skills[1]->slotIndex, 0);

  // Its own item again: nothing changes. Then a free skill replaces it.
  Frames(10);
  Pad(kDecide);
  Pad(kDecide);
  EXPECT_EQ(Slot(0), 3);
  EXPECT_EQ(Slot(1), 0);
  Frames(10);
  Pad(kDecide);
  for (int i = 0; i < 4; ++i) Pad(kDown);  // entry 1 → 13
  ASSERT_EQ(s->selectedSkill, s->skills[13]);
  Pad(kDecide);
  EXPECT_EQ(Slot(0), 39);
  EXPECT_EQ(s->skills[13]->itemState, kEquipped);
  EXPECT_EQ(s->skills[1]->itemState, kFree);
  EXPECT_EQ(s->skills[1]->slotIndex, -1);

  // A locked entry is refused; the list stays.
  Frames(10);
  Pad(kDecide);
  for (int i = 0; i < 3; ++i) Pad(kDown);  // 13 → 22
  ASSERT_EQ(s->selectedSkill, s->skills[22]);
  world_.TakeSystemSounds();
  Pad(kDecide);
  EXPECT_EQ(s->state, EquipmentScreen::kSkillList);
  EXPECT_EQ(world_.TakeSystemSounds(), std::vector<int>{5});
  Pad(kCancel);
  EXPECT_EQ(s->state, EquipmentScreen::kOnSlots);

  // Left from tab 0 goes to tab 9 and set 9.
  Frames(10);
  Pad(kDown);
  ASSERT_EQ(s->selectedTab, s->tabs[0]);
  Pad(kLeft);
  EXPECT_EQ(PilotSkills[0].currentList, 9);
  EXPECT_TRUE(s->tabs[9]->current);
  EXPECT_FALSE(s->tabs[0]->current);
  EXPECT_EQ(s->slots[0]->item, 0);  // set 9 is empty (record 0)
}

// Development: answering yes makes the chosen entry the only one under
// development; the former target is developable again; no changes nothing.
// Closing rewrites the dive point with the new set.
TEST_F(EquipmentScreenTest, PicksTheDevelopedItemAndRewritesTheDivePoint) {
  ASSERT_EQ(AdvSaveGame(997, 0), 1);
  g_GameState->pendingLoadout = 3 * 21;
  EquipmentScreen* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->skills[21]->itemState, kDeveloping);
  Pad(kDecide);
  for (int i = 0; i < 6; ++i) Pad(kDown);  // entry 0 → 18
  Pad(kRight);
  Pad(kRight);  // 20
  ASSERT_EQ(s->selectedSkill, s->skills[20]);
  Pad(kDecide);
  ASSERT_EQ(s->state, EquipmentScreen::kSkillAsk);
  Answer(kCancel);
  EXPECT_EQ(s->state, EquipmentScreen::kSkillList);
  EXPECT_EQ(g_GameState->pendingLoadout, 63);
  EXPECT_EQ(s->skills[20]->itemState, kDevelopable);
  Frames(10);
  Pad(kDecide);
  Answer(kDecide);
  EXPECT_EQ(g_GameState->pendingLoadout, 60);
  EXPECT_EQ(s->skills[20]->itemState, kDeveloping);
  EXPECT_EQ(s->skills[21]->itemState, kDevelopable);

  // The weapon list of slot 12: weapon 3 from a stored entry naming no panel.
  g_GameState->pendingLoadout = 4;
  Pad(kCancel);
  Frames(10);
  Pad(kDown);  // slot 0 → tab 0
  Pad(kDown);  // tab → slot 12
  ASSERT_EQ(s->selectedSlot, s->slots[12]);
  Pad(kDecide);
  ASSERT_EQ(s->state, EquipmentScreen::kWeaponList);
  for (int i = 0; i < 3; ++i) Pad(kRight);  // 0 → 1 → 2 → 0: the row wraps
  ASSERT_EQ(s->selectedWeapon, s->weapons[0]);
  Pad(kDown);  // 3
  ASSERT_EQ(s->selectedWeapon, s->weapons[3]);
  Pad(kDecide);
  Answer(kDecide);
  EXPECT_EQ(g_GameState->pendingLoadout, kWeaponRow + 3);
  EXPECT_EQ(s->weapons[3]->itemState, kDeveloping);
  EXPECT_EQ(s->skills[20]->itemState, kDeveloping);  // untouched by the stray entry

  // Slot 0 takes entry 18 (the list's cursor kept 20; right wraps the row),
  // back out, close: slot 997 holds the new set.
  Pad(kCancel);
  Frames(10);
  Pad(kUp);  // slot 12 → tab 0
  Pad(kUp);  // tab → slot 0
  ASSERT_EQ(s->selectedSlot, s->slots[0]);
  Pad(kDecide);
  Pad(kRight);
  ASSERT_EQ(s->selectedSkill, s->skills[18]);
  Pad(kDecide);
  ASSERT_EQ(Slot(0), 54);
  Frames(10);
  Pad(kCancel);
  ASSERT_TRUE(FramesUntil([] { return ActiveEquipment == nullptr; }, 5));
  Frames(20);
  auto contents = std::make_unique<SaveContents>();
  ASSERT_TRUE(SaveFile::Read(997, kSaveFull, *contents));
  EXPECT_EQ(contents->skills[0].equip[0][0], 54);
  EXPECT_EQ(contents->skills[0].equip[0][1], 3);
  EXPECT_EQ(contents->skills[0].equip[0][12], kWeaponRow);
}

// Without the texts file and the dive point the screen still runs; both are
// reported.
TEST(EquipmentScreenBare, MissingFilesAreReported) {
  testsupport::ScreenWorld world;
  ASSERT_TRUE(world.ok);
  plat::debugcapture::Take();
  PilotSkills[0] = PilotSkillBlock{};
  AdvAddObject(NewEquipmentScreen(), nullptr);
  for (int i = 0; i < 5; ++i) world.Frame();
  ASSERT_NE(ActiveEquipment, nullptr);
  auto* s = static_cast<EquipmentScreen*>(ActiveEquipment);
  EXPECT_EQ(s->state, EquipmentScreen::kOnSlots);
  ActiveEquipment->Kill();
  for (int i = 0; i < 3; ++i) world.Frame();
  EXPECT_EQ(ActiveEquipment, nullptr);
  const std::string log = plat::debugcapture::Take();
  EXPECT_NE(log.find("Equipment.ani"), std::string::npos) << log;
  EXPECT_NE(log.find("EquipmentInfo.dat"), std::string::npos) << log;
  EXPECT_NE(log.find("dive point"), std::string::npos) << log;
}

}  // namespace

// The skill editors: record editor, phase list, phase and frame editors and
// the detail dialogs, driven by control ids.
#include <cstring>

#include "battle/effect/effect.h"
#include "tests/editor/editor_env.h"

namespace {

using fixtures::MakeWaz;
using fixtures::WazFrame;
using fixtures::WazPhase;
using fixtures::WazRecord;

// Record 0: five phases of one frame each, steps 0-4 naming phases 0-4, loop
// 0 from step 1 to step 3 twice. Record 1: a plain one.
std::vector<WazRecord> Records() {
  WazRecord a("first");
  a.Order({0, 1, 2, 3, 4});
  a.phases.resize(5);
  for (auto& p : a.phases) {
    p.frames.resize(1);
    p.frames[0].Wait(2, 2);
  }
  // Bytes 94 to 96 are loop 0: the step it sits on, the step it goes back to and its count, shown
  // by the editor as "01→03  002". Further loops follow three bytes apart.
  a.Put8(94, 3);
  a.Put8(95, 1);
  a.Put8(96, 2);
  for (size_t l = 1; l < 4; ++l) {
    // 99 marks an empty entry, so loops 1 to 3 show as dashes. The same value fills the step order
    // behind the last used step.
    a.Put8(94 + 3 * l, 99);
    a.Put8(95 + 3 * l, 99);
    a.Put8(96 + 3 * l, 0);
  }
  return {a, WazRecord("second")};
}

// Brings the editor up the way a user does: open the mech list, select mech 0 and click 1040,
// which opens the record editor (113), the phase list (162) and the phase editor (165). The tests
// type into these windows and then look at the live record or the saved file.
class EditorSkill : public EditorEnv {
 protected:
  void SetUp() override {
    EditorEnv::SetUp();
    SetKind(0, "Aoba", "Aoba");
    Write("Dat\\Waza\\Aoba.waz", MakeWaz(Records()));
    ED_MekaList_Open();
    hl::Select(Open(137), 1128, 0);
    hl::Click(Open(137), 1040);
    rec = Open(113);
    list = Open(162);
    phase = Open(165);
  }
  // Looks the record up afresh on each call, so it still finds the right one after records were
  // deleted or copied.
  WazaRecord& R(int i) { return MekaDataRows[0].waza[i]; }
  dlg::Handle rec = 0, list = 0, phase = 0;
};

TEST_F(EditorSkill, StepRowsShowTheirLoopsAndStepsShiftUp) {
  ASSERT_NE(list, 0u);
  const auto steps = hl::Rows(list, 1102);
  ASSERT_EQ(steps.size(), 32u);
  EXPECT_EQ(steps[0], "[00]  00");
  EXPECT_EQ(steps[1], "[01] |   01");
  EXPECT_EQ(steps[3], "[03] |   03");
  EXPECT_EQ(steps[4], "[04]  04");
  EXPECT_EQ(steps[5], "[05]  -----");
  EXPECT_EQ(hl::Rows(list, 1128)[0], J("[0]  01→03  002"));
  EXPECT_EQ(hl::Rows(list, 1128)[1], "[1]  -----------");

  // All 32 steps are filled so that the shift reaches the end. Removing step 0 moves old step 31,
  // which names phase 31 % 5 = 1, to step 30, and the freed last step becomes 99.
  for (int i = 0; i < 32; ++i) R(0).phaseOrder[i] = static_cast<int8_t>(i % 5);
  hl::Select(list, 1102, 0);
  ASSERT_TRUE(hl::Click(list, 1041));
  EXPECT_EQ(R(0).phaseOrder[0], 1);
  EXPECT_EQ(R(0).phaseOrder[30], 1);
  EXPECT_EQ(R(0).phaseOrder[31], 99);

  // A loop step typed past the program is held at 32.
  hl::Type(list, 1200, "40");
  ASSERT_TRUE(hl::Click(list, 1044));
  EXPECT_EQ(R(0).loops[0].slot, 32);
}

TEST_F(EditorSkill, NamesEndOnAWholeCharacterWithinTheirField) {
  // The field has 40 bytes with its terminator, so 45 letters are cut to 39. The wide text takes
  // two bytes a character: 39 bytes would split the twentieth, so the name stops at 38.
  ASSERT_TRUE(hl::Type(rec, 1492, std::string(45, 'a')));
  EXPECT_EQ(std::strlen(R(0).name), 39u);
  std::string wide;
  for (int i = 0; i < 20; ++i) wide += J("あ");
  ASSERT_TRUE(hl::Type(rec, 1492, wide));
  EXPECT_EQ(std::strlen(R(0).name), 38u) << "19 whole characters";
  EXPECT_EQ(hl::Rows(rec, 1862)[0].substr(0, 6), "  0 : ");
}

TEST_F(EditorSkill, RememberedRecordIsADeepCopy) {
  hl::Select(rec, 1862, 0);
  ASSERT_TRUE(hl::Click(rec, 1860));
  EXPECT_TRUE(dlg::IsEnabled(rec, 1861));
  // The remembered record goes away before it is copied.
  hl::Select(rec, 1862, 0);
  // Deleting the source leaves one record and frees row 0 for "second". A copy that shared the
  // phase or frame arrays with the deleted record could not give back phase 4 and its wait of 2
  // below.
  ASSERT_TRUE(hl::Click(rec, 1042));
  ASSERT_EQ(MekaDataRows[0].wazaCount, 1);
  hl::Select(rec, 1862, 0);
  ASSERT_TRUE(hl::Click(rec, 1861));
  ASSERT_EQ(R(0).phaseCount, 5);
  EXPECT_STREQ(R(0).name, "first");
  EXPECT_EQ(R(0).phases[4].frameCount, 1);
  EXPECT_EQ(R(0).phases[4].frames[0].waitMin, 2);
}

TEST_F(EditorSkill, SaveWritesTheListAndAFailedSaveIsShownAndKeepsTheFile) {
  hl::Type(rec, 1497, "77");
  ASSERT_TRUE(hl::Click(rec, 1512));
  std::vector<WazRecord> expected = Records();
  // Control 1497 edits the 16-bit value at offset 44 of the record, so the expected file differs
  // from the original there and nowhere else.
  expected[0].Put16(44, 77);
  EXPECT_EQ(Read("Dat\\Waza\\Aoba.waz"), MakeWaz(expected));

  hl::Type(rec, 1497, "78");
  // The failure has to be armed and the message box answered before the click, because saving runs
  // inside it. The live record now holds 78, but the file must still match the expected bytes with
  // 77. Passing -1 afterwards turns the failure off.
  plat::fs::InjectWriteFailureAfter(10);
  hl::AnswerMessageBox(plat::win::mb::IdOk);
  ASSERT_TRUE(hl::Click(rec, 1512));
  plat::fs::InjectWriteFailureAfter(-1);
  EXPECT_EQ(hl::MessageBoxes().size(), 1u);
  EXPECT_EQ(Read("Dat\\Waza\\Aoba.waz"), MakeWaz(expected));

  // The new-record row saves first; when that fails it adds nothing.
  plat::fs::InjectWriteFailureAfter(10);
  hl::AnswerMessageBox(plat::win::mb::IdOk);
  // Records 0 and 1 fill the first two rows, so row 2 is the one that adds a record.
  ASSERT_TRUE(hl::DoubleClick(rec, 1862, 2));
  plat::fs::InjectWriteFailureAfter(-1);
  EXPECT_EQ(MekaDataRows[0].wazaCount, 2);
}

TEST_F(EditorSkill, PhaseFieldsWriteTheLivePhase) {
  hl::Select(list, 1103, 2);
  EXPECT_EQ(ed::S().phase, 2);
  ASSERT_TRUE(hl::Type(phase, 1017, "4"));
  EXPECT_EQ(R(0).phases[2].nextSlot[WS_PHASE_END], 4);
  // The value is held at the field's lower bound of -9999. These edits need no OK button: each one
  // is in the record as soon as the control changes.
  ASSERT_TRUE(hl::Type(phase, 1025, "-20000"));
  EXPECT_EQ(R(0).phases[2].thresholds[0], -9999);
  ASSERT_TRUE(hl::Click(phase, 6101));
  EXPECT_EQ(R(0).phases[2].contact[1], 1);
  EXPECT_FALSE(dlg::IsEnabled(phase, 6103));
}

TEST_F(EditorSkill, FrameEditorCancelRestoresTheFrameAndItsRegistrations) {
  ed::S().mode = ed::kModeSkill;
  hl::Select(list, 1103, 1);
  // A full copy of the frame, compared byte by byte after the cancel, so a change left behind in
  // any field shows.
  WazaPhaseFrame before = R(0).phases[1].frames[0];
  const int seBefore = SE_GetRow(5)->count;
  // The handler runs while the modal dialog is open, inside the double click below, so it is set
  // first. For the nested zone dialog the handler sets another one in the same way before it
  // clicks 1601.
  hl::OnModal([](dlg::Handle h) {
    EXPECT_EQ(dlg::ListSelection(h, 1300), 1) << "action 0";
    hl::Select(h, 1300, 8);  // action 7
    hl::Select(h, 1052, 6);  // sound effect 5
    ASSERT_TRUE(hl::Click(h, 6608));  // "上段1-2"
    hl::OnModal([](dlg::Handle z) {
      hl::Click(z, 1586);
      hl::Type(z, 1710, "9");
      hl::Close(z);
    });
    hl::Click(h, 1601);
    // Closing without OK has to undo the action, the sound effect, the box button and also the
    // zone edit, although the zone dialog itself was already closed. The sound effect's count must
    // return as well, or each cancelled visit would leave one user too many.
    hl::Close(h);
  });
  ASSERT_TRUE(hl::DoubleClick(phase, 1300, 0));
  EXPECT_EQ(std::memcmp(&R(0).phases[1].frames[0], &before, sizeof before), 0);
  EXPECT_EQ(SE_GetRow(5)->count, seBefore);

  hl::OnModal([](dlg::Handle h) {
    hl::Click(h, 6608);
    hl::Click(h, dlg::IdOk);
  });
  ASSERT_TRUE(hl::DoubleClick(phase, 1300, 0));
  // Button 6608 stands for bit 12 of the attack box mask, and OK keeps it.
  EXPECT_EQ(R(0).phases[1].frames[0].attackBoxes, 0x1000u);
}

TEST_F(EditorSkill, BoxSelectionAndFireDialogs) {
  WazaPhase& p = R(0).phases[0];
  // Dialog 176 of lock position 1, then 177 on its boxes.
  hl::OnModal([](dlg::Handle t) {
    hl::OnModal([](dlg::Handle b) {
      ASSERT_TRUE(hl::Click(b, 5902));  // several
      EXPECT_FALSE(dlg::IsEnabled(b, 5600 + 16)) << "a 16-bit mask has no box 16";
      ASSERT_TRUE(hl::Click(b, 5601));
      ASSERT_TRUE(hl::Click(b, 5903));  // one: cleared
      // The first click sets box 5 and the second clears it again, so the mask ends at 0 while the
      // mode chosen with 5903 stays at 3.
      ASSERT_TRUE(hl::Click(b, 5605));
      ASSERT_TRUE(hl::Click(b, 5605));
      hl::Click(b, dlg::IdOk);
    });
    hl::Type(t, 1790, "77");
    EXPECT_TRUE(hl::Click(t, 1042));
    // Unlike the frame editor, this dialog keeps its edits when closed: depth1 is 77 afterwards.
    hl::Close(t);
  });
  ASSERT_TRUE(hl::Click(phase, 5700));
  EXPECT_EQ(p.lock[0].boxMode, 3);
  EXPECT_EQ(p.lock[0].boxMask, 0);
  EXPECT_EQ(p.lock[0].depth1, 77);

  // "詳細情報" follows the fire type.
  int opened = 0;
  // The lambdas write to the local variable by reference, which holds because they run inside the
  // click on 5709, before the test goes on. The detail dialog is opened twice in one visit, first
  // for the laser (template 179) and then for the bullet (174).
  hl::OnModal([&](dlg::Handle f) {
    hl::Click(f, 3020);  // wavy laser
    hl::OnModal([&](dlg::Handle d) {
      opened = dlg::TemplateOf(d);
      hl::Close(d);
    });
    hl::Click(f, 1703);
    hl::Click(f, 3018);  // bullet
    hl::OnModal([&](dlg::Handle d) {
      EXPECT_EQ(dlg::TemplateOf(d), 174);
      hl::Click(d, 1046);
      hl::Close(d);
    });
    hl::Click(f, 1703);
    hl::Click(f, dlg::IdOk);
  });
  ASSERT_TRUE(hl::Click(phase, 5709));
  EXPECT_EQ(opened, 179);
  EXPECT_EQ(p.fire.direction, 13);
  hl::OnModal([](dlg::Handle f) {
    hl::OnModal([](dlg::Handle d) {
      // A second visit finds the box still checked, which shows that the detail dialog wrote it to
      // the phase and not just to its own controls.
      EXPECT_TRUE(dlg::IsChecked(d, 1046));
      hl::Close(d);
    });
    hl::Click(f, 1703);
    hl::Close(f);
  });
  ASSERT_TRUE(hl::Click(phase, 5709));
}

TEST_F(EditorSkill, RecoilLaunchSizeHoldsAtItsField) {
  hl::OnModal([](dlg::Handle d) {
    // The launch size is a signed byte, so 300 is stored as 127 and does not wrap to 44.
    hl::Type(d, 1534, "300");
    hl::Close(d);
  });
  ASSERT_TRUE(hl::Click(phase, 5707));
  EXPECT_EQ(R(0).phases[0].mechRecoil.launch, 127);
}

}  // namespace

namespace {

// The bullet table is global and outlives a test, so it is emptied here, before the base class
// takes its environment down.
class EditorBullets : public EditorEnv {
 protected:
  void TearDown() override {
    TAMA_Data_Del();
    EditorEnv::TearDown();
  }
};

TEST_F(EditorBullets, OutsideABattleTheEmptyTableIsNeverSaved) {
  const std::vector<uint8_t> file = fixtures::MakeTama({WazRecord("shot")});
  Write("Dat\\Waza\\Tama.dat", file);
  ED_TamaEditor_Open();
  const dlg::Handle rec = Open(118);
  ASSERT_NE(rec, 0u);
  EXPECT_EQ(Open(162), 0u) << "no record, no phase list";
  // Both the save button and the new-record row are refused while no table is loaded. Each shows
  // one message box, which is answered in advance, and the file keeps its bytes; writing the empty
  // table would have lost the record "shot".
  hl::AnswerMessageBox(plat::win::mb::IdOk);
  ASSERT_TRUE(hl::Click(rec, 1042));
  hl::AnswerMessageBox(plat::win::mb::IdOk);
  ASSERT_TRUE(hl::DoubleClick(rec, 1128, 0));
  EXPECT_EQ(hl::MessageBoxes().size(), 2u);
  EXPECT_EQ(Read("Dat\\Waza\\Tama.dat"), file);

  // Loaded (as a battle does), the table is edited and saved.
  ASSERT_EQ(TAMA_Data_Load(0), 1);
  // The windows opened before the load show an empty table, so the editor is opened again and its
  // new handle is used from here on.
  ED_TamaEditor_Open();
  const dlg::Handle again = Open(118);
  EXPECT_EQ(hl::Rows(again, 1128)[0], "  0 : shot");
  EXPECT_FALSE(dlg::IsEnabled(again, 1044)) << "the group radios are disabled";
  ASSERT_TRUE(hl::Type(again, 1754, "12"));
  ASSERT_TRUE(hl::Click(again, 1042));
  WazRecord saved("shot");
  saved.Put16(44, 12);
  EXPECT_EQ(Read("Dat\\Waza\\Tama.dat"), fixtures::MakeTama({saved}));
}

}  // namespace

namespace {

TEST_F(EditorBullets, FrameEditorCancelBalancesEffectRegistrations) {
  WazRecord shot("shot");
  shot.phases[0].frames[0].Wait(4, 4).Action(3);
  Write("Dat\\Waza\\Tama.dat", fixtures::MakeTama({shot}));
  ASSERT_EQ(TAMA_Data_Load(0), 1);
  // Registers one user of action 3 by hand. The dialog must move that registration to action 7
  // when the selection changes and move it back on cancel, so the counts go from 1 and 0 to 0 and
  // 1 and back. EFT_Spr_Del at the end takes back this call.
  EFT_Spr_Set(3);  // as the battle holds the type's actions
  ED_TamaEditor_Open();
  const dlg::Handle phase = Open(165);
  ASSERT_NE(phase, 0u);
  hl::OnModal([](dlg::Handle h) {
    hl::Select(h, 1300, 8);  // action 7
    EXPECT_EQ(g_EftBank.users[7], 1u);
    EXPECT_EQ(g_EftBank.users[3], 0u);
    hl::Close(h);
  });
  ASSERT_TRUE(hl::DoubleClick(phase, 1300, 0));
  EXPECT_EQ(g_EftBank.users[7], 0u);
  EXPECT_EQ(g_EftBank.users[3], 1u);
  EXPECT_EQ(g_BulletTable.records[0].phases[0].frames[0].action, 3);
  EFT_Spr_Del(3);
}

}  // namespace

// The editor's frame: the clamped reader, the action names, the mech list
// and its window roles.
#include "tests/editor/editor_env.h"

namespace {

using fixtures::MakeWaz;
using fixtures::WazRecord;

// One call of the clamped reader: the typed text, how to read it, and the value that must end up
// in the field. Two limits apply in turn, first the caller's bounds and then what the field can
// hold.
struct ReadCase {
  const char* text;
  bool signedRead;
  int64_t min, max;
  // The field's width in bytes. With fieldSigned it sets the second limit: one byte holds up to
  // 127 signed or 255 unsigned, two signed bytes up to 32767. That is why "32768" passes its own
  // maximum of 32768 and is still stored as 32767.
  int size;
  bool fieldSigned;
  int64_t stored;
};

TEST(EditorReadInt, ClampsToTheBoundsAndToTheField) {
  const ReadCase cases[] = {
      {"-", true, -9, 130, 2, true, -9},            // not a number: the minimum
      {"200", true, -9, 130, 2, true, 130},
      {"-20", true, -9, 130, 2, true, -9},
      {"99999", false, 0, 9999, 2, true, 9999},
      {"abc", true, -5, 5, 2, true, -5},
      {"-5", false, -999, 9999, 2, true, -999},     // an unsigned read with a minus sign
      {"300", true, -9999, 9999, 1, true, 127},     // a launch size (i8)
      {"300", true, -9999, 9999, 1, false, 255},    // a reaction priority (u8)
      {"32768", true, -32768, 32768, 2, true, 32767},
      {" 12 ", true, 0, 99, 1, false, 12},
      {"1x", true, 3, 99, 1, false, 3},
      {"99999999999999", true, 0, 100000, 4, true, 100000},
  };
  for (const ReadCase& c : cases) {
    // The text is streamed so that a failure names its row, since all rows share this line.
    EXPECT_EQ(ed::ParseClamped(c.text, c.signedRead, c.min, c.max, c.size, c.fieldSigned), c.stored) << c.text;
  }
}

TEST(EditorActionNames, CommentsSkipBlankLinesKeepTheirPlaceAndTheTableHolds512) {
  std::vector<std::string> names;
  // The comment line takes no index, while the blank line does: "a x" is cut at its space and
  // becomes entry 0, the blank is entry 1 and "b" entry 2. Unused entries up to 512 hold the
  // placeholder.
  ed::ParseActionNames("/c\na x\n\nb", names);
  ASSERT_EQ(names.size(), 512u);
  EXPECT_EQ(names[0], "a");
  EXPECT_EQ(names[1], ed::kActionPlaceholder);
  EXPECT_EQ(names[2], "b");
  EXPECT_EQ(names[3], ed::kActionPlaceholder);

  std::string many;
  // Names 512 to 599 have no entry and are dropped. Entry 511 must read "n511" exactly, so the
  // carriage return may not stay in the name.
  for (int i = 0; i < 600; ++i) many += "n" + std::to_string(i) + "\r\n";
  ed::ParseActionNames(many, names);
  EXPECT_EQ(names.size(), 512u);
  EXPECT_EQ(names[511], "n511");
}

class EditorFrame : public EditorEnv {
 protected:
  void SetUp() override {
    EditorEnv::SetUp();
    SetKind(0, "Aoba", J("アオバ").c_str());
    SetKind(1, "Akane", J("アカネ").c_str());
    Write("Dat\\Waza\\Aoba.waz", MakeWaz({WazRecord("a0"), WazRecord("a1")}));
    Write("Dat\\Waza\\Akane.waz", MakeWaz({WazRecord("k0")}));
  }
};

TEST_F(EditorFrame, MechListShowsTheRosterAndSkillEditsTheSelectedMech) {
  ED_MekaList_Open();
  const dlg::Handle list = Open(137);
  ASSERT_NE(list, 0u);
  int x = -1, y = -1;
  dlg::Position(list, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 505);
  const auto rows = hl::Rows(list, 1128);
  ASSERT_EQ(rows.size(), 80u);
  EXPECT_EQ(rows[0], J("  0 : アオバ"));
  EXPECT_EQ(rows[1], J("  1 : アカネ"));

  // Nothing selected: "技" edits mech 0, and the list window closes.
  dlg::ListSelect(list, 1128, -1);
  ASSERT_TRUE(hl::Click(list, 1040));
  EXPECT_FALSE(dlg::Exists(list));
  EXPECT_EQ(ed::S().mech, 0);
  EXPECT_EQ(MekaDataRows[0].wazaLoadCount, 1);
  EXPECT_EQ(MekaDataRows[0].cpuLoadCount, 1);
  EXPECT_NE(Open(113), 0u);
  EXPECT_NE(Open(162), 0u);
  EXPECT_NE(Open(165), 0u);

  // Reopening the list closes the editors and releases the mech once.
  ED_MekaList_Open();
  EXPECT_EQ(Open(113), 0u);
  EXPECT_EQ(MekaDataRows[0].wazaLoadCount, 0);
  EXPECT_EQ(MekaDataRows[0].cpuLoadCount, 0);
  EXPECT_EQ(ed::S().mech, -1);
  const dlg::Handle again = Open(137);
  EXPECT_EQ(dlg::ListSelection(again, 1128), 0);
  // Opening the list again with no mech loaded must not release a second time, or the count would
  // fall to -1.
  ED_MekaList_Open();
  EXPECT_EQ(MekaDataRows[0].wazaLoadCount, 0);
}

TEST_F(EditorFrame, WindowsClearTheirRolesWhenClosed) {
  ED_MekaList_Open();
  const dlg::Handle list = Open(137);
  EXPECT_EQ(ed::RoleWindow(ed::kRoleMechList), list);
  hl::Close(list);
  EXPECT_FALSE(dlg::Exists(list));
  EXPECT_EQ(ed::RoleWindow(ed::kRoleMechList), 0u);
  for (dlg::Handle h : ed::S().windows) EXPECT_EQ(h, 0u);
}

TEST_F(EditorFrame, PickerCancelKeepsTheCallersValue) {
  ED_MekaList_Open();
  hl::Select(Open(137), 1128, 0);
  hl::Click(Open(137), 1040);
  ed::S().pickerMode = 1;
  ed::S().pickerValue = 1;
  // The handler runs inside RunPicker, so it has to be set beforehand. It moves the selection to
  // row 0 and closes, and the value must still be 1; the double click below is what accepts row 0.
  hl::OnModal([](dlg::Handle h) {
    EXPECT_EQ(hl::Rows(h, 1128), (std::vector<std::string>{"  0 : a0", "  1 : a1"}));
    EXPECT_EQ(dlg::ListSelection(h, 1128), 1);
    hl::Select(h, 1128, 0);
    hl::Close(h);
  });
  ed::RunPicker(Open(113));
  EXPECT_EQ(ed::S().pickerValue, 1);
  hl::OnModal([](dlg::Handle h) { hl::DoubleClick(h, 1128, 0); });
  ed::RunPicker(Open(113));
  EXPECT_EQ(ed::S().pickerValue, 0);
}

}  // namespace

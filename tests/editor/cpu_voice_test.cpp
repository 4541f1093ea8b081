// The enemy CPU editor and the battle voice settings.
#include "tests/editor/editor_env.h"
#include "tests/support/cpu_files.h"

namespace {

using fixtures::CpuBehaviorImage;
using fixtures::CpuFile;
using fixtures::CpuPatternImage;
using fixtures::CpuReactionImage;
using fixtures::CpuStepImage;
using fixtures::MakeCpu;
using fixtures::MakeVoiceList;
using fixtures::MakeWaz;
using fixtures::WazRecord;

// The program the tests start from. Its two behaviors, three patterns of 2, 1 and 0 steps and
// three reactions are relied on by index. Waza 9 is out of range on purpose: the fixture writes
// only w0 to w2, so one step and one reaction point at nothing.
CpuFile Program() {
  CpuFile f;
  CpuBehaviorImage b;
  b.Motion(2).Movement(1).Vertical(1, 0, 0).Timing(0, 50);
  b.Cond().Chance(50);
  f.behaviors = {b, CpuBehaviorImage()};
  CpuPatternImage p0;
  p0.steps = {CpuStepImage(), CpuStepImage()};
  p0.steps[0].Waza(1);
  p0.steps[1].Waza(9);
  CpuPatternImage p1, p2;
  p1.steps = {CpuStepImage()};
  f.patterns = {p0, p1, p2};
  f.reactions = {CpuReactionImage().Type(2, 1), CpuReactionImage().Type(2, 9), CpuReactionImage().Type(3, 0)};
  return f;
}

// Opens the editor on one mech and leaves its CPU dialog in head. Tests drive dialogs by control
// number, then compare either the data in memory through C() or the bytes on disk.
class EditorCpu : public EditorEnv {
 protected:
  // The mech's files go to disk before the dialogs open. The two .keep files only make the voice
  // folders exist.
  void SetUp() override {
    EditorEnv::SetUp();
    SetKind(0, "Aoba", "Aoba");
    Write("Dat\\Waza\\Aoba.waz", MakeWaz({WazRecord("w0"), WazRecord("w1"), WazRecord("w2")}));
    Write("Dat\\Cpu\\Aoba.cpu", MakeCpu(Program()));
    folder_.WriteHostFile("Dat/BatVoice/.keep", "");
    folder_.WriteHostFile("Se/Voice/.keep", "");
    ED_MekaList_Open();
    hl::Select(Open(137), 1128, 0);
    hl::Click(Open(137), 1041);
    head = Open(138);
  }
  // Dereferences the loaded program of row 0, so it needs the mech opened in SetUp. Edits show
  // here before any save.
  CpuData& C() { return *MekaDataRows[0].cpu; }
  dlg::Handle head = 0;
};

TEST_F(EditorCpu, HeadFieldsClampAndSaveWritesTheProgram) {
  ASSERT_NE(head, 0u);
  hl::Type(head, 1201, "200");
  EXPECT_EQ(C().values[0], 130);
  hl::Type(head, 1201, "-20");
  EXPECT_EQ(C().values[0], -9);
  ASSERT_TRUE(hl::Click(head, 1040));
  CpuFile expected = Program();
  // Only value 0 differs from the starting program, so comparing whole files also shows that
  // saving leaves everything else unchanged.
  expected.Value(0, -9);
  EXPECT_EQ(Read("Dat\\Cpu\\Aoba.cpu"), MakeCpu(expected));
}

TEST_F(EditorCpu, MovementRowsAndTheItemEditor) {
  ASSERT_TRUE(hl::Click(head, 1043));
  const dlg::Handle list = Open(183);
  ASSERT_NE(list, 0u);
  EXPECT_EQ(hl::Rows(list, 1868)[0], J("[00] 050%｜050f｜Ｄ｜目標｜－｜－－｜－－｜Ｊ"));
  const dlg::Handle item = Open(182);
  ASSERT_NE(item, 0u);
  // The item editor follows the list selection: the typed duration must land in behavior 1, not 0.
  hl::Select(list, 1868, 1);
  hl::Type(item, 1876, "77");
  EXPECT_EQ(C().behaviors[1].duration, 77);
  // A new entry is appended and edited.
  ASSERT_TRUE(hl::DoubleClick(list, 1868, 2));
  // Row 2 lies just past the two existing behaviors, so the double click on it raises the count
  // from 2 to 3.
  EXPECT_EQ(C().behaviorCount, 3);
  hl::Type(Open(182), 1876, "5");
  EXPECT_EQ(C().behaviors[2].duration, 5);
}

TEST_F(EditorCpu, CombosCopyTheirStepsAndNameTheirWaza) {
  ASSERT_TRUE(hl::Click(head, 1044));
  const dlg::Handle list = Open(184);
  ASSERT_NE(list, 0u);
  const auto steps = hl::Rows(list, 1245);
  // Pattern 0 has two steps; the list shows one row more.
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_NE(steps[0].find("w1"), std::string::npos);
  EXPECT_EQ(steps[1], "[01]  -------------------") << "waza 9 of 3";
  // Copies pattern 0 and pastes it over the empty pattern 2.
  hl::Select(list, 1129, 0);
  ASSERT_TRUE(hl::Click(list, 1887));
  hl::Select(list, 1129, 2);
  ASSERT_TRUE(hl::Click(list, 1888));
  ASSERT_EQ(C().patterns[2].stepCount, 2);
  // The paste must own its steps. With a shared array, changing the source's waza from 1 to 2
  // would change the copy too.
  EXPECT_NE(C().patterns[2].steps, C().patterns[0].steps);
  C().patterns[0].steps[0].waza = 2;
  EXPECT_EQ(C().patterns[2].steps[0].waza, 1);

  // Without patterns the step list asks for one.
  CPU_Pattern_Del(&C(), -1);
  hl::Click(head, 1044);
  EXPECT_EQ(hl::Rows(Open(184), 1245), std::vector<std::string>{J("まずコンボを登録すれ。")});
  EXPECT_EQ(Open(185), 0u);
}

TEST_F(EditorCpu, CountersNameTheirActionAndChooseOnlyMovesOrWaza) {
  ASSERT_TRUE(hl::Click(head, 1045));
  const dlg::Handle list = Open(188);
  dlg::Handle item = Open(141);
  ASSERT_NE(item, 0u);
  EXPECT_EQ(dlg::GetText(item, 1925), "w1");
  hl::Select(list, 1942, 1);
  EXPECT_EQ(dlg::GetText(item, 1925), "-------") << "waza 9 of 3";
  hl::Select(list, 1942, 2);
  EXPECT_FALSE(dlg::IsEnabled(item, 1926)) << "type 3 has nothing to choose";
  hl::Select(list, 1942, 0);
  // The handler is set before the click because the modal picker runs inside it; picking row 2
  // turns number 1 into 2.
  hl::OnModal([](dlg::Handle p) { hl::DoubleClick(p, 1128, 2); });
  ASSERT_TRUE(hl::Click(item, 1926));
  EXPECT_EQ(C().reactions[0].number, 2);
  EXPECT_EQ(dlg::GetText(item, 1925), "w2");
  // Priority is capped at 255, so 300 does not wrap to 44.
  hl::Type(item, 1927, "300");
  EXPECT_EQ(C().reactions[0].priority, 255);
}

TEST_F(EditorCpu, VoiceListRowsPicksAndSaves) {
  Write("Dat\\BatVoice\\Aoba.dat", MakeVoiceList({{{0, 0}, "atk.wav"}}));
  ASSERT_TRUE(hl::Click(head, 1042));
  const dlg::Handle v = Open(166);
  ASSERT_NE(v, 0u);
  const auto rows = hl::Rows(v, 1515);
  ASSERT_EQ(rows.size(), 48u);
  EXPECT_EQ(rows[0], J("      攻撃(1) : atk.wav"));
  EXPECT_EQ(rows[5], J("      回避(2) : ------"));

  const std::string voices = folder_.path() + "/Se/Voice/";
  hl::AnswerFile(voices + "a.wav");
  // Row 5 is the second name of the second group, after four rows of the first; the save below
  // therefore expects it at {1, 1}.
  hl::Select(v, 1515, 5);
  ASSERT_TRUE(hl::DoubleClick(v, 1515, 5));
  EXPECT_EQ(hl::FileRequests().back().folder, folder_.path() + "/Se/Voice");
  EXPECT_EQ(hl::Rows(v, 1515)[5], J("      回避(2) : a.wav"));
  // Names too long or from elsewhere are refused.
  hl::AnswerFile(voices + std::string(28, 'b') + ".wav");
  // The refused name is 28 letters plus ".wav", 32 characters, as long as a whole name slot (1536
  // bytes / 48 names).
  hl::AnswerMessageBox(plat::win::mb::IdOk);
  hl::DoubleClick(v, 1515, 6);
  hl::AnswerFile(folder_.path() + "/elsewhere.wav");
  hl::AnswerMessageBox(plat::win::mb::IdOk);
  hl::DoubleClick(v, 1515, 6);
  EXPECT_EQ(hl::Rows(v, 1515)[6], J("      回避(3) : ------"));

  // A failed write is shown; the file stays whole and the window open.
  const auto before = Read("Dat\\BatVoice\\Aoba.dat");
  // The write breaks off after 10 bytes; passing -1 afterwards lifts the failure so that the
  // second OK can succeed.
  plat::fs::InjectWriteFailureAfter(10);
  hl::AnswerMessageBox(plat::win::mb::IdOk);
  ASSERT_TRUE(hl::Click(v, dlg::IdOk));
  plat::fs::InjectWriteFailureAfter(-1);
  EXPECT_EQ(Read("Dat\\BatVoice\\Aoba.dat"), before);
  EXPECT_TRUE(dlg::Exists(v));
  ASSERT_TRUE(hl::Click(v, dlg::IdOk));
  EXPECT_FALSE(dlg::Exists(v));
  EXPECT_EQ(Read("Dat\\BatVoice\\Aoba.dat"), MakeVoiceList({{{0, 0}, "atk.wav"}, {{1, 1}, "a.wav"}}));
}

// Bytes after the 48 names are kept on save; a file holding more after them
// than the editor keeps is listed but never written over.
TEST_F(EditorCpu, BytesAfterTheVoiceNamesAreKeptOrTheListIsNotSaved) {
  struct Case {
    size_t extra;
    // The last two cases sit on either side of the limit: exactly kVoiceTailKept extra bytes still
    // save, one more does not.
    bool saved;
  } cases[] = {{10, true}, {kVoiceTailKept, true}, {kVoiceTailKept + 1, false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> file = MakeVoiceList({{{0, 0}, "atk.wav"}});
    // Varying bytes (1, 8, 15, ...) make a shifted or zeroed tail show up in the comparison.
    for (size_t i = 0; i < c.extra; ++i) file.push_back(static_cast<uint8_t>(i * 7 + 1));
    Write("Dat\\BatVoice\\Aoba.dat", file);
    ASSERT_TRUE(hl::Click(head, 1042));
    const dlg::Handle v = Open(166);
    ASSERT_NE(v, 0u);
    EXPECT_EQ(hl::Rows(v, 1515)[0], J("      攻撃(1) : atk.wav")) << c.extra;
    ASSERT_TRUE(hl::Click(v, 1040));  // the selected first row made empty
    const size_t boxes = hl::MessageBoxes().size();
    if (!c.saved) hl::AnswerMessageBox(plat::win::mb::IdOk);
    ASSERT_TRUE(hl::Click(v, dlg::IdOk));
    EXPECT_EQ(hl::MessageBoxes().size(), boxes + (c.saved ? 0 : 1)) << c.extra;
    std::vector<uint8_t> want = file;
    // Emptying the first row clears just its 32-byte slot; the other slots and the tail stay as
    // written. An unsaved file must match the original entirely.
    if (c.saved) std::fill(want.begin(), want.begin() + 32, uint8_t{0});
    EXPECT_EQ(Read("Dat\\BatVoice\\Aoba.dat"), want) << c.extra;
    EXPECT_EQ(dlg::Exists(v), !c.saved) << c.extra;
    // A refused save leaves the window open, so it is cancelled before the next case opens its
    // own.
    if (dlg::Exists(v)) hl::Click(v, dlg::IdCancel);
  }
}

TEST_F(EditorCpu, AnUnreadableVoiceListIsReplacedOnlyOnYes) {
  Write("Dat\\BatVoice\\Aoba.dat", std::vector<uint8_t>(100, 1));
  hl::Click(head, 1042);
  // Queued only now, since opening the short file shows no box; the question comes with OK. After
  // No the window stays open, and the second OK uses it again.
  hl::AnswerMessageBox(plat::win::mb::IdNo);
  ASSERT_TRUE(hl::Click(Open(166), dlg::IdOk));
  EXPECT_EQ(Read("Dat\\BatVoice\\Aoba.dat").size(), 100u);
  hl::AnswerMessageBox(plat::win::mb::IdYes);
  ASSERT_TRUE(hl::Click(Open(166), dlg::IdOk));
  // A full list is 48 names of 32 bytes, 1536 in all, replacing the 100 bytes.
  EXPECT_EQ(Read("Dat\\BatVoice\\Aoba.dat").size(), 1536u);
}

}  // namespace

// Skill records and ".waz" files: stored images, defaults, the list
// operations, counted loading and the faults of bad or unwritable files.
#include <cstring>
#include <string>
#include <vector>

#include "battle/skill/waza_internal.h"
#include "battle/skill/waza_text.h"
#include "tests/battle/battle_env.h"

namespace {

using fixtures::MakeWaz;
using fixtures::WazFrame;
using fixtures::WazPhase;
using fixtures::WazRecord;

class WazaFile : public BattleEnv {
 protected:
  void SetUp() override {
    BattleEnv::SetUp();
    SetKind(3, "Kind3", "Third");
  }
  const MekaData& D() const { return MekaDataRows[3]; }
};

// A list with every kind of content: two records, several phases and frames,
// reserved bytes that are not zero, and a record without phases.
std::vector<WazRecord> RichList() {
  WazRecord a("strike");
  a.Put8(50, 0xA5);  // reserved
  a.Order({0, 1, 0});
  a.phases.resize(2);
  a.phases[0].Put8(9, 0x5A);
  a.phases[0].Put16(154, 1234);
  a.phases[0].Put16(240, 2);
  a.phases[0].frames.resize(3);
  a.phases[0].frames[1].Wait(4, 9).Action(17, 20);
  a.phases[0].frames[2].Put8(47, 0xEE);
  a.phases[1].frames.clear();
  WazRecord none("empty");
  none.phases.clear();
  return {a, none};
}

TEST_F(WazaFile, RoundTripIsByteForByte) {
  const std::vector<uint8_t> file = MakeWaz(RichList());
  Write("Dat\\Waza\\Kind3.waz", file);
  ASSERT_EQ(WAZA_Meka_Load(3), 1);
  ASSERT_EQ(D().wazaCount, 2);
  EXPECT_STREQ(D().waza[0].name, "strike");
  EXPECT_EQ(D().waza[0].phaseCount, 2);
  EXPECT_EQ(D().waza[0].phases[0].hit.power, 1234);
  EXPECT_EQ(D().waza[0].phases[0].frames[1].dashAction, 20);
  EXPECT_EQ(D().waza[0].phases[1].frameCount, 0);
  EXPECT_EQ(D().waza[1].phaseCount, 0);
  // Saved back unchanged, the file is the same bytes.
  ASSERT_EQ(WAZA_File_Save(3), 1);
  EXPECT_EQ(Read("Dat\\Waza\\Kind3.waz"), file);
  EXPECT_EQ(WAZA_List_Bytes(D().waza, D().wazaCount), file);
}

TEST_F(WazaFile, DefaultsAreTheStoredDefaults) {
  WazaRecord r;
  WAZA_Record_Default(&r);
  std::vector<WazRecord> expect{WazRecord(kTextWazaNewName)};
  EXPECT_EQ(WAZA_List_Bytes(&r, 1), MakeWaz(expect));
  EXPECT_EQ(r.phases[0].frames[0].voiceProbability, 100);
  WAZA_Record_Free(&r);
}

TEST_F(WazaFile, LoadsOnceForManyHoldersAndPrintsOnFirstAndLast) {
  Write("Dat\\Waza\\Kind3.waz", MakeWaz(RichList()));
  plat::debugcapture::Take();
  EXPECT_EQ(WAZA_Meka_Load(3), 1);
  EXPECT_NE(plat::debugcapture::Take().find("LOAD"), std::string::npos);
  Write("Dat\\Waza\\Kind3.waz", MakeWaz({}));  // a second holder does not read again
  EXPECT_EQ(WAZA_Meka_Load(3), 1);
  EXPECT_EQ(D().wazaCount, 2);
  EXPECT_EQ(WAZA_Meka_Free(3), 1);
  EXPECT_EQ(D().wazaCount, 2);
  EXPECT_EQ(plat::debugcapture::Take(), "");
  EXPECT_EQ(WAZA_Meka_Free(3), 1);
  EXPECT_EQ(D().wazaCount, 0);
  EXPECT_EQ(D().waza, nullptr);
  EXPECT_NE(plat::debugcapture::Take().find("DEL"), std::string::npos);
}

// A missing or empty file still counts its holder: the matching free brings
// the count back to 0, and a further free never wraps it.
TEST_F(WazaFile, HoldersCountWhateverTheReadGave) {
  EXPECT_EQ(WAZA_Meka_Load(3), 0);  // missing: created empty
  EXPECT_EQ(D().wazaLoadCount, 1);
  EXPECT_EQ(Read("Dat\\Waza\\Kind3.waz"), (std::vector<uint8_t>{0, 0}));
  WAZA_Meka_Free(3);
  WAZA_Meka_Free(3);
  EXPECT_EQ(D().wazaLoadCount, 0);
  Write("Dat\\Waza\\Kind3.waz", MakeWaz(RichList()));
  EXPECT_EQ(WAZA_Meka_Load(3), 1);  // the kind loads again
  EXPECT_EQ(D().wazaCount, 2);
}

TEST_F(WazaFile, ACountOfZeroLoadsNothingButASpareSlotGivesOneDefault) {
  Write("Dat\\Waza\\Kind3.waz", MakeWaz({}));
  EXPECT_EQ(WAZA_File_Load(3, 0), 0);
  EXPECT_EQ(D().wazaCount, 0);
  ASSERT_EQ(WAZA_File_SaveReload(3), 1);
  ASSERT_EQ(D().wazaCount, 1);
  EXPECT_STREQ(D().waza[0].name, kTextWazaNewName);
  EXPECT_EQ(D().waza[0].phaseCount, 1);
}

// Only a missing file is created; one that exists but cannot be read (a
// folder of that name, here) is neither replaced nor read.
TEST_F(WazaFile, AnUnreadableFileIsNeverOverwritten) {
  folder_.WriteHostFile("Dat/Waza/Kind3.waz/inside", "x");
  EXPECT_EQ(WAZA_Meka_Load(3), 0);
  EXPECT_EQ(folder_.ReadHostFile("Dat/Waza/Kind3.waz/inside"), "x");
  EXPECT_NE(plat::debugcapture::Take().find("left alone"), std::string::npos);
}

// A creation cut short leaves nothing under the name (a short file there
// would read as damaged in every later run); the next load creates it whole.
TEST_F(WazaFile, AnInterruptedCreationLeavesNothingUnderTheName) {
  plat::fs::InjectWriteFailureAfter(1);
  EXPECT_EQ(WAZA_Meka_Load(3), 0);
  EXPECT_NE(plat::debugcapture::Take().find("could not be written"), std::string::npos);
  EXPECT_FALSE(plat::fs::Exists("Dat\\Waza\\Kind3.waz"));
  EXPECT_EQ(plat::fs::ListDir("Dat\\Waza"), std::vector<std::string>{".keep"}) << "no temporary file is left";
  WAZA_Meka_Free(3);
  EXPECT_EQ(WAZA_Meka_Load(3), 0);
  EXPECT_EQ(Read("Dat\\Waza\\Kind3.waz"), (std::vector<uint8_t>{0, 0}));
}

TEST_F(WazaFile, TheNameIsFoundInAnyCase) {
  Write("Dat\\Waza\\KIND3.WAZ", MakeWaz(RichList()));
  plat::fs::FlushCache();
  EXPECT_EQ(WAZA_Meka_Load(3), 1);
  EXPECT_EQ(D().wazaCount, 2);
  // Saved back under the name found, not beside it.
  ASSERT_EQ(WAZA_File_Save(3), 1);
  EXPECT_EQ(plat::fs::ListDir("Dat\\Waza"), (std::vector<std::string>{".keep", "KIND3.WAZ"}));
}

TEST_F(WazaFile, AFailedSaveKeepsTheRecordsAndTheOldFile) {
  const std::vector<uint8_t> file = MakeWaz(RichList());
  Write("Dat\\Waza\\Kind3.waz", file);
  ASSERT_EQ(WAZA_Meka_Load(3), 1);
  WAZA_Record_Ins(3, 99);
  plat::fs::InjectWriteFailureAfter(10);
  EXPECT_EQ(WAZA_File_Save(3), 0);
  EXPECT_EQ(Read("Dat\\Waza\\Kind3.waz"), file);
  plat::fs::InjectWriteFailureAfter(10);
  EXPECT_EQ(WAZA_File_SaveReload(3), 0);  // no reload over the unsaved edits
  EXPECT_EQ(D().wazaCount, 3);
  EXPECT_EQ(Read("Dat\\Waza\\Kind3.waz"), file);
  ASSERT_EQ(WAZA_File_SaveReload(3), 1);
  EXPECT_EQ(D().wazaCount, 4);
}

// One bad field is reported and neutralised; the rest of the file loads.
TEST_F(WazaFile, BadFieldsAreNeutralisedAndTheRestLoads) {
  std::vector<WazRecord> list = RichList();
  WazPhase& p = list[0].phases[0];
  p.Put16(226, 43);    // constant effect beyond the 43 handlers
  p.Put16(172, -5);    // hit effect
  p.Put16(240, -7);    // bullet type
  p.Put8(242, 3);      // shot class
  p.frames[0].Put16(4, 512);   // sprite action beyond the 512 sequences
  p.frames[0].Put16(6, 900);
  p.frames[1].Put16(18, 15);   // draw attribute above 14
  list[1].phaseCountOverride = -3;  // a negative count reads no phases
  list.push_back(WazRecord("last"));
  list.back().phases[0].frameCountOverride = -1;
  list.back().phases[0].frames.clear();
  Write("Dat\\Waza\\Kind3.waz", MakeWaz(list));
  ASSERT_EQ(WAZA_Meka_Load(3), 1);
  ASSERT_EQ(D().wazaCount, 3);
  const WazaPhase& q = D().waza[0].phases[0];
  EXPECT_EQ(q.alwaysEffect.kind, -1);
  EXPECT_EQ(q.hit.mechEffect.kind, -1);
  EXPECT_EQ(q.fire.bulletType, -1);
  EXPECT_EQ(q.fire.shotClass, 0);
  EXPECT_EQ(q.frames[0].action, -1);
  EXPECT_EQ(q.frames[0].dashAction, -1);
  EXPECT_EQ(q.frames[1].drawAttribute, 0);
  EXPECT_EQ(q.frames[1].action, 17);  // untouched
  EXPECT_EQ(q.hit.power, 1234);
  EXPECT_EQ(D().waza[1].phaseCount, 0);
  EXPECT_EQ(D().waza[2].phases[0].frameCount, 0);
  EXPECT_STREQ(D().waza[2].name, "last");
  const std::string log = plat::debugcapture::Take();
  for (const char* field : {"constant effect 43", "hit effect on mechs -5", "bullet type -7", "shot class 3",
                            "sprite action 512", "dash action 900", "draw attribute 15", "phase count -3",
                            "frame count -1"})
    EXPECT_NE(log.find(field), std::string::npos) << field;
}

TEST_F(WazaFile, TruncatedOrImpossibleListsLoadNothing) {
  const std::vector<uint8_t> whole = MakeWaz(RichList());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"cut in a frame", std::vector<uint8_t>(whole.begin(), whole.end() - 130)},
      {"cut in the count", {5}},
      {"negative count", MakeWaz(RichList(), -2)},
      {"count beyond the data", MakeWaz(RichList(), 3000)},
  };
  for (const Case& c : cases) {
    Write("Dat\\Waza\\Kind3.waz", c.bytes);
    EXPECT_EQ(WAZA_File_Load(3, 0), 0) << c.what;
    EXPECT_EQ(D().wazaCount, 0) << c.what;
    EXPECT_EQ(D().waza, nullptr) << c.what;
    EXPECT_EQ(Read("Dat\\Waza\\Kind3.waz"), c.bytes) << c.what;  // left alone
  }
}

TEST_F(WazaFile, ListOperations) {
  WAZA_Record_Ins(3, 5);  // beyond the count: appends
  WAZA_Record_Ins(3, 0);
  ASSERT_EQ(D().wazaCount, 2);
  std::strcpy(D().waza[1].name, "second");
  WAZA_Record_Ins(3, 1);
  EXPECT_STREQ(D().waza[2].name, "second");
  WazaRecord* r = &D().waza[2];
  WAZA_Phase_Ins(r, 0);
  WAZA_Phase_Ins(r, 9);
  ASSERT_EQ(r->phaseCount, 3);
  r->phases[0].hit.power = 7;
  WAZA_Entry_Ins(&r->phases[0], 0);
  r->phases[0].frames[0].action = 33;
  WAZA_Phase_Copy(r, 0, 2);
  EXPECT_EQ(r->phases[2].hit.power, 7);
  ASSERT_EQ(r->phases[2].frameCount, 2);
  EXPECT_EQ(r->phases[2].frames[0].action, 33);
  EXPECT_NE(r->phases[2].frames, r->phases[0].frames);  // a copy of its own
  WAZA_Phase_Copy(r, 1, 1);  // no operation
  WAZA_Phase_Del(r, 0);
  EXPECT_EQ(r->phaseCount, 2);
  WAZA_Entry_Del(&r->phases[1], -1);
  EXPECT_EQ(r->phases[1].frameCount, 0);
  WAZA_Record_Del(3, 0);
  WAZA_Record_Del(3, 0);
  ASSERT_EQ(D().wazaCount, 1);
  EXPECT_STREQ(D().waza[0].name, "second");
  WAZA_Record_Del(3, 0);
  EXPECT_EQ(D().wazaCount, 0);
  EXPECT_NE(D().waza, nullptr);  // an empty block
}

// Copying a record over itself keeps it whole (the copy is made first).
TEST_F(WazaFile, CopyOverItselfAndFromOutside) {
  WAZA_Record_Ins(3, 0);
  WAZA_Record_Ins(3, 1);
  D().waza[0].phases[0].hit.power = 77;
  WAZA_Record_Copy(3, &D().waza[0], 0);
  ASSERT_EQ(D().waza[0].phaseCount, 1);
  EXPECT_EQ(D().waza[0].phases[0].hit.power, 77);
  EXPECT_EQ(D().waza[0].phases[0].frameCount, 1);
  WAZA_Record_Copy(3, &D().waza[0], 1);
  EXPECT_EQ(D().waza[1].phases[0].hit.power, 77);
  EXPECT_NE(D().waza[1].phases, D().waza[0].phases);
  WazaRecord outside;
  WAZA_Record_Default(&outside);
  std::strcpy(outside.name, "outside");
  WAZA_Record_Copy(3, &outside, 1);
  WAZA_Record_Free(&outside);
  EXPECT_STREQ(D().waza[1].name, "outside");
  EXPECT_EQ(D().waza[1].phases[0].hit.power, 50);
}

}  // namespace

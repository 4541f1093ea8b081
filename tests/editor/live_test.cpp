// Edits reach the running battle: the phase engine reads the live records.
#include "editor/frame/editor.h"
#include "editor/services.h"
#include "platform/dialogs/dialogs.h"
#include "tests/battle/skill_env.h"

namespace {

namespace hl = plat::dlg::headless;
using fixtures::WazRecord;

class EditorLive : public SkillEnv {
 protected:
  void SetUp() override {
    SkillEnv::SetUp();
    hl::SetUnexpected([](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
    hl::Reset();
    ED_Init();
    ed::S() = ed::State{};
  }
  void TearDown() override {
    hl::Reset();
    ed::S() = ed::State{};
    hl::SetUnexpected(nullptr);
    SkillEnv::TearDown();
  }
  std::vector<int> Slots(TASK* t) {
    std::vector<int> slots{B(t)->slot};
    while (!Frame(t) && slots.size() < 20) slots.push_back(B(t)->slot);
    return slots;
  }
};

// Step 0 loops back once to step 31 (phase 1, three frames); off the end of
// the program the phase's "ｱﾙｺﾞﾘｽﾞﾑ終了時" slot would go on.
TEST_F(EditorLive, EditingTheRunningPhasesEndChangesItsNextPhase) {
  WazRecord r("chain");
  r.phases = {OneFramePhase(), OneFramePhase(2), OneFramePhase(), OneFramePhase()};
  r.Order({0, 2, 3});
  r.Put8(62 + 31, 1);
  r.Put8(94, 0);
  r.Put8(95, 31);
  r.Put8(96, 2);
  LoadSkills({r});
  TASK* t = Mech(0, 100, 100);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(Slots(t), (std::vector<int>{0, 31, 31, 31}));

  ASSERT_EQ(ed::ED_WazaEditor_Open(kRow), 1);
  hl::Select(hl::Find(162), 1103, 1);
  const plat::dlg::Handle phase = hl::Find(165);
  ASSERT_NE(phase, 0u);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  Frame(t);
  ASSERT_EQ(B(t)->slot, 31);
  ASSERT_TRUE(hl::Type(phase, 1017, "2"));
  EXPECT_EQ(Slots(t), (std::vector<int>{31, 31, 31, 2}));
}

}  // namespace

// Battle control, the battle commands, the waits and the script events on a
// headless battle world: the kind table, the clocks and the end delay, the
// weapon load records, mech removal by team, the camera search, items, the
// range checks of script numbers, the seven wait conditions and the script
// events as tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>
#include <numeric>
#include <string>

#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/director/director.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/window.h"
#include "tests/support/battle_harness.h"

namespace {

using testsupport::BattleHarness;

// Runs battle-control and script commands directly, without a script, on a headless battle world
// that is built afresh for each fixture test. SetUp empties the director's data, the clocks and
// the end delay and selects kind 0, the kind in which script events are tested. A test places
// mechs through Put, issues commands, then steps time with BAT_Clock_Proc or polls
// mSCR_Wait_Check, and reads the result from shared globals such as g_Director, EventDelay and
// AdvWaitMode. Refusals are seen as a growing count of recorded message boxes. Since those globals
// outlive a test, TearDown has to remove mechs and loaded records before the world itself goes.
class DirectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h_ = std::make_unique<BattleHarness>();
    ASSERT_TRUE(h_->ok());
    mSCR_Data_Clear();
    BattleView = h_->view();
    BattleKind = 0;
    BattleFrame = 0;
    mSCR_Clock_Reset();
    EventDelay = 0;
    AdvWaitMode = 1;
    DebugMode = 1;  // notices are shown (and recorded) only in the debug mode
  }
  void TearDown() override {
    for (TASK* t : MekaSlot)
      if (MekaDataBlock* m = MEKA_Block(t)) m->damageGauge = nullptr;
    mSCR_Mech_Del(-1);
    // Mechs go first, then the records they were built from. Only loaded records are freed,
    // because freeing one that is not loaded is refused with a notice.
    for (int n = 0; n < kWeaponRecords; ++n)
      if (g_Director.weapons[n].loaded) mSCR_Mech_Free(n, kSelAll);
    mSCR_Data_Clear();
    BattleView = nullptr;
    DebugMode = 0;
    BattleKind = 0;
    // The view belongs to the harness, so BattleView is cleared before the harness is destroyed.
    h_.reset();
  }
  // Tests compare this count with one taken earlier, so a refusal reads as n + 1 and silence as n.
  static size_t Notices() { return plat::win::headless::MessageBoxes().size(); }
  static std::string LastNotice() {
    const auto& b = plat::win::headless::MessageBoxes();
    return b.empty() ? std::string() : b.back().text;
  }
  // The defaults give a row 1 mech of type 2 at (400, 200); level and height are fixed at 0. The
  // result is looked up by ID afterwards, so it is null if the placement was refused and the slot
  // is empty.
  static TASK* Put(int team, int id, int row = 1, int type = 2, int x = 400, int y = 200) {
    mSCR_Mech_Put(team, id, row, 0, type, x, y, 0);
    return MEKA_GetLive(id);
  }
  // Counts used entries rather than bitmaps: an equip list is one entry here however many skills
  // it brings in.
  static int Registered(int n) {
    const WeaponRecord& r = g_Director.weapons[n];
    return static_cast<int>(std::count_if(std::begin(r.selectors), std::end(r.selectors),
                                          [](int32_t s) { return s != kWeaponFree; }));
  }
  // Sums the row's hold counts, so a load and its release can be compared as a whole: an
  // unbalanced release shows up as a different total.
  static int Holds(int row) {
    const auto& h = MekaDataRows[row].bitmapHolds;
    return std::accumulate(std::begin(h), std::end(h), 0);
  }
  std::unique_ptr<BattleHarness> h_;
};

// Battle control ----------------------------------------------------------------------------

TEST(BattleKindTest, PracticeFollowsTheKind) {
  // Indexed by kind: 1 to 4 and 8 are practice, while 0 and 5 to 7 are not.
  const int practice[9] = {0, 1, 1, 1, 1, 0, 0, 0, 1};
  for (int k = 0; k <= 8; ++k) {
    BAT_Kind_Set(k);
    EXPECT_EQ(BattleKind, k);
    EXPECT_EQ(BattlePractice, practice[k]) << "kind " << k;
  }
  // This test runs without the fixture, so it puts the shared kind back to 0 itself.
  BAT_Kind_Set(0);
}

// Two running frames bring both clocks to 2, and five stopped calls leave them there. The next
// running call is frame 3, the time the event in slot 0 was armed for.
TEST_F(DirectorTest, ClockStopFreezesBothClocksTimeEventsAndTheDelay) {
  Put(0, 0, 0, 0, 200);
  mSCR_Event_Set(0, 0, 3, 0);
  EXPECT_EQ(BAT_Clock_Proc(), 0);
  EXPECT_EQ(BAT_Clock_Proc(), 0);
  BattleClockStop = 1;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(BAT_Clock_Proc(), 0);
  EXPECT_EQ(mSCR_Clock_Get(0), 2);
  EXPECT_EQ(mSCR_Clock_Get(1), 2);
  EXPECT_EQ(mSCR_Event_Get(), -1);
  BattleClockStop = 0;
  EXPECT_EQ(BAT_Clock_Proc(), 1);  // frame 3 fires with delay 1, which runs out at once
  EXPECT_EQ(mSCR_Event_Get(), 0);

  // Ten calls would use up a delay of 5 twice over, so an unchanged delay shows that it is frozen
  // too. The stop value is 2 here, not 1.
  EventDelay = 5;
  BattleClockStop = 2;
  for (int i = 0; i < 10; ++i) BAT_Clock_Proc();
  EXPECT_EQ(EventDelay, 5);
}

TEST_F(DirectorTest, ADefeatEventEndsTheFightOnTheFifteenthFrame) {
  Put(0, 0, 0, 0, 200);
  Put(1, 1);
  ASSERT_EQ(mSCR_Event_Check(4, 1, 1), 0);  // not armed
  mSCR_Event_Set(0, 4, 1, 0);
  ASSERT_EQ(mSCR_Event_Check(4, 1, 1), 1);
  EXPECT_EQ(EventDelay, 15);
  // Starting at 1 makes the count the number of the call that ended the fight: fourteen calls
  // return 0 and the fifteenth does not. The limit of 100 turns a fight that never ends into a
  // failed check instead of a hang.
  int frames = 1;
  while (BAT_Clock_Proc() == 0 && frames < 100) ++frames;
  EXPECT_EQ(frames, 15);
}

TEST_F(DirectorTest, PendingRecoveryHoldsTheEndWhileAGaugeDrainsIt) {
  TASK* p = Put(0, 0, 0, 0, 200);
  Put(1, 1);
  MekaDataBlock* m = MEKA_Block(p);
  // The mech's own task serves as the gauge.
  m->damageGauge = p;  // a gauge drains the recovery: the end waits for it
  m->pendingRecovery = 100;
  mSCR_Event_Set(0, 4, 1, 0);
  ASSERT_EQ(mSCR_Event_Check(4, 1, 1), 1);
  // Twenty frames are more than the delay of 15, so by the end only the pending recovery is
  // holding the fight open. Once it is 0, the very next call ends it.
  for (int f = 1; f <= 20; ++f) EXPECT_EQ(BAT_Clock_Proc(), 0) << f;
  m->pendingRecovery = 0;
  EXPECT_EQ(BAT_Clock_Proc(), 1);

  // With no gauge to drain it the recovery flows in at once and the fight
  // ends when the delay runs out.
  mSCR_Event_Clear();
  // The event has to be cleared and armed again, since after one has fired further checks return
  // -1.
  mSCR_Event_Set(0, 4, 1, 0);
  m->damageGauge = nullptr;
  m->health = 1000;
  m->pendingRecovery = 500;
  ASSERT_EQ(mSCR_Event_Check(4, 1, 1), 1);
  int frames = 1;
  while (BAT_Clock_Proc() == 0 && frames < 100) ++frames;
  EXPECT_EQ(frames, 15);
  // The 500 pending points are added to the 1000 the mech had.
  EXPECT_EQ(m->health, 1500);
  EXPECT_EQ(m->pendingRecovery, 0);

  // A knocked-out mech takes none of it: what is pending is dropped.
  mSCR_Event_Clear();
  mSCR_Event_Set(0, 4, 1, 0);
  // The event is fired before the player is knocked out below. In the other order the check would
  // return -1, because checks for other mechs are refused while the player is down.
  ASSERT_EQ(mSCR_Event_Check(4, 1, 1), 1);
  m->health = 0;
  m->barsLeft = -1;
  m->pendingRecovery = 500;
  frames = 1;
  while (BAT_Clock_Proc() == 0 && frames < 100) ++frames;
  EXPECT_EQ(frames, 15);
  EXPECT_EQ(m->health, 0);
  EXPECT_EQ(m->barsLeft, -1);
  EXPECT_EQ(m->pendingRecovery, 0);
}

TEST_F(DirectorTest, TheBattleClockRunsAcrossBattlesAndEncountersCountUnlistedMechs) {
  Put(0, 0, 0, 0, 200);
  TASK* r = Put(1, 1);
  // An unlisted mech still counts as an encounter but does not get its name into the database.
  // Records are kept by mech row, and Put's default row is 1, hence mechDb[1].
  mSCR_Mech_Unlisted(1, 1);
  BAT_Begin();
  EXPECT_EQ(GameMode, GM_BATTLE);
  EXPECT_EQ(AdvWaitMode, 16u);
  EXPECT_EQ(BattleKind, 0);
  for (int i = 0; i < 10; ++i) BAT_Clock_Proc();
  BAT_Exit();
  EXPECT_EQ(GameMode, GM_NORMAL);
  EXPECT_EQ(AdvWaitMode, 1u);
  EXPECT_EQ(BattleKind, 1);
  EXPECT_EQ(PilotSkills[0].mechDb[1].encounters, 1u);
  EXPECT_EQ(PilotSkills[0].mechDb[1].named, 0);  // unlisted
  EXPECT_EQ(PilotSkills[0].mechDb[0].encounters, 0u);  // team 0 is not met

  // The same mech, now listed, is met a second time: the count goes to 2 and the name is entered.
  MEKA_Block(r)->unlisted = 0;
  BAT_Begin();
  // Clock 0 starts again with each battle while clock 1 carries on: after 10 frames and then 5
  // they read 5 and 15, and the time left on clock 1 is 9000 - 15 = 8985.
  EXPECT_EQ(mSCR_Clock_Get(0), 0);
  for (int i = 0; i < 5; ++i) BAT_Clock_Proc();
  EXPECT_EQ(mSCR_Clock_Get(0), 5);
  EXPECT_EQ(mSCR_Clock_Get(1), 15);
  EXPECT_EQ(mSCR_TimeLeft_Get(1), 9000 - 15);
  BAT_Exit();
  EXPECT_EQ(PilotSkills[0].mechDb[1].encounters, 2u);
  EXPECT_EQ(PilotSkills[0].mechDb[1].named, 1);
  mSCR_Clock_Reset();
  EXPECT_EQ(mSCR_Clock_Get(1), 0);
}

TEST_F(DirectorTest, AStatusTintsTheMechAndTogglingItAgainGivesTheFrameTint) {
  TASK* t = Put(1, 1);
  BattleBlock* b = WAZA_Block(t);
  SpriteObject* o = SPR_GetObject(t->disp->sprite);
  ASSERT_NE(o, nullptr);
  // These two fields hold the frame's own tint. The status overrides only what the sprite shows,
  // so switching it off can copy 0x40 and 12 back to the sprite.
  b->blitMode = 0x40;
  b->blend = 12;
  BAT_Status_Toggle(t, 2);
  EXPECT_EQ(b->status, 2);
  EXPECT_EQ(o->blitMode, 0x10000u);
  EXPECT_EQ(o->level, 0);
  EXPECT_EQ(o->level2, 30);
  BAT_Status_Toggle(t, 2);
  // No status is stored as a byte with all bits set; the cast makes the comparison independent of
  // the field's sign.
  EXPECT_EQ(static_cast<uint8_t>(b->status), 255);
  EXPECT_EQ(o->blitMode, 0x40u);
  EXPECT_EQ(o->level, 12);
  BAT_Status_Toggle(t, 5);
  EXPECT_EQ(o->blitMode, 512u);
  // The level for this status is checked as a range of eight values, 48 to 55, and not as one
  // fixed number.
  EXPECT_GE(o->level, 48);
  EXPECT_LE(o->level, 55);
}

// Mech data and weapons ---------------------------------------------------------------------

TEST_F(DirectorTest, MechNumberZeroLoadedTwiceOnlyLoadsWeaponsAgain) {
  // Counts are taken relative to the start, because rows may already own sprites.
  const int sprites0 = MekaDataRows[0].spriteCount, sprites1 = MekaDataRows[1].spriteCount;
  mSCR_Mech_Load(0, kSelNone, 0);
  EXPECT_EQ(MekaDataRows[0].spriteCount, sprites0 + 1);
  const size_t n = Notices();
  // For number 0 a second load is accepted silently: the sprite count stays and selector 0 is
  // registered. For number 1 below the same pair of calls brings a notice, and the selector is not
  // registered either.
  mSCR_Mech_Load(0, 0, 0);
  EXPECT_EQ(MekaDataRows[0].spriteCount, sprites0 + 1);
  EXPECT_EQ(Registered(0), 1);
  EXPECT_EQ(Notices(), n);

  mSCR_Mech_Load(1, kSelNone, 0);
  mSCR_Mech_Load(1, 0, 0);
  EXPECT_EQ(Notices(), n + 1);
  EXPECT_NE(LastNotice().find("1:Rival"), std::string::npos);
  EXPECT_EQ(MekaDataRows[1].spriteCount, sprites1 + 1);
  EXPECT_EQ(Registered(1), 0);
}

TEST_F(DirectorTest, WeaponSelectorsRegisterOnceAndUpTo128) {
  mSCR_Mech_Load(1, kSelNone, 0);
  const int holds = Holds(1);
  mSCR_Weapon_Load(1, 0);
  // Loading selector 0 again must add neither an entry nor a hold; otherwise the single release
  // later would leave bitmaps held.
  const int once = Holds(1);
  mSCR_Weapon_Load(1, 0);
  EXPECT_EQ(Registered(1), 1);
  EXPECT_EQ(Holds(1), once);
  EXPECT_GT(once, holds);
  // Selector 0 is already in, so starting from 1 fills the table exactly. The next new number then
  // finds no free entry and is refused with one notice.
  for (int w = 1; w < kWeaponSelectors; ++w) mSCR_Weapon_Load(1, w);
  EXPECT_EQ(Registered(1), kWeaponSelectors);
  const size_t n = Notices();
  mSCR_Weapon_Load(1, 500);
  EXPECT_EQ(Notices(), n + 1);
  EXPECT_EQ(Registered(1), kWeaponSelectors);
  mSCR_Weapon_Free(1, kSelAll);
  EXPECT_EQ(Registered(1), 0);
  EXPECT_EQ(Holds(1), holds);
}

TEST_F(DirectorTest, FreeingEverySelectorReleasesEquipListsAsTheyWereLoaded) {
  // Every slot of both current lists names skill 0: -3 and -2 take it 13
  // times each; releasing all gives every hold back.
  for (uint16_t& s : std::span<uint16_t>(PSB_CurrentList(&PilotSkills[1]), kEquipSlots)) s = 0;
  mSCR_Mech_Load(0, kSelNone, 0);
  const int holds = Holds(0);
  mSCR_Weapon_Load(0, kSelFirst);
  mSCR_Weapon_Load(0, kSelSecond);
  EXPECT_GT(Holds(0), holds);
  // Two entries stand for the 26 skills taken, so a release has to walk the lists again to give
  // back each hold.
  EXPECT_EQ(Registered(0), 2);
  mSCR_Weapon_Free(0, kSelAll);
  EXPECT_EQ(Registered(0), 0);
  EXPECT_EQ(Holds(0), holds);

  // Releasing a list by its own selector must balance as well as releasing everything does.
  mSCR_Weapon_Load(0, kSelFirst);
  mSCR_Weapon_Free(0, kSelFirst);
  EXPECT_EQ(Holds(0), holds);
  const size_t n = Notices();
  mSCR_Weapon_Free(0, kSelFirst);  // no longer registered
  EXPECT_EQ(Notices(), n + 1);
  EXPECT_EQ(Holds(0), holds);
}

TEST_F(DirectorTest, RemovingTeamOneLeavesTheOtherTeams) {
  Put(0, 0, 0, 0, 200);
  Put(1, 1);
  Put(1, 2, 1, 2, 500);
  Put(2, 3, 1, 2, 600);
  EXPECT_EQ(mSCR_Enemy_Count(), 3);
  // As a target, -2 means team 1 and -1 means all mechs. The enemy count covers the teams other
  // than 0, so it drops from 3 to 1 with the team 2 mech left standing.
  mSCR_Mech_Del(-2);
  EXPECT_NE(MEKA_GetLive(0), nullptr);
  EXPECT_EQ(MEKA_GetLive(1), nullptr);
  EXPECT_EQ(MEKA_GetLive(2), nullptr);
  EXPECT_NE(MEKA_GetLive(3), nullptr);
  EXPECT_EQ(g_Director.teamCount[0], 1);
  EXPECT_EQ(g_Director.teamCount[1], 0);
  EXPECT_EQ(g_Director.teamCount[2], 1);
  EXPECT_EQ(mSCR_Enemy_Count(), 1);
  mSCR_Mech_Del(-1);
  for (int id = 0; id < 4; ++id) EXPECT_EQ(MEKA_GetLive(id), nullptr);
}

TEST_F(DirectorTest, HpRateInPercentOrMinusOneForNoMech) {
  TASK* t = Put(1, 1);
  MekaDataBlock* m = MEKA_Block(t);
  m->barCount = 0;
  m->barsLeft = 0;
  m->health = 1040;
  // A bar of this mech is 2080 points. With no spare bars 1040 is half; with barCount 3 the whole
  // is four bars, 8320, and two full bars left with an empty current one make 4160, half again.
  EXPECT_EQ(mSCR_Mech_HpRate(1), 50);
  m->barCount = 3;
  m->barsLeft = 2;
  m->health = 0;
  EXPECT_EQ(mSCR_Mech_HpRate(1), 50);
  // ID 5 is a valid but empty slot, whereas -1 and 32 lie just outside the slot range; the answer
  // is the same.
  EXPECT_EQ(mSCR_Mech_HpRate(5), -1);
  EXPECT_EQ(mSCR_Mech_HpRate(-1), -1);
  EXPECT_EQ(mSCR_Mech_HpRate(32), -1);
}

TEST_F(DirectorTest, CameraSearchForAnEmptySlotLeavesTheCamera) {
  TASK* p = Put(0, 0, 0, 0, 200);
  // A second ID of -1 means the camera follows one mech, which is mode 2; two live mechs give mode
  // 3.
  Map_Scroll_Search(0, -1, 40);
  const MapViewData* v = Map_ViewData(BattleView);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->mode, 2);
  EXPECT_EQ(v->taskA, p->index);
  EXPECT_EQ(v->spreadX, 40);
  const size_t n = Notices();
  // The search is refused as a whole: the camera keeps following the player in mode 2 instead of
  // switching to a half-valid pair.
  Map_Scroll_Search(0, 3, -1);
  EXPECT_EQ(Notices(), n + 1);
  EXPECT_NE(LastNotice().find("ID:3 "), std::string::npos);
  EXPECT_EQ(v->mode, 2);
  TASK* r = Put(1, 3);
  Map_Scroll_Search(0, 3, 60);
  EXPECT_EQ(v->mode, 3);
  EXPECT_EQ(v->taskB, r->index);
  EXPECT_EQ(v->spreadY, 60);
}

TEST_F(DirectorTest, ItemsAreSkillRowsFrom193) {
  mSCR_Item_Set(35);
  // The row is the item number plus 163, so 35 gives 198. Accepted items run from 30 (row 193) to
  // 136 (row 299); 29 and 137 are the nearest numbers on either side.
  EXPECT_EQ(PilotSkills[0].progress[198].state, 5);
  const size_t n = Notices();
  mSCR_Item_Set(29);
  mSCR_Item_Set(137);  // would be row 300, past the last
  EXPECT_EQ(Notices(), n + 2);
  mSCR_Item_Set(136);
  EXPECT_EQ(PilotSkills[0].progress[299].state, 5);
}

// Script numbers out of range: each shows a notice and changes nothing.
TEST_F(DirectorTest, OutOfRangeScriptNumbersAreRefused) {
  Put(0, 0, 0, 0, 200);
  const int tasks = TASK_DATA.count[TT_MEKA];
  // Copied once before the loop, so a change made by one case also shows in the cases after it.
  const DirectorState before = g_Director;
  struct Case {
    const char* what;
    void (*call)();
  };
  // The placement cases use the free ID 5 unless the ID itself is being tested, so an occupied
  // slot cannot be what refuses them. The lambdas capture nothing, which lets them be stored as
  // plain function pointers.
  const Case cases[] = {
      {"team 4", [] { mSCR_Mech_Put(4, 5, 1, 0, 2, 300, 200, 0); }},
      {"team -1", [] { mSCR_Mech_Put(-1, 5, 1, 0, 2, 300, 200, 0); }},
      {"ID 32", [] { mSCR_Mech_Put(1, 32, 1, 0, 2, 300, 200, 0); }},
      {"row 80", [] { mSCR_Mech_Put(1, 5, 80, 0, 2, 300, 200, 0); }},
      {"slot taken", [] { mSCR_Mech_Put(1, 0, 1, 0, 2, 300, 200, 0); }},
      {"delete empty", [] { mSCR_Mech_Del(7); }},
      {"delete 32", [] { mSCR_Mech_Del(32); }},
      {"load 80", [] { mSCR_Mech_Load(80, -1, 0); }},
      {"load -1", [] { mSCR_Mech_Load(-1, -1, 0); }},
      {"free 99", [] { mSCR_Mech_Free(99, -1); }},
      {"weapons 80", [] { mSCR_Weapon_Load(80, 0); }},
      {"weapons not loaded", [] { mSCR_Weapon_Load(3, 0); }},
      {"free weapons not loaded", [] { mSCR_Weapon_Free(3, 0); }},
      {"free mech not loaded", [] { mSCR_Mech_Free(3, -1); }},
      {"position of empty", [] { mSCR_Mech_Pos(9, 1, 2, 3); }},
      {"lock on empty", [] { mSCR_Mech_Lock(0, 9); }},
      {"angle of 40", [] { mSCR_Mech_Angle(40, 10); }},
      {"database 75", [] { mSCR_MechDb_Set(75); }},
      {"stream on 32", [] { mSCR_EftStream_Attach(0, 32); }},
      {"item 10", [] { mSCR_Item_Set(10); }},
      // Numbers that would leave the battle's arithmetic.
      {"level 128", [] { mSCR_Mech_Put(1, 5, 1, 128, 2, 300, 200, 0); }},
      {"level INT_MIN", [] { mSCR_Mech_Put(1, 5, 1, INT32_MIN, 2, 300, 200, 0); }},
      {"x past the limit", [] { mSCR_Mech_Put(1, 5, 1, 0, 2, kDirPlaceLimit + 1, 200, 0); }},
      {"z INT_MIN", [] { mSCR_Mech_Put(1, 5, 1, 0, 2, 300, 200, INT32_MIN); }},
      {"position INT_MAX", [] { mSCR_Mech_Pos(0, 0, INT32_MAX, 0); }},
      {"load weapon INT_MAX", [] { mSCR_Mech_Load(3, INT32_MAX, 0); }},
      {"weapon -5", [] { mSCR_Weapon_Load(0, -5); }},
      {"free weapon INT_MAX", [] { mSCR_Weapon_Free(0, INT32_MAX); }},
      {"effect at INT_MIN", [] { mSCR_Eft_Set(0, INT32_MIN, 0, 0); }},
      {"stream at INT_MAX", [] { mSCR_EftStream_Pos(0, 0, 0, INT32_MAX); }},
      {"camera jump beyond", [] { Map_Scroll_Jump(INT32_MAX, 0); }},
      {"camera fix beyond", [] { Map_Scroll_Fix(0, INT32_MIN); }},
  };
  // The position lives in the mech's motion data, not in g_Director, so the comparison of the
  // director's state would miss a move.
  const int32_t at[3] = {MEKA_GetLive(0)->motion->ipos[0], MEKA_GetLive(0)->motion->ipos[1],
                         MEKA_GetLive(0)->motion->ipos[2]};
  for (const Case& c : cases) {
    const size_t n = Notices();
    c.call();
    EXPECT_EQ(Notices(), n + 1) << c.what;
    EXPECT_EQ(TASK_DATA.count[TT_MEKA], tasks) << c.what;
    EXPECT_EQ(std::memcmp(&before, &g_Director, sizeof before), 0) << c.what;
  }
  EXPECT_TRUE(std::equal(at, at + 3, MEKA_GetLive(0)->motion->ipos));
  // Event values the checks cannot double are refused (a debug line).
  mSCR_Event_Set(0, 1, 0, INT32_MAX);
  mSCR_Event_Set(1, 0, INT32_MIN, 0);
  EXPECT_EQ(std::memcmp(&before, &g_Director, sizeof before), 0);
}

TEST_F(DirectorTest, AFullTaskPoolRefusesThePlacement) {
  std::vector<TASK*> filler;
  while (TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0)) filler.push_back(t);
  const size_t n = Notices();
  // The slot, row and position are all valid here, so the lack of a free task is what stops the
  // placement. The team count must stay at 0 even so.
  mSCR_Mech_Put(1, 4, 1, 0, 2, 300, 200, 0);
  EXPECT_EQ(MEKA_GetLive(4), nullptr);
  EXPECT_EQ(g_Director.teamCount[1], 0);
  EXPECT_EQ(Notices(), n + 1);
  // The pool is shared, so the filler tasks are given back before teardown and later tests need
  // it.
  for (TASK* t : filler) TASK_Del(t);
}

// Waits -----------------------------------------------------------------------------------------

TEST_F(DirectorTest, TheSevenWaitConditions) {
  TASK* p = Put(0, 0, 0, 0, 200);
  TASK* r = Put(1, 1);
  TASK* object = TASK_Make(TT_MAP_ANIOBJ, TASK_GROUP_BATTLE, 0);
  ASSERT_NE(object, nullptr);
  // The animation object wait is driven through exec[0], so the task needs an execution entry
  // before the cases run.
  TASK_Exec_Make(object, 0);
  g_StageMap.specialObjects[2] = object;
  MapViewData* v = Map_ViewData(BattleView);
  ASSERT_NE(v, nullptr);

  struct Case {
    int kind;
    void (*arm)();
    // Makes the condition true.
    void (*meet)(TASK* p, TASK* r, TASK* object, MapViewData* v);
    // Makes the condition false. It runs before arm, so that the wait starts out unmet.
    void (*hold)(TASK* p, TASK* r, TASK* object, MapViewData* v);
  };
  const Case cases[] = {
      {1, [] { mSCR_Wait_MovEnd(); },
       [](TASK*, TASK*, TASK*, MapViewData*) { mSCR_Chr_Mov_Clear(1); },
       [](TASK*, TASK*, TASK*, MapViewData*) {
         ChrMovRecords[1].running = 1;
         g_Director.movesRunning = 1;
       }},
      {2, [] { mSCR_Wait_Land(1); },
       [](TASK*, TASK* r, TASK*, MapViewData*) { r->motion->ipos[2] = 0; },
       [](TASK*, TASK* r, TASK*, MapViewData*) { r->motion->ipos[2] = 40; }},
      {3, [] { mSCR_Wait_Zoom(512); },  // to scale 128, zooming in from 256
       [](TASK*, TASK*, TASK*, MapViewData* v) { v->zoomX = 128; },
       [](TASK*, TASK*, TASK*, MapViewData* v) {
         v->zoomX = 256;
         v->zoomStepX = 4;
       }},
      {4, [] { mSCR_Wait_Camera(); },
       [](TASK*, TASK*, TASK*, MapViewData*) { Map_PlaceView(BattleView, 500, 256); },
       [](TASK*, TASK*, TASK*, MapViewData*) {
         Map_PlaceView(BattleView, 400, 256);
         Map_Scroll_Fix(500, 256);
       }},
      {5, [] { mSCR_Wait_AnmObj(2); },
       [](TASK*, TASK*, TASK* o, MapViewData*) { o->exec[0]->current = 0; },
       [](TASK*, TASK*, TASK* o, MapViewData*) { o->exec[0]->current = 1; }},
      {7, [] { mSCR_Wait_Waza(1); },
       [](TASK*, TASK* r, TASK*, MapViewData*) { MEKA_Block(r)->wazaRunning = 0; },
       [](TASK*, TASK* r, TASK*, MapViewData*) { MEKA_Block(r)->wazaRunning = 1; }},
  };
  // Each wait is checked twice while unmet, to show that a check does not use it up. Meeting it
  // returns the script to mode 1 and clears the kind, after which a check with no wait set also
  // returns 0.
  for (const Case& c : cases) {
    c.hold(p, r, object, v);
    c.arm();
    EXPECT_EQ(AdvWaitMode, 0u) << c.kind;
    EXPECT_EQ(g_Director.waitKind, c.kind);
    EXPECT_EQ(mSCR_Wait_Check(), -1) << c.kind;
    EXPECT_EQ(mSCR_Wait_Check(), -1) << c.kind;
    c.meet(p, r, object, v);
    EXPECT_EQ(mSCR_Wait_Check(), 0) << c.kind;
    EXPECT_EQ(AdvWaitMode, 1u) << c.kind;
    EXPECT_EQ(g_Director.waitKind, 0) << c.kind;
    EXPECT_EQ(mSCR_Wait_Check(), 0) << c.kind;  // no wait set
  }
  // Kind 6: met n + m + 1 checks after the command.
  mSCR_Wait_Time(2, 3);
  // The count starts at 1 for the check that succeeds: 2 + 3 + 1 = 6. With both numbers 0 the
  // first check already meets the wait.
  int checks = 1;
  while (mSCR_Wait_Check() != 0 && checks < 50) ++checks;
  EXPECT_EQ(checks, 6);
  mSCR_Wait_Time(0, 0);
  EXPECT_EQ(mSCR_Wait_Check(), 0);
  EXPECT_EQ(AdvWaitMode, 1u);

  // The stage map is global and would keep pointing at a deleted task, so its entry is cleared
  // first.
  g_StageMap.specialObjects[2] = nullptr;
  TASK_Del(object);
}

// A mech removed while a wait names it (a delayed defeat, a deletion) meets
// the wait, and its move queue no longer counts as running.
TEST_F(DirectorTest, WaitsOnARemovedMechEnd) {
  Put(0, 0, 0, 0, 200);
  TASK* r = Put(1, 1);
  ChrMovRecords[1].running = 1;
  g_Director.movesRunning = 1;
  mSCR_Wait_MovEnd();
  EXPECT_EQ(mSCR_Wait_Check(), -1);
  TASK_Del(r);  // gone without the director's removal
  EXPECT_EQ(mSCR_Wait_Check(), 0);
  EXPECT_EQ(g_Director.movesRunning, 0);
  EXPECT_EQ(ChrMovRecords[1].running, 0);

  // The mech is both in the air and in the middle of a waza, so either wait starts unmet. Here
  // removal goes through mSCR_Mech_Del, unlike the direct TASK_Del above.
  for (void (*arm)(int) : {mSCR_Wait_Land, mSCR_Wait_Waza}) {
    TASK* t = Put(1, 2);
    t->motion->ipos[2] = 50;
    MEKA_Block(t)->wazaRunning = 1;
    arm(2);
    EXPECT_EQ(mSCR_Wait_Check(), -1);
    mSCR_Mech_Del(2);
    EXPECT_EQ(mSCR_Wait_Check(), 0);
    EXPECT_EQ(AdvWaitMode, 1u);
  }
}

// Script events ------------------------------------------------------------------------------

TEST_F(DirectorTest, ScriptEventsByKind) {
  TASK* p = Put(0, 0, 0, 0, 200);
  TASK* r = Put(1, 1);
  MekaDataBlock* m = MEKA_Block(r);
  struct Case {
    int kind, value1, value2;
    int checkValue;  // frames or mech ID
    int delay;
  };
  // In the kind 1 row the values are mech 1 and 50 percent. Only kind 4 carries the long delay of
  // 15.
  const Case cases[] = {{0, 300, 0, 300, 1}, {1, 1, 50, 1, 1}, {2, 1, 0, 1, 1}, {3, 1, 0, 1, 1}, {4, 1, 0, 1, 15}};
  for (const Case& c : cases) {
    // Steps of 7 test just the first and last slots, 0 and 7.
    for (int slot = 0; slot < kScriptEvents; slot += 7) {
      mSCR_Event_Clear();
      // Restores full bars on each pass, because the HP case below lowers them.
      m->barCount = 3;
      m->barsLeft = 3;
      m->health = 2080;
      mSCR_Event_Set(slot, c.kind, c.value1, c.value2);
      EXPECT_EQ(g_Director.events[slot].set, 1);
      if (c.kind == 0) {
        EXPECT_EQ(mSCR_Event_Check(0, 299, 1), 0);
      }
      if (c.kind == 1) {
        // Half of four 2080-point bars is 4160. One full bar plus 2081 is a point above that and
        // must not fire; 2080 gives exactly 4160, which does.
        m->barsLeft = 1;
        m->health = 2081;  // 4161: above half of four bars
        EXPECT_EQ(mSCR_Event_Check(1, 1, 1), 0);
        m->health = 2080;
      }
      EXPECT_EQ(mSCR_Event_Check(c.kind == 0 ? 1 : 0, c.checkValue, 1), 0) << "another kind";
      if (c.kind != 0) {
        EXPECT_EQ(mSCR_Event_Check(c.kind, 0, 1), 0) << "another mech";
      }
      // With 0 as the last argument the check only reports a match, so no slot is recorded as
      // fired until the same call is made with 1.
      EXPECT_EQ(mSCR_Event_Check(c.kind, c.checkValue, 0), 1) << "asked, not fired";
      EXPECT_EQ(mSCR_Event_Get(), -1);
      EXPECT_EQ(mSCR_Event_Check(c.kind, c.checkValue, 1), 1) << c.kind;
      EXPECT_EQ(mSCR_Event_Get(), slot);
      EXPECT_EQ(EventDelay, c.delay) << c.kind;
      // The first event to fire keeps its slot until the events are cleared.
      EXPECT_EQ(mSCR_Event_Check(c.kind, c.checkValue, 1), -1) << "one fires";
      EXPECT_EQ(mSCR_Event_Get(), slot);
    }
  }

  // Outside a scripted fight nothing is tested.
  mSCR_Event_Clear();
  mSCR_Event_Set(0, 4, 1, 0);
  BattleKind = 1;
  EXPECT_EQ(mSCR_Event_Check(4, 1, 1), 0);
  BattleKind = 0;
  // With the player down, checks for other mechs are refused; the player's own are made.
  MEKA_Block(p)->barsLeft = -1;
  // A return of -1 means the check was refused, as opposed to 0 for nothing matching. This lets
  // the player's own defeat decide the fight.
  EXPECT_EQ(mSCR_Event_Check(4, 1, 1), -1);
  mSCR_Event_Set(1, 3, 0, 0);
  EXPECT_EQ(mSCR_Event_Check(3, 0, 1), 1);
  EXPECT_EQ(mSCR_Event_Get(), 1);
  MEKA_Block(p)->barsLeft = 0;
  // A slot outside 0..7 sets nothing.
  mSCR_Event_Clear();
  const DirectorState before = g_Director;
  mSCR_Event_Set(8, 0, 1, 0);
  mSCR_Event_Set(-1, 0, 1, 0);
  EXPECT_EQ(std::memcmp(&before, &g_Director, sizeof before), 0);
}

TEST_F(DirectorTest, TimeEventsAreTestedInSlotOrderAndTimeLeftReadsTheFirst) {
  Put(0, 0, 0, 0, 200);
  // With no time event armed there is no time left to report, and -999 marks that.
  EXPECT_EQ(mSCR_TimeLeft_Get(0), -999);
  mSCR_Event_Set(0, 0, 300, 0);
  // The later slot holds the earlier time: slot 1 fires at frame 200, while the time left is read
  // from slot 0 as 300 - 200 = 100.
  mSCR_Event_Set(1, 0, 200, 0);
  int frames = 1;
  while (BAT_Clock_Proc() == 0 && frames < 400) ++frames;
  EXPECT_EQ(frames, 200);
  EXPECT_EQ(mSCR_Event_Get(), 1);
  EXPECT_EQ(mSCR_TimeLeft_Get(0), 100);
  // Reading the time left leaves the fired slot in place.
  EXPECT_EQ(mSCR_Event_Get(), 1);
}

}  // namespace

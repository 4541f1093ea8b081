// The battle HUD on a headless battle: damage gauges (the bar, the drain
// into the bar below, recovery, the chips), the combo counters' digits, the
// skill list panel's rows, the animators, and a HUD whose sheets are missing.
// The test sheets paint each region in its own pixel value, so a probe tells
// which piece of which sheet landed where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/services.h"
#include "battle_modes/director/director.h"
#include "battle_modes/hud/hud.h"
#include "battle_modes/hud/hud_text.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/window.h"
#include "tests/support/battle_harness.h"
#include "tests/support/font_files.h"
#include "tests/support/sprite_files.h"

namespace {

using testsupport::BattleHarness;
using testsupport::BattleHarnessOptions;

// "Parts.grp": every 7-row band its own value, so a bar strip of row 7k is
// 0x2000 + k; "Practice.grp": digit cells 0x3000 + cell, row bars 0x3100,
// total bars 0x3200, the rest 0x3300; "HitCnt.grp": 0x4000 + column of 20.
constexpr uint16_t kBand = 0x2000;
uint16_t Band(int row) { return static_cast<uint16_t>(kBand + row / 7); }
constexpr uint16_t kRowBar = 0x3100, kTotalBar = 0x3200;
uint16_t Cell(int strip, int digit) { return static_cast<uint16_t>(0x3000 + (strip == 2 ? 10 : 0) + digit); }

std::vector<uint8_t> PartsSheet() {
  return fixtures::MakeSheet(336, 368, [](int, int y) { return Band(y); });
}
std::vector<uint8_t> PracticeSheet() {
  return fixtures::MakeSheet(132, 52, [](int x, int y) -> uint16_t {
    if (y < 9 && x < 120) return static_cast<uint16_t>(0x3000 + x / 6);
    if (y >= 12 && y < 17 && x < 100) return kRowBar;
    if (y >= 17 && y < 22 && x < 100) return kTotalBar;
    return 0x3300;
  });
}

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(BattleHarnessOptions{}, true); }
  void Start(const BattleHarnessOptions& o, bool sheets) {
    h_ = std::make_unique<BattleHarness>(o);
    ASSERT_TRUE(h_->ok());
    plat::fakeclock::Enable(true);
    plat::fakeclock::Set(5000);
    DebugMode = 1;
    if (sheets) {
      Write("Bmp/BatParts/Parts.grp", PartsSheet());
      Write("Bmp/BatParts/Practice.grp", PracticeSheet());
      Write("Bmp/BatParts/HitCnt.grp",
            fixtures::MakeSheet(232, 192, [](int x, int) { return static_cast<uint16_t>(0x4000 + x / 20); }));
      Write("Bmp/BatParts/MekaPnl.grp", fixtures::MakeSheet(480, 384, [](int, int) { return uint16_t{0x5000}; }));
    }
    HUD_Bitmaps_Load();
    target_ = DD_CreateSurface(640, 480, 1);
    ASSERT_NE(target_, nullptr);
    SPR_SetRenderTarget(&target_);
    player_ = h_->Place(0, 0, 0, 0, 200, 200, 0, 0, 2);
    ASSERT_NE(player_, nullptr);
  }
  void TearDown() override {
    HUD_SkillPanel_Del();
    HUD_Bitmaps_Free();
    SPR_SetRenderTarget(nullptr);
    if (target_ != nullptr) DD_ReleaseSurface(target_);
    h_.reset();
    GaugeDisplaySwitch = 1;
    plat::fakeclock::Enable(false);
    DebugMode = 0;
  }
  void Write(const std::string& rel, const std::vector<uint8_t>& data) {
    h_->folder().WriteHostFile(rel, std::string(data.begin(), data.end()));
  }
  MekaDataBlock* M() { return MEKA_Block(player_); }
  // Draws one sprite object's callback into a cleared target.
  void Render(TASK* t) {
    DD_FillRect(target_, nullptr, 0);
    const SpriteObject* o = SPR_GetObject(t->disp->sprite);
    ASSERT_NE(o, nullptr);
    o->callback(t->disp->sprite);
  }
  static uint16_t Pixel(DDSurface* s, int x, int y) {
    DDSurfaceDesc d;
    if (DD_Lock(s, &d) != 0) return 0xDEAD;
    const uint16_t v = d.pixels[y * (d.pitch / 2) + x];
    DD_Unlock(s);
    return v;
  }
  // The pixel of the gauge's health bar at bar point i (gauge of team 0, slot 0).
  uint16_t Bar(int i) { return Pixel(target_, 4 + 40 + i, 436 + 17 + 2); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) h_->Frame(0);
  }
  static std::vector<TASK*> Tasks(int type) {
    std::vector<TASK*> out;
    for (int32_t i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next)
      if (TASK_DATA.rec[i]->type == type) out.push_back(TASK_DATA.rec[i]);
    return out;
  }

  std::unique_ptr<BattleHarness> h_;
  DDSurface* target_ = nullptr;
  TASK* player_ = nullptr;
};

// Damage gauges ------------------------------------------------------------------------

TEST_F(HudTest, TheBarFollowsTheDamageAndTheDrainFallsToIt) {
  M()->barsLeft = 0;
  M()->health = 1280;  // 80 of 130 points after 800 of damage
  TASK* g = DamageGauge(player_);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(M()->damageGauge, g);
  EXPECT_EQ(DamageGauge(player_), g);  // one gauge a mech
  GAUGE_Damage_Add(player_, 2080, 0, 800);
  Render(g);
  EXPECT_EQ(Bar(0), Band(7));    // health of the last bar
  EXPECT_EQ(Bar(79), Band(7));
  EXPECT_EQ(Bar(80), Band(63));  // the damage still to drain
  EXPECT_EQ(Bar(129), Band(63));
  Frames(10);  // the drain waits 10 frames
  Render(g);
  EXPECT_EQ(Bar(129), Band(63));
  Frames(1);  // then falls by pending / 8: 100 -> position 1980
  Render(g);
  EXPECT_EQ(Bar(122), Band(63));
  EXPECT_NE(Bar(123), Band(63));
  GAUGE_Delay_Set(player_, 5);  // a new hit holds it again
  Frames(5);
  Render(g);
  EXPECT_EQ(Bar(122), Band(63));
  Frames(60);
  Render(g);
  EXPECT_EQ(Bar(79), Band(7));
  EXPECT_NE(Bar(80), Band(63));  // drained down to the health, not below
  EXPECT_EQ(M()->health, 1280);
}

TEST_F(HudTest, DamageIntoTheBarBelowDrainsTheOldBarThenGoesOnFromTheTop) {
  // 200 (12 points) left of bar 1, then 500 of damage: 1780 (111 points) of bar 0.
  M()->barsLeft = 0;
  M()->health = 1780;
  TASK* g = DamageGauge(player_);
  GAUGE_Damage_Add(player_, 200, 1, 500);
  Render(g);
  EXPECT_EQ(Bar(5), Band(63));     // what is left of the old bar
  EXPECT_EQ(Bar(120), Band(70));   // and the part of this bar it takes
  EXPECT_EQ(Bar(100), Band(7));
  Frames(13);  // 10 frames' delay, then 62, 54 and 48: 36 (2 points) are left
  Render(g);
  EXPECT_EQ(Bar(1), Band(63));
  EXPECT_NE(Bar(5), Band(63));
  EXPECT_EQ(Bar(120), Band(70));
  Frames(1);  // the old bar is drained; the rest goes on from the top of bar 0
  Render(g);
  EXPECT_NE(Bar(1), Band(63));
  EXPECT_EQ(Bar(111), Band(63));
  EXPECT_EQ(Bar(129), Band(63));
  EXPECT_NE(Bar(120), Band(70));
  Frames(60);
  Render(g);
  EXPECT_EQ(Bar(110), Band(7));
  EXPECT_NE(Bar(112), Band(63));
  EXPECT_NE(Bar(112), Band(70));
}

TEST_F(HudTest, PendingRecoveryFlowsIntoHealthAndStartsTheNextBar) {
  struct Case {
    int16_t health, bars, barCount;
    int32_t recovery;
    int16_t health1, bars1;
    int32_t recovery1;
  };
  const Case cases[] = {
      {1000, 0, 2, 100, 1016, 0, 84},    // at least 16 a frame
      {1000, 0, 2, 8, 1008, 0, 0},       // never more than is pending
      {1000, 0, 2, 4000, 1128, 0, 3872}, // at most 128
      {2070, 0, 2, 400, 40, 1, 350},     // a full bar starts the next
      {2070, 2, 2, 400, 2080, 2, 350},   // every bar full: it stays full
      {0, -1, 2, 400, 0, -1, 0},         // knocked out: dropped, no revival
  };
  TASK* g = DamageGauge(player_);
  ASSERT_NE(g, nullptr);
  for (const Case& c : cases) {
    M()->health = c.health;
    M()->barsLeft = c.bars;
    M()->barCount = c.barCount;
    M()->pendingRecovery = c.recovery;
    Frames(1);
    EXPECT_EQ(M()->health, c.health1) << c.health << "+" << c.recovery;
    EXPECT_EQ(M()->barsLeft, c.bars1) << c.health << "+" << c.recovery;
    EXPECT_EQ(M()->pendingRecovery, c.recovery1) << c.health << "+" << c.recovery;
  }
}

TEST_F(HudTest, ChipsBreakOffTheBarShakeAndEnd) {
  TASK* g = DamageGauge(player_);
  ASSERT_NE(g, nullptr);
  GAUGE_Popup_Make(player_, 100, 60);
  std::vector<TASK*> chips = Tasks(TT_BATGAGE);
  ASSERT_EQ(chips.size(), 1u);
  const uint32_t serial = chips[0]->serial;
  const SpriteObject* o = SPR_GetObject(chips[0]->disp->sprite);
  EXPECT_EQ(o->src.left, 290);
  EXPECT_EQ(o->src.right, 330);
  EXPECT_EQ(o->src.top, 98);
  EXPECT_EQ(o->x, 4 + 60 + 40);
  EXPECT_EQ(o->blitMode, BM_ADD);
  for (int f = 1; f <= 16; ++f) {
    Frames(1);
    ASSERT_TRUE(chips[0]->active && chips[0]->serial == serial) << f;
    EXPECT_LE(std::abs(o->y - (436 + 17)), 3) << f;
    EXPECT_EQ(o->src.top, f <= 10 ? 98 : 105) << f;
  }
  EXPECT_EQ(o->y, 436 + 17);  // the jitter has run out
  Frames(1);
  EXPECT_TRUE(Tasks(TT_BATGAGE).empty());

  // Into the bar below: the rest of this bar and the top of the next.
  GAUGE_Popup_Make(player_, 20, -30);
  chips = Tasks(TT_BATGAGE);
  ASSERT_EQ(chips.size(), 2u);
  EXPECT_EQ(SPR_GetObject(chips[0]->disp->sprite)->src.left, 310);
  EXPECT_EQ(SPR_GetObject(chips[0]->disp->sprite)->x, 44);
  EXPECT_EQ(SPR_GetObject(chips[1]->disp->sprite)->src.left, 300);
  EXPECT_EQ(SPR_GetObject(chips[1]->disp->sprite)->x, 4 + 100 + 40);
  GAUGE_Popup_Make(player_, 50, 50);  // nothing broke off
  EXPECT_EQ(Tasks(TT_BATGAGE).size(), 2u);
}

TEST_F(HudTest, GaugesStackInTheirTeamsColumnAndFreeTheirSlot) {
  TASK* a = h_->Place(1, 1, 1, 2, 400, 200, 0, 0, 2);
  TASK* b = h_->Place(2, 1, 1, 2, 450, 200, 0, 0, 2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  TASK* ga = DamageGauge(a);
  TASK* gb = DamageGauge(b);
  Render(ga);
  EXPECT_EQ(Pixel(target_, 452 + 100, 436 + 1), Band(1));  // the frame of the first at y 436
  Render(gb);
  EXPECT_EQ(Pixel(target_, 452 + 100, 392 + 1), Band(1));  // the second at 392
  GAUGE_Del(a);
  EXPECT_EQ(MEKA_Block(a)->damageGauge, nullptr);
  TASK* again = DamageGauge(a);
  Render(again);
  EXPECT_EQ(Pixel(target_, 452 + 100, 436 + 1), Band(1));  // the freed slot is taken again
  GaugeDisplaySwitch = 0;
  GAUGE_Del(a);
  TASK* hidden = DamageGauge(a);
  ASSERT_NE(hidden, nullptr);
  Render(hidden);
  EXPECT_EQ(Pixel(target_, 452 + 100, 436 + 1), 0);  // exists, draws nothing
  GaugeDisplaySwitch = 1;
}

// Combo counters ---------------------------------------------------------------------

// The plain digit pieces shown now, by their point, with the digit of their source.
std::map<std::pair<int, int>, int> PlainDigits() {
  std::map<std::pair<int, int>, int> out;
  for (int32_t i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next) {
    TASK* t = TASK_DATA.rec[i];
    if (t->type != TT_PARTS || t->disp == nullptr) continue;
    const SpriteObject* o = SPR_GetObject(t->disp->sprite);
    if (o == nullptr || o->src.top != 0 || o->src.left >= 200) continue;
    const auto* d = static_cast<const HudSpriteData*>(t->data);
    out[{d->x, d->y}] = o->src.left / 20;
  }
  return out;
}

TEST_F(HudTest, CountersShowHitsFromTwoAndDamageInPercentOfABar) {
  TASK* hits = HUD_Counter_Make(player_, 0, 8, 180);
  TASK* damage = HUD_Counter_Make(player_, 1, 8, 280);
  ASSERT_NE(hits, nullptr);
  ASSERT_NE(damage, nullptr);
  EXPECT_EQ(M()->counters[0], hits);
  auto settle = [&] {
    Frames(1);
    plat::fakeclock::Advance(300);
    Frames(2);
  };
  M()->comboHits = 1;
  settle();
  EXPECT_TRUE(PlainDigits().empty());  // one hit shows nothing
  M()->comboHits = 9;
  settle();
  using Shown = std::map<std::pair<int, int>, int>;
  EXPECT_EQ(PlainDigits(), (Shown{{{8 + 60, 180}, 9}}));
  M()->comboHits = 12;  // the one digit is replaced by two
  settle();
  EXPECT_EQ(PlainDigits(), (Shown{{{8 + 40, 180}, 1}, {{8 + 60, 180}, 2}}));
  // Labels: one pair, at (x + 84, y + 24).
  int labels = 0;
  for (TASK* t : Tasks(TT_PARTS))
    if (SPR_GetObject(t->disp->sprite)->src.left == 200) {
      ++labels;
      EXPECT_EQ(static_cast<const HudSpriteData*>(t->data)->x, 92);
    }
  EXPECT_EQ(labels, 2);

  M()->comboHits = 0;
  M()->comboDamage = 3120;  // 150 % of a bar
  settle();
  // The hits stay up until they are cleared.
  const Shown damageShown{{{8 + 20, 280}, 1}, {{8 + 40, 280}, 5}, {{8 + 60, 280}, 0}};
  Shown both = damageShown;
  both[{8 + 40, 180}] = 1;
  both[{8 + 60, 180}] = 2;
  EXPECT_EQ(PlainDigits(), both);
  HUD_Counter_Clear(player_, 0);
  settle();
  EXPECT_EQ(PlainDigits(), damageShown);
  for (TASK* t : Tasks(TT_PARTS)) EXPECT_NE(static_cast<const HudSpriteData*>(t->data)->y, 204);  // its label too

  HUD_Counter_Del(player_, 1);
  EXPECT_EQ(M()->counters[1], nullptr);
  settle();
  EXPECT_TRUE(PlainDigits().empty());
}

TEST_F(HudTest, ADigitPopsInLargeAndSettlesAtItsSize) {
  HUD_Counter_Make(player_, 0, 8, 180);
  M()->comboHits = 3;
  Frames(1);
  std::vector<TASK*> pieces = Tasks(TT_PARTS);
  ASSERT_EQ(pieces.size(), 4u);  // digit and label, plain and glow
  const SpriteObject* digit = nullptr;
  const SpriteObject* glow = nullptr;
  for (TASK* t : pieces) {
    const SpriteObject* o = SPR_GetObject(t->disp->sprite);
    if (o->src.left == 60) (o->src.top == 0 ? digit : glow) = o;
  }
  ASSERT_NE(digit, nullptr);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(digit->scaleX, 512);
  EXPECT_EQ(digit->blitMode, BM_ALPHA);
  EXPECT_EQ(digit->offsetX, -10);  // centred on its point
  plat::fakeclock::Advance(200);
  Frames(2);
  EXPECT_EQ(digit->scaleX, 256);
  EXPECT_EQ(digit->level, 32);
  EXPECT_EQ(digit->x, 8 + 60);
  EXPECT_EQ(digit->y, 180);  // the shake has ended on the point
  EXPECT_EQ(glow->blitMode, BM_HALF);  // the glow ends in the 50% blend
  EXPECT_EQ(glow->src.top, 128);       // from the glow rows
  EXPECT_EQ(glow->src.bottom, 192);
}

// Lock-on sight ------------------------------------------------------------------------

TEST_F(HudTest, TheSightSitsOnTheTargetAndSwitchesBeyondAHundredPixels) {
  TASK* sight = HUD_LockSight_Make(player_);
  ASSERT_NE(sight, nullptr);
  EXPECT_EQ(M()->lockSight, sight);
  SpriteObject* o = SPR_GetObject(sight->disp->sprite);
  EXPECT_EQ(o->priority, 128);
  EXPECT_EQ(o->blitMode, BM_ADD);
  Frames(1);
  EXPECT_EQ(o->visible, 0);  // no target yet
  TASK* rival = h_->Place(1, 1, 1, 2, 300, 200, 0, 0, 2);  // exactly 100 pixels away
  ASSERT_NE(rival, nullptr);
  Frames(2);
  ASSERT_EQ(MEKA_FirstTarget(player_), rival);
  const SpriteObject* ro = SPR_GetObject(rival->disp->sprite);
  EXPECT_EQ(o->visible, 1);
  EXPECT_EQ(o->x, ro->x);
  EXPECT_EQ(o->y, ro->y + 16);
  EXPECT_EQ(o->z, ro->z + 48);
  EXPECT_EQ(o->stepWord[2], 116);  // near
  TASK_Motion_SetPos(rival->motion, 301, 200, 0);
  Frames(1);
  EXPECT_EQ(o->stepWord[2], 117);  // far
  TASK_Motion_SetPos(rival->motion, 250, 200, 0);
  Frames(1);
  EXPECT_EQ(o->stepWord[2], 116);
  HUD_LockSight_Del(player_);
  EXPECT_EQ(M()->lockSight, nullptr);
  EXPECT_TRUE(Tasks(TT_ROCKCURSOR).empty());
}

// Skill list panel ------------------------------------------------------------------

class SkillPanelTest : public HudTest {
 protected:
  void SetUp() override {
    BattleHarnessOptions o;
    fixtures::WazRecord jab = testsupport::HarnessStrike();
    fixtures::WazRecord upper = testsupport::HarnessStrike();
    for (int i = 0; i < 40; ++i) jab.Put8(static_cast<size_t>(i), 0), upper.Put8(static_cast<size_t>(i), 0);
    for (size_t i = 0; i < 3; ++i) jab.Put8(i, "Jab"[i]);
    for (size_t i = 0; i < 8; ++i) upper.Put8(i, "Uppercut"[i]);
    o.skills0 = {jab, upper};
    Start(o, true);
    uint16_t* list = PSB_CurrentList(&PilotSkills[0]);
    list[1] = 1;
    list[2] = 7;  // beyond the kind's two waza
    const std::vector<uint8_t> font = fixtures::MakeFnt(10, 10, fixtures::SolidGlyph);
    ASSERT_EQ(FNT_LoadMemory(0, font.data(), font.size()), 1);
    panel_ = HUD_SkillPanel_Make(player_);
    ASSERT_NE(panel_, nullptr);
  }
  void TearDown() override {
    FNT_Reset();
    HudTest::TearDown();
  }
  uint16_t At(int x, int y) { return Pixel(SPR_GetBitmapSurface(panel_->disp->bitmap), x, y); }
  TASK* panel_ = nullptr;
};

// n = 8 ("Uppercut"): base 40; hits at 68, percent at 112, bars at 156; width 280.
TEST_F(SkillPanelTest, RowsShowIconsAndRightAlignedNames) {
  int32_t w = 0, hgt = 0;
  SPR_GetBitmapSize(panel_->disp->bitmap, &w, &hgt);
  EXPECT_EQ(w, 280);
  EXPECT_EQ(hgt, 212);
  EXPECT_EQ(At(6, 3), 0x3300);  // the button icon of row 0
  // Names end at x 56: "Jab" from 41, "Uppercut" from 16, "----" from 36.
  EXPECT_NE(At(45, 5), 0);
  EXPECT_EQ(At(38, 5), 0);
  EXPECT_NE(At(20, 14 + 5), 0);
  EXPECT_NE(At(38, 28 + 5), 0);
  EXPECT_EQ(At(33, 28 + 5), 0);
  EXPECT_NE(At(50, 182 + 4), 0);  // "ALL" from 41
  EXPECT_EQ(At(38, 182 + 4), 0);
  // A used slot's row is tinted, and plain again.
  EXPECT_EQ(At(20, 15), DD_PackColor(255, 255, 255));
  HUD_SkillPanel_DrawRow(1, 0);
  EXPECT_EQ(At(20, 15), DD_PackColor(255, 160, 160));
  HUD_SkillPanel_DrawRow(1, 1);
  EXPECT_EQ(At(20, 15), DD_PackColor(255, 255, 255));
}

TEST_F(SkillPanelTest, NumbersAndStackedBarsOfTwoBarsOfDamage) {
  M()->slotHits[3] = 2;
  M()->slotDamage[3] = 4160;  // two bars: 200 %
  M()->comboHits = 2;
  M()->comboDamage = 3120;    // 150 %
  HUD_SkillPanel_ClearRow(3);
  HUD_SkillPanel_DrawNums(3);
  const int y = 14 * 3 + 2;
  EXPECT_EQ(At(69, y + 1), 0);  // "  2": leading places blank
  EXPECT_EQ(At(81, y + 1), Cell(1, 2));
  EXPECT_EQ(At(113, y + 1), Cell(2, 2));
  EXPECT_EQ(At(119, y + 1), Cell(2, 0));
  EXPECT_EQ(At(125, y + 1), Cell(2, 0));
  EXPECT_EQ(At(156 + 50, y + 2), kRowBar);      // the first full bar
  EXPECT_EQ(At(158 + 99, y + 2 + 2 + 4), kRowBar);  // the second, 2 right and 2 down
  EXPECT_EQ(At(160 + 99, y + 2 + 4 + 4), 0);    // no remainder after it
  // The total row: 150 % is one full bar and 50 pixels of the next.
  EXPECT_EQ(At(113, 185), Cell(2, 1));
  EXPECT_EQ(At(156 + 50, 186), kTotalBar);
  EXPECT_EQ(At(158, 188 + 4), kTotalBar);  // the cap
  EXPECT_EQ(At(208, 188 + 4), kTotalBar);
  EXPECT_EQ(At(209, 188 + 4), 0);
  // A new combo clears every row.
  HUD_SkillPanel_ClearAll();
  EXPECT_EQ(At(156 + 50, y + 2), 0);
  EXPECT_EQ(At(113, 185), 0);
  EXPECT_EQ(At(68 + 20 + 2, 14 * 3 + 4 + 2), 0x3300);  // the unit marks stay
}

TEST_F(SkillPanelTest, WithoutAPanelEveryCallDoesNothing) {
  HUD_SkillPanel_Del();
  EXPECT_TRUE(Tasks(TT_PRACTICE).empty());
  HUD_SkillPanel_DrawRow(0, 0);
  HUD_SkillPanel_ClearRow(13);
  HUD_SkillPanel_ClearAll();
  HUD_SkillPanel_DrawNums(5);
  HUD_SkillPanel_Del();
  EXPECT_TRUE(Tasks(TT_PRACTICE).empty());
}

// Animators and banners ---------------------------------------------------------------

TEST_F(HudTest, AFadeBetweenEqualLevelsIsReportedAndAddsNothing) {
  const RECT src{0, 0, 20, 64};
  TASK* t = HUD_BitmapTask_Make(HudSheets[kSheetHitCnt], 5, 10, 10, &src);
  TASK* u = HUD_BitmapTask_Make(HudSheets[kSheetHitCnt], 5, 10, 10, &src);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(u, nullptr);
  const size_t before = plat::win::headless::MessageBoxes().size();
  EXPECT_EQ(HUD_Anim_Fade(t, 1, 0, 20, 20, 100), 0);
  ASSERT_EQ(plat::win::headless::MessageBoxes().size(), before + 1);
  EXPECT_NE(plat::win::headless::MessageBoxes().back().text.find(kTextFadeSameLevel), std::string::npos);
  EXPECT_EQ(std::string(kTextFadeSameLevel).substr(0, 2), "\x83\x74");  // the Shift-JIS bytes
  EXPECT_EQ(t->exec[1]->steps[0].run, TASK_Func_Idle);
  // To 31 the fade ends in plain drawing; to 15 in the 50% blend.
  EXPECT_EQ(HUD_Anim_Fade(t, 1, 0, 0, 31, 100), 2);
  EXPECT_EQ(HUD_Anim_Fade(u, 1, 0, 0, 15, 100), 2);
  TASK_Func_Change(t, 1, 0);
  TASK_Func_Change(u, 1, 0);
  EXPECT_EQ(SPR_GetObject(t->disp->sprite)->blitMode, BM_ALPHA);
  plat::fakeclock::Advance(150);
  Frames(1);
  EXPECT_EQ(SPR_GetObject(t->disp->sprite)->blitMode, 0u);
  EXPECT_EQ(SPR_GetObject(u->disp->sprite)->blitMode, BM_HALF);
  // Any other end level leaves an idle step after the fade.
  EXPECT_EQ(HUD_Anim_Fade(t, 2, 0, 0, 20, 100), 1);
  EXPECT_EQ(t->exec[2]->steps[1].init, nullptr);
  TASK_Del(t);
  TASK_Del(u);
}

TEST_F(HudTest, OpenCombatWithNoFramesFadesOutAtOnce) {
  std::vector<uint8_t> sheet = fixtures::MakeSheet(1052, 148, [](int, int) { return uint16_t{0x6000}; });
  Write("Bmp/BatParts/OpenCombat.grp", sheet);
  TASK* t = HUD_OpenCombat_Make(0);
  ASSERT_NE(t, nullptr);
  const uint32_t serial = t->serial;
  EXPECT_EQ(Tasks(TT_PARTS).size(), 3u);
  Frames(1);
  EXPECT_EQ(t->exec[0]->current, 2);  // fading out from the first frame
  Frames(2);
  EXPECT_FALSE(t->active && t->serial == serial);
  EXPECT_TRUE(Tasks(TT_PARTS).empty());  // its sprites went with it
}

TEST_F(HudTest, TheNumberBannerSpreadsItsLettersAndDigitsThenEnds) {
  Write("Bmp/BatParts/OpenCombat.grp", fixtures::MakeSheet(1120, 148, [](int, int) { return uint16_t{0x6000}; }));
  TASK* t = HUD_Number_Make(12);
  ASSERT_NE(t, nullptr);
  const uint32_t serial = t->serial;
  std::vector<TASK*> sprites = Tasks(TT_PARTS);
  ASSERT_EQ(sprites.size(), 7u);  // five letters, two digits
  const SpriteObject* one = SPR_GetObject(sprites[5]->disp->sprite);
  const SpriteObject* two = SPR_GetObject(sprites[6]->disp->sprite);
  EXPECT_EQ(one->src.left, 640 + 48);
  EXPECT_EQ(two->src.left, 640 + 96);
  EXPECT_EQ(one->x, 300);
  EXPECT_EQ(two->x, 340);
  Frames(1);  // letters fly out and up, digits apart and down
  EXPECT_EQ(SPR_GetObject(sprites[0]->disp->sprite)->x, 300);
  EXPECT_EQ(SPR_GetObject(sprites[0]->disp->sprite)->y, 184 - 16);
  EXPECT_EQ(one->x, 298);
  EXPECT_EQ(two->x, 342);
  EXPECT_EQ(two->y, 216);
  for (int i = 0; i < 12 && t->active && t->serial == serial; ++i) {
    plat::fakeclock::Advance(200);
    Frames(2);
  }
  EXPECT_FALSE(t->active && t->serial == serial);
  EXPECT_TRUE(Tasks(TT_PARTS).empty());
}

// The HUD the battle director builds around a fight, and takes down after it.
TEST_F(HudTest, TheDirectorsHudComesAndGoesWhole) {
  TASK* rival = h_->Place(1, 1, 1, 2, 400, 200, 0, 0, 2);
  ASSERT_NE(rival, nullptr);
  BAT_Hud_Make(1, 1, 1, 1);
  EXPECT_NE(M()->damageGauge, nullptr);
  EXPECT_NE(MEKA_Block(rival)->damageGauge, nullptr);
  EXPECT_NE(M()->counters[0], nullptr);
  EXPECT_NE(M()->counters[1], nullptr);
  EXPECT_NE(M()->lockSight, nullptr);
  EXPECT_EQ(Tasks(TT_PRACTICE).size(), 1u);
  M()->comboHits = 4;
  GAUGE_Popup_Make(rival, 100, 50);
  Frames(1);
  EXPECT_FALSE(Tasks(TT_PARTS).empty());
  BAT_Hud_Del();
  EXPECT_EQ(M()->damageGauge, nullptr);
  EXPECT_EQ(MEKA_Block(rival)->damageGauge, nullptr);
  EXPECT_EQ(M()->counters[0], nullptr);
  EXPECT_EQ(M()->counters[1], nullptr);
  EXPECT_EQ(M()->lockSight, nullptr);
  for (int type : {TT_BATWND, TT_BATGAGE, TT_HITCNT, TT_ROCKCURSOR, TT_PRACTICE, TT_PARTS})
    EXPECT_TRUE(Tasks(type).empty()) << "task type " << type;
  for (int32_t id : HudSheets) EXPECT_EQ(id, -1);
  // A second fight builds it again.
  BAT_Hud_Make(1, 0, 1, 1);
  EXPECT_NE(M()->damageGauge, nullptr);
  EXPECT_NE(HudSheets[kSheetParts], -1);
  BAT_Hud_Del();
}

// Missing sheets -------------------------------------------------------------------------

TEST(HudMissingSheets, AreReportedAndTheHudRunsWithoutThem) {
  BattleHarness h;
  ASSERT_TRUE(h.ok());
  plat::debugcapture::Enable(true);
  HUD_Bitmaps_Load();
  const std::string log = plat::debugcapture::Take();
  plat::debugcapture::Enable(false);
  for (const char* name : {"Parts.grp", "HitCnt.grp", "Practice.grp", "MekaPnl.grp"})
    EXPECT_NE(log.find(name), std::string::npos) << name;
  for (int32_t id : HudSheets) EXPECT_EQ(id, -1);
  DDSurface* target = DD_CreateSurface(640, 480, 1);
  SPR_SetRenderTarget(&target);
  TASK* p = h.Place(0, 0, 0, 0, 200, 200, 0, 0, 2);
  ASSERT_NE(p, nullptr);
  TASK* g = DamageGauge(p);
  ASSERT_NE(g, nullptr);  // the gauge still runs its drain and recovery
  GAUGE_Damage_Add(p, 2080, 0, 300);
  GAUGE_Popup_Make(p, 130, 110);
  HUD_Counter_Make(p, 0, 8, 180);
  HUD_SkillPanel_Make(p);
  MEKA_Block(p)->comboHits = 5;
  MEKA_Block(p)->pendingRecovery = 64;
  for (int i = 0; i < 20; ++i) {
    h.Frame(0);
    SPR_GetObject(g->disp->sprite)->callback(g->disp->sprite);
  }
  HUD_SkillPanel_DrawNums(0);
  EXPECT_EQ(MEKA_Block(p)->pendingRecovery, 0);
  int pieces = 0;
  for (int32_t i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next)
    pieces += TASK_DATA.rec[i]->type == TT_PARTS || TASK_DATA.rec[i]->type == TT_BATGAGE;
  EXPECT_EQ(pieces, 0);
  EXPECT_EQ(HUD_OpenCombat_Make(30), nullptr);  // no banner sheet either
  HUD_SkillPanel_Del();
  HUD_Bitmaps_Free();
  SPR_SetRenderTarget(nullptr);
  DD_ReleaseSurface(target);
}

}  // namespace

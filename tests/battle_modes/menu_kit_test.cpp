// The battle menu's list-window kit and its lists, in a menu entered through
// host command 139 (headless): easing, anchors, the windows' edges frame by
// frame, row scrolling, the strips, the highlight, the scroll bar with its
// drag and pulse, and the description panel's sections.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adventure/script/script_vm.h"
#include "battle/services.h"
#include "battle_modes/menu/menu.h"
#include "battle_modes/menu/menu_text.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "tests/support/director_world.h"
#include "tests/support/menu_files.h"

namespace {

using testsupport::DirectorWorld;

TEST(MenuEase, EachModeStepsTowardTheTarget) {
  struct Case {
    int mode;
    int32_t from, target, minStep, maxStep;
    std::vector<int32_t> values;  // after each call
    std::vector<int> results;
  };
  const std::vector<Case> cases = {
      {0, 0, 3, 1, kAnchorNone, {1, 2, 3, 3}, {1, 1, 2, 0}},
      {1, 0, 9, kAnchorNone, kAnchorNone, {6}, {1}},
      {2, 0, 300, kAnchorNone, kAnchorNone, {1}, {1}},
      {2, 0, 600, kAnchorNone, kAnchorNone, {2}, {1}},
      {3, 10, 0, kAnchorNone, kAnchorNone, {9}, {1}},
      {4, 0, 500, 1, 48, {500}, {2}},
      {-1, 7, -20, 1, 48, {-20}, {2}},
      {0, 0, 5, 8, kAnchorNone, {5}, {2}},     // a min step past the target snaps
      {0, 0, 1000, 1, 48, {48, 96}, {1, 1}},   // the max step caps
      {0, 42, 42, 1, 48, {42}, {0}},
  };
  for (const Case& c : cases) {
    int32_t v = c.from;
    for (size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(BMENU_Ease(c.mode, &v, c.target, c.minStep, c.maxStep), c.results[i]) << "mode " << c.mode;
      EXPECT_EQ(v, c.values[i]) << "mode " << c.mode << " step " << i;
    }
  }
}

constexpr const char* kMenuScript = R"(
@0:
  host 139 0
  push -1
  push 1000
  host 200 2
  host 11 0
  end
)";

constexpr int kKeyDown = 0x50, kKeyUp = 0x48, kKeyRight = 0x4D, kKeyZ = 0x2C, kKeyX = 0x2D;

class MenuKit : public ::testing::Test {
 protected:
  void SetUp() override {
    DirectorWorld::Mouse(639, 479);
    world_ = std::make_unique<DirectorWorld>(kMenuScript, 3);
    ASSERT_TRUE(world_->ok());
    for (int i = 0; i < 5 && BMenu.state != 23; ++i) world_->Frame();
    ASSERT_EQ(BMenu.state, 23);
  }
  void TearDown() override {
    if (swapped_) {
      MekaDataRows[14].waza = savedWaza_;
      MekaDataRows[14].wazaCount = savedCount_;
    }
    world_.reset();
  }
  void Frame(std::initializer_list<int> keys = {}) { world_->Frame(keys); }
  void Press(int key) {
    Frame({key});
    Frame();
  }
  // The mech list open and browsing (command 3).
  ListWindow* OpenMechList() {
    while (BMenu.commandListState != 2) Frame();
    while (BMENU_Highlight_Target(BMenu.commandList) < 3) Press(kKeyDown);
    Frame({kKeyZ});
    for (int i = 0; i < 7; ++i) Frame();
    return BMENU_Win(BMenu.mechList);
  }
  // The skill list of mech 14 (the opponent, loaded by the menu) with n
  // skill records, opened directly.
  ListWindow* OpenSkills(int n) {
    skills_.assign(static_cast<size_t>(n), WazaRecord{});
    for (int i = 0; i < n; ++i) std::snprintf(skills_[static_cast<size_t>(i)].name, 40, "skill %d", i);
    if (!swapped_) {
      savedWaza_ = MekaDataRows[14].waza;
      savedCount_ = MekaDataRows[14].wazaCount;
      swapped_ = true;
    }
    MekaDataRows[14].waza = skills_.data();
    MekaDataRows[14].wazaCount = static_cast<int16_t>(n);
    BMenu.playerMech = 14;
    BMenu.skillFirstRow = 0;
    BMenu.skillListState = 1;
    BMENU_SkillList_Run();
    return BMENU_Win(BMenu.skillList);
  }

  std::unique_ptr<DirectorWorld> world_;
  std::vector<WazaRecord> skills_;
  WazaRecord* savedWaza_ = nullptr;
  int16_t savedCount_ = 0;
  bool swapped_ = false;
};

TEST_F(MenuKit, AnchorsReferToTheWindowAndToOtherItems) {
  TASK* t = BMENU_Window_Make(132, 10, 16, 248, 10);
  ListWindow* w = BMENU_Win(t);
  ASSERT_NE(w, nullptr);
  w->client[0] = 140, w->client[1] = 10, w->client[2] = 124, w->client[3] = 200;
  const int a = BMENU_Item_Add(t, 0, 0), b = BMENU_Item_Add(t, 0, 0), c = BMENU_Item_Add(t, 0, 0);
  BMENU_Item_Anchors(t, a, 1, AC_ABSOLUTE, 2, AC_ABSOLUTE, 3, AC_ABSOLUTE, 4, AC_ABSOLUTE);
  BMENU_Item_Anchors(t, b, 10, AC_ABSOLUTE, 20, AC_ABSOLUTE, 30, AC_ABSOLUTE, 40, AC_ABSOLUTE);
  BMENU_Item_Anchors(t, c, 100, AC_ABSOLUTE, 200, AC_ABSOLUTE, 300, AC_ABSOLUTE, 400, AC_ABSOLUTE);
  struct Case {
    int32_t code, param, item, expect;
  };
  const std::vector<Case> cases = {
      {AC_LEFT, kAnchorNone, b, 15},        {AC_RIGHT, kAnchorNone, b, 35},    {AC_TOP, kAnchorNone, b, 25},
      {AC_BOTTOM, kAnchorNone, b, 45},      {AC_CENTRE_X, kAnchorNone, b, 25}, {AC_CENTRE_Y, kAnchorNone, b, 35},
      {AC_CENTRE_X, kAnchorNone, -1, 137},  // the window's (140, 124): 132
      {AC_CLIENT_LEFT, kAnchorNone, b, 145}, {AC_CLIENT_RIGHT, kAnchorNone, b, 129},
      {AC_CLIENT_TOP, kAnchorNone, b, 15},  {AC_CLIENT_BOTTOM, kAnchorNone, b, 205},
      {AC_PREV_LEFT, kAnchorNone, b, 6},    {AC_PREV_BOTTOM, kAnchorNone, b, 9},
      {AC_NEXT_RIGHT, kAnchorNone, b, 305}, {AC_NEXT_TOP, kAnchorNone, b, 205},
      {AC_ITEM_LEFT, c, a, 105},            {AC_ITEM_BOTTOM, a, c, 9},
      {AC_ABSOLUTE, kAnchorNone, b, 5},     {7, kAnchorNone, b, 5},
      {AC_PREV_LEFT, kAnchorNone, a, 5},    // no previous item: the offset alone
  };
  for (const Case& k : cases) {
    ListAnchor an{};
    BMENU_Anchor_Set(&an, k.code, 5, k.param, 0);
    EXPECT_EQ(BMENU_Anchor_Eval(&an, t, k.item), k.expect) << "code " << k.code;
    EXPECT_EQ(an.value, k.expect);
  }
  TASK_Del(t);
}

TEST_F(MenuKit, TheMechListOpensAndClosesFrameByFrame) {
  while (BMenu.commandListState != 2) Frame();
  while (BMENU_Highlight_Target(BMenu.commandList) < 3) Press(kKeyDown);
  Frame({kKeyZ});
  // Built on the next frame's dispatch, then eased by its own step.
  std::vector<std::pair<int32_t, int32_t>> edges;
  Frame();
  for (int i = 0; i < 5; ++i) {
    const ListWindow* w = BMENU_Win(BMenu.mechList);
    ASSERT_NE(w, nullptr);
    edges.emplace_back(w->client[0], w->client[2]);
    Frame();
  }
  EXPECT_EQ(edges, (std::vector<std::pair<int32_t, int32_t>>{{74, 190}, {45, 219}, {31, 233}, {23, 241}, {16, 248}}));
  edges.clear();
  const int tasksOpen = DirectorWorld::TaskCount();
  Frame({kKeyX});
  for (int i = 0; i < 4; ++i) {
    const ListWindow* w = BMENU_Win(BMenu.mechList);
    ASSERT_NE(w, nullptr);
    edges.emplace_back(w->client[0], w->client[2]);
    Frame();
  }
  EXPECT_EQ(edges, (std::vector<std::pair<int32_t, int32_t>>{{78, 186}, {109, 155}, {124, 140}, {132, 132}}));
  // The fifth frame's step reaches (140, 124) and ends the window with its
  // parts; the released state follows on the next dispatch.
  EXPECT_EQ(BMenu.mechList, nullptr);
  EXPECT_LT(DirectorWorld::TaskCount(), tasksOpen - 30);
  EXPECT_EQ(BMenu.mechListState, 5);
  Frame();
  EXPECT_EQ(BMenu.mechListState, 0);
  EXPECT_EQ(BMenu.listGraphics, 0);
}

TEST_F(MenuKit, MechListRowsScrollAndStopAtTheEnds) {
  ListWindow* w = OpenMechList();
  ASSERT_NE(w, nullptr);
  // Up on the first row at row 0: nothing moves.
  Press(kKeyUp);
  EXPECT_EQ(BMenu.mechFirstRow, 0);
  EXPECT_EQ(BMENU_Highlight_Target(BMenu.mechList), w->firstRow);
  // Down past the last row scrolls one row and the new last row shows 7.
  for (int i = 0; i < 7; ++i) Press(kKeyDown);
  EXPECT_EQ(BMenu.mechFirstRow, 1);
  EXPECT_EQ(w->items[w->lastRow].value, 7);
  EXPECT_EQ(BMENU_Highlight_Target(BMenu.mechList), w->lastRow);
  // Page down moves the thumb by its height: rows follow it.
  ListPart* bar = BMENU_Part(w->scrollBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->trackHeight, 432);
  EXPECT_EQ(bar->thumbHeight, 7 * 432 / 75);
  while (bar->thumbY + bar->thumbHeight < bar->trackTop + bar->trackHeight) Press(kKeyRight);
  EXPECT_EQ(w->items[w->firstRow].value, 68);
  EXPECT_EQ(w->items[w->lastRow].value, 74);
  BMENU_Highlight_SetTarget(BMenu.mechList, w->firstRow);
  Press(kKeyRight);  // at the track bottom: the highlight goes to the last row
  EXPECT_EQ(BMENU_Highlight_Target(BMenu.mechList), w->lastRow);
  const int last = w->lastRow;
  Press(kKeyDown);
  EXPECT_EQ(w->items[w->lastRow].value, 74);
  EXPECT_EQ(w->lastRow, last);
  EXPECT_EQ(BMenu.mechFirstRow, 68);
}

TEST_F(MenuKit, AHeldButtonOnAnArrowScrollsOnce) {
  ListWindow* w = OpenMechList();
  ASSERT_NE(w, nullptr);
  DirectorWorld::Mouse(100, 470, true);  // the bottom frame
  for (int i = 0; i < 4; ++i) Frame();
  DirectorWorld::Mouse(100, 470);
  Frame();
  EXPECT_EQ(BMenu.mechFirstRow, 1);
}

TEST_F(MenuKit, TheScrollBarFollowsClicksAndDragsAndPulses) {
  ListWindow* w = OpenMechList();
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 10; ++i) Frame();
  ListPart* bar = BMENU_Part(w->scrollBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->x, 260);  // client right + 12
  // A click on the track centres the thumb on the pointer.
  DirectorWorld::Mouse(265, 300, true);
  Frame();
  EXPECT_EQ(bar->thumbY, 280);
  EXPECT_EQ(BMenu.mechFirstRow, 68 * (280 - 24) / (432 - 40));
  // Dragging moves it by the pointer's movement and puts the pointer back on
  // the bar where it holds the thumb.
  DirectorWorld::Mouse(265, 310, true);
  Frame();
  EXPECT_EQ(bar->thumbY, 290);
  EXPECT_EQ(bar->hover, 1);
  int32_t wx = 0, wy = 0;
  plat::input::headless::LastWarp(&wx, &wy);
  EXPECT_EQ(wx, 268);
  EXPECT_EQ(wy, 310);
  // More than 64 px sideways from the last pointer: the thumb stays.
  MouseRecord.x = 268 + 65;
  MouseRecord.y = 350;
  EventRanges[bar->range].onButton[EVT_HELD][EVT_MOUSE_LEFT](bar->range, w->scrollBar);
  EXPECT_EQ(bar->thumbY, 290);
  // A track click near the bottom is clamped into the track.
  DirectorWorld::Mouse(265, 0);
  Frame();
  DirectorWorld::Mouse(265, 455, true);
  Frame();
  EXPECT_EQ(bar->thumbY, 24 + 432 - 40);
  EXPECT_EQ(w->items[w->lastRow].value, 74);
  // The hovered thumb pulses: 32 on entering, 47 at 500 ms, 52 flips.
  EventRanges[bar->range].onState[0](bar->range, w->scrollBar);
  EXPECT_EQ(BMENU_ScrollBar_Pulse(w->scrollBar), 32);
  plat::fakeclock::Advance(500);
  EXPECT_EQ(BMENU_ScrollBar_Pulse(w->scrollBar), 47);
  plat::fakeclock::Advance(170);
  EXPECT_EQ(BMENU_ScrollBar_Pulse(w->scrollBar), 52);
  EXPECT_EQ(bar->blink, 1);
  plat::fakeclock::Advance(100);
  EXPECT_EQ(BMENU_ScrollBar_Pulse(w->scrollBar), 49);
}

TEST_F(MenuKit, SixteenSkillsShowWithoutABarAndTwentyScroll) {
  {
    ListWindow* w = OpenSkills(16);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->visible, 16);
    EXPECT_EQ(w->scrollBar, nullptr);
    EXPECT_EQ(w->spareRow, -1);
    EXPECT_EQ(w->items[w->topFrame].range, -1);
    EXPECT_EQ(w->items[w->bottomFrame].range, -1);
    EXPECT_EQ(w->items[w->lastRow].value, 15);
    Press(kKeyRight);
    EXPECT_EQ(BMENU_Highlight_Target(BMenu.skillList), w->lastRow);
    // Closing eases both edges to the centre: (132, 132) on the fifth frame.
    for (int i = 0; i < 6; ++i) Frame();
    BMenu.skillListState = 3;
    TASK_Func_Change(BMenu.skillList, 0, 2);
    std::vector<int32_t> lefts;
    for (int i = 0; i < 4 && BMENU_Win(BMenu.skillList) != nullptr; ++i) {
      TASK_RunAll();
      lefts.push_back(w->client[0]);
    }
    EXPECT_EQ(lefts, (std::vector<int32_t>{74, 103, 117, 125}));
    TASK_RunAll();
    EXPECT_EQ(BMenu.skillList, nullptr);
    EXPECT_EQ(BMenu.skillListState, 4);
    BMENU_SkillList_Run();
    EXPECT_EQ(BMenu.skillListState, 0);
  }
  ListWindow* w = OpenSkills(20);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->visible, 16);
  EXPECT_EQ(w->items[w->lastRow].value, 15);
  ASSERT_GE(w->spareRow, 0);
  EXPECT_EQ(w->items[w->spareRow].value, 16);
  ListPart* bar = BMENU_Part(w->scrollBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->thumbHeight, 16 * bar->trackHeight / 20);
  EXPECT_NE(w->items[w->topFrame].range, -1);
  Press(kKeyRight);
  EXPECT_EQ(w->items[w->firstRow].value, 4);
  EXPECT_EQ(w->items[w->lastRow].value, 19);
}

TEST_F(MenuKit, StripsHighlightAndArrowsDraw) {
  TASK* t = BMENU_Window_Make(100, 0, 100, 300, 10);
  ListWindow* w = BMENU_Win(t);
  w->client[0] = 100, w->client[2] = 300, w->client[3] = 200;
  const int it = BMENU_Item_Add(t, 0, 0);
  BMENU_Item_Anchors(t, it, 0, AC_CLIENT_LEFT, 40, AC_ABSOLUTE, 0, AC_CLIENT_RIGHT, 100, AC_ABSOLUTE);
  TASK* strip = BMENU_EdgeStrip_Make(0, -3, RECT{232, 0, 240, 12}, t, 11);
  w->leftStrip = strip;
  std::vector<int32_t> scroll;
  for (int i = 0; i < 4; ++i) {
    TASK_Run(strip);
    scroll.push_back(BMENU_Part(strip)->scroll);
  }
  EXPECT_EQ(scroll, (std::vector<int32_t>{-3, -6, -9, 0}));

  // The highlight's corners frame the item's range with the margins.
  const int range = BMENU_Item_Range(t, it, 4);
  w->highlight = BMENU_Cursor_Make(it, 12, 4, t, 10);
  BMENU_List_Layout(t);
  DDSurface* target = SPR_GetRenderTarget();
  ASSERT_NE(target, nullptr);
  auto pixel = [target](int x, int y) {
    DDSurfaceDesc d{};
    DD_Lock(target, &d);
    const uint16_t v = d.pixels[y * (d.pitch / 2) + x];
    DD_Unlock(target);
    return v;
  };
  auto draw = [&] {
    DD_FillRect(target, nullptr, 0);
    const SpriteObject* o = SPR_GetObject(w->highlight->disp->sprite);
    o->callback(w->highlight->disp->sprite);
  };
  draw();
  // x 100, y 40, range 200 x 60: corners at (88, 36) and (300, 92).
  EXPECT_NE(pixel(88, 36), 0);
  EXPECT_EQ(pixel(87, 36), 0);
  EXPECT_NE(pixel(311, 103), 0);
  EXPECT_EQ(pixel(312, 103), 0);
  EXPECT_NE(pixel(150, 36), 0);  // the top line between the corners
  EXPECT_EQ(pixel(150, 60), 0);
  EVT_SetFlag(range, 1);
  draw();
  EXPECT_EQ(pixel(88, 36), 0);
  TASK_Del(t);
}

TEST_F(MenuKit, TheDescriptionPanelRevealsWhatEncountersAllow) {
  int32_t id = SPR_CreateBitmap(284, 448, 0);
  DDSurface* s = SPR_GetBitmapSurface(id);
  ASSERT_NE(s, nullptr);
  auto pixel = [s](int x, int y) {
    DDSurfaceDesc d{};
    DD_Lock(s, &d);
    const uint16_t v = d.pixels[y * (d.pitch / 2) + x];
    DD_Unlock(s);
    return v;
  };
  MekaRosterRow& row = MekaRoster[14];
  MechDbRow& db = PilotSkills[0].mechDb[14];
  auto paint = [&](int step, uint32_t encounters, bool named, bool light) {
    row.databaseStep = static_cast<uint8_t>(step);
    row.lightBody = light ? 1 : 0;
    db.encounters = encounters;
    db.named = named ? 1 : 0;
    DD_FillRect(s, nullptr, 0);
    BMENU_Panel_Paint(s, id, 14);
  };
  // The right end of level L's bars: b + 1 bars 3 px apart, 130 px each.
  auto barsEnd = [&](int L) {
    int x = 283;
    while (x > 96 && pixel(x, 140 + 12 * L) == 0) --x;
    return x;
  };
  paint(2, 5, false, false);
  // Durability 3, step 2: 4, 6, 8, 8, 8 bars.
  std::vector<int> ends;
  for (int L = 0; L < 5; ++L) ends.push_back(barsEnd(L));
  EXPECT_EQ(ends, (std::vector<int>{96 + 9 + 129, 96 + 15 + 129, 96 + 21 + 129, 96 + 21 + 129, 96 + 21 + 129}));
  EXPECT_EQ(pixel(100, 69), DD_PackColor(128, 255, 128));
  EXPECT_EQ(pixel(100, 326), DD_PackColor(255, 96, 96));  // not named: the hidden text's line
  paint(2, 5, true, false);
  EXPECT_EQ(pixel(100, 326), 0);  // named: the description (none carried) shows
  EXPECT_EQ(pixel(105 + 65, 140), testsupport::MenuPartsPixel(265, 28));
  paint(2, 5, true, true);
  // A light body splits the last bar at x + 65.
  EXPECT_EQ(pixel(105 + 65, 140), testsupport::MenuPartsPixel(200, 28));
  EXPECT_EQ(barsEnd(0), 105 - 3 + 129);
  paint(2, 3, true, false);
  EXPECT_EQ(barsEnd(0), 96);  // 3 < 4: the bars are unknown
  EXPECT_EQ(pixel(100, 326), 0);
  paint(2, 1, true, false);
  EXPECT_EQ(pixel(100, 326), DD_PackColor(255, 96, 96));  // 1 < 2: the text too
  paint(0, 0, false, false);
  EXPECT_EQ(barsEnd(0), 96 + 9 + 129);  // step 0 shows everything
  // A class outside the three names shows none (and reads no name).
  for (int8_t cls : {int8_t{3}, int8_t{-1}, int8_t{100}}) {
    row.mechClass = cls;
    paint(0, 0, false, false);
    EXPECT_EQ(barsEnd(0), 96 + 9 + 129);
  }
  row.mechClass = 0;
  SPR_ReleaseBitmap(&id);

  TASK* panel = BMENU_Panel_Make(nullptr, 14, 16, 16, 15);
  ASSERT_NE(panel, nullptr);
  auto* d = static_cast<PanelData*>(panel->data);
  std::vector<int32_t> alphas;
  for (int i = 0; i < 16; ++i) {
    TASK_Run(panel);
    alphas.push_back(d->alpha);
  }
  EXPECT_EQ(alphas.front(), 2);
  EXPECT_EQ(d->alpha, 32);
  EXPECT_EQ(d->drawMode, 0);  // plain from 32
  TASK_Del(panel);
}

TEST(MenuText, CommandNamesAreShiftJis) {
  EXPECT_EQ(std::string(kTextCommands[1]), "\x97\xfb\x8f\x4b");  // the Shift-JIS bytes
}

}  // namespace

// The battle result screen: registered while it lives; the board built once
// the capture fade holds; the level panels' counting (grades, jingles, marks,
// the reduction number); decide ignored while counting; the story and play
// mode endings; and a board without its pictures or sounds still ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "adventure/objects/object_manager.h"
#include "adventure/services.h"
#include "adventure/state/game_state.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/input.h"
#include "screens/results/result_screen.h"
#include "screens/services.h"
#include "tests/support/message_world.h"

namespace {

class ResultScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    for (BattleResultSlot& s : BattleResultSlots) s = BattleResultSlot{};
    for (int i = 0; i < kBattleResultSlots; ++i) {
      std::snprintf(BattleResultSlots[i].name, sizeof BattleResultSlots[i].name, "skill %d", i);
      BattleResultSlots[i].cost = BattleResultSlots[i].costBefore = 30;
    }
    AdvPlayMode = 0;
    plat::input::headless::Reset();
    INP_Init();
    ClearInput();
  }
  void TearDown() override {
    AdvPlayMode = 0;
    ClearInput();
    INP_Shutdown();
  }
  static void ClearInput() {
    MouseRecord.buttons = 0;
    GamePad.pressed = 0;
  }
  void Frame() {
    world_.Frame();
    world_.Draw();
    ClearInput();
  }
  BattleResultScreen* Open() {
    auto* s = static_cast<BattleResultScreen*>(AdvAddObject(NewBattleResultScreen(), nullptr));
    EXPECT_EQ(OpenResultScreen, s);
    return s;
  }
  // Frames until the screen reaches a state (at most n).
  int Until(BattleResultScreen* s, int state, int n = 400) {
    int f = 0;
    for (; s->state != state && f < n; ++f) Frame();
    return f;
  }
  static void Escape(bool down) {
    plat::input::headless::SetKey(plat::input::dik::Escape, down);
    INP_ReadKeyboard();
  }
  testsupport::MessageWorld world_;
};

TEST_F(ResultScreenTest, PanelsCountExperienceAndCost) {
  BattleResultRow* r = BattleResultSlots;
  r[0].startExperience = 5000;  // two grades from 20000
  r[0].gainedExperience = 20000;
  r[1].grade = 2;  // already at the top
  r[1].startExperience = 10000;
  r[2].costBefore = 10;  // at the floor
  r[2].costGained = 3;
  r[3].costGained = 5;
  r[4].startExperience = 9950;  // one grade, then counting on
  r[4].gainedExperience = 300;
  r[12].gainedExperience = 90000;  // never shown

  BattleResultScreen* s = Open();
  EXPECT_GT(Until(s, 1), 1);  // the capture fade first
  ASSERT_NE(s->panels[11], nullptr);
  SkillUpLevelPanel* const* p = s->panels;
  int frames = 0;
  for (; p[3]->number == nullptr && frames < 200; ++frames) Frame();
  EXPECT_EQ(p[3]->shownCost, 25);  // five ticks, then the number
  EXPECT_EQ(static_cast<skillup::Part*>(p[3]->number)->frame, 5);
  EXPECT_GT(Until(s, 2), 0);

  EXPECT_EQ(p[0]->grade, 2);
  EXPECT_EQ(p[0]->shownExperience, 10000);
  EXPECT_EQ(p[0]->jingles, 2);
  ASSERT_NE(p[0]->levelMark, nullptr);
  EXPECT_EQ(static_cast<skillup::Part*>(p[0]->levelMark)->frame, 0);
  EXPECT_NE(p[0]->glow, nullptr);
  ASSERT_NE(p[1]->levelMark, nullptr);
  EXPECT_EQ(static_cast<skillup::Part*>(p[1]->levelMark)->frame, 1);
  EXPECT_EQ(p[1]->glow, nullptr);
  EXPECT_EQ(p[1]->shownExperience, 10000);
  EXPECT_NE(p[2]->lowestMark, nullptr);
  EXPECT_EQ(p[2]->number, nullptr);
  EXPECT_EQ(p[2]->shownCost, 10);
  EXPECT_EQ(p[4]->grade, 1);
  EXPECT_EQ(p[4]->shownExperience, 250);
  EXPECT_EQ(p[4]->jingles, 1);
  for (SkillUpLevelPanel* panel : s->panels) EXPECT_EQ(panel->state, skillup::kPanelDone);
}

// In story play a decide while the panels count does nothing, there is no
// hint and Escape is inert; a decide on the finished board fades out and the
// screen goes, clearing its register.
TEST_F(ResultScreenTest, StoryPlayEndsOnADecideOnceCounted) {
  BattleResultSlots[5].gainedExperience = 3000;
  BattleResultScreen* s = Open();
  Until(s, 1);
  for (int i = 0; i < 20; ++i) {
    MouseRecord.buttons = mousebits::PrimaryPressed;
    Frame();
  }
  EXPECT_EQ(s->state, 1);
  Until(s, 2);
  EXPECT_EQ(s->hint, nullptr);
  Escape(true);
  Frame();
  Frame();
  Escape(false);
  EXPECT_EQ(s->state, 2);
  EXPECT_EQ(s->leave, nullptr);
  GamePad.pressed = 0x20;
  Frame();
  EXPECT_EQ(s->state, 3);
  EXPECT_EQ(s->bands[0], nullptr);  // the parts are gone
  int frames = 0;
  for (; OpenResultScreen != nullptr && frames < 100; ++frames) Frame();
  EXPECT_EQ(OpenResultScreen, nullptr);
  EXPECT_GT(frames, 5);  // after the fade out
}

// In a play mode Escape opens the leave picture; a decide once it stands
// ends the run: the run-over word, the result marker of the game state and of
// the current slot.
TEST_F(ResultScreenTest, PlayModeLeavesTheRunFromTheLeavePicture) {
  AdvPlayMode = 1;
  AdvCurrentSlot = 7;
  ContModeRecord.stage = 4;
  SaveSlotTable[7].resultMarker = 0;
  AdvSetRunOverWord(0);
  BattleResultScreen* s = Open();
  Until(s, 2);
  ASSERT_NE(s->hint, nullptr);
  Escape(true);
  Frame();
  Escape(false);
  ASSERT_EQ(s->state, 4);
  ASSERT_NE(s->leave, nullptr);
  MouseRecord.buttons = mousebits::SecondaryPressed;  // too early: the picture is not standing yet
  Frame();
  EXPECT_EQ(s->state, 4);
  int frames = 0;
  for (; s->leave->state != 2 && frames < 400; ++frames) Frame();
  ASSERT_EQ(s->leave->state, 2);
  MouseRecord.buttons = mousebits::MiddlePressed;
  Frame();
  EXPECT_EQ(s->state, 3);
  EXPECT_EQ(AdvGetRunOverWord(), 1);
  EXPECT_EQ(g_GameState->resultMarker, 5);
  EXPECT_EQ(SaveSlotTable[7].resultMarker, 5u);
  for (frames = 0; OpenResultScreen != nullptr && frames < 100; ++frames) Frame();
  EXPECT_EQ(OpenResultScreen, nullptr);
  ContModeRecord.stage = 0;
  AdvCurrentSlot = -1;
}

// The finished board as the screen shows it: the first row's cost gauge
// (cost 30 of 130: bright yellow on its even rows) and name ink, baked into
// the held picture, and nothing of a gauge past the row's cost.
TEST_F(ResultScreenTest, TheFinishedBoardShowsItsGauges) {
  BattleResultScreen* s = Open();
  Until(s, 2);
  Frame();
  int32_t r = 0, g = 0, b = 0;
  // Unit 0 of row 0's gauge: (6, 0) of the gauge at (176, 59).
  testsupport::MessageWorld::Channels(world_.Pixel(182, 59), r, g, b);
  EXPECT_GT(r, 200);
  EXPECT_GT(g, 200);
  // Past unit 30 of the full cost nothing of the gauge is drawn.
  testsupport::MessageWorld::Channels(world_.Pixel(176 + 6 + 40, 59), r, g, b);
  EXPECT_LT(r, 100);
  int ink = 0;
  for (int32_t y = 40; y < 56; ++y)
    for (int32_t x = 182; x < 294; ++x) {
      testsupport::MessageWorld::Channels(world_.Pixel(x, y), r, g, b);
      ink += std::min({r, g, b}) > 200;
    }
  EXPECT_GT(ink, 10);
}

// Hostile rows are drawn within their gauges, and the board still counts.
TEST_F(ResultScreenTest, RowsOutOfRangeAreDrawnWithinTheirGauges) {
  BattleResultRow* r = BattleResultSlots;
  r[0].cost = 500;
  r[0].costBefore = 400;
  r[1].cost = -20;
  r[1].costBefore = -5;
  r[2].grade = 9;
  r[3].grade = -3;
  r[4].costGained = -7;
  r[5].startExperience = 4000000000u;
  r[6].gainedExperience = 4000000000u;
  BattleResultScreen* s = Open();
  EXPECT_LT(Until(s, 2, 2000), 2000);
  EXPECT_EQ(s->panels[2]->grade, 2);
  EXPECT_EQ(s->panels[6]->grade, 2);
}

// Without its animation, sounds and font the board shows nothing of them but
// counts, and a decide still ends it, so the battle end goes on.
TEST_F(ResultScreenTest, ABoardWithoutItsPicturesSoundsOrFontStillEnds) {
  AniBank* bank = AdvAniBank;
  SoundCache* sounds = AdvSoundCache;
  BitmapFont* font = AdvFonts[0];
  AdvAniBank = nullptr;
  AdvSoundCache = nullptr;
  AdvFonts[0] = nullptr;
  BattleResultSlots[0].gainedExperience = 12000;
  BattleResultSlots[1].costGained = 4;
  BattleResultScreen* s = Open();
  EXPECT_LT(Until(s, 2), 400);
  EXPECT_EQ(s->panels[0]->grade, 1);
  GamePad.pressed = 0x10;
  Frame();
  int frames = 0;
  for (; OpenResultScreen != nullptr && frames < 100; ++frames) Frame();
  EXPECT_EQ(OpenResultScreen, nullptr);
  AdvAniBank = bank;
  AdvSoundCache = sounds;
  AdvFonts[0] = font;
}

}  // namespace

// The music room through host command 7: rows of the 30 tracks, heard and
// unheard rows, the pad's and the mouse's moves between rows and tabs,
// playing, stopping and leaving with the music's fade and the wait's end.
#include "screens/soundmode/sound_mode.h"

#include "adventure/media/stream_sound.h"
#include "tests/screens/screen_harness.h"

namespace {

class SoundModeTest : public testsupport::ScreenHarness {
 protected:
  static SoundModeScreen* Screen() { return static_cast<SoundModeScreen*>(ActiveSoundMode); }
  // Opens the room and waits until it takes input, with row 0 hovered.
  void Open() {
    Call(7);
    ASSERT_EQ(AdvWaitMode, 22u);
    ASSERT_NE(Screen(), nullptr);
    ASSERT_TRUE(FramesUntil([] {
      if (Screen()->state != 2 || ActiveTransition != nullptr) return false;
      for (const SoundModeTrack* r : Screen()->rows)
        if (r == nullptr || r->state != 1) return false;
      return true;
    }));
    Frame();
    ASSERT_EQ(Screen()->hoveredRow, 0);
    world_.TakeSystemSounds();
  }
  // Where the hover is: 0..29 a row, 100 + kind a tab.
  static int32_t Hover() { return Screen()->hoveredRow >= 0 ? Screen()->hoveredRow : 100 + Screen()->hoveredTab; }
};

TEST_F(SoundModeTest, RowsStandInTwoColumnsAndOnlyHeardTracksShowTitles) {
  g_SystemBlock.BgmHeardFlags[0] = 1;
  g_SystemBlock.BgmHeardFlags[15] = 0;
  Open();
  ASSERT_NE(ActiveEventPicture, nullptr);
  struct Place {
    int32_t track, x, y;
  };
  for (const Place& p : {Place{0, 20, 34}, Place{14, 20, 440}, Place{15, 320, 34}, Place{29, 320, 440}}) {
    EXPECT_EQ(Screen()->rows[p.track]->x, p.x) << p.track;
    EXPECT_EQ(Screen()->rows[p.track]->y, p.y) << p.track;
  }
  EXPECT_EQ(Screen()->rows[0]->heard, 1);
  EXPECT_EQ(Screen()->rows[15]->heard, 0);
  Pad(kDown);  // off row 0, so that no highlight covers the title
  world_.Draw();
  // The heard track's title is drawn at (170, 17) of its row, the unheard
  // one's place stays dark; its number is drawn darker than the heard one's.
  EXPECT_NE(world_.Pixel(20 + 170 + 4, 34 + 17 + 2), 0);
  EXPECT_EQ(world_.Pixel(320 + 170 + 4, 34 + 17 + 2), 0);
  int32_t r0, g0, b0, r1, g1, b1;
  testsupport::MessageWorld::Channels(world_.Pixel(20 + 30, 34 + 20), r0, g0, b0);
  testsupport::MessageWorld::Channels(world_.Pixel(320 + 30, 34 + 20), r1, g1, b1);
  EXPECT_GT(b0, b1);
}

TEST_F(SoundModeTest, PadMovesBetweenRowsColumnsAndTabs) {
  Open();
  struct Move {
    uint16_t pad;
    int32_t hover;
  };
  const Move moves[] = {
      {kDown, 1},   {kUp, 0},      {kUp, 100},   {kLeft, 102},  {kLeft, 101}, {kLeft, 100}, {kRight, 101},
      {kDown, 0},   {kUp, 101},    {kUp, 14},    {kDown, 101},  {kRight, 102}, {kDown, 0},  {kRight, 15},
      {kUp, 102},   {kDown, 0},    {kLeft, 15},  {kLeft, 0},
  };
  for (const Move& m : moves) {
    Pad(m.pad);
    EXPECT_EQ(Hover(), m.hover) << "pad " << m.pad;
    EXPECT_EQ(world_.TakeSystemSounds(), std::vector<int>{1});
  }
  // Down from the bottom of the right column goes to the tabs too.
  for (int i = 0; i < 14; ++i) Pad(kDown);
  ASSERT_EQ(Hover(), 14);
  Pad(kRight);
  ASSERT_EQ(Hover(), 29);
  Pad(kDown);
  EXPECT_EQ(Hover(), 102);
  // The mouse hovers what it is over.
  MoveMouse(20 + 10, 34 + 29 * 3 + 5);
  EXPECT_EQ(Hover(), 3);
  MoveMouse(426 + 4, 6 + 4);
  EXPECT_EQ(Hover(), 101);
}

TEST_F(SoundModeTest, HeardRowsPlayUnheardOnesAreRefused) {
  g_SystemBlock.BgmHeardFlags[1] = 1;
  Open();
  // Play before anything was chosen only answers with the sound.
  Pad(kUp);
  ASSERT_EQ(Hover(), 100);
  world_.TakeSystemSounds();
  Pad(kDecide);
  EXPECT_EQ(world_.TakeSystemSounds(), std::vector<int>{2});
  EXPECT_EQ(CurrentBgm, -1);
  Pad(kDown);
  Pad(kDown);
  Pad(kDown);
  ASSERT_EQ(Hover(), 2);
  world_.TakeSystemSounds();
  Pad(kDecide);  // track 2 was never heard
  EXPECT_EQ(world_.TakeSystemSounds(), std::vector<int>{5});
  EXPECT_EQ(Screen()->chosen, -1);
  EXPECT_EQ(CurrentBgm, -1);
  Pad(kUp);
  world_.TakeSystemSounds();
  Click(Screen()->rows[1]->x + 5, Screen()->rows[1]->y + 5);
  EXPECT_EQ(world_.TakeSystemSounds(), std::vector<int>{2});
  EXPECT_EQ(Screen()->chosen, 1);
  EXPECT_EQ(CurrentBgm, 1);
  EXPECT_EQ(AdvBgmPlayer->GetState(), StreamSound::kPlaying);
  // Stop, then play the chosen track again from the play tab.
  MoveMouse(426 + 4, 6 + 4);
  Pad(kDecide);
  EXPECT_EQ(CurrentBgm, -1);
  Pad(kLeft);
  ASSERT_EQ(Hover(), 100);
  Pad(kDecide);
  EXPECT_EQ(CurrentBgm, 1);
}

TEST_F(SoundModeTest, LeavingFadesTheMusicAndEndsTheWaitAfterTheFade) {
  Open();  // track 0 counts as heard from the start
  Pad(kDecide);
  ASSERT_EQ(CurrentBgm, 0);
  world_.TakeSystemSounds();
  Pad(kCancel);
  EXPECT_EQ(world_.TakeSystemSounds(), std::vector<int>{4});
  EXPECT_EQ(CurrentBgm, -1);  // fading out
  ASSERT_NE(Screen(), nullptr);
  EXPECT_EQ(Screen()->state, 3);
  EXPECT_EQ(Screen()->rows[0]->shown, 0);
  EXPECT_EQ(Screen()->tabs[2]->shown, 0);
  // The background stays while the screen fades out.
  ASSERT_NE(ActiveTransition, nullptr);
  EXPECT_NE(ActiveEventPicture, nullptr);
  EXPECT_EQ(AdvWaitMode, 22u);
  ASSERT_TRUE(FramesUntil([] { return ActiveTransition == nullptr; }));
  EXPECT_NE(ActiveEventPicture, nullptr);
  ASSERT_TRUE(FramesUntil([] { return ActiveSoundMode == nullptr; }, 4));
  EXPECT_EQ(ActiveEventPicture, nullptr);
  Frame();
  EXPECT_NE(AdvWaitMode, 22u);
}

TEST_F(SoundModeTest, TheLeaveTabLeavesWithTheDecideSound) {
  Open();
  Pad(kUp);
  Pad(kLeft);
  ASSERT_EQ(Hover(), 102);
  world_.TakeSystemSounds();
  Click(585 + 2, 5 + 2);
  EXPECT_EQ(world_.TakeSystemSounds(), std::vector<int>{2});
  ASSERT_TRUE(FramesUntil([] { return ActiveSoundMode == nullptr; }));
  Frame();
  EXPECT_NE(AdvWaitMode, 22u);
}

}  // namespace

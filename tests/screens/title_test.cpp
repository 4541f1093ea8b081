// The title screen of host command 2 (its items, the pad, disabled items, a
// leaving choice handed to the script, the load menu and back, the options
// and back) and the attract card of host command 1.
#include "screens/title/title.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adventure/host/host.h"
#include "adventure/objects/object_manager.h"
#include "adventure/services.h"
#include "platform/debug.h"
#include "platform/sound.h"
#include "screens/services.h"
#include "tests/support/message_world.h"
#include "tests/support/pac_writer.h"
#include "tests/support/title_files.h"

namespace {

// Raises a counter on each PlayOnce, so a test can tell which system sound was asked for and how
// often.
class CountingSound : public SoundBuffer {
 public:
  void PlayOnce() override { ++plays; }
  int plays = 0;
};

// Fixture around a drawn message world with a title archive written on the spot. Title code works
// through globals, so SetUp puts the ones used here into a known state and TearDown clears or
// restores them for the next test.
class TitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    testsupport::PacWriter pac;
    // MakerRows() is virtual and is called from SetUp, not from a constructor, so a derived
    // fixture's override already counts when the archive is built.
    for (const auto& [name, bytes] : testsupport::TitleMembers(MakerRows())) pac.Add(name, bytes);
    ASSERT_TRUE(pac.WriteTo("title.pac"));
    ASSERT_TRUE(AdvMainGroup()->AddPac("title.pac"));
    // The global table borrows the fixture's own members. TearDown has to set the entries back to
    // null, or they would dangle once the fixture is destroyed.
    for (int i = 0; i < kSystemSounds; ++i) AdvSystemSounds[i] = &sounds_[i];
    args_.reset(new ScriptCell[kScriptArgCount]());
    // Kept because one test writes both values of it; TearDown puts the old value back, while the
    // unlock flags are simply zeroed again.
    keptLevel2_ = UpdateLevel2;
    UpdateLevel2 = 0;
    for (int32_t& word : g_SystemBlock.UnlockFlags) word = 0;
    AdvSystemState = 0;
    AdvPlayMode = 0;
    AdvWaitMode = kWaitRun;
    ClearInput();
    plat::debugcapture::Take();
  }
  void TearDown() override {
    AdvResetScene();
    for (SoundBuffer*& s : AdvSystemSounds) s = nullptr;
    UpdateLevel2 = keptLevel2_;
    for (int32_t& word : g_SystemBlock.UnlockFlags) word = 0;
    AdvWaitMode = 0;
    AdvPlayMode = 0;
    ClearInput();
  }
  virtual int32_t MakerRows() const { return 24; }

  static void ClearInput() {
    MouseRecord.buttons = 0;
    MouseMoved = 0;
    GamePad.pressed = GamePad.repeat = 0;
  }
  // The wait step runs before the objects, and drawing comes last. Input is wiped at the end, so a
  // test must set it again before each frame that should see it.
  void Frame() {
    AdvWaitStep();
    world_.Frame();
    AdvDrawObjects();
    ClearInput();
  }
  // Sound numbers count from 1: Plays(1) reads sounds_[0]. Zero would index before the array.
  int Plays(int n) const { return sounds_[n - 1].plays; }
  void Call(int32_t command) { AdvSysCall(command, args_.get()); }

  // Host command 2, then frames until the items are in.
  TitleScreen* OpenTitle() {
    Call(2);
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitTitle));
    // The layer is searched only after the flush, and the cast picks the title out from whatever
    // else stands in that layer. Without a match the result stays null, so callers check it first.
    AdvFlushObjects();
    TitleScreen* title = nullptr;
    for (ScreenObject* o : AdvObjectManager()->Layer(ScreenObject::kDefaultLayer)) {
      if (auto* t = dynamic_cast<TitleScreen*>(o)) title = t;
    }
    // Bounded at 80 frames so that a stuck title cannot hang the test. The title is returned even
    // if it never reached state 2.
    for (int i = 0; i < 80 && title != nullptr && title->state != 2; ++i) Frame();
    return title;
  }
  // Arrows are read from the repeat word and buttons such as Z and X from the pressed word, hence
  // Press(0, padbits::Down) but Press(padbits::Z).
  void Press(uint16_t pressed, uint16_t repeat = 0) {
    GamePad.pressed = pressed;
    GamePad.repeat = repeat;
    Frame();
  }

  testsupport::MessageWorld world_;
  CountingSound sounds_[kSystemSounds];
  std::unique_ptr<ScriptCell[]> args_;
  int32_t keptLevel2_ = 0;
};

TEST_F(TitleTest, ItemsStandDownTheLeftAndThePadSkipsAMissingItem) {
  for (const int32_t level2 : {0, 1}) {
    SCOPED_TRACE(level2);
    UpdateLevel2 = level2;
    TitleScreen* title = OpenTitle();
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->state, 2);
    std::vector<int32_t> ys;
    for (const TitleMenu* item : title->items) {
      if (item != nullptr) ys.push_back(item->y);
    }
    // Rows are 34 apart from 16, so the eighth is at 16 + 7 * 34 = 254. When item 3 is absent the
    // later ones close the gap: item 4 then stands at 118, not 152.
    const std::vector<int32_t> eight = {16, 50, 84, 118, 152, 186, 220, 254};
    std::vector<int32_t> nine = eight;
    nine.push_back(288);
    EXPECT_EQ(ys, level2 != 0 ? nine : eight);
    EXPECT_EQ(title->items[3] != nullptr, level2 != 0);
    EXPECT_EQ(title->current, 0);
    EXPECT_EQ(title->items[0]->highlighted, 1);
    Press(0, padbits::Down);
    Press(0, padbits::Down);
    EXPECT_EQ(title->current, 2);
    // Stepping from 2 over a missing item 3 to 4 must still count as one move with one sound.
    const int before = Plays(1);
    Press(0, padbits::Down);
    EXPECT_EQ(title->current, level2 != 0 ? 3 : 4);
    EXPECT_EQ(Plays(1), before + 1);
    EXPECT_EQ(title->items[2]->highlighted, 0);
    // Up wraps round: as many steps as there are items come back.
    for (int i = 0; i < (level2 != 0 ? 9 : 8); ++i) Press(0, padbits::Up);
    EXPECT_EQ(title->current, level2 != 0 ? 3 : 4);
    // The second pass opens its own title, so the first one has to be gone.
    AdvResetScene();
  }
}

TEST_F(TitleTest, ADisabledItemAnswersWithTheRefusalSound) {
  TitleScreen* title = OpenTitle();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->items[4]->enabled, 0);
  EXPECT_EQ(title->items[8]->enabled, 1);
  // Three steps reach item 4 because item 3 is missing at level 0: 1, 2, 4. The cursor may rest on
  // a disabled item; only choosing it is refused, with sound 5 instead of 3 and the state
  // unchanged.
  for (int i = 0; i < 3; ++i) Press(0, padbits::Down);
  ASSERT_EQ(title->current, 4);
  Press(padbits::Z);
  EXPECT_EQ(Plays(5), 1);
  EXPECT_EQ(Plays(3), 0);
  EXPECT_EQ(title->state, 2);
}

TEST_F(TitleTest, ItemZeroIsHandedToTheScriptAfterTheSweep) {
  TitleScreen* title = OpenTitle();
  ASSERT_NE(title, nullptr);
  // A value no choice writes here, so that the 0 expected below can only come from the click.
  g_GameState->variables[kVarConfirmResult] = -5;
  // A click on the item chooses it.
  MouseRecord.x = 40;
  MouseRecord.y = 16;
  MouseRecord.buttons = mousebits::PrimaryPressed;
  Frame();
  EXPECT_EQ(Plays(3), 1);
  EXPECT_EQ(title->state, 3);
  // The result is written in the frame of the click, while the wait mode holds the script until
  // the transition is over.
  EXPECT_EQ(g_GameState->variables[kVarConfirmResult], 0);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitTitle)) << "the script waits for the fade";
  int frames = 0;
  while (AdvWaitMode == static_cast<uint32_t>(kWaitTitle) && frames < 60) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitRun));
  EXPECT_LT(frames, 60);
  EXPECT_EQ(ActiveTransition, nullptr);
}

TEST_F(TitleTest, TheLoadMenuComesBackToChoosingInPlayModeZero) {
  g_SystemBlock.UnlockFlags[3] = 1;
  TitleScreen* title = OpenTitle();
  ASSERT_NE(title, nullptr);
  Press(0, padbits::Down);
  Press(0, padbits::Down);
  ASSERT_EQ(title->current, 2);
  Press(padbits::Z);
  EXPECT_EQ(title->state, 4);
  EXPECT_EQ(AdvPlayMode, 1);
  AdvFlushObjects();
  // The save menu does not have to exist in the frame of the choice, so it is awaited, and then
  // given 40 more frames before X is pressed.
  for (int i = 0; i < 40 && ActiveSaveMenu == nullptr; ++i) Frame();
  ASSERT_NE(ActiveSaveMenu, nullptr);
  for (int i = 0; i < 40; ++i) Frame();
  Press(padbits::X);
  EXPECT_EQ(ActiveSaveMenu, nullptr);
  for (int i = 0; i < 80 && title->state != 2; ++i) Frame();
  EXPECT_EQ(title->state, 2);
  EXPECT_EQ(AdvPlayMode, 0);
  EXPECT_EQ(ActiveTransition, nullptr);
}

TEST_F(TitleTest, ItemSevenOpensTheOptionsAndClosingThemComesBackToChoosing) {
  TitleScreen* title = OpenTitle();
  ASSERT_NE(title, nullptr);
  // Six steps from item 0 land on 7, as the missing item 3 is skipped: 1, 2, 4, 5, 6, 7.
  for (int i = 0; i < 6; ++i) Press(0, padbits::Down);
  ASSERT_EQ(title->current, 7);
  Press(padbits::Z);
  EXPECT_EQ(title->state, 6);
  // Unlike the load menu, the options exist in the very frame of the choice. The fatal check also
  // guards the loop below, which reads through the pointer.
  ASSERT_NE(ActiveConfigScreen, nullptr);
  EXPECT_NE(ActiveTransition, nullptr);  // the capture fade under the options
  for (int i = 0; i < 60 && ActiveConfigScreen->state != 1; ++i) Frame();
  ASSERT_EQ(ActiveConfigScreen->state, 1);
  Frame();
  EXPECT_EQ(title->state, 6);  // the title waits while the options are open

  Press(padbits::X);  // the options close
  EXPECT_EQ(ActiveConfigScreen, nullptr);
  for (int i = 0; i < 80 && title->state != 2; ++i) Frame();
  EXPECT_EQ(title->state, 2);
  EXPECT_EQ(ActiveTransition, nullptr);
  // The cursor is still on the item that opened the options, not back at the first.
  EXPECT_EQ(title->current, 7);
}

// A maker picture of one row has no half height to tear about.
class FlatMakerTest : public TitleTest {
 protected:
  // Reaches the archive through the base SetUp, which asks for the row count while writing it.
  int32_t MakerRows() const override { return 1; }
};

TEST_F(FlatMakerTest, AOneRowMakerPictureIsDrawnUntorn) {
  Call(2);
  for (int i = 0; i < 30; ++i) Frame();
  // Lit at 320 and dark at 319 and 416 pins the row to its place: a shift to the left would light
  // 319, and one to the right would leave 320 dark.
  const uint16_t at = world_.Pixel(320, 450);
  EXPECT_NE(at, 0);
  EXPECT_EQ(world_.Pixel(319, 450), 0);
  EXPECT_EQ(world_.Pixel(416, 450), 0);
}

TEST_F(TitleTest, TheDemoCardPlaysItsJingleAndEndsItsWait) {
  // Acquired before the card starts, so the test has the sound whose buffer it polls. The Release
  // at the end balances this.
  auto* jingle = AdvSoundCache->Acquire(AdvMainGroup(), "Title03.wav");
  ASSERT_NE(jingle, nullptr);
  Call(1);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitDemo));
  int playedAt = -1;
  int gone = -1;
  // Frames count from 1, and only the first hit of each event is recorded. The loop runs five
  // frames past the expected end at 40, so a late end shows as a wrong number instead of -1.
  for (int frame = 1; frame <= 45; ++frame) {
    Frame();
    if (playedAt < 0 && (plat::snd::GetStatus(jingle->buffer) & plat::snd::kStatusPlaying) != 0) playedAt = frame;
    // A card that is marked dead but still pointed to counts as gone too.
    if (gone < 0 && (ActiveDemo == nullptr || ActiveDemo->dead != 0)) gone = frame;
  }
  EXPECT_EQ(playedAt, 8);
  EXPECT_EQ(gone, 40);
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitDemo));
  AdvSoundCache->Release(jingle);
}

}  // namespace

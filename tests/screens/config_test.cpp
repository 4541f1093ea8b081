// The options screen: settings changed with the pad and the mouse, written
// when the screen closes from the menu bar and read back by a fresh load;
// the cursor and scroll kept for the next opening; navigation; volumes.
#include "screens/config/config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "platform/input.h"

#include "adventure/settings/config_file.h"
#include "screens/menubar/menu_bar.h"
#include "screens/services.h"
#include "tests/screens/screen_harness.h"

namespace {

class ConfigTest : public testsupport::ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    SystemBlockDefaults(g_SystemBlock);
  }
  ConfigScreen* Open() {
    auto* s = static_cast<ConfigScreen*>(AdvAddObject(NewConfigScreen(), nullptr));
    EXPECT_TRUE(FramesUntil([&] { return s->state == 1; }, 60));
    return s;
  }
  static int32_t Cursor(const ConfigScreen* s) { return s->CurrentId(); }
  static bool Selected(const ConfigScreen* s, int32_t id) {
    const auto* b = dynamic_cast<const ConfigItemC*>(s->items[id]);
    return b != nullptr && b->selected != 0;
  }
  // Pad presses until the cursor is on an item, at most a screenful of lines.
  void DownTo(const ConfigScreen* s, int32_t id) {
    for (int i = 0; i < 60 && Cursor(s) != id; ++i) Pad(kDown);
    ASSERT_EQ(Cursor(s), id);
  }
};

TEST_F(ConfigTest, ChangesFromTheBarAreWrittenAndReadBack) {
  AdvSystemState = 0;
  AdvWaitMode = kWaitClick;
  AutoSkip = 0;
  ObjectParams p;
  p[1] = 0;
  auto* bar = static_cast<MenuBar*>(AdvAddObject(NewMenuBar(), &p));
  Frame();
  GamePad.pressed = padbits::X;
  Frame();
  ASSERT_TRUE(FramesUntil([&] { return bar->state == MenuBar::kOpen; }, 40));
  Frames(10);
  int target = -1;
  for (int i = 0; i < bar->buttonCount; ++i)
    if (bar->buttons[i]->Kind() == 6) target = i;
  ASSERT_GE(target, 0);
  for (int i = 0; i < 16 && bar->current != bar->buttons[target]; ++i) Pad(padbits::Down);
  Pad(padbits::Z);
  ASSERT_TRUE(FramesUntil([] { return ActiveConfigScreen != nullptr; }, 60));
  auto* s = static_cast<ConfigScreen*>(ActiveConfigScreen);
  ASSERT_TRUE(FramesUntil([&] { return s->state == 1; }, 60));

  ASSERT_EQ(Cursor(s), 0);
  Pad(kLeft);  // music 128 -> 124
  Pad(kLeft);  // -> 120
  DownTo(s, 5);  // the difficulty line starts on its choice, NORMAL
  Pad(kRight);
  Pad(kDecide);  // HARD
  DownTo(s, 17);
  Pad(kRight);
  Pad(kDecide);  // message speed: fast
  DownTo(s, 13);
  Pad(kRight);
  Pad(kRight);
  Pad(kDecide);  // back log 256
  DownTo(s, 38);  // the keypad is the default layout
  Pad(kLeft);
  Pad(kDecide);  // cursor keys
  Pad(kDown);
  const int32_t closedOn = Cursor(s);
  const int32_t scrolled = s->scroll;
  EXPECT_GT(scrolled, 0);

  Pad(kCancel);
  ASSERT_TRUE(FramesUntil([] { return ActiveConfigScreen == nullptr; }, 10));
  Frames(2);
  EXPECT_EQ(g_SystemBlock.ConfigCursor, closedOn);
  EXPECT_EQ(g_SystemBlock.ConfigScroll, scrolled);

  SystemBlockDefaults(g_SystemBlock);
  ASSERT_EQ(AdvLoadConfig(), 1);
  EXPECT_EQ(g_SystemBlock.BgmVolume, 120);
  EXPECT_EQ(g_SystemBlock.BattleDifficulty, 2);
  EXPECT_EQ(g_SystemBlock.TextSpeed, 3);
  EXPECT_EQ(g_SystemBlock.BackLogSize, 256);
  const uint16_t cursorKeys[8] = {0xD0, 0xFFFF, 0xCB, 0xFFFF, 0xC8, 0xFFFF, 0xCD, 0xFFFF};
  EXPECT_TRUE(std::equal(cursorKeys, cursorKeys + 8, g_SystemBlock.KeyMap));
  EXPECT_EQ(g_SystemBlock.ConfigCursor, closedOn);

  // The next opening starts where this one closed.
  Frames(80);
  ConfigScreen* again = Open();
  EXPECT_EQ(Cursor(again), closedOn);
  EXPECT_EQ(again->scroll, scrolled);
}

TEST_F(ConfigTest, NavigationWrapsAndTheCloseButtonStoresNoCursor) {
  ConfigScreen* s = Open();
  Pad(kUp);  // from the first line to the last built (the last button line)
  EXPECT_EQ(Cursor(s), 46);
  Pad(kDown);
  EXPECT_EQ(Cursor(s), 0);
  DownTo(s, 5);
  Pad(kLeft);
  EXPECT_EQ(Cursor(s), 4);
  Pad(kLeft);  // wraps within the line: 4 5 6 3
  EXPECT_EQ(Cursor(s), 3);
  Pad(kRight);
  EXPECT_EQ(Cursor(s), 4);
  // Choosing the chosen button again changes nothing.
  Pad(kDecide);
  Pad(kDecide);
  EXPECT_EQ(g_SystemBlock.BattleDifficulty, 0);
  EXPECT_TRUE(Selected(s, 4));
  EXPECT_FALSE(Selected(s, 5));

  s->MoveCursor(s->items[ConfigScreen::kClose]);
  Pad(kDecide);
  ASSERT_TRUE(FramesUntil([] { return ActiveConfigScreen == nullptr; }, 5));
  EXPECT_EQ(g_SystemBlock.ConfigCursor, -1);
  Frames(80);
  EXPECT_EQ(Cursor(Open()), 0);
}

TEST_F(ConfigTest, SavedCursorOutsideTheItemsStartsOnTheMusic) {
  g_SystemBlock.ConfigCursor = 200;
  EXPECT_EQ(Cursor(Open()), 0);
}

TEST_F(ConfigTest, VolumesFollowTheirFormulas) {
  const int32_t music[][2] = {{0, -10000}, {64, -2773}, {128, -507}};
  for (const auto& [v, want] : music) EXPECT_EQ(ConfigMusicVolume(v), want) << v;
  const int32_t voice[][2] = {{0, -10000}, {64, -2500}, {128, 0}};
  for (const auto& [v, want] : voice) EXPECT_EQ(ConfigVoiceVolume(v), want) << v;

  ConfigScreen* s = Open();
  auto* slider = static_cast<ConfigItemD*>(s->items[0]);
  ASSERT_EQ(slider->fillWidth, 512);
  const int32_t left = slider->x + 3;
  const int32_t offsets[][2] = {{0, 0}, {1, 0}, {2, 1}, {510, 128}, {600, 128}};
  for (const auto& [off, want] : offsets) {
    slider->SetFromMouse(left + off, slider->y);
    EXPECT_EQ(slider->value, want) << off;
  }
  // A click on the track sets the volume from the mouse.
  Click(left + 256, slider->y + 4);
  EXPECT_EQ(g_SystemBlock.BgmVolume, 64);
}

TEST_F(ConfigTest, KeyNamesComeFromTheTable) {
  char name[24];
  EXPECT_EQ(AdvKeyCodeName(0x2D, name), 1);
  EXPECT_STREQ(name, "\x82\x77");  // full-width X
  EXPECT_EQ(AdvKeyCodeName(0xD3, name), 1);
  EXPECT_STREQ(name, "DELETE");
  EXPECT_EQ(AdvKeyCodeName(0x01, name), 0);  // Escape has no name
  EXPECT_STREQ(name, "");
}

}  // namespace

namespace {

namespace hl = plat::input::headless;
namespace dik = plat::input::dik;

class ConfigKeyTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    hl::Reset();
    ASSERT_EQ(INP_Init(), 1);
  }
  void TearDown() override {
    INP_Shutdown();
    hl::Reset();
    ConfigTest::TearDown();
  }
  // A frame with the keys given down (the others up).
  void Keys(std::initializer_list<int> down) {
    for (int k = 0; k < 256; ++k) hl::SetKey(k, false);
    for (int k : down) hl::SetKey(k, true);
    INP_ReadKeyboard();
    Frame();
  }
};

TEST_F(ConfigKeyTest, TakingAHeldKeySwapsAndHeldKeysWaitForRelease) {
  ConfigScreen* s = Open();
  s->MoveCursor(s->items[39]);
  Keys({dik::Z});  // held as the prompt opens
  Pad(kDecide);
  ASSERT_EQ(s->state, 4);
  EXPECT_EQ(s->id, 8);
  Keys({dik::Z});
  EXPECT_EQ(s->state, 4);  // still held: does not count
  Keys({});
  Keys({dik::X, dik::C});  // two new keys: the lower code
  EXPECT_EQ(s->state, 5);
  EXPECT_EQ(g_SystemBlock.KeyMap[8], 0x2D);
  EXPECT_EQ(g_SystemBlock.KeyMap[9], 0x2C);  // "B" had X: it takes Z
  Keys({});

  // Escape cancels and changes nothing.
  s->MoveCursor(s->items[40]);
  Pad(kDecide);
  ASSERT_EQ(s->state, 4);
  Keys({dik::Escape});
  EXPECT_EQ(s->state, 1);
  EXPECT_EQ(g_SystemBlock.KeyMap[9], 0x2C);
}

}  // namespace

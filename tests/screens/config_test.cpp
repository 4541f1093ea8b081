// The options screen: settings changed with the pad and the mouse, written
// when the screen closes from the menu bar and read back by a fresh load;
// the cursor and scroll kept for the next opening; navigation; volumes; the
// colours and their reset, the voice switches, the collected items' toggles
// and the help chips.
#include "screens/config/config.h"
#include "screens/config/config_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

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
  Pad(kUp);  // from the first line to the last built: nothing is collected,
  EXPECT_EQ(Cursor(s), 82);  // so the last line of voice switches
  Pad(kDown);
  EXPECT_EQ(Cursor(s), 0);
  s->MoveCursor(s->items[ConfigScreen::kClose]);
  Pad(kUp);
  EXPECT_EQ(Cursor(s), ConfigScreen::kReset);
  s->MoveCursor(s->items[ConfigScreen::kClose]);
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

TEST_F(ConfigTest, ColourSlidersMakeThePaletteAndTheResetRestoresIt) {
  uint16_t defaults[kTextPaletteEntries];
  BuildTextPalette(defaults);
  ConfigScreen* s = Open();
  const PixelFormat& f = g_PixelFormat;
  auto slider = [&](int32_t id) { return static_cast<ConfigItemB*>(s->items[id]); };
  // The sliders start on the stored colour: entry 0 is (160, 240, 240).
  EXPECT_EQ(slider(47)->value, 160);
  EXPECT_EQ(slider(48)->value, 240);
  EXPECT_EQ(slider(49)->value, 240);

  s->MoveCursor(slider(47));
  Pad(kLeft);
  EXPECT_EQ(slider(47)->value, 152);
  EXPECT_EQ(g_SystemBlock.TextPalette[0], PackPixel(f, 152, 240, 240));
  s->MoveCursor(slider(49));
  Pad(kRight);  // already at the maximum
  EXPECT_EQ(slider(49)->value, 240);
  // Colour 1's green from the mouse: the track's left end is 0.
  ConfigItemB* green = slider(51);
  s->MoveCursor(slider(50));
  Pad(kDown);  // the list scrolls to the line
  ASSERT_EQ(Cursor(s), 51);
  ASSERT_GE(green->y + 20, 40);
  ASSERT_LT(green->y + 24, 472);
  Click(green->TrackX(), green->y + 24);
  EXPECT_EQ(green->value, 0);
  EXPECT_EQ(g_SystemBlock.TextPalette[1], PackPixel(f, 240, 0, 0));

  // A refused reset keeps the colours; an accepted one restores all seven.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    s->MoveCursor(s->items[ConfigScreen::kReset]);
    Pad(kDecide);
    ASSERT_EQ(s->state, 3);
    ASSERT_TRUE(FramesUntil([] { return ActiveConfirmDialog != nullptr && ActiveConfirmDialog->state == 2; }, 30));
    GamePad.pressed = yes ? padbits::Z : padbits::X;
    Frame();
    ASSERT_TRUE(FramesUntil([&] { return s->state == 1; }, 60));
    EXPECT_EQ(g_SystemBlock.TextPalette[0] == defaults[0], yes);
    EXPECT_EQ(slider(47)->value, yes ? 160 : 152);
    EXPECT_EQ(slider(51)->value, yes ? 204 : 0);
  }
  EXPECT_TRUE(std::equal(defaults, defaults + 7, g_SystemBlock.TextPalette));
}

// Collected-item records for the toggles: kind, collected, hinted, on.
struct ItemCase {
  int record;
  uint32_t kind;
  bool got, hinted, on;
};

class ConfigItemsTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    std::copy(ItemInfo, ItemInfo + kItemInfoRows, kept_);
    for (ItemInfoRow& r : ItemInfo) r = ItemInfoRow{};
    const ItemCase cases[] = {
        {0, 0, true, false, false},   {1, 1, true, false, false},   // a kind that is no option
        {2, 2, true, false, true},    {3, 0, false, true, false},   // hinted only
        {12, 0, true, false, false},  {13, 0, true, false, true},   {14, 2, true, false, false},
        {15, 0, true, false, false},  {19, 0, true, false, false},  {28, 3, true, false, true},
        {29, 1, true, false, false},  {30, 9, true, false, false},  // a kind outside the five
        {31, 4, true, false, false},
    };
    for (const ItemCase& c : cases) {
      ItemInfo[c.record].kind = c.kind;
      std::snprintf(ItemInfo[c.record].name, sizeof ItemInfo[c.record].name, "ITEM%02d", c.record);
      std::snprintf(ItemInfo[c.record].description, sizeof ItemInfo[c.record].description, "DESCRIPTION");
      std::snprintf(ItemInfo[c.record].hint, sizeof ItemInfo[c.record].hint, "HINT");
      g_SystemBlock.ItemGot[c.record] = c.got;
      g_SystemBlock.ItemMark[c.record] = c.hinted;
      g_SystemBlock.ItemOn[c.record] = c.on;
    }
    g_SystemBlock.ExclusiveItem = 1;
  }
  void TearDown() override {
    std::copy(kept_, kept_ + kItemInfoRows, ItemInfo);
    ConfigTest::TearDown();
  }
  static bool On(const ConfigScreen* s, int32_t id) {
    return static_cast<const ConfigItemA*>(s->items[id])->selected != 0;
  }
  void Choose(ConfigScreen* s, int32_t id) {
    s->MoveCursor(s->items[id]);
    Pad(kDecide);
  }
  static std::vector<uint16_t> Picture(const ScreenObject* row) {
    const ImageSurface* image = static_cast<const MenuWidget*>(row)->image;
    std::vector<uint16_t> px(static_cast<size_t>(image->width * image->height));
    const_cast<ImageSurface*>(image)->ReadPixels(px.data(), image->width, image->height);
    return px;
  }

  ItemInfoRow kept_[kItemInfoRows];
};

TEST_F(ConfigItemsTest, TogglesFollowTheirGroupsAndSurviveTheFile) {
  ConfigScreen* s = Open();
  // Every record has its line; toggles only for collected options.
  for (int n = 0; n < kItemInfoRows; ++n) EXPECT_NE(s->rows[ConfigScreen::kFirstItemRow + n], nullptr) << n;
  const std::vector<int32_t> built = {86, 88, 98, 99, 100, 101, 105, 114, 115};
  std::vector<int32_t> toggles;
  for (int32_t id = ConfigScreen::kFirstToggle; id < ConfigScreen::kClose; ++id)
    if (s->items[id] != nullptr) toggles.push_back(id);
  EXPECT_EQ(toggles, built);
  EXPECT_TRUE(On(s, 88));
  EXPECT_TRUE(On(s, 114));

  // Down from the last voice line runs through the toggles, 105 before 99.
  s->MoveCursor(s->items[82]);
  std::vector<int32_t> order;
  for (int i = 0; i < 6; ++i) {
    Pad(kDown);
    order.push_back(Cursor(s));
  }
  EXPECT_EQ(order, (std::vector<int32_t>{86, 88, 98, 105, 99, 100}));

  Choose(s, 86);  // a free toggle flips
  EXPECT_EQ(g_SystemBlock.ItemOn[0], 1);
  EXPECT_TRUE(On(s, 86));
  Choose(s, 98);  // outside the groups: nothing changes
  EXPECT_EQ(g_SystemBlock.ItemOn[12], 0);
  // The group of six: only the chosen one on, chosen again it stays on.
  for (int k = 0; k < 2; ++k) {
    Choose(s, 101);
    EXPECT_EQ(g_SystemBlock.ExclusiveItem, 3);
    for (int32_t id = 99; id <= 104; ++id) EXPECT_EQ(g_SystemBlock.ItemOn[id - 86], id == 101 ? 1 : 0) << id;
    EXPECT_TRUE(On(s, 101));
    EXPECT_FALSE(On(s, 99));
  }
  // The pair: turning one on turns the other off; both may be off.
  Choose(s, 115);
  EXPECT_EQ(g_SystemBlock.ItemOn[28], 0);
  EXPECT_EQ(g_SystemBlock.ItemOn[29], 1);
  EXPECT_FALSE(On(s, 114));
  Choose(s, 115);
  EXPECT_EQ(g_SystemBlock.ItemOn[29], 0);
  EXPECT_FALSE(On(s, 115));
  Choose(s, 114);

  // Voice switches: speakers 1..15, then all others.
  const int32_t voices[][2] = {{70, 1}, {84, 15}, {85, -1}};
  for (const auto& [id, speaker] : voices) {
    Choose(s, id);
    const int32_t word = speaker < 0 ? g_SystemBlock.VoiceEnableOthers : g_SystemBlock.VoiceEnable[speaker];
    EXPECT_EQ(word, 0) << id;
    EXPECT_FALSE(Selected(s, id));
  }
  Choose(s, 70);
  EXPECT_EQ(g_SystemBlock.VoiceEnable[1], 1);
  s->MoveCursor(s->items[47]);
  Pad(kLeft);

  Pad(kCancel);
  ASSERT_TRUE(FramesUntil([] { return ActiveConfigScreen == nullptr; }, 10));
  ASSERT_EQ(AdvSaveConfig(), 1);
  const SystemBlock changed = g_SystemBlock;
  SystemBlockDefaults(g_SystemBlock);
  ASSERT_EQ(AdvLoadConfig(), 1);
  EXPECT_EQ(g_SystemBlock.ExclusiveItem, 3);
  EXPECT_TRUE(std::equal(changed.ItemOn, changed.ItemOn + kItemWords, g_SystemBlock.ItemOn));
  EXPECT_TRUE(std::equal(changed.VoiceEnable, changed.VoiceEnable + kVoiceSpeakers, g_SystemBlock.VoiceEnable));
  EXPECT_EQ(g_SystemBlock.VoiceEnableOthers, 0);
  EXPECT_EQ(g_SystemBlock.VoiceEnable[15], 0);
  EXPECT_EQ(g_SystemBlock.ItemOn[28], 1);
  EXPECT_EQ(g_SystemBlock.TextPalette[0], changed.TextPalette[0]);
  EXPECT_NE(g_SystemBlock.TextPalette[0], PackPixel(g_PixelFormat, 160, 240, 240));
}

TEST_F(ConfigItemsTest, ItemLinesShowWhatIsKnownAndAStrangeKindTakesTheLastColour) {
  ConfigScreen* s = Open();
  auto line = [&](int n) { return s->rows[ConfigScreen::kFirstItemRow + n]; };
  // Records 30 (kind 9) and 31 (kind 4) differ only in their number.
  std::snprintf(ItemInfo[31].name, sizeof ItemInfo[31].name, "ITEM30");
  ObjectParams p;
  p[12] = 1;
  auto* a = static_cast<ConfigHintRow*>(line(30));
  auto* b = static_cast<ConfigHintRow*>(line(31));
  a->DrawRow(&p);
  b->DrawRow(&p);
  EXPECT_EQ(Picture(a), Picture(b));
  // Collected, hinted and unknown lines all draw something, and differently.
  const std::vector<uint16_t> blank(Picture(line(0)).size(), 0);
  EXPECT_NE(Picture(line(0)), blank);
  EXPECT_NE(Picture(line(3)), blank);
  EXPECT_NE(Picture(line(4)), blank);
  EXPECT_NE(Picture(line(3)), Picture(line(4)));
}

TEST_F(ConfigItemsTest, HelpChipsNameTheCurrentItem) {
  ConfigScreen* s = Open();
  struct HelpCase {
    int32_t id;
    std::string help;
  };
  const HelpCase cases[] = {
      {0, kConfigHelpLines[0]},
      {68, kConfigHelpLines[68]},
      {52, std::string(kConfigColourOwners[1]) + kConfigColourHelpMiddle + kConfigColourChannels[2] +
               kConfigColourHelpEnd},
      {85, std::string(kConfigSpeakers[15]) + kConfigVoiceHelpEnd},
      {101, std::string("ITEM15") + kConfigOptionHelpEnd},
      {98, ""},
  };
  auto chipText = [&]() -> std::string {
    auto* chip = static_cast<HelpChip*>(s->helpChip);
    if (chip == nullptr || chip->text == nullptr) return "(none)";
    return static_cast<MessageText*>(chip->text)->Source();
  };
  EXPECT_EQ(chipText(), kConfigHelpLines[0]);  // shown once the screen is ready
  for (const HelpCase& c : cases) {
    s->MoveCursor(s->items[c.id]);
    s->ScrollTo(s->items[c.id]->GetHomeY() + s->scroll - 216);
    s->ShowHelp();
    EXPECT_EQ(chipText(), c.help) << c.id;
  }
  s->MoveCursor(s->items[ConfigScreen::kClose]);
  s->ShowHelp();
  EXPECT_EQ(s->helpChip, nullptr);
  // Moving with the pad brings the next item's chip.
  s->MoveCursor(s->items[0]);
  Pad(kDown);
  EXPECT_EQ(chipText(), kConfigHelpLines[1]);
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

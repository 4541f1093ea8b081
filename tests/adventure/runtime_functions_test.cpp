// The adventure runtime's free functions: fade-speed scaling, volumes, the
// digit splitter, the back log, text colours, seen flags, event pictures,
// object removal, the launchers' common steps and scenario jumps.
#include "adventure/runtime/runtime_functions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/files/pac_archive.h"
#include "adventure/objects/object_manager.h"
#include "adventure/objects/ptr_list.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/event_cg_picture.h"
#include "adventure/script/script_host.h"
#include "adventure/services.h"
#include "adventure/settings/info_tables.h"
#include "adventure/settings/system_block.h"
#include "engine/display/display.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/window.h"
#include "tests/support/image_files.h"
#include "tests/support/pac_writer.h"
#include "tests/support/script_assembler.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = plat::fs;

// Records what is asked of it.
class Probe : public ScreenObject {
 public:
  // Counts the call and stops there, without the base class's closing. A probe that was asked to
  // close keeps its state and can serve again in the next step of a test.
  void BeginClose() override { ++closes; }
  void Kill() override {
    ++kills;
    ScreenObject::Kill();
  }
  int closes = 0, kills = 0;
};

// Gives a test its own folder, a headless platform, default settings, a new game state and an
// empty back log. TearDown clears the object pointers but not the info tables, AdvGroups or
// AdvScript, so a test that fills those has to undo it at its end.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
    SystemBlockDefaults(g_SystemBlock);
    g_GameState = new GameState;
    AdvBackLog = new PtrList;
  }
  void TearDown() override {
    // The entries go before the list that holds them, and the list before its pointer is cleared.
    AdvClearBackLog();
    delete AdvBackLog;
    AdvBackLog = nullptr;
    delete g_GameState;
    g_GameState = nullptr;
    // Probes are locals of the test body and are gone by now, so the slots are overwritten here
    // without following the pointers.
    for (ScreenObject*& o : ObjectSlots) o = nullptr;
    for (ScreenObject*& o : TextAreas) o = nullptr;
    for (ScreenObject*& o : MessageWindows) o = nullptr;
    for (ScreenObject*& o : FaceIcons) o = nullptr;
    ActiveEventPicture = ActiveTransition = nullptr;
    plat::debugcapture::Enable(false);
  }
  testsupport::TempFolder folder_{true};
};

TEST_F(RuntimeTest, FadeSpeedScalesTheStep) {
  const struct {
    // Speed 1 halves and speed 3 doubles; 2 and 0 leave the step alone. Halving truncates, 25 to
    // 12, but a step of 1 stays 1, since a fade with step 0 would not advance. Doubling stops at
    // the 32-bit limits instead of wrapping.
    int32_t speed, step, want;
  } cases[] = {{1, 25, 12}, {3, 25, 50}, {2, 25, 25}, {0, 25, 25}, {1, 1, 1}, {1, 2, 1}, {1, 0, 0}, {3, 1, 2},
                 {3, INT32_MAX, INT32_MAX}, {3, INT32_MIN, INT32_MIN}, {1, INT32_MIN, INT32_MIN / 2}};
  for (const auto& c : cases) {
    g_SystemBlock.FadeSpeed = c.speed;
    EXPECT_EQ(AdvScaleFadeStep(c.step), c.want) << c.speed << " " << c.step;
  }
}

TEST_F(RuntimeTest, Volumes) {
  // The level is first scaled by 115/128, so full volume is not 0: 115 - 128 = -13, and -13 * 5000
  // / 128 truncates to -507.
  EXPECT_EQ(AdvBgmVolume(128), -507);
  // 115 * 1 / 128 is 0 in integers, which gives -128 * 5000 / 128 = -5000. Level 0 would come out
  // the same by the formula, so its -10000 has to be a case of its own.
  EXPECT_EQ(AdvBgmVolume(1), -5000);
  EXPECT_EQ(AdvBgmVolume(0), -10000);
  EXPECT_EQ(AdvBgmVolume(64), ((115 * 64 / 128 - 128) * 5000) / 128);
  EXPECT_EQ(AdvSoundCacheVolume(0), -10000);
  EXPECT_EQ(AdvSoundCacheVolume(128), 0);
  EXPECT_EQ(AdvSoundCacheVolume(1), -4960);  // (5 - 640) * 1000 / 128, truncated
}

TEST_F(RuntimeTest, SplitDigits) {
  int32_t d[10];
  // The third argument is a least width: 0 has no digits of its own and is filled up with zeros to
  // three. With width 0 the same value gives a count of 0.
  EXPECT_EQ(AdvSplitDigits(0, d, 3), 3);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[1], 0);
  EXPECT_EQ(d[2], 0);
  EXPECT_EQ(AdvSplitDigits(1204, d, 2), 4);
  // The lowest digit comes first, and a width below the number's length cuts nothing: 1204 with
  // width 2 still gives four digits.
  EXPECT_EQ((std::vector<int32_t>(d, d + 4)), (std::vector<int32_t>{4, 0, 2, 1}));
  EXPECT_EQ(AdvSplitDigits(0, d, 0), 0);
  // The largest 32-bit value has ten digits, so an array of ten is enough for a width up to ten.
  // Its leading 2 lands in d[9].
  EXPECT_EQ(AdvSplitDigits(2147483647, d, 0), 10);
  EXPECT_EQ(d[9], 2);
}

TEST_F(RuntimeTest, BackLogKeepsTheNewestAndCutsWholeCharacters) {
  g_SystemBlock.BackLogSize = 64;
  // A hundred entries into a log of 64 push out the oldest 36, numbers 0 to 35. The last has
  // colour 99 % 3 = 0.
  for (int i = 0; i < 100; ++i) AdvPushBackLog(static_cast<uint32_t>(i % 3), std::to_string(i).c_str());
  ASSERT_EQ(AdvBackLog->Count(), 64u);
  EXPECT_STREQ(static_cast<BackLogEntry*>(AdvBackLog->First())->text, "36");
  EXPECT_STREQ(static_cast<BackLogEntry*>(AdvBackLog->Last())->text, "99");
  EXPECT_EQ(static_cast<BackLogEntry*>(AdvBackLog->Last())->colour, 0u);

  // 1,024 bytes: one byte, then double-byte characters; the last that would
  // pass byte 1,023 is left out whole.
  std::string longText = "a";
  while (longText.size() < 1024) longText += "\x82\xA0";
  AdvPushBackLog(1, longText.c_str());
  const char* kept = static_cast<BackLogEntry*>(AdvBackLog->Last())->text;
  EXPECT_EQ(std::strlen(kept), 1023u);
  EXPECT_EQ(std::string(kept), longText.substr(0, 1023));
  std::string even;
  while (even.size() < 1100) even += "\x82\xA0";
  AdvPushBackLog(1, even.c_str());
  // Without the leading single byte the pairs end on even lengths: 511 pairs make 1022, and one
  // more would reach 1024. Byte 1023 stays unused rather than holding half a character.
  EXPECT_EQ(std::strlen(static_cast<BackLogEntry*>(AdvBackLog->Last())->text), 1022u);
  AdvClearBackLog();
  EXPECT_EQ(AdvBackLog->Count(), 0u);
}

TEST_F(RuntimeTest, TextColoursSwapElevenAndTwelve) {
  // Each entry holds 100 plus its own index, so the colour returned tells which entry was read.
  // Indexes below 0 or past the table fall back to entry 16.
  for (int i = 0; i < kTextPaletteEntries; ++i) g_SystemBlock.TextPalette[i] = static_cast<uint16_t>(100 + i);
  const struct {
    int32_t index, entry;
  } cases[] = {{0, 0}, {10, 10}, {11, 12}, {12, 11}, {13, 13}, {15, 15}, {16, 16}, {-1, 16}, {99, 16}};
  for (const auto& c : cases) EXPECT_EQ(AdvGetTextColour(c.index), 100 + c.entry) << c.index;
}

TEST_F(RuntimeTest, SeenFlagWrittenOnce) {
  // Fills the table with a value that is neither 42 nor 43, so the cell set next is the one match
  // for 42.
  std::memset(CGInfo, 0xFF, sizeof CGInfo);
  CGInfo[3].cg[7] = 42;
  AdvMarkCgSeen(42);
  EXPECT_EQ(g_SystemBlock.CgSeenFlags[3][7], 1u);
  ASSERT_TRUE(fs::Exists("Save\\Config.dat"));
  // Removing the settings file makes a second write visible: if it is back after the call, the
  // call wrote it.
  fs::Remove("Save\\Config.dat");
  AdvMarkCgSeen(42);
  EXPECT_FALSE(fs::Exists("Save\\Config.dat")) << "already seen: not written again";
  AdvMarkCgSeen(43);
  // The unused cells are all one bits, the pattern of -1, yet asking for -1 must not count as a
  // picture seen and write the settings.
  AdvMarkCgSeen(-1);
  EXPECT_FALSE(fs::Exists("Save\\Config.dat"));
  std::memset(CGInfo, 0, sizeof CGInfo);
}

TEST_F(RuntimeTest, RemoveObjectKillsOnAFilledScreenElseCloses) {
  Probe a, b, c;
  ObjectSlots[2] = &a;
  ObjectSlots[100] = &b;
  g_GameState->characters[2] = 55;
  AdvRemoveObject(2);
  EXPECT_EQ(a.closes, 1);
  EXPECT_EQ(a.kills, 0);
  // Slot 2 is a character slot, so its entry in the game state is emptied as well. Otherwise a
  // save would still name the removed character.
  EXPECT_EQ(g_GameState->characters[2], -1);
  g_GameState->screenFilled = 1;
  AdvRemoveObject(100);
  EXPECT_EQ(b.kills, 1);
  // A shown picture lets it close even on a filled screen.
  ActiveEventPicture = &c;
  ObjectSlots[100] = &b;
  AdvRemoveObject(100);
  EXPECT_EQ(b.closes, 1);
  // One below and one past the slots: both must return without touching the array.
  AdvRemoveObject(-1);
  AdvRemoveObject(kObjectSlots);
}

TEST_F(RuntimeTest, LaunchersCloseMessagesUnlessKeptAndFinishFades) {
  Probe text, window, face, character, running;
  TextAreas[3] = &text;
  MessageWindows[3] = &window;
  FaceIcons[3] = &face;
  ObjectSlots[1] = &character;
  // A character halfway through a fade. The launcher must bring it to state 1 and full strength,
  // 256, before the transition starts.
  character.state = 0;
  character.progress = 40;
  ActiveTransition = &running;
  g_GameState->screenFilled = 1;

  g_GameState->variables[kVarKeepMessages] = 1;
  AdvFadeIn(8);
  EXPECT_EQ(g_GameState->screenFilled, 0);
  EXPECT_EQ(character.state, 1);
  EXPECT_EQ(character.progress, 256);
  EXPECT_EQ(running.kills, 0) << "a fade-in leaves the running transition";
  EXPECT_EQ(text.closes, 0);
  EXPECT_EQ(TextAreas[3], &text);

  g_GameState->screenFilled = 1;
  AdvFadeOut(8);
  EXPECT_EQ(g_GameState->screenFilled, 1);
  EXPECT_EQ(running.kills, 1);

  g_GameState->variables[kVarKeepMessages] = 0;
  AdvBlockWipeOut(4);
  EXPECT_EQ(text.closes, 1);
  EXPECT_EQ(window.closes, 1);
  EXPECT_EQ(face.closes, 1);
  EXPECT_EQ(TextAreas[3], nullptr);
  // The launcher clears the text area and face icon entries itself, unlike those of the message
  // windows.
  EXPECT_EQ(FaceIcons[3], nullptr);
  EXPECT_EQ(MessageWindows[3], &window) << "windows clear their own entry";

  // Dive closes the messages even when they are to be kept.
  TextAreas[3] = &text;
  g_GameState->variables[kVarKeepMessages] = 1;
  AdvStartDive();
  // The counter goes on from the block wipe, so the second close is the one made here.
  EXPECT_EQ(text.closes, 2);

  // Logout removes every script object.
  ObjectSlots[3009] = &character;
  AdvStartLogout();
  // The same probe also sits in slot 1, so it may be asked to close more than once.
  EXPECT_GE(character.closes, 1);
  for (int32_t c : g_GameState->characters) EXPECT_EQ(c, -1);

  AdvFinishTransition();
  EXPECT_EQ(running.state, 2);
}

TEST_F(RuntimeTest, EventPictureComposedFromItsRowAndRemoved) {
  g_Display = DisplayState{};
  int32_t fullScreen = 0;
  ASSERT_EQ(DD_Init(640, 480, 16, fullScreen), 1);
  AdvCreateObjectManager();
  ImageCache cache;
  AdvImageCacheObject = &cache;
  // A 4x4 base picture and a 2x2 part, 24-bit.
  auto solid = [](int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    fixtures::BmpLayout layout;
    layout.width = w;
    layout.height = h;
    layout.bitCount = 24;
    // The pixel bytes go in as blue, green, red. With one colour per picture the order of the rows
    // does not matter.
    for (int i = 0; i < w * h; ++i) layout.pixels.insert(layout.pixels.end(), {b, g, r});
    return fixtures::MakeBmp(layout);
  };
  testsupport::PacWriter pac;
  pac.Add("Base.bmp", solid(4, 4, 255, 0, 0)).Add("Part.bmp", solid(2, 2, 0, 0, 255));
  ASSERT_TRUE(pac.WriteTo("Visual.pac"));
  PacArchive group;
  ASSERT_TRUE(group.AddPac("Visual.pac"));
  AdvGroups[kGroupMain] = &group;
  std::memset(VisualInfo, 0, sizeof VisualInfo);
  std::strcpy(VisualInfo[5].base, "Base.bmp");
  // Parts 0 and 1 have empty names, so this also shows that an empty part is skipped and does not
  // end the list.
  std::strcpy(VisualInfo[5].parts[2].name, "Part.bmp");
  VisualInfo[5].parts[2].x = 1;
  VisualInfo[5].parts[2].y = 2;

  AdvShowCg(5);
  ASSERT_NE(ActiveEventPicture, nullptr);
  EXPECT_EQ(g_GameState->eventCg, 5);
  ImageSurface* picture = ActiveEventPicture->image;
  ASSERT_NE(picture, nullptr);
  std::vector<uint16_t> px(640 * 480);
  ASSERT_EQ(picture->ReadPixels(px.data(), 640, 480), 1);
  EXPECT_EQ(px[0], DD_PackColor(255, 0, 0));
  // The part covers x 1 to 2 and y 2 to 3. Pixel (3, 3) lies beside it and shows the base; (5, 0)
  // lies outside the 4x4 base and stays 0.
  EXPECT_EQ(px[2 * 640 + 1], DD_PackColor(0, 0, 255));
  EXPECT_EQ(px[3 * 640 + 3], DD_PackColor(255, 0, 0));
  EXPECT_EQ(px[5], 0);
  EXPECT_EQ(cache.Count(), 0u) << "the pictures go back after drawing";

  // A second picture replaces the first; an id outside the table draws nothing.
  AdvShowCg(926 + 1);
  // The number is recorded although no row could be drawn for it.
  EXPECT_EQ(g_GameState->eventCg, 927);
  AdvFlushObjects();
  AdvRemoveCg();
  EXPECT_EQ(ActiveEventPicture, nullptr);
  EXPECT_EQ(g_GameState->eventCg, -1);
  AdvSweepObjects();

  // The objects go first, while the group, the cache and the display still exist. The global
  // pointers are then cleared because they point to locals of this test.
  AdvDestroyObjectManager();
  AdvGroups[kGroupMain] = nullptr;
  AdvImageCacheObject = nullptr;
  std::memset(VisualInfo, 0, sizeof VisualInfo);
  DD_ReleaseAll();
}

TEST_F(RuntimeTest, ScenarioJumpNamesTheScenarioAndResetsTheCounts) {
  testsupport::PacWriter pac;
  pac.Add("Story2.bin", testsupport::AssembleScriptBytes("@0:\n host 1 0\n end\n@1:\n host 2 0\n end\n"));
  ASSERT_TRUE(pac.WriteTo("Script.pac"));
  PacArchive group;
  ASSERT_TRUE(group.AddPac("Script.pac"));
  AdvGroups[kGroupMain] = &group;
  AdvScript = new AdvScriptHost;
  std::memset(ScriptInfo, 0, sizeof ScriptInfo);
  // Differs from the name passed to the jump in case alone, so finding row 7 shows that case is
  // ignored. The game state keeps the caller's spelling.
  std::strcpy(ScriptInfo[7].name, "STORY2.BIN");
  g_GameState->savedCommandCount = 30;
  CommandCounter = 12;

  ASSERT_TRUE(AdvJumpToScenario("Story2.bin", 1));
  EXPECT_STREQ(g_GameState->scenario, "Story2.bin");
  EXPECT_EQ(g_GameState->scenarioIndex, 7);
  EXPECT_EQ(g_GameState->entry, 1);
  EXPECT_EQ(g_GameState->savedCommandCount, 0);
  EXPECT_EQ(CommandCounter, 0);
  EXPECT_FALSE(AdvJumpToScenario("Missing.bin", 0));
  // A scenario that is not found leaves the current one in place.
  EXPECT_STREQ(g_GameState->scenario, "Story2.bin");

  delete AdvScript;
  AdvScript = nullptr;
  AdvGroups[kGroupMain] = nullptr;
  std::memset(ScriptInfo, 0, sizeof ScriptInfo);
}

}  // namespace

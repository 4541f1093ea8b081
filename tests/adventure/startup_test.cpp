// Adventure start-up and shutdown over archives the tests build (here and on
// a fake disc), the messages of missing archives and of a missing title
// scenario, and the adventure frame: action flags, the mouse, the play
// clock, the shake, the title skip and the cursor marks.
#include "adventure/runtime/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "adventure/files/disc_locator.h"
#include "adventure/files/pac_archive.h"
#include "adventure/media/sound_cache.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/frame.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/script/script_host.h"
#include "adventure/services.h"
#include "adventure/settings/config_file.h"
#include "adventure/state/save_file.h"
#include "engine/input/input.h"
#include "engine/input/pad.h"
#include "engine/shell/shell.h"
#include "engine/sound/sound_effect.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/window.h"
#include "tests/support/adventure_data.h"
#include "tests/support/headless_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = plat::fs;

// "%sが見つかりません。VELTRANEのGAME DISCを入れて起動して下さい" for a row, in CP932.
std::string MissingText(const std::string& row) {
  // The row's name comes first and the rest is fixed, so the tests can compare the whole message
  // byte for byte. The escapes keep the CP932 bytes whatever encoding the source is read in.
  return row +
         "\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42VELTRANE\x82\xCC"
         "GAME DISC\x82\xF0\x93\xFC\x82\xEA\x82\xC4\x8B\x4E\x93\xAE\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2";
}

// The fake disc finder: labels asked for, and the root of each known label.
std::vector<std::string> g_asked;
// Pairs of label and root. A label that is not listed, or has an empty root, counts as a disc that
// is not in any drive.
std::vector<std::pair<std::string, std::string>> g_discs;
bool FakeFinder(std::string& root, std::string_view label) {
  // Noted before the search, so failed lookups are counted too; the tests check both the order and
  // the number of questions.
  g_asked.emplace_back(label);
  root.clear();
  for (const auto& d : g_discs)
    if (d.first == label) root = d.second;
  return !root.empty();
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::win::headless::Reset();
    plat::debugcapture::Enable(true);
    // These lists are globals and outlive a test, so each one starts with no questions asked and
    // no disc known.
    g_asked.clear();
    g_discs.clear();
    // The start-up looks for discs through this pointer, which keeps the machine's real drives out
    // of the tests.
    AdvDiscFinder = FakeFinder;
  }
  void TearDown() override {
    // Runs after failed start-ups too, and a second time in tests that have already called it, so
    // AdvExit must cope with having nothing to free.
    AdvExit();  // whatever the start-up made
    AdvDiscFinder = AdvFindDiscRoot;
    plat::win::headless::Reset();
    plat::debugcapture::Enable(false);
  }
  static std::vector<plat::win::headless::MessageBoxRecord> Boxes() { return plat::win::headless::MessageBoxes(); }
  // here_ is the folder the start-up looks in first; disc_ is reached only when a test lists its
  // path in g_discs.
  testsupport::TempFolder here_{true};
  testsupport::TempFolder disc_;
};

TEST_F(StartupTest, StartsOverTheArchivesAndShutsDownWritingTheSettings) {
  ASSERT_TRUE(testsupport::WriteAdventureData(here_.path()));
  g_SystemBlock.SeVolume = 64;
  ASSERT_EQ(AdvInit(), 1);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(g_asked.empty()) << "every row was here";
  for (PacArchive* g : AdvGroups) EXPECT_NE(g, nullptr);
  EXPECT_NE(AdvMainGroup()->Find("Title.bin"), nullptr);
  ASSERT_NE(g_GameState, nullptr);
  EXPECT_STREQ(g_GameState->scenario, "Title.bin");
  EXPECT_EQ(AdvWaitMode, 0u);
  EXPECT_NE(AdvScript, nullptr);
  EXPECT_NE(AdvObjectManager(), nullptr);
  EXPECT_NE(AdvSoundCache, nullptr);
  // The formula gives (640 - 640) * 1000 / 128 = 0 for a setting of 128, no attenuation at all.
  EXPECT_EQ(AdvSoundCache->Volume(), (5 * 128 - 640) * 1000 / 128);  // the file's defaults: 128
  // Worked out from the setting in force after the start-up, whether or not reading the settings
  // replaced the 64: 64 would give 25, and 128 gives 50.
  EXPECT_EQ(SE_GetVolume(), g_SystemBlock.SeVolume * 50 / 128);
  EXPECT_TRUE(fs::IsDirectory("Save"));
  EXPECT_TRUE(fs::IsDirectory("Replay"));
  // -1 marks an empty slot in both tables.
  for (const ReplaySlotInfo& r : ReplaySlotTable) EXPECT_EQ(r.stage, -1);
  for (const SaveSlotInfo& r : SaveSlotTable) EXPECT_EQ(r.chapter, -1);
  EXPECT_EQ(CgModeEntries, 174);

  AdvExit();
  // The settings are written by AdvExit; the pointers below must also be null again, since a later
  // AdvInit starts from them.
  EXPECT_TRUE(fs::Exists("Save\\Config.dat"));
  EXPECT_EQ(g_GameState, nullptr);
  EXPECT_EQ(AdvScript, nullptr);
  EXPECT_EQ(AdvObjectManager(), nullptr);
  for (PacArchive* g : AdvGroups) EXPECT_EQ(g, nullptr);
}

TEST_F(StartupTest, SaveListAndUpdateFlagsAreReadAtStartUp) {
  ASSERT_TRUE(testsupport::WriteAdventureData(here_.path()));
  // The presence of this one file raises UpdateLevel2 and takes the CG entries from 174 to 180;
  // its content is a single letter.
  here_.WriteHostFile("Bmp/Meka/zako_w48_005.grp", "x");
  {
    GameState state;
    state.chapter = 4;
    std::vector<uint8_t> image(kStateImageSize);
    state.Serialize(image.data(), SerializeContext{});
    // Written to slot 2 before AdvInit, because the list is filled during the start-up. Slot 1
    // beside it must stay empty.
    ASSERT_EQ(SaveFile::Write(image.data(), nullptr, 2), 1);
  }
  ASSERT_EQ(AdvInit(), 1);
  EXPECT_EQ(SaveSlotTable[2].chapter, 4);
  EXPECT_EQ(SaveSlotTable[1].chapter, -1);
  EXPECT_EQ(UpdateLevel1, 0);
  EXPECT_EQ(UpdateLevel2, 1);
  EXPECT_EQ(CgModeEntries, 180);
}

TEST_F(StartupTest, RowsMissingHereAreTakenFromTheDiscLookedUpOnce) {
  // "Update" here as a ".pac"; every row on the disc as folders.
  testsupport::AdventureData onlyUpdate;
  for (const std::string& row : testsupport::AdventureArchiveRows())
    if (row != "Update") onlyUpdate.leaveOut.push_back(row);
  // The one row kept here is packed while the disc's rows are folders, so one start-up has to open
  // both forms.
  onlyUpdate.asPac = true;
  ASSERT_TRUE(testsupport::WriteAdventureData(here_.path(), onlyUpdate));
  ASSERT_TRUE(testsupport::WriteAdventureData(disc_.path()));
  for (const char* label : {"VTULX", "VT2"}) {
    // The loop starts the program twice within one test, so the record is emptied for each label.
    g_asked.clear();
    // The root is handed over with its trailing slash.
    g_discs = {{label, disc_.path() + "/"}};
    ASSERT_EQ(AdvInit(), 1) << label;
    if (std::string(label) == "VTULX")
      EXPECT_EQ(g_asked, (std::vector<std::string>{"VTULX"}));
    else
      EXPECT_EQ(g_asked, (std::vector<std::string>{"VTULX", "VT2"}));
    // "Update" of the voice group is the one here, the rest the disc's.
    ASSERT_GE(AdvGroups[kGroupVoice]->Count(), 0u);
    EXPECT_NE(AdvMainGroup()->Find("Title.bin"), nullptr);
    EXPECT_TRUE(Boxes().empty());
    AdvExit();
  }
}

TEST_F(StartupTest, MissingArchiveNamesTheFirstRowFoundNowhere) {
  // Each case lists the rows present and the first one in order that is not: with nine rows here,
  // the tenth, "Movie", is named.
  const struct {
    std::vector<std::string> here;
    std::string firstMissing;
  } cases[] = {
      {{}, "Update"},
      {{"Update"}, "Voice1"},
      {{"Update", "Voice1", "Voice2", "Stand", "Face", "Chapter", "Ulx", "Thumbnail", "Bgm"}, "Movie"},
  };
  for (const auto& c : cases) {
    // The same folder serves all cases, so what the last one wrote, and what its start-up made, is
    // removed first.
    for (const auto& entry : std::filesystem::directory_iterator(here_.path())) std::filesystem::remove_all(entry);
    // The files were removed behind the file layer's back, and its cache would still list them.
    fs::FlushCache();
    testsupport::AdventureData data;
    for (const std::string& row : testsupport::AdventureArchiveRows())
      if (std::find(c.here.begin(), c.here.end(), row) == c.here.end()) data.leaveOut.push_back(row);
    ASSERT_TRUE(testsupport::WriteAdventureData(here_.path(), data));
    // Clears the recorded boxes, so the count of one below belongs to this case alone.
    plat::win::headless::Reset();
    g_asked.clear();
    EXPECT_EQ(AdvInit(), 0) << c.firstMissing;
    // The start-up stops at the first missing row: one box even when every row is absent.
    ASSERT_EQ(Boxes().size(), 1u) << c.firstMissing;
    EXPECT_EQ(Boxes()[0].text, MissingText(c.firstMissing));
    EXPECT_EQ(Boxes()[0].caption, "VELTRANE");
    EXPECT_EQ(g_asked, (std::vector<std::string>{"VTULX", "VT2"})) << "one look for each disc";
    AdvExit();
  }
}

TEST_F(StartupTest, MissingTitleScenarioFailsTheStartUpWithItsMessage) {
  testsupport::AdventureData data;
  // All archives are present and only the title scenario is left out, so the start-up gets past
  // the archive check and fails later, with another message.
  data.titleScript.clear();
  ASSERT_TRUE(testsupport::WriteAdventureData(here_.path(), data));
  EXPECT_EQ(AdvInit(), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, std::string("Title.bin\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1"
                                         "\x81\x42VELTRANE\x82\xCCGAME DISC\x82\xF0\x93\xFC\x82\xEA\x82\xC4"
                                         "\x8B\x4E\x93\xAE\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2"));
  EXPECT_EQ(Boxes()[0].caption, "VELTRANE");
}

// The adventure frame, started over the test archives.
class FrameTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    ASSERT_TRUE(testsupport::WriteAdventureData(here_.path()));
    ASSERT_EQ(AdvInit(), 1);
    // Forgets the input of earlier tests, such as the last mouse position, which would otherwise
    // decide the first frame's result.
    AdvResetFrameInput();
    plat::input::headless::Reset();
    INP_Init();
    MouseRecord = MouseState{};
    GamePad.pressed = GamePad.held = 0;
    AdvWaitMode = 0;
  }
  void TearDown() override {
    plat::input::headless::Reset();
    INP_Shutdown();
    MouseRecord = MouseState{};
    GamePad.pressed = GamePad.held = 0;
    AutoSkip = 0;
    AdvSystemState = 0;
    // A test may have pointed this at a local object that is gone by now, so it is cleared before
    // the base class runs AdvExit.
    ActiveMenuBar = nullptr;
    StartupTest::TearDown();
  }
  // One frame of input. The mouse and pad records are filled in directly, and an argument left out
  // means released, so a plain Frame() also lets go of what the last one pressed. The mouse
  // position is kept.
  static void Frame(int32_t buttons = 0, uint16_t pressed = 0, uint16_t held = 0) {
    MouseRecord.buttons = buttons;
    GamePad.pressed = pressed;
    GamePad.held = held;
    INP_ReadKeyboard();
    AdvUpdateInput();
  }
};

TEST_F(FrameTest, ActionFlags) {
  using namespace mousebits;
  const struct {
    int32_t buttons;
    uint16_t pressed, held;
    int32_t middle;
    int32_t a, skip, c;
  } cases[] = {
      {SecondaryPressed, 0, 0, 0, 0, 0, 1},
      {SecondaryPressed | MiddlePressed, 0, 0, 2, 0, 0, 1},
      {MiddlePressed, 0, 0, 0, 0, 1, 0},
      {MiddlePressed, 0, 0, 1, 0, 0, 1},
      {MiddlePressed, 0, 0, 2, 1, 0, 0},
      {MiddleHeld, 0, 0, 0, 0, 1, 0},
      {MiddleHeld, 0, 0, 1, 0, 0, 0},
      {MiddleHeld | SecondaryHeld, 0, 0, 0, 0, 0, 0},
      {0, padbits::C, 0, 0, 1, 0, 0},
      {0, 0, padbits::C, 0, 0, 0, 0},
      {0, 0, padbits::Pad5, 0, 0, 1, 0},
      {PrimaryPressed, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    g_SystemBlock.MiddleButtonAction = c.middle;
    Frame(c.buttons, c.pressed, c.held);
    EXPECT_EQ(ActionA, c.a) << c.buttons << " " << c.pressed << " " << c.held << " " << c.middle;
    EXPECT_EQ(ActionSkip, c.skip) << c.buttons << " " << c.pressed << " " << c.held << " " << c.middle;
    EXPECT_EQ(ActionC, c.c) << c.buttons << " " << c.pressed << " " << c.held << " " << c.middle;
  }
  // The same held pad button gave a skip in the table above; in this state it gives none.
  AdvSystemState = 11;
  Frame(0, 0, padbits::Pad5);
  EXPECT_EQ(ActionSkip, 0);
}

TEST_F(FrameTest, ControlKeySkipsWhileHeld) {
  g_SystemBlock.SkipMode = 0;  // every message skips, read or not
  // Either control key must do, and the skip must end in the first frame after its release.
  for (int key : {plat::input::dik::LControl, plat::input::dik::RControl}) {
    plat::input::headless::SetKey(key, true);
    Frame();
    EXPECT_EQ(ActionSkip, 1);
    EXPECT_EQ(AdvSkipping, 1u);
    plat::input::headless::SetKey(key, false);
    Frame();
    EXPECT_EQ(ActionSkip, 0);
    EXPECT_EQ(AdvSkipping, 0u);
  }
}

TEST_F(FrameTest, AutoSkipEndsOnAClick) {
  g_SystemBlock.SkipMode = 0;
  AutoSkip = 1;
  // A button that is merely held does not end the automatic skip; it takes a new press, here pad
  // X.
  Frame(mousebits::PrimaryHeld);
  EXPECT_EQ(AutoSkip, 1);
  EXPECT_EQ(AdvSkipping, 1u);
  Frame(0, padbits::X);
  EXPECT_EQ(AutoSkip, 0);
}

TEST_F(FrameTest, MouseMovedOnlyInsideTheScreen) {
  // The rows depend on their order, as each is compared with the position before it. The screen is
  // 640 by 480, so 639,479 is its last pixel and 640 and -1 lie outside.
  const struct {
    int32_t x, y, moved;
  } cases[] = {{10, 10, 1}, {10, 10, 0}, {639, 479, 1}, {640, 100, 0}, {100, -1, 0}, {0, 0, 1}, {0, 0, 0}};
  for (const auto& c : cases) {
    MouseRecord.x = c.x;
    MouseRecord.y = c.y;
    Frame();
    EXPECT_EQ(MouseMoved, c.moved) << c.x << "," << c.y;
  }
}

TEST_F(FrameTest, PlayClockCountsThirtyFramesASecond) {
  GameState& s = *g_GameState;
  ClockFrames = 0;
  // 29 frames leave the seconds alone; the 30th adds one and sets the frame count back to 0.
  for (int i = 0; i < 29; ++i) Frame();
  EXPECT_EQ(s.playSeconds, 0);
  Frame();
  EXPECT_EQ(s.playSeconds, 1);
  EXPECT_EQ(ClockFrames, 0);
  s.playSeconds = 59;
  s.playMinutes = 59;
  // Steps the clock directly, without input: 59:59 carries through both fields into the hour.
  for (int i = 0; i < 30; ++i) AdvStepPlayClock(s);
  EXPECT_EQ(s.playSeconds, 0);
  EXPECT_EQ(s.playMinutes, 0);
  EXPECT_EQ(s.playHours, 1);
  // The hours stop at the largest count.
  s.playHours = INT32_MAX;
  s.playSeconds = 59;
  s.playMinutes = 59;
  for (int i = 0; i < 30; ++i) AdvStepPlayClock(s);
  EXPECT_EQ(s.playHours, INT32_MAX);
  // The minutes still wrap when the hours can go no higher.
  EXPECT_EQ(s.playMinutes, 0);
}

TEST_F(FrameTest, ShakeBelowSixteenHasNoOffset) {
  GameState& s = *g_GameState;
  s.shakeAmplitude = 17;
  // The decay is taken off before the offsets are worked out, so they follow from 15 and not from
  // 17.
  s.shakeDecay = 2;  // 15 after the step
  Frame();
  EXPECT_EQ(s.shakeAmplitude, 15);
  EXPECT_EQ(ShakeX, 0);
  EXPECT_EQ(ShakeY, 0);
  s.shakeAmplitude = 322;  // 320: offsets in -10..10
  for (int i = 0; i < 20; ++i) {
    // Set again in each round, or the decay would bring it down to 282 by the twentieth. The
    // rounds repeat because the offsets vary, while the bound stays 320 / 32 = 10.
    s.shakeAmplitude = 322;
    Frame();
    EXPECT_GE(ShakeX, -10);
    EXPECT_LE(ShakeX, 10);
    EXPECT_GE(ShakeY, -10);
    EXPECT_LE(ShakeY, 10);
  }
  s.shakeAmplitude = 1;
  s.shakeDecay = 5;
  Frame();
  // 1 - 5 would be -4; the amplitude stops at 0.
  EXPECT_EQ(s.shakeAmplitude, 0);
  EXPECT_EQ(ShakeX, 0);
  // A negative decay grows the shake up to the largest amplitude, and a step
  // below the smallest one ends it.
  s.shakeAmplitude = INT32_MAX - 10;
  // Taking off -1000 adds 1000 to a value only 10 below the limit, which would overflow a 32-bit
  // sum.
  s.shakeDecay = -1000;
  Frame();
  EXPECT_EQ(s.shakeAmplitude, INT32_MAX);
  // The widest step there is: INT32_MAX - INT32_MIN needs more than 32 bits and must still end at
  // INT32_MAX.
  s.shakeDecay = INT32_MIN;
  Frame();
  EXPECT_EQ(s.shakeAmplitude, INT32_MAX);
  EXPECT_LE(ShakeX, INT32_MAX / 32);
  s.shakeAmplitude = INT32_MIN;
  s.shakeDecay = INT32_MAX;
  Frame();
  EXPECT_EQ(s.shakeAmplitude, 0);
  EXPECT_EQ(ShakeX, 0);
}

TEST_F(FrameTest, TitleSkipJumpsToEntrySevenOnAClick) {
  GameState& s = *g_GameState;
  s.entry = 5;
  Frame(mousebits::PrimaryPressed);
  EXPECT_EQ(s.entry, 5) << "no flow flag set";
  // The jump needs both the flag and a click, so each is first tried without the other.
  g_SystemBlock.FlowFlags[182][2] = 1;
  Frame();
  EXPECT_EQ(s.entry, 5) << "no click";
  Frame(mousebits::PrimaryPressed);
  EXPECT_EQ(s.entry, 7);
  // The jump also starts a wait, in mode 13 with a count of 20.
  EXPECT_EQ(AdvWaitMode, 13u);
  EXPECT_EQ(WaitCount, 20);
  // Cleared so that the second half rests on the other flag alone, and because the settings block
  // outlives the test.
  g_SystemBlock.FlowFlags[182][2] = 0;

  // The first jump left a wait running; it is ended before the second is tried from entry 6 with a
  // pad button.
  AdvWaitMode = 0;
  AdvSetEntry(6);
  g_SystemBlock.FlowFlags[324][2] = 1;
  Frame(0, padbits::Z);
  EXPECT_EQ(s.entry, 7);
  g_SystemBlock.FlowFlags[324][2] = 0;
}

TEST_F(FrameTest, SkipMarkFadesInWhileSkippingAtAStoryWait) {
  ScreenObject bar;
  ActiveMenuBar = &bar;
  AdvWaitMode = 2;
  AutoSkip = 1;
  for (int i = 0; i < 3; ++i) {
    Frame(mousebits::PrimaryHeld);
    AdvDrawCursorMarks();
  }
  // Each draw adds 32, so three give 96; ten more would give 416 and stop at 256.
  EXPECT_EQ(AdvCursorMarkLevel(0), 96);
  // The level moves with the drawing, not with the input frames, so no Frame() is needed here.
  for (int i = 0; i < 10; ++i) AdvDrawCursorMarks();
  EXPECT_EQ(AdvCursorMarkLevel(0), 256);
  bar.state = 1;  // the menu bar is busy
  AdvDrawCursorMarks();
  EXPECT_EQ(AdvCursorMarkLevel(0), 224);
}

// Answers for slot 4 only; for another slot it returns false and leaves the caller's record as it
// was. The record is read at each call, so a test can change it between two draws.
class OneWindow : public MessageWindowSource {
 public:
  bool Window(int slot, MessageWindowRecord& out) const override {
    if (slot != 4) return false;
    out = record;
    return true;
  }
  MessageWindowRecord record;
};

TEST_F(FrameTest, ClickMarkRisesOnceTheTextOfTheAwaitedWindowIsOut) {
  OneWindow windows;
  windows.record.present = true;
  windows.record.type = 0;
  // Points at a local object, so it is set back to null at the end of the test.
  AdvMessageWindowSource = &windows;
  AdvWaitMode = 2;
  WaitTarget = 4;
  AdvDrawCursorMarks();
  EXPECT_EQ(AdvCursorMarkLevel(1), 0) << "text still being laid out";
  windows.record.textFinished = true;
  AdvDrawCursorMarks();
  AdvDrawCursorMarks();
  // 32 for each of the two draws since the text finished; the draw before that added nothing.
  EXPECT_EQ(AdvCursorMarkLevel(1), 64);
  // Skipping: the click mark falls, and the skip mark (the start-up's menu
  // bar is in its first state) takes 32 more off it.
  ASSERT_NE(ActiveMenuBar, nullptr);
  AutoSkip = 1;
  AdvDrawCursorMarks();
  // One draw takes 64 to 0: 32 for the skipping and 32 for the skip mark.
  EXPECT_EQ(AdvCursorMarkLevel(1), 0);
  EXPECT_EQ(AdvCursorMarkLevel(0), 32);
  AutoSkip = 0;
  AdvDrawCursorMarks();
  AdvDrawCursorMarks();
  EXPECT_EQ(AdvCursorMarkLevel(1), 64);
  // The source has no slot 5, so the wait has no finished text behind it and the mark falls by 32
  // a draw.
  WaitTarget = 5;  // another window
  AdvDrawCursorMarks();
  AdvDrawCursorMarks();
  EXPECT_EQ(AdvCursorMarkLevel(1), 0);
  AdvMessageWindowSource = nullptr;
}

// Moves the clock to the next moment a frame is due and runs it.
void RunOneFrame() {
  // One past the interval counted from the last frame, so exactly one frame is due.
  plat::fakeclock::Set(LastFrameTime + FrameInterval + 1);
  ASSERT_TRUE(SYS_FrameDispatch());
}

// The whole program: start-up over the test archives, the title script run
// by the first frames up to its first host command and past it, shutdown.
TEST(ProgramStartup, TitleScriptRunsAndShutdownWritesTheSettings) {
  testsupport::HeadlessProgram program;
  // The title: a one-frame wait, then global 0 := 1.
  testsupport::AdventureData data;
  data.titleScript = "@0:\n push 0\n host 94 1\n global 0\n push 1\n assign\n end\n";
  ASSERT_TRUE(testsupport::WriteAdventureData(program.folder().path(), data));
  // The globals outlive a test; a 1 found later must come from this script.
  ScriptGlobals()[0] = 0;
  // The screen's size and depth are set before the window is created over them.
  plat::win::headless::SetScreenSize(1920, 1080);
  plat::win::headless::SetDesktopDepth(16);
  ASSERT_EQ(SYS_CreateWindow(), 1);
  ASSERT_EQ(SYS_Init(), 1);
  EXPECT_EQ(AdvWaitMode, 0u);
  // Frame 1 (start) lets the script run; frame 2 runs it to its host command;
  // frame 3 past it to its end.
  GameMode = GM_START;
  RunOneFrame();
  // The start has put the program into a wait mode, but the script has not run yet.
  EXPECT_EQ(AdvWaitMode, 1u);
  RunOneFrame();
  ASSERT_NE(AdvScript->Current(), nullptr);
  // The script stands at its host command: still current, with the assignment not reached.
  EXPECT_EQ(ScriptGlobals()[0], 0);
  RunOneFrame();
  // The one-frame wait is over and the assignment has run.
  EXPECT_EQ(ScriptGlobals()[0], 1);
  RunOneFrame();
  EXPECT_EQ(AdvWaitMode, 0u) << "no script left";
  SYS_Shutdown();
  EXPECT_TRUE(plat::fs::Exists("Save\\Config.dat"));
}

TEST(ProgramStartup, EmptyFolderShowsTheMissingArchiveMessage) {
  testsupport::HeadlessProgram program;
  // The program's folder comes with archives in it, so they are taken out to leave nothing to
  // find.
  for (const std::string& row : testsupport::AdventureArchiveRows())
    std::filesystem::remove_all(program.folder().path() + "/" + row);
  plat::fs::FlushCache();
  // With no disc listed every lookup fails, whatever drives the machine has.
  AdvDiscFinder = FakeFinder;
  g_discs.clear();
  EXPECT_EQ(SYS_Init(), 0);
  // Called after a failed start-up as well, so it must cope with one that stopped half way.
  SYS_Shutdown();
  // Put back before the ASSERT below, which may leave the test early.
  AdvDiscFinder = AdvFindDiscRoot;
  // back() on an empty list is undefined, so this has to stop the test first.
  ASSERT_FALSE(plat::win::headless::MessageBoxes().empty());
  EXPECT_EQ(plat::win::headless::MessageBoxes().back().text, MissingText("Update"));
}

}  // namespace

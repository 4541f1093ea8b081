// The script host: host commands with their common steps (replay of a loaded
// game, read marks, bounds), the wait step's modes and skip decision, the
// system state machine's load and hub paths, and assembled scenarios run
// headless from "Title.bin" through commands and waits to their end.
#include "adventure/host/host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/files/pac_archive.h"
#include "adventure/host/screen_factory.h"
#include "adventure/message/message_window.h"
#include "adventure/objects/object_manager.h"
#include "adventure/objects/ptr_list.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/scene/character_picture.h"
#include "adventure/script/script_host.h"
#include "adventure/script/script_vm.h"
#include "adventure/services.h"
#include "adventure/settings/info_tables.h"
#include "adventure/settings/system_block.h"
#include "adventure/state/game_state.h"
#include "adventure/state/save_file.h"
#include "adventure/state/save_game.h"
#include "engine/services.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "screens/replay_menu/replay_menu.h"
#include "screens/services.h"
#include "adventure/runtime/startup.h"
#include "tests/support/adventure_data.h"
#include "tests/support/headless_program.h"
#include "tests/support/host_call.h"
#include "tests/support/pac_writer.h"
#include "tests/support/script_assembler.h"

namespace {

using testsupport::AssembleScriptBytes;

void FixedDate(int32_t (&date)[6]) {
  const int32_t d[6] = {2026, 12, 19, 8, 30, 0};
  std::memcpy(date, d, sizeof d);
}

// A message window as the host sees one: opens at once, and a click finishes
// its message when `finished` is set.
class FakeWindow final : public ScreenObject, public HostMessageWindow {
 public:
  explicit FakeWindow(int slot) : slot_(slot) {}
  void Init(const ObjectParams*) override { MessageWindows[slot_] = this; }
  void Term() override {
    if (MessageWindows[slot_] == this) MessageWindows[slot_] = nullptr;
  }
  void ShowMessage(int32_t kind, const char* text, int32_t) override {
    shownKind = kind;
    shown = text;
  }
  int32_t Advance() override {
    ++advances;
    return finished ? 1 : 0;
  }
  void FinishAndContinue() override { ++finishes; }
  void Reappear() override { ++reappears; }
  int32_t WindowState() const override { return windowState; }

  bool finished = true;
  int advances = 0, finishes = 0, reappears = 0;
  int32_t windowState = 1;
  int32_t shownKind = -1;
  std::string shown;

 private:
  int slot_;
};

// An object that holds a register while it lives.
class Holder final : public ScreenObject {
 public:
  explicit Holder(ScreenObject** reg) : reg_(reg) {}
  void Init(const ObjectParams*) override { *reg_ = this; }
  void Term() override {
    if (*reg_ == this) *reg_ = nullptr;
  }

 private:
  ScreenObject** reg_;
};

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SystemBlockDefaults(g_SystemBlock);
    std::memset(ScriptInfo, 0, sizeof ScriptInfo);
    std::strcpy(ScriptInfo[0].name, "Title.bin");
    std::strcpy(ScriptInfo[1].name, "Story.bin");
    std::memset(FlowInfo, 0, sizeof FlowInfo);
    AdvLocalTime = FixedDate;
    AdvCreateObjectManager();
    g_GameState = new GameState;
    g_GameState->Reset();
    AdvBackLog = new PtrList;
    AdvPreloadList = new PtrList;
    AdvScript = new AdvScriptHost;
    CommandCounter = 0;
    LastCommand = 0;
    AdvPlayMode = 0;
    AdvSystemState = 0;
    AdvCurrentSlot = 0;
    AdvRestTimeWord = 0;
    AdvWaitMode = kWaitRun;
    WaitCount = WaitTarget = WaitSlot = 0;
    ConfirmResult = 0;
    AutoSkip = ActionSkip = SkipActive = SkipAllowed = InputConsumed = 0;
    ClearInput();
    for (MessageWindowRecord& w : AdvLoadedWindows) w = MessageWindowRecord{};
    ObjectParams bar;
    AdvAddObject(NewMenuBar(), &bar);
    plat::debugcapture::Take();
  }

  void TearDown() override {
    AdvResetScene();
    AdvDestroyObjectManager();
    for (ScreenObject*& w : MessageWindows) w = nullptr;
    delete AdvScript;
    AdvScript = nullptr;
    delete AdvPreloadList;
    AdvPreloadList = nullptr;
    delete AdvBackLog;
    AdvBackLog = nullptr;
    delete g_GameState;
    g_GameState = nullptr;
    delete AdvGroups[kGroupMain];
    AdvGroups[kGroupMain] = nullptr;
    AdvWaitMode = 0;
  }

  static void ClearInput() {
    MouseRecord.buttons = 0;
    GamePad.pressed = 0;
  }

  // The scripts as members of "Script.pac", the main group.
  void Scripts(const std::vector<std::pair<std::string, std::string>>& sources) {
    testsupport::PacWriter pac;
    for (const auto& [name, source] : sources) pac.Add(name, AssembleScriptBytes(source));
    ASSERT_TRUE(pac.WriteTo("Script.pac"));
    AdvGroups[kGroupMain] = new PacArchive;
    ASSERT_TRUE(AdvGroups[kGroupMain]->AddPac("Script.pac"));
  }

  // One adventure frame: the wait step, then the objects.
  static void Frame() {
    AdvWaitStep();
    AdvFlushObjects();
    AdvSweepObjects();
    AdvUpdateObjects();
    ClearInput();
  }
  static void Click() { MouseRecord.buttons = mousebits::PrimaryPressed; }
  // Frames until the running transition (a fade of 20 a frame takes 13) has
  // ended.
  static void FinishTransitions() {
    for (int i = 0; i < 300 && ActiveTransition != nullptr; ++i) Frame();
    ASSERT_EQ(ActiveTransition, nullptr);
  }

  // A host command called the way the script machine calls it.
  testsupport::HostCall Call;

  static std::vector<uint8_t> StateImage() {
    std::vector<uint8_t> image(kStateImageSize);
    g_GameState->Serialize(image.data(), SerializeContext{});
    return image;
  }
  static std::vector<uint8_t> SettingsImage() {
    std::vector<uint8_t> image(kSystemBlockSize);
    SystemBlockToBytes(g_SystemBlock, image.data());
    return image;
  }

  testsupport::HeadlessProgram program_;
};

// ---------------------------------------------------------------------------
// Common steps
// ---------------------------------------------------------------------------

TEST_F(HostTest, ReplayOfLoadedGameAnswersOnlyReadsUpToSavedCount) {
  Scripts({{"Story.bin", R"(
@0:
  push 5
  push 42
  host 97 2          ; 1: variable 5 := 42, suppressed
  push 0
  global
  push 5
  host 98 1          ; 2: variable 5 still answers
  assign
  push 1
  global
  push 3
  host 34 1          ; 3: item 3 still answers
  assign
  push 2
  host 101 1         ; 4: the saved count: carried out again
  push 6
  push 1
  host 97 2          ; 5: beyond it
  push 4
  host 101 1         ; 6
  end
)"}});
  ASSERT_TRUE(AdvJumpToScenario("Story.bin", 0));
  GameState& g = *g_GameState;
  g.variables[5] = 9;
  g.savedCommandCount = 4;
  g_SystemBlock.ItemGot[3] = 1;
  int32_t* globals = ScriptGlobals();
  globals[0] = globals[1] = -7;
  Frame();
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitBattle));  // ended
  EXPECT_EQ(g.variables[5], 9);
  EXPECT_EQ(globals[0], 9);
  EXPECT_EQ(globals[1], 1);
  EXPECT_EQ(g_SystemBlock.SceneFlags[2], 1);
  EXPECT_EQ(g.variables[6], 1);
  EXPECT_EQ(g_SystemBlock.SceneFlags[4], 1);
  EXPECT_EQ(g.savedCommandCount, 6);
  EXPECT_EQ(CommandCounter, 6);
  EXPECT_EQ(g_SystemBlock.ReadMarks[1][0], 6);

  // A mode entered from a screen replays nothing.
  AdvSetEntry(0);
  g.variables[5] = 9;
  g.savedCommandCount = 4;
  AdvPlayMode = 1;
  AdvWaitMode = kWaitRun;
  Frame();
  EXPECT_EQ(g.variables[5], 42);
}

TEST_F(HostTest, CommandsAbove210CountButChangeNothing) {
  GameState& g = *g_GameState;
  g.scenarioIndex = 1;
  g.entry = 3;
  const std::vector<uint8_t> settings = SettingsImage();
  for (int32_t command : {211, 300, 100000, -1, -1024}) {
    const int32_t counter = CommandCounter;
    EXPECT_EQ(Call(command, {5, 6}), 0) << command;
    EXPECT_EQ(CommandCounter, counter + 1);
    EXPECT_EQ(LastCommand, command);
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitRun));
  }
  EXPECT_EQ(g.savedCommandCount, 5);
  EXPECT_EQ(g_SystemBlock.ReadMarks[1][3], 5);
  g_SystemBlock.ReadMarks[1][3] = 0;
  EXPECT_EQ(SettingsImage(), settings);
}

TEST_F(HostTest, ReadMarkNeverDecreases) {
  GameState& g = *g_GameState;
  g.scenarioIndex = 2;
  g.entry = 7;
  g_SystemBlock.ReadMarks[2][7] = 100;
  Call(31);
  EXPECT_EQ(g.savedCommandCount, 1);
  EXPECT_EQ(g_SystemBlock.ReadMarks[2][7], 100);
  g_SystemBlock.ReadMarks[2][7] = 0;
  Call(31);
  EXPECT_EQ(g_SystemBlock.ReadMarks[2][7], 2);
  // A position outside the table is reported, not written.
  g.entry = kReadMarkEntries;
  Call(31);
  Call(31);
  const std::string log = plat::debugcapture::Take();
  EXPECT_NE(log.find("no read mark for scenario 2 entry 576"), std::string::npos);
  EXPECT_EQ(log.find("no read mark", log.find("no read mark") + 1), std::string::npos);  // once
}

TEST_F(HostTest, ItemsAndTheirExclusiveGroups) {
  struct Case {
    int32_t item, exclusiveBefore, on29Before;
    int32_t on, exclusiveAfter;
  };
  const Case cases[] = {
      {13, 0, 0, 1, 1},   // first of the group
      {13, 1, 0, 1, 1},   // the one already chosen
      {13, 2, 0, 0, 2},   // another is chosen: obtained but off
      {18, 2, 0, 0, 2},
      {28, 0, 1, 0, 0},   // 28 excluded by 29
      {28, 0, 0, 1, 0},
      {29, 0, 0, 0, 0},
      {40, 3, 0, 1, 3},
  };
  for (const Case& c : cases) {
    SystemBlockDefaults(g_SystemBlock);
    g_SystemBlock.ExclusiveItem = c.exclusiveBefore;
    g_SystemBlock.ItemOn[29] = c.on29Before;
    Call(32, {c.item});
    EXPECT_EQ(g_SystemBlock.ItemGot[c.item], 1) << c.item;
    EXPECT_EQ(g_SystemBlock.ItemOn[c.item], c.on) << c.item << " " << c.exclusiveBefore;
    EXPECT_EQ(g_SystemBlock.ExclusiveItem, c.exclusiveAfter) << c.item;
    EXPECT_EQ(Call(34, {c.item}), 1);
    EXPECT_EQ(Call(35, {c.item}), c.on);
  }
  const int kUnlock[4] = {0, 2, 1, 3};
  for (int i = 0; i < 4; ++i) {
    SystemBlockDefaults(g_SystemBlock);
    Call(32, {24 + i});
    EXPECT_EQ(g_SystemBlock.UnlockFlags[kUnlock[i]], 1);
  }
  EXPECT_TRUE(plat::fs::Exists("Save\\Config.dat"));  // saved each time
}

TEST_F(HostTest, OutOfRangeArgumentsAreReportedAndIgnored) {
  GameState& g = *g_GameState;
  AdvPlayMode = 1;                 // nothing replayed
  g.savedCommandCount = 1 << 30;   // the count stays
  g.entry = kReadMarkEntries;      // no read mark
  struct Case {
    int32_t command;
    std::vector<int32_t> ints;
    std::vector<std::string> texts = {};
  };
  const Case cases[] = {
      {87, {20}, {"", "name"}}, {87, {-1}, {"", "name"}}, {90, {5}, {"", "choice"}},      {97, {232, 1}}, {97, {-1, 1}},  {33, {58}},
      {32, {-1}},   {101, {41}},  {102, {94}},    {103, {326}},   {86, {62}},     {112, {30}},
      {115, {-2}},  {71, {3010, 0}}, {71, {0, 3010}}, {73, {-1, 0}}, {75, {3010}}, {77, {16}},
      {79, {-1}},   {83, {16, 0}}, {85, {16}},    {121, {128}},   {122, {-1}},    {124, {128}},
      {126, {128}}, {129, {6, 0, 16}}, {130, {6, 16}}, {44, {927}},
      {5, {INT32_MAX}}, {39, {INT32_MAX}},  // a0 + 1 has no 32-bit value
  };
  plat::debugcapture::Take();
  const std::vector<uint8_t> state = StateImage();
  const std::vector<uint8_t> settings = SettingsImage();
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.command, c.ints, c.texts), 0) << c.command;
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitRun)) << c.command;
    EXPECT_NE(plat::debugcapture::Take().find("outside"), std::string::npos) << c.command;
  }
  EXPECT_EQ(StateImage(), state);
  EXPECT_EQ(SettingsImage(), settings);
  // Reads out of range answer 0.
  EXPECT_EQ(Call(98, {232}), 0);
  EXPECT_EQ(Call(34, {58}), 0);
  EXPECT_EQ(Call(35, {-5}), 0);
}

TEST_F(HostTest, ChapterAndFlowRowsAreEnteredAndLeftInBothCopies) {
  GameState& g = *g_GameState;
  Call(102, {3});
  Call(103, {7});
  EXPECT_EQ(g.chapterRow, 3);
  EXPECT_EQ(g.flowNode, 7);
  for (auto* flags : {g_SystemBlock.ChapterFlags[3], g.storyFlow.ChapterFlags[3], g_SystemBlock.FlowFlags[7],
                      g.storyFlow.FlowFlags[7]}) {
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 0);
  }
  Call(102, {5});
  EXPECT_EQ(g_SystemBlock.ChapterFlags[3][2], 1);
  EXPECT_EQ(g.storyFlow.ChapterFlags[3][2], 1);
  EXPECT_EQ(g_SystemBlock.ChapterFlags[5][0], 1);
  // The save menu leaves the current chapter and flow node.
  Call(25, {0});
  EXPECT_EQ(g_SystemBlock.ChapterFlags[5][2], 1);
  EXPECT_EQ(g.storyFlow.ChapterFlags[5][2], 1);
  EXPECT_EQ(g_SystemBlock.FlowFlags[7][2], 1);
  EXPECT_EQ(g.storyFlow.FlowFlags[7][2], 1);
  EXPECT_NE(ActiveSaveMenu, nullptr);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitSaveMenu));
}

// Command 37 keeps the run: the replay menu in save mode, waited for.
TEST_F(HostTest, CommandThirtySevenOpensTheReplayMenuInSaveMode) {
  Call(37, {0});
  auto* menu = dynamic_cast<ReplayMenu*>(ActiveSaveMenu);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->mode, 1);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitReplayMenu));
}

TEST_F(HostTest, TextsAreCutAtACharacterBoundary) {
  GameState& g = *g_GameState;
  std::string kana;
  for (int i = 0; i < 40; ++i) kana += "\x82\xa0";
  Call(87, {3, 0}, {"", kana});
  EXPECT_EQ(std::string(g.names[3]), kana.substr(0, 30));  // 15 whole characters
  Call(87, {4, 0}, {"", "a" + kana});
  EXPECT_EQ(std::string(g.names[4]), ("a" + kana).substr(0, 31));
  Call(90, {4, 0}, {"", "b" + kana});
  EXPECT_EQ(std::string(g.messageTexts[4]), ("b" + kana).substr(0, 63));
  Call(107, {}, {"x" + kana});
  EXPECT_EQ(std::string(g.ambienceA), ("x" + kana).substr(0, 31));
  Call(109);
  EXPECT_EQ(g.ambienceA[0], '\0');
}

TEST_F(HostTest, MessageCommandsDriveTheWindow) {
  auto* window = new FakeWindow(2);
  ObjectParams p;
  AdvAddObject(window, &p);
  Call(77, {2, 0, 10, 10, 100, 100});  // exists already: only waits for it
  EXPECT_EQ(WaitTarget, 2);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitWindowOpen));
  window->windowState = 0;
  Frame();
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitWindowOpen));
  window->windowState = 1;
  AdvWaitMode = kWaitWindowOpen;
  Frame();
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitWindowOpen));

  AdvWaitMode = kWaitRun;
  Call(83, {2, 4}, {"", "", "hello"});
  EXPECT_EQ(window->shown, "hello");
  EXPECT_EQ(window->shownKind, 4);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
  // A message that asked for a voice wait keeps it.
  AdvWaitMode = kWaitVoicePoint;
  Call(83, {2, 4}, {"", "", "voiced"});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitVoicePoint));
  // The voice is not playing: the text is finished and the click wait follows.
  Frame();
  EXPECT_EQ(window->finishes, 1);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
  // No message window 3: nothing is shown and nothing waits.
  AdvWaitMode = kWaitRun;
  Call(83, {3, 0}, {"", "", "lost"});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitRun));
  // Corners past what a 640 x 480 picture can use are clamped, with a report.
  plat::debugcapture::Take();
  Call(77, {3, 0, INT32_MIN, -480, INT32_MAX, 961});
  auto* opened = dynamic_cast<MessageWindow*>(MessageWindows[3]);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->left, -640);
  EXPECT_EQ(opened->top, -480);
  EXPECT_EQ(opened->right, 1280);
  EXPECT_EQ(opened->bottom, 960);
  const std::string log = plat::debugcapture::Take();
  EXPECT_NE(log.find("window corner 961 lies outside -480..960"), std::string::npos) << log;
  EXPECT_EQ(log.find("corner -480 "), std::string::npos) << log;
}

// ---------------------------------------------------------------------------
// Wait step
// ---------------------------------------------------------------------------

TEST_F(HostTest, ClickEndsAFinishedMessageOnlyWithTheMenuBarInItsFirstState) {
  auto* window = new FakeWindow(0);
  ObjectParams p;
  AdvAddObject(window, &p);
  WaitTarget = 0;
  AdvWaitMode = kWaitClick;
  ActiveMenuBar->state = 3;  // its menu is open
  Click();
  Frame();
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
  EXPECT_EQ(window->advances, 0);
  ActiveMenuBar->state = 0;
  window->finished = false;  // the click shows the rest of the page
  Click();
  Frame();
  EXPECT_EQ(window->advances, 1);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
  window->finished = true;
  InputConsumed = 0;
  GamePad.pressed = padbits::Z;
  AdvWaitStep();
  EXPECT_EQ(InputConsumed, 1);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitBattle));  // no script: nothing left to run
  // Skipping ends the message without taking the frame's input.
  g_SystemBlock.SkipMode = 0;
  ActiveMenuBar->state = 3;
  AdvWaitMode = kWaitClick;
  InputConsumed = 0;
  ActionSkip = 1;
  AdvWaitStep();
  EXPECT_EQ(SkipActive, 1);
  EXPECT_EQ(window->advances, 3);
  EXPECT_EQ(InputConsumed, 0);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitBattle));
}

TEST_F(HostTest, SkipFollowsTheReadMarksInReadOnlyMode) {
  Scripts({{"Story.bin", R"(
@0:
  push 100
  host 94 1
  push 100
  host 94 1
  push 100
  host 94 1
  host 31 0
  end
)"}});
  g_SystemBlock.SkipMode = 1;
  ASSERT_TRUE(AdvJumpToScenario("Story.bin", 0));
  Frame();  // the first wait
  // First pass: nothing is read, Ctrl does not skip.
  for (int i = 0; i < 3; ++i) {
    ActionSkip = 1;
    Frame();
    EXPECT_EQ(SkipActive, 0);
    EXPECT_EQ(SkipAllowed, 0);
  }
  EXPECT_EQ(WaitCount, 97);
  while (AdvWaitMode == kWaitFrames) {
    Click();
    Frame();
  }
  EXPECT_EQ(g_SystemBlock.ReadMarks[1][0], 4);
  // Second pass: the same waits skip, one a frame.
  AdvSetEntry(0);
  AdvWaitMode = kWaitRun;
  Frame();
  for (int i = 0; i < 3; ++i) {
    ActionSkip = 1;
    Frame();
    EXPECT_EQ(SkipActive, 1) << i;
  }
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitBattle));
  // Unread lines skip in a scene replay, and in the skip-everything mode.
  AdvSetEntry(0);
  g_SystemBlock.ReadMarks[1][0] = 0;
  AdvWaitMode = kWaitFrames;
  MenuBar_SetKind(ActiveMenuBar, 2);
  ActionSkip = 1;
  AdvWaitStep();
  EXPECT_EQ(SkipActive, 1);
  MenuBar_SetKind(ActiveMenuBar, 0);
  g_SystemBlock.SkipMode = 0;
  AdvWaitMode = kWaitFrames;
  ActionSkip = 1;
  AdvWaitStep();
  EXPECT_EQ(SkipActive, 1);
  // Never while a select menu is open.
  AdvWaitMode = kWaitSelect;
  ActionSkip = 1;
  Holder* menu = new Holder(&ActiveSelectMenu);
  AdvAddObject(menu, nullptr);
  AdvWaitStep();
  EXPECT_EQ(SkipActive, 0);
  EXPECT_EQ(SkipAllowed, 0);
}

TEST_F(HostTest, FrameCountWaitLastsNPlusOneFramesAndEndsOnAClick) {
  Scripts({{"Story.bin", R"(
@0:
  push 3
  host 94 1
  host 96 0
@1:
  push 50
  host 94 1
  host 96 0
)"}});
  ASSERT_TRUE(AdvJumpToScenario("Story.bin", 0));
  Frame();
  ASSERT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitFrames));
  int frames = 0;
  while (AdvWaitMode == kWaitFrames && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));

  AdvSetEntry(1);
  AdvWaitMode = kWaitRun;
  Frame();
  Click();
  AdvWaitStep();
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
  EXPECT_EQ(InputConsumed, 1);

  // A negative count runs down through the most negative one; a click ends it.
  ClearInput();
  WaitCount = INT32_MIN + 1;
  AdvWaitMode = kWaitFrames;
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitFrames));
  EXPECT_EQ(WaitCount, INT32_MAX - 1);
  InputConsumed = 0;
  Click();
  AdvWaitStep();
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitFrames));
  EXPECT_EQ(InputConsumed, 1);
}

TEST_F(HostTest, ConfirmationAnswerReachesVariable63) {
  for (int32_t answer : {0, 1}) {
    Holder* dialog = new Holder(&ActiveConfirmDialog);
    AdvAddObject(dialog, nullptr);
    g_GameState->variables[kVarConfirmResult] = 7;
    AdvWaitMode = kWaitConfirm;
    ConfirmResult = answer;
    Frame();
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitConfirm));
    EXPECT_EQ(g_GameState->variables[kVarConfirmResult], 7);
    dialog->Kill();
    AdvSweepObjects();
    Frame();
    EXPECT_EQ(g_GameState->variables[kVarConfirmResult], answer == 0 ? 1 : 0);
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitBattle));
  }
  // The save question: "no" resumes; "yes" would open the save menu, which
  // is not built, so it resumes too.
  AdvWaitMode = kWaitSaveQuestion;
  ConfirmResult = 1;
  AdvWaitStep();
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitSaveQuestion));
}

TEST_F(HostTest, WeaponDevelopmentCompletesUnderTheNotice) {
  GameState& g = *g_GameState;
  g.pendingLoadout = 6;
  PilotSkills[0].progress[6].state = 2;
  Holder* notice = new Holder(&ActiveNotice);
  AdvAddObject(notice, nullptr);
  WaitCount = 0;
  AdvWaitMode = kWaitDevelopNotice;
  Frame();  // the notice is still opening
  EXPECT_EQ(WaitCount, 0);
  notice->state = 2;
  Frame();
  EXPECT_EQ(PilotSkills[0].progress[6].state, 5);
  EXPECT_EQ(g.pendingLoadout, -1);
  EXPECT_EQ(WaitCount, 1);
  Frame();
  EXPECT_EQ(WaitCount, 1);  // until a click
  GamePad.pressed = padbits::X;
  Frame();
  EXPECT_EQ(WaitCount, 2);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitDevelopNotice));
  notice->Kill();
  AdvSweepObjects();
  Frame();
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitBattle));  // resumed; no script
  // An entry outside the skill rows is reported and dropped.
  g.pendingLoadout = kSkillRows;
  notice = new Holder(&ActiveNotice);
  AdvAddObject(notice, nullptr);
  notice->state = 2;
  WaitCount = 0;
  AdvWaitMode = kWaitDevelopNotice;
  Frame();
  EXPECT_EQ(g.pendingLoadout, -1);
  EXPECT_NE(plat::debugcapture::Take().find("loadout entry 300 lies outside"), std::string::npos);
}

TEST_F(HostTest, WaitsOnEmptiedRegistersEnd) {
  // A register the wait watches that is empty has nothing left to wait for.
  const uint32_t modes[] = {kWaitTransition, kWaitWindowOpen, kWaitWindowClose, kWaitCharacter, kWaitCharacterGone,
                            kWaitSelect,     kWaitCaptureFade, kWaitChapterCard, kWaitAniEffect, kWaitDatabaseOpen,
                            kWaitNoticeOpen, kWaitNoticeClose, kWaitSaveMenu,    kWaitBox,       kWaitEffectSound,
                            kWaitDevelopNotice, kWaitMusic};
  for (uint32_t mode : modes) {
    AdvWaitMode = mode;
    AdvWaitStep();
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitBattle)) << mode;  // resumed; no script
  }
  // Those a screen or the battle side ends stay.
  const uint32_t held[] = {kWaitBattle, kWaitHeld, kWaitTitle, kWaitDiagnosis, kWaitDownload, 26, 34};
  for (uint32_t mode : held) {
    AdvWaitMode = mode;
    Frame();
    EXPECT_EQ(AdvWaitMode, mode);
  }
}

TEST_F(HostTest, ALoopThatNeverWaitsYieldsEachFrame) {
  Scripts({{"Story.bin", R"(
@0:
loop:
  push 0
  push 1
  host 97 2
  clear
  jmp loop
)"}});
  ASSERT_TRUE(AdvJumpToScenario("Story.bin", 0));
  Frame();
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitRun));
  EXPECT_NE(plat::debugcapture::Take().find("without waiting"), std::string::npos);
  const uint64_t steps = AdvScript->StepsRun();
  Frame();
  EXPECT_EQ(AdvScript->StepsRun() - steps, kWaitStepInstructionBudget);
  EXPECT_EQ(plat::debugcapture::Take().find("without waiting"), std::string::npos);  // reported once
}

// ---------------------------------------------------------------------------
// System state machine
// ---------------------------------------------------------------------------

TEST_F(HostTest, LoadPathRestoresTheSavedGameAndReplaysToItsCount) {
  Scripts({{"Title.bin", R"(
@0:
  end
@1:
  push 1
  push 77
  host 97 2
  end
)"},
           {"Story.bin", R"(
@0:
  push 10
  push 1
  host 97 2
  push 3
  host 102 1
  push 11
  push 2
  host 97 2
  host 96 0
  push 12
  push 3
  host 97 2
  host 96 0
)"}});
  GameState& g = *g_GameState;
  ASSERT_TRUE(AdvJumpToScenario("Story.bin", 0));
  Frame();
  ASSERT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
  EXPECT_EQ(g.savedCommandCount, 4);
  ASSERT_EQ(AdvSaveGame(0, 0), 1);
  const std::vector<uint8_t> saved = StateImage();

  // Play on, then load slot 0 from the save menu.
  g.variables[10] = 5;
  g.variables[11] = 6;
  g.chapterRow = 9;
  AdvCurrentSlot = 0;
  AdvSystemState = 7;
  Frame();
  EXPECT_EQ(AdvSystemState, 8);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
  ASSERT_NE(ActiveMenuBar, nullptr);  // a new one
  EXPECT_NE(ActiveTransition, nullptr);  // the loaded scene fades in first
  FinishTransitions();
  EXPECT_EQ(AdvSystemState, 8);
  Frame();
  EXPECT_EQ(AdvSystemState, 9);
  Frame();
  EXPECT_EQ(AdvSystemState, 0);
  // Commands 1 to 3 were replayed without effect; the fourth waits again.
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
  EXPECT_EQ(CommandCounter, 4);
  // The fade in over nothing (no picture, no stage) left a black fill; all
  // else is as saved.
  EXPECT_EQ(g.screenFilled, 1);
  g.screenFilled = 0;
  EXPECT_EQ(StateImage(), saved);
  // The click goes on from there as the first time.
  auto* window = new FakeWindow(0);
  AdvAddObject(window, nullptr);
  WaitTarget = 0;
  Click();
  Frame();
  EXPECT_EQ(g.variables[12], 3);
  EXPECT_EQ(g.savedCommandCount, 6);

  // A slot that cannot be loaded goes back to the title once, with a notice.
  AdvCurrentSlot = 42;
  AdvSystemState = 7;
  AdvWaitMode = kWaitClick;
  plat::debugcapture::Take();
  Frame();
  EXPECT_EQ(AdvSystemState, 0);
  EXPECT_STREQ(g.scenario, "Title.bin");
  EXPECT_EQ(g.entry, 1);
  EXPECT_EQ(g.variables[1], 77);
  EXPECT_NE(plat::debugcapture::Take().find("back to the title"), std::string::npos);
  Frame();
  EXPECT_EQ(AdvSystemState, 0);
}

TEST_F(HostTest, RestartWaitsForRebuiltWindowsAndShowsTheRestTimeAgain) {
  Scripts({{"Story.bin", "@0:\n  host 96 0\n"}});
  std::strcpy(g_GameState->scenario, "Story.bin");
  g_GameState->entry = 0;
  AdvRestTimeWord = 2;
  AdvLoadedWindows[1].present = true;
  AdvSystemState = 9;
  AdvWaitMode = kWaitClick;
  plat::debugcapture::Take();
  Frame();
  // The clock is made again for its selector; the rebuilt window opens
  // first, then the script runs to its own click wait.
  ASSERT_NE(ActiveRestTime, nullptr);
  EXPECT_EQ(ActiveRestTime->id, 1);
  EXPECT_EQ(AdvSystemState, 0);
  EXPECT_NE(MessageWindows[1], nullptr);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitWindowOpen));
  for (int i = 0; i < 10 && AdvWaitMode == kWaitWindowOpen; ++i) Frame();
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
}

TEST_F(HostTest, MenuCloseBringsTheWindowsBack) {
  auto* window = new FakeWindow(1);
  AdvAddObject(window, nullptr);
  WaitTarget = 1;
  AdvWaitMode = kWaitClick;
  AdvSystemState = 2;
  Frame();
  EXPECT_EQ(AdvSystemState, 2);  // the menu bar is there
  ActiveMenuBar->Kill();
  AdvSweepObjects();
  Frame();
  EXPECT_EQ(AdvSystemState, 3);
  Frame();
  EXPECT_EQ(AdvSystemState, 4);
  EXPECT_EQ(window->reappears, 1);
  window->windowState = 6;
  Frame();
  EXPECT_EQ(AdvSystemState, 4);
  window->windowState = 1;
  Frame();
  EXPECT_EQ(AdvSystemState, 0);
  // Without the window there is nothing to wait for.
  AdvSystemState = 4;
  WaitTarget = 5;
  Frame();
  EXPECT_EQ(AdvSystemState, 0);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
}

TEST_F(HostTest, HubEscapeOnlyOnceIdle) {
  AdvWaitMode = kWaitClick;
  AdvSystemState = 11;
  Holder* fade = new Holder(&ActiveTransition);
  AdvAddObject(fade, nullptr);
  MouseRecord.buttons = mousebits::SecondaryPressed;
  Frame();
  EXPECT_EQ(AdvSystemState, 11);
  fade->Kill();
  AdvSweepObjects();
  Frame();
  EXPECT_EQ(AdvSystemState, 11);  // no right click this frame
  MouseRecord.buttons = mousebits::SecondaryPressed;
  Frame();
  EXPECT_EQ(AdvSystemState, 12);
  FinishTransitions();  // the fade out
  Frame();
  EXPECT_EQ(AdvSystemState, 14);
  EXPECT_EQ(g_GameState->eventCg, 912);
  FinishTransitions();  // the fade in
  Frame();
  EXPECT_EQ(AdvSystemState, 0);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
}

TEST_F(HostTest, DivePointEnterAndLeave) {
  Call(12);
  EXPECT_EQ(AdvSystemState, 17);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
  EXPECT_EQ(g_GameState->eventCg, 912);
  FinishTransitions();
  EXPECT_EQ(AdvSystemState, 17);
  Frame();
  EXPECT_EQ(AdvSystemState, 0);
  EXPECT_EQ(g_GameState->diveFlag, 1);
  EXPECT_EQ(MenuBar_Kind(ActiveMenuBar), 1);
  EXPECT_TRUE(plat::fs::Exists("Save\\Save998.dat"));
  AdvSystemState = 16;
  Frame();
  EXPECT_EQ(AdvSystemState, 0);
  EXPECT_EQ(g_GameState->diveFlag, 0);
  EXPECT_EQ(MenuBar_Kind(ActiveMenuBar), 0);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitBattle));  // resumed; no script
}

TEST_F(HostTest, HubLoadAbortsOnASlotThatCannotBeLoaded) {
  AdvCurrentSlot = 3;
  g_GameState->variables[20] = 5;
  for (int32_t command : {13, 209}) {
    Call(command);
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitRun)) << command;
    EXPECT_FALSE(plat::fs::Exists("Save\\Save004.dat"));  // nothing rewritten
    EXPECT_EQ(g_GameState->variables[20], 5);
    EXPECT_NE(plat::debugcapture::Take().find("cannot be loaded"), std::string::npos);
  }
  // A good slot: the survival hub's menu.
  g_GameState->variables[20] = 8;
  ASSERT_EQ(AdvSaveGame(3, 0), 1);
  g_GameState->variables[20] = 5;
  Call(13);
  EXPECT_EQ(g_GameState->variables[20], 8);
  EXPECT_EQ(MenuBar_Kind(ActiveMenuBar), 3);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
}

// ---------------------------------------------------------------------------
// Scenario
// ---------------------------------------------------------------------------

TEST_F(HostTest, AssembledScenarioRunsFromTitleToItsEnd) {
  Scripts({{"Title.bin", R"(
@0:
  host 2 0             ; title screen: item 0 is chosen by the loop below
  push 0
  host 38 1            ; cursor hidden
  push 2
  host 94 1            ; three frames
  push "Start?"
  host 24 1            ; confirmation: answered by the loop below
  push "Story.bin"
  push 0
  host 104 2           ; to the story
@4:
  host 11 0            ; quit
  end
)"},
           {"Story.bin", R"(
@0:
  push 4
  host 86 1
  push 4
  host 102 1
  push 7
  host 112 1
  push 20
  host 46 1            ; fade in: a transition wait
  push 30
  push 8
  host 97 2
  host 111 0           ; no effect sound: goes on
  push 1000
  host 95 1            ; no music position: goes on
  push 0
  push 12
  host 71 2            ; standing character (nothing to draw: no standing group)
  push 0
  push 0
  push 0
  push 0
  push 640
  push 480
  host 77 6            ; message window: not built
  push 30
  global
  push 30
  host 98 1
  assign
  host 135 0           ; battle begins: saved before it
  push 2
  global
  host 208 0
  assign
  push 12
  host 32 1
  host 10 0            ; back to the title, entry 4
)"}});
  ASSERT_TRUE(AdvJumpToScenario("Title.bin", 0));
  int frames = 0;
  bool fought = false;
  bool asked = false;
  while (!(AdvWaitMode == kWaitBattle && GameMode == 12) && frames < 200) {
    if (AdvWaitMode == kWaitTitle) GamePad.pressed = padbits::Z;
    Frame();
    GamePad.pressed = 0;
    ++frames;
    // The question is closed unanswered; the last answer stays.
    if (ActiveConfirmDialog != nullptr) {
      asked = true;
      ActiveConfirmDialog->BeginClose();
    }
    // The fight itself is the battle tests' business: with no mech placed it
    // would never end, so it is left at once.
    if (GameMode == GM_BATTLE) {
      fought = true;
      BAT_Exit();
    }
  }
  EXPECT_TRUE(fought);
  EXPECT_TRUE(asked);
  EXPECT_LT(frames, 90);  // the title's items and fades take about 50 of them, the fade in 13
  EXPECT_EQ(GameMode, 12);
  GameState& g = *g_GameState;
  EXPECT_STREQ(g.scenario, "Title.bin");
  EXPECT_EQ(g.entry, 4);
  EXPECT_EQ(g.chapter, 4);
  EXPECT_EQ(g.chapterRow, 4);
  EXPECT_EQ(g_SystemBlock.ChapterFlags[4][0], 1);
  EXPECT_EQ(g.storyFlow.ChapterFlags[4][1], 1);
  EXPECT_EQ(g.bgm, 7);
  EXPECT_EQ(g.variables[30], 8);
  EXPECT_EQ(ScriptGlobals()[30], 8);
  EXPECT_EQ(ScriptGlobals()[2], -1);  // no battle event fired
  EXPECT_EQ(g.characters[0], 12);
  EXPECT_EQ(g_SystemBlock.ItemGot[12], 1);
  EXPECT_TRUE(plat::fs::Exists("Save\\Save999.dat"));
  // The title's new game state counts the title's commands from 0 again.
  EXPECT_EQ(g_SystemBlock.ReadMarks[0][0], 4);
  EXPECT_EQ(g_SystemBlock.ReadMarks[1][0], 14);
  EXPECT_NE(dynamic_cast<CharacterPicture*>(ObjectSlots[0]), nullptr);
}

// The same road through the program's own start-up and adventure frame: the
// start-up's menu bar, the frame's shake step ending a shake wait, and the
// title scenario jumping to the story and back.
TEST(HostProgram, TitleScenarioRunsThroughTheAdventureFrame) {
  testsupport::HeadlessProgram program;
  testsupport::AdventureData data;
  data.titleScript = R"(
@0:
  push 1
  host 94 1            ; two frames
  push "Story.bin"
  push 0
  host 104 2
@4:
  push 40
  push 1
  host 97 2
  host 11 0
)";
  ASSERT_TRUE(testsupport::WriteAdventureData(program.folder().path(), data));
  const std::vector<uint8_t> story = AssembleScriptBytes(R"(
@0:
  push 64
  push 16
  host 62 2            ; a shake: the frame winds it down
  push 41
  push 2
  host 97 2
  host 10 0
)");
  ASSERT_TRUE(plat::fs::AtomicReplace("Script\\Story.bin", story.data(), story.size()));
  ASSERT_EQ(AdvInit(), 1);
  ASSERT_NE(ActiveMenuBar, nullptr);
  EXPECT_EQ(MenuBar_Kind(ActiveMenuBar), 0);
  AdvWaitMode = kWaitRun;  // the game's first frame
  int frames = 0;
  for (; frames < 100 && GameMode != 12; ++frames) AdvUpdateInput();
  EXPECT_EQ(GameMode, 12);
  EXPECT_EQ(frames, 7);  // three frames to the shake, four of shake
  EXPECT_EQ(g_GameState->variables[40], 1);
  EXPECT_EQ(g_GameState->variables[41], 2);
  EXPECT_EQ(g_GameState->shakeAmplitude, 0);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitBattle));
  AdvExit();
}

}  // namespace

// The back log: lines sliding in to end on row 472, the scroll bar only when
// they do not fit, face lines, the keys wrapping, voices replayed, and
// closing.
#include "screens/backlog/back_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adventure/host/host.h"
#include "adventure/objects/object_manager.h"
#include "adventure/services.h"
#include "platform/debug.h"
#include "screens/menus/menus.h"
#include "screens/services.h"
#include "tests/support/message_world.h"

namespace {

class CountingSound : public SoundBuffer {
 public:
  void PlayOnce() override { ++plays; }
  int plays = 0;
};

constexpr const char kFaceLine[] = "@fA00034a";        // 56 high: the face's height
constexpr const char kFourRows[] = "a@nb@nc@nd";       // 132 high
constexpr const char kOneRow[] = "a";                  // 39 high
constexpr const char kTwoRows[] = "a@nb";              // 70 high

class BackLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    for (int i = 0; i < kSystemSounds; ++i) AdvSystemSounds[i] = &sounds_[i];
    ClearInput();
    plat::debugcapture::Take();
  }
  void TearDown() override {
    for (SoundBuffer*& s : AdvSystemSounds) s = nullptr;
    ClearInput();
  }
  static void ClearInput() {
    MouseRecord.buttons = 0;
    MouseMoved = 0;
    GamePad.pressed = GamePad.repeat = 0;
  }
  void Frame() {
    world_.Frame();
    ClearInput();
  }
  int Plays(int n) const { return sounds_[n - 1].plays; }

  // A back log over the entries given (oldest first), once it takes input.
  BackLog* Open(const std::vector<std::string>& entries) {
    for (const std::string& e : entries) AdvPushBackLog(0, e.c_str());
    auto* log = static_cast<BackLog*>(AdvAddObject(NewBackLog(), nullptr));
    for (int i = 0; i < 40 && log->state != BackLog::kInteractive; ++i) Frame();
    EXPECT_EQ(log->state, BackLog::kInteractive);
    for (int i = 0; i < 10; ++i) Frame();  // the lines have slid in
    return log;
  }

  testsupport::MessageWorld world_;
  CountingSound sounds_[kSystemSounds];
};

TEST_F(BackLogTest, OneLineEndsOnRow472WithoutAScrollBar) {
  BackLog* log = Open({kOneRow});
  EXPECT_EQ(ActiveBackLog, log);
  ASSERT_EQ(log->lineCount, 1);
  BackLogLine* line = log->Line(0);
  EXPECT_EQ(line->lineHeight, 39);
  EXPECT_EQ(line->y + line->lineHeight, 472);
  EXPECT_EQ(log->scrollBar, nullptr);
  EXPECT_EQ(log->selection, line);
  for (uint16_t key : {padbits::Up, padbits::Down}) {
    GamePad.repeat = key;
    Frame();
    EXPECT_EQ(log->selection, line);
  }
}

TEST_F(BackLogTest, ScrollBarOnlyWhenTheLinesDoNotFit) {
  struct Case {
    std::vector<std::string> entries;
    int32_t total;
    bool bar;
  };
  const Case cases[] = {
      {{kFaceLine, kFaceLine, kFaceLine, kFourRows, kFourRows}, 432, false},
      {{kOneRow, kOneRow, kOneRow, kOneRow, kOneRow, kTwoRows, kFaceLine, kFaceLine, kFaceLine}, 433, true},
  };
  for (const Case& c : cases) {
    AdvClearBackLog();
    BackLog* log = Open(c.entries);
    EXPECT_EQ(log->totalHeight, c.total);
    ASSERT_EQ(log->scrollBar != nullptr, c.bar) << c.total;
    // The newest line ends on row 472, each older one right above it.
    int32_t bottom = 472;
    for (int i = 0; i < log->lineCount; ++i) {
      EXPECT_EQ(log->Line(i)->y + log->Line(i)->lineHeight, bottom) << c.total << " " << i;
      bottom = log->Line(i)->y;
    }
    if (c.bar) {
      EXPECT_EQ(ScrollBar_Position(log->scrollBar), c.total - 432) << "the bar starts at the end";
    }
    log->BeginClose();
    for (int i = 0; i < 260; ++i) Frame();  // until it has gone
  }
}

TEST_F(BackLogTest, KeysWrapAndScrollTheChosenLineIntoView) {
  std::vector<std::string> entries(14, kOneRow);  // 546 high
  BackLog* log = Open(entries);
  ASSERT_NE(log->scrollBar, nullptr);
  // Up goes to older lines; past the oldest it wraps to the newest.
  for (int i = 1; i < 14; ++i) {
    GamePad.repeat = padbits::Up;
    Frame();
    ASSERT_EQ(log->selection, log->Line(i));
  }
  // The oldest line is at the top of the view.
  EXPECT_EQ(ScrollBar_Position(log->scrollBar), 0);
  EXPECT_EQ(log->Line(13)->y, 40);
  GamePad.repeat = padbits::Up;
  Frame();
  EXPECT_EQ(log->selection, log->Line(0));
  EXPECT_EQ(ScrollBar_Position(log->scrollBar), 546 - 432);
  EXPECT_EQ(log->Line(0)->y + 39, 472);
  GamePad.repeat = padbits::Down;
  Frame();
  EXPECT_EQ(log->selection, log->Line(13));
}

TEST_F(BackLogTest, FaceLinesShowTheFaceAtTheLeft) {
  BackLog* log = Open({kFaceLine});
  BackLogLine* line = log->Line(0);
  ASSERT_NE(line->faceCell, nullptr);
  EXPECT_EQ(line->placeholder, 0);
  EXPECT_GE(line->lineHeight, 56);
  world_.Draw();
  const int32_t mid = line->y + line->lineHeight / 2;
  int32_t r = 0, g = 0, b = 0;
  // The face (sheet colours, blue 200) covers x 48..95.
  testsupport::MessageWorld::Channels(world_.Pixel(48, mid), r, g, b);
  EXPECT_GE(b, 192);
  testsupport::MessageWorld::Channels(world_.Pixel(95, mid), r, g, b);
  EXPECT_GE(b, 192);
  testsupport::MessageWorld::Channels(world_.Pixel(47, mid), r, g, b);
  EXPECT_LT(b, 100);
  testsupport::MessageWorld::Channels(world_.Pixel(96, mid), r, g, b);
  EXPECT_LT(b, 100);
  // A face that cannot be found gets a placeholder of noise.
  AdvClearBackLog();
  log->BeginClose();
  BackLog* other = Open({"@fZ00099a"});
  EXPECT_EQ(other->Line(0)->placeholder, 1);
  world_.Draw();
}

TEST_F(BackLogTest, ChoosingReplaysTheVoiceOrRefuses) {
  BackLog* log = Open({"@v0001a", kOneRow});
  // Line 0 is the newest: no voice.
  GamePad.pressed = padbits::Z;
  Frame();
  EXPECT_EQ(Plays(5), 1);
  EXPECT_EQ(Plays(2), 0);
  GamePad.repeat = padbits::Up;
  Frame();
  ASSERT_EQ(log->selection, log->Line(1));
  EXPECT_EQ(log->Line(1)->voice, 1);
  GamePad.pressed = padbits::Z;
  Frame();
  EXPECT_EQ(Plays(2), 1);
  EXPECT_EQ(Plays(5), 1);
}

TEST_F(BackLogTest, ClosingFreesTheRegisterAtOnceAndTheObjectLater) {
  BackLog* log = Open({kOneRow});
  GamePad.pressed = padbits::X;
  Frame();
  EXPECT_EQ(ActiveBackLog, nullptr);
  EXPECT_EQ(Plays(4), 1);
  EXPECT_EQ(log->state, BackLog::kClosing);
  for (int i = 0; i < 255; ++i) Frame();
  EXPECT_EQ(log->dead, 0);
  Frame();  // the 256th frame after the close
  EXPECT_NE(log->dead, 0);
  Frame();
  // Gone from its layer (compared as an address only).
  const auto& layer = AdvObjectManager()->Layer(ScreenObject::kDefaultLayer);
  EXPECT_EQ(std::find(layer.begin(), layer.end(), static_cast<ScreenObject*>(log)), layer.end());
}

TEST_F(BackLogTest, EmptyLogChoosesTheCloseButton) {
  auto* log = static_cast<BackLog*>(AdvAddObject(NewBackLog(), nullptr));
  for (int i = 0; i < 40 && log->state != BackLog::kInteractive; ++i) Frame();
  ASSERT_EQ(log->state, BackLog::kInteractive);
  EXPECT_EQ(log->lineCount, 0);
  EXPECT_EQ(log->selection, log->slots[BackLog::kCloseSlot]);
  GamePad.repeat = padbits::Up;
  Frame();
  GamePad.pressed = padbits::Z;
  Frame();
  EXPECT_EQ(ActiveBackLog, nullptr);
  EXPECT_EQ(Plays(2), 1);
}

}  // namespace

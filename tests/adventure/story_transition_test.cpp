// The logout, abort and dive sequences of host commands 66, 67 and 65: their
// lengths, what they leave on the screen, a click ending the first two at
// once, the dive's tunnel map, its effect made once, and the scene back as
// it was after the dive. The fixture's main group has none of their pictures
// or sounds, so each also shows that a sequence runs without them.
#include "adventure/scene/story_transitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adventure/host/host.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/script/script_vm.h"
#include "adventure/services.h"
#include "adventure/state/game_state.h"
#include "engine/services.h"
#include "platform/debug.h"
#include "platform/random.h"
#include "tests/support/message_world.h"

namespace {

// A scene picture without black pixels standing in for the event picture.
class PatternBackdrop : public ScreenObject {
 public:
  // Registers itself as the current event picture. SetUp clears that pointer before adding a
  // backdrop, and Term clears it only while it still points here, so a backdrop that ends late
  // cannot wipe out its successor's entry.
  void Init(const ObjectParams*) override {
    layer = 0;
    ActiveEventPicture = this;
  }
  void Term() override {
    if (ActiveEventPicture == this) ActiveEventPicture = nullptr;
  }
  void Draw() override {
    ImageSurface* screen = AdvRenderTarget;
    if (screen == nullptr || screen->Lock() == 0) return;
    for (int32_t row = 0; row < 480; ++row) {
      for (int32_t col = 0; col < 640; ++col) {
        // The blue part runs from 64 to 255, so even the pixel at (0, 0), with red and green 0, is
        // not black. Black found later must come from a sequence.
        screen->pixels[row * screen->pitch + col] =
            PackPixel(g_PixelFormat, static_cast<uint32_t>(col % 256), static_cast<uint32_t>(row % 256),
                      static_cast<uint32_t>(64 + (col + row) % 192));
      }
    }
    screen->Unlock();
  }
};

// An empty result means there was no render target or the read failed. Counting black pixels in it
// gives 0 and not 640 * 480, so the black-screen checks fail then.
std::vector<uint16_t> Screen() {
  std::vector<uint16_t> out(640 * 480);
  if (AdvRenderTarget == nullptr || AdvRenderTarget->ReadPixels(out.data(), 640, 480) == 0) out.clear();
  return out;
}

// Folds whole 16-bit pixels in order, FNV-1a fashion, so two pictures can be compared by one
// number.
uint64_t Hash(const std::vector<uint16_t>& pixels) {
  uint64_t h = 1469598103934665603ull;
  for (uint16_t p : pixels) h = (h ^ p) * 1099511628211ull;
  return h;
}

// Needs a full 640 x 480 picture and a row from 0 to 479.
bool RowBlack(const std::vector<uint16_t>& pixels, int32_t row) {
  return std::all_of(pixels.begin() + row * 640, pixels.begin() + (row + 1) * 640, [](uint16_t p) { return p == 0; });
}

class StoryTransitionTest : public ::testing::Test {
 protected:
  // The wait mode, active pointers and input records are globals, so leftovers are cleared first.
  // The backdrop must be flushed and drawn before scene_ is read, as scene_ is the reference for
  // the picture after the dive.
  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    args_.reset(new ScriptCell[kScriptArgCount]());
    AdvWaitMode = kWaitRun;
    ActiveTransition = ActiveEventPicture = nullptr;
    MouseRecord.buttons = 0;
    GamePad.pressed = 0;
    InputConsumed = 0;
    SkipActive = 0;
    AdvAddObject(new PatternBackdrop, nullptr);
    AdvFlushObjects();
    AdvDrawObjects();
    scene_ = Screen();
    // Empties the captured debug lines, so that a test finds only what its own sequence reports.
    plat::debugcapture::Take();
  }
  void TearDown() override {
    AdvResetScene();
    AdvWaitMode = 0;
    SkipActive = 0;
  }

  void Call(int32_t command) { AdvSysCall(command, args_.get()); }

  // Runs one frame in a fixed order: wait step, world, drawing. A click is set before the wait
  // step and cleared after drawing, so it lasts one frame.
  void Frame(bool click = false, bool skip = false) {
    if (click) MouseRecord.buttons = mousebits::PrimaryPressed;
    AdvWaitStep();
    // Stays set after the frame; the caller or TearDown has to clear it.
    if (skip) SkipActive = 1;
    world_.Frame();
    AdvDrawObjects();
    MouseRecord.buttons = 0;
    GamePad.pressed = 0;
  }
  // The limit of 1000 turns a sequence that never ends into a wrong frame count instead of a hang.
  int FramesUntilNoTransition(bool click = false) {
    int n = 0;
    while (ActiveTransition != nullptr && n < 1000) {
      Frame(click);
      ++n;
    }
    return n;
  }
  // Flushes the object list first so the count is current, then looks through every layer by
  // dynamic type, so the result does not depend on the layer the effect uses.
  static int32_t Effects() {
    AdvFlushObjects();
    int32_t count = 0;
    for (int layer = 0; layer < ObjectManager::kLayerCount; ++layer) {
      for (const ScreenObject* o : AdvObjectManager()->Layer(layer)) count += dynamic_cast<const DiveEffect*>(o) != nullptr;
    }
    return count;
  }

  testsupport::MessageWorld world_;
  std::unique_ptr<ScriptCell[]> args_;
  std::vector<uint16_t> scene_;
};

TEST_F(StoryTransitionTest, LogoutAndAbortRunTheirFramesAndLeaveABlackScreen) {
  const struct {
    int32_t command;
    int frames;
    const char* missing;
  } cases[] = {{66, LogoutTransition::kFrames, "\"01.ani\", \"Logout.wav\""}, {67, 16 + 16 + 8 + 16, "\"Abort.wav\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The first case leaves this at 1, so without the reset the check after the second sequence
    // would prove nothing.
    g_GameState->screenFilled = 0;
    Call(c.command);
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitTransition));
    ASSERT_NE(ActiveTransition, nullptr);
    // Take also empties the capture, so the check at the end of the loop covers only lines written
    // after the start.
    EXPECT_NE(plat::debugcapture::Take().find(c.missing), std::string::npos) << "reported once at the start";
    EXPECT_EQ(FramesUntilNoTransition(), c.frames);
    EXPECT_EQ(g_GameState->screenFilled, 1);
    EXPECT_EQ(g_GameState->fillColour, 0);
    // The wait mode is checked one frame after the sequence has gone, once another wait step has
    // run.
    Frame();
    EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitTransition)) << "the script goes on";
    const std::vector<uint16_t> after = Screen();
    EXPECT_EQ(std::count(after.begin(), after.end(), uint16_t{0}), 640 * 480);
    EXPECT_TRUE(plat::debugcapture::Take().empty()) << "nothing more is reported";
  }
}

TEST_F(StoryTransitionTest, AClickEndsLogoutOrAbortAtOnceOnBlack) {
  for (int32_t command : {66, 67}) {
    SCOPED_TRACE(command);
    Call(command);
    Frame();
    Frame();
    ASSERT_NE(ActiveTransition, nullptr);
    Frame(true);
    EXPECT_EQ(ActiveTransition, nullptr);
    EXPECT_EQ(g_GameState->screenFilled, 1);
    Frame();
    const std::vector<uint16_t> after = Screen();
    EXPECT_EQ(std::count(after.begin(), after.end(), uint16_t{0}), 640 * 480);
  }
}

TEST_F(StoryTransitionTest, AbortDecaysGlitchesAndSqueezesIntoTheMiddleRows) {
  Call(67);
  auto* abort = dynamic_cast<AbortTransition*>(ActiveTransition);
  ASSERT_NE(abort, nullptr);
  // The stages last 16, 16, 8 and 16 frames, and state counts them from 0. This loop and the next
  // end exactly on a change of stage.
  for (int i = 0; i < 16; ++i) Frame();
  EXPECT_EQ(abort->state, 1);
  for (int i = 0; i < 16; ++i) Frame();
  EXPECT_EQ(abort->state, 2);
  // Four of the eight squeeze frames bring progress to 128 and the picture to half height: 240
  // rows, centred from (480 - 240) / 2 = 120 to 359.
  for (int i = 0; i < 4; ++i) Frame();
  ASSERT_EQ(abort->state, 2);
  ASSERT_EQ(abort->progress, 128);
  const std::vector<uint16_t> squeezed = Screen();
  EXPECT_TRUE(RowBlack(squeezed, 119));
  EXPECT_FALSE(RowBlack(squeezed, 120));
  EXPECT_FALSE(RowBlack(squeezed, 359));
  EXPECT_TRUE(RowBlack(squeezed, 360));
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(abort->state, 3);
  Frame();
  const std::vector<uint16_t> line = Screen();
  EXPECT_TRUE(RowBlack(line, 238));
  EXPECT_FALSE(RowBlack(line, 239)) << "the white line";
  EXPECT_TRUE(RowBlack(line, 240));
}

TEST_F(StoryTransitionTest, TheSameSeedRepeatsTheDecayAnotherChangesIt) {
  auto run = [&](uint32_t seed) {
    g_GameState->screenFilled = 0;
    // Seeded before the call, so random numbers drawn at the start of the sequence are covered
    // too.
    plat::Srand(seed);
    Call(67);
    // Six frames stay inside the first stage of 16, the decay.
    for (int i = 0; i < 6; ++i) Frame();
    const uint64_t h = Hash(Screen());
    FramesUntilNoTransition();
    // The next run must start from the same picture, or equal seeds could give different hashes.
    AdvResetScene();
    AdvAddObject(new PatternBackdrop, nullptr);
    AdvFlushObjects();
    AdvDrawObjects();
    return h;
  };
  const uint64_t first = run(7);
  EXPECT_EQ(run(7), first);
  EXPECT_NE(run(8), first);
}

TEST_F(StoryTransitionTest, SmearsDarkenAndAverageAsTheirKernelsSay) {
  // A 4 x 4 picture, white but for a black centre pixel at (1, 1).
  const uint16_t white = PackPixel(g_PixelFormat, 255, 255, 255);
  std::vector<uint16_t> p(16, white);
  p[5] = 0;
  // Copied before the first smear, which works in place, so both kernels start from the same
  // picture.
  std::vector<uint16_t> q = p;
  SmearLogout(p.data(), 4, 4, 4);
  // Edge (0, 0): (W + 2W + W) / 4 stays white.
  EXPECT_EQ(p[0], white);
  // (2, 1) on row 1 (bit 2 clear): its left neighbour, the black one, is S:
  // (C + 2 (U + D + 0 + 4 C)) / 16 = 13/16 of full.
  EXPECT_EQ(p[6] & g_PixelFormat.blueMask, 31u * 13 / 16);
  // The abort smear keeps green on the even tile and takes red and blue to 5/8
  // where every neighbour is white: (1, 2) has the black pixel above.
  SmearAbort(q.data(), 4, 4, 4);
  EXPECT_EQ(q[6] & g_PixelFormat.blueMask, (31u * 4 / 8) & g_PixelFormat.blueMask);
  // Green is shifted down before scaling, so the division truncates in whole green steps: a 6-bit
  // green gives 63 * 7 / 8 = 55.
  EXPECT_EQ(q[6] & g_PixelFormat.greenMask, (((g_PixelFormat.greenMask >> g_PixelFormat.greenShift) * 7 / 8)
                                             << g_PixelFormat.greenShift));
}

TEST_F(StoryTransitionTest, TunnelMapCoversTheCircleOnce) {
  const std::vector<TunnelEntry>& map = DiveTunnelMap();
  ASSERT_EQ(map.size(), 640u * 480u);
  const struct {
    int32_t x, y, depth, angle;
  } cases[] = {{0, 0, 2, 36}, {639, 0, 2, 219}, {0, 479, 2, 92}, {639, 479, 2, 164}, {160, 120, 37, 36}};
  for (const auto& c : cases) {
    // The map is stored column by column: (160, 120) is entry 160 * 480 + 120 = 76920.
    const TunnelEntry e = map[static_cast<size_t>(c.x * 480 + c.y)];
    EXPECT_EQ(e.depth, c.depth) << c.x << "," << c.y;
    EXPECT_EQ(e.angle, c.angle) << c.x << "," << c.y;
  }
}

TEST_F(StoryTransitionTest, DiveEffectStartsAtFrame128OrTheFirstClickOnlyOnce) {
  {
    Call(65);
    auto* dive = dynamic_cast<DiveTransition*>(ActiveTransition);
    ASSERT_NE(dive, nullptr);
    EXPECT_NE(plat::debugcapture::Take().find("\"Dive2.bmp\""), std::string::npos);
    // After 127 frames the effect must still be missing; the next frame makes it.
    for (int i = 0; i < 127; ++i) Frame();
    EXPECT_FALSE(dive->EffectMade());
    Frame();
    EXPECT_TRUE(dive->EffectMade());
    EXPECT_EQ(Effects(), 1);
    FramesUntilNoTransition();
  }
  AdvResetScene();
  AdvAddObject(new PatternBackdrop, nullptr);
  AdvFlushObjects();
  // The first pass clicks in every frame, the second keeps skipping on, and both must give the
  // same lengths.
  for (const bool skipping : {false, true}) {
    SCOPED_TRACE(skipping);
    Call(65);
    auto* dive = dynamic_cast<DiveTransition*>(ActiveTransition);
    ASSERT_NE(dive, nullptr);
    Frame(!skipping, skipping);
    EXPECT_TRUE(dive->EffectMade());
    // Kept only to compare addresses and never dereferenced, as the effect can go before the dive
    // does.
    const DiveEffect* effect = dive->Effect();
    int most = 0;
    int frames = 1;
    while (ActiveTransition != nullptr && frames < 400) {
      Frame(!skipping, skipping);
      most = std::max(most, Effects());
      // The dive is asked for its effect only while it is still the active transition; after that
      // the pointer may be stale.
      if (ActiveTransition != nullptr) {
        EXPECT_TRUE(dive->Effect() == effect || dive->Effect() == nullptr);
      }
      ++frames;
    }
    SkipActive = 0;
    EXPECT_EQ(most, 1) << "clicks and skipping make no second effect";
    // 32 frames of the effect closing in, 16 of white-out, 16 back.
    EXPECT_EQ(frames, 1 + 32 + 16 + 16);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Effects(), 0) << "the effect closed after the dive";
  }
}

TEST_F(StoryTransitionTest, TheSceneComesBackAsItWasAfterTheDive) {
  Call(65);
  // The click makes the effect in the first frame, so the test need not wait for frame 128.
  Frame(true);
  int frames = 1;
  while (ActiveTransition != nullptr && frames < 400) {
    Frame();
    ++frames;
    // Frame 20 falls within the 32 frames in which the effect closes in.
    if (frames == 20) {
      EXPECT_NE(Screen(), scene_) << "the tunnel shows";
    }
  }
  ASSERT_EQ(ActiveTransition, nullptr);
  // Gives the effect the same ten frames to close as the test above, so that nothing of it is left
  // in the compared picture.
  for (int i = 0; i < 10; ++i) Frame();
  // Unlike logout and abort, the dive must not leave the screen marked as filled.
  EXPECT_EQ(g_GameState->screenFilled, 0);
  EXPECT_EQ(Screen(), scene_);
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitTransition));
}

}  // namespace

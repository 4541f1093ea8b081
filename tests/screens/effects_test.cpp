// The script's free animation objects through their host commands (place,
// fade, move, the wait for a fade, show and hide, release), the start
// prompt's pulse and its one instance, and the heartbeat's life, sweep and
// seeded trace.
#include "screens/effects/effects.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adventure/objects/object_manager.h"
#include "platform/random.h"
#include "screens/services.h"
#include "tests/screens/screen_harness.h"

namespace {

// Sends the script's effect commands and checks the objects they make, by their fields after each
// frame and by the pixels after a draw. Place fills the cells for command 121, and Slot then finds
// the object in the shared slot table through which the later commands address it. Frame advances
// fades, moves and waits, while Draw only renders, so a test has to draw before it reads pixels.
// The prompt and the heartbeat have no such slot and are found by class.
class EffectsTest : public testsupport::ScreenHarness {
 protected:
  template <class T>
  static std::vector<T*> Live() {
    std::vector<T*> found;
    auto scan = [&](const std::vector<ScreenObject*>& list) {
      for (ScreenObject* o : list)
        if (auto* t = dynamic_cast<T*>(o); t != nullptr && o->dead == 0) found.push_back(t);
    };
    for (int layer = 0; layer < ObjectManager::kLayerCount; ++layer) scan(AdvObjectManager()->Layer(layer));
    scan(AdvObjectManager()->PendingAppend());
    return found;
  }
  // Command 121: slot, member, tick, x, y.
  void Place(int32_t slot, const char* member, int32_t tick, int32_t px, int32_t py) {
    // The cells are shared by successive commands, so whatever an earlier one left is cleared
    // first.
    for (ScriptCell& a : args_) a = ScriptCell{};
    const int32_t ints[5] = {slot, 0, tick, px, py};
    // All five cells start as integers, type 12; the second is then turned into text, type 11, for
    // the member's name.
    for (int i = 0; i < 5; ++i) args_[i] = ScriptCell{12, ints[i], {}};
    args_[1].type = 11;
    std::snprintf(args_[1].text, sizeof args_[1].text, "%s", member);
    AdvSysCall(121, args_.data());
  }
  // Null both for a free slot and for an object of another class. The index is not checked, so it
  // must lie inside the table.
  AniEffect* Slot(int32_t slot) const { return dynamic_cast<AniEffect*>(AniEffectSlots[slot]); }
  // The right and bottom edges are exclusive: x1 and y1 themselves are not looked at.
  bool AnyLit(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x)
        if (world_.Pixel(x, y) != 0) return true;
    return false;
  }
  // FNV-1a over the render target.
  uint64_t ScreenHash() const {
    // Each pixel is folded in whole, not byte by byte, so the value is only good for comparing
    // with other results of this function.
    uint64_t h = 14695981039346656037ull;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) h = (h ^ world_.Pixel(x, y)) * 1099511628211ull;
    return h;
  }
};

TEST_F(EffectsTest, PlacedObjectMovesEasedAndATakenSlotStays) {
  Place(5, "Emblem.ani", 1, 0, 100);
  AniEffect* e = Slot(5);
  ASSERT_NE(e, nullptr);
  // The slot is taken, so this does nothing: the first object stays and no second one is made.
  Place(5, "PushStart.ani", 0, 300, 300);
  EXPECT_EQ(Slot(5), e);
  EXPECT_EQ(Live<AniEffect>().size(), 1u);
  Frame();
  EXPECT_EQ(e->layer, 9);
  EXPECT_EQ(e->tick, 1);
  world_.Draw();
  EXPECT_NE(world_.Pixel(10, 100), 0);  // drawn plainly before any fade
  AdvWaitMode = kWaitRun;
  Call(125, {5, 60, 100, 999, 3});
  EXPECT_EQ(AdvWaitMode, kWaitRun);  // nothing but 126 waits
  std::vector<int32_t> xs;
  for (int i = 0; i < 4; ++i) Frame(), xs.push_back(e->x);
  // The steps shrink by the weights 3, 2, 1 out of 6: 60 pixels in three frames go 30, 20, 10. The
  // fourth frame shows that the object rests at its target.
  EXPECT_EQ(xs, (std::vector<int32_t>{30, 50, 60, 60}));
  EXPECT_EQ(e->moving, 0);

  Call(122, {5});
  // The slot is free at once, though the object itself is only looked for after the next frame.
  EXPECT_EQ(AniEffectSlots[5], nullptr);
  Frame();
  EXPECT_TRUE(Live<AniEffect>().empty());
  AdvWaitMode = kWaitRun;
  Call(124, {5, 9, 0, 256, 4});  // a free slot: nothing happens
  // With no object in the slot the wait mode is left alone, so the script runs straight on.
  Call(126, {5});
  EXPECT_EQ(AdvWaitMode, kWaitRun);
}

TEST_F(EffectsTest, FadeStepsItsLevelAndTheWaitEndsTheFrameAfter) {
  Place(0, "Emblem.ani", 0, 320, 240);
  Frame();
  AniEffect* e = Slot(0);
  ASSERT_NE(e, nullptr);
  Call(124, {0, 9, 0, 256, 4});
  Call(126, {0});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitAniEffect));
  std::vector<int32_t> levels;
  for (int i = 0; i < 4; ++i) Frame(), levels.push_back(e->level);
  // A linear fade: 256 over 4 frames is 64 a frame.
  EXPECT_EQ(levels, (std::vector<int32_t>{64, 128, 192, 256}));
  // The level is already at its end here, yet the wait lasts until the next frame has run.
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitAniEffect));
  Frame();
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitAniEffect));

  // 128 hides without stopping the fade; 127 keeps the level it reached.
  Call(124, {0, 9, 256, 0, 8});
  Call(128, {0});
  Frames(2);
  EXPECT_EQ(e->shown, 0);
  // 256 down to 0 in 8 frames is 32 a frame, so two hidden frames leave 192.
  EXPECT_EQ(e->level, 192);
  world_.Draw();
  EXPECT_FALSE(AnyLit(296, 224, 344, 256));
  Frames(6);
  EXPECT_EQ(e->fading, 0);
  Call(127, {0});
  Frame();
  EXPECT_EQ(e->shown, 1);
  EXPECT_EQ(e->level, 0);
  // The fade ended at level 0, so the level is raised by hand to give the draw something to show.
  e->level = 128;
  world_.Draw();
  EXPECT_TRUE(AnyLit(296, 224, 344, 256));
}

TEST_F(EffectsTest, FadesAndMovesOfNoFramesEndAtOnceAndLargeValuesDoNotOverflow) {
  Place(127, "Emblem.ani", 0, 10, 20);
  AniEffect* e = Slot(127);
  ASSERT_NE(e, nullptr);
  for (const int32_t n : {0, -5}) {
    Call(124, {127, 9, 256, 32, n});
    EXPECT_EQ(e->fading, 0) << n;
    EXPECT_EQ(e->level, 32) << n;
    // The target depends on n, 70 and then 65, so the second pass cannot succeed on the position
    // left by the first.
    Call(125, {127, 70 + n, 80, 0, n});
    EXPECT_EQ(e->x, 70 + n) << n;
    EXPECT_EQ(e->y, 80) << n;
    EXPECT_EQ(e->moving, 0) << n;
    Call(126, {127});
    // The wait is entered even though the fade is already over; one frame then ends it.
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitAniEffect));
    Frame();
    EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitAniEffect)) << n;
    EXPECT_EQ(e->x, 70 + n) << n;
  }
  // Products and n (n + 1) / 2 beyond 32 bits.
  Call(124, {127, 9, INT32_MIN, INT32_MAX, 2});
  Frame();
  // Halfway along a span of 4294967295: INT32_MIN + 2147483647 is -1. A 32-bit difference would
  // have wrapped.
  EXPECT_EQ(e->level, -1);
  Call(125, {127, 0, 0, 0, 3});
  // Both ends are overwritten after the command so that the distance itself exceeds 32 bits. The
  // first of three eased frames covers 3/6 of it, again ending at -1.
  e->startX = INT32_MIN;
  e->targetX = INT32_MAX;
  Frame();
  EXPECT_EQ(e->x, INT32_MIN + static_cast<int32_t>(0xFFFFFFFFll / 2));
  // A move starts from where the object is, so this makes the distance exactly INT32_MAX.
  e->x = 0;
  Call(125, {127, INT32_MAX, 0, 0, INT32_MAX});
  Frame();
  // The exact quotient is just under 2 and is cut to 1.
  EXPECT_EQ(e->x, 1);  // INT32_MAX x 2 / (INT32_MAX + 1)
  EXPECT_EQ(e->moving, 1);
}

TEST_F(EffectsTest, MissingMemberIsReportedAndTheObjectKeepsItsTiming) {
  Place(3, "Nowhere.ani", 0, 100, 100);
  EXPECT_NE(plat::debugcapture::Take().find("Nowhere.ani"), std::string::npos);
  // The object is made and holds its slot even without its picture, so the fade and the wait below
  // work as usual.
  ASSERT_NE(Slot(3), nullptr);
  Call(124, {3, 9, 0, 256, 2});
  Call(126, {3});
  Frames(2);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitAniEffect));
  Frame();
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitAniEffect));
  world_.Draw();
  EXPECT_FALSE(AnyLit(0, 0, 640, 480));
}

TEST_F(EffectsTest, PromptPulsesAndIsMadeOnce) {
  Call(38, {3});
  Call(38, {3});
  Frame();
  ASSERT_EQ(Live<PushStartPrompt>().size(), 1u);
  PushStartPrompt* prompt = Live<PushStartPrompt>()[0];
  EXPECT_EQ(ActivePushStart, prompt);
  EXPECT_EQ(prompt->layer, 1);
  // The first level is taken after one frame, which is why the expected list begins at 16 and not
  // 0.
  std::vector<int32_t> levels = {prompt->level};
  for (int i = 0; i < 32; ++i) Frame(), levels.push_back(prompt->level);
  std::vector<int32_t> expected;
  for (int i = 1; i <= 16; ++i) expected.push_back(16 * i);
  for (int i = 15; i >= 0; --i) expected.push_back(16 * i);
  // 16 frames up to 256 and 16 down to 0 make a cycle of 32; this 33rd value shows it starting
  // over.
  expected.push_back(16);
  EXPECT_EQ(levels, expected);
  world_.Draw();
  EXPECT_NE(world_.Pixel(320, 400), 0);
  Call(38, {2});
  Frame();
  EXPECT_TRUE(Live<PushStartPrompt>().empty());
  EXPECT_EQ(ActivePushStart, nullptr);
  Call(38, {2});  // none left: nothing happens
  // Removal cleared ActivePushStart, so a new prompt can be made.
  Call(38, {3});
  Frame();
  EXPECT_EQ(Live<PushStartPrompt>().size(), 1u);
}

TEST_F(EffectsTest, HeartbeatLivesThirteenFramesAndDrawsOnlyLeftOfItsSweep) {
  Call(64);
  ASSERT_EQ(Live<HeartbeatEffect>().size(), 1u);
  HeartbeatEffect* beat = Live<HeartbeatEffect>()[0];
  Frame();
  // The sweep moves 80 pixels a frame: 80 here, 320 after the fourth.
  EXPECT_EQ(beat->sweepX, 80);
  world_.Draw();
  EXPECT_TRUE(AnyLit(0, 238, 79, 243));
  EXPECT_FALSE(AnyLit(82, 0, 640, 480));
  Frames(3);  // sweep 320: the trace's first swings show
  world_.Draw();
  // Rows 236 to 244 are left out, so the flat middle line alone cannot satisfy this; the trace
  // must swing above or below it.
  EXPECT_TRUE(AnyLit(200, 0, 320, 236) || AnyLit(200, 245, 320, 480));
  EXPECT_FALSE(AnyLit(322, 0, 640, 480));
  Frames(5);
  EXPECT_EQ(beat->amplitude, 0);
  EXPECT_EQ(beat->level, 256);
  Frames(3);
  // Three frames took the level from 256 to 64, which is 64 a frame; one more uses up the rest.
  EXPECT_EQ(beat->level, 64);
  EXPECT_EQ(Live<HeartbeatEffect>().size(), 1u);
  Frame();  // the 13th
  EXPECT_TRUE(Live<HeartbeatEffect>().empty());
}

TEST_F(EffectsTest, HeartbeatTraceFollowsTheSeed) {
  // Made and placed by hand, without command 64, so the test has the pointer directly.
  ScreenObject* made = AdvMakeHeartbeat();
  ASSERT_NE(made, nullptr);
  auto* beat = static_cast<HeartbeatEffect*>(AdvAddObject(made, nullptr));
  Frames(4);
  // The trace draws its random numbers while rendering, so the seed has to be set right before
  // each draw.
  auto hashWith = [&](uint32_t seed) {
    plat::Srand(seed);
    world_.Draw();
    return ScreenHash();
  };
  const uint64_t first = hashWith(11);
  EXPECT_EQ(hashWith(11), first);
  EXPECT_NE(hashWith(12), first);
  // Three draws have not moved the sweep, so the pictures differed by their seed alone.
  EXPECT_EQ(beat->sweepX, 320);
}

}  // namespace

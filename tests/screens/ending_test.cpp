// The ending's objects through host commands 129 and 130: the staff roll
// captions' slides, scrolls, holds and fades and the registers they leave.
#include "screens/ending/ending.h"

#include <string>
#include <vector>

#include "adventure/objects/object_manager.h"
#include "platform/random.h"
#include "tests/screens/screen_harness.h"

namespace {

class EndingTest : public testsupport::ScreenHarness {
 protected:
  EndingTest() = default;
  explicit EndingTest(const std::vector<std::string>& leaveOut) : ScreenHarness({}, leaveOut) {}
  void TearDown() override {
    ScreenHarness::TearDown();
    for (ScreenObject*& slot : EffectSlots) slot = nullptr;
  }
  // The live objects of a class on any layer, placed or pending.
  template <class T>
  static std::vector<T*> Live() {
    std::vector<T*> found;
    auto scan = [&](const std::vector<ScreenObject*>& list) {
      for (ScreenObject* o : list)
        if (auto* t = dynamic_cast<T*>(o); t != nullptr && o->dead == 0) found.push_back(t);
    };
    for (int l = 0; l < ObjectManager::kLayerCount; ++l) scan(AdvObjectManager()->Layer(l));
    scan(AdvObjectManager()->PendingAppend());
    scan(AdvObjectManager()->PendingPrepend());
    return found;
  }
  template <class T>
  static T* One() {
    const auto all = Live<T>();
    return all.size() == 1 ? all[0] : nullptr;
  }
  // A staff roll caption: tick, x, y, type.
  void Roll1(int32_t tick, int32_t x, int32_t y, int32_t type) { Call(129, {0, 0, tick, x, y, type}); }
};

TEST_F(EndingTest, SlidingCaptionsComeToRestThenScrollOffTheTop) {
  struct Case {
    int32_t type, x, restX;
  };
  for (const Case& c : {Case{0, 100, 364}, Case{1, 400, 136}, Case{2, 50, 50}}) {
    AdvWaitMode = kWaitRun;
    Roll1(1, c.x, 100, c.type);
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitRun));
    for (const ScreenObject* slot : EffectSlots) EXPECT_EQ(slot, nullptr) << c.type;
    Frames(31);
    StaffRoll1* roll = One<StaffRoll1>();
    ASSERT_NE(roll, nullptr) << c.type;
    EXPECT_EQ(roll->state, 0) << c.type;
    Frame();
    EXPECT_EQ(roll->state, 1) << c.type;
    EXPECT_EQ(roll->fx / 256, c.restX) << c.type;
    EXPECT_EQ(roll->speed, 0) << c.type;
    EXPECT_EQ(roll->y, 68) << c.type;
    world_.Draw();
    EXPECT_NE(world_.Pixel(c.restX + 4, 70), 0) << c.type;
    Frames(68 + 64);
    EXPECT_EQ(roll->y, -64) << c.type;
    Frames(2);
    EXPECT_TRUE(Live<StaffRoll1>().empty()) << c.type;
  }
}

TEST_F(EndingTest, HoldingCaptionsStopAtTheirRowUntilClosedAndFreeTheirRegisters) {
  Call(130, {2});  // nothing to close
  Roll1(0, 100, 300, 3);
  ScreenObject* held3 = EffectSlots[2];
  Roll1(1, 100, 400, 4);
  ScreenObject* held4 = EffectSlots[3];
  ASSERT_NE(held3, nullptr);
  ASSERT_NE(held4, nullptr);
  Roll1(2, 100, 150, 3);  // starts above its stop: never holds
  ScreenObject* passing = EffectSlots[2];
  EXPECT_NE(passing, held3);
  Frames(300);
  EXPECT_EQ(static_cast<StaffRoll1*>(held3)->state, 3);
  EXPECT_EQ(held3->y, 180);
  EXPECT_EQ(held4->state, 3);
  EXPECT_EQ(held4->y, 260);
  // The passing caption scrolled off; its register went with it, and the
  // earlier one it replaced is no longer closed by the command.
  EXPECT_EQ(Live<StaffRoll1>().size(), 2u);
  EXPECT_EQ(EffectSlots[2], nullptr);
  EXPECT_EQ(EffectSlots[3], held4);
  Call(130, {2});
  EXPECT_EQ(EffectSlots[3], nullptr);
  EXPECT_EQ(held3->state, 3);
  EXPECT_EQ(held4->state, 4);
  Frames(127);
  EXPECT_EQ(Live<StaffRoll1>().size(), 2u);
  Frame();
  EXPECT_EQ(Live<StaffRoll1>().size(), 1u);
}

TEST_F(EndingTest, LightBarCaptionSweepsFromItsSideAndFadesWhenItsRegisterCloses) {
  struct Case {
    int32_t x, side, litX, darkX;
  };
  for (const Case& c : {Case{100, 0, 4, 636}, Case{500, 1, 636, 4}, Case{320, 2, 316, 4}}) {
    Call(129, {6, 0, 15, 1, c.x, 200});
    auto* roll = dynamic_cast<StaffRoll2*>(EffectSlots[15]);
    ASSERT_NE(roll, nullptr) << c.x;
    Frame();
    EXPECT_EQ(roll->side, c.side);
    EXPECT_EQ(roll->lit, 16);
    world_.Draw();
    EXPECT_NE(world_.Pixel(c.litX, 199), 0) << c.x;   // the bar stands above the caption
    EXPECT_EQ(world_.Pixel(c.darkX, 199), 0) << c.x;  // not yet swept there
    Frames(4);
    EXPECT_EQ(roll->lit, 80);
    Frames(11);
    EXPECT_EQ(roll->state, 1);
    // Command 130 with a0 = 3 scrolls only a picture: the caption stays.
    Call(130, {3});
    EXPECT_EQ(roll->state, 1);
    Call(130, {6, 15});
    EXPECT_EQ(EffectSlots[15], nullptr);
    Frames(15);
    EXPECT_EQ(One<StaffRoll2>(), roll);
    Frame();
    EXPECT_TRUE(Live<StaffRoll2>().empty()) << c.x;
  }
}

class EndingWithoutFilesTest : public EndingTest {
 protected:
  EndingWithoutFilesTest() : EndingTest({"Staffroll1.ani", "Staffroll2.ani"}) {}
};

TEST_F(EndingWithoutFilesTest, CaptionsAreReportedAndKeepTheirTiming) {
  Roll1(0, 0, 100, 0);
  EXPECT_NE(plat::debugcapture::Take().find("Staffroll1.ani"), std::string::npos);
  Call(129, {6, 0, 4, 1, 100, 200});
  EXPECT_NE(plat::debugcapture::Take().find("Staffroll2.ani"), std::string::npos);
  Frames(32);
  StaffRoll1* roll = One<StaffRoll1>();
  ASSERT_NE(roll, nullptr);
  EXPECT_EQ(roll->state, 1);
  EXPECT_EQ(roll->fx / 256, 264);
  EXPECT_EQ(EffectSlots[4]->state, 1);
  world_.Draw();
  EXPECT_EQ(world_.Pixel(270, 70), 0);
}

}  // namespace

// The ending's objects through host commands 129 and 130: the staff roll
// captions' slides, scrolls, holds and fades and the registers they leave;
// the pictures' scrolls, copies and lives; the emitters' rates, turns and
// children, which outlive them.
#include "screens/ending/ending.h"

#include <string>
#include <vector>

#include "adventure/objects/object_manager.h"
#include "platform/random.h"
#include "screens/services.h"
#include "screens/widgets/polyline_trace.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/host_call.h"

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

  testsupport::HostCall host_;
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

// ---------------------------------------------------------------------------
// Pictures and emitters
// ---------------------------------------------------------------------------

TEST_F(EndingTest, EachKindGoesToItsRegisterAndTheSteeringReachesOnlyItsOwnClass) {
  host_(129, {2});
  host_(129, {3});
  host_(129, {7}, {"", "EndPicture.bmp"});
  EXPECT_NE(dynamic_cast<HexEffect*>(EffectSlots[0]), nullptr);
  EXPECT_NE(dynamic_cast<BinaryDigitsEffect*>(EffectSlots[1]), nullptr);
  auto* picture = dynamic_cast<SceneEffectA*>(EffectSlots[15]);
  ASSERT_NE(picture, nullptr);
  host_(129, {1, 0, 0, 0}, {"", "EndPicture.bmp"});
  host_(129, {4, 0, 10, 10, 1, 0}, {"", "EndPicture.bmp"});
  host_(129, {5, 0, 0, 0, 0, 0, 0, 0});
  host_(129, {8, 0, 2});
  host_(129, {9});  // above 8: nothing
  Frame();
  EXPECT_EQ(Live<SceneEffectC>().size(), 1u);
  EXPECT_EQ(Live<SceneEffectB>().size(), 1u);
  EXPECT_EQ(Live<EndingTitle>().size(), 1u);
  EXPECT_EQ(Live<HexPictureEffect>().size(), 1u);
  for (int e = 2; e < 15; ++e) EXPECT_EQ(EffectSlots[e], nullptr) << e;
  // A light-bar caption in the picture's and the spray's registers: the
  // scroll and the turn leave it alone.
  Frames(16);
  const int32_t offset = picture->offsetX;
  host_(129, {6, 0, 15, 0, 100, 200});
  host_(129, {6, 0, 0, 0, 100, 240});
  auto* roll = dynamic_cast<StaffRoll2*>(EffectSlots[15]);
  ASSERT_NE(roll, nullptr);
  host_(130, {3});
  host_(130, {0, 64, 256, 256, 4});
  Frames(16);
  EXPECT_EQ(picture->state, 1);
  EXPECT_EQ(picture->offsetX, offset);
  EXPECT_EQ(roll->state, 1);
  // Closing: the spray killed, the bursts and the caption closing.
  auto* digits = static_cast<BinaryDigitsEffect*>(EffectSlots[1]);
  host_(130, {1});
  EXPECT_EQ(EffectSlots[0], nullptr);
  EXPECT_EQ(EffectSlots[1], nullptr);
  EXPECT_EQ(digits->state, 1);
  host_(130, {4});
  EXPECT_EQ(EffectSlots[15], nullptr);
  EXPECT_EQ(roll->state, 2);
  host_(130, {5});
  host_(130, {7});
}

TEST_F(EndingTest, TiledPictureScrollsEasedFromWhereItIs) {
  host_(129, {7}, {"", "EndPicture.bmp"});
  auto* picture = dynamic_cast<SceneEffectA*>(EffectSlots[15]);
  ASSERT_NE(picture, nullptr);
  Frames(16);
  EXPECT_EQ(picture->state, 1);
  const int32_t x0 = picture->offsetX, y0 = picture->offsetY;
  SceneEffectA_Scroll(picture, 640, 0);
  Frame();
  EXPECT_EQ(picture->offsetX, x0 + 75);
  Frames(7);
  const int32_t mid = picture->offsetX;
  SceneEffectA_Scroll(picture, 0, -640);
  EXPECT_EQ(picture->startX, mid);
  Frames(16);
  EXPECT_EQ(picture->state, 1);
  EXPECT_EQ(picture->offsetX, mid);
  EXPECT_EQ(picture->offsetY, y0 - 640);
  // Four copies of a 320 x 240 picture: the right and bottom edges stay bare
  // unless the offset is a whole picture.
  world_.Draw();
  EXPECT_NE(world_.Pixel(0, 0), 0);
  if ((picture->offsetX % 320 + 320) % 320 != 0) {
    EXPECT_EQ(world_.Pixel(639, 100), 0);
  }
  host_(130, {4});
  Frames(31);
  EXPECT_NE(One<SceneEffectA>(), nullptr);
  Frame();
  EXPECT_TRUE(Live<SceneEffectA>().empty());
}

TEST_F(EndingTest, EndingTitleRepeatsItsFrameAndRunsThreeHundredThirtySixFrames) {
  host_(129, {5, 0, 0, 0, 0, 0, 0, 0});
  host_(129, {5, 0, -1, 0, 0, 100, 0, 0});  // kind -1 is kind 3: down the screen
  Frames(16);
  const auto titles = Live<EndingTitle>();
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0]->state, 0);
  EXPECT_EQ(titles[1]->kind, 3);
  world_.Draw();
  for (int32_t cx : {0, 160, 320, 480}) EXPECT_NE(world_.Pixel(cx + 4, 4), 0) << cx;  // the row at y 0
  EXPECT_EQ(world_.Pixel(100, 4), 0);
  for (int32_t cy : {0, 160, 320}) EXPECT_NE(world_.Pixel(4, cy + 104), 0) << cy;  // the column at y 100 + 160k
  EXPECT_EQ(world_.Pixel(4, 200), 0);
  Frames(319);
  EXPECT_EQ(Live<EndingTitle>().size(), 2u);
  Frame();
  EXPECT_TRUE(Live<EndingTitle>().empty());
}

TEST_F(EndingTest, DriftingAndPanningPicturesLiveOneHundredFortyFourFrames) {
  host_(129, {4, 0, 10, 20, 2, 1}, {"", "EndPicture.bmp"});
  host_(129, {1, 0, 4, 100}, {"", "EndPicture.bmp"});
  Frame();
  EXPECT_EQ(Live<PolylineTrace>().size(), 2u);
  SceneEffectB* drift = One<SceneEffectB>();
  SceneEffectC* pan = One<SceneEffectC>();
  ASSERT_NE(drift, nullptr);
  ASSERT_NE(pan, nullptr);
  const RECT start = pan->source;
  Frames(111);
  EXPECT_EQ(drift->x, 10 + 2 * 112);
  EXPECT_EQ(drift->state, 2);
  EXPECT_EQ(pan->source.left, start.left + 111);
  for (const PolylineTrace* t : Live<PolylineTrace>()) EXPECT_NE(t->state, 0);
  world_.Draw();
  Frames(31);
  EXPECT_EQ(Live<SceneEffectB>().size(), 1u);
  Frame();
  EXPECT_TRUE(Live<SceneEffectB>().empty());
  EXPECT_TRUE(Live<SceneEffectC>().empty());
  // A kind outside the table is reported and shows nothing.
  host_(129, {1, 0, 12, 0}, {"", "EndPicture.bmp"});
  EXPECT_NE(plat::debugcapture::Take().find("kind 12"), std::string::npos);
  Frame();
  EXPECT_TRUE(Live<SceneEffectC>().empty());
}

TEST_F(EndingTest, SprayAddsCellsAtItsRateAndTurnsTheShorterWay) {
  host_(129, {2});
  auto* hex = dynamic_cast<HexEffect*>(EffectSlots[0]);
  ASSERT_NE(hex, nullptr);
  Frame();
  EXPECT_TRUE(Live<HexEffectCell>().empty());
  for (size_t n = 1; n <= 3; ++n) {
    Frame();
    EXPECT_EQ(Live<HexEffectCell>().size(), n);
  }
  hex->SetTarget(0, 512, 512, 1);
  Frame();
  const size_t before = Live<HexEffectCell>().size();
  Frame();
  EXPECT_EQ(Live<HexEffectCell>().size(), before + 2);
  // Turning through 0 either way.
  struct Case {
    int32_t from, target, aim;
  };
  for (const Case& c : {Case{10, 250, -6}, Case{250, 10, 266}, Case{10, 20, 20}}) {
    hex->direction = c.from;
    hex->SetTarget(c.target, 512, 256, 16);
    EXPECT_EQ(hex->to[0], c.aim) << c.from;
  }
  hex->direction = 10;
  host_(130, {0, 250, 512, 256, 16});
  Frames(16);
  EXPECT_EQ(hex->direction, -6);
  EXPECT_EQ(hex->speed, 512);
  Frame();
  const auto cells = Live<HexEffectCell>();
  HexEffectCell* newest = cells.back();
  EXPECT_EQ(newest->vx, 506);
  EXPECT_EQ(newest->vy, -74);
  // No frames: nothing ramps.
  host_(130, {0, 100, 0, 0, 0});
  Frames(3);
  EXPECT_EQ(hex->direction, -6);
  EXPECT_EQ(hex->speed, 512);
  EXPECT_EQ(hex->rate, 256);
  // Killed: its cells keep their own hold on the animation and fade out.
  host_(130, {1});
  Frame();
  EXPECT_FALSE(Live<HexEffectCell>().empty());
  Frames(2);
  world_.Draw();
  Frames(32);
  EXPECT_TRUE(Live<HexEffectCell>().empty());
}

TEST_F(EndingTest, DigitBurstsLieOnALineAndFadeInNinetySixFrames) {
  host_(129, {3});
  Frames(15);
  EXPECT_TRUE(Live<BinaryDigitsDrop>().empty());
  Frame();
  const auto drops = Live<BinaryDigitsDrop>();
  ASSERT_EQ(drops.size(), 64u);
  const int32_t d = drops[0]->direction;
  for (size_t k = 1; k < drops.size(); ++k) {
    EXPECT_EQ(drops[k]->direction, d);
    EXPECT_EQ(drops[k]->x - drops[k - 1]->x, 12 * drops[k]->vx);
    EXPECT_EQ(drops[k]->y - drops[k - 1]->y, 12 * drops[k]->vy);
  }
  EXPECT_NE(drops[0]->vx * drops[0]->vx + drops[0]->vy * drops[0]->vy, 0);
  host_(130, {1});
  Frames(95);
  EXPECT_EQ(Live<BinaryDigitsDrop>().size(), 64u);  // no burst after the close
  Frame();
  EXPECT_TRUE(Live<BinaryDigitsDrop>().empty());
  Frames(256 - 97);
  EXPECT_EQ(Live<BinaryDigitsEffect>().size(), 1u);
  Frame();
  EXPECT_TRUE(Live<BinaryDigitsEffect>().empty());
}

TEST_F(EndingTest, PictureCellsLightTheirCountAndOutliveThePicture) {
  host_(129, {8, 0, 0});  // no picture shown: refused
  EXPECT_NE(plat::debugcapture::Take().find("no tiled picture"), std::string::npos);
  host_(129, {7}, {"", "EndPicture.bmp"});
  struct Case {
    int32_t kind;
    size_t tiles;
  };
  for (const Case& c : {Case{0, 36}, Case{1, 36}, Case{2, 16}}) {
    host_(129, {8, 0, c.kind});
    // The last is added before the first has faded (16 frames).
    Frames(c.kind == 2 ? 16 : 8);
    EXPECT_EQ(Live<HexPictureTile>().size(), c.tiles) << c.kind;
    Frames(48);
    EXPECT_TRUE(Live<HexPictureTile>().empty()) << c.kind;
    EXPECT_TRUE(Live<HexPictureEffect>().empty()) << c.kind;
  }
  // The picture goes while tiles live: they keep its last offset.
  host_(129, {8, 0, 2});
  Frames(3);
  EffectSlots[15]->Kill();
  EffectSlots[15] = nullptr;
  Frames(2);
  EXPECT_TRUE(Live<SceneEffectA>().empty());
  EXPECT_FALSE(Live<HexPictureTile>().empty());
  world_.Draw();
  Frames(40);
  EXPECT_TRUE(Live<HexPictureTile>().empty());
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
  // A tiled picture that is not there: reported, drawn as nothing, and it
  // has no cells to light.
  host_(129, {7}, {"", "Nothing.bmp"});
  EXPECT_NE(plat::debugcapture::Take().find("Nothing.bmp"), std::string::npos);
  host_(129, {8, 0, 0});
  Frames(20);
  EXPECT_TRUE(Live<HexPictureTile>().empty());
  world_.Draw();
}

}  // namespace

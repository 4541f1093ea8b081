// The diagnosis through host command 8: the statements' frames from the
// statistics, the clicks each state takes, the table's values and voices,
// and the end of its wait by the logout.
#include "screens/diagnosis/diagnosis.h"

#include <cstring>
#include <string>
#include <vector>

#include "adventure/objects/object_manager.h"
#include "screens/services.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/screen_fixtures.h"

namespace {

// Drives the diagnosis through the real object manager: host command 8 starts the screen, frames
// and clicks move its state on, and the tests read the objects it has added. Live and One look
// those objects up by class, so a test holds no list of its own. The guide's animation name is a
// global setting, set after the harness is up and replaced before it goes down. One test places
// the screen itself to choose its statistics, and the last fixture repeats the run with files left
// out.
class DiagnosisTest : public testsupport::ScreenHarness {
 protected:
  DiagnosisTest() = default;
  explicit DiagnosisTest(const std::vector<std::string>& leaveOut) : ScreenHarness({}, leaveOut) {}
  void SetUp() override {
    ScreenHarness::SetUp();
    Diagnosis_SetGuideAnimation(testsupport::kDiagnosisGuideAni);
  }
  void TearDown() override {
    Diagnosis_SetGuideAnimation("");
    ScreenHarness::TearDown();
  }
  // Killed objects can still stand in the lists, so only those with dead at 0 count. The result
  // keeps list order, layer by layer, which the row checks rely on.
  template <class T>
  static std::vector<T*> Live() {
    std::vector<T*> found;
    auto scan = [&](const std::vector<ScreenObject*>& list) {
      for (ScreenObject* o : list)
        if (auto* t = dynamic_cast<T*>(o); t != nullptr && o->dead == 0) found.push_back(t);
    };
    for (int l = 0; l < ObjectManager::kLayerCount; ++l) scan(AdvObjectManager()->Layer(l));
    // A new object waits here before it reaches its layer; without this scan it would be missed
    // until then.
    scan(AdvObjectManager()->PendingAppend());
    return found;
  }
  // Gives null for several objects as well as for none, so a non-null result also proves there is
  // exactly one.
  template <class T>
  static T* One() {
    const auto all = Live<T>();
    return all.size() == 1 ? all[0] : nullptr;
  }
  void LeftClick() { Click(320, 240); }
  // The hold is given back at once, so the pointer serves only for comparing with the sound an
  // object carries.
  SoundBuffer* Sound(const char* name) {
    SoundBuffer* s = AdvSoundCache->Acquire(AdvMainGroup(), name);
    AdvSoundCache->Release(s);
    return s;
  }
};

TEST_F(DiagnosisTest, StatementFramesRatingAndNameAreHeldToTheirTables) {
  DiagnosisStatsBlock stats{};
  int32_t frames[diagnosis::kStatements];
  diagnosis::StatementFrames(DiagnosisStats, frames);
  EXPECT_EQ(std::vector<int32_t>(frames, frames + 10), (std::vector<int32_t>{0, 1, 2, 9, 16, 27, 36, 43, 52, 68}));
  for (uint32_t& c : stats.counters) c = 1000;
  diagnosis::StatementFrames(stats, frames);
  // With the list above this gives each statement's range, and the ranges adjoin: the third runs
  // from 2 to 8, the fourth from 9 to 15. Counters of 1000 stop at the last frame of their own
  // range.
  EXPECT_EQ(std::vector<int32_t>(frames, frames + 10), (std::vector<int32_t>{0, 1, 8, 15, 26, 35, 42, 51, 67, 68}));
  struct Case {
    uint8_t rating;
    int32_t frame;
  };
  // The frame is 5 less the rating, so 2 gives 3; a rating above 5, such as 200, is held to frame
  // 0.
  for (const Case& c : {Case{0, 5}, Case{5, 0}, Case{2, 3}, Case{200, 0}}) {
    stats.rating = c.rating;
    EXPECT_EQ(diagnosis::RatingFrame(stats), c.frame) << int{c.rating};
  }
  // A full name field without its terminator is cut to 259 bytes, a double
  // byte character that would straddle the cut left out.
  std::memset(stats.name, 'a', sizeof stats.name);
  EXPECT_EQ(diagnosis::NameText(stats), std::string(259, 'a'));
  // Byte 258 is the last one kept. A lead byte there would have its second byte at 259, past the
  // cut, so both go and 258 letters remain.
  stats.name[258] = '\x82';
  EXPECT_EQ(diagnosis::NameText(stats), std::string(258, 'a'));
  EXPECT_EQ(diagnosis::NameText(DiagnosisStats), "");
}

TEST_F(DiagnosisTest, RunsFromTheStatementsToTheTableAndEndsItsWaitAfterTheLogout) {
  Call(8);
  EXPECT_EQ(AdvWaitMode, 23u);
  Frame();
  DiagnosisScreen* screen = One<DiagnosisScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_NE(One<DiagnosisGuide>(), nullptr);
  // Clicks while the statements come and the list builds are ignored.
  for (int i = 0; i < 900 && screen->state < 2; ++i) LeftClick();
  // The loop's bound of 900 makes a screen that never gets this far fail here instead of hanging
  // the test.
  ASSERT_EQ(screen->state, 2);
  const auto rows = Live<DiagnosisPanelB>();
  ASSERT_EQ(rows.size(), 10u);
  for (const DiagnosisPanelB* row : rows)
    EXPECT_EQ(row->sound, Sound(row->value % 2 == 0 ? "Diagnosis01.wav" : "Diagnosis02.wav")) << row->value;
  // Rows stand 40 pixels apart from y 60, so the fourth is at 180.
  EXPECT_EQ(rows[3]->y, 60 + 40 * 3);
  // The full list holds for a while before it takes a click: ten are ignored and the eleventh
  // counts. It is time that matters, since the next test passes the same hold with plain frames
  // and a single click.
  for (int i = 0; i < 10; ++i) LeftClick();
  EXPECT_EQ(screen->state, 2);
  LeftClick();
  EXPECT_EQ(screen->state, 3);
  ASSERT_TRUE(FramesUntil([&] { return screen->state == 8; }));
  const auto values = Live<DiagnosisPanelD>();
  ASSERT_EQ(values.size(), 11u);
  for (const DiagnosisPanelD* v : values) {
    if (v->number == 9) continue;
    EXPECT_EQ(v->digits, 1) << v->number;  // 0 is the one digit 0
    EXPECT_EQ(v->x, 19 * 24) << v->number;
    EXPECT_EQ(v->sound, Sound("Diagnosis03.wav"));
  }
  ASSERT_NE(One<DiagnosisPanelF>(), nullptr);
  // Rating 0 shows as frame 5, the same reversal RatingFrame makes.
  EXPECT_EQ(One<DiagnosisPanelF>()->number, 5);
  EXPECT_TRUE(Live<DiagnosisPanelB>().empty());
  EXPECT_TRUE(Live<DiagnosisGuide>().empty());
  world_.Draw();
  // The finished table has a hold of its own: eight clicks are ignored and the ninth starts the
  // logout.
  for (int i = 0; i < 8; ++i) LeftClick();
  EXPECT_EQ(screen->state, 8);
  LeftClick();
  EXPECT_EQ(screen->state, 9);
  EXPECT_NE(ActiveTransition, nullptr);
  EXPECT_TRUE(Live<DiagnosisPanelD>().empty());
  EXPECT_TRUE(Live<DiagnosisPanelF>().empty());
  // The table's objects are already dead, but the script must stay waiting until the transition
  // has run out.
  EXPECT_EQ(AdvWaitMode, 23u);
  ASSERT_TRUE(FramesUntil([] { return AdvWaitMode != 23u; }, 600));
  EXPECT_EQ(ActiveTransition, nullptr);
  Frame();
  EXPECT_TRUE(Live<DiagnosisScreen>().empty());
}

TEST_F(DiagnosisTest, ValuesAreLaidOutByTheirDigitsAndTheRatingByItsByte) {
  ObjectParams p;
  p[1] = 3;
  p[3] = 144;
  // Four digits start at 384 and a single digit at 456: each further digit moves the start 24 to
  // the left, so the last digits line up.
  p[8] = 1234;
  auto* value = static_cast<DiagnosisPanelD*>(AdvAddObject(new DiagnosisPanelD, &p));
  EXPECT_EQ(value->digits, 4);
  ASSERT_NE(value->picture, nullptr);
  EXPECT_EQ(value->picture->width, 160);
  EXPECT_EQ(value->x, 384);
  // Killed so that the scan at the end meets only the values the screen makes.
  value->Kill();
  DiagnosisStatsBlock stats{};
  stats.rating = 5;
  stats.figures[1] = 77;
  ObjectParams s;
  // Parameter 22 carries the statistics' address, which lets the test choose them without going
  // through command 8.
  s.SetPointer(22, &stats);
  auto* screen = static_cast<DiagnosisScreen*>(AdvAddObject(new DiagnosisScreen, &s));
  for (int i = 0; i < 900 && screen->state < 2; ++i) Frame();
  Frames(11);
  LeftClick();
  ASSERT_TRUE(FramesUntil([&] { return screen->state == 8; }));
  ASSERT_NE(One<DiagnosisPanelF>(), nullptr);
  EXPECT_EQ(One<DiagnosisPanelF>()->number, 0);
  for (const DiagnosisPanelD* v : Live<DiagnosisPanelD>()) {
    // The second figure, 77, is shown by value number 2, hence two digits.
    if (v->number == 2) {
      EXPECT_EQ(v->digits, 2);
    }
  }
}


class DiagnosisWithoutFilesTest : public DiagnosisTest {
 protected:
  DiagnosisWithoutFilesTest() : DiagnosisTest({"Shindan2.ani", "Diagnosis01.wav"}) {}
};

TEST_F(DiagnosisWithoutFilesTest, MissingFilesAreReportedOnceAndTheTimingStays) {
  Diagnosis_SetGuideAnimation("");
  Call(8);
  Frame();
  DiagnosisScreen* screen = One<DiagnosisScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_NE(plat::debugcapture::Take().find("no guide"), std::string::npos);
  int frames = 0;
  // The same 900 frames as with all files present: a missing sound or animation must not hold the
  // list up.
  for (; frames < 900 && screen->state < 2; ++frames) Frame();
  EXPECT_EQ(screen->state, 2);
  const std::string log = plat::debugcapture::Take();
  for (const char* name : {"Shindan2.ani", "Diagnosis01.wav"}) {
    const size_t first = log.find(name);
    EXPECT_NE(first, std::string::npos) << name;
    // Searching on from first + 1 finds a second report. If there was no first, the sum wraps to 0
    // and only the check above fails.
    EXPECT_EQ(log.find(name, first + 1), std::string::npos) << name;
  }
  EXPECT_EQ(Live<DiagnosisPanelB>().size(), 10u);
}

}  // namespace

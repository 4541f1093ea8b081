// The game-over caption under command 14: its pairs of parts from the outside
// in, where they stand, the caption's states and what it draws, and a button
// chosen while it assembles closing only the parts made, leading where the
// button leads.
#include "screens/gameover/game_over.h"

#include <algorithm>
#include <vector>

#include "adventure/objects/object_manager.h"
#include "screens/menubar/menu_bar.h"
#include "screens/services.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/effect_files.h"

namespace {

// Drives the caption frame by frame from the outside and reads its parts back from the object
// manager, since the parts come and go while a test runs. A story menu bar is added first, then
// command 14 turns it into the game-over menu and starts the caption. One test leaves the caption
// alone until it settles, 24 frames in all; the other runs a button's action after two frames,
// when four parts exist, and follows the closing. Both look the parts up again after stepping, so
// no part pointer is kept across frames.
class GameOverTest : public testsupport::ScreenHarness {
 protected:
  void TearDown() override {
    // The menu leaves the wait mode at kWaitClick, a global that would otherwise carry over into
    // the next test.
    AdvWaitMode = kWaitRun;
    ScreenHarness::TearDown();
  }
  // Searches the pending list as well as the layer, so a part added during the last frame counts
  // at once. Dead parts are left out, and sorting by index makes the result independent of the
  // order of creation.
  static std::vector<GameOverPart*> Parts() {
    std::vector<GameOverPart*> found;
    auto scan = [&](const std::vector<ScreenObject*>& list) {
      for (ScreenObject* o : list)
        if (auto* t = dynamic_cast<GameOverPart*>(o); t != nullptr && o->dead == 0) found.push_back(t);
    };
    scan(AdvObjectManager()->Layer(ScreenObject::kDefaultLayer));
    scan(AdvObjectManager()->PendingAppend());
    std::sort(found.begin(), found.end(), [](const GameOverPart* a, const GameOverPart* b) { return a->index < b->index; });
    return found;
  }
  static std::vector<int32_t> Indices() {
    std::vector<int32_t> out;
    for (const GameOverPart* p : Parts()) out.push_back(p->index);
    return out;
  }
  // The story's menu bar, then command 14.
  MenuBar* OpenGameOverMenu() {
    ObjectParams p;
    AdvAddObject(NewMenuBar(), &p);
    Frame();
    Call(14);
    return static_cast<MenuBar*>(ActiveMenuBar);
  }
  // The ranges are half-open and one nonzero pixel is enough, so this shows that something was
  // drawn in the area, not what it was.
  bool AnyLit(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x)
        if (world_.Pixel(x, y) != 0) return true;
    return false;
  }
};

TEST_F(GameOverTest, CaptionAssemblesOpensAndSettlesOverTheGameOverMenu) {
  MenuBar* bar = OpenGameOverMenu();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(MenuBar_Kind(bar), 4);
  auto* screen = dynamic_cast<GameOverScreen*>(ActiveGameOver);
  ASSERT_NE(screen, nullptr);
  std::vector<std::vector<int32_t>> made;
  for (int f = 0; f < 4; ++f) Frame(), made.push_back(Indices());
  EXPECT_EQ(made, (std::vector<std::vector<int32_t>>{
                      {0, 7}, {0, 1, 6, 7}, {0, 1, 2, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}}));
  std::vector<int32_t> xs;
  for (const GameOverPart* p : Parts()) {
    xs.push_back(p->x);
    EXPECT_EQ(p->y, 200);
  }
  // Parts stand 72 apart within each half, with 88 between the halves (276 to 364). The row is
  // symmetric about x 320: 60 + 580 = 640.
  EXPECT_EQ(xs, (std::vector<int32_t>{60, 132, 204, 276, 364, 436, 508, 580}));
  EXPECT_EQ(screen->state, 1);
  Frames(7);
  EXPECT_EQ(screen->state, 1);
  world_.Draw();
  EXPECT_TRUE(AnyLit(64, 170, 576, 230));  // the two copies parting
  Frame();
  EXPECT_EQ(screen->state, 2);
  Frames(11);
  EXPECT_EQ(screen->state, 2);
  Frame();  // 4 + 8 + 12 frames
  EXPECT_EQ(screen->state, 3);
  EXPECT_EQ(screen->level, 64);
  for (const GameOverPart* p : Parts()) EXPECT_EQ(p->state, 2) << p->index;
  world_.Draw();
  // The rule 24 above and below the letters, and every letter in its place.
  const int32_t h = testsupport::kGameOverCaptionHeight;
  EXPECT_TRUE(AnyLit(64, 176 - h / 2, 576, 176 + h / 2));
  EXPECT_TRUE(AnyLit(64, 224 - h / 2, 576, 224 + h / 2));
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t px = GameOverPart::PartX(i);
    EXPECT_TRUE(AnyLit(px - 16, 184, px + 16, 190)) << i;
  }
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
  Frames(5);
  EXPECT_EQ(screen->state, 3);
  EXPECT_EQ(ActiveGameOver, screen);
}

// The button chosen and the register its screen or question fills.
struct Choice {
  int32_t kind;
  // The address of the register rather than its value, because the register is filled only after
  // the button has run.
  ScreenObject** opens;
};

class GameOverChoiceTest : public GameOverTest, public ::testing::WithParamInterface<Choice> {};

TEST_P(GameOverChoiceTest, ChosenWhileAssemblingClosesThePartsMadeAndLeadsOn) {
  const Choice c = GetParam();
  MenuBar* bar = OpenGameOverMenu();
  ASSERT_NE(bar, nullptr);
  auto* screen = dynamic_cast<GameOverScreen*>(ActiveGameOver);
  ASSERT_NE(screen, nullptr);
  Frames(2);
  ASSERT_EQ(Parts().size(), 4u);
  MenuBarButton* button = nullptr;
  for (int i = 0; i < bar->buttonCount; ++i)
    if (bar->buttons[i] != nullptr && bar->buttons[i]->Kind() == c.kind) button = bar->buttons[i];
  ASSERT_NE(button, nullptr);
  // Setting the highlight and running the action directly skips the pad input and the menu's
  // slide, so the button acts after exactly two frames.
  bar->current = button;
  bar->RunAction();
  // The register is cleared at once while the screen itself lives on to close its parts, which is
  // why the test keeps its own pointer.
  EXPECT_EQ(ActiveGameOver, nullptr);
  EXPECT_EQ(screen->state, 4);
  for (const GameOverPart* p : Parts()) EXPECT_EQ(p->state, 3);
  Frame();
  EXPECT_NE(*c.opens, nullptr);
  EXPECT_EQ(Parts().size(), 4u);  // no more are made
  Frames(6);
  EXPECT_EQ(Parts().size(), 4u);
  // The eighth frame after the choice: one above, six in the loop, and this one.
  Frame();
  EXPECT_TRUE(Parts().empty());
  EXPECT_EQ(screen->dead, 1);
}

INSTANTIATE_TEST_SUITE_P(Buttons, GameOverChoiceTest,
                         ::testing::Values(Choice{4, &ActiveSaveMenu}, Choice{7, &ActiveConfirmDialog}));

}  // namespace

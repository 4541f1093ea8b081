// The honeycomb transitions: the cell transition reveals or darkens the
// captured screen hexagon by hexagon from left to right, the block transition
// glitches its blocks in or flashes them away after random delays; both run
// from their host commands on the modal layer, cover the whole screen, end
// their waits, finish at once when skipped, and refuse bad kinds.
#include "adventure/scene/cell_transitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adventure/host/host.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/script/script_vm.h"
#include "adventure/services.h"
#include "adventure/state/game_state.h"
#include "engine/services.h"
#include "platform/debug.h"
#include "tests/support/host_call.h"
#include "tests/support/message_world.h"

namespace {

// A scene picture with no black pixel, standing in for the event picture so
// that the scene is drawn for the capture.
class PatternBackdrop : public ScreenObject {
 public:
  void Init(const ObjectParams*) override {
    layer = 0;
    // Registering here is what lets the scene count as having a picture; Term clears the pointer
    // only if it still names this object, so a later picture's registration survives.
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
        // Blue runs from 64 to 255, so it never packs to zero: at (0, 0) red and green are 0 but
        // blue 64 still gives 8 in five bits. The tests rely on this when they count zero pixels
        // as black.
        screen->pixels[row * screen->pitch + col] =
            PackPixel(g_PixelFormat, static_cast<uint32_t>(col % 256), static_cast<uint32_t>(row % 256),
                      static_cast<uint32_t>(64 + (col + row) % 192));
      }
    }
    screen->Unlock();
  }
};

// Returns the full 640 x 480 picture row by row, or an empty vector when there is no surface or
// the read fails, so callers check for emptiness before indexing.
std::vector<uint16_t> Pixels(ImageSurface* surface) {
  std::vector<uint16_t> out(640 * 480);
  if (surface == nullptr || surface->ReadPixels(out.data(), 640, 480) == 0) out.clear();
  return out;
}

class CellTransitionTest : public ::testing::Test {
 protected:
  // The wait mode, active pointers, input and skip flag are globals that outlive a test, so each
  // test starts by resetting them. The final Take discards reports made during set-up, leaving the
  // capture empty for the test.
  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    AdvWaitMode = kWaitRun;
    ActiveTransition = ActiveEventPicture = nullptr;
    MouseRecord.buttons = 0;
    GamePad.pressed = 0;
    InputConsumed = 0;
    SkipActive = 0;
    AdvAddObject(new PatternBackdrop, nullptr);
    AdvFlushObjects();
    plat::debugcapture::Take();
  }
  void TearDown() override {
    AdvResetScene();
    AdvWaitMode = 0;
    SkipActive = 0;
  }

  testsupport::HostCall Call;

  // One frame as the adventure frame runs it, then the drawing.
  void Frame() {
    // The wait step runs before the objects do, so a wait on a transition that ends in this frame
    // is released only in the next one. That is why the tests run one more Frame before they look
    // at AdvWaitMode.
    AdvWaitStep();
    world_.Frame();
    AdvDrawObjects();
    // Input is cleared at the end so that a press lasts for a single frame.
    MouseRecord.buttons = 0;
    GamePad.pressed = 0;
  }
  int FramesUntilNoTransition() {
    int n = 0;
    // The cap of 400 turns a transition that never ends into a failed count instead of a hung
    // test; the longest run expected here is 52 frames.
    while (ActiveTransition != nullptr && n < 400) {
      Frame();
      ++n;
    }
    return n;
  }
  static size_t ModalCount() {
    // The size is read after a flush and a sweep, so killed objects do not inflate it.
    AdvFlushObjects();
    AdvSweepObjects();
    return AdvObjectManager()->Layer(ObjectManager::kModalLayer).size();
  }

  testsupport::MessageWorld world_;
};

// ---------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------

TEST_F(CellTransitionTest, CellGridIsAHoneycombOfHexagons) {
  // Row spans: 11 pixels at the top and bottom rows, 29 in the middle.
  const struct {
    int32_t k, left, right;
  } rows[] = {{0, 10, 20}, {9, 1, 29}, {10, 1, 29}, {19, 10, 20}};
  for (const auto& r : rows) {
    int32_t left = 0, right = 0;
    // Both ends are inclusive: 10 to 20 is 11 pixels, 1 to 29 is 29. Neighbouring columns
    // interlock: on screen row 240 column 0 ends at x = 19, column 1 covers 20 to 30 and column 2
    // begins at 31.
    CellTransitionCell::RowSpan(0, r.k, left, right);
    EXPECT_EQ(left, r.left) << r.k;
    EXPECT_EQ(right, r.right) << r.k;
  }
  Call(54, {20});
  auto* cells = dynamic_cast<CellTransition*>(ActiveTransition);
  ASSERT_NE(cells, nullptr);
  // One parent and 33 columns of 25 cells.
  EXPECT_EQ(ModalCount(), 1u + 825u);
  const struct {
    // The samples fit x = 20n - 10 and y = 20r - 10, with 10 more for odd n, and a delay of n,
    // plus 2 for odd r. For (31, 23) that gives x 610, y 460 and delay 33. Columns start and end
    // off the screen so that the slanted edges leave no gap at its border.
    int32_t n, r, x, y, delay;
  } grid[] = {{0, 0, -10, -10, 0}, {1, 0, 10, 0, 1}, {1, 1, 10, 20, 3}, {32, 24, 630, 470, 32}, {31, 23, 610, 460, 33}};
  for (const auto& g : grid) {
    // Cells are stored column by column, so n is multiplied by the number of rows.
    const CellTransitionCell* cell = cells->cells[static_cast<size_t>(g.n * CellTransition::kRows + g.r)];
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->x, g.x) << g.n << "," << g.r;
    EXPECT_EQ(cell->y, g.y) << g.n << "," << g.r;
    EXPECT_EQ(cell->delay, g.delay) << g.n << "," << g.r;
    EXPECT_EQ(cell->layer, ObjectManager::kModalLayer);
  }
}

TEST_F(CellTransitionTest, CellInRevealsTheSceneFromBlackLeftToRight) {
  // Set beforehand so that the check below shows the reveal clearing the flag at its start, not
  // merely finding it clear.
  g_GameState->screenFilled = 1;
  Call(54, {20});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitTransition));
  EXPECT_EQ(g_GameState->screenFilled, 0);
  auto* cells = dynamic_cast<CellTransition*>(ActiveTransition);
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells->kind, 0);
  const std::vector<uint16_t> scene = Pixels(cells->image);
  ASSERT_FALSE(scene.empty());
  // The later checks for black mean something only if the captured scene has no zero pixel of its
  // own.
  ASSERT_EQ(std::count(scene.begin(), scene.end(), uint16_t{0}), 0);

  // A pixel at the left brightens step by step up to the scene's.
  const size_t left = 240 * 640 + 15;
  std::vector<int32_t> blues;
  int frames = 0;
  // Under the sampled delay rule the last cells wait 34 frames, which leaves them 17 of the 51 to
  // finish. Pixel (15, 240) lies in cell (0, 12), with delay 0, and pixel (630, 240) in cell (31,
  // 12), with delay 31, hence the contrast at the 20th frame.
  for (; frames < 51; ++frames) {
    Frame();
    int32_t r = 0, g = 0, b = 0;
    testsupport::MessageWorld::Channels(world_.Pixel(15, 240), r, g, b);
    blues.push_back(b);
    if (frames == 19) {
      EXPECT_EQ(world_.Pixel(15, 240), scene[left]) << "the left is shown after 20 frames";
      EXPECT_EQ(world_.Pixel(630, 240), 0) << "the right is still black";
    }
  }
  // Sorted allows equal neighbours, so the strict comparison after it is needed to rule out a
  // pixel that never changes.
  EXPECT_TRUE(std::is_sorted(blues.begin(), blues.end()));
  EXPECT_LT(blues[2], blues[12]);
  // The last cell finished in the 51st frame: the whole scene is composed
  // (and shown from the next frame on).
  ASSERT_NE(ActiveTransition, nullptr);
  // The composition is read while the parent is still active, because the pointer must not be used
  // once the transition has ended.
  EXPECT_EQ(Pixels(cells->Composition()), scene);
  // The parent ends in frame 52, and the wait step at the start of frame 53 releases the script.
  Frame();
  EXPECT_EQ(ActiveTransition, nullptr);
  Frame();
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitTransition));
  EXPECT_EQ(ModalCount(), 0u) << "the cells went with their parent";
  EXPECT_EQ(g_GameState->screenFilled, 0);
}

TEST_F(CellTransitionTest, CellOutDarkensTheWholeSceneAndLeavesABlackFill) {
  Call(55, {20});
  auto* cells = dynamic_cast<CellTransition*>(ActiveTransition);
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells->kind, 1);
  const std::vector<uint16_t> scene = Pixels(cells->image);
  Frame();
  EXPECT_EQ(world_.Pixel(630, 240), scene[240 * 640 + 630]) << "the right still shows the scene";
  // Together with the frame above this makes 51, so one more ends the parent, the same 52 as for
  // the reveal.
  for (int i = 1; i < 51; ++i) Frame();
  ASSERT_NE(ActiveTransition, nullptr);
  const std::vector<uint16_t> last = Pixels(cells->Composition());
  EXPECT_EQ(std::count(last.begin(), last.end(), uint16_t{0}), 640 * 480) << "every pixel went black";
  EXPECT_EQ(FramesUntilNoTransition(), 1);
  // Unlike the reveal, the darkening must leave a fill behind; otherwise the scene would be back
  // as soon as the cells were gone.
  EXPECT_EQ(g_GameState->screenFilled, 1);
  EXPECT_EQ(g_GameState->fillColour, 0);
}

TEST_F(CellTransitionTest, SkippingFinishesEveryCellThenTheParent) {
  Call(54, {20});
  auto* cells = dynamic_cast<CellTransition*>(ActiveTransition);
  ASSERT_NE(cells, nullptr);
  for (int i = 0; i < 3; ++i) Frame();
  SkipActive = 1;
  // The first skipped frame brings each cell to its end but leaves the parent active, so the
  // finished picture can still be compared; the parent goes in the frame after.
  world_.Frame();
  AdvDrawObjects();
  for (const CellTransitionCell* cell : cells->cells) {
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->state, CellTransitionCell::kDone);
  }
  EXPECT_EQ(ActiveTransition, cells);
  EXPECT_EQ(Pixels(cells->Composition()), Pixels(cells->image));
  world_.Frame();
  SkipActive = 0;
  EXPECT_EQ(ActiveTransition, nullptr);

  // A new click skips as well, unless it already ended a wait this frame.
  for (int consumed : {1, 0}) {
    Call(55, {20});
    ScreenObject* parent = ActiveTransition;
    Frame();
    InputConsumed = consumed;
    MouseRecord.buttons = mousebits::PrimaryPressed;
    world_.Frame();
    AdvDrawObjects();
    MouseRecord.buttons = 0;
    InputConsumed = 0;
    world_.Frame();
    EXPECT_EQ(ActiveTransition == parent, consumed != 0) << consumed;
    // Runs a surviving transition to its end so that the next pass starts with none active.
    FramesUntilNoTransition();
  }
}

TEST_F(CellTransitionTest, ANewTransitionTakesTheRunningOnesCellsAway) {
  Call(54, {20});
  for (int i = 0; i < 5; ++i) Frame();
  ScreenObject* first = ActiveTransition;
  Call(55, {20});  // kills the running transition
  EXPECT_NE(ActiveTransition, first);
  AdvSweepObjects();
  // A count of 1651 or more would mean that the first transition's cells had stayed behind.
  EXPECT_EQ(ModalCount(), 1u + 825u);
  // The full 52 frames show that the new transition starts from its beginning and inherits no
  // progress from the five frames already run.
  EXPECT_EQ(FramesUntilNoTransition(), 52);
  EXPECT_EQ(ModalCount(), 0u);
}

// ---------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------

TEST_F(CellTransitionTest, BlockGridIsAHoneycombShiftedOnOddRows) {
  const struct {
    // Blocks are 80 rows high but placed 60 apart, so rows 60 to 79 of one share the screen with
    // rows 0 to 19 of the next. On the last shared row the lower blocks cover -39 to 39 and 41 to
    // 119, and the upper tip, 38 to 42, fills the gap at 40.
    int32_t k, left, right;
  } rows[] = {{0, 39, 41}, {19, 1, 79}, {20, 0, 80}, {59, 0, 80}, {60, 0, 80}, {79, 38, 42}};
  for (const auto& r : rows) {
    int32_t left = 0, right = 0;
    BlockFlipCell::RowSpan(r.k, left, right);
    EXPECT_EQ(left, r.left) << r.k;
    EXPECT_EQ(right, r.right) << r.k;
  }
  Call(56, {20});
  auto* blocks = dynamic_cast<BlockFlipTransition*>(ActiveTransition);
  ASSERT_NE(blocks, nullptr);
  EXPECT_EQ(ModalCount(), 1u + 81u);
  const struct {
    // The corners fit x0 = 80j, less 40 on odd i, and y0 = 60i - 60, over nine rows of nine. The
    // block itself stores its centre, 40 further in each direction.
    int32_t i, j, x0, y0;
  } grid[] = {{0, 0, 0, -60}, {1, 0, -40, 0}, {1, 8, 600, 0}, {8, 8, 640, 420}};
  for (const auto& g : grid) {
    const BlockFlipCell* block = blocks->blocks[static_cast<size_t>(g.i * BlockFlipTransition::kColumns + g.j)];
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->x, g.x0 + 40) << g.i << "," << g.j;
    EXPECT_EQ(block->y, g.y0 + 40) << g.i << "," << g.j;
  }
  for (const BlockFlipCell* block : blocks->blocks) {
    // Delays are random, so only their range can be checked.
    EXPECT_GE(block->delay, 0);
    EXPECT_LE(block->delay, 7);
  }
}

TEST_F(CellTransitionTest, EachBlockTransitionRunsItsFramesAndLeavesTheScreenAsItsKindSays) {
  const struct {
    int32_t command, kind, filled;
  } cases[] = {{56, 0, 0}, {57, 1, 1}};
  for (const auto& k : cases) {
    g_GameState->screenFilled = 0;
    // A nonzero colour is planted so that the final 0 shows both kinds resetting it.
    g_GameState->fillColour = 7;
    Call(k.command, {20});
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitTransition)) << k.command;
    auto* blocks = dynamic_cast<BlockFlipTransition*>(ActiveTransition);
    ASSERT_NE(blocks, nullptr) << k.command;
    EXPECT_EQ(blocks->kind, k.kind);
    int32_t longest = 0;
    // The frame count has to follow the delays actually drawn: with a longest delay of 7 the loop
    // runs 16 frames and the parent ends in the 17th.
    for (const BlockFlipCell* block : blocks->blocks) longest = std::max(longest, block->delay);
    // Each block waits its delay, flips in 8 frames; the parent ends after.
    for (int i = 0; i < longest + 9; ++i) Frame();
    ASSERT_EQ(ActiveTransition, blocks) << k.command;
    const std::vector<uint16_t> last = Pixels(AdvRenderTarget);
    const auto black = std::count(last.begin(), last.end(), uint16_t{0});
    if (k.kind == 0)
      EXPECT_EQ(black, 0) << "the blocks cover the whole screen";
    else
      EXPECT_EQ(black, 640 * 480) << "every block has gone";
    Frame();
    EXPECT_EQ(ActiveTransition, nullptr) << k.command;
    Frame();
    EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitTransition)) << k.command;
    EXPECT_EQ(ModalCount(), 0u);
    EXPECT_EQ(g_GameState->screenFilled, k.filled) << k.command;
    EXPECT_EQ(g_GameState->fillColour, 0) << k.command;
  }
}

TEST_F(CellTransitionTest, SkippingEndsTheBlocksAtOnce) {
  Call(57, {20});
  auto* blocks = dynamic_cast<BlockFlipTransition*>(ActiveTransition);
  ASSERT_NE(blocks, nullptr);
  SkipActive = 1;
  // Blocks need one frame more than cells when skipped, since a waiting block first starts and
  // only then ends; the parent follows in the third frame.
  world_.Frame();  // every block starts
  world_.Frame();  // and ends
  for (const BlockFlipCell* block : blocks->blocks) EXPECT_EQ(block->state, BlockFlipCell::kDone);
  world_.Frame();
  SkipActive = 0;
  EXPECT_EQ(ActiveTransition, nullptr);
  EXPECT_EQ(g_GameState->screenFilled, 1);
}

// ---------------------------------------------------------------------------
// Bad numbers
// ---------------------------------------------------------------------------

TEST_F(CellTransitionTest, BadKindsAreReportedAndRunAsRevealsThatEnd) {
  for (int32_t badKind : {2, -1, 1000}) {
    for (bool block : {false, true}) {
      ObjectParams p;
      // Slot 8 carries the kind. The objects are added directly because the host commands choose a
      // valid kind themselves.
      p[8] = badKind;
      ScreenObject* object = block ? static_cast<ScreenObject*>(new BlockFlipTransition) : new CellTransition;
      AdvAddObject(object, &p);
      EXPECT_EQ(ActiveTransition, object);
      // Take also empties the capture, so each pass must produce its own report.
      EXPECT_NE(plat::debugcapture::Take().find("neither 0 (in) nor 1 (out)"), std::string::npos) << badKind;
      EXPECT_EQ(block ? static_cast<BlockFlipTransition*>(object)->kind : static_cast<CellTransition*>(object)->kind,
                0);
      // One bound serves both types: cells take 52 frames, blocks at most 17.
      EXPECT_LE(FramesUntilNoTransition(), 52) << badKind << " " << block;
      EXPECT_EQ(g_GameState->screenFilled, 0);
    }
  }
}

TEST_F(CellTransitionTest, StepsTheTransitionsDoNotUseNeverHoldTheScript) {
  // The cells and blocks keep their own pace; odd steps change nothing.
  const struct {
    // A zero, a negative and a huge step all have to give the same 52 frames as the ordinary step
    // of 20.
    int32_t command, step, frames;
  } cases[] = {{54, 0, 52}, {55, -5, 52}, {54, 100000, 52}};
  for (const auto& k : cases) {
    Call(k.command, {k.step});
    ASSERT_NE(dynamic_cast<CellTransition*>(ActiveTransition), nullptr) << k.command;
    EXPECT_EQ(FramesUntilNoTransition(), k.frames) << k.command << " " << k.step;
    Frame();
    EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitTransition));
  }
  for (int32_t step : {0, -1}) {
    Call(57, {step});
    ASSERT_NE(dynamic_cast<BlockFlipTransition*>(ActiveTransition), nullptr);
    // At most 7 frames of delay, 9 to flip and settle, and 1 for the parent to end.
    EXPECT_LE(FramesUntilNoTransition(), 17) << step;
  }
}

}  // namespace

// The flow chart: which cards and badges show and how, their links, the badge
// sheet, the screen's bounds, cameras, hits, popups, the switch between the
// views and the closing; bad table values and current rows.
#include "screens/flowchart/flowchart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "adventure/objects/object_manager.h"
#include "adventure/services.h"
#include "platform/debug.h"
#include "screens/services.h"
#include "screens/widgets/widgets.h"
#include "tests/support/chapter_fixtures.h"

namespace {

using testsupport::ChapterFlowRecord;
using testsupport::FlowRecord;

class FlowChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    for (auto& row : g_SystemBlock.ChapterFlags)
      for (int32_t& w : row) w = 0;
    for (auto& row : g_SystemBlock.FlowFlags)
      for (int32_t& w : row) w = 0;
    for (int32_t& w : g_SystemBlock.ItemGot) w = 0;
    g_GameState->Reset();
    ActiveFlowChart = nullptr;
    ClearInput();
    plat::debugcapture::Take();
  }
  void TearDown() override { ClearInput(); }

  static void ClearInput() {
    MouseRecord.buttons = 0;
    MouseMoved = 0;
    GamePad.pressed = GamePad.repeat = GamePad.held = 0;
  }
  void Frame() {
    world_.world.Frame();
    ClearInput();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  static void MouseAt(int32_t mx, int32_t my) {
    MouseRecord.x = mx;
    MouseRecord.y = my;
    MouseMoved = 1;
  }
  FlowChart* Open() {
    auto* chart = static_cast<FlowChart*>(AdvAddObject(NewFlowChart(), nullptr));
    world_.world.Frame();
    return chart;
  }
  // Frames until the chart takes input in its chapter view.
  void Opened(FlowChart* chart) {
    for (int i = 0; i < 20 && chart->state == 0; ++i) Frame();
    ASSERT_EQ(chart->state, 1);
  }

  testsupport::ChapterWorld world_;
};

// A chapter at (column, row) with the followers.
ChapterFlowRecord Chapter(int32_t column, int32_t row, int32_t colour = 4, std::vector<int32_t> next = {}) {
  ChapterFlowRecord r{"Card", "A", "Title", "Sub", column, row, colour, {-1, -1, -1}};
  for (size_t i = 0; i < next.size() && i < 3; ++i) r.next[i] = next[i];
  return r;
}
FlowRecord Scene(int32_t column, int32_t row, int32_t chapter, std::vector<int32_t> next = {}, int32_t kind = 1,
                 std::string text = "0123456789") {
  FlowRecord r{kind, std::move(text), column, row, chapter, {-1, -1, -1, -1, -1}};
  for (size_t i = 0; i < next.size() && i < 5; ++i) r.next[i] = next[i];
  return r;
}

TEST_F(FlowChartTest, NodeKindFollowsTheFlagsInOrder) {
  struct Case {
    const char* what;
    bool scene;
    int32_t row;
    void (*set)(int32_t row);
    int32_t kind;
  };
  const Case cases[] = {
      {"current chapter", false, 3, [](int32_t r) { g_GameState->chapterRow = r; }, flow::kCurrent},
      {"current scene", true, 3, [](int32_t r) { g_GameState->flowNode = r; }, flow::kCurrent},
      {"entered in this game", false, 3, [](int32_t r) { g_GameState->storyFlow.ChapterFlags[r][1] = 1; },
       flow::kEntered},
      {"scene entered in this game", true, 3, [](int32_t r) { g_GameState->storyFlow.FlowFlags[r][1] = 1; },
       flow::kEntered},
      {"entered before", false, 3, [](int32_t r) { g_SystemBlock.ChapterFlags[r][0] = 1; }, flow::kEnteredBefore},
      {"scene entered before", true, 3, [](int32_t r) { g_SystemBlock.FlowFlags[r][0] = 1; }, flow::kEnteredBefore},
      {"item 23", false, 40, [](int32_t) { g_SystemBlock.ItemGot[23] = 1; }, flow::kRevealed},
      {"item 22, chapter 5", false, 5, [](int32_t) { g_SystemBlock.ItemGot[22] = 1; }, flow::kRevealed},
      {"item 22, chapter 6", false, 6, [](int32_t) { g_SystemBlock.ItemGot[22] = 1; }, flow::kHidden},
      {"item 22, scene 66", true, 66, [](int32_t) { g_SystemBlock.ItemGot[22] = 1; }, flow::kRevealed},
      {"item 22, scene 67", true, 67, [](int32_t) { g_SystemBlock.ItemGot[22] = 1; }, flow::kHidden},
      {"nothing", false, 3, [](int32_t) {}, flow::kHidden},
  };
  for (const Case& c : cases) {
    SetUp();
    c.set(c.row);
    EXPECT_EQ(c.scene ? flow::SceneKind(c.row) : flow::ChapterKind(c.row), c.kind) << c.what;
  }
  // The current row wins over every flag.
  g_GameState->chapterRow = 2;
  g_GameState->storyFlow.ChapterFlags[2][1] = 1;
  g_SystemBlock.ChapterFlags[2][0] = 1;
  EXPECT_EQ(flow::ChapterKind(2), flow::kCurrent);
}

TEST_F(FlowChartTest, CardsLinkTheirFollowersBelowThem) {
  g_SystemBlock.ItemGot[23] = 1;
  world_.Load({Chapter(0, 0, 4, {1, 2}), Chapter(0, 1), Chapter(1, 1)}, {});
  FlowChart* chart = Open();
  FlowChartChapterCard* card = chart->cards[0];
  EXPECT_EQ(card->x, 320);
  EXPECT_EQ(card->y, 80);
  EXPECT_EQ(chart->cards[2]->x, 536);
  const std::vector<std::vector<int32_t>> expected = {
      {320, 94, 320, 106}, {320, 107, 320, 118}, {320, 94, 320, 106}, {536, 107, 536, 118}, {320, 106, 537, 106}};
  std::vector<std::vector<int32_t>> got;
  for (const flow::Segment& s : card->segments) got.push_back({s.x0, s.y0, s.x1, s.y1});
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(chart->cards[1]->segments.empty());
  // A card that is not shown draws no link to it and has none itself.
  EXPECT_TRUE(chart->cards[5]->segments.empty());
}

TEST_F(FlowChartTest, LinkIntoSceneThirteenNeedsItsSourceCompleted) {
  g_SystemBlock.ItemGot[23] = 1;
  std::vector<FlowRecord> scenes(20, Scene(0, 0, 0));
  scenes[13] = Scene(2, 8, 0);
  scenes[15] = Scene(0, 2, 0, {13});
  scenes[17] = Scene(0, 3, 0, {13});  // not one of the routed rows: no line
  world_.Load({Chapter(0, 0)}, scenes);
  for (int completed : {0, 1}) {
    g_SystemBlock.FlowFlags[15][2] = completed;
    g_SystemBlock.FlowFlags[17][2] = completed;
    FlowChart* chart = Open();
    const FlowChartSceneBadge* b = chart->badges[15];
    EXPECT_EQ(b->x, 320);
    EXPECT_EQ(b->y, 128);
    std::vector<std::vector<int32_t>> got;
    for (const flow::Segment& s : b->segments) got.push_back({s.x0, s.y0, s.x1, s.y1});
    if (completed == 0) {
      EXPECT_TRUE(got.empty());
    } else {
      const int32_t fy = 8 * 24 + 80, fx = 400;
      EXPECT_EQ(got, (std::vector<std::vector<int32_t>>{{320, 136, 320, 164},
                                                        {480, fy - 12, 480, 164},
                                                        {fx, fy - 12, 480, fy - 12},
                                                        {320, 164, 480, 164}}));
    }
    EXPECT_TRUE(chart->badges[17]->segments.empty());
    chart->BeginClose();
    Frames(20);
  }
}

TEST_F(FlowChartTest, BadgeSheetHoldsEveryColourInItsThreeLooks) {
  world_.Load({Chapter(0, 0)}, {});
  FlowChart* chart = Open();
  ASSERT_NE(chart->sheet, nullptr);
  ImageSurface& sheet = *chart->sheet;
  ASSERT_EQ(sheet.width, 352);
  ASSERT_EQ(sheet.height, 128);
  std::vector<uint16_t> px(352 * 128);
  ASSERT_EQ(sheet.ReadPixels(px.data(), 352, 128), 1);
  auto at = [&](int32_t x, int32_t y) { return px[static_cast<size_t>(y) * 352 + x]; };
  const int32_t y0 = 4 * 16;
  struct Probe {
    int32_t x, y;
    uint8_t r, g, b;
  };
  for (const Probe& p : {Probe{2, y0 + 2, 80, 80, 192}, Probe{0, y0, 96, 128, 240}, Probe{31, y0 + 15, 96, 128, 240},
                         Probe{5 * 32 + 2, y0 + 2, 53, 53, 128}, Probe{5 * 32, y0 + 8, 96, 128, 240},
                         Probe{10 * 32, y0 + 4, 96, 128, 240}, Probe{10 * 32 + 16, y0 + 8, 0, 0, 0}}) {
    EXPECT_EQ(at(p.x, p.y), PackPixel(g_PixelFormat, p.r, p.g, p.b)) << p.x << " " << p.y;
  }
  // Columns 1..4 and 6..9 carry a scene icon at their centre; 0 and 5 none.
  EXPECT_EQ(at(16, y0 + 8), PackPixel(g_PixelFormat, 80, 80, 192));
  EXPECT_NE(at(32 + 16, y0 + 8), PackPixel(g_PixelFormat, 80, 80, 192));
  EXPECT_NE(at(6 * 32 + 16, y0 + 8), PackPixel(g_PixelFormat, 53, 53, 128));
}

TEST_F(FlowChartTest, OneShownCardCentresTheCameraWhateverTheDrag) {
  g_GameState->chapterRow = 0;
  world_.Load({Chapter(0, 0)}, {});
  FlowChart* chart = Open();
  EXPECT_EQ(ActiveFlowChart, chart);
  EXPECT_EQ(chart->chapterBounds.minX, 200);
  EXPECT_EQ(chart->chapterBounds.minY, 10);
  EXPECT_EQ(chart->chapterBounds.maxX, -200);
  EXPECT_EQ(chart->chapterBounds.maxY, -370);
  EXPECT_EQ(flow::ChapterCamera.x, 0);
  EXPECT_EQ(flow::ChapterCamera.y, -180);
  EXPECT_EQ(chart->selectedCard, chart->cards[0]);
  // Opening: the cards appear in 12 frames; the chart takes input from the
  // next.
  Frames(11);
  EXPECT_EQ(chart->cards[0]->stage, flow::kShown);
  EXPECT_EQ(chart->state, 0);
  Frame();
  EXPECT_EQ(chart->state, 1);
  // The card's hit box is 208 x 28 about its screen position (320, 260).
  const FlowChartChapterCard* card = chart->cards[0];
  for (auto [mx, my, hit] : {std::tuple{216, 246, true}, std::tuple{423, 273, true}, std::tuple{215, 260, false},
                             std::tuple{424, 260, false}, std::tuple{320, 245, false}, std::tuple{320, 274, false}})
    EXPECT_EQ(card->HitTest(mx, my), hit) << mx << " " << my;
  // Without item 21 a click only drags, and the camera stays centred.
  MouseAt(320, 260);
  MouseRecord.buttons = mousebits::PrimaryPressed | mousebits::PrimaryHeld;
  Frame();
  EXPECT_EQ(chart->state, 4);
  for (int i = 0; i < 5; ++i) {
    MouseAt(100 + 40 * i, 50 + 30 * i);
    MouseRecord.buttons = mousebits::PrimaryHeld;
    Frame();
    EXPECT_EQ(flow::ChapterCamera.x, 0);
    EXPECT_EQ(flow::ChapterCamera.y, -180);
  }
  Frame();  // released
  EXPECT_EQ(chart->state, 1);
  EXPECT_EQ(chart->view, 0);

  // Cancel closes: 16 frames, the register empty at once.
  GamePad.held = 0x20;
  Frame();
  EXPECT_EQ(chart->state, 6);
  EXPECT_EQ(ActiveFlowChart, nullptr);
  int closing = 0;
  while (world_.world.Frame(), ++closing < 40) {
    const auto& layer = AdvObjectManager()->Layer(ScreenObject::kDefaultLayer);
    if (std::find(layer.begin(), layer.end(), chart) == layer.end()) break;
  }
  EXPECT_EQ(closing, 16 + 1);
}

TEST_F(FlowChartTest, EdgesAndThePadScrollAChartTallerThanTheScreen) {
  g_SystemBlock.ItemGot[23] = 1;
  g_GameState->chapterRow = 0;
  // Rows 0..19: the cards run from y 80 to 1068, the camera from y 10 to 618.
  std::vector<ChapterFlowRecord> chapters;
  for (int32_t row = 0; row < 20; ++row) chapters.push_back(Chapter(0, row));
  world_.Load(chapters, {});
  FlowChart* chart = Open();
  Opened(chart);
  EXPECT_EQ(chart->chapterBounds.minY, 10);
  EXPECT_EQ(chart->chapterBounds.maxY, 1068 - 450);
  const int32_t start = flow::ChapterCamera.y;
  EXPECT_EQ(start, 10);  // card 0 at 80 - 240, held at the top
  // The mouse on the last row: the speed grows by 8 a frame up to 32.
  std::vector<int32_t> ys;
  for (int i = 0; i < 6; ++i) {
    MouseRecord.x = 300, MouseRecord.y = 479;
    Frame();
    ys.push_back(flow::ChapterCamera.y - start);
  }
  EXPECT_EQ(ys, (std::vector<int32_t>{8, 24, 48, 80, 112, 144}));
  // Away from the edge it slows down by 8 a frame and stops.
  MouseRecord.y = 300;
  Frames(4);
  EXPECT_EQ(chart->speed.y, 0);
  EXPECT_EQ(flow::ChapterCamera.y - start, 144 + 24 + 16 + 8);
  // The pad's up bit scrolls back, and the top bound holds.
  for (int i = 0; i < 30; ++i) {
    GamePad.held = 0x1;
    Frame();
  }
  EXPECT_EQ(flow::ChapterCamera.y, 10);
  // Cards narrower than the screen: no sideways scrolling at the edge.
  MouseRecord.x = 639;
  Frames(5);
  EXPECT_EQ(flow::ChapterCamera.x, 0);
  chart->BeginClose();
  Frames(20);
}

TEST_F(FlowChartTest, SceneViewSelectsAcrossViewsAndShowsPopupsOfCompletedScenes) {
  g_SystemBlock.ItemGot[21] = 1;
  g_SystemBlock.ItemGot[23] = 1;
  g_GameState->chapterRow = 0;
  g_GameState->flowNode = 0;
  // Scene 1 near the top of the screen, scene 2 lower down, scene 3 entered
  // but never completed; scene 4 belongs to chapter 1.
  world_.Load({Chapter(0, 0, 1, {1}), Chapter(1, 1, 2)},
              {Scene(0, 0, 0, {1}), Scene(2, 0, 0), Scene(2, 9, 0), Scene(4, 9, 0), Scene(6, 0, 1)});
  g_SystemBlock.FlowFlags[1][2] = 1;
  g_SystemBlock.FlowFlags[2][2] = 1;
  g_SystemBlock.FlowFlags[3][0] = 1;
  FlowChart* chart = Open();
  Opened(chart);
  // The decide bit switches to the scene view (item 21 is set).
  GamePad.held = 0x10;
  Frame();
  EXPECT_EQ(chart->view, 1);
  EXPECT_EQ(chart->state, 2);
  EXPECT_EQ(chart->chapterFrames[0]->view, 1);
  for (int i = 0; i < 20 && chart->state == 2; ++i) Frame();
  EXPECT_EQ(chart->state, 3);
  EXPECT_EQ(chart->popup, nullptr);  // scene 0 was never completed

  auto hover = [&](int32_t scene) {
    const POINT p = chart->badges[scene]->ScreenPos();
    MouseAt(p.x, p.y);
    Frame();
    return p;
  };
  const POINT p1 = hover(1);
  ASSERT_EQ(chart->selectedBadge, chart->badges[1]);
  ASSERT_NE(chart->popup, nullptr);
  ASSERT_LT(p1.y, 250);
  EXPECT_EQ(chart->popup->box.left, 275);
  EXPECT_EQ(chart->popup->box.right, 365);
  EXPECT_EQ(chart->popup->box.top, 424);
  EXPECT_EQ(chart->popup->box.bottom, 448);
  FlowChartPopup* first = chart->popup;
  const POINT p2 = hover(2);
  ASSERT_GE(p2.y, 250);
  ASSERT_NE(chart->popup, nullptr);
  EXPECT_NE(chart->popup, first);
  EXPECT_EQ(first->state, 2);  // closing
  EXPECT_EQ(chart->popup->box.top, 48);
  EXPECT_EQ(chart->popup->box.bottom, 72);
  FlowChartPopup* second = chart->popup;
  hover(3);  // entered, not completed: no popup, the open one closes
  EXPECT_EQ(chart->popup, nullptr);
  EXPECT_EQ(second->state, 2);
  // A badge of chapter 1 moves the chapter view's selection and camera.
  hover(4);
  EXPECT_EQ(chart->selectedCard, chart->cards[1]);
  EXPECT_EQ(chart->selectedFrame, chart->chapterFrames[1]);
  EXPECT_TRUE(chart->chapterFrames[1]->selected);
  EXPECT_FALSE(chart->chapterFrames[0]->selected);

  // Cancel goes back to the chapter view; the cards appear again.
  MouseRecord.buttons = mousebits::SecondaryPressed;
  Frame();
  EXPECT_EQ(chart->view, 0);
  EXPECT_EQ(chart->state, 0);
  Opened(chart);
  // Hovering card 0 selects its first shown scene for the scene view.
  const POINT c0 = chart->cards[0]->ScreenPos();
  MouseAt(c0.x, c0.y);
  Frame();
  EXPECT_EQ(chart->selectedCard, chart->cards[0]);
  EXPECT_EQ(chart->selectedBadge, chart->badges[0]);
  chart->BeginClose();
  Frames(20);
}

TEST_F(FlowChartTest, ChapterViewFrameShowsTheCardFillAndItsLink) {
  g_GameState->chapterRow = 0;
  g_SystemBlock.ItemGot[23] = 1;
  world_.Load({Chapter(0, 0, 4, {1}), Chapter(0, 1, 4)}, {});
  FlowChart* chart = Open();
  Opened(chart);
  world_.world.Draw();
  const POINT c = chart->cards[0]->ScreenPos();
  int32_t r, g, b;
  // The current card is filled: colour A on the left, B on the right.
  testsupport::MessageWorld::Channels(world_.world.Pixel(c.x - 104 + 2, c.y - 12), r, g, b);
  EXPECT_GE(b, 192 - 8);
  EXPECT_LT(r, b);
  testsupport::MessageWorld::Channels(world_.world.Pixel(c.x + 90, c.y - 12), r, g, b);
  EXPECT_GE(b, 240 - 8);
  // The link below it in light grey, and the revealed card only framed.
  testsupport::MessageWorld::Channels(world_.world.Pixel(c.x, c.y + 20), r, g, b);
  EXPECT_GE(r, 216);
  EXPECT_GE(g, 216);
  const POINT d = chart->cards[1]->ScreenPos();
  testsupport::MessageWorld::Channels(world_.world.Pixel(d.x - 60, d.y), r, g, b);
  EXPECT_EQ(r + g + b, 0);
  testsupport::MessageWorld::Channels(world_.world.Pixel(d.x - 60, d.y - 14), r, g, b);
  EXPECT_GE(b, 192 - 8);
  // Nothing of the cards above the title strip.
  EXPECT_EQ(chart->chapterBounds.minY, 10);
}

TEST_F(FlowChartTest, BadTableValuesAndCurrentRowsAreReportedAndHarmless) {
  struct Case {
    const char* what;
    int32_t chapterRow, flowNode;
    bool row0Shown;
    const char* report;
  };
  for (const Case& c : {Case{"row -1", -1, -1, true, nullptr}, Case{"row 70", 70, 400, true, nullptr},
                        Case{"row 0 hidden", -1, -1, false, nullptr}}) {
    SetUp();
    if (c.row0Shown) g_SystemBlock.ItemGot[23] = 1;
    g_GameState->chapterRow = c.chapterRow;
    g_GameState->flowNode = c.flowNode;
    std::vector<ChapterFlowRecord> chapters = {Chapter(0, 0), Chapter(2, 3), Chapter(5, 9)};
    if (!c.row0Shown) {
      g_SystemBlock.ChapterFlags[1][0] = 1;
      g_SystemBlock.ChapterFlags[2][0] = 1;
    }
    world_.Load(chapters, {Scene(0, 0, 0), Scene(3, 4, 1)});
    FlowChart* chart = Open();
    EXPECT_EQ(chart->selectedCard, nullptr) << c.what;
    EXPECT_EQ(chart->selectedBadge, nullptr) << c.what;
    const FlowChart::Bounds& cb = chart->chapterBounds;
    EXPECT_EQ(flow::ChapterCamera.x, cb.minX > cb.maxX ? (cb.minX + cb.maxX) / 2 : cb.minX) << c.what;
    EXPECT_EQ(flow::ChapterCamera.y, cb.minY > cb.maxY ? (cb.minY + cb.maxY) / 2 : cb.minY) << c.what;
    // The opening ends after 12 frames even when card 0 is not shown.
    Frames(11);
    EXPECT_EQ(chart->cards[0]->stage, flow::kShown) << c.what;
    Frame();
    EXPECT_EQ(chart->state, 1) << c.what;
    world_.world.Draw();
    chart->BeginClose();
    Frames(20);
  }

  SetUp();
  g_SystemBlock.ItemGot[23] = 1;
  g_SystemBlock.ItemGot[21] = 1;
  world_.Load({Chapter(0, 0, 9, {400, 1}), Chapter(1, 1, -3)},
              {Scene(0, 0, 80, {1}), Scene(1, 0, 0, {400, 0}), Scene(2, 0, 1, {}, 7)});
  FlowChart* chart = Open();
  const std::string report = plat::debugcapture::Take();
  for (const char* line : {"colour outside 0..7", "chapter outside 0..61", "lead outside 0..61",
                           "lead outside 0..325", "type outside 0..4"})
    EXPECT_NE(report.find(line), std::string::npos) << line;
  EXPECT_EQ(chart->tables.chapterColour[0], 0);
  EXPECT_EQ(chart->tables.chapterNext[0][0], -1);
  EXPECT_EQ(chart->tables.chapterNext[0][1], 1);
  EXPECT_EQ(chart->badges[0]->kind, flow::kHidden);
  EXPECT_EQ(chart->badges[1]->followers[0], nullptr);
  EXPECT_TRUE(chart->badges[1]->segments.empty());  // scene 0 is not shown
  EXPECT_EQ(chart->badges[2]->type, 0);
  EXPECT_EQ(chart->cards[0]->segments.size(), 3u);
  Opened(chart);
  GamePad.held = 0x10;
  Frames(14);
  world_.world.Draw();
  chart->BeginClose();
  Frames(20);
}

}  // namespace

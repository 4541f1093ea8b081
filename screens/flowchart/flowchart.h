// The flow chart: the story as two linked diagrams, the chapter view (one
// card per chapter of the chapter-flow table) and the scene view (one badge
// per row of the flow table, framed per chapter), with their links, the two
// cameras, the selection mirrored between the views and the scene popup.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "adventure/services.h"

class MenuWidget;

namespace flow {

constexpr int32_t kChapters = kChapterFlowInfoRows;  // 62 cards
constexpr int32_t kScenes = kFlowInfoRows;           // 326 badges
constexpr int32_t kMaxSegments = 16;
constexpr int32_t kColours = 8;

// The world position of the screen's top-left corner in each view; the nodes
// draw relative to them.
extern POINT ChapterCamera;
extern POINT SceneCamera;

// The two colours (A, B) of each colour index, 8-bit red, green, blue.
struct Rgb {
  uint8_t r, g, b;
};
extern const Rgb kColourTable[kColours][2];
uint16_t Pack(const Rgb& c);
uint16_t PackTwoThirds(const Rgb& c);
// Colours travel in creation words as 0xRRGGBB.
inline int32_t Word(const Rgb& c) { return c.r << 16 | c.g << 8 | c.b; }
inline Rgb FromWord(int32_t w) {
  return {static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
}

// Which of a node is shown, from the flags: 0 not shown, 1 revealed only, 2
// entered in this game, 3 entered in an earlier game, 4 current.
enum Kind : int32_t { kHidden = 0, kRevealed = 1, kEntered = 2, kEnteredBefore = 3, kCurrent = 4 };
int32_t ChapterKind(int32_t chapter);
int32_t SceneKind(int32_t scene);

// The animation stage of a card or badge (whatever its kind).
enum Stage : int32_t { kAppearing = 0, kShown = 1, kHiding = 2, kStageHidden = 3, kClosing = 4 };

struct Segment {
  int32_t x0, y0, x1, y1;
};

// The table values the chart can use: colours outside 0..7 become 0, scene
// types outside 0..4 become 0,
// chapters outside 0..61 leave their scene not shown, followers outside
// their table become -1. Reported once when the chart opens.
struct CleanTables {
  int32_t chapterColour[kChapters];
  int32_t sceneType[kScenes];  // 0..4
  int32_t chapterNext[kChapters][3];
  int32_t sceneChapter[kScenes];  // -1: not shown
  int32_t sceneNext[kScenes][5];
};
CleanTables CleanFlowTables();

// The 352 x 128 badge sheet: 11 columns of 32 x 16 cells for each colour row.
std::shared_ptr<ImageSurface> BuildBadgeSheet(AniFile* flowAni);

// World placement.
inline POINT CardPosition(const ChapterFlowInfoRow& r) { return {r.column * 216 + 320, r.row * 52 + 80}; }
inline POINT BadgePosition(const FlowInfoRow& r) { return {(r.column + 8) * 40, r.row * 24 + 80}; }

// Sets the render target's and the blitters' clip to (0, 40, 640, 480) while
// it lives; puts both back after.
class NodeClip {
 public:
  NodeClip();
  ~NodeClip();
  NodeClip(const NodeClip&) = delete;
  NodeClip& operator=(const NodeClip&) = delete;

 private:
  RECT saved_{};
};

}  // namespace flow

// What cards and badges share: stage, selection, markers, links.
class FlowChartNode : public ScreenObject {
 public:
  void Update() override;
  void BeginClose() override;

  void Show();
  void Hide();
  void Select();
  void Unselect() { selected = false; }
  bool HitTest(int32_t mx, int32_t my) const;
  POINT ScreenPos() const;
  // The links to the shown followers; none from a hidden node.
  void AddSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  int32_t kind = flow::kHidden;
  int32_t stage = flow::kAppearing;
  bool selected = false;
  int32_t blink = 0, marker = 0;
  int32_t halfWidth = 104, halfHeight = 14;
  bool sceneView = false;  // which camera it draws with
  std::vector<flow::Segment> segments;

 protected:
  void DrawSegments(int32_t level, bool animating) const;
  void DrawMarkers() const;
  AniFile* flowAni_ = nullptr;  // "Flow.ani", one reference of its own
};

class FlowChartChapterCard : public FlowChartNode {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Draw() override;

  std::unique_ptr<ImageSurface> picture;
  std::unique_ptr<SpriteCell> cell;
  FlowChartChapterCard* followers[3] = {};
};

class FlowChartSceneBadge : public FlowChartNode {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Draw() override;

  int32_t chapter = -1;
  int32_t row = 0;
  int32_t type = 0;
  char text[128] = {};
  std::shared_ptr<ImageSurface> sheet;  // the badge sheet
  std::unique_ptr<SpriteCell> cell;
  FlowChartSceneBadge* followers[5] = {};
};

// Builds the segments of a card (three followers) or a badge (five).
void BuildCardLinks(FlowChartChapterCard& card);
void BuildBadgeLinks(FlowChartSceneBadge& badge);

class FlowChartChapterFrame : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  void SwitchView();
  void Select();
  void Unselect() { selected = false; }

  int32_t chapter = 0;
  RECT chapterRect{}, sceneRect{};
  uint16_t inner = 0, outer = 0;
  int32_t view = 0;
  int32_t level = 128;
  bool closing = false, selected = false;
  int32_t blinkLevel = 384, blinkStep = -16;
};

// The one-line popup of a completed scene: creation words 3 the badge's
// screen y, 17 its text.
class FlowChartPopup : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  RECT box{};
  std::unique_ptr<ImageSurface> text;
  int32_t level = 0;
};

class FlowChart : public ScreenObject {
 public:
  // 0 chapter view opening, 1 chapter view, 2 scene view opening, 3 scene
  // view, 4 and 5 dragging in them, 6 closing.
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override {}
  void BeginClose() override;

  struct Bounds {
    int32_t minX, minY, maxX, maxY;
  };
  static void Clamp(POINT& camera, const Bounds& b);

  FlowChartChapterCard* cards[flow::kChapters] = {};
  FlowChartSceneBadge* badges[flow::kScenes] = {};
  FlowChartChapterFrame* chapterFrames[flow::kChapters] = {};
  flow::CleanTables tables{};
  FlowChartChapterCard* selectedCard = nullptr;
  FlowChartSceneBadge* selectedBadge = nullptr;
  FlowChartChapterFrame* selectedFrame = nullptr;
  MenuWidget* closeButton = nullptr;
  ScreenObject* titleBar = nullptr;
  MenuWidget* hovered = nullptr;
  FlowChartPopup* popup = nullptr;
  int32_t view = 0;
  POINT speed{};  // also the drag's starting camera
  POINT dragMouse{};
  Bounds chapterBounds{}, sceneBounds{};
  std::shared_ptr<ImageSurface> sheet;

 private:
  void EdgeScroll(POINT& camera, const Bounds& b);
  bool OverClose() const;
  void HoverClose();
  void OpenPopup(FlowChartSceneBadge* badge);
  void ClosePopup();
  void SwitchToScenes();
  void SwitchToChapters();
  void SelectCard(int32_t chapter);
  void UpdateChapterView();
  void UpdateSceneView();
};

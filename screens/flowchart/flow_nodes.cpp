/*
 * Decides how much of each chapter and scene may be seen, cleans the flow tables, and animates and
 * draws the cards, the badges and the lines between them. Cards and badges share one node: Show,
 * Hide and BeginClose set a stage, Update moves progress through it, and the Draw methods turn
 * progress into brightness and scale. Nodes keep chart positions and subtract the camera of their
 * view when drawn or hit. The lines are stored in chart positions as well, so they are built once,
 * after kinds, positions and followers are known.
 */
#include <algorithm>
#include <cstring>

#include "screens/flowchart/flowchart.h"

namespace flow {

// Chart positions of the screen's top left corner, one for each view; the flow chart moves them,
// and nodes and frames subtract them.
POINT ChapterCamera{};
POINT SceneCamera{};

// The first colour of a pair fills a card's left part and the badges, the lighter second one a
// card's text area and the badge outlines.
const Rgb kColourTable[kColours][2] = {
    {{96, 128, 32}, {144, 180, 48}},  {{16, 128, 104}, {32, 160, 144}}, {{16, 104, 128}, {32, 144, 160}},
    {{192, 128, 96}, {224, 144, 128}}, {{80, 80, 192}, {96, 128, 240}},  {{96, 192, 16}, {128, 240, 48}},
    {{128, 64, 128}, {192, 96, 192}},  {{160, 160, 16}, {224, 224, 16}},
};

uint16_t Pack(const Rgb& c) { return PackPixel(g_PixelFormat, c.r, c.g, c.b); }
// Multiplies before dividing, since 2 / 3 alone would be 0 in integers: 128 becomes 85.
uint16_t PackTwoThirds(const Rgb& c) { return PackPixel(g_PixelFormat, c.r * 2 / 3, c.g * 2 / 3, c.b * 2 / 3); }

namespace {

// The first match wins, so the current row counts as current even if it was entered earlier, and
// this game's flags come before those of the system block.
int32_t KindOf(int32_t row, int32_t current, const int32_t (&game)[kFlagWordsPerRow],
             const int32_t (&system)[kFlagWordsPerRow], int32_t revealedUpTo) {
  if (row == current) return kCurrent;
  if (game[1] != 0) return kEntered;
  if (system[0] != 0) return kEnteredBefore;
  // ItemGot[23] reveals every row still left. ItemGot[22] alone stops at revealedUpTo, which is
  // included: chapters 0 to 5 and scenes 0 to 66.
  if (g_SystemBlock.ItemGot[23] != 0 || (g_SystemBlock.ItemGot[22] != 0 && row <= revealedUpTo)) return kRevealed;
  return kHidden;
}

// Row and column values of a table, or -1 (counted) outside [-1, size).
int32_t Follower(int32_t value, int32_t size, int32_t& bad) {
  // A -1 in the table is a valid entry for no follower and is not counted as bad.
  if (value >= -1 && value < size) return value;
  ++bad;
  return -1;
}

}  // namespace

int32_t ChapterKind(int32_t chapter) {
  // Without a game state there is nothing to compare with, so everything is hidden.
  if (chapter < 0 || chapter >= kChapters || g_GameState == nullptr) return kHidden;
  const GameState& g = *g_GameState;
  return KindOf(chapter, g.chapterRow, g.storyFlow.ChapterFlags[chapter], g_SystemBlock.ChapterFlags[chapter], 5);
}

int32_t SceneKind(int32_t scene) {
  if (scene < 0 || scene >= kScenes || g_GameState == nullptr) return kHidden;
  const GameState& g = *g_GameState;
  return KindOf(scene, g.flowNode, g.storyFlow.FlowFlags[scene], g_SystemBlock.FlowFlags[scene], 66);
}

// Copies the tables with out-of-range values replaced, so that callers can index with them, and
// prints one summary line for each sort of bad value instead of one per row.
CleanTables CleanFlowTables() {
  CleanTables t{};
  int32_t badColour = 0, badType = 0, badChapter = 0, badChapterNext = 0, badSceneNext = 0;
  int32_t firstColour = -1, firstType = -1, firstChapter = -1, firstChapterNext = -1, firstSceneNext = -1;
  auto note = [](int32_t& first, int32_t row) {
    if (first < 0) first = row;
  };
  for (int32_t i = 0; i < kChapters; ++i) {
    const ChapterFlowInfoRow& r = ChapterFlowInfo[i];
    t.chapterColour[i] = r.colour >= 0 && r.colour < kColours ? r.colour : 0;
    // A cleaned value that differs from the table's was out of range.
    if (t.chapterColour[i] != r.colour) ++badColour, note(firstColour, i);
    for (int k = 0; k < 3; ++k) {
      // Follower reports a bad link only through the count, so a change in it tells that this row
      // had one.
      const int32_t before = badChapterNext;
      t.chapterNext[i][k] = Follower(r.next[k], kChapters, badChapterNext);
      if (badChapterNext != before) note(firstChapterNext, i);
    }
  }
  for (int32_t i = 0; i < kScenes; ++i) {
    const FlowInfoRow& r = FlowInfo[i];
    t.sceneType[i] = r.kind >= 0 && r.kind <= 4 ? r.kind : 0;
    if (t.sceneType[i] != r.kind) ++badType, note(firstType, i);
    t.sceneChapter[i] = r.chapter >= 0 && r.chapter < kChapters ? r.chapter : -1;
    // A table value of -1 equals its replacement, so a scene marked that way is hidden without
    // being reported.
    if (t.sceneChapter[i] != r.chapter) ++badChapter, note(firstChapter, i);
    for (int k = 0; k < 5; ++k) {
      const int32_t before = badSceneNext;
      t.sceneNext[i][k] = Follower(r.next[k], kScenes, badSceneNext);
      if (badSceneNext != before) note(firstSceneNext, i);
    }
  }
  if (badColour > 0)
    SYS_DebugPrint("flow chart: %d chapters (the first row %d) have a colour outside 0..7; colour 0 is used",
                   badColour, firstColour);
  if (badType > 0)
    SYS_DebugPrint("flow chart: %d scenes (the first row %d) have a type outside 0..4; type 0 is used", badType,
                   firstType);
  if (badChapter > 0)
    SYS_DebugPrint("flow chart: %d scenes (the first row %d) belong to a chapter outside 0..61; they are not shown",
                   badChapter, firstChapter);
  if (badChapterNext > 0)
    SYS_DebugPrint("flow chart: %d chapter links (the first of row %d) lead outside 0..61; they are left out",
                   badChapterNext, firstChapterNext);
  if (badSceneNext > 0)
    SYS_DebugPrint("flow chart: %d scene links (the first of row %d) lead outside 0..325; they are left out",
                   badSceneNext, firstSceneNext);
  return t;
}

std::shared_ptr<ImageSurface> BuildBadgeSheet(AniFile* flowAni) {
  // Holds 11 columns of 32 pixels and 8 colour rows of 16.
  auto sheet = std::make_shared<ImageSurface>(352, 128, 0);
  for (int32_t r = 0; r < kColours; ++r) {
    const uint16_t a = Pack(kColourTable[r][0]), dim = PackTwoThirds(kColourTable[r][0]);
    const uint16_t b = Pack(kColourTable[r][1]);
    for (int32_t c = 0; c < 11; ++c) {
      const int32_t x0 = c * 32, y0 = r * 16;
      // Columns 0 to 4 are the types in full colour, 5 to 9 the same types dimmed; column 10 gets
      // just an outline.
      if (c < 10) sheet->FillRect(x0, y0, x0 + 32, y0 + 16, c < 5 ? a : dim, kDrawCopy, 256);
      sheet->FrameRect(x0, y0, x0 + 32, y0 + 16, b, kDrawCopy, 256);
      // Type 0 has no icon, so columns 0 and 5 give -1 and are skipped; columns 3 and 8 both give
      // icon 2.
      const int32_t icon = c < 5 ? c - 1 : c - 6;
      if (flowAni != nullptr && c < 10 && icon >= 0) flowAni->DrawFrame(sheet.get(), x0 + 16, y0 + 8, 1, icon, kDrawAlpha, 128);
    }
  }
  return sheet;
}

// The display clip is saved in the initializer, before DD_SetClip replaces it.
NodeClip::NodeClip() : saved_(g_Display.clip) {
  DD_SetClip(0, 40, 640, 440);
  if (AdvRenderTarget != nullptr) AdvRenderTarget->SetClip(0, 40, 640, 480);
}

NodeClip::~NodeClip() {
  g_Display.clip = saved_;
  // The render target goes back to the full screen, not to an earlier clip, so a nested NodeClip
  // would end the outer limit too.
  if (AdvRenderTarget != nullptr) AdvRenderTarget->SetClip(0, 0, 640, 480);
}

}  // namespace flow

namespace {

constexpr const char kFlowAni[] = "Flow.ani";
// The sum 12 + 11 + ... + 1, which progress reaches when frames counts down from 12.
constexpr int32_t kTotal = 78;

AniFile* AcquireFlowAni() {
  return AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kFlowAni, 0) : nullptr;
}

// Takes the pointer by reference and nulls it, so a second call releases nothing.
void ReleaseAni(AniFile*& ani) {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

// A triangle over 32 steps: 0 at b = 0, 128 at 8, 256 at 16, and back to 16 at 31.
int32_t BlinkLevel(int32_t b) { return b < 16 ? 16 * b : 16 * (32 - b); }

}  // namespace

// ---------------------------------------------------------------------------
// Cards and badges
// ---------------------------------------------------------------------------

void FlowChartNode::Update() {
  switch (stage) {
    case flow::kAppearing:
      // Adds 12, then 11, down to 1, so the movement slows as it nears the end.
      progress += frames;
      if (--frames <= 0) stage = flow::kShown;
      break;
    case flow::kShown:
      if (selected) blink = (blink + 1) & 31;
      if (kind == flow::kCurrent) marker = (marker + 1) & 31;
      break;
    case flow::kHiding:
    case flow::kClosing:
      // Takes the same steps off 78 and so arrives at 0 with the last frame.
      progress -= frames;
      if (--frames <= 0) {
        progress = 0;
        if (stage == flow::kClosing)
          Kill();
        else
          stage = flow::kStageHidden;
      }
      break;
    default:
      break;
  }
}

void FlowChartNode::BeginClose() {
  // Nodes of the view that is not on screen, and those still moving, go at once without a fade.
  if (stage != flow::kShown) {
    Kill();
    return;
  }
  stage = flow::kClosing;
  progress = kTotal;
  frames = 12;
}

void FlowChartNode::Show() {
  stage = flow::kAppearing;
  progress = 0;
  frames = 12;
}

void FlowChartNode::Hide() {
  stage = flow::kHiding;
  progress = kTotal;
  frames = 12;
}

void FlowChartNode::Select() {
  selected = true;
  // Step 16 is the brightest of the blink, so a new selection shows immediately.
  blink = 16;
}

POINT FlowChartNode::ScreenPos() const {
  const POINT& camera = sceneView ? flow::SceneCamera : flow::ChapterCamera;
  return {x - camera.x, y - camera.y};
}

bool FlowChartNode::HitTest(int32_t mx, int32_t my) const {
  const POINT p = ScreenPos();
  // The right and lower edges are left out, so two nodes that touch are never hit at the same
  // point.
  return p.x - halfWidth <= mx && mx < p.x + halfWidth && p.y - halfHeight <= my && my < p.y + halfHeight;
}

void FlowChartNode::AddSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Segments past the limit are dropped without notice, so their order decides which lines
  // survive.
  if (static_cast<int32_t>(segments.size()) < flow::kMaxSegments) segments.push_back({x0, y0, x1, y1});
}

void FlowChartNode::DrawSegments(int32_t level, bool animating) const {
  ImageSurface* s = AdvRenderTarget;
  const POINT& camera = sceneView ? flow::SceneCamera : flow::ChapterCamera;
  const uint16_t grey = PackPixel(g_PixelFormat, 224, 224, 224);
  // Resting lines are copied at full strength; the level matters while the node appears or leaves.
  const int32_t mode = animating ? kDrawAlpha : kDrawCopy;
  for (const flow::Segment& g : segments) {
    // Segments are either upright or level. Any other would be drawn level at y0, and the ends are
    // sorted because builders give them in both orders.
    if (g.x0 == g.x1)
      s->DrawVLine(g.x0 - camera.x, std::min(g.y0, g.y1) - camera.y, std::max(g.y0, g.y1) - camera.y, grey, mode, level);
    else
      s->DrawHLine(std::min(g.x0, g.x1) - camera.x, std::max(g.x0, g.x1) - camera.x, g.y0 - camera.y, grey, mode, level);
  }
}

void FlowChartNode::DrawMarkers() const {
  if (flowAni_ == nullptr) return;
  const POINT p = ScreenPos();
  // The markers swing out and back by up to 4 pixels: marker 12 gives 3, 16 gives 4 and 28 gives
  // 1.
  const int32_t o = halfWidth + (marker < 16 ? marker / 4 : 8 - marker / 4);
  flowAni_->DrawFrame(AdvRenderTarget, p.x - o, p.y, 0, 0, kDrawAdditive, 256);
  flowAni_->DrawFrame(AdvRenderTarget, p.x + o, p.y, 0, 1, kDrawAdditive, 256);
}

void FlowChartChapterCard::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  x = p[2], y = p[3];
  kind = p[10];
  halfWidth = 104, halfHeight = 14;
  flowAni_ = AcquireFlowAni();
  // Cards start appearing right away. Hidden ones do too, though they draw nothing, because the
  // flow chart waits on the stage of the first card.
  Show();
  if (kind == flow::kHidden) return;
  picture = std::make_unique<ImageSurface>(208, 28, 1);
  const flow::Rgb a = flow::FromWord(p[8]), b = flow::FromWord(p[9]);
  if (kind == flow::kRevealed) {
    // A revealed chapter shows an outline without its texts.
    picture->FrameRect(0, 0, 208, 28, flow::Pack(a), kDrawCopy, 256);
  } else {
    const bool dim = kind == flow::kEnteredBefore;
    picture->FillRect(0, 0, 40, 28, dim ? flow::PackTwoThirds(a) : flow::Pack(a), kDrawCopy, 256);
    picture->FillRect(40, 0, 208, 28, dim ? flow::PackTwoThirds(b) : flow::Pack(b), kDrawCopy, 256);
    struct Line {
      int32_t text, font, left, span, top;
      uint16_t colour;
    };
    // Text number, font, left edge, width and top: the heading goes into the 40 pixels on the
    // left, and the title and the subtitle above it share the other 168.
    const Line lines[] = {{17, 1, 0, 40, 8, PackPixel(g_PixelFormat, 0, 32, 0)},
                          {18, 1, 40, 168, 11, 0},
                          {19, 0, 40, 168, 0, 0}};
    for (const Line& l : lines) {
      const char* text = p.Text(l.text);
      const BitmapFont* font = AdvFonts[l.font];
      if (text == nullptr || font == nullptr) continue;
      const auto n = static_cast<int32_t>(strnlen(text, 32));
      // Centres the text in its span: 10 bytes in a font 8 wide leave 88 of 168, so it starts 44
      // in.
      const int32_t left = l.left + ((l.span - n * static_cast<int32_t>(font->width)) >> 1);
      font->DrawText(picture.get(), text, left, l.top, l.colour, l.colour, 0);
    }
  }
  // The last two values are the picture's centre, so that it is drawn around the node's position
  // as HitTest expects.
  const int32_t rect[6] = {0, 0, 208, 28, 104, 14};
  cell = std::make_unique<SpriteCell>(picture.get(), rect);
}

void FlowChartChapterCard::Term() {
  ReleaseAni(flowAni_);
  // The cell was made from the picture's raw pointer, so it goes first.
  cell.reset();
  picture.reset();
}

void FlowChartChapterCard::Draw() {
  if (kind == flow::kHidden || stage == flow::kStageHidden || cell == nullptr || AdvRenderTarget == nullptr) return;
  flow::NodeClip clip;
  const POINT p = ScreenPos();
  if (stage == flow::kShown) {
    DrawSegments(256, false);
    cell->Draw(AdvRenderTarget, p.x, p.y, kDrawAdditive, 256);
    // Drawn a second time, so the blink adds light on top of the normal picture.
    if (selected) cell->Draw(AdvRenderTarget, p.x, p.y, kDrawAdditive, BlinkLevel(blink));
    if (kind == flow::kCurrent) DrawMarkers();
  } else {
    const int32_t a = 256 * std::clamp(progress, 0, kTotal) / kTotal;
    DrawSegments(a, true);
    // Shrinks onto its place: the scale is 512 at progress 0, 384 at 39 and the normal 256 at 78.
    cell->DrawScaled(AdvRenderTarget, p.x, p.y, 512 - a, 512 - a, kDrawAdditive, a);
  }
}

void FlowChartSceneBadge::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  chapter = p[1];
  x = p[2], y = p[3];
  kind = p[10];
  row = p[11];
  type = std::clamp(p[12], 0, 4);
  const int32_t colour = std::clamp(p[13], 0, flow::kColours - 1);
  // Cuts a longer text to the size of the array and still ends it with a zero.
  if (const char* t = p.Text(17)) std::snprintf(text, sizeof text, "%s", t);
  halfWidth = 16, halfHeight = 8;
  sceneView = true;
  flowAni_ = AcquireFlowAni();
  // Badges stay unseen until the switch to the scene view calls Show.
  stage = flow::kStageHidden;
  if (const auto* s = p.Pointer<const std::shared_ptr<ImageSurface>>(23)) sheet = *s;
  if (kind == flow::kHidden || sheet == nullptr) return;
  // Picks the sheet column by kind: type 3 gives column 3, or 8 if entered in an earlier game, and
  // a revealed scene gives the bare outline in 10.
  const int32_t column = kind == flow::kRevealed ? 10 : kind == flow::kEnteredBefore ? type + 5 : type;
  const int32_t rect[6] = {column * 32, colour * 16, 32, 16, 16, 8};
  cell = std::make_unique<SpriteCell>(sheet.get(), rect);
}

void FlowChartSceneBadge::Term() {
  ReleaseAni(flowAni_);
  cell.reset();
  sheet.reset();
}

void FlowChartSceneBadge::Draw() {
  if (kind == flow::kHidden || stage == flow::kStageHidden || cell == nullptr || AdvRenderTarget == nullptr) return;
  flow::NodeClip clip;
  const POINT p = ScreenPos();
  if (stage == flow::kShown) {
    DrawSegments(256, false);
    cell->Draw(AdvRenderTarget, p.x, p.y, kDrawAdditive, 256);
    if (selected) cell->Draw(AdvRenderTarget, p.x, p.y, kDrawAdditive, BlinkLevel(blink));
    if (kind == flow::kCurrent) DrawMarkers();
  } else {
    const int32_t a = 256 * std::clamp(progress, 0, kTotal) / kTotal;
    DrawSegments(a, true);
    // Unlike a card, a badge grows from nothing to its normal size.
    cell->DrawScaled(AdvRenderTarget, p.x, p.y, a, a, kDrawAdditive, a);
  }
}

// ---------------------------------------------------------------------------
// Links
// ---------------------------------------------------------------------------

void BuildCardLinks(FlowChartChapterCard& card) {
  // Clearing first allows the links to be built again without doubling them.
  card.segments.clear();
  if (card.kind == flow::kHidden) return;
  const int32_t x = card.x, y = card.y;
  int32_t minX = x, maxX = x;
  bool any = false;
  for (const FlowChartChapterCard* f : card.followers) {
    if (f == nullptr || f->kind == flow::kHidden) continue;
    // Each shown follower adds a line down from the card and one down to the follower, and the bar
    // below joins them: three followers make 7 segments.
    card.AddSegment(x, y + 14, x, y + 26);
    card.AddSegment(f->x, y + 27, f->x, f->y - 14);
    // The range starts at the card's own x, so the bar also reaches a follower that lies wholly to
    // one side.
    minX = std::min(minX, f->x), maxX = std::max(maxX, f->x);
    any = true;
  }
  if (any) card.AddSegment(minX, y + 26, maxX + 1, y + 26);
}

void BuildBadgeLinks(FlowChartSceneBadge& badge) {
  badge.segments.clear();
  if (badge.kind == flow::kHidden) return;
  const int32_t x = badge.x, y = badge.y, s = badge.row;
  int32_t minX = x, maxX = x;
  bool closing = false;
  for (const FlowChartSceneBadge* f : badge.followers) {
    if (f == nullptr || f->kind == flow::kHidden) continue;
    if (f->row == 13 && s != 12) {
      // The links into scene 13 go round the scenes between, and only once
      // their source was completed in some game.
      if (s < 0 || s >= kFlowRows || g_SystemBlock.FlowFlags[s][2] == 0) continue;
      if (s == 15 || s == 16) {
        // A detour by the right: down to y + 36, across by 160 or 120, along to 12 above scene 13
        // and back to its x. It draws its own bar, so closing stays as it was.
        const int32_t d = s == 15 ? 160 : 120;
        badge.AddSegment(x, y + 8, x, y + 36);
        badge.AddSegment(x + d, f->y - 12, x + d, y + 36);
        badge.AddSegment(f->x, f->y - 12, x + d, f->y - 12);
        badge.AddSegment(x, y + 36, x + d, y + 36);
      } else if (s == 18) {
        badge.AddSegment(x, y + 8, x, y + 12);
        badge.AddSegment(x + 40, f->y - 12, x + 40, y + 12);
        badge.AddSegment(f->x, f->y - 12, x + 40, f->y - 12);
        // Widening the range lets the bar after the loop draw this detour's level part at y + 12.
        maxX = std::max(maxX, x + 40);
        closing = true;
      } else if (s == 19) {
        badge.AddSegment(x, y + 8, x, y + 12);
        badge.AddSegment(x + 80, f->y - 12, x + 80, y + 12);
        badge.AddSegment(f->x, f->y - 12, x + 80, f->y - 12);
        // Scene 19 draws its level part here and leaves the shared range alone.
        badge.AddSegment(x, y + 12, x + 80, y + 12);
      }
      continue;
    }
    badge.AddSegment(x, y + 8, x, y + 12);
    badge.AddSegment(f->x, y + 13, f->x, f->y - 8);
    minX = std::min(minX, f->x), maxX = std::max(maxX, f->x);
    closing = true;
  }
  // Without a link that uses the shared bar, none is drawn.
  if (closing) badge.AddSegment(minX, y + 12, maxX + 1, y + 12);
}

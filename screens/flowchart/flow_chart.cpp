/*
 * Runs a chart with two views, chapter cards and scene badges, and the frames that travel between
 * them. Init cleans the tables, creates the objects, joins followers in a second pass and selects
 * the current chapter and scene. Update then steps a state number: 0 and 2 wait for cards or
 * badges to appear, 1 and 3 take input, 4 and 5 drag, and 6 waits out the closing fade. Each view
 * has its own global camera, which is subtracted from chart positions when drawing, and a
 * selection in one view can also move the other's camera.
 */
#include <algorithm>
#include <cstring>

#include "screens/flowchart/flowchart.h"
#include "screens/services.h"
#include "screens/widgets/widgets.h"

namespace {

constexpr const char kFlowAni[] = "Flow.ani";
constexpr uint16_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8, kDecide = 0x10, kCancel = 0x20;

// number counts from 1, and a null entry is passed over in silence.
void PlaySystem(int number) {
  if (SoundBuffer* sound = AdvSystemSounds[number - 1]) sound->PlayOnce();
}

RECT Offset(const RECT& r, const POINT& camera) {
  return {r.left - camera.x, r.top - camera.y, r.right - camera.x, r.bottom - camera.y};
}

// Multiplies before dividing, so p = total gives exactly b; on the way there the division drops
// the fraction.
int32_t Lerp(int32_t a, int32_t b, int32_t p, int32_t total) { return a + (b - a) * p / total; }

// Moves v by 8 toward the target.
void Toward(int32_t& v, int32_t target) { v = v < target ? std::min(v + 8, target) : std::max(v - 8, target); }

}  // namespace

// ---------------------------------------------------------------------------
// Chapter frame
// ---------------------------------------------------------------------------

void FlowChartChapterFrame::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  chapter = p[1];
  chapterRect = {p[2], p[3], p[4], p[5]};
  sceneRect = {p[8], p[9], p[10], p[11]};
  inner = flow::Pack(flow::FromWord(p[12]));
  outer = flow::Pack(flow::FromWord(p[13]));
  view = 0;
  level = 128;
  state = 0;
}

void FlowChartChapterFrame::Update() {
  if (state == 1 || state == 3) {
    // Adding the frames that remain makes steps of 8, 7, ... 1, which sum to 36: the frame starts
    // fast and settles on its target.
    progress += frames;
    if (--frames <= 0) {
      progress = 36;
      state = state == 1 ? 2 : 0;
    }
  }
  if (closing) {
    // From the 128 set in Init this takes 8 updates.
    level -= 16;
    if (level <= 0) Kill();
  }
  if (selected) {
    blinkLevel += blinkStep;
    // Select starts at 384 with a step of -16, so the level turns at 128 after 16 updates and
    // again at 384.
    if (blinkLevel <= 128 || blinkLevel >= 384) blinkStep = -blinkStep;
  }
}

void FlowChartChapterFrame::Draw() {
  if (AdvRenderTarget == nullptr) return;
  // Each rectangle goes through its own view's camera before blending, so a moving frame ends
  // exactly where the resting one is drawn.
  const RECT c = Offset(chapterRect, flow::ChapterCamera), s = Offset(sceneRect, flow::SceneCamera);
  RECT r = c;
  if (state == 2) {
    r = s;
  } else if (state == 1 || state == 3) {
    const RECT& from = state == 1 ? c : s;
    const RECT& to = state == 1 ? s : c;
    const int32_t p = std::clamp(progress, 0, 36);
    r = {Lerp(from.left, to.left, p, 36), Lerp(from.top, to.top, p, 36), Lerp(from.right, to.right, p, 36),
         Lerp(from.bottom, to.bottom, p, 36)};
  }
  const int32_t l = selected ? blinkLevel : level;
  // Limits drawing until the function returns, when its destructor lifts the limit.
  flow::NodeClip clip;
  AdvRenderTarget->FrameRect(r.left, r.top, r.right, r.bottom, inner, kDrawAdditive, l);
  AdvRenderTarget->FrameRect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1, outer, kDrawAdditive, l);
}

void FlowChartChapterFrame::BeginClose() {
  closing = true;
  // Draw uses blinkLevel while selected, so this must be cleared for the fade in level to show.
  selected = false;
}

void FlowChartChapterFrame::SwitchView() {
  // view still names the view being left: 0 starts the move to the scene rectangle, 1 the move
  // back.
  state = view == 0 ? 1 : 3;
  view = 1 - view;
  progress = 0;
  frames = 8;
}

void FlowChartChapterFrame::Select() {
  selected = true;
  blinkLevel = 384;
  blinkStep = -16;
}

// ---------------------------------------------------------------------------
// Popup
// ---------------------------------------------------------------------------

void FlowChartPopup::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  const char* t = p.Text(17) != nullptr ? p.Text(17) : "";
  const auto n = static_cast<int32_t>(strnlen(t, 128));
  // Centred on x = 320, with 7 pixels a byte and 10 more at either side: 20 bytes give 240 to 400.
  box.left = 310 - 7 * n / 2;
  box.right = 330 + 7 * n / 2;
  // p[3] is the badge's screen y. The box goes to the opposite end of the screen so that it does
  // not cover the badge.
  if (p[3] < 250)
    box.top = 424, box.bottom = 448;
  else
    box.top = 48, box.bottom = 72;
  text = std::make_unique<ImageSurface>(box.right - box.left, 24, 1);
  if (const BitmapFont* font = AdvFonts[0])
    font->DrawText(text.get(), t, 10, 6, PackPixel(g_PixelFormat, 240, 240, 240), PackPixel(g_PixelFormat, 8, 8, 8),
                   8);
  level = 0;
  state = 0;
}

void FlowChartPopup::Term() { text.reset(); }

void FlowChartPopup::Update() {
  if (state == 0) {
    level += 32;
    if (level >= 256) level = 256, state = 1;
  } else if (state == 2) {
    level -= 32;
    if (level <= 0) Kill();
  }
}

void FlowChartPopup::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr) return;
  // While fading, the box keeps to three quarters of the text's level, so 256 meets the steady 192
  // without a jump.
  const int32_t boxLevel = state == 1 ? 192 : level / 4 * 3, textLevel = state == 1 ? 256 : level;
  s->FillRect(box.left, box.top, box.right, box.bottom, PackPixel(g_PixelFormat, 64, 128, 64), kDrawAlpha, boxLevel);
  s->FrameRect(box.left, box.top, box.right, box.bottom, PackPixel(g_PixelFormat, 32, 64, 32), kDrawAdditive,
               boxLevel);
  if (text != nullptr) text->Draw(s, box.left, box.top, kDrawAlpha, textLevel);
}

void FlowChartPopup::BeginClose() {
  level = 256;
  state = 2;
}

// ---------------------------------------------------------------------------
// Flow chart
// ---------------------------------------------------------------------------

ScreenObject* NewFlowChart() { return new FlowChart; }

void FlowChart::Clamp(POINT& camera, const Bounds& b) {
  // A chart smaller than the screen can give a minimum above the maximum, for which std::clamp is
  // undefined. The middle is used then: 300 and 100 give 200.
  camera.x = b.minX > b.maxX ? (b.minX + b.maxX) / 2 : std::clamp(camera.x, b.minX, b.maxX);
  camera.y = b.minY > b.maxY ? (b.minY + b.maxY) / 2 : std::clamp(camera.y, b.minY, b.maxY);
}

void FlowChart::Init(const ObjectParams*) {
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kFlowAni, 0) : nullptr;
  if (ani == nullptr) SYS_DebugPrint("flow chart: \"%s\" is missing; no markers or scene icons are shown", kFlowAni);
  sheet = flow::BuildBadgeSheet(ani);

  ObjectParams t;
  t[1] = 4;
  titleBar = AdvAddObject(new MenuTitleBar, &t);
  ObjectParams b;
  b[1] = 0;
  b[2] = 589, b[3] = 36;
  b[4] = 589, b[5] = 4;
  b[8] = 589, b[9] = -28;
  b[10] = 1, b[11] = 0;
  b.SetText(17, "MenuTitle.ani");
  closeButton = static_cast<MenuWidget*>(AdvAddObject(new MenuWidget, &b));

  // The values are used as indexes below with no test beyond the one for -1, so they must come
  // from the cleaned copy.
  tables = flow::CleanFlowTables();
  // Starts inside out so that the first shown card sets both ends.
  Bounds cb{10000, 10000, -10000, -10000};
  for (int32_t i = 0; i < flow::kChapters; ++i) {
    const ChapterFlowInfoRow& r = ChapterFlowInfo[i];
    const POINT pos = flow::CardPosition(r);
    ObjectParams p;
    p[2] = pos.x, p[3] = pos.y;
    p[8] = flow::Word(flow::kColourTable[tables.chapterColour[i]][0]);
    p[9] = flow::Word(flow::kColourTable[tables.chapterColour[i]][1]);
    p[10] = flow::ChapterKind(i);
    p.SetText(17, r.heading);
    p.SetText(18, r.title);
    p.SetText(19, r.subtitle);
    p.SetPointer(22, ani);
    // Hidden chapters get a card too, so an index into cards is the chapter number.
    cards[i] = static_cast<FlowChartChapterCard*>(AdvAddObject(new FlowChartChapterCard, &p));
    if (p[10] != flow::kHidden) {
      cb.minX = std::min(cb.minX, pos.x), cb.minY = std::min(cb.minY, pos.y);
      cb.maxX = std::max(cb.maxX, pos.x), cb.maxY = std::max(cb.maxY, pos.y);
    }
  }
  // At these limits the outermost cards stand at 120 and 520 across and at 70 and 450 down the
  // screen.
  chapterBounds = {cb.minX - 120, cb.minY - 70, cb.maxX - 520, cb.maxY - 450};
  for (int32_t i = 0; i < flow::kChapters; ++i) {
    for (int k = 0; k < 3; ++k) {
      const int32_t next = tables.chapterNext[i][k];
      // Needs the finished array, since a follower may come later in the table than its source.
      cards[i]->followers[k] = next >= 0 ? cards[next] : nullptr;
    }
    // Reads the kinds and positions of the followers, so they have to be set first.
    BuildCardLinks(*cards[i]);
  }

  Bounds sb{10000, 10000, -10000, -10000};
  Bounds extents[flow::kChapters];
  std::fill(std::begin(extents), std::end(extents), Bounds{10000, 10000, -10000, -10000});
  for (int32_t i = 0; i < flow::kScenes; ++i) {
    const FlowInfoRow& r = FlowInfo[i];
    const int32_t chapter = tables.sceneChapter[i];
    const POINT pos = flow::BadgePosition(r);
    ObjectParams p;
    p[1] = chapter;
    p[2] = pos.x, p[3] = pos.y;
    // A scene without a chapter is hidden, which also keeps -1 out of the extents index below.
    p[10] = chapter >= 0 ? flow::SceneKind(i) : flow::kHidden;
    p[11] = i;
    p[12] = tables.sceneType[i];
    p[13] = chapter >= 0 ? tables.chapterColour[chapter] : 0;
    p.SetText(17, r.text);
    p.SetPointer(22, ani);
    // Passes the address of the shared pointer; the badge's Init copies it and so becomes a
    // co-owner of the sheet.
    p.SetPointer(23, &sheet);
    badges[i] = static_cast<FlowChartSceneBadge*>(AdvAddObject(new FlowChartSceneBadge, &p));
    if (p[10] == flow::kHidden) continue;
    Bounds& e = extents[chapter];
    e.minX = std::min(e.minX, r.column), e.minY = std::min(e.minY, r.row);
    e.maxX = std::max(e.maxX, r.column), e.maxY = std::max(e.maxY, r.row);
    sb.minX = std::min(sb.minX, pos.x), sb.minY = std::min(sb.minY, pos.y);
    sb.maxX = std::max(sb.maxX, pos.x), sb.maxY = std::max(sb.maxY, pos.y);
  }
  sceneBounds = {sb.minX - 32, sb.minY - 64, sb.maxX - 608, sb.maxY - 456};
  for (int32_t i = 0; i < flow::kScenes; ++i) {
    for (int k = 0; k < 5; ++k) {
      const int32_t next = tables.sceneNext[i][k];
      badges[i]->followers[k] = next >= 0 ? badges[next] : nullptr;
    }
    BuildBadgeLinks(*badges[i]);
  }

  for (int32_t i = 0; i < flow::kChapters; ++i) {
    // No frame is made for a hidden chapter, so code that uses chapterFrames tests the entry for
    // null.
    if (cards[i]->kind == flow::kHidden) continue;
    const Bounds& e = extents[i];
    ObjectParams p;
    p[1] = i;
    p[2] = cards[i]->x - 106, p[3] = cards[i]->y - 16, p[4] = cards[i]->x + 106, p[5] = cards[i]->y + 16;
    // Turns grid cells into chart pixels, 40 by 24 a cell: columns 3 to 5 span 422 to 538.
    p[8] = e.minX * 40 + 302, p[9] = e.minY * 24 + 70, p[10] = e.maxX * 40 + 338, p[11] = e.maxY * 24 + 90;
    p[12] = flow::Word(flow::kColourTable[tables.chapterColour[i]][0]);
    p[13] = flow::Word(flow::kColourTable[tables.chapterColour[i]][1]);
    chapterFrames[i] = static_cast<FlowChartChapterFrame*>(AdvAddObject(new FlowChartChapterFrame, &p));
  }

  // The current chapter and scene; before the first chapter (or with a row
  // the chart has no card or badge for) nothing is selected and each camera
  // starts at the least its bounds allow.
  const int32_t chapterRow = g_GameState != nullptr ? g_GameState->chapterRow : -1;
  const int32_t flowNode = g_GameState != nullptr ? g_GameState->flowNode : -1;
  flow::ChapterCamera = {chapterBounds.minX, chapterBounds.minY};
  flow::SceneCamera = {sceneBounds.minX, sceneBounds.minY};
  if (chapterRow >= 0 && chapterRow < flow::kChapters && cards[chapterRow]->kind != flow::kHidden) {
    selectedCard = cards[chapterRow];
    selectedCard->Select();
    // Puts the card in the middle of the 640 by 480 screen; Clamp below pulls the camera back into
    // its bounds.
    flow::ChapterCamera = {selectedCard->x - 320, selectedCard->y - 240};
    selectedFrame = chapterFrames[chapterRow];
    if (selectedFrame != nullptr) selectedFrame->Select();
  }
  if (flowNode >= 0 && flowNode < flow::kScenes && badges[flowNode]->kind != flow::kHidden) {
    selectedBadge = badges[flowNode];
    selectedBadge->Select();
    flow::SceneCamera = {selectedBadge->x - 320, selectedBadge->y - 240};
  }
  view = 0;
  popup = nullptr;
  ActiveFlowChart = this;
  Clamp(flow::ChapterCamera, chapterBounds);
  Clamp(flow::SceneCamera, sceneBounds);
  state = 0;
}

void FlowChart::Term() {
  // The pointer is cleared only if it still names this chart, so one registered later stays in
  // place.
  if (ActiveFlowChart == this) ActiveFlowChart = nullptr;
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
  sheet.reset();
}

bool FlowChart::OverClose() const {
  return closeButton != nullptr && closeButton->HitTestRect(MouseRecord.x, MouseRecord.y);
}

void FlowChart::EdgeScroll(POINT& camera, const Bounds& b) {
  const int32_t mx = MouseRecord.x, my = MouseRecord.y;
  const uint16_t held = GamePad.held;
  const bool over = OverClose();
  // The target speed is 32 toward a touched screen edge or a held pad direction, and left wins
  // over right. Over the close button the left and top edges do not count, so reaching for it does
  // not scroll the chart.
  const int32_t dx = (mx == 0 && !over) || (held & kLeft) != 0 ? -32 : (mx == 639 || (held & kRight) != 0) ? 32 : 0;
  const int32_t dy = (my == 0 && !over) || (held & kUp) != 0 ? -32 : (my == 479 || (held & kDown) != 0) ? 32 : 0;
  // A change of 8 per call takes 4 calls from rest to full speed and 4 more to stop.
  Toward(speed.x, dx);
  Toward(speed.y, dy);
  camera.x += speed.x;
  camera.y += speed.y;
  Clamp(camera, b);
}

void FlowChart::HoverClose() {
  // Once the button is hovered, its blink and sound are not started again.
  if (!OverClose() || hovered == closeButton) return;
  closeButton->StartBlink();
  hovered = closeButton;
  PlaySystem(1);
}

void FlowChart::OpenPopup(FlowChartSceneBadge* badge) {
  ObjectParams p;
  p[3] = badge->ScreenPos().y;
  p.SetText(17, badge->text);
  popup = static_cast<FlowChartPopup*>(AdvAddObject(new FlowChartPopup, &p));
}

void FlowChart::ClosePopup() {
  if (popup != nullptr) popup->BeginClose();
  // The popup kills itself after its fade, so the pointer is dropped at once.
  popup = nullptr;
}

void FlowChart::SwitchToScenes() {
  for (FlowChartChapterCard* c : cards) c->Hide();
  for (FlowChartSceneBadge* b : badges) b->Show();
  for (FlowChartChapterFrame* f : chapterFrames)
    if (f != nullptr) f->SwitchView();
  view = 1;
  // Input waits until the badges have finished appearing.
  state = 2;
  if (selectedBadge != nullptr && g_SystemBlock.FlowFlags[selectedBadge->row][2] != 0) OpenPopup(selectedBadge);
}

void FlowChart::SwitchToChapters() {
  for (FlowChartChapterCard* c : cards) c->Show();
  for (FlowChartSceneBadge* b : badges) b->Hide();
  for (FlowChartChapterFrame* f : chapterFrames)
    if (f != nullptr) f->SwitchView();
  view = 0;
  state = 0;
  ClosePopup();
}

void FlowChart::SelectCard(int32_t chapter) {
  if (selectedCard != nullptr) selectedCard->Unselect();
  selectedCard = cards[chapter];
  selectedCard->Select();
  FlowChartChapterFrame* frame = chapterFrames[chapter];
  // Leaving an already selected frame alone keeps its blink from restarting.
  if (frame != nullptr && frame != selectedFrame) {
    if (selectedFrame != nullptr) selectedFrame->Unselect();
    selectedFrame = frame;
    selectedFrame->Select();
  }
}

void FlowChart::UpdateChapterView() {
  EdgeScroll(flow::ChapterCamera, chapterBounds);
  const int32_t mx = MouseRecord.x, my = MouseRecord.y;
  // The mouse counts on the press, the pad for as long as the key is held.
  const bool left = (MouseRecord.buttons & mousebits::PrimaryPressed) != 0 || (GamePad.held & kDecide) != 0;
  const bool right = (MouseRecord.buttons & mousebits::SecondaryPressed) != 0 || (GamePad.held & kCancel) != 0;
  if (left) {
    if (OverClose() && closeButton->id == 0) {
      BeginClose();
      PlaySystem(2);
    } else if (g_SystemBlock.ItemGot[21] != 0 &&
               ((GamePad.held & kDecide) != 0 || (selectedCard != nullptr && selectedCard->HitTest(mx, my)))) {
      // Needs ItemGot[21]. The mouse must be on the selected card, while the pad's decide key
      // works wherever the pointer is.
      SwitchToScenes();
      PlaySystem(2);
    } else {
      dragMouse = {mx, my};
      // During a drag, speed holds the camera's starting position instead of a speed; Update
      // combines it with dragMouse.
      speed = flow::ChapterCamera;
      state = 4;
    }
    return;
  }
  if (right) {
    BeginClose();
    PlaySystem(4);
    return;
  }
  // Hovering is looked at only after mouse movement, so a chart scrolling under a still pointer
  // keeps its selection.
  if (MouseMoved == 0) return;
  // Must run before HoverClose, which sets hovered to the button and would make this test fail.
  if (OverClose() && hovered != closeButton) {
    if (selectedCard != nullptr) selectedCard->Unselect();
    selectedCard = nullptr;
  }
  HoverClose();
  for (int32_t i = 0; i < flow::kChapters; ++i) {
    FlowChartChapterCard* c = cards[i];
    if (c->kind == flow::kHidden || c == selectedCard || !c->HitTest(mx, my)) continue;
    if (hovered != nullptr) hovered->StopBlink();
    hovered = nullptr;
    if (selectedFrame != nullptr && selectedFrame != chapterFrames[i]) selectedFrame->Unselect();
    SelectCard(i);
    // The chapter's first shown scene becomes the scene view's selection.
    if (selectedBadge != nullptr) selectedBadge->Unselect();
    selectedBadge = nullptr;
    for (int32_t j = 0; j < flow::kScenes; ++j) {
      if (badges[j]->kind == flow::kHidden || tables.sceneChapter[j] != i) continue;
      selectedBadge = badges[j];
      selectedBadge->Select();
      // Moved now so that a later switch opens the scene view on this chapter.
      flow::SceneCamera = {selectedBadge->x - 320, selectedBadge->y - 240};
      Clamp(flow::SceneCamera, sceneBounds);
      break;
    }
    PlaySystem(1);
    break;
  }
}

void FlowChart::UpdateSceneView() {
  EdgeScroll(flow::SceneCamera, sceneBounds);
  const int32_t mx = MouseRecord.x, my = MouseRecord.y;
  const bool left = (MouseRecord.buttons & mousebits::PrimaryPressed) != 0 || (GamePad.held & kDecide) != 0;
  const bool right = (MouseRecord.buttons & mousebits::SecondaryPressed) != 0 || (GamePad.held & kCancel) != 0;
  if (left) {
    if (OverClose() && closeButton->id == 0) {
      BeginClose();
      PlaySystem(2);
    } else {
      dragMouse = {mx, my};
      speed = flow::SceneCamera;
      state = 5;
    }
    return;
  }
  if (right) {
    // Cancel goes back one view here, whereas in the chapter view it closes the screen.
    SwitchToChapters();
    PlaySystem(4);
    return;
  }
  if (MouseMoved == 0) return;
  if (OverClose() && hovered != closeButton) {
    if (selectedBadge != nullptr) selectedBadge->Unselect();
    selectedBadge = nullptr;
  }
  HoverClose();
  for (int32_t j = 0; j < flow::kScenes; ++j) {
    FlowChartSceneBadge* b = badges[j];
    if (b->kind == flow::kHidden || b == selectedBadge || !b->HitTest(mx, my)) continue;
    if (hovered != nullptr) hovered->StopBlink();
    hovered = nullptr;
    if (selectedBadge != nullptr) selectedBadge->Unselect();
    selectedBadge = b;
    b->Select();
    // The old popup fades out on its own while the new one fades in.
    ClosePopup();
    if (g_SystemBlock.FlowFlags[j][2] != 0) OpenPopup(b);
    const int32_t chapter = tables.sceneChapter[j];
    if (chapter >= 0) {
      // Keeps the chapter view centred on the scene's chapter for the way back.
      flow::ChapterCamera = {cards[chapter]->x - 320, cards[chapter]->y - 240};
      Clamp(flow::ChapterCamera, chapterBounds);
      SelectCard(chapter);
    }
    PlaySystem(1);
    break;
  }
}

void FlowChart::Update() {
  switch (state) {
    case 0:
      // One card stands for all: Show starts them together with the same frame count, hidden ones
      // included.
      if (cards[0]->stage == flow::kShown) state = 1;
      break;
    case 1:
      UpdateChapterView();
      break;
    case 2:
      if (badges[0]->stage == flow::kShown) state = 3;
      break;
    case 3:
      UpdateSceneView();
      break;
    case 4:
    case 5: {
      POINT& camera = state == 4 ? flow::ChapterCamera : flow::SceneCamera;
      if ((MouseRecord.buttons & mousebits::PrimaryHeld) != 0) {
        // The chart follows the pointer: with the camera at 500, a press at 300 and the pointer
        // now at 260, the camera goes to 540.
        camera = {speed.x + dragMouse.x - MouseRecord.x, speed.y + dragMouse.y - MouseRecord.y};
        Clamp(camera, state == 4 ? chapterBounds : sceneBounds);
      } else {
        // Clears the stored camera position, which EdgeScroll would otherwise add as a speed.
        speed = {0, 0};
        state = state == 4 ? 1 : 3;
      }
      break;
    }
    case 6:
      // 16 updates outlast the fades of the nodes (12), the frames (8) and the popup (8).
      if (++progress >= 16) Kill();
      break;
    default:
      break;
  }
}

void FlowChart::BeginClose() {
  // A second call must not restart the count or the fades.
  if (state == 6) return;
  for (FlowChartChapterCard* c : cards)
    if (c != nullptr) c->BeginClose();
  for (FlowChartSceneBadge* b : badges)
    if (b != nullptr) b->BeginClose();
  for (FlowChartChapterFrame* f : chapterFrames)
    if (f != nullptr) f->BeginClose();
  if (closeButton != nullptr) closeButton->BeginClose();
  if (titleBar != nullptr) titleBar->BeginClose();
  ClosePopup();
  // The objects may be gone before this screen is, so no pointers to them are kept while state 6
  // counts.
  closeButton = nullptr, titleBar = nullptr, hovered = nullptr;
  selectedCard = nullptr, selectedBadge = nullptr, selectedFrame = nullptr;
  progress = 0;
  state = 6;
  if (ActiveFlowChart == this) ActiveFlowChart = nullptr;
}

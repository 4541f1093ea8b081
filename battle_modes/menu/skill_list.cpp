// The skill list: the player mech's skill records, up to 16 rows at a time
// with a scroll bar when there are more; deciding one starts the skill
// demonstration of the battle menu.
#include <algorithm>

#include "battle/services.h"
#include "battle_modes/menu/menu.h"

namespace {

// Shows the player mech's skill records as a scrolling window and turns a decided row into
// BMenu.chosenSkill and a new BMenu.state. BMenu.skillListState drives it: BMENU_SkillList_Run
// picks one handler per call, opening builds the window and moves on to input, and the window is
// handed the same variable with 4 as its closed state. Row values are indices into the player's
// waza array, and BMenu.skillFirstRow keeps the scroll position between openings. Pad and mouse
// both decide through BMENU_SkillList_Decide, which goes by the highlight.
constexpr int32_t kCentreX = 132, kTargetLeft = 16, kTargetRight = 248, kTop = 0;
constexpr int kMaxVisible = 16;
constexpr int32_t kPriority = 10;
constexpr int32_t kFrameH = 30, kRowStep = 27;
constexpr int32_t kRowW = 184, kRowH = 24;
constexpr RECT kLineTile{248, 7, 260, 10};
constexpr RECT kEdgeTile{232, 0, 240, 12};

// The clamp keeps the index inside the roster table, so a negative playerMech reads row 0 instead
// of memory before the table.
const MekaData& Player() { return MekaDataRows[std::clamp(BMenu.playerMech, 0, kMekaRosterRows - 1)]; }

void PaintRow(TASK* window, int item) {
  ListWindow* w = BMENU_Win(window);
  TASK* pic = w != nullptr ? w->items[item].parts[0] : nullptr;
  DDSurface* s = pic != nullptr ? SPR_GetBitmapSurface(pic->disp->bitmap) : nullptr;
  if (s == nullptr) return;
  // The background goes down first: it wipes the previous name when a row is repainted with a new
  // value, and is all that shows when the value has no skill record.
  BMENU_Copy(s, 0, 0, BMENU_MenuSheet(), RECT{0, 112, kRowW, 136}, false);
  const int v = w->items[item].value;
  const MekaData& m = Player();
  if (m.waza == nullptr || v < 0 || v >= m.wazaCount) return;
  // One byte longer than the record's field, so a name that fills the field completely still ends
  // in a zero.
  char name[sizeof m.waza[v].name + 1] = {};
  std::copy(std::begin(m.waza[v].name), std::end(m.waza[v].name), name);
  const RECT saved = g_Display.clip;
  g_Display.clip = RECT{0, 0, kRowW, kRowH};
  FNT_Select(2, FNT_OUTLINE, 0);
  FNT_SetColours(DD_PackColor(192, 192, 255), DD_PackColor(192, 192, 255), DD_PackColor(80, 80, 160));
  FNT_DrawText(s, 28, 3, "%s", name);
  g_Display.clip = saved;
}

void FrameUp(int, TASK* window) { BMENU_List_ScrollUp(window); }
void FrameDown(int, TASK* window) { BMENU_List_ScrollDown(window); }

// Adds the top or bottom frame and returns its item index, or -1 when no item could be added. The
// frames take mouse clicks only when the list scrolls; a click then scrolls by the handler for
// that end.
int AddFrame(TASK* window, bool top, bool ranged) {
  const int i = BMENU_Item_Add(window, 0, 0);
  if (i < 0) return -1;
  if (top)
    BMENU_Item_Anchors(window, i, 0, AC_CLIENT_LEFT, 0, AC_CLIENT_TOP, 0, AC_CLIENT_RIGHT, kFrameH, AC_CLIENT_TOP);
  else
    BMENU_Item_Anchors(window, i, 0, AC_CLIENT_LEFT, -kFrameH, AC_CLIENT_BOTTOM, 0, AC_CLIENT_RIGHT, 0,
                       AC_CLIENT_BOTTOM);
  ListWindow* w = BMENU_Win(window);
  TASK* line1 = BMENU_LineStrip_Make(i, top ? -3 : -2, kLineTile, window, w->priority + 2);
  BMENU_Part_Anchor(line1, AC_LEFT, -12, AC_TOP, 0);
  TASK* icon = BMENU_Picture_Make(i, window, nullptr, w->priority);
  if (icon != nullptr) {
    icon->disp->bitmap = SPR_CreateBitmap(32, 24, 0);
    BMENU_Part_Anchor(icon, AC_CENTRE_X, -16, AC_TOP, 3);
  }
  TASK* line2 = BMENU_LineStrip_Make(i, top ? -2 : -3, kLineTile, window, w->priority + 2);
  BMENU_Part_Anchor(line2, AC_LEFT, -12, AC_BOTTOM, -3);
  BMENU_Item_AddPart(window, i, line1);
  BMENU_Item_AddPart(window, i, icon);
  BMENU_Item_AddPart(window, i, line2);
  if (ranged) {
    const int r = BMENU_Item_Range(window, i, 3);
    if (r >= 0)
      EVT_SetButtonHandlers(r, EVT_MOUSE_LEFT, top ? FrameUp : FrameDown, top ? FrameUp : FrameDown, nullptr, nullptr);
  }
  return i;
}

// Adds one row for skill index v with its picture's top at y0. The item begins 3 pixels higher and
// is 27 tall, the same as kRowStep, so neighbours touch without a gap: y0 = 30 covers 27 to 54,
// and y0 = 57 covers 54 to 81.
int AddRow(TASK* window, int32_t v, int32_t y0) {
  const int i = BMENU_Item_Add(window, 1, v);
  if (i < 0) return -1;
  BMENU_Item_Anchors(window, i, 4, AC_CLIENT_LEFT, y0 - 3, AC_ABSOLUTE, 188, AC_CLIENT_LEFT, y0 + 24, AC_ABSOLUTE);
  ListWindow* w = BMENU_Win(window);
  TASK* pic = BMENU_Picture_Make(i, window, nullptr, w->priority);
  if (pic != nullptr) {
    pic->disp->bitmap = SPR_CreateBitmap(kRowW, kRowH, 0);
    BMENU_Part_Anchor(pic, AC_LEFT, 0, AC_TOP, 3);
  }
  // The picture has to be the row's first part, because PaintRow looks for its surface in
  // parts[0]; PaintRow can therefore run only after this.
  BMENU_Item_AddPart(window, i, pic);
  const int r = BMENU_Item_Range(window, i, 4);
  if (r >= 0) EVT_SetButtonHandlers(r, EVT_MOUSE_LEFT, BMENU_SkillList_Decide, nullptr, nullptr, nullptr);
  PaintRow(window, i);
  return i;
}

TASK* Build() {
  const int count = std::max<int>(Player().wazaCount, 0);
  const int visible = std::min(kMaxVisible, count);
  if (visible <= 0) return nullptr;
  TASK* window = BMENU_Window_Make(kCentreX, kTop, kTargetLeft, kTargetRight, kPriority);
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr) return nullptr;
  w->visible = visible;
  w->total = count;
  w->self = &BMenu.skillList;
  w->listState = &BMenu.skillListState;
  w->closedState = 4;
  w->firstRowCounter = &BMenu.skillFirstRow;
  w->paintRow = PaintRow;
  w->closeToCentre = 1;
  w->itemMaxStep = kAnchorNone;
  const bool scrolls = count > visible;
  // f is a reference, so the clamp also corrects the stored scroll position, for instance when the
  // player's mech now has fewer skills. With 20 skills and 16 visible it lies in 0..4.
  int32_t& f = BMenu.skillFirstRow;
  f = std::clamp(f, 0, count - visible);
  // After the clamp the last visible index is below count, so this comes to visible. For 16 rows
  // the client bottom is 0 + 30 + 15 * 27 + 24 + 30 = 489.
  const int rows = (visible - 1) + (f + visible - 1 < count ? 1 : 0);
  w->client[3] = kTop + kFrameH + (rows - 1) * kRowStep + kRowH + kFrameH;

  w->topFrame = AddFrame(window, true, scrolls);
  int32_t y0 = kTop + kFrameH;
  for (int k = 0; k < rows; ++k, y0 += kRowStep) {
    const int i = AddRow(window, f + k, y0);
    if (k == 0) w->firstRow = i;
    w->lastRow = i;
  }
  if (scrolls) {
    // One extra row sits below the visible ones for scrolling. At the end of the list its value
    // equals count, which PaintRow accepts by drawing the background alone.
    w->spareRow = AddRow(window, f + rows, y0);
    if (w->spareRow >= 0 && w->items[w->spareRow].range >= 0) EVT_SetFlag(w->items[w->spareRow].range, 1);
  }
  w->bottomFrame = AddFrame(window, false, scrolls);

  if (scrolls) {
    // The track is the client height less both 30-pixel frames, and the thumb takes the visible
    // share of it: a track of 429 with 16 of 20 rows gives 16 * 429 / 20 = 343.
    const int32_t track = w->client[3] - w->client[1] - 60;
    ScrollBarSpec bar{-18, AC_CLIENT_RIGHT, 30, AC_CLIENT_TOP, w->client[2] - 18, track, visible * track / count, -1,
                      {{264, 24, 280, 32}, {264, 32, 280, 40}, {264, 40, 280, 48}},
                      {{280, 24, 296, 32}, {280, 32, 296, 40}, {280, 40, 296, 48}}};
    w->scrollBar = BMENU_ScrollBar_Build(bar, w->priority + 1, window);
    BMENU_Thumb_FromRow(window, f);
  }
  // The highlight starts on the middle row.
  w->highlight = BMENU_Cursor_Make(w->firstRow + (w->lastRow - w->firstRow) / 2, 4, 6, window, w->priority);
  w->leftStrip = BMENU_EdgeStrip_Make(0, 2, kEdgeTile, window, w->priority + 1);
  BMENU_Part_Anchor(w->leftStrip, AC_CLIENT_LEFT, -8, AC_CLIENT_TOP, -12);
  w->rightStrip = BMENU_EdgeStrip_Make(1, 2, kEdgeTile, window, w->priority + 1);
  BMENU_Part_Anchor(w->rightStrip, AC_CLIENT_RIGHT, 0, AC_CLIENT_TOP, -12);
  // An arrow is on only while skills remain beyond that end: above when the first row is not skill
  // 0, below when the last row is not skill count - 1.
  BMENU_Arrow_Set(window, 0, w->items[w->firstRow].value > 0);
  BMENU_Arrow_Set(window, 1, w->items[w->lastRow].value < count - 1);
  BMENU_Window_Steps(window, true);
  return window;
}

int StateOpen() {
  BMenu.skillList = Build();
  SE_Play(kSeOpen, 0);
  BMenu.skillListState = 2;
  return 0;
}

// Handles at most one input per call, in the order tested, and returns 1 when it used one. Up and
// Down move the highlight first and scroll the list only when the cursor call returns nonzero.
int StateInput() {
  TASK* window = BMenu.skillList;
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr) return 0;
  if (BMENU_PadRepeat(padbits::Up)) {
    if (BMENU_Cursor_Up(window, 1) != 0) BMENU_List_ScrollUp(window);
    return 1;
  }
  if (BMENU_PadRepeat(padbits::Down)) {
    if (BMENU_Cursor_Down(window, 1) != 0) BMENU_List_ScrollDown(window);
    return 1;
  }
  if (BMENU_PadRepeat(padbits::Left)) {
    // Left and Right page through a list that has a scroll bar; a list that fits has no pages, so
    // they jump to its first or last row.
    if (w->scrollBar != nullptr)
      BMENU_List_PageThumb(window, -1);
    else
      BMENU_Highlight_SetTarget(window, w->firstRow);
    SE_Play(kSeMove, 0);
    return 1;
  }
  if (BMENU_PadRepeat(padbits::Right)) {
    if (w->scrollBar != nullptr)
      BMENU_List_PageThumb(window, 1);
    else
      BMENU_Highlight_SetTarget(window, w->lastRow);
    SE_Play(kSeMove, 0);
    return 1;
  }
  if (BMENU_Button(1) || BMENU_Button(3)) {
    SE_Play(kSeCancel, 0);
    BMenu.state = 13;
    return 1;
  }
  if (GamePad.pressed & padbits::Z) {
    // The decide is used up here, so the demonstration does not fire on it.
    GamePad.pressed = static_cast<uint16_t>(GamePad.pressed & ~padbits::Z);
    BMENU_SkillList_Decide(-1, window);
    return 1;
  }
  return 0;
}

// Back at state 0 no handler runs until the list is opened again through state 1; the TASK_KILL is
// passed up through BMENU_SkillList_Run.
int StateClosed() {
  BMenu.skillListState = 0;
  return TASK_KILL;
}

using StateFn = int (*)();
// Indexed by skillListState; states 0 and 3 have no handler, so BMENU_SkillList_Run returns 0 for
// them without touching the window.
constexpr StateFn kStates[5] = {nullptr, StateOpen, StateInput, nullptr, StateClosed};

}  // namespace

int BMENU_SkillList_Run() {
  const int s = BMenu.skillListState;
  if (s < 0 || s > 4 || kStates[s] == nullptr) return 0;
  return kStates[s]();
}

// The range argument is ignored: a click and the pad's -1 both take the row the highlight is
// heading for. Frames are items too, so they are ruled out before the value is used as a skill
// index.
void BMENU_SkillList_Decide(int, TASK* window) {
  ListWindow* w = BMENU_Win(window);
  const int h = BMENU_Highlight_Target(window);
  if (w == nullptr || h < 0 || h == w->topFrame || h == w->bottomFrame) return;
  BMenu.chosenSkill = w->items[h].value;
  BMenu.state = 14;
}

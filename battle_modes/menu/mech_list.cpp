// The mech list: a list window of 7 rows over roster rows 0..74 (portrait
// with name plate and the pilot's face), and its description view with the
// description panel.
#include <algorithm>
#include <cstdio>

#include "battle/services.h"
#include "battle_modes/menu/menu.h"
#include "battle_modes/menu/menu_text.h"

namespace {

// Runs the mech list as a small state machine. BMENU_MechList_Run calls the handler of
// BMenu.mechListState: StateOpen loads the sheets and builds the window, StateBrowse moves the
// highlight, StateView waits while the description panel is up, and StateReleased frees the
// sheets. Deciding on a known row stores it in BMenu.playerMech, then OpenView stretches that row
// over the window and makes the panel; CloseView eases the saved layout back. Row bitmaps are
// painted when a row gets a value, and the draw callbacks later blit them clipped to the window.
// The sheets must therefore be loaded before Build, which paints rows at once.
constexpr int32_t kCentreX = 132, kTargetLeft = 16, kTargetRight = 248, kTop = 0;
constexpr int kVisible = 7, kTotal = kMechDbRows;
constexpr int32_t kPriority = 10;
constexpr int32_t kFrameH = 32, kRowStep = 60;
constexpr int32_t kRowW = 184, kRowH = 56;
// The panel covers the opened row exactly: OpenView stretches that row to y 16..464, which is 448
// high, and widens the window to x 16..300, which is 284 wide.
constexpr int32_t kPanelW = 284, kPanelH = 448;
constexpr RECT kLineTile{248, 0, 260, 4};
constexpr RECT kEdgeTile{232, 0, 240, 12};
constexpr RECT kUnknownPlate{252, 168, 336, 176};

const char* const kPortraitFile = "Bmp\\BatParts\\MekaPnl.grp";
const char* const kPilotFile = "Bmp\\BatParts\\PilotPnl.grp";

const MechDbRow& Db(int v) { return PilotSkills[0].mechDb[v]; }
// The range test comes first so that Db is not indexed beyond the roster. With the list scrolled
// to its end the spare row holds value 75, one past the last row, and counts as unknown.
bool Known(int v) { return v >= 0 && v < kTotal && Db(v).known != 0; }
// The low byte is read as signed, so 0xFF gives -1; PaintPilot takes a negative face as no
// portrait.
int FaceOf(int v) { return static_cast<int8_t>(MekaRoster[v].face & 0xFF); }

// Returns the bitmap id, or a negative value after reporting the failure to the log and to the
// player. An empty path is treated as a failed load.
int32_t LoadSheet(const char* name) {
  const char* path = SYS_MakePath("%s", name);
  const int32_t id = path[0] ? SPR_LoadBitmap(path, 0) : -1;
  if (id < 0) {
    SYS_DebugPrint("BMENU: %s cannot be loaded", name);
    SYS_Notice("BMENU: %s cannot be loaded", name);
  }
  return id;
}

void Colours(uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2, uint8_t r3, uint8_t g3,
             uint8_t b3) {
  FNT_SetColours(DD_PackColor(r1, g1, b1), DD_PackColor(r2, g2, b2), DD_PackColor(r3, g3, b3));
}

// Part slots follow the order of the BMENU_Item_AddPart calls in AddRow: 0 the line, 1 the
// portrait, 2 the pilot. PaintRow depends on that order.
TASK* PartOf(TASK* window, int item, int n) {
  ListWindow* w = BMENU_Win(window);
  return w != nullptr ? w->items[item].parts[n] : nullptr;
}

// Row painting ---------------------------------------------------------------------------

void PaintPortrait(TASK* picture, int v) {
  if (picture == nullptr || picture->disp == nullptr || !Known(v)) return;
  DDSurface* s = SPR_GetBitmapSurface(picture->disp->bitmap);
  DDSurface* parts = BMENU_PartsSheet();
  if (s == nullptr) return;
  // This unkeyed copy covers the full 184 by 56 bitmap, so nothing of the previous row's picture
  // survives when the window scrolls and the bitmap is reused.
  BMENU_Copy(s, 0, 0, BMENU_MenuSheet(), RECT{0, 0, kRowW, kRowH}, false);
  // Portraits are 48-px cells, ten to a row of the sheet: row 23 reads from x 144, y 96.
  BMENU_Copy(s, 0, 4, SPR_GetBitmapSurface(BMenu.portraitSheet), RECT{v % 10 * 48, v / 10 * 48, v % 10 * 48 + 48, v / 10 * 48 + 48},
             true);
  // Text is drawn into the row bitmap, so the display clip is set to that bitmap's size for the
  // time being and must be put back before returning.
  const RECT saved = g_Display.clip;
  g_Display.clip = RECT{0, 0, kRowW, kRowH};
  FNT_Select(2, FNT_OUTLINE, 0);
  if (Db(v).named) {
    const int32_t px = v / 24 * 84, py = v % 24 * 8 + 144;
    BMENU_Copy(s, 54, 3, parts, RECT{px, py, px + 84, py + 8}, true);
    Colours(0, 0, 0, 0, 42, 83, 192, 192, 192);
    FNT_DrawText(s, 54, 16, "%s", MekaRoster[v].name);
  } else {
    BMENU_Copy(s, 54, 3, parts, kUnknownPlate, true);
    Colours(0, 0, 0, 32, 84, 160, 180, 180, 180);
    FNT_DrawString(s, 54, 16, kTextUnknownName);
  }
  g_Display.clip = saved;
}

void PaintPilot(TASK* picture, int v) {
  if (picture == nullptr || picture->disp == nullptr) return;
  DDSurface* s = SPR_GetBitmapSurface(picture->disp->bitmap);
  if (s == nullptr) return;
  const int face = FaceOf(v);
  // A row without a face, or one not yet known, is filled with 0 so that the previous row's pilot
  // does not stay in the reused bitmap.
  if (face < 0 || !Known(v)) {
    DD_FillRect(s, nullptr, 0);
    return;
  }
  BMENU_Copy(s, 0, 0, BMENU_MenuSheet(), RECT{0, 56, kRowW, 112}, false);
  // Faces are 48-px cells, six to a row: face 8 reads from x 96, y 48. A mech whose details are
  // not yet recorded gets one fixed cell instead of its pilot's.
  const RECT cell = Db(v).detailed ? RECT{face % 6 * 48, face / 6 * 48, face % 6 * 48 + 48, face / 6 * 48 + 48}
                                   : RECT{48, 144, 96, 192};
  // 136 + 48 = 184, so the face sits flush with the right edge of the row bitmap.
  BMENU_Copy(s, 136, 4, SPR_GetBitmapSurface(BMenu.pilotSheet), cell, true);
}

// Stored in the window as its painter, so the kit's scrolling code can redraw a row after changing
// its value. The value must be set before the call.
void PaintRow(TASK* window, int item) {
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr) return;
  const int v = w->items[item].value;
  PaintPortrait(PartOf(window, item, 1), v);
  PaintPilot(PartOf(window, item, 2), v);
}

// The portrait picture: glow and portrait of a known row, the unknown plate
// otherwise, clipped to the rows.
void DrawRow(int32_t object) {
  const SpriteObject* o = SPR_GetObject(object);
  TASK* t = o != nullptr ? TASK_Get(o->owner) : nullptr;
  ListPart* p = BMENU_Part(t);
  ListWindow* w = p != nullptr ? BMENU_Win(p->window) : nullptr;
  if (w == nullptr || p->item < 0) return;
  ListClip clip(w->rowsRect);
  if (clip.empty()) return;
  DDSurface* dst = SPR_GetRenderTarget();
  if (Known(w->items[p->item].value)) {
    // The glow is added first, 4 px down where the 48-px portrait lies, and the keyed row bitmap
    // then goes over it.
    DD_BltAddLevel(dst, p->x, p->y + 4, SPR_GetBitmapSurface(p->bitmap2), nullptr, 24, 0, 1);
    DD_Blt(dst, p->x, p->y, SPR_GetBitmapSurface(t->disp->bitmap), nullptr, 1);
  } else if (DDSurface* parts = BMENU_PartsSheet()) {
    // The plate is 8 px high in a 56-px row, so 24 px down centres it vertically; x starts at half
    // the row's 184 px.
    DD_Blt(dst, p->x + 92, p->y + 24, parts, &kUnknownPlate, 1);
  }
}

void DrawBackdrop(int32_t object) {
  const SpriteObject* o = SPR_GetObject(object);
  TASK* t = o != nullptr ? TASK_Get(o->owner) : nullptr;
  ListPart* p = BMENU_Part(t);
  ListWindow* w = p != nullptr ? BMENU_Win(p->window) : nullptr;
  if (w == nullptr || p->item < 0) return;
  const ListItem& it = w->items[p->item];
  // Horizontally the backdrop follows the moving client edges, vertically its own evaluated
  // anchors, which is why its item has clip kind 2 and does not use the window or rows rectangle.
  ListClip clip(w->client[0], it.anchors[EDGE_TOP].value, w->client[2], it.anchors[EDGE_BOTTOM].value);
  if (clip.empty()) return;
  DD_Blt(SPR_GetRenderTarget(), p->x, p->y, SPR_GetBitmapSurface(t->disp->bitmap), nullptr, 1);
}

// The backdrop is the item that clips itself.
int BackdropItem(const ListWindow* w) {
  for (int i = 0; i < kListItems; ++i)
    if (w->items[i].inUse && w->items[i].clipKind == 2) return i;
  return -1;
}

// Frames scroll on a left press (and its repeat).
void FrameUp(int, TASK* window) { BMENU_MechList_ScrollUp(window); }
void FrameDown(int, TASK* window) { BMENU_MechList_ScrollDown(window); }

// Adds the top or bottom frame, anchored to the matching client edge, and returns its item index
// or -1 when no slot is free. Its 32 px are a 4-px line, a 24-px icon and another 4-px line.
int AddFrame(TASK* window, bool top) {
  const int i = BMENU_Item_Add(window, 0, 0);
  if (i < 0) return -1;
  if (top)
    BMENU_Item_Anchors(window, i, 0, AC_CLIENT_LEFT, 0, AC_CLIENT_TOP, 0, AC_CLIENT_RIGHT, kFrameH, AC_CLIENT_TOP);
  else
    BMENU_Item_Anchors(window, i, 0, AC_CLIENT_LEFT, -kFrameH, AC_CLIENT_BOTTOM, 0, AC_CLIENT_RIGHT, 0,
                       AC_CLIENT_BOTTOM);
  ListWindow* w = BMENU_Win(window);
  TASK* line1 = BMENU_LineStrip_Make(i, 1, kLineTile, window, w->priority + 2);
  BMENU_Part_Anchor(line1, AC_LEFT, -12, AC_TOP, 0);
  BMENU_Item_AddPart(window, i, line1);
  TASK* icon = BMENU_Picture_Make(i, window, nullptr, w->priority);
  if (icon != nullptr) {
    icon->disp->bitmap = SPR_CreateBitmap(32, 24, 0);
    BMENU_Part_Anchor(icon, AC_CENTRE_X, -16, AC_TOP, 4);
  }
  BMENU_Item_AddPart(window, i, icon);
  TASK* line2 = BMENU_LineStrip_Make(i, 1, kLineTile, window, w->priority + 2);
  BMENU_Part_Anchor(line2, AC_LEFT, -12, AC_BOTTOM, -4);
  BMENU_Item_AddPart(window, i, line2);
  const int r = BMENU_Item_Range(window, i, 3);
  if (r >= 0) EVT_SetButtonHandlers(r, EVT_MOUSE_LEFT, top ? FrameUp : FrameDown, top ? FrameUp : FrameDown, nullptr, nullptr);
  return i;
}

// Adds one row whose panel starts at y0, with its line in the 4 px above, and paints it straight
// away. For y0 = 32 the item spans 28..88; the portrait hangs 4 px below its top and the pilot 56
// px above its bottom, so both land at y 32. Returns -1 when no slot is free.
int AddRow(TASK* window, int32_t v, int32_t y0) {
  const int i = BMENU_Item_Add(window, 1, v);
  if (i < 0) return -1;
  BMENU_Item_Anchors(window, i, 0, AC_CLIENT_LEFT, y0 - 4, AC_ABSOLUTE, 0, AC_CLIENT_RIGHT, y0 + 56, AC_ABSOLUTE);
  ListWindow* w = BMENU_Win(window);
  TASK* line = BMENU_LineStrip_Make(i, 1, kLineTile, window, w->priority + 2);
  BMENU_Part_Anchor(line, AC_LEFT, -12, AC_TOP, 0);
  BMENU_Item_AddPart(window, i, line);
  TASK* portrait = BMENU_Picture_Make(i, window, DrawRow, w->priority);
  if (portrait != nullptr) {
    portrait->disp->bitmap = SPR_CreateBitmap(kRowW, kRowH, 0);
    ListPart* p = BMENU_Part(portrait);
    // The glow tile goes into a second bitmap belonging to the part, which is released together
    // with it.
    p->bitmap2 = SPR_CreateBitmap(48, 48, 0);
    BMENU_Copy(SPR_GetBitmapSurface(p->bitmap2), 0, 0, BMENU_MenuSheet(), RECT{184, 0, 232, 48}, false);
    BMENU_Part_Anchor(portrait, AC_LEFT, 0, AC_TOP, 4);
  }
  BMENU_Item_AddPart(window, i, portrait);
  TASK* pilot = BMENU_Picture_Make(i, window, nullptr, w->priority);
  if (pilot != nullptr) {
    pilot->disp->bitmap = SPR_CreateBitmap(kRowW, kRowH, 0);
    BMENU_Part_Anchor(pilot, AC_RIGHT, -kRowW, AC_BOTTOM, -kRowH);
  }
  BMENU_Item_AddPart(window, i, pilot);
  const int r = BMENU_Item_Range(window, i, 4);
  // Only the press handler is set, so holding the button on a row does not repeat the decision as
  // it does on the frames.
  if (r >= 0) EVT_SetButtonHandlers(r, EVT_MOUSE_LEFT, BMENU_MechList_Decide, nullptr, nullptr, nullptr);
  PaintRow(window, i);
  return i;
}

// Builds the window with its items and parts. The order of the item calls matters: items are
// linked in the order they are added, and OpenView and CloseView walk that chain from the top
// frame. Returns null when no window task is free.
TASK* Build(int side) {
  TASK* window = BMENU_Window_Make(kCentreX, kTop, kTargetLeft, kTargetRight, kPriority);
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr) return nullptr;
  w->side = static_cast<uint8_t>(side);
  w->visible = kVisible;
  w->total = kTotal;
  // These fields let the shared kit act for this list: on closing, the window clears
  // BMenu.mechList and sets mechListState to 5, which makes Run call StateReleased.
  w->self = &BMenu.mechList;
  w->listState = &BMenu.mechListState;
  w->closedState = 5;
  w->firstRowCounter = &BMenu.mechFirstRow;
  w->paintRow = PaintRow;
  // The first row is remembered between openings, so it is limited to 0..68; at 68 the seven rows
  // show 68..74.
  BMenu.mechFirstRow = std::clamp(BMenu.mechFirstRow, 0, kTotal - kVisible);
  // Rows: a 4-px line over a 56-px panel, 60 px apart, below a 32-px frame.
  w->client[3] = kTop + kFrameH + (kVisible - 1) * kRowStep + kRowH + kFrameH;

  // The client bottom is now 480 (32 + 6 * 60 + 56 + 32). It has to be set before the items are
  // added, because the bottom frame and the backdrop are anchored to it.
  w->topFrame = AddFrame(window, true);
  int32_t y0 = kTop + kFrameH;
  for (int k = 0; k < kVisible; ++k, y0 += kRowStep) {
    const int i = AddRow(window, BMenu.mechFirstRow + k, y0);
    if (k == 0) w->firstRow = i;
    w->lastRow = i;
  }
  // An eighth row waits below the last visible one, behind the bottom frame, so that a row is
  // ready to slide in while scrolling.
  w->spareRow = AddRow(window, BMenu.mechFirstRow + kVisible, y0);
  // The spare row's range gets the flag that OpenView puts on the other ranges while the view is
  // up; CloseView leaves this one set.
  if (w->spareRow >= 0 && w->items[w->spareRow].range >= 0) EVT_SetFlag(w->items[w->spareRow].range, 1);
  w->bottomFrame = AddFrame(window, false);

  const int backdrop = BMENU_Item_Add(window, 2, 0);
  // Absolute x 16..300 gives the backdrop its final panel width from the start; as the window
  // widens, the clip in DrawBackdrop uncovers more of it.
  BMENU_Item_Anchors(window, backdrop, 16, AC_ABSOLUTE, 0, AC_CLIENT_TOP, 300, AC_ABSOLUTE, 0, AC_CLIENT_BOTTOM);
  TASK* back = BMENU_Picture_Make(backdrop, window, DrawBackdrop, 16);
  if (back != nullptr) {
    const int32_t h = w->client[3] - w->client[1];
    back->disp->bitmap = SPR_CreateBitmap(kPanelW, h, 0);
    DRAW_Scanlines(back->disp->bitmap, 0, 0, kPanelW, h);
  }
  BMENU_Item_AddPart(window, backdrop, back);
  BMenu.mechBackdrop = back;

  w->leftStrip = BMENU_EdgeStrip_Make(0, 2, kEdgeTile, window, w->priority + 1);
  BMENU_Part_Anchor(w->leftStrip, AC_CLIENT_LEFT, -8, AC_CLIENT_TOP, -12);
  w->rightStrip = BMENU_EdgeStrip_Make(1, 2, kEdgeTile, window, w->priority + 1);
  BMENU_Part_Anchor(w->rightStrip, AC_CLIENT_RIGHT, 0, AC_CLIENT_TOP, -12);

  // With the client top at 0 the track is 480 - 48 = 432 px, and the thumb gets the visible share
  // of it: 7 * 432 / 75 = 40 px.
  const int32_t track = w->client[3] - w->client[1] - 48;
  ScrollBarSpec bar{12, AC_CLIENT_RIGHT, 24, AC_CLIENT_TOP, 0, track, kVisible * track / kTotal, 0,
                    {{264, 0, 280, 8}, {264, 8, 280, 16}, {264, 16, 280, 24}},
                    {{280, 0, 296, 8}, {280, 8, 296, 16}, {280, 16, 296, 24}}};
  w->scrollBar = BMENU_ScrollBar_Build(bar, w->priority, window);
  // The thumb can be placed only once the bar exists, and it must match the remembered first row
  // or the first drag would jump.
  BMENU_Thumb_FromRow(window, BMenu.mechFirstRow);
  w->highlight = BMENU_Cursor_Make(w->firstRow, 12, 4, window, w->priority);
  BMENU_Arrow_Set(window, 0, w->items[w->firstRow].value > 0);
  BMENU_Arrow_Set(window, 1, w->items[w->lastRow].value < kTotal - 1);
  // Comes last because it starts the opening step, which works on the finished layout.
  BMENU_Window_Steps(window, true);
  return window;
}

// List states ---------------------------------------------------------------------------

int StateOpen(int side) {
  BMENU_LoadListGraphics();
  BMenuRoad.mechListCancelled = 0;
  BMenu.mechList = Build(side);
  SE_Play(kSeOpen, 0);
  BMenu.mechListState = 2;
  return 0;
}

// Handles one input per call: each direction returns before the next is tested, so Up wins over
// Down. Returns 1 only when the list was cancelled.
int StateBrowse(int) {
  TASK* window = BMenu.mechList;
  if (BMENU_Win(window) == nullptr) return 0;
  if (BMENU_PadRepeat(padbits::Up)) {
    // A nonzero result from the cursor means it could not move within the visible rows, so the
    // list itself scrolls by one.
    if (BMENU_Cursor_Up(window, 1) != 0) BMENU_MechList_ScrollUp(window);
    return 0;
  }
  if (BMENU_PadRepeat(padbits::Down)) {
    if (BMENU_Cursor_Down(window, 1) != 0) BMENU_MechList_ScrollDown(window);
    return 0;
  }
  ListWindow* w = BMENU_Win(window);
  if (BMENU_PadRepeat(padbits::Left)) {
    // When the thumb is already at its end there is no page left to turn, and the highlight jumps
    // to the first visible row instead; Right does the same with the last.
    if (!BMENU_List_PageThumb(window, -1)) BMENU_Highlight_SetTarget(window, w->firstRow);
    SE_Play(kSeMove, 0);
    return 0;
  }
  if (BMENU_PadRepeat(padbits::Right)) {
    if (!BMENU_List_PageThumb(window, 1)) BMENU_Highlight_SetTarget(window, w->lastRow);
    SE_Play(kSeMove, 0);
    return 0;
  }
  if (BMENU_Button(1) || BMENU_Button(3)) {
    SE_Play(kSeCancel, 0);
    BMENU_MechList_Cancel();
    return 1;
  }
  // Decide ignores its range argument and works from the highlight, so -1 serves for a key press.
  if (GamePad.pressed & padbits::Z) BMENU_MechList_Decide(-1, window);
  return 0;
}

int StateView(int) {
  // In the battle menu the view's decide goes on to the mech's skills; the
  // mech database of the adventure side returns to browsing.
  if (GameMode == GM_BATTLE_MENU && BMENU_Button(0)) {
    BMenu.state = 12;
    return 0;
  }
  if (BMENU_Button(0) || BMENU_Button(1)) BMENU_MechList_Return();
  return 0;
}

int StateReleased(int) {
  BMenu.mechBackdrop = nullptr;  // it went with the window
  BMENU_FreeListGraphics();
  BMenu.mechListState = 0;
  return 1;
}

using StateFn = int (*)(int);
// Indexed by mechListState. 0 (no list) and 4 (window closing) have no handler, so Run does
// nothing in them; the window itself moves 4 on to 5 when it has closed.
constexpr StateFn kStates[6] = {nullptr, StateOpen, StateBrowse, StateView, nullptr, StateReleased};

// The panel ---------------------------------------------------------------------------------

int32_t PanelRun(TASK* t, int) {
  auto* d = static_cast<PanelData*>(t->data);
  if (d->drawMode == 1) {
    d->alpha += 2;
    if (d->alpha > 31) d->drawMode = 0;
  }
  return t->next;
}

// Clips the panel to the client's left and right edges, so it is revealed as the window widens and
// covered again as it narrows. The task type is checked before its data is read as PanelData. Mode
// 2 draws nothing.
void PanelDraw(int32_t object) {
  const SpriteObject* o = SPR_GetObject(object);
  TASK* t = o != nullptr ? TASK_Get(o->owner) : nullptr;
  if (t == nullptr || t->type != TT_MENU_MEKA_DATA) return;
  const auto* d = static_cast<const PanelData*>(t->data);
  const ListWindow* w = BMENU_Win(TASK_Get(t->work[0]));
  if (d->drawMode == 2 || w == nullptr) return;
  ListClip clip(w->client[0], 0, w->client[2], 480);
  if (clip.empty()) return;
  DDSurface* src = SPR_GetBitmapSurface(t->disp->bitmap);
  if (d->drawMode == 1)
    DD_BltAlpha(SPR_GetRenderTarget(), d->x, d->y, src, nullptr, d->alpha, 0, 1);
  else
    DD_Blt(SPR_GetRenderTarget(), d->x, d->y, src, nullptr, 1);
}

void Line(DDSurface* s, int32_t x1, int32_t x2, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
  DRAW_HLine(s, x1, x2, y, DD_PackColor(r, g, b));
}

}  // namespace

// Graphics ---------------------------------------------------------------------------------

void BMENU_LoadListGraphics() {
  if (++BMenu.listGraphics != 1) return;
  BMenu.portraitSheet = LoadSheet(kPortraitFile);
  BMenu.pilotSheet = LoadSheet(kPilotFile);
}

// Releases the sheets when the last user leaves. The ids go back to -1, so a further call with the
// count at 0 finds nothing to release.
void BMENU_FreeListGraphics() {
  if (BMenu.listGraphics > 0) --BMenu.listGraphics;
  if (BMenu.listGraphics >= 1) return;
  if (BMenu.portraitSheet >= 0) SPR_ReleaseBitmap(&BMenu.portraitSheet);
  if (BMenu.pilotSheet >= 0) SPR_ReleaseBitmap(&BMenu.pilotSheet);
  BMenu.portraitSheet = BMenu.pilotSheet = -1;
}

// The list ----------------------------------------------------------------------------------

int BMENU_MechList_Run(int side) {
  const int s = BMenu.mechListState;
  if (s < 0 || s > 5 || kStates[s] == nullptr) return side;
  return kStates[s](side);
}

// Serves both the mouse handler of the rows and the Z key. Frames and unknown rows are refused
// without a sound.
void BMENU_MechList_Decide(int, TASK* window) {
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr) return;
  const int h = BMENU_Highlight_Target(window);
  if (h < 0 || h == w->topFrame || h == w->bottomFrame || !Known(w->items[h].value)) return;
  // Must be stored before OpenView, which builds the panel from BMenu.playerMech.
  BMenu.playerMech = w->items[h].value;
  BMENU_MechList_OpenView(window);
  BMenu.skillFirstRow = 0;
}

// Starts the window's closing step and parks the list in state 4. The window still needs its parts
// while it closes, so the sheets are freed later, in StateReleased.
int BMENU_MechList_Cancel() {
  BMenu.playerMech = 0;
  BMenu.opponentMech = 14;
  if (BMENU_Win(BMenu.mechList) != nullptr) TASK_Func_Change(BMenu.mechList, 0, 2);
  BMenu.mechListState = 4;
  BMenuRoad.mechListCancelled = 1;
  return 0;
}

// Stretches the highlighted row to y 16..464 and pushes the other items away by the same
// distances, so neighbours stay flush. With the highlight at 148..208, the row above moves up 132
// and ends at 16, while the one below moves down 256 and starts at 464. CloseView undoes this from
// the saved anchors and the target stack.
void BMENU_MechList_OpenView(TASK* window) {
  ListWindow* w = BMENU_Win(window);
  const int h = BMENU_Highlight_Target(window);
  if (w == nullptr || h < 0) return;
  SE_Play(kSeOpen, 0);
  const int backdrop = BackdropItem(w);
  const int32_t hTop = w->items[h].rect[EDGE_TOP], hBottom = w->items[h].rect[EDGE_BOTTOM];
  for (int i = w->topFrame; i >= 0; i = w->items[i].next) {
    ListItem& it = w->items[i];
    // The backdrop's edges follow the client top and bottom, which the view does not change, so it
    // stays in place.
    if (!it.inUse || i == backdrop) continue;
    if (it.range >= 0) EVT_SetFlag(it.range, 1);
    // Saved before the anchors are overwritten below; CloseView has no other record of where the
    // items stood.
    it.saved[EDGE_TOP] = it.anchors[EDGE_TOP];
    it.saved[EDGE_BOTTOM] = it.anchors[EDGE_BOTTOM];
    int32_t top, bottom;
    if (i == h) {
      top = 16, bottom = 464;
    } else if (it.rect[EDGE_TOP] >= hTop) {
      top = it.rect[EDGE_TOP] + 464 - hBottom, bottom = it.rect[EDGE_BOTTOM] + 464 - hBottom;
    } else {
      top = it.rect[EDGE_TOP] - (hTop - 16), bottom = it.rect[EDGE_BOTTOM] - (hTop - 16);
    }
    BMENU_Anchor_Set(&it.anchors[EDGE_TOP], AC_ABSOLUTE, top, kAnchorNone, ListEasing.resize);
    BMENU_Anchor_Set(&it.anchors[EDGE_BOTTOM], AC_ABSOLUTE, bottom, kAnchorNone, ListEasing.resize);
  }
  if (w->depth < kListStack) {
    w->stack[w->depth][0] = w->targetLeft;
    w->stack[w->depth][1] = w->targetRight;
    ++w->depth;
  }
  w->targetRight = 300;
  if (ListPart* bar = BMENU_Part(w->scrollBar)) {
    // Pulls the bar 32 px inward, from 12 px right of the client edge to 20 px left of it.
    // CloseView adds the same 32 back, so the two calls must stay paired.
    bar->ax.offset -= 32;
    if (bar->range >= 0) EVT_SetFlag(bar->range, 1);
  }
  BMenu.panel = BMENU_Panel_Make(window, BMenu.playerMech, 16, 16, w->priority + 5);
  TASK_Func_Change(window, 0, 1);
  // Clears the recorded buttons so that the click that opened the view is not read again by
  // StateView.
  MouseRecord.buttons = 0;
  BMenu.mechListState = 3;
}

// Puts items, window edges and bar back as OpenView found them, so it may run only after OpenView.
// It does not change mechListState; BMENU_MechList_Return does that.
void BMENU_MechList_CloseView(TASK* window) {
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr) return;
  SE_Play(kSeCancel, 0);
  const int backdrop = BackdropItem(w);
  for (int i = w->topFrame; i >= 0; i = w->items[i].next) {
    ListItem& it = w->items[i];
    if (!it.inUse || i == backdrop) continue;
    if (it.range >= 0 && i != w->spareRow) EVT_SetFlag(it.range, 0);
    for (int e : {EDGE_TOP, EDGE_BOTTOM}) {
      // The saved coordinate is restored as an absolute anchor, also for the frames, which were
      // tied to the client before. That gives the same place because the client top and bottom do
      // not move. The evaluation then refreshes the anchor's stored value.
      BMENU_Anchor_Set(&it.anchors[e], AC_ABSOLUTE, it.saved[e].value, kAnchorNone, ListEasing.resize);
      BMENU_Anchor_Eval(&it.anchors[e], window, i);
    }
  }
  if (w->depth > 0) {
    --w->depth;
    w->targetLeft = w->stack[w->depth][0];
    w->targetRight = w->stack[w->depth][1];
  }
  if (ListPart* bar = BMENU_Part(w->scrollBar)) {
    bar->ax.offset += 32;
    if (bar->range >= 0) EVT_SetFlag(bar->range, 0);
  }
  BMENU_Panel_Close();
  // Step 0 is the opening step, run again here to ease the window back to the targets just taken
  // from the stack.
  TASK_Func_Change(window, 0, 0);
}

void BMENU_MechList_Return() {
  BMENU_MechList_CloseView(BMenu.mechList);
  BMenu.mechListState = 2;
}

// The painter and the first-row counter come from the window, where Build stored them, so these
// calls need nothing but the task.
void BMENU_MechList_ScrollDown(TASK* window) { BMENU_List_ScrollDown(window); }
void BMENU_MechList_ScrollUp(TASK* window) { BMENU_List_ScrollUp(window); }
void BMENU_MechList_FromThumb(TASK* window) { BMENU_List_FromThumb(window); }

// The description panel ------------------------------------------------------------------------

void BMENU_Panel_Paint(DDSurface* s, int32_t bitmap, int v) {
  if (s == nullptr || v < 0 || v >= kTotal) return;
  const RECT saved = g_Display.clip;
  g_Display.clip = RECT{0, 0, kPanelW, kPanelH};
  CPU_Meka_Load(v);
  const CpuData* cpu = MekaDataRows[v].cpu;
  const MekaRosterRow& row = MekaRoster[v];
  const int s0 = row.databaseStep;
  // Sections open at multiples of the row's step: with a step of 3, the text needs 3 encounters,
  // HP 6, armor 9 and defence 12. A step of 0 makes each threshold 0, so no section is held back
  // by the count.
  const int32_t n = s0 == 0 ? 999 : static_cast<int32_t>(Db(v).encounters);
  FNT_Select(2, FNT_OUTLINE, 0);
  Colours(255, 255, 255, 255, 255, 255, 64, 64, 128);
  // A class outside the three names shows none, as a range outside 1..3 does.
  const char* cls = row.mechClass >= 0 && row.mechClass < 3 ? kMechClassNames[row.mechClass] : "";
  FNT_DrawText(s, 80, 56, kTextPanelClass, cls);
  Line(s, 64, 280, 69, 128, 255, 128);
  FNT_DrawText(s, 80, 80, kTextPanelRange, row.range >= 1 && row.range <= 3 ? kTextRanges[row.range - 1] : "");
  Line(s, 64, 280, 93, 128, 255, 128);
  FNT_DrawText(s, 80, 104, kTextPanelCount, static_cast<int>(Db(v).encounters));
  Line(s, 64, 280, 117, 128, 255, 128);
  Line(s, 0, 288, 128, 96, 96, 255);

  // A mech without CPU data reads as zeros rather than through a null pointer.
  auto head = [cpu](int i) -> int32_t { return cpu != nullptr ? cpu->values[i] : 0; };
  DDSurface* parts = BMENU_PartsSheet();
  if (n < 2 * s0) {
    DBG_Print(bitmap, 112, 164, "UNKNOWN");
  } else {
    DBG_Print(bitmap, 24, 140, "HP");
    for (int L = 0; L < 5; ++L) {
      const int32_t y = 140 + 12 * L;
      DBG_Print(bitmap, 56, y, "LV.%d", L + 1);
      // Base plus growth per level, held to 0..7 to match the eight bar tiles. With base 2 and
      // growth 1, level 5 gives 6, so bars 0 to 6 are drawn, each 3 px further right and over the
      // last.
      const int32_t b = std::clamp(head(0) + head(1) * L, 0, 7);
      for (int k = 0; k <= b && parts != nullptr; ++k) {
        const int32_t x = 96 + 3 * k;
        // For a light body the topmost bar is cut to 65 of its 130 px, then closed with a 1-px
        // column copied from the tile's left edge.
        if (k == b && row.lightBody == 1) {
          BMENU_Copy(s, x, y, parts, RECT{200, 7 * k + 7, 265, 7 * k + 14}, true);
          BMENU_Copy(s, x + 65, y, parts, RECT{200, 7 * k + 7, 201, 7 * k + 14}, true);
        } else {
          BMENU_Copy(s, x, y, parts, RECT{200, 7 * k + 7, 330, 7 * k + 14}, true);
        }
      }
    }
  }
  int32_t y = 204;
  Line(s, 0, 288, y, 96, 96, 255);
  if (n < 3 * s0) {
    DBG_Print(bitmap, 56, y + 40, "UNKNOWN");
  } else {
    DBG_Print(bitmap, 4, y + 16, "ARMOR");
    for (int L = 0; L < 5; ++L) DBG_Print(bitmap, 56, y + 16 + 12 * L, "LV%d  %4d", L + 1, head(2) + head(3) * L);
  }
  if (n < 4 * s0) {
    DBG_Print(bitmap, 172, y + 40, "UNKNOWN");
  } else {
    DBG_Print(bitmap, 136, y + 16, "DEF");
    for (int L = 0; L < 5; ++L)
      DBG_Print(bitmap, 172, y + 16 + 12 * L, "LV%d  DAM -%3d%%", L + 1, head(4) + head(5) * L);
  }
  y += 80;
  Line(s, 0, 288, y, 96, 96, 255);
  BMENU_Copy(s, 8, y + 16, BMENU_MenuSheet(), RECT{184, 48, 228, 56}, true);
  // Font and colours are set again after the DBG_Print calls in between, before the description is
  // written.
  FNT_Select(2, FNT_OUTLINE, 0);
  Colours(255, 255, 255, 255, 255, 255, 64, 64, 128);
  if (n < s0 || !Db(v).named) {
    FNT_DrawString(s, 4, y + 29, kTextPanelNoText);
    Line(s, 4, 280, y + 42, 255, 96, 96);
  } else {
    for (int k = 0; k < 5; ++k) {
      const char* text = kMechDescriptions[v][k];
      // Descriptions have up to five lines; the first null or empty one ends the text, and its
      // underline is left out too.
      if (text == nullptr || text[0] == 0) break;
      FNT_DrawString(s, 4, y + 29 + 16 * k, text);
      Line(s, 4, 280, y + 42 + 16 * k, 96, 96, 255);
    }
  }
  // Drops the data loaded at the start; cpu must not be used after this.
  CPU_Meka_Free(v);
  g_Display.clip = saved;
}

// Makes the panel task, paints its picture once and starts the fade. Returns null when the task or
// its display cannot be made, deleting the task in the second case. If no sprite is free the task
// remains but nothing is drawn.
TASK* BMENU_Panel_Make(TASK* window, int v, int32_t x, int32_t y, int32_t priority) {
  TASK* t = TASK_Make(TT_MENU_MEKA_DATA, TASK_GROUP_SYSTEM, sizeof(PanelData));
  if (t == nullptr) return nullptr;
  auto* d = static_cast<PanelData*>(t->data);
  d->x = x;
  d->y = y;
  d->drawMode = 1;
  d->alpha = 0;
  // The window is kept as a task index, which PanelDraw looks up on each draw, so the panel simply
  // stops drawing once that window is gone.
  t->work[0] = window != nullptr ? window->index : -1;
  if (TASK_Display_Make(t) == nullptr) {
    TASK_Del(t);
    return nullptr;
  }
  t->disp->bitmap = SPR_CreateBitmap(kPanelW, kPanelH, 0);
  BMENU_Panel_Paint(SPR_GetBitmapSurface(t->disp->bitmap), t->disp->bitmap, v);
  t->disp->sprite = SPR_FindFreeObject();
  if (t->disp->sprite < 0 || !SPR_CreateCallbackObject(t->disp->sprite, t->index, priority, PanelDraw))
    t->disp->sprite = -1;
  TASK_Exec_Make(t, 0);
  TASK_Func_Set(t, 0, 0, PanelRun, nullptr);
  TASK_Func_Change(t, 0, 0);
  return t;
}

void BMENU_Panel_Close() {
  // The pointer may outlive its task, so the task is deleted only if it is still active and still
  // of the panel's type.
  if (BMenu.panel != nullptr && BMenu.panel->active && BMenu.panel->type == TT_MENU_MEKA_DATA) TASK_Del(BMenu.panel);
  BMenu.panel = nullptr;
}

// The command list: the battle menu's seven commands in a column at the
// left of the screen; deciding one sets the menu's state.
#include "battle_modes/menu/menu.h"
#include "battle_modes/menu/menu_text.h"

namespace {

// Builds the command window, reads the pad for it and hands the decision to the menu by writing
// BMenu.state. BMENU_CommandList_Run is called from the menu's idle state and acts on
// commandListState: 1 builds, 2 takes input, 3 waits for the closing window and 4 reports it
// closed. Deciding leaves the list open; the menu state that follows closes it if it needs the
// screen. Cancelling closes it here and sets a flag that makes the menu open it again.
constexpr int kCommands = 7;
constexpr int32_t kTop = 16, kTargetLeft = 0, kTargetRight = 232, kBottom = 480;
constexpr int32_t kPriority = 10;
constexpr int32_t kRowStep = 56;
constexpr int32_t kPlateW = 172, kPlateH = 32;
// The menu states the commands lead to.
constexpr int8_t kCommandStates[kCommands] = {1, 3, 6, 8, 17, 19, 21};

// The plate glows additively under the name.
void DrawCommand(int32_t object) {
  // The way from sprite object to window is checked step by step, as any link may already be gone
  // while the list closes.
  const SpriteObject* o = SPR_GetObject(object);
  TASK* t = o != nullptr ? TASK_Get(o->owner) : nullptr;
  ListPart* p = BMENU_Part(t);
  ListWindow* w = p != nullptr ? BMENU_Win(p->window) : nullptr;
  if (w == nullptr) return;
  ListClip clip(w->rowsRect);
  if (clip.empty()) return;
  DDSurface* dst = SPR_GetRenderTarget();
  DD_BltAddLevel(dst, p->x, p->y, SPR_GetBitmapSurface(p->bitmap2), nullptr, 24, 0, 1);
  DD_Blt(dst, p->x, p->y, SPR_GetBitmapSurface(t->disp->bitmap), nullptr, 1);
}

TASK* Build() {
  TASK* window = BMENU_Window_Make(0, kTop, kTargetLeft, kTargetRight, kPriority);
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr) return nullptr;
  // Every command is visible, so the list never scrolls.
  w->visible = w->total = kCommands;
  // The window gets the addresses of the menu's own pointer and state, plus 4, the entry of
  // StateClosed, as its closed value.
  w->self = &BMenu.commandList;
  w->listState = &BMenu.commandListState;
  w->closedState = 4;
  w->client[3] = kBottom;
  int32_t y0 = kTop;
  for (int k = 0; k < kCommands; ++k, y0 += kRowStep) {
    const int i = BMENU_Item_Add(window, 1, k);
    if (i < 0) break;
    // Row k spans 12 + 56k to 72 + 56k, so neighbours share 4 pixels: row 2 covers 124 to 184.
    BMENU_Item_Anchors(window, i, 0, AC_CLIENT_LEFT, y0 - 4, AC_ABSOLUTE, 0, AC_CLIENT_RIGHT, y0 + 56, AC_ABSOLUTE);
    TASK* pic = BMENU_Picture_Make(i, window, DrawCommand, w->priority);
    if (pic != nullptr) {
      pic->disp->bitmap = SPR_CreateBitmap(kPlateW, kPlateH, 0);
      DDSurface* text = SPR_GetBitmapSurface(pic->disp->bitmap);
      if (text != nullptr) {
        // The clip is global. It is set to the plate while the name is drawn off screen and must
        // be restored, or later drawing would be cut to 172 by 32.
        const RECT saved = g_Display.clip;
        g_Display.clip = RECT{0, 0, kPlateW, kPlateH};
        FNT_Select(2, FNT_OUTLINE, 0);
        FNT_SetColours(DD_PackColor(255, 160, 160), DD_PackColor(255, 160, 160), DD_PackColor(0, 0, 0));
        FNT_DrawString(text, 64, 10, kTextCommands[k]);
        g_Display.clip = saved;
      }
      ListPart* p = BMENU_Part(pic);
      p->bitmap2 = SPR_CreateBitmap(kPlateW, kPlateH, 0);
      // Same size as the name's bitmap, so DrawCommand can lay both at one position.
      BMENU_Copy(SPR_GetBitmapSurface(p->bitmap2), 0, 0, BMENU_MenuSheet(), RECT{0, 136, kPlateW, 168}, false);
      BMENU_Part_Anchor(pic, AC_LEFT, 0, AC_TOP, 4);
    }
    BMENU_Item_AddPart(window, i, pic);
    BMENU_Item_Range(window, i, 4);
    if (k == 0) w->firstRow = i;
    w->lastRow = i;
  }
  // The cursor returns to the command decided last, or to the first if that number is out of
  // range.
  const int chosen = BMenu.chosenCommand >= 0 && BMenu.chosenCommand < kCommands ? BMenu.chosenCommand : 0;
  w->highlight = BMENU_Cursor_Make(w->firstRow + chosen, 0, 0, window, w->priority);
  BMENU_List_Layout(window);
  BMENU_Window_Steps(window, false);
  return window;
}

int StateOpen() {
  // A cancel left from the previous window would make the menu reopen the list after a command has
  // closed it.
  BMenuRoad.commandCancelled = 0;
  BMenu.commandList = Build();
  SE_Play(kSeOpen, 0);
  BMenu.commandListState = 2;
  return 0;
}

// Handles one input per frame, the first match winning: up, down, left or right, cancel, then
// decide.
int StateInput() {
  TASK* window = BMenu.commandList;
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr) return 0;
  if (BMENU_PadRepeat(padbits::Up)) {
    BMENU_Cursor_Up(window, 0);
    return 0;
  }
  if (BMENU_PadRepeat(padbits::Down)) {
    BMENU_Cursor_Down(window, 0);
    return 0;
  }
  if (BMENU_PadRepeat(padbits::Left) || BMENU_PadRepeat(padbits::Right)) {
    // Left jumps to the first command and right to the last; left wins if both are held.
    BMENU_Highlight_SetTarget(window, BMENU_PadRepeat(padbits::Left) ? w->firstRow : w->lastRow);
    SE_Play(kSeMove, 0);
    return 0;
  }
  if (BMENU_Button(1) || BMENU_Button(3)) {
    SE_Play(kSeCancel, 0);
    TASK_Func_Change(window, 0, 1);
    BMenu.commandListState = 3;
    // Tells StateIdle that this close came from a cancel, so it asks for the list again.
    BMenuRoad.commandCancelled = 1;
    return 0;
  }
  if (BMENU_Button(0)) {
    const int h = BMENU_Highlight_Target(window);
    if (h >= 0 && h < kCommands) {
      BMenu.chosenCommand = h;
      // The menu notices the changed state right after this list returns and runs it in the same
      // frame.
      BMenu.state = kCommandStates[h];
    }
  }
  return 0;
}

int StateClosed() {
  BMenu.commandListState = 0;
  return 2;
}

using StateFn = int (*)();
// Closed (0) and closing (3) have no function, so the list rests there until its state is changed
// from outside.
constexpr StateFn kStates[5] = {nullptr, StateOpen, StateInput, nullptr, StateClosed};

}  // namespace

int BMENU_CommandList_Run() {
  int r = 0;
  for (;;) {
    const int s = BMenu.commandListState;
    if (s < 0 || s > 4 || kStates[s] == nullptr) return r;
    r = kStates[s]();
    if (r != 1) return r;
  }
}

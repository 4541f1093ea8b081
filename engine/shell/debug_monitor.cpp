/*
 * Runs the developer overlay around one shared state, g_dbg, and the DebugSwitch array. DBG_Init
 * loads the font and plugs the box and overlay callbacks into the sprite and render code;
 * DBG_SetUp makes a task per window, whose step redraws that window's own bitmap while its switch
 * is on. Key presses go through DBG_SetSwitch, which changes a switch and its window's visibility
 * together, so writing DebugSwitch 0..3 directly would leave the two out of step. Battle figures
 * come in through the hooks. DBG_Shutdown deletes tasks and releases the font, so it belongs
 * before the pool and the bitmaps are freed.
 */
#include "engine/shell/debug_monitor.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/display/blit.h"
#include "engine/tasks/event_range.h"
#include "engine/text/font.h"
#include "engine/input/input.h"
#include "engine/display/primitive.h"
#include "engine/display/render_pass.h"
#include "engine/shell/shell.h"
#include "engine/sound/sound.h"
#include "engine/sprites/sprite.h"
#include "engine/tasks/step.h"
#include "engine/tasks/task.h"
#include "platform/input.h"

uint8_t DebugSwitch[kDebugSwitches] = {};
int32_t DebugPulse[kDebugPulses] = {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

namespace {

namespace dik = plat::input::dik;

constexpr int kGlyph = 8;       // glyph cell of the debug font
constexpr int kAdvance = 7;     // pixels from one character to the next
constexpr int kRowHeight = 9;   // rows of the windows
constexpr int kFirstChar = 33;  // "!"
constexpr int kLastChar = 126;  // "~"
constexpr uint16_t kWindowBack = 1;  // the windows' background (0 is the colour key)
constexpr int16_t kWindowPriority = 1;  // drawn after everything but the cursor

// Lives in the task's own data block, so the step and draw functions need no lookup by window
// number.
struct WindowData {
  int32_t width, height;  // of the bitmap
  int32_t column;         // text column width in pixels
  int32_t x, y;           // on the screen
  int32_t param;          // the side for the mech tables, else -999
  int32_t window;         // 0..3
};

struct Place {
  int32_t x, y, param;
};
// Indexed by window number; the last two are the same mech table for side 0 and side 1.
constexpr Place kPlaces[kDebugWindows] = {{8, 8, -999}, {480, 8, -999}, {8, 300, 0}, {8, 200, 1}};

constexpr int kValueRows = 11;
constexpr const char* kValueLabels[kValueRows] = {"       FPS", "FRAME_SKIP", "     MOUSE", "  SURF_CNT",
                                                  "   SPR_CNT", "   OBJ_CNT", "  MAP_NAME", " MAP_POS_L",
                                                  " MAP_POS_C", " MAP_MOUSE", "   WAZA_LV"};
// A 10-character label, one blank and 24 characters of value: 35 in all.
constexpr int kValueChars = 10 + 1 + 24;

constexpr int kMechRows = 1 + 32;  // the heading and up to every mech ID
constexpr const char* kMechHeading =
    "ID NAME       MAP     POS          HP  HG ARMOR JMPCNT NOKECNT MOVE_NO ATTACK DEADCNT";

struct MonitorState {
  int32_t font = -1;
  IntervalTimer lockout{};
  int32_t windows[kDebugWindows] = {-1, -1, -1, -1};
  DbgHooks hooks{};
  uint32_t fps = 0;
};
MonitorState g_dbg;

bool SwitchOk(int32_t i) { return i >= 0 && i < kDebugSwitches; }

// The task of a window, or null. The type is checked as well as the index, so an index that now
// belongs to another kind of task is not taken for a window.
TASK* Window(int32_t w) {
  if (w < 0 || w >= kDebugWindows) return nullptr;
  TASK* t = TASK_Get(g_dbg.windows[w]);
  return (t && t->type == TT_DEBUG_MAIN) ? t : nullptr;
}

void ShowWindow(int32_t w, bool show) {
  TASK* t = Window(w);
  if (!t || !t->disp) return;
  if (SpriteObject* o = SPR_GetObject(t->disp->sprite)) o->visible = show ? 1 : 0;
}

void DrawString(DDSurface* dst, int32_t x, int32_t y, const char* text) {
  DDSurface* font = SPR_GetBitmapSurface(g_dbg.font);
  if (!dst || !font) return;
  for (int i = 0; text[i]; ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    if (c < kFirstChar || c > kLastChar) continue;  // not in the font
    // Glyphs lie side by side in one row from "!": "A" is 65, so its cell starts at (65 - 33) * 8
    // = 256.
    const int32_t sx = (c - kFirstChar) * kGlyph;
    const RECT src{sx, 0, sx + kGlyph, kGlyph};
    // The position comes from the index in the text, not from a count of drawn glyphs, which is
    // how skipped characters keep their width.
    DD_Blt(dst, x + kAdvance * i, y, font, &src, 1);
  }
}

void Clear(TASK* t) {
  if (DDSurface* s = SPR_GetBitmapSurface(t->disp->bitmap)) DD_FillRect(s, nullptr, kWindowBack);
}

void DrawValues(TASK* t) {
  const int32_t bmp = t->disp->bitmap;
  // Frames per second in the order of FrameIntervalTable: index 2 is 33 ms, shown as 30. An
  // interval outside that table gives rate -1 and shows 0.
  static constexpr int32_t kRates[4] = {15, 20, 30, 60};
  const int32_t rate = SYS_GetFrameRate();
  char v[kValueRows][32] = {};
  std::snprintf(v[0], sizeof v[0], "%u/%d", g_dbg.fps, (rate >= 0 && rate < 4) ? kRates[rate] : 0);
  std::snprintf(v[1], sizeof v[1], "%d", MaxDrawSkip);
  std::snprintf(v[2], sizeof v[2], "%d:%d", MouseRecord.x, MouseRecord.y);
  std::snprintf(v[3], sizeof v[3], "%d/%d", DD_GetSurfaceCount(), kBitmapCount);
  std::snprintf(v[4], sizeof v[4], "%d/%d", SPR_CountObjects(), kSpriteObjectCount);
  std::snprintf(v[5], sizeof v[5], "%d/%d", SPR_CountSets(), kSpriteSetCount);
  // The hook fills rows 6 to 9 itself; with no hook or no map all four are overwritten, so nothing
  // half-filled is shown.
  if (!g_dbg.hooks.mapRows || !g_dbg.hooks.mapRows(MouseRecord.x, MouseRecord.y, v[6], v[7], v[8], v[9])) {
    for (int r = 6; r <= 9; ++r) std::snprintf(v[r], sizeof v[r], "--");
  }
  // The hook writes into plain 32-byte buffers, so the last byte is forced to 0 before the rows
  // are printed as strings.
  for (int r = 6; r <= 9; ++r) v[r][sizeof v[r] - 1] = 0;
  // A missing hook counts as -2, which takes the same "LV.--" path as no mech; -1 is kept apart as
  // the default grade.
  const int32_t grade = g_dbg.hooks.wazaGrade ? g_dbg.hooks.wazaGrade() : -2;
  if (grade >= 0)
    std::snprintf(v[10], sizeof v[10], "LV.%d", grade);
  else
    std::snprintf(v[10], sizeof v[10], grade == -1 ? "LV.DEFAULT" : "LV.--");
  Clear(t);
  const WindowData* d = static_cast<const WindowData*>(t->data);
  for (int r = 0; r < kValueRows; ++r) {
    DBG_Print(bmp, 0, r * kRowHeight, "%s", kValueLabels[r]);
    DBG_Print(bmp, d->column, r * kRowHeight, "%s", v[r]);
  }
}

void DrawTaskCounts(TASK* t) {
  const int32_t bmp = t->disp->bitmap;
  DDSurface* s = SPR_GetBitmapSurface(bmp);
  const WindowData* d = static_cast<const WindowData*>(t->data);
  Clear(t);
  const uint16_t grey = DD_PackColor(32, 32, 32);
  int32_t all = 0;
  // Runs one step past the last type: the extra row prints the sum gathered in the rows before it,
  // which is why MakeWindow reserves kTaskTypeCount + 1 rows.
  for (int type = 0; type <= kTaskTypeCount; ++type) {
    const int32_t y = type * kRowHeight;
    if (type < kTaskTypeCount) {
      const int32_t n = TASK_DATA.count[type];
      all += n;
      if (n)
        DBG_Print(bmp, 0, y, "%16s%4d", TASK_TypeLabel(type), n);
      else
        DBG_Print(bmp, 0, y, "%16s", TASK_TypeLabel(type));
    } else {
      DBG_Print(bmp, 0, y, "%16s%4d", "ALL", all);
    }
    // The rule uses the ninth pixel row, below the 8-pixel glyphs: row 2 starts at 18 and its line
    // is at 26.
    if (s) DRAW_HLine(s, 0, d->width, y + kGlyph, grey);
  }
}

void DrawMechs(TASK* t) {
  const int32_t bmp = t->disp->bitmap;
  const WindowData* d = static_cast<const WindowData*>(t->data);
  Clear(t);
  DBG_Print(bmp, 0, 0, "%s", kMechHeading);
  if (!g_dbg.hooks.mechRow) return;
  int row = 1;
  // Asks for IDs 0 to 31. Rows are counted separately from IDs, so mechs of the other side leave
  // no gaps, and 32 hits still fit under the heading.
  for (int32_t id = 0; id < kMechRows - 1; ++id) {
    DbgMechRow m{};
    if (!g_dbg.hooks.mechRow(id, d->param, &m)) continue;
    m.name[sizeof m.name - 1] = 0;
    DBG_Print(bmp, 0, row * kRowHeight, "%2d %-10.10s %3d:%3d %5d:%5d %5d %3d %5d %6d %7d %7d %6d %7d", id, m.name,
              m.mapX, m.mapY, m.x, m.y, m.hp, m.heat, m.armor, m.jumps, m.knockdowns, m.move, m.attack, m.dead);
    ++row;
  }
}

// The window's task step. The window number doubles as its switch number, so a hidden window costs
// no drawing.
int32_t WindowStep(TASK* t, int) {
  const WindowData* d = static_cast<const WindowData*>(t->data);
  if (d->window == 0) g_dbg.fps = SYS_GetFps();  // counted every frame, shown or not
  if (!t->disp || !DebugSwitch[d->window]) return t->next;
  switch (d->window) {
    case 0:
      DrawValues(t);
      break;
    case 1:
      DrawTaskCounts(t);
      break;
    default:
      DrawMechs(t);
      break;
  }
  return t->next;
}

// Task destructor: forgets the index, so that a window deleted from elsewhere does not leave a
// stale entry and DBG_SetUp can make the windows again.
int32_t WindowGone(TASK* t) {
  for (int32_t& w : g_dbg.windows)
    if (w == t->index) w = -1;
  return 1;
}

void MakeWindow(int32_t w) {
  int32_t width = 0, height = 0, column = 0;
  switch (w) {
    case 0:
      column = kAdvance * 11;
      // Characters advance by 7 but a glyph is 8 wide, so the last one needs one more pixel: 7 *
      // 35 + 1 = 246.
      width = kAdvance * kValueChars + 1;
      height = kValueRows * kRowHeight;
      break;
    case 1: {
      size_t longest = 0;
      for (int type = 0; type < kTaskTypeCount; ++type) longest = std::max(longest, std::strlen(TASK_TypeLabel(type)));
      column = kAdvance * 16;
      width = kAdvance * static_cast<int32_t>(longest) + 56;
      height = (kTaskTypeCount + 1) * kRowHeight;
      break;
    }
    default:
      column = kAdvance * 3;
      width = kAdvance * static_cast<int32_t>(std::strlen(kMechHeading)) + 1;
      height = kMechRows * kRowHeight;
      break;
  }
  TASK* t = TASK_Make(TT_DEBUG_MAIN, TASK_GROUP_SYSTEM, sizeof(WindowData));
  if (!t) return;
  WindowData* d = static_cast<WindowData*>(t->data);
  *d = WindowData{width, height, column, kPlaces[w].x, kPlaces[w].y, kPlaces[w].param, w};
  t->destructor = WindowGone;
  // Recorded before the display part is made. If a bitmap or sprite cannot be had, the window
  // still exists as a task, and ShowWindow finds no sprite to show.
  g_dbg.windows[w] = t->index;
  TaskDisplay* disp = TASK_Display_Make(t);
  if (disp) {
    disp->bitmap = SPR_CreateBitmap(width, height, 0);
    const int32_t object = SPR_FindFreeObject();
    if (disp->bitmap >= 0 && object >= 0 &&
        SPR_CreateBitmapObject(object, t->index, kWindowPriority, d->x, d->y, disp->bitmap, nullptr)) {
      disp->sprite = object;
      // Starts hidden, matching the cleared switch that DBG_SetUp sets next.
      SPR_GetObject(object)->visible = 0;
    }
  }
  if (TASK_Exec_Make(t, 0)) TASK_Func_Set(t, 0, 0, WindowStep, nullptr);
}

void SpriteBox(DDSurface* dst, const RECT& r) {
  if (DebugSwitch[4]) DRAW_Box(dst, r.left, r.top, r.right, r.bottom, DBG_GetColor(4));
}

// The surface RangeBox draws on, since its callback signature has no room for one. It is set just
// for the duration of EVT_DrawDebug and null otherwise.
DDSurface* g_overlayTarget = nullptr;

void RangeBox(const int32_t* rc, int state) {
  static const uint8_t kColours[4][3] = {{0, 255, 0}, {255, 0, 255}, {0, 0, 255}, {255, 0, 0}};
  // A state outside 0..3 takes the first colour, green, instead of reading past the table.
  const uint8_t* c = kColours[(state >= 0 && state < 4) ? state : 0];
  DRAW_Box(g_overlayTarget, rc[0], rc[1], rc[2], rc[3], DD_PackColor(c[0], c[1], c[2]));
}

}  // namespace

void DBG_SetHooks(const DbgHooks& hooks) { g_dbg.hooks = hooks; }

void DBG_Init() {
  std::memset(DebugSwitch, 0, sizeof DebugSwitch);
  for (int32_t& p : DebugPulse) p = 128;
  // Releases the font of an earlier call first, so that repeated calls do not pile up bitmaps.
  SPR_ReleaseBitmap(&g_dbg.font);
  g_dbg.font = SPR_LoadBitmap(SYS_MakePath("Bmp\\DebugEft.grp"), 0);
  if (g_dbg.font >= 0)
    FNT_SetDigitStrip(0, &SPR_BitmapTable[g_dbg.font].surface, 0, 120, 0, 8, 8, 6);
  else
    SYS_DebugPrint("DBG_Init: the debug font Bmp\\DebugEft.grp was not loaded");
  SPR_DebugBox = SpriteBox;
  RP_DebugOverlay = DBG_DrawOverlays;
  if (DebugMode) DBG_SetUp();
}

void DBG_SetUp() {
  bool any = false;
  // One surviving window is enough to skip the whole set-up, including the restart of the
  // lock-out.
  for (int32_t w = 0; w < kDebugWindows; ++w) any = any || Window(w);
  if (any) return;
  TIMER_Start(&g_dbg.lockout, 1);
  for (int32_t w = 0; w < kDebugWindows; ++w) {
    MakeWindow(w);
    DBG_SetSwitch(w, 0);
  }
}

void DBG_Shutdown() {
  for (int32_t w = 0; w < kDebugWindows; ++w) {
    if (TASK* t = Window(w)) TASK_Del(t);
    g_dbg.windows[w] = -1;
  }
  SPR_ReleaseBitmap(&g_dbg.font);
  // The callbacks are taken out only when they are still this module's own; one installed later by
  // other code stays.
  if (SPR_DebugBox == SpriteBox) SPR_DebugBox = nullptr;
  if (RP_DebugOverlay == DBG_DrawOverlays) RP_DebugOverlay = nullptr;
  g_dbg.lockout = IntervalTimer{};
}

void DBG_Print(int32_t bitmap, int32_t x, int32_t y, const char* format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  // An unknown bitmap gives a null surface, and an unloaded font does too; DrawString then draws
  // nothing, so callers need no check.
  DrawString(SPR_GetBitmapSurface(bitmap), x, y, text);
}

uint16_t DBG_GetColor(int32_t i) {
  if (i < 0 || i >= kDebugPulses) return 0;
  // DBG_HotKeys keeps the levels within 128..240, but the array is writable from outside, so the
  // level is clamped before it is cut to 8 bits.
  const int32_t level = DebugPulse[i];
  const uint8_t l = static_cast<uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
  switch (i) {
    case 4: return DD_PackColor(l, 0, 0);
    case 5: return DD_PackColor(l, l, 0);
    case 6: return DD_PackColor(0, l, l);
    case 7: return DD_PackColor(255, 0, 0);
    case 9: return DD_PackColor(l, 0, l);
    case 10: return DD_PackColor(128, l, 128);
    case 11: return DD_PackColor(0, l, 0);
    case 12: return DD_PackColor(0, 0, l);
    default: return 0;
  }
}

void DBG_SetSwitch(int32_t i, int32_t value) {
  if (!SwitchOk(i)) return;
  // Toggling turns any nonzero value into 0, so a switch ends up as 0 or 1 on either path.
  DebugSwitch[i] = (value == 0 || value == 1) ? static_cast<uint8_t>(value) : static_cast<uint8_t>(!DebugSwitch[i]);
  if (i < kDebugWindows) ShowWindow(i, DebugSwitch[i] != 0);
}

uint8_t DBG_GetSwitch(int32_t i) { return SwitchOk(i) ? DebugSwitch[i] : 0; }

void DBG_HotKeys() {
  // The lock-out is started by DBG_SetUp, so setting DebugMode later does not by itself bring the
  // keys to life. While it runs, the pulses below stand still too.
  if (!DebugMode || !g_dbg.lockout.active || TIMER_Progress(&g_dbg.lockout, 1, 1) < 1) return;
  for (int32_t& p : DebugPulse) {
    // Eight steps make a cycle: 128, 144 and so on to 240, then 256 wraps to 128.
    p += 16;
    if (p >= 256) p = 128;
  }
  struct Key {
    int code, sw;
  };
  // Pairs of key and switch. Note that P stands for switch 8, out of numeric order; switches 13 to
  // 15 have no key.
  static constexpr Key kKeys[] = {
      {dik::Key1, 0}, {dik::Key2, 1}, {dik::Key3, 2}, {dik::Key4, 3}, {dik::Q, 4}, {dik::W, 5},  {dik::E, 6},
      {dik::T, 7},    {dik::Y, 9},    {dik::U, 10},   {dik::I, 11},   {dik::O, 12}, {dik::P, 8},
  };
  bool acted = false;
  for (const Key& k : kKeys) {
    if (!INP_IsKeyDown(k.code)) continue;
    // The value 2 is neither 0 nor 1, so it toggles. Keys held together all take effect in the
    // same frame.
    DBG_SetSwitch(k.sw, 2);
    acted = true;
  }
  if (INP_IsKeyDown(dik::Yen)) {
    if (g_dbg.hooks.stepWazaGrade) g_dbg.hooks.stepWazaGrade();
    acted = true;
  }
  if (INP_IsKeyDown(dik::F8)) {
    if (g_dbg.hooks.cpuDebugSet) g_dbg.hooks.cpuDebugSet(2, -999);
    acted = true;
  }
  if (INP_IsKeyDown(dik::F11)) {
    if (g_dbg.hooks.cpuDebugSet) g_dbg.hooks.cpuDebugSet(-999, 2);
    acted = true;
  }
  if (!acted) return;
  SND_PlayFileOnce("Se\\Ganbare.wav");
  // Keys are read as down, not as newly pressed, so without this pause of 300 ms one press would
  // flip its switch frame after frame. A key held longer acts again.
  TIMER_Start(&g_dbg.lockout, 300);
}

void DBG_DrawFollowLines(DDSurface* surface) {
  if (!DebugSwitch[12] || !surface || !TASK_PoolReady()) return;
  const uint16_t red = DD_PackColor(255, 0, 0);
  // Walks the active task list through the next indices until a negative one ends it; tasks
  // without a sprite object are passed over.
  for (int32_t i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next) {
    const TASK* t = TASK_DATA.rec[i];
    const SpriteObject* mine = t->disp ? SPR_GetObject(t->disp->sprite) : nullptr;
    if (!mine) continue;
    // A task may follow a different target in each exec slot, so it can get several lines.
    for (int slot = 0; slot < kExecSlots; ++slot) {
      const TASK* f = TASK_Get(STEP_FollowedTask(t, slot));
      const SpriteObject* theirs = (f && f->disp) ? SPR_GetObject(f->disp->sprite) : nullptr;
      if (!theirs) continue;
      DRAW_Line(surface, theirs->x + SPR_DrawOffsetX, theirs->y + SPR_DrawOffsetY, mine->x + SPR_DrawOffsetX,
                mine->y + SPR_DrawOffsetY, red);
    }
  }
}

void DBG_DrawOverlays(DDSurface* surface) {
  if (!surface) return;
  if (DebugSwitch[11]) {
    g_overlayTarget = surface;
    EVT_DrawDebug(RangeBox);
    g_overlayTarget = nullptr;
  }
  // Drawn after the range boxes, so the lines lie on top; the function tests its own switch.
  DBG_DrawFollowLines(surface);
}

int32_t DBG_FontBitmap() { return g_dbg.font; }

int32_t DBG_WindowTask(int32_t window) {
  // Goes through Window rather than returning the stored index, so a stale index also yields -1.
  const TASK* t = Window(window);
  return t ? t->index : -1;
}

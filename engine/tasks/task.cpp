#include "engine/tasks/task.h"

#include <cstdlib>
#include <cstring>

#include "engine/sprites/bitmap_table.h"
#include "engine/shell/shell.h"
#include "engine/sprites/sprite_draw.h"
#include "engine/sprites/sprite_object.h"
#include "engine/shell/text_cp932.h"
#include "engine/shell/utility.h"
#include "platform/window.h"

TaskPool TASK_DATA = {{}, -1, -1, -1, -1, {}};

namespace {

bool g_ready = false;
int g_failAlloc = -1;  // testing: index of the record allocation that fails

// A pass that takes more turns than this is going round in circles.
constexpr uint32_t kMaxTurnsPerPass = 1u << 20;

bool InRange(int32_t i) { return i >= 0 && i < kTaskCount; }

bool Live(int32_t i) { return g_ready && InRange(i) && TASK_DATA.rec[i]->active; }

bool Alive(const TASK* t, uint32_t serial) { return t->active && t->serial == serial; }

// From the follower a record had when it left the active list, the first live
// one: a record freed meanwhile names the follower it had when it was freed.
int32_t FollowLive(int32_t i) {
  for (int hops = 0; InRange(i) && hops < kTaskCount; ++hops) {
    if (TASK_DATA.rec[i]->active) return i;
    i = TASK_DATA.rec[i]->next;
  }
  return -1;
}

bool IsPoolRecord(const TASK* t) {
  return t && g_ready && InRange(t->index) && TASK_DATA.rec[t->index] == t;
}

// Freed exec and motion blocks wait here for the next task instead of going
// back to the C library: battle effects come and go by the hundred each
// frame, and blocks this large miss the library's fast per-thread cache. A
// block handed out again is zero-filled like a new one.
template <class T>
struct BlockCache {
  T* slots[kTaskCount];
  int count = 0;

  T* Take() {
    if (count == 0) return static_cast<T*>(std::calloc(1, sizeof(T)));
    T* b = slots[--count];
    std::memset(static_cast<void*>(b), 0, sizeof(T));
    return b;
  }
  void Give(T* b) {
    if (b == nullptr) return;
    if (count < kTaskCount) {
      slots[count++] = b;
    } else {
      std::free(b);
    }
  }
  void Clear() {
    while (count > 0) std::free(slots[--count]);
  }
};
BlockCache<Exec> g_execCache;
BlockCache<TaskMotion> g_motionCache;

void FreeExec(Exec* e) {
  for (ExecStep& s : e->steps) std::free(s.params);
  g_execCache.Give(e);
}

}  // namespace

int TASK_InitPool() {
  if (g_ready) TASK_FreePool();
  TaskPool& p = TASK_DATA;
  for (int i = 0; i < kTaskCount; ++i) {
    void* mem = (i == g_failAlloc) ? nullptr : std::calloc(1, sizeof(TASK));
    if (!mem) {
      for (int j = 0; j < i; ++j) {
        std::free(p.rec[j]);
        p.rec[j] = nullptr;
      }
      g_failAlloc = -1;
      plat::win::MessageBox(kTextOutOfMemory, kTextErrorCaption, plat::win::mb::IconWarning);
      return 0;
    }
    p.rec[i] = static_cast<TASK*>(mem);
    p.rec[i]->index = static_cast<int16_t>(i);
    p.rec[i]->prev = -1;
    p.rec[i]->next = -1;
    p.rec[i]->freeLink = i + 1 < kTaskCount ? i + 1 : -1;
  }
  p.activeHead = p.activeTail = -1;
  p.freeHead = 0;
  p.freeTail = kTaskCount - 1;
  std::memset(p.count, 0, sizeof p.count);
  g_ready = true;
  SYS_DebugPrint(kTextTaskPoolAllocated, static_cast<int>(kTaskCount * sizeof(TASK)));
  return 1;
}

void TASK_FreePool() {
  TaskPool& p = TASK_DATA;
  if (g_ready) {
    for (int32_t i = p.activeHead; i >= 0;) i = TASK_Del(p.rec[i]);
    for (TASK*& r : p.rec) {
      std::free(r);
      r = nullptr;
    }
  }
  g_ready = false;
  g_execCache.Clear();
  g_motionCache.Clear();
  p.activeHead = p.activeTail = p.freeHead = p.freeTail = -1;
  std::memset(p.count, 0, sizeof p.count);
}

bool TASK_PoolReady() { return g_ready; }

TASK* TASK_Make(int type, int groupMask, int dataSize) {
  TaskPool& p = TASK_DATA;
  if (!g_ready || type < 0 || type >= kTaskTypeCount || dataSize < 0) {
    SYS_DebugPrint("TASK_Make: refused (type %d, data %d)", type, dataSize);
    return nullptr;
  }
  if (p.freeHead < 0) {
    SYS_DebugPrint("TASK_Make: no free task record (type %d)", type);
    return nullptr;
  }
  void* data = nullptr;
  if (dataSize > 0 && !(data = std::calloc(1, static_cast<size_t>(dataSize)))) {
    SYS_DebugPrint("TASK_Make: no memory for %d bytes of task data", dataSize);
    return nullptr;
  }
  const int32_t i = p.freeHead;
  TASK* t = p.rec[i];
  p.freeHead = t->freeLink;
  if (p.freeHead < 0) p.freeTail = -1;
  t->freeLink = -1;

  t->prev = p.activeTail;
  t->next = -1;
  if (p.activeTail >= 0)
    p.rec[p.activeTail]->next = i;
  else
    p.activeHead = i;
  p.activeTail = i;

  t->active = 1;
  t->index = static_cast<int16_t>(i);
  t->type = static_cast<int8_t>(type);
  t->group = static_cast<uint8_t>(groupMask);
  t->priority = 4;
  t->destructor = nullptr;
  t->stop = 0;
  t->data = data;
  ++t->serial;
  TASK_Work_Clear(t);
  ++p.count[type];
  return t;
}

int32_t TASK_Del(TASK* t) {
  // A record that is not in use (freed already, or not of the pool) is left alone.
  if (!IsPoolRecord(t) || !t->active) return -1;
  TaskPool& p = TASK_DATA;
  const int32_t i = t->index;
  const int32_t prev = t->prev, next = t->next;
  if (prev >= 0)
    p.rec[prev]->next = next;
  else
    p.activeHead = next;
  if (next >= 0)
    p.rec[next]->prev = prev;
  else
    p.activeTail = prev;
  if (t->type >= 0 && t->type < kTaskTypeCount && p.count[t->type] > 0) --p.count[t->type];

  // Out of use before its destructor runs, so that nothing it calls frees it again.
  t->active = 0;
  TASK_Release(t);

  // The destructor may have freed the follower too: go on to the first live one.
  const int32_t follower = FollowLive(next);
  t->next = follower;
  t->prev = -1;
  t->freeLink = -1;
  if (p.freeTail >= 0)
    p.rec[p.freeTail]->freeLink = i;
  else
    p.freeHead = i;
  p.freeTail = i;
  return follower;
}

void TASK_Release(TASK* t) {
  if (TaskDestructorFn d = t->destructor) {
    t->destructor = nullptr;
    d(t);
  }
  for (Exec*& e : t->exec) {
    if (e) FreeExec(e);
    e = nullptr;
  }
  if (t->disp) {
    SPR_ReleaseBitmap(&t->disp->bitmap);
    SPR_FreeObject(&t->disp->sprite);
    SPR_FreeObject(&t->disp->sprite2);
    std::free(t->disp);
    t->disp = nullptr;
  }
  std::free(t->battle);
  g_motionCache.Give(t->motion);
  std::free(t->click);
  std::free(t->data);
  t->battle = nullptr;
  t->motion = nullptr;
  t->click = nullptr;
  t->data = nullptr;
}

int32_t TASK_Work_Clear(TASK* t) {
  std::memset(t->work, 0, sizeof t->work);
  return 0;
}

TASK* TASK_Get(int32_t index) { return Live(index) ? TASK_DATA.rec[index] : nullptr; }

bool TASK_IsLive(int32_t index) { return Live(index); }

Exec* TASK_Exec_Make(TASK* t, int slot) {
  if (!t || slot < 0 || slot >= kExecSlots) {
    SYS_DebugPrint("TASK_Exec_Make: exec slot %d refused", slot);
    return nullptr;
  }
  if (t->exec[slot]) {
    SYS_DebugPrint(kTextExecInUse, t->index, slot);
    return t->exec[slot];
  }
  Exec* e = g_execCache.Take();
  if (!e) {
    SYS_DebugPrint("TASK_Exec_Make: no memory for exec slot %d of task %d", slot, t->index);
    return nullptr;
  }
  e->state = 1;
  for (ExecStep& s : e->steps) s.run = TASK_Func_Idle;
  t->exec[slot] = e;
  return e;
}

int TASK_Func_Set(TASK* t, int slot, int step, TaskRunFn run, TaskInitFn init) {
  if (!t || slot < 0 || slot >= kExecSlots || step < 0 || step >= kExecSteps || !t->exec[slot]) return 0;
  t->exec[slot]->steps[step].run = run;
  t->exec[slot]->steps[step].init = init;
  return 1;
}

int32_t TASK_Func_Change(TASK* t, int slot, int step) {
  if (!t || !t->active) return TASK_KILL;
  if (slot < 0 || slot >= kExecSlots || !t->exec[slot]) {
    SYS_DebugPrint("TASK_Func_Change: task %d has no exec slot %d", t->index, slot);
    return t->next;
  }
  Exec* e = t->exec[slot];
  int s = step;
  for (; s >= 0 && s < kExecSteps; ++s) {
    e->current = s;
    const ExecStep& st = e->steps[s];
    if (!st.run) {
      e->state = -1;  // the program has run out: the task ends at its next turn
      return t->next;
    }
    if (!st.init) return t->next;
    const uint32_t serial = t->serial;
    const int32_t r = st.init(t, slot, s);
    if (!Alive(t, serial)) return FollowLive(t->next);  // the init freed the task
    if (r < 0) return TASK_KILL;
    if (r != TASK_NEXT) return t->next;
  }
  SYS_DebugPrint(kTextFuncChangeRange, s);
  return TASK_KILL;
}

int32_t TASK_Func_Idle(TASK* t, int) { return t->next; }

int32_t TASK_Run(TASK* t) {
  int32_t result = t->next;
  const uint32_t serial = t->serial;
  for (int slot = 0; slot < kExecSlots; ++slot) {
    Exec* e = t->exec[slot];
    if (!e) continue;
    if (e->state == -1) {
      result = TASK_KILL;
    } else if (e->state == 0) {
      t->stop = 1;
    } else if (e->state == 1 && e->current >= 0 && e->current < kExecSteps) {
      if (TaskRunFn run = e->steps[e->current].run) result = run(t, slot);
    }
    if (!Alive(t, serial)) {
      // The step freed its own task: go on with what it returned when that is a
      // live task, else with the task that followed it.
      return (result >= 0 && Live(result)) ? result : FollowLive(t->next);
    }
    if (result == TASK_KILL) return TASK_Del(t);
    if (e->current == -1) return result;
    if (t->stop) {
      t->stop = 0;
      return result;
    }
  }
  return result;
}

void TASK_RunAll() {
  if (!g_ready) return;
  for (int pass = 8; pass >= 0; --pass) {
    int32_t i = TASK_DATA.activeHead;
    uint32_t turns = 0;
    while (i >= 0) {
      if (!Live(i)) {
        // Not a task the walk can go on from: end this pass, run the others.
        SYS_DebugPrint("TASK_RunAll: pass %d stopped at index %d, not a live task", pass, i);
        break;
      }
      if (++turns > kMaxTurnsPerPass) {
        SYS_DebugPrint("TASK_RunAll: pass %d stopped after %u turns", pass, turns - 1);
        break;
      }
      TASK* t = TASK_DATA.rec[i];
      if (t->priority != pass || !(t->group & RunMask)) {
        i = t->next;
        continue;
      }
      const int32_t r = TASK_Run(t);
      if (r == -1 || Live(r)) {
        i = r;
        continue;
      }
      // The turn named neither a live task nor the end: go on from the task
      // whose turn it was (or, freed, from the task that followed it).
      SYS_DebugPrint("TASK_RunAll: task %d returned %d, not a live task", t->index, r);
      i = t->active ? t->next : FollowLive(t->next);
    }
  }
}

namespace {
template <class T>
T* Attach(T*& slot) {
  if (!slot) slot = static_cast<T*>(std::calloc(1, sizeof(T)));
  return slot;
}
}  // namespace

TaskDisplay* TASK_Display_Make(TASK* t) {
  if (t->disp) return t->disp;
  TaskDisplay* d = Attach(t->disp);
  if (d) d->bitmap = d->sprite = d->sprite2 = -1;
  return d;
}

TaskMotion* TASK_Motion_Make(TASK* t) {
  if (!t->motion) t->motion = g_motionCache.Take();
  return t->motion;
}

TaskBattle* TASK_Battle_Make(TASK* t) { return Attach(t->battle); }

TaskClickArea* TASK_Click_Make(TASK* t) {
  if (t->click) return t->click;
  TaskClickArea* c = Attach(t->click);
  if (c) {
    c->enabled = 1;
    c->level = 4;
    c->mode = 1;
  }
  return c;
}

void TASK_Click_Set(TASK* t, int mode, int level, const int32_t* rect) {
  TaskClickArea* c = TASK_Click_Make(t);
  if (!c) return;
  c->enabled = 1;
  c->mode = mode;
  c->level = level;
  c->hover = 0;
  if (rect) std::memcpy(c->rect, rect, sizeof c->rect);
}

void TASK_Click_SetParam(TASK* t, int row, int col, uint32_t value) {
  if (!t->click || row < 0 || row > 1 || col < 0 || col > 2) return;
  t->click->param[row][col] = value;
}

int TASK_Click_GetRect(TASK* t, int32_t* out) {
  const TaskClickArea* c = t->click;
  if (!c) return 0;
  if (c->mode == 0) {
    std::memcpy(out, c->rect, sizeof c->rect);
    return 1;
  }
  if (!t->disp) return 0;
  // Modes 1 and 2 measure the task's bitmap size at its sprite's position, or
  // the sprite's bounds moved by its position (a bitmap object keeps its size
  // at its position plus its drawing offset), then add the stored edges.
  const TaskDisplay* d = t->disp;
  const SpriteObject* o = SPR_GetObject(d->sprite);
  if (!o || (c->mode != 1 && c->mode != 2)) return 0;
  RECT r{};
  if (c->mode == 1) {
    if (d->bitmap < 0) return 0;
    int32_t w = 0, h = 0;
    SPR_GetBitmapSize(d->bitmap, &w, &h);
    r = RECT{o->x, o->y, o->x + w, o->y + h};
  } else {
    SPR_GetBounds(d->sprite, &r);
    RECT_Offset(&r, o->x, o->y);
  }
  if (o->type == SPR_TYPE_BITMAP) {
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    r = RECT{o->x + o->offsetX, o->y + o->offsetY, o->x + o->offsetX + w, o->y + o->offsetY + h};
  }
  out[0] = r.left + c->rect[0];
  out[1] = r.top + c->rect[1];
  out[2] = r.right + c->rect[2];
  out[3] = r.bottom + c->rect[3];
  return 1;
}

TASK* TASK_Click_Pick(int x, int y) {
  if (!g_ready) return nullptr;
  TASK* hit = nullptr;
  TASK* focused = nullptr;
  for (int level = 8; level >= 0; --level) {
    for (int32_t i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next) {
      TASK* t = TASK_DATA.rec[i];
      TaskClickArea* c = t->click;
      if (!c || !c->enabled || c->level != level) continue;
      if (c->focus == 1)
        c->focus = 0;
      else if (c->focus >= 2)
        focused = t;
      int32_t r[4];
      if (TASK_Click_GetRect(t, r) && RECT_HasPoint(r[0], r[1], r[2], r[3], x, y)) {
        hit = t;
        c->hover = c->hover < 2 ? 2 : 3;
      } else {
        c->hover = c->hover >= 2 ? 1 : 0;
      }
    }
  }
  if (focused && focused != hit) focused->click->focus = 1;
  if (!hit) return nullptr;
  hit->click->focus = hit->click->focus < 2 ? 2 : 3;
  return hit;
}

void TASK_Del_Effects() {
  if (!g_ready) return;
  for (int32_t i = TASK_DATA.activeHead; i >= 0;) {
    TASK* t = TASK_DATA.rec[i];
    if (t->type == TT_TAMA || t->type == TT_EFFECT || t->type == TT_BATGAGE)
      i = TASK_Del(t);
    else
      i = t->next;
  }
}

uint32_t TASK_Count_Effects() {
  if (!g_ready) return 0;
  uint32_t n = 0;
  for (int32_t i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next) {
    const int8_t ty = TASK_DATA.rec[i]->type;
    if (ty == TT_TAMA || ty == TT_EFFECT || ty == TT_BATGAGE) ++n;
  }
  return n;
}

const char* TASK_TypeLabel(int type) {
  static const char* const kLabels[kTaskTypeCount] = {
      "DRAW",       "MOUSECURSOR", "DEBUG_MAIN", "MAP",         "MAP_ANIOBJ",  "MEKA",        "TAMA",
      "EFFECT",     "EFFECT_LOOP", "ACT_ALLEXEC", "ENCOUNT",    "PARTS",       "BATWND",      "BATGAGE",
      "ROCKCURSOR", "HITCNT",      "PRACTICE",   "OPENCOMBAT", "STAGE",       "HELP",        "MENU_BRAIN",
      "MENU_CURSOR", "MENU_SCRBAR", "MENU_PARTS", "MENU_LINE1", "MENU_LINE2", "MENU_MEKA_DATA", "DBGBOX",
  };
  return (type >= 0 && type < kTaskTypeCount) ? kLabels[type] : "";
}

void TASK_InjectAllocFailure(int n) { g_failAlloc = n; }

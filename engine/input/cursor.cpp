/*
 * Runs the mouse cursor as a task that owns a sprite object and a sprite set. CUR_Update copies
 * the mouse record to the object on each run, while CUR_SetShape and CUR_Show change what is shown
 * between runs. The task is kept as an index and looked up on each call, so the calls do nothing
 * or return -1 once it is gone. The mouse record must be filled before CUR_Update runs for the
 * position to be current.
 */
#include "engine/input/cursor.h"

#include <string>

#include "engine/input/input.h"
#include "engine/sprites/sprite.h"
#include "engine/tasks/task.h"
#include "engine/shell/utility.h"
#include "platform/input.h"

uint8_t CUR_MouseMoved = 0;

namespace {

struct CursorData {
  int32_t shape;  // -1 hidden, else 0..4
  // The position seen by the previous CUR_Update, compared with the new one to tell movement.
  int32_t lastX, lastY;
};
static_assert(sizeof(CursorData) == 12);

constexpr int32_t kShapes = 5;
constexpr int32_t kPictureWidth = 640, kPictureHeight = 480;

int32_t g_task = -1;
int32_t g_set = -1;

TASK* CursorTask() { return TASK_Get(g_task); }

CursorData* Data(TASK* t) { return static_cast<CursorData*>(t->data); }

SpriteObject* Object(TASK* t) { return (t && t->disp) ? SPR_GetObject(t->disp->sprite) : nullptr; }

}  // namespace

TASK* CUR_Create(const char* setPath) {
  TASK* t = TASK_Make(TT_MOUSECURSOR, TASK_GROUP_SYSTEM, sizeof(CursorData));
  if (!t) return nullptr;
  TaskDisplay* d = TASK_Display_Make(t);
  t->destructor = CUR_Destroy;
  // Set early because CUR_Show, called at the end of this function, finds the task through it.
  g_task = t->index;

  // The path may be the data path builder's own result: copy it before
  // building another.
  const std::string name = setPath ? setPath : "";
  const std::string path = SYS_MakePath("%s", name.c_str());
  const int set = SPR_FindFreeSet();
  if (set >= 0 && SPR_LoadSet(set, path, 0)) {
    g_set = set;
    const int32_t object = SPR_FindFreeObject();
    if (d && object >= 0 && SPR_CreatePatternObject(object, t->index, 0, 320, 240, set, 0)) {
      d->sprite = object;
      SPR_StartAnim(object, 0, 1, 1);
    }
  } else {
    SYS_DebugPrint("CUR_Create: the cursor set %s was not loaded", path.c_str());
  }
  Data(t)->shape = 0;
  CUR_Show(1);
  return t;
}

TASK* CUR_Start(const char* setPath) {
  TASK* t = CUR_Create(setPath);
  if (!t) return nullptr;
  TASK_Exec_Make(t, 0);
  TASK_Func_Set(t, 0, 0, CUR_Update, nullptr);
  TASK_Func_Set(t, 0, 1, TASK_Func_Idle, nullptr);
  TASK_Func_Change(t, 0, 0);
  CUR_SetShape(0);
  return t;
}

int32_t CUR_Destroy(TASK* t) {
  if (t && t->index == g_task) g_task = -1;
  if (g_set >= 0) SPR_FreeSet(g_set);
  // Marks the set as freed, so a second call does not free it again.
  g_set = -1;
  return 1;
}

void CUR_SetShape(int32_t shape) {
  TASK* t = CursorTask();
  if (!t) return;
  CursorData* c = Data(t);
  // The current shape returns early, so calling this every frame does not restart the animation.
  if (shape == c->shape || shape < -1 || shape >= kShapes) return;
  SpriteObject* o = Object(t);
  if (shape == -1) {
    if (o) o->visible = 0;
  } else if (o) {
    // Shown at once, whatever the show flag says; the next CUR_Update inside the picture sets
    // visible from the flag again.
    o->visible = 1;
    SPR_StartAnim(t->disp->sprite, shape, 1, 1);
  }
  c->shape = shape;
}

void CUR_Show(int32_t flag) {
  TASK* t = CursorTask();
  SpriteObject* o = Object(t);
  if (!o) return;
  const uint8_t show = flag ? 1 : 0;
  // The show flag is kept in ownerByte, apart from visible, because CUR_Update clears visible
  // outside the picture and needs the flag to restore it on return.
  o->ownerByte = show;
  o->visible = (show && Data(t)->shape != -1) ? 1 : 0;
}

int32_t CUR_Update(TASK* t, int) {
  CursorData* c = Data(t);
  const int32_t x = MouseRecord.x, y = MouseRecord.y;
  CUR_MouseMoved = (x != c->lastX || y != c->lastY) ? 1 : 0;
  MouseRecord.moved = CUR_MouseMoved;
  c->lastX = x;
  c->lastY = y;
  if (SpriteObject* o = Object(t)) {
    // The far edges are outside: x 639 still moves the sprite, x 640 hides it.
    if (x >= 0 && x < kPictureWidth && y >= 0 && y < kPictureHeight) {
      // A cursor hidden by shape -1 stays hidden, even with the show flag set.
      if (c->shape != -1) o->visible = o->ownerByte;
      plat::input::ShowSystemCursor(false);
      o->x = static_cast<int16_t>(x);
      o->y = static_cast<int16_t>(y);
    } else {
      // Outside the picture (in a window): the system's pointer shows there.
      o->visible = 0;
    }
  }
  return t->next;
}

int32_t CUR_TaskIndex() { return CursorTask() ? g_task : -1; }

int32_t CUR_GetShape() {
  TASK* t = CursorTask();
  return t ? Data(t)->shape : -1;
}

int32_t CUR_Object() {
  TASK* t = CursorTask();
  return (t && t->disp) ? t->disp->sprite : -1;
}

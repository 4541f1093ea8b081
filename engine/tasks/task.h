// The task pool and its scheduler.
//
// Every battle actor, camera, effect, HUD part, menu window, the cursor, the
// debug windows and the render-pass task is a TASK of the one pool TASK_DATA.
// Each frame the scheduler walks the active list nine times, priority 8 first
// and 0 last, and gives each task whose group shares a bit with RunMask its
// turn: up to eight exec slots, each running the current step of a small step
// program.
#pragma once
#include <cstdint>

#include "engine/tasks/task_battle.h"
#include "engine/tasks/task_motion.h"

struct TASK;

// Step results shared by every run and init function.
constexpr int32_t TASK_NEXT = 999;   // from an init: go on to the next step at once
constexpr int32_t TASK_KILL = -999;  // end the task

constexpr int kTaskCount = 2048;
constexpr int kTaskTypeCount = 28;
constexpr int kExecSlots = 8;
constexpr int kExecSteps = 16;

// Task types (the debug monitor's labels in TASK_TypeLabel).
enum TaskType : int8_t {
  TT_DRAW = 0, TT_MOUSECURSOR, TT_DEBUG_MAIN, TT_MAP, TT_MAP_ANIOBJ, TT_MEKA, TT_TAMA, TT_EFFECT,
  TT_EFFECT_LOOP, TT_ACT_ALLEXEC, TT_ENCOUNT, TT_PARTS, TT_BATWND, TT_BATGAGE, TT_ROCKCURSOR, TT_HITCNT,
  TT_PRACTICE, TT_OPENCOMBAT, TT_STAGE, TT_HELP, TT_MENU_BRAIN, TT_MENU_CURSOR, TT_MENU_SCRBAR,
  TT_MENU_PARTS, TT_MENU_LINE1, TT_MENU_LINE2, TT_MENU_MEKA_DATA, TT_DBGBOX,
};

// Group bits of a task (matched against RunMask).
constexpr uint8_t TASK_GROUP_SYSTEM = 1;  // system and menu tasks
constexpr uint8_t TASK_GROUP_BATTLE = 4;  // battle tasks

// A step's run function: returns the index of the task the walk visits next
// (normally its own task's next index), or TASK_KILL.
using TaskRunFn = int32_t (*)(TASK* t, int slot);
// A step's init function, called once when the step becomes current.
using TaskInitFn = int32_t (*)(TASK* t, int slot, int step);
// Destructor callback, called first when the task is freed.
using TaskDestructorFn = int32_t (*)(TASK* t);

struct ExecStep {
  int32_t kind;      // 0 when made; the step builders store their kind here
  int32_t words[8];  // values of the kind
  void* params;      // zero-filled block of a builder; freed with the slot
  TaskRunFn run;     // TASK_Func_Idle when made
  TaskInitFn init;   // null = none
};

struct Exec {
  int32_t state;    // 1 running, 0 halted, -1 ended (the task is freed at its next turn)
  int32_t count;    // steps appended by the step builders
  int32_t current;  // the step now running, 0..15
  ExecStep steps[kExecSteps];
};

struct TaskDisplay {
  int32_t bitmap;   // bitmap-table entry owned by the task, -1 none
  int32_t sprite;   // main sprite object, -1 none
  int32_t sprite2;  // second sprite object, -1 none
  int32_t anim;     // animation last started on the main sprite
  int32_t word;     // free for the task's kind
  int32_t boxes[3][4];
};

struct TaskClickArea {
  uint8_t enabled;     // 0 = ignored by picking
  int32_t level;       // 0..8; the lowest level under the pointer wins
  int32_t mode;        // 0 stored rectangle, 1 bitmap size at the sprite, 2 sprite bounds
  int32_t rect[4];     // left, top, right, bottom (offsets in modes 1 and 2)
  int32_t reserved;
  uint8_t hover;       // 0 outside, 1 just left, 2 just entered, 3 inside
  uint8_t focus;       // 0 none, 1 just lost, 2 just gained, 3 kept
  uint32_t param[2][3];
};

struct TASK {
  uint8_t active;    // 1 while in use
  int8_t type;       // TaskType
  uint8_t group;     // group mask
  int8_t priority;   // 0..8, 4 when made
  int16_t index;     // own index in the pool
  int32_t work[9];   // free for the task's kind; zeroed when made
  int32_t prev;      // previous task in the active list, -1 for the head
  int32_t next;      // next task in the active list, -1 for the tail; once freed,
                     // the task that followed it when it was freed
  int32_t freeLink;  // next free record while free
  void* data;        // private block, zero-filled, freed with the task
  uint8_t stop;      // ends the task's turn after the current slot
  Exec* exec[kExecSlots];
  TaskDisplay* disp;
  TaskMotion* motion;
  TaskBattle* battle;
  TaskClickArea* click;
  TaskDestructorFn destructor;
  uint32_t serial;   // counts the lives of the record, so a turn notices when its task was freed
};

// The pool. Records live from TASK_InitPool to TASK_FreePool.
struct TaskPool {
  TASK* rec[kTaskCount];
  int32_t activeHead, activeTail;
  int32_t freeHead, freeTail;
  uint16_t count[kTaskTypeCount];
};
extern TaskPool TASK_DATA;

// 1 on success; on an allocation failure shows "メモリ不足です" and returns 0
// (start-up then ends).
int TASK_InitPool();
void TASK_FreePool();
bool TASK_PoolReady();

// A new task at the tail of the active list, or null when no record is free.
TASK* TASK_Make(int type, int groupMask, int dataSize);
// Frees a live task; result the index of the task that followed it, or -1.
// A record that is not in use is left alone (result -1).
int32_t TASK_Del(TASK* t);
void TASK_Release(TASK* t);
int32_t TASK_Work_Clear(TASK* t);
// The live task of an index, or null.
TASK* TASK_Get(int32_t index);
bool TASK_IsLive(int32_t index);

Exec* TASK_Exec_Make(TASK* t, int slot);
int TASK_Func_Set(TASK* t, int slot, int step, TaskRunFn run, TaskInitFn init);
int32_t TASK_Func_Change(TASK* t, int slot, int step);
int32_t TASK_Func_Idle(TASK* t, int slot);

int32_t TASK_Run(TASK* t);
void TASK_RunAll();

TaskDisplay* TASK_Display_Make(TASK* t);
TaskMotion* TASK_Motion_Make(TASK* t);
TaskBattle* TASK_Battle_Make(TASK* t);
TaskClickArea* TASK_Click_Make(TASK* t);
void TASK_Click_Set(TASK* t, int mode, int level, const int32_t* rect);
void TASK_Click_SetParam(TASK* t, int row, int col, uint32_t value);
int TASK_Click_GetRect(TASK* t, int32_t* out);
TASK* TASK_Click_Pick(int x, int y);

void TASK_Del_Effects();
uint32_t TASK_Count_Effects();

// The debug monitor's row label of a task type ("" outside 0..27).
const char* TASK_TypeLabel(int type);

// Testing: the n-th record allocation of the next TASK_InitPool fails (-1 off).
void TASK_InjectAllocFailure(int n);

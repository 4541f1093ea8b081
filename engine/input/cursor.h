// The game's own mouse cursor: a pattern sprite of the cursor sprite set,
// moved to the mouse position every frame by the cursor task, with five
// animated shapes (sequences 0..4 of the set), a show flag, and the note of
// whether the mouse moved since the last frame.
#pragma once
#include <cstdint>

struct TASK;

// 1 when the mouse position of this frame differs from the last frame's.
extern uint8_t CUR_MouseMoved;

// The cursor task (type 1, group 1) with its sprite set loaded from the data
// path of setPath and its pattern object (priority 0) at 320, 240, shape 0,
// shown. Null when no task can be made; without the set the task still keeps
// CUR_MouseMoved, but draws nothing and leaves the system cursor alone.
TASK* CUR_Create(const char* setPath);
// CUR_Create, then exec slot 0 with CUR_Update as step 0 and the idle step as
// step 1, switched to step 0, and shape 0: the start-up's cursor.
TASK* CUR_Start(const char* setPath);
// The task's destructor: forgets the task and frees the cursor's set.
int32_t CUR_Destroy(TASK* t);
// -1 hides the cursor; 0..4 shows it and starts that sequence looping from
// its first step; the current shape and any other value change nothing.
void CUR_SetShape(int32_t shape);
// Sets the show flag (0 or 1); the object shows only while its shape is not -1.
void CUR_Show(int32_t flag);
// The step function: follows the mouse record; the task's next index.
int32_t CUR_Update(TASK* t, int slot);

// The cursor task's index (-1 without one), its shape (-1 hidden) and its
// sprite object (-1 without one).
int32_t CUR_TaskIndex();
int32_t CUR_GetShape();
int32_t CUR_Object();

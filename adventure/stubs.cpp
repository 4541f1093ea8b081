// Stand-ins for the adventure engine's services until its modules are built:
// each does the least its callers rely on. A module that lands replaces its
// lines.
#include "adventure/services.h"

uint32_t AdvWaitMode;
uint32_t AdvSkipping;

// Stand-in: nothing to start, so start-up succeeds.
int AdvInit() { return 1; }
// Stand-in: nothing to release or write.
void AdvExit() {}
// Stand-in: no skipping and no screen objects yet.
void AdvUpdateInput() { AdvSkipping = 0; }
// Stand-in: no layers to draw yet.
void AdvDrawCursorMarks() {}

// Stand-in: no battle director to dispatch to.
int32_t AdvSysCall(int32_t, ScriptArgCell*) { return 0; }

// Stand-in: no game state to save, so the save fails.
int AdvSaveGame(int32_t, int32_t) { return 0; }
// Stand-in: no loading picture yet.
void AdvShowLoadingNotice() {}

// Stand-in: no object manager yet; the object is handed back untouched.
ScreenObject* AdvAddObject(ScreenObject* object, void*) { return object; }

// Stand-ins: no streamed music yet.
void AdvPlayBgm(int32_t, int32_t) {}
void AdvStopBgm() {}
void AdvFadeOutBgm(int32_t) {}
void AdvPlayBgmFadeIn(int32_t, int32_t, int32_t) {}
void AdvPauseBgm() {}
void AdvResumeBgm() {}

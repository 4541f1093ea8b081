// Stand-ins for the adventure engine's services until its modules are built:
// each does the least its callers rely on. A module that lands replaces its
// lines.
#include "adventure/settings/config_file.h"
#include "adventure/objects/object_manager.h"
#include "adventure/objects/ptr_list.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/services.h"
#include "adventure/state/game_state.h"
#include "engine/display/display.h"
#include "engine/sound/sound_effect.h"

uint32_t AdvWaitMode;
uint32_t AdvSkipping;

// Stand-in: the settings (the pad's tables on a good file, the sound-effect
// volume), the object manager, the game state and the back log, so start-up
// succeeds and games can be saved.
int AdvInit() {
  AdvLoadConfig();
  AdvCreateObjectManager();
  SE_SetVolume(g_SystemBlock.SeVolume * 50 / 128);
  g_GameState = new GameState;
  AdvBackLog = new PtrList;
  AdvPreloadList = new PtrList;
  return 1;
}
// Stand-in: the objects of the stand-in start-up to release and the settings
// to write.
void AdvExit() {
  AdvResetScene();
  AdvReleasePreloadedPictures();
  delete AdvPreloadList;
  AdvPreloadList = nullptr;
  delete AdvBackLog;
  AdvBackLog = nullptr;
  delete g_GameState;
  g_GameState = nullptr;
  AdvDestroyObjectManager();
  AdvSaveConfig();
}
// Stand-in: no skipping and no wait step yet; the screen objects run.
void AdvUpdateInput() {
  AdvSkipping = 0;
  AdvFlushObjects();
  AdvSweepObjects();
  AdvUpdateObjects();
}
// Stand-in: the layers are drawn; no cursor marks yet.
void AdvDrawCursorMarks() { AdvDrawObjects(); }

// Stand-in: no battle director to dispatch to.
int32_t AdvSysCall(int32_t, ScriptArgCell*) { return 0; }

// Stand-in until the transition classes are built: no object, so the
// launchers add nothing.
ScreenObject* AdvMakeTransition(TransitionKind) { return nullptr; }
// Stand-in until the standing characters are built: no character is placed.
ScreenObject* AdvPlaceCharacter(int32_t, int32_t) { return nullptr; }
// Stand-in until the sound cache is built: no ambience plays.
void AdvPlayAmbience(int, const char*) {}

// Stand-ins: no streamed music yet.
void AdvPlayBgm(int32_t, int32_t) {}
void AdvStopBgm() {}
void AdvFadeOutBgm(int32_t) {}
void AdvPlayBgmFadeIn(int32_t, int32_t, int32_t) {}
void AdvPauseBgm() {}
void AdvResumeBgm() {}

// Temporary stand-ins while the sound and animation classes are not on main.
#include "adventure/objects/object_manager.h"
#include "adventure/objects/ptr_list.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/runtime/startup.h"
#include "adventure/services.h"
#include "adventure/settings/config_file.h"
#include "engine/sound/sound_effect.h"

// The configuration is loaded first because SeVolume feeds the volume call: 128 becomes 50, and 64
// becomes 25.
int AdvInit() {
  AdvLoadConfig();
  AdvCreateObjectManager();
  SE_SetVolume(g_SystemBlock.SeVolume * 50 / 128);
  g_GameState = new GameState;
  AdvBackLog = new PtrList;
  AdvPreloadList = new PtrList;
  return 1;
}
// The scene is reset while the manager and back log still exist, since the reset frees the log's
// entries. Preloaded pictures are likewise released before their list is deleted.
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
// Does only the object steps and keeps AdvSkipping at 0.
void AdvUpdateInput() {
  AdvSkipping = 0;
  AdvFlushObjects();
  AdvSweepObjects();
  AdvUpdateObjects();
}
void AdvDrawCursorMarks() { AdvDrawObjects(); }
void AdvPlayBgm(int32_t, int32_t) {}
void AdvStopBgm() {}
void AdvFadeOutBgm(int32_t) {}
void AdvPlayBgmFadeIn(int32_t, int32_t, int32_t) {}
void AdvPauseBgm() {}
void AdvResumeBgm() {}
void AdvPlayAmbience(int, const char*) {}

// Stand-ins for the adventure engine's services until its modules are built:
// each does the least its callers rely on. A module that lands replaces its
// lines.
#include "adventure/settings/config_file.h"
#include "adventure/objects/object_manager.h"
#include "adventure/services.h"
#include "engine/display/display.h"
#include "engine/sound/sound_effect.h"
#include "platform/sound.h"

uint32_t AdvWaitMode;
uint32_t AdvSkipping;

// Stand-in: the settings (the pad's tables on a good file, the sound-effect
// volume) and the object manager, so start-up succeeds.
int AdvInit() {
  AdvLoadConfig();
  AdvCreateObjectManager();
  SE_SetVolume(g_SystemBlock.SeVolume * 50 / 128);
  return 1;
}
// Stand-in: the object manager to release and the settings to write.
void AdvExit() {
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

// Stand-in: no game state to save, so the save fails.
int AdvSaveGame(int32_t, int32_t) { return 0; }
// Stand-in: no loading picture yet.
void AdvShowLoadingNotice() {}

// Stand-ins: no streamed music yet.
void AdvPlayBgm(int32_t, int32_t) {}
void AdvStopBgm() {}
void AdvFadeOutBgm(int32_t) {}
void AdvPlayBgmFadeIn(int32_t, int32_t, int32_t) {}
void AdvPauseBgm() {}
void AdvResumeBgm() {}

// Sound objects ---------------------------------------------------------------

void SoundBuffer::Release() {
  if (!buffer) return;
  plat::snd::Stop(buffer);
  plat::snd::ReleaseBuffer(buffer);
  buffer = nullptr;
}

void SoundBuffer::PlayOnce() {
  loop = 0;
  if (!buffer) return;
  plat::snd::SetPosition(buffer, 0);
  plat::snd::Play(buffer, false);
}

void SoundBuffer::PlayLoop() {
  loop = 1;
  if (buffer) plat::snd::Play(buffer, true);
}

void SoundBuffer::Stop() {
  if (buffer) plat::snd::Stop(buffer);
}

void SoundBuffer::Pause() {
  if (buffer) plat::snd::Stop(buffer);
}

void SoundBuffer::Resume() {
  if (buffer) plat::snd::Play(buffer, loop != 0);
}

SoundBuffer::~SoundBuffer() { Release(); }

// Stand-in until the adventure sound module reads WAV files: the old buffer
// goes and nothing is loaded.
int SoundBuffer::LoadFile(const char*) {
  Release();
  return 0;
}

/*
 * Defines the shared variables through which the adventure side's parts find each other, with a
 * few functions over them. Static storage starts as zero, so the pointers are null and the
 * counters 0 until other code sets them, apart from the few with an initialiser. The game-state
 * accessors can be called while no state exists, and AdvSerializeContext gathers the scattered
 * words a save needs into one value.
 */
#include "adventure/runtime/adv_runtime.h"

#include <cstring>

#include "adventure/services.h"
#include "engine/services.h"
#include "platform/clock.h"

PacArchive* AdvGroups[kGroupCount];
PacArchive* AdvMainGroup() { return AdvGroups[kGroupMain]; }

AniBank* AdvAniBank;
ImageCache* AdvImageCacheObject;  // the bank's image cache while the bank lives
ImageCache* AdvImageCache() { return AdvImageCacheObject; }
SoundCache* AdvSoundCache;
StreamSound* AdvBgmPlayer;
SoundBuffer* AdvVoice;
SoundBuffer* AdvSoundSlots[3];
SoundBuffer* AdvSystemSounds[kSystemSounds];
BitmapFont* AdvFonts[kAdvFontCount];
FontSheet* AdvSheetFonts[2];
GameState* g_GameState;
AdvScriptHost* AdvScript;
PtrList* AdvBackLog;
ImageSurface* AdvRenderTarget;
PtrList* AdvPreloadList;
PtrList* AdvLists[2];
AniFile* AdvCursorAni;

ScreenObject* MessageWindows[kMessageWindowSlots];
ScreenObject* TextAreas[kMessageWindowSlots];
ScreenObject* FaceIcons[kMessageWindowSlots];
ScreenObject* ObjectSlots[kObjectSlots];
ScreenObject* EffectSlots[kEffectSlots];
ScreenObject* AniEffectSlots[kAniEffectSlots];
ScreenObject* PageMarker;

ScreenObject* ActiveEventPicture;
ScreenObject* ActiveTransition;
ScreenObject* ActiveMenuBar;
ScreenObject* ActiveSaveMenu;
ScreenObject* ActiveSelectMenu;
ScreenObject* ActiveBackLog;
ScreenObject* ActiveFlowChart;
ScreenObject* ActiveConfigScreen;
ScreenObject* ActiveChapterCard;
ScreenObject* ActiveBattleResult;
ScreenObject* ActiveRanking;
ScreenObject* ActiveEquipment;
ScreenObject* ActiveCgMode;
ScreenObject* ActiveCgAlbum;
ScreenObject* ActiveSoundMode;
ScreenObject* ActiveDemo;
ScreenObject* ActiveDatabase;
ScreenObject* ActiveGameOver;
ScreenObject* ActiveConfirmDialog;
ScreenObject* ActiveOpeningMovie;
ScreenObject* ActiveBox;
ScreenObject* ActiveNotice;
ScreenObject* ActivePushStart;
ScreenObject* ActiveRestTime;

// Returns the address of the register, not the object in it, so a caller can both read and clear
// it. Index 0 gives ActiveEventPicture's address and 23 ActiveRestTime's; -1 and 24 give null. The
// order must stay that of the header's declarations, since callers know a screen only by its
// number.
ScreenObject** ScreenRegister(int index) {
  static ScreenObject** const kRegisters[kScreenRegisters] = {
      &ActiveEventPicture, &ActiveTransition, &ActiveMenuBar,      &ActiveSaveMenu,    &ActiveSelectMenu,
      &ActiveBackLog,      &ActiveFlowChart,  &ActiveConfigScreen, &ActiveChapterCard, &ActiveBattleResult,
      &ActiveRanking,      &ActiveEquipment,  &ActiveCgMode,       &ActiveCgAlbum,     &ActiveSoundMode,
      &ActiveDemo,         &ActiveDatabase,   &ActiveGameOver,     &ActiveConfirmDialog, &ActiveOpeningMovie,
      &ActiveBox,          &ActiveNotice,     &ActivePushStart,    &ActiveRestTime};
  return index >= 0 && index < kScreenRegisters ? kRegisters[index] : nullptr;
}

int32_t ActionA, ActionSkip, ActionC;
int32_t MouseMoved;
int32_t AutoSkip;
int32_t SkipActive, SkipAllowed;
int32_t InputConsumed;
int32_t ShakeX, ShakeY;
int32_t ClockFrames;
int32_t CommandCounter;
int32_t WaitCount, WaitTarget, WaitSlot;
int32_t ConfirmResult;
int32_t AdvCurrentSlot;
int32_t AdvPlayMode;
int32_t LastCommand;
int32_t ScreenshotNumber;
int32_t AdvCurrentWindow;
int32_t AdvSystemState;
// Needs its own initialiser, because the zero of static storage would not mean "none".
int32_t CurrentBgm = -1;

int32_t UpdateLevel1;
int32_t UpdateLevel2;
int32_t ContentAlwaysOn = 1;
// Agrees with UpdateLevel2 starting at 0; the two have to change together.
int32_t CgModeEntries = 174;

ReplaySlotInfo ReplaySlotTable[kReplaySlots];

const MessageWindowSource* AdvMessageWindowSource;
MessageWindowRecord AdvLoadedWindows[kMessageWindowSlots];

namespace {

// The parameter is a reference to an array of exactly six, so a buffer of another length does not
// compile.
void LocalTimeNow(int32_t (&date)[6]) { plat::LocalTime(date); }

}  // namespace

// Called without a null test, so a replacement must be a real function and fill all six values.
void (*AdvLocalTime)(int32_t (&date)[6]) = LocalTimeNow;

// The words are read at the moment of the call, so a context kept for a later frame would carry an
// old date and wait mode.
SerializeContext AdvSerializeContext() {
  SerializeContext context;
  context.windows = AdvMessageWindowSource;
  context.currentWindow = AdvCurrentWindow;
  context.lastCommand = LastCommand;
  context.waitMode = AdvWaitMode;
  AdvLocalTime(context.date);
  context.bestCombo = PilotSkills[0].bestComboHits;
  context.bestDamage = PilotSkills[0].bestComboDamage;
  return context;
}

// Without a game state the result is 0, which a caller cannot tell from a stored 0.
int32_t AdvGetStoryWord() { return g_GameState != nullptr ? g_GameState->StoryWord() : 0; }
int32_t AdvGetScreenFilled() { return g_GameState != nullptr ? g_GameState->ScreenFilled() : 0; }
// The accessor yields a reference, so the assignment writes into the state itself; without a state
// the value is dropped.
void AdvSetScreenFilled(int32_t value) {
  if (g_GameState != nullptr) g_GameState->ScreenFilled() = value;
}
int32_t AdvGetRunOverWord() { return g_GameState != nullptr ? g_GameState->RunOverWord() : 0; }
void AdvSetRunOverWord(int32_t value) {
  if (g_GameState != nullptr) g_GameState->RunOverWord() = value;
}
void AdvSetResultMarker(int32_t value) {
  if (g_GameState != nullptr) g_GameState->resultMarker = value;
}

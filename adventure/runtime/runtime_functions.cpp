/*
 * Starts screen transitions, moves the script to a scenario and entry, and keeps the back log,
 * event picture, object slots and preload list in step with the game state. Most transitions go
 * through Launch, where a row of flags chooses the preparations; the crossfade and capture fade
 * have sequences of their own. A scenario jump ends in AdvSetEntry, which also serves jumps inside
 * a scenario. The functions share g_GameState, the slot arrays and the object manager, and test
 * for null where one of these may not exist yet.
 */
#include "adventure/runtime/runtime_functions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "adventure/adv_debug.h"
#include "adventure/objects/object_manager.h"
#include "adventure/objects/ptr_list.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/event_cg_picture.h"
#include "adventure/scene/transitions.h"
#include "adventure/script/script_host.h"
#include "adventure/services.h"
#include "adventure/settings/config_file.h"
#include "adventure/settings/info_tables.h"
#include "adventure/state/game_state.h"
#include "battle_modes/services.h"
#include "engine/services.h"

// ---------------------------------------------------------------------------
// Transitions
// ---------------------------------------------------------------------------

int32_t AdvScaleFadeStep(int32_t step) {
  // At speed 1 a step of 5 becomes 2 and a step of 1 stays 1, while -1 becomes 0. At speed 3 a
  // step of 5 becomes 10.
  switch (g_SystemBlock.FadeSpeed) {
    case 1: {
      // Halved, but a positive step never becomes 0: the fade must end.
      const int32_t half = step / 2;
      return step > 0 && half < 1 ? 1 : half;
    }
    case 3:
      // Doubled; a step beyond half the range keeps the largest value.
      return static_cast<int32_t>(std::clamp<int64_t>(int64_t{step} * 2, INT32_MIN, INT32_MAX));
    default:
      return step;
  }
}

namespace {

// The rows below fill these flags by position, so a field moved or inserted here changes their
// meaning unless every row is changed with it.
struct LaunchSteps {
  bool scaled;
  bool unfill;        // screen-filled flag := 0
  bool finishFades;   // the standing characters shown fully first
  bool killRunning;   // the running transition goes
  bool clearTarget;   // render target cleared to black
  bool alwaysClose;   // message layers closed even when variable 65 is set
};

// Without a game state the answer is false, so the message layers are closed.
bool KeepMessages() { return g_GameState != nullptr && g_GameState->variables[kVarKeepMessages] != 0; }

// Common path of the launchers. The old picture is captured first, then the running transition is
// killed if asked and the new one added, and the message layers close last. A kind that cannot be
// made adds no object, yet the remaining steps still run.
void Launch(TransitionKind kind, int32_t type, int32_t step, const LaunchSteps& s) {
  if (s.scaled) step = AdvScaleFadeStep(step);
  if (s.unfill && g_GameState != nullptr) g_GameState->screenFilled = 0;
  ObjectManager* manager = AdvObjectManager();
  if (manager != nullptr) {
    // Brings the object list up to date before anything is captured from it.
    manager->Flush();
    manager->Sweep();
  }
  // Must come before the capture, or a character still fading in would be captured half
  // transparent.
  if (s.finishFades) AdvFinishCharacterFades();
  if (manager != nullptr) manager->DrawForCapture(0);
  // Killed only after the capture has been drawn, so the old transition is still there for it.
  if (s.killRunning && ActiveTransition != nullptr) ActiveTransition->Kill();
  if (ScreenObject* object = AdvMakeTransition(kind)) {
    ObjectParams params;
    params[6] = step;
    params[8] = type;
    AdvAddObject(object, &params);
  }
  if (s.clearTarget && AdvRenderTarget != nullptr) AdvRenderTarget->Clear();
  if (s.alwaysClose || !KeepMessages()) AdvClearMessageLayers();
}

// The In rows clear the screen-filled flag and finish character fades; the Out rows kill the
// running transition instead. Only a fade in clears the render target, and the block, dive and
// leave rows take the step unscaled.
constexpr LaunchSteps kFadeInSteps{true, true, true, false, true, false};
constexpr LaunchSteps kFadeOutSteps{true, false, false, true, false, false};
constexpr LaunchSteps kCellInSteps{true, true, true, false, false, false};
constexpr LaunchSteps kCellOutSteps{true, false, false, true, false, false};
constexpr LaunchSteps kBlockInSteps{false, true, true, false, false, false};
constexpr LaunchSteps kBlockOutSteps{false, false, false, true, false, false};
constexpr LaunchSteps kDiveSteps{false, true, true, false, false, true};
constexpr LaunchSteps kLeaveSteps{false, false, false, true, false, true};

// AdvRemoveObject reads ActiveEventPicture to choose between Kill and BeginClose, so the picture
// is dealt with before the slots.
void RemoveEveryObject() {
  AdvRemoveCg();
  for (int32_t slot = 0; slot < kObjectSlots; ++slot) AdvRemoveObject(slot);
}

}  // namespace

// Among the fade types, even numbers bring the scene in and odd numbers take it out.
void AdvFadeIn(int32_t step) { Launch(TransitionKind::kFade, 0, step, kFadeInSteps); }
void AdvFadeOut(int32_t step) { Launch(TransitionKind::kFade, 1, step, kFadeOutSteps); }
void AdvFadeInFromWhite(int32_t step) { Launch(TransitionKind::kFade, 2, step, kFadeInSteps); }
void AdvFadeOutToWhite(int32_t step) { Launch(TransitionKind::kFade, 3, step, kFadeOutSteps); }
void AdvGlitchIn(int32_t step) { Launch(TransitionKind::kFade, 4, step, kFadeInSteps); }
void AdvGlitchOut(int32_t step) { Launch(TransitionKind::kFade, 5, step, kFadeOutSteps); }
void AdvCellTransitionIn(int32_t step) { Launch(TransitionKind::kCell, 0, step, kCellInSteps); }
void AdvCellTransitionOut(int32_t step) { Launch(TransitionKind::kCell, 1, step, kCellOutSteps); }
void AdvBlockWipeIn(int32_t step) { Launch(TransitionKind::kBlockFlip, 0, step, kBlockInSteps); }
void AdvBlockWipeOut(int32_t step) { Launch(TransitionKind::kBlockFlip, 1, step, kBlockOutSteps); }
void AdvStartDive() { Launch(TransitionKind::kDive, 0, 0, kDiveSteps); }
void AdvStartLogout() {
  // The launch comes first because it captures the scene; with the objects removed earlier the
  // capture would lack them.
  Launch(TransitionKind::kLogout, 0, 0, kLeaveSteps);
  RemoveEveryObject();
}
void AdvStartAbort() {
  Launch(TransitionKind::kAbort, 0, 0, kLeaveSteps);
  RemoveEveryObject();
}

// Captures nothing and leaves the running transition alone, unlike Launch. Flush and sweep come at
// the end, after the message layers have been told to close.
void AdvStartCrossfade(int32_t parameter, int32_t step) {
  if (g_GameState != nullptr) g_GameState->screenFilled = 0;
  step = AdvScaleFadeStep(step);
  if (ScreenObject* object = AdvMakeTransition(TransitionKind::kCrossfade)) {
    ObjectParams params;
    params[1] = parameter;
    params[6] = step;
    AdvInitThenAddObject(object, &params);
  }
  if (!KeepMessages()) AdvClearMessageLayers();
  AdvFlushObjects();
  AdvSweepObjects();
}

// The first argument is ignored. The second goes both to the capture and to word 1 of the new
// transition.
void AdvStartCaptureFade(int32_t, int32_t parameter) {
  AdvFlushObjects();
  if (ObjectManager* manager = AdvObjectManager()) manager->DrawForCapture(parameter);
  if (ScreenObject* object = AdvMakeTransition(TransitionKind::kCaptureFade)) {
    ObjectParams params;
    params[1] = parameter;
    AdvAddObject(object, &params);
  }
  AdvFlushObjects();
}

ImageSurface* AdvCaptureBackdrop() {
  // The cast yields null both when no transition runs and when it is of another class.
  auto* fade = dynamic_cast<CaptureFadeTransition*>(ActiveTransition);
  return fade != nullptr && fade->state == 1 ? fade->Backdrop() : nullptr;
}

void AdvFinishTransition() {
  // Only the state changes; nothing is killed or removed here.
  if (ActiveTransition != nullptr) ActiveTransition->state = 2;
}

void AdvDrawSceneForCapture() {
  if (ObjectManager* manager = AdvObjectManager()) manager->DrawForCapture(0);
}

void AdvFinishCharacterFades() {
  for (int slot = 0; slot < kCharacterSlots; ++slot) {
    ScreenObject* character = ObjectSlots[slot];
    // State 0 is the fade-in. Characters in any other state, such as closing ones, are left as
    // they are.
    if (character != nullptr && character->state == 0) {
      character->state = 1;
      character->progress = 256;
    }
  }
}

// ---------------------------------------------------------------------------
// Scenario
// ---------------------------------------------------------------------------

bool AdvJumpToScenario(const char* name, int32_t entry) {
  // The game state is written only after the script has started, so a failed jump leaves the
  // scenario name and entry untouched.
  if (AdvScript == nullptr || g_GameState == nullptr) return false;
  if (!AdvScript->StartScript(AdvMainGroup(), name)) {
    AdvDebugReport("Scenario \"%s\" cannot be started", name);
    return false;
  }
  // Clearing the whole field and copying one byte less than its size keeps it terminated. The name
  // must not point into this field, since it is wiped before the copy.
  std::memset(g_GameState->scenario, 0, sizeof g_GameState->scenario);
  std::strncpy(g_GameState->scenario, name, sizeof g_GameState->scenario - 1);
  const int index = FindScenario(name);
  // A name outside the scenario table keeps the previous index.
  if (index >= 0) g_GameState->scenarioIndex = index;
  AdvSetEntry(entry);
  return true;
}

// The script and the command counter are moved even without a game state. Both command counts
// restart at 0 because they belong to the entry being left.
void AdvSetEntry(int32_t entry) {
  if (AdvScript != nullptr) AdvScript->JumpToLabel(entry);
  CommandCounter = 0;
  if (g_GameState == nullptr) return;
  g_GameState->entry = entry;
  g_GameState->savedCommandCount = 0;
}

// ---------------------------------------------------------------------------
// Back log
// ---------------------------------------------------------------------------

void AdvPushBackLog(uint32_t colour, const char* text) {
  if (AdvBackLog == nullptr || text == nullptr) return;
  // The log owns the entry from Append on; trimming and AdvClearBackLog are where it is deleted.
  auto* entry = new BackLogEntry;
  entry->colour = colour;
  // A longer text is cut after its last whole character.
  size_t n = 0;
  while (text[n] != '\0') {
    // A lead byte right before the terminator counts as one, so the loop cannot step over the end.
    // With 1022 bytes taken, a two-byte character would make 1024, more than 1023, and the text is
    // cut at 1022.
    const size_t len = IsSjisLead(static_cast<uint8_t>(text[n])) && text[n + 1] != '\0' ? 2 : 1;
    if (n + len > kBackLogTextMax) break;
    n += len;
  }
  std::memcpy(entry->text, text, n);
  entry->text[n] = '\0';
  AdvBackLog->Append(entry);
  // A size of 0 or less means 64 entries.
  const uint32_t cap = g_SystemBlock.BackLogSize > 0 ? static_cast<uint32_t>(g_SystemBlock.BackLogSize) : 64;
  while (AdvBackLog->Count() > cap) {
    // First also makes the oldest entry the current one, which RemoveCurrent then unlinks.
    delete static_cast<BackLogEntry*>(AdvBackLog->First());
    AdvBackLog->RemoveCurrent();
  }
}

void AdvClearBackLog() {
  if (AdvBackLog == nullptr) return;
  // The list holds plain void pointers, so the entries are deleted here before the list is
  // emptied.
  for (void* item = AdvBackLog->First(); item != nullptr; item = AdvBackLog->Next())
    delete static_cast<BackLogEntry*>(item);
  AdvBackLog->RemoveAll();
}

// ---------------------------------------------------------------------------
// Volumes (hundredths of a decibel; -10000 is silence)
// ---------------------------------------------------------------------------

int32_t AdvBgmVolume(int32_t setting) {
  // Zero needs its own case, as the formula would give only -5000. In whole numbers, 64 gives 57 -
  // 128 = -71 and so -2773, and 128 gives -507.
  if (setting == 0) return -10000;
  return ((115 * setting / 128 - 128) * 5000) / 128;
}

int32_t AdvSoundCacheVolume(int32_t setting) {
  // Here 128 gives 0, the full level, and 64 gives -2500; zero would give -5000 without this case.
  if (setting == 0) return -10000;
  return (5 * setting - 640) * 1000 / 128;
}

// ---------------------------------------------------------------------------
// Event pictures
// ---------------------------------------------------------------------------

void AdvMarkCgSeen(int32_t id) {
  // Negative ids stand for screen copies and have no table entry. The search ends at the first
  // match, and the configuration is saved only when a flag really changes, not on every showing.
  if (id < 0) return;
  for (int row = 0; row < kCgRows; ++row)
    for (int column = 0; column < kCgColumns; ++column) {
      if (CGInfo[row].cg[column] != id) continue;
      if (g_SystemBlock.CgSeenFlags[row][column] == 0) {
        g_SystemBlock.CgSeenFlags[row][column] = 1;
        AdvSaveConfig();
      }
      return;
    }
}

void AdvShowCg(int32_t id) {
  // Must come first: it writes -1 to eventCg, which would otherwise wipe the new id.
  AdvRemoveCg();
  ObjectParams params;
  params[1] = id;
  AdvAddObject(new EventCgPicture, &params);
  if (g_GameState != nullptr) g_GameState->eventCg = id;
  AdvMarkCgSeen(id);
}

// Without an active picture nothing is touched, not even eventCg.
void AdvRemoveCg() {
  if (ActiveEventPicture == nullptr) return;
  ActiveEventPicture->Kill();
  if (g_GameState == nullptr) return;
  g_GameState->eventCg = -1;
  // The scene under the picture runs again unless a fill covers it.
  if (g_GameState->screenFilled == 0) {
    BAT_Run_Set(1);
    RP_HoldScenePasses(1);
  }
}

// ---------------------------------------------------------------------------
// Objects and layers
// ---------------------------------------------------------------------------

void AdvRemoveObject(int32_t slot) {
  // An object hidden by a fill, with no event picture up, is killed at once; otherwise it gets its
  // closing phase. The character entry becomes -1 even if the slot was already empty, and the slot
  // pointer itself is not cleared here.
  if (slot < 0 || slot >= kObjectSlots) return;
  ScreenObject* object = ObjectSlots[slot];
  if (object != nullptr) {
    const bool filled = g_GameState != nullptr && g_GameState->screenFilled != 0;
    if (ActiveEventPicture == nullptr && filled)
      object->Kill();
    else
      object->BeginClose();
  }
  if (slot < kCharacterSlots && g_GameState != nullptr) g_GameState->characters[slot] = -1;
}

// Text areas and face icons lose their registers at once, while message windows keep theirs during
// the closing.
void AdvClearMessageLayers() {
  for (ScreenObject*& text : TextAreas) {
    if (text != nullptr) text->BeginClose();
    text = nullptr;
  }
  for (ScreenObject* window : MessageWindows)
    if (window != nullptr) window->BeginClose();
  for (ScreenObject*& face : FaceIcons) {
    if (face != nullptr) face->BeginClose();
    face = nullptr;
  }
}

// The registers are cleared after KillAll because they would otherwise point at killed objects.
void AdvResetScene() {
  AdvClearBackLog();
  if (ObjectManager* manager = AdvObjectManager()) manager->KillAll();
  PageMarker = nullptr;
  for (ScreenObject*& o : AniEffectSlots) o = nullptr;
  for (ScreenObject*& o : EffectSlots) o = nullptr;
  for (ScreenObject*& o : FaceIcons) o = nullptr;
  for (ScreenObject*& o : ObjectSlots) o = nullptr;
  for (ScreenObject*& o : TextAreas) o = nullptr;
  for (int i = 0; i < kScreenRegisters; ++i) *ScreenRegister(i) = nullptr;
}

// ---------------------------------------------------------------------------
// Other
// ---------------------------------------------------------------------------

uint16_t AdvGetTextColour(int32_t index) {
  // Any index outside 0..15 uses entry 16, and 11 and 12 change places.
  int32_t entry = 16;
  if ((index >= 0 && index <= 10) || (index >= 13 && index <= 15))
    entry = index;
  else if (index == 11)
    entry = 12;
  else if (index == 12)
    entry = 11;
  return g_SystemBlock.TextPalette[entry];
}

void AdvPreloadPicture(const char* name, int32_t colorKey) {
  ImageCache* cache = AdvImageCache();
  if (cache == nullptr || AdvPreloadList == nullptr) return;
  // One list entry per successful Acquire, so AdvReleasePreloadedPictures gives back exactly as
  // many as were taken.
  if (ImageSurface* picture = cache->Acquire(AdvMainGroup(), name, colorKey)) AdvPreloadList->Append(picture);
}

void AdvReleasePreloadedPictures() {
  if (AdvPreloadList == nullptr) return;
  ImageCache* cache = AdvImageCache();
  for (void* item = AdvPreloadList->First(); item != nullptr; item = AdvPreloadList->Next())
    if (cache != nullptr) cache->Release(static_cast<ImageSurface*>(item));
  AdvPreloadList->RemoveAll();
}

// Example: 305 with minimum 4 writes 5, 0, 3, 0 and returns 4. Zero has no digits of its own, so
// with minimum 0 it returns 0.
int32_t AdvSplitDigits(int32_t n, int32_t* digits, int32_t minimum) {
  int32_t count = 0;
  for (int32_t v = n; v > 0; v /= 10) digits[count++] = v % 10;
  while (count < minimum) digits[count++] = 0;
  return count;
}

/*
 * Saves and loads whole games on top of SaveFile, and keeps the current dive point file matched
 * with the companion copy beside each user slot. A save either serializes the running GameState
 * or, once the dive point is passed, writes the dive point's contents again with a few current
 * values. A load reads the slot completely, then replaces the dive point, the globals and the
 * GameState, and rebuilds sound, characters, picture and windows from them. SaveFile::Write packs
 * g_BattleSnapshot and PilotSkills as they stand, so these must be set before it is called.
 */
#include "adventure/state/save_game.h"

#include <cstring>
#include <memory>
#include <vector>

#include "adventure/adv_debug.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/services.h"
#include "adventure/settings/config_file.h"
#include "adventure/state/save_file.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/bytes.h"
#include "platform/files.h"

namespace si = state_image;

namespace {

// Must name the same file as SaveFileName(kDivePointSlot): slot 997 plus 1 gives 998.
const char kDivePointFile[] = "Save\\Save998.dat";
const char kLoadingPicture[] = "Loading.bmp";

// Words of a state image read from a file and written again.
void PutImageWord(uint8_t* image, size_t offset, int32_t value) {
  static_assert(si::kPendingLoadout + 4 <= kStateImageSize);
  // An offset without room for four bytes is ignored: in an image of 21,180 bytes the last one
  // accepted is 21,176.
  if (offset + 4 <= kStateImageSize) plat::le::Put32(image + offset, static_cast<uint32_t>(value));
}

// The current companion of a user slot goes; the dive point (when there is
// one) becomes its new companion.
void ReplaceCompanion(int32_t slot) {
  const std::string companion = CompanionFileName(slot);
  if (plat::fs::Exists(kDivePointFile)) {
    // When the copy fails, the old companion is removed too. It belongs to the save just replaced,
    // and AdvLoadGame would bring it back as the dive point of the new one.
    if (!AdvCopySaveFile(kDivePointFile, companion.c_str())) plat::fs::Remove(companion);
  } else {
    plat::fs::Remove(companion);
  }
}

}  // namespace

bool AdvCopySaveFile(const char* from, const char* to) {
  std::vector<uint8_t> bytes;
  // The source is read whole before the target is touched, so a failed read cannot damage the
  // target.
  if (!plat::fs::ReadAll(from, bytes, kMaxSaveFileSize)) {
    AdvDebugReport("%s: cannot be read (%s); not copied to %s", from, plat::fs::LastError(), to);
    return false;
  }
  plat::fs::MakeDirs("Save");
  if (!plat::fs::AtomicReplace(to, bytes.data(), bytes.size())) {
    AdvDebugReport("%s: cannot be written (%s); the previous file is kept", to, plat::fs::LastError());
    return false;
  }
  return true;
}

void AdvCaptureThumbnail(uint16_t* pixels) {
  // Cleared first, so that the early returns below still leave a defined picture of zero pixels
  // for the save.
  std::memset(pixels, 0, kThumbnailBytes);
  if (g_Display.renderTarget == nullptr) return;
  // Has to come before the stretch below, which copies whatever the render target holds at that
  // moment.
  if (ObjectManager* manager = AdvObjectManager()) manager->DrawForThumbnail();
  ImageSurface screen(&g_Display.renderTarget);
  ImageSurface thumb;
  if (!thumb.Create(kThumbnailWidth, kThumbnailHeight, 0)) return;
  screen.DrawStretch(&thumb, nullptr, nullptr, 0, 256);
  thumb.ReadPixels(pixels, kThumbnailWidth, kThumbnailHeight);
}

int AdvSaveGame(int32_t slot, int32_t diveCaption) {
  AdvSaveConfig();
  GameState* state = g_GameState;
  if (state == nullptr) {
    AdvDebugReport("Save: no game state; slot %d not written", slot);
    return 0;
  }
  // Taken once, ahead of the two paths, because both store it as the date of the save.
  int32_t date[6];
  AdvLocalTime(date);

  // With the flag set but no dive point file, the save falls through to the ordinary path.
  if (state->diveFlag != 0 && plat::fs::Exists(kDivePointFile)) {
    // After the dive point: the dive point's state with the current skill
    // block 0, play clock, pending loadout and date. The dive point is read
    // and checked whole before anything is replaced.
    std::unique_ptr<SaveContents> dive(new SaveContents);
    if (!SaveFile::Read(kDivePointSlot, kSaveFullAndThumbnail, *dive)) {
      AdvDebugReport("Save: the dive point cannot be read; slot %d not written", slot);
      return 0;
    }
    // SaveFile::Write packs the globals, so the dive point's snapshot and skill block 1 are put
    // there. PilotSkills[0] is left alone, and that is how the current equipment gets into the
    // file.
    g_BattleSnapshot = dive->snapshot;
    PilotSkills[1] = dive->skills[1];
    for (int i = 0; i < 6; ++i) PutImageWord(dive->image, si::kSaveDate + 4 * static_cast<size_t>(i), date[i]);
    PutImageWord(dive->image, si::kPlayClock, state->playHours);
    PutImageWord(dive->image, si::kPlayClock + 4, state->playMinutes);
    PutImageWord(dive->image, si::kPlayClock + 8, state->playSeconds);
    PutImageWord(dive->image, si::kPendingLoadout, state->pendingLoadout);
    if (!SaveFile::Write(dive->image, dive->thumbnail, slot)) return 0;
    // The user slot gets its own copy of the dive point, which AdvLoadGame restores later. A
    // negative slot does not get here, since Write returns 0 for it.
    if (slot < kUserSaveSlots) AdvCopySaveFile(kDivePointFile, CompanionFileName(slot).c_str());
    return 1;
  }

  SerializeContext context = AdvSerializeContext();
  std::memcpy(context.date, date, sizeof date);
  std::unique_ptr<uint8_t[]> image(new uint8_t[kStateImageSize]);
  state->Serialize(image.get(), context);
  // Overwrites the caption field of the finished image, so it must follow Serialize.
  if (diveCaption) {
    std::vector<uint8_t> caption;
    plat::ByteWriter w(caption);
    w.Text(kCaptionDivePoint, si::kCaptionSize);
    std::memcpy(image.get() + si::kCaption, caption.data(), si::kCaptionSize);
  }
  std::unique_ptr<uint16_t[]> thumbnail(new uint16_t[kThumbnailPixels]);
  AdvCaptureThumbnail(thumbnail.get());
  // Must run before SaveFile::Write, which packs g_BattleSnapshot as it then stands.
  BAT_Snap_Save();
  if (AdvWaitMode == kWaitSavePoint) {
    // Loading resumes behind the save command (and the clear count command).
    const int32_t count = state->savedCommandCount + 1 + (state->variables[kVarCleared] != 0 ? 1 : 0);
    // A savedCommandCount of 40 is stored as 41, or as 42 when kVarCleared is set. Only the image
    // is changed; the running state keeps its own count.
    PutImageWord(image.get(), si::kSavedCommandCount, count);
  }
  if (!SaveFile::Write(image.get(), thumbnail.get(), slot)) return 0;
  // The companion follows only a save that was written, so a failed save
  // keeps its old companion too.
  if (slot >= 0 && slot < kUserSaveSlots) {
    ReplaceCompanion(slot);
    SaveSlotTable[slot].resultMarker = 0;
  }
  return 1;
}

int AdvRewriteSaveSlot(int32_t slot) {
  std::unique_ptr<SaveContents> contents(new SaveContents);
  if (!SaveFile::Read(slot, kSaveFullAndThumbnail, *contents)) return 0;
  // The stored snapshot and block 1 go into the globals for Write to pack again. Block 0 from the
  // file is checked but not used, so the one in PilotSkills[0] replaces it.
  g_BattleSnapshot = contents->snapshot;
  PilotSkills[1] = contents->skills[1];
  if (slot < 101 && g_GameState != nullptr) PutImageWord(contents->image, si::kResultMarker, g_GameState->resultMarker);
  return SaveFile::Write(contents->image, contents->thumbnail, slot);
}

int AdvLoadGame(int32_t slot) {
  AdvShowLoadingNotice();
  GameState* state = g_GameState;
  std::unique_ptr<SaveContents> contents(new SaveContents);
  if (state == nullptr || !SaveFile::Read(slot, kSaveFull, *contents)) {
    AdvDebugReport("Load: slot %d cannot be loaded; the game goes on", slot);
    return 0;
  }
  // The slot is good: its dive point becomes the current one.
  if (slot >= 0 && slot < kUserSaveSlots) {
    const std::string companion = CompanionFileName(slot);
    if (plat::fs::Exists(companion)) {
      // If the companion cannot be copied, the dive point is removed, because the one on disk may
      // belong to another game than the slot being loaded.
      if (!AdvCopySaveFile(companion.c_str(), kDivePointFile)) plat::fs::Remove(kDivePointFile);
    } else {
      plat::fs::Remove(kDivePointFile);
    }
  }
  g_BattleSnapshot = contents->snapshot;
  PilotSkills[0] = contents->skills[0];
  PilotSkills[1] = contents->skills[1];
  // Fills the fields that the rest of this function reads (music, ambience, characters, picture),
  // so the scene can only be rebuilt after it.
  state->Deserialize(contents->image);
  state->resultMarker = 0;

  AdvClearBackLog();
  // A negative number means that no music was playing, so whatever plays now has to be stopped.
  if (state->bgm < 0)
    AdvStopBgm();
  else
    AdvPlayBgm(state->bgm, 0);
  if (state->ambienceA[0] != '\0') AdvPlayAmbience(kSoundSlotAmbienceA, state->ambienceA);
  if (state->ambienceB[0] != '\0') AdvPlayAmbience(kSoundSlotAmbienceB, state->ambienceB);
  for (int32_t k = 0; k < kCharacterSlots; ++k)
    if (state->characters[k] >= 0) AdvPlaceCharacter(k, state->characters[k]);
  // Comes after g_BattleSnapshot has been replaced above; called earlier it would find the
  // previous game's snapshot there.
  BAT_Snap_Load();
  // A saved picture is shown and then faded in. Without one the fade runs only if the screen was
  // not filled, so a game saved on a filled screen gets no fade here.
  if (state->eventCg >= 0) {
    AdvShowCg(state->eventCg);
    AdvFadeIn(20);
  } else if (state->screenFilled == 0) {
    AdvFadeIn(20);
  }
  BAT_Run_Set(0);
  RP_HoldScenePasses(0);
  // The window records come straight from the image and not from the state, so contents must live
  // until here.
  ReadWindowRecords(contents->image, AdvLoadedWindows);
  AdvCurrentWindow = ReadWindowIndex(contents->image);
  AdvSystemState = 8;
  return 1;
}

void AdvShowLoadingNotice() {
  ImageCache* cache = AdvImageCache();
  if (cache == nullptr || g_Display.renderTarget == nullptr) return;
  ImageSurface* picture = cache->Acquire(AdvMainGroup(), kLoadingPicture, 0);
  if (picture == nullptr) return;
  ImageSurface screen(&g_Display.renderTarget);
  // Leaves the picture's right edge at x 638 and its bottom at y 478: one of 150 x 40 is drawn at
  // 488, 438.
  picture->Draw(&screen, 638 - picture->width, 478 - picture->height, 9, 256);
  DD_Present();
  cache->Release(picture);
}

/*
 * Sets up a world on top of MessageWorld by packing the fixtures into two archives on disk,
 * opening them and publishing them through the runtime's globals. The info tables, archive groups,
 * system sounds and music player are shared global state, so two of these worlds must not be alive
 * together. The constructor stops at the first failure with ok still false, and the destructor
 * copes with such a half-built world. System sounds only write to a log that TakeSystemSounds
 * empties.
 */
#include "tests/support/screen_world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "adventure/files/pac_archive.h"
#include "adventure/media/sound_buffer.h"
#include "adventure/media/sound_cache.h"
#include "adventure/media/stream_sound.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/settings/info_tables.h"
#include "platform/sound.h"
#include "tests/support/effect_files.h"
#include "tests/support/message_fixtures.h"
#include "tests/support/pac_writer.h"
#include "tests/support/screen_fixtures.h"

namespace testsupport {

namespace {

// A system sound that only notes that it played.
class RecordingSound final : public SoundBuffer {
 public:
  // The log is borrowed and must outlive the sound.
  RecordingSound(int number, std::vector<int>* log) : number_(number), log_(log) {}
  void PlayOnce() override { log_->push_back(number_); }

 private:
  int number_;
  std::vector<int>* log_;
};

// Runs before the rows are filled and again at teardown, so no row passes from one world to the
// next.
void ClearTables() {
  std::memset(DatabaseInfo, 0, sizeof DatabaseInfo);
  std::memset(CGInfo, 0, sizeof CGInfo);
  std::memset(SceneInfo, 0, sizeof SceneInfo);
  std::memset(BGMInfo, 0, sizeof BGMInfo);
  std::memset(VisualInfo, 0, sizeof VisualInfo);
}

template <class Row>
void SetRow(Row& row, const std::vector<uint8_t>& bytes) {
  // Copies no more than the shorter of the two sizes. If the bytes are fewer, the rest of the row
  // keeps the zeros from ClearTables.
  std::memcpy(&row, bytes.data(), std::min(sizeof row, bytes.size()));
}

}  // namespace

ScreenWorld::ScreenWorld(const std::vector<int32_t>& thumbnails, const std::vector<std::string>& leaveOut) {
  // An early return still completes construction, so the destructor will run.
  if (!message.ok) return;
  ClearTables();
  PacWriter main;
  auto add = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    // Names must match exactly, case included ("CGMode.Ani", not "CGMode.ani"). Only the main
    // group is filtered; thumbnails are always added.
    if (std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end()) main.Add(name, bytes);
  };
  // The message world's own members, for the scroll bar and the texts.
  add("Message.ani", MessageAniBytes());
  add("MessageSheet.bmp", SheetBmpBytes(64, 32));
  add("ScrollBar.ani", ScrollBarAniBytes());
  add("ScrollBarSheet.bmp", SheetBmpBytes(64, 72));
  add("Database.ani", DatabaseAniBytes());
  add("DatabaseFace.ani", DatabaseFaceAniBytes());
  add("CGMode.Ani", CgModeAniBytes());
  add("SoundMode.Ani", SoundModeAniBytes());
  add("Config.ani", ConfigAniBytes());
  add("VoiceMessage.ani", VoiceMessageAniBytes());
  add("Download.ani", DownloadAniBytes());
  add("RestTime.ani", RestTimeAniBytes());
  add("Ranking.ani", RankingAniBytes());
  add("Ranking.wav", ChimeWavBytes());
  // The menu bar's, the save menu's and the question band's, for the game-over menu.
  add("GameMenu.ani", GameMenuAniBytes());
  add("GameMenuSheet.bmp", SheetBmpBytes(256, 128));
  add("SaveMenu.ani", SaveMenuAniBytes());
  add("SaveMenuSheet.bmp", SheetBmpBytes(640, 128));
  add("Confirmation.ani", ConfirmationAniBytes());
  add("ConfirmationSheet.bmp", SheetBmpBytes(128, 64));
  add("PushStart.ani", PushStartAniBytes());
  add("CardiacBeat.ani", CardiacBeatAniBytes());
  add("GameOver.ani", GameOverAniBytes());
  add("Emblem.ani", EmblemAniBytes());
  for (const auto& [name, bytes] : EffectSheets()) add(name, bytes);
  for (const char* name : {"v_Login.wav", "v_Logout.wav", "v_Abort.wav", "v_Flipfrop.wav", "v_Drain.wav", "v_Move.wav"})
    add(name, ChimeWavBytes());
  add("Staffroll1.ani", StaffRollAniBytes(1));
  add("Staffroll2.ani", StaffRollAniBytes(2));
  add("ENDING2_01.ANI", EndingTitleAniBytes());
  add("Hex.ani", HexCellAniBytes());
  add("0101.ani", BinaryDigitsAniBytes());
  add("Hex4.bmp", EndingPictureBmpBytes(32, 32));
  add("EndPicture.bmp", EndingPictureBmpBytes(320, 240));
  for (int32_t n = 1; n <= 3; ++n) add("Shindan" + std::to_string(n) + ".ani", DiagnosisAniBytes(n));
  add(kDiagnosisGuideAni, DiagnosisGuideAniBytes());
  for (const char* name : {"Diagnosis01.wav", "Diagnosis02.wav", "Diagnosis03.wav"}) add(name, ChimeWavBytes());
  for (const auto& [name, bytes] : ScreenSheets()) add(name, bytes);
  for (const char* name : {"Database01.wav", "Database02.wav", "Database03.wav"}) add(name, ChimeWavBytes());
  for (int32_t row = kGalleryBackgroundFirst; row < kGalleryBackgroundFirst + 3; ++row) {
    add(GalleryBackgroundName(row), SheetBmpBytes(64, 48));
    // The table row is set even when its picture is in leaveOut, which gives a row whose member is
    // absent.
    SetRow(VisualInfo[row], VisualInfoRowBytes(GalleryBackgroundName(row)));
  }
  for (int t = 0; t < 2; ++t) {
    char name[16];
    std::snprintf(name, sizeof name, "Track%02d.wav", t);
    // 22050 frames last one second, against a fifth of a second for the default chime. Row 0 gets
    // loop start -1 and row 1 gets 0, so both values are covered.
    add(name, ChimeWavBytes(22050));
    SetRow(BGMInfo[t], BgmInfoRowBytes(name, t == 0 ? -1 : 0));
  }
  PacWriter thumbs;
  for (const int32_t n : thumbnails) {
    char name[32];
    // Number 7 becomes "Thum_007.bmp".
    std::snprintf(name, sizeof name, "Thum_%03d.bmp", n);
    thumbs.Add(name, ThumbnailBmpBytes(n));
  }
  thumbs.Add("Thum_Nodata.bmp", NoDataThumbnailBmpBytes());
  // Both files must be written before the archives open them by name below.
  if (!main.WriteTo("screens.pac") || !thumbs.WriteTo("thumbs.pac")) return;
  main_ = std::make_unique<PacArchive>();
  thumbnails_ = std::make_unique<PacArchive>();
  if (!main_->AddPac("screens.pac") || !thumbnails_->AddPac("thumbs.pac")) return;
  AdvGroups[kGroupMain] = main_.get();
  AdvGroups[kGroupThumbnail] = thumbnails_.get();
  // Slot 0 logs as number 1. The array holds the only pointers to these sounds, and the destructor
  // deletes them.
  for (int i = 0; i < kSystemSounds; ++i) AdvSystemSounds[i] = new RecordingSound(i + 1, &plays_);
  AdvBgmPlayer = new StreamSound;
  CurrentBgm = -1;
  ok = true;
}

ScreenWorld::~ScreenWorld() {
  // The objects go first: their Terms give back sounds and pictures.
  AdvDestroyObjectManager();
  // The player is null if the constructor returned early. Otherwise it is released before it is
  // deleted.
  if (AdvBgmPlayer != nullptr) AdvBgmPlayer->Release();
  delete AdvBgmPlayer;
  AdvBgmPlayer = nullptr;
  CurrentBgm = -1;
  // This happens in the destructor's body, while plays_, which the sounds point to, still exists.
  // Slots are nulled so that no pointer to a deleted sound remains.
  for (SoundBuffer*& s : AdvSystemSounds) {
    delete s;
    s = nullptr;
  }
  AdvGroups[kGroupThumbnail] = nullptr;
  ClearTables();
}

std::vector<int> ScreenWorld::TakeSystemSounds() {
  std::vector<int> out;
  // Swapping hands over the entries and leaves plays_ empty at the same address, so the sounds'
  // log pointers stay valid.
  out.swap(plays_);
  return out;
}

bool ScreenWorld::Playing(const char* name) const {
  SoundBuffer* s = AdvSoundCache != nullptr ? AdvSoundCache->Acquire(main_.get(), name) : nullptr;
  // The status is read before the sound is given back, as the pointer should not be used after
  // Release. A missing cache or sound counts as not playing.
  const bool playing = s != nullptr && (plat::snd::GetStatus(s->buffer) & plat::snd::kStatusPlaying) != 0;
  if (s != nullptr) AdvSoundCache->Release(s);
  return playing;
}

void ScreenWorld::Silence(const char* name) const {
  SoundBuffer* s = AdvSoundCache != nullptr ? AdvSoundCache->Acquire(main_.get(), name) : nullptr;
  if (s == nullptr) return;
  // Stops the sound while it is still held; without a cache or a sound the call does nothing.
  s->Stop();
  AdvSoundCache->Release(s);
}

}  // namespace testsupport

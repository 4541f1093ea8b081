// Adventure start-up and shutdown: the archive groups (with the game disc as
// fallback), the caches, fonts, info tables, sounds, the game state, the
// script machine on the title scenario, the save and replay lists.
#include "adventure/runtime/startup.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "adventure/adv_debug.h"
#include "adventure/files/disc_locator.h"
#include "adventure/files/pac_archive.h"
#include "adventure/images/dib_image.h"
#include "adventure/media/ani_file.h"
#include "adventure/media/sound_cache.h"
#include "adventure/media/stream_sound.h"
#include "adventure/objects/object_manager.h"
#include "adventure/objects/ptr_list.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/script/script_host.h"
#include "adventure/services.h"
#include "adventure/settings/config_file.h"
#include "adventure/settings/info_tables.h"
#include "adventure/state/save_file.h"
#include "adventure/text/bitmap_font.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/files.h"
#include "platform/window.h"

// OpenArchiveGroups calls through this pointer, so another search can be put in its place.
bool (*AdvDiscFinder)(std::string& root, std::string_view label) = AdvFindDiscRoot;

namespace {

struct GroupRows {
  AdvGroup group;
  const char* row;
};
// In the order they are opened; members are looked up in the order added.
constexpr GroupRows kGroupRows[] = {
    {kGroupVoice, "Update"},       {kGroupVoice, "Voice1"},   {kGroupVoice, "Voice2"},
    {kGroupStand, "Stand"},        {kGroupFace, "Face"},      {kGroupChapter, "Chapter"},
    {kGroupThumbnail, "Ulx"},      {kGroupThumbnail, "Thumbnail"},
    {kGroupMain, "Ulx"},           {kGroupMain, "Update"},    {kGroupMain, "Bgm"},
    {kGroupMain, "Movie"},         {kGroupMain, "Bmp_adv"},   {kGroupMain, "Script"},
    {kGroupMain, "Font"},          {kGroupMain, "Visual"},    {kGroupMain, "Table"},
    {kGroupMain, "Se"},            {kGroupMain, "Se_Adv"},
};

// The order gives the index in AdvFonts.
const char* const kFontNames[kAdvFontCount] = {"g0612.fnt", "g0816.fnt", "g1224.fnt", "g1632.fnt"};
// The order matters: AdvInit takes entry 8, Cursor.ani, as the source of the cursor marks.
const char* const kResidentAnimations[] = {"GameMenu.ani", "Config.ani",    "BackLog.ani", "MenuTitle.ani",
                                           "Message.ani",  "SaveMenu.ani",  "ScrollBar.ani", "Flow.ani",
                                           "Cursor.ani",   "SkillUp.ani"};
constexpr int kResidentCount = static_cast<int>(sizeof kResidentAnimations / sizeof kResidentAnimations[0]);
// Borrowed from AdvAniBank; these pointers must not be deleted here.
AniFile* g_resident[kResidentCount];
ImageSurface* g_sheetPictures[2];

// A row as a ".pac" file, else as a folder, under a prefix ("" or a disc root).
bool AddRow(PacArchive& group, const std::string& prefix, const char* row) {
  // The packed file is preferred; the folder is tried only when it cannot be added.
  if (group.AddPac(prefix + row + ".pac")) return true;
  return group.AddDirectory(prefix + row);
}

void ShowStartupFailure(const char* text) { plat::win::MessageBox(text, kStartupCaption, plat::win::mb::Ok); }

template <class T>
void DeleteAndClear(T*& p) {
  delete p;
  p = nullptr;
}


// Sets pointers to null without deleting anything, so it belongs before the objects are made.
void ClearTables() {
  for (BitmapFont*& f : AdvFonts) f = nullptr;
  for (FontSheet*& f : AdvSheetFonts) f = nullptr;
  for (ScreenObject*& o : ObjectSlots) o = nullptr;
  for (ScreenObject*& o : FaceIcons) o = nullptr;
  for (ScreenObject*& o : MessageWindows) o = nullptr;
  for (ScreenObject*& o : TextAreas) o = nullptr;
  for (ScreenObject*& o : AniEffectSlots) o = nullptr;
  for (ScreenObject*& o : EffectSlots) o = nullptr;
  AdvSystemState = 0;
}

}  // namespace

// Replay n fills row n - 1, and a stage of -1 marks an empty slot. Each file is loaded into the
// shared replay data and cleared again, so a replay held there beforehand does not survive this
// call.
void FillReplaySlotTable() {
  for (int n = 1; n <= kReplaySlots; ++n) {
    ReplaySlotInfo& row = ReplaySlotTable[n - 1];
    row = ReplaySlotInfo{-1, 0, 0, 0, 0, 0, 0};
    char name[32];
    std::snprintf(name, sizeof name, "Replay\\Replay%03d.dat", n);
    const auto path = plat::fs::ResolveExisting(name);
    struct stat st {};
    // The row is filled only if the replay loads and its path is a regular file; the time shown is
    // the file's modification time in local time.
    if (RPL_Load(n, 1) != 0 && path && ::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      row.stage = RPL_Stage_Get();
      std::tm t{};
      const std::time_t written = st.st_mtime;
      localtime_r(&written, &t);
      row.year = t.tm_year + 1900;
      row.month = t.tm_mon + 1;
      row.day = t.tm_mday;
      row.hour = t.tm_hour;
      row.minute = t.tm_min;
      row.second = t.tm_sec;
    }
    RPL_Clear();
  }
}

// Groups that already exist are kept. Each row is tried in the working folder first and then under
// the disc root; the first row found in neither place is reported and ends the start-up.
int OpenArchiveGroups() {
  for (PacArchive*& group : AdvGroups)
    if (group == nullptr) group = new PacArchive;
  std::string discRoot;
  bool discLooked = false;
  for (const GroupRows& r : kGroupRows) {
    PacArchive& group = *AdvGroups[r.group];
    if (AddRow(group, "", r.row)) continue;
    if (!discLooked) {
      // The disc is looked for once, at the first row missing here.
      discLooked = true;
      // The second label is tried only when the first is not found.
      if (!AdvDiscFinder(discRoot, "VTULX")) AdvDiscFinder(discRoot, "VT2");
    }
    // An empty root means no disc was found; trying it would only repeat the local search.
    if (!discRoot.empty() && AddRow(group, discRoot, r.row)) continue;
    char text[256];
    std::snprintf(text, sizeof text, kMissingArchiveFormat, r.row);
    ShowStartupFailure(text);
    return 0;
  }
  return 1;
}

// Returns 0 at the first missing archive, info table or title scenario and leaves what was built
// so far for AdvExit to take down. The archive groups come early because fonts, tables, sounds and
// scripts are all read from the main group.
int AdvInit() {
  ClearTables();
  AdvLoadConfig();
  // The update levels depend only on whether these two files exist; the second one also raises the
  // CG mode from 174 to 180 entries.
  UpdateLevel1 = plat::fs::Exists("Bmp\\Meka\\zako_w48_004.grp") ? 1 : 0;
  UpdateLevel2 = plat::fs::Exists("Bmp\\Meka\\zako_w48_005.grp") ? 1 : 0;
  ContentAlwaysOn = 1;
  CgModeEntries = UpdateLevel2 ? 180 : 174;
  if (!OpenArchiveGroups()) return 0;

  AdvPreloadList = new PtrList;
  AdvLists[0] = new PtrList;
  AdvLists[1] = new PtrList;
  AdvRenderTarget = new ImageSurface;
  AdvRenderTarget->AttachScreen();
  AdvAniBank = new AniBank;
  // This cache is part of the animation bank, so it lives and dies with it and is never deleted
  // separately.
  AdvImageCacheObject = &AdvAniBank->Sheets();
  AdvSoundCache = new SoundCache;
  AdvSoundCache->Init();
  AdvCreateObjectManager();
  for (int i = 0; i < kAdvFontCount; ++i) AdvFonts[i] = new BitmapFont(AdvMainGroup(), kFontNames[i]);
  if (!LoadInfoTables(AdvMainGroup())) return 0;  // its message has been shown

  for (int i = 0; i < kSystemSounds; ++i) {
    char name[16];
    // Numbered from 1: index 0 holds System01.wav.
    std::snprintf(name, sizeof name, "System%02d.wav", i + 1);
    AdvSystemSounds[i] = AdvSoundCache->Acquire(AdvMainGroup(), name);
  }

  AdvBgmPlayer = new StreamSound;
  CurrentBgm = -1;
  AdvVoice = new SoundBuffer;
  g_GameState = new GameState;
  AdvBackLog = new PtrList;
  AdvScript = new AdvScriptHost;
  // Needs both AdvScript and g_GameState, which is why they are made just before.
  if (!AdvJumpToScenario(kTitleScenario, 0)) {
    // Without the title scenario the first frame has nothing to run.
    ShowStartupFailure(kMissingTitleText);
    return 0;
  }
  AdvWaitMode = 0;

  AdvSoundCache->SetVolume(AdvSoundCacheVolume(g_SystemBlock.SeVolume));
  // The configured 0..128 is mapped to 0..50 here, while the sound cache above takes hundredths of
  // a decibel.
  SE_SetVolume(g_SystemBlock.SeVolume * 50 / 128);
  plat::fs::MakeDirs("Replay");
  plat::fs::MakeDirs("Save");

  const struct {
    const char* name;
    int32_t w, h, advance;
  } kSheets[2] = {{"Font8.bmp", 16, 16, 16}, {"Font1.bmp", 8, 8, 7}};
  for (int i = 0; i < 2; ++i) {
    AdvSheetFonts[i] = new FontSheet;
    g_sheetPictures[i] = AdvImageCache()->Acquire(AdvMainGroup(), kSheets[i].name, 1);
    // The font object exists even when its picture is missing; it is just not initialised.
    if (g_sheetPictures[i] != nullptr)
      AdvSheetFonts[i]->Init(g_sheetPictures[i], kSheets[i].w, kSheets[i].h, kSheets[i].advance);
  }

  FillSaveSlotTable();
  FillReplaySlotTable();
  for (int i = 0; i < kResidentCount; ++i) g_resident[i] = AdvAniBank->Acquire(AdvMainGroup(), kResidentAnimations[i], 1);
  AdvCursorAni = g_resident[8];

  ObjectParams params;
  params[1] = 0;
  // Comes last, since adding the bar needs the object manager and everything above is ready for it
  // by then.
  if (ScreenObject* bar = AdvMakeMenuBar()) AdvAddObject(bar, &params);
  return 1;
}

// Takes things down from users to providers: objects and sounds go before the caches they came
// from, and the archive groups near the end. The null tests let it run after a start-up that
// stopped halfway.
void AdvExit() {
  AdvResetScene();
  if (AdvSoundCache != nullptr)
    for (SoundBuffer*& s : AdvSoundSlots) {
      // The slots give their sounds back while the cache still exists.
      if (s != nullptr) AdvSoundCache->Release(s);
      s = nullptr;
    }
  // Has to run before AdvImageCacheObject is cleared, or the pictures could not be returned to the
  // cache.
  AdvReleasePreloadedPictures();
  if (AdvVoice != nullptr) AdvVoice->Release();
  DeleteAndClear(AdvVoice);
  DeleteAndClear(AdvBackLog);
  DeleteAndClear(AdvScript);
  DeleteAndClear(g_GameState);
  if (AdvBgmPlayer != nullptr) AdvBgmPlayer->Release();
  DeleteAndClear(AdvBgmPlayer);
  CurrentBgm = -1;
  AdvDestroyObjectManager();
  // Only the pointers are dropped; the sounds came from AdvSoundCache, which is deleted next.
  for (SoundBuffer*& s : AdvSystemSounds) s = nullptr;
  DeleteAndClear(AdvSoundCache);
  // The resident animations and the sheet-font pictures go with the bank.
  for (AniFile*& a : g_resident) a = nullptr;
  for (ImageSurface*& p : g_sheetPictures) p = nullptr;
  AdvCursorAni = nullptr;
  AdvImageCacheObject = nullptr;
  DeleteAndClear(AdvAniBank);
  DeleteAndClear(AdvPreloadList);
  DeleteAndClear(AdvLists[0]);
  DeleteAndClear(AdvLists[1]);
  DeleteAndClear(AdvRenderTarget);
  for (PacArchive*& group : AdvGroups) DeleteAndClear(group);
  for (BitmapFont*& f : AdvFonts) DeleteAndClear(f);
  for (FontSheet*& f : AdvSheetFonts) DeleteAndClear(f);
  // Saved last, so changes made to the settings during shutdown are included.
  AdvSaveConfig();
}

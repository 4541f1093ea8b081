// The battle commands of the script: mode switches, clock, items, effects and
// streams, the battle view and its camera, special animation objects, mech
// data and weapons with their load records, and the per-mech commands.
// Script numbers are checked before use: a number out of range, a mech ID
// with no mech or a taken slot shows a notice and the command does nothing.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "adventure/services.h"
#include "battle_modes/director/director.h"
#include "battle_modes/director/director_text.h"

namespace {

// Carries out script commands in one pattern: check the arguments, find the live mech or view,
// then hand the work to the MEKA_, WAZA_, Map_, EFT_ or DOOR_ services. The shared state is
// g_Director: its weapon records keep, per roster row, whether data is loaded and which selectors
// are registered, and its team counts follow mechs put and removed. For a row below
// kWeaponRecords, the mech must be loaded before its weapons, and weapons are freed before the
// mech's data. Rows from kWeaponRecords up have no record and go through HELL_MechFlag_Set and
// HELL_MechFlag_Clear instead.
constexpr int kSlotFacing = 3;
constexpr int kControlScripted = 5;
// States for the kSlotFacing function: a newly put or unlocked mech gets kFacingAngle, a locked
// one kFacingTarget.
constexpr int kFacingAngle = 1, kFacingTarget = 4;

// Checks the range only; a slot that passes may still be empty, which Mech tests separately.
bool MechIdOk(const char* who, int id) {
  if (id >= 0 && id < kMekaSlotCount) return true;
  SYS_Notice(kTextBadMechId, who, id);
  return false;
}

bool MechNumberOk(const char* who, int n) {
  if (n >= 0 && n < kMekaRosterRows) return true;
  SYS_Notice(kTextBadMechNumber, who, n);
  return false;
}

// Levels a script may give: 0..127 as stored, or negative for the
// difficulty setting - level - 1.
bool LevelOk(const char* who, int level) {
  // The bounds are those of a signed byte. By the formula above, -1 gives the setting itself and
  // -3 the setting plus 2.
  if (level >= -128 && level <= 127) return true;
  SYS_Notice(kTextBadLevel, who, level);
  return false;
}

// A weapon selector: one of the four special ones or a skill index the
// skill tables can hold.
bool WeaponOk(const char* who, int w) {
  // kSelNone is the lowest selector, so one comparison admits the special ones and the indices
  // from 0 up.
  if (w >= kSelNone && w <= INT16_MAX) return true;
  SYS_Notice(kTextBadWeapon, who, w);
  return false;
}

// The live mech of a command's ID, or null after the notice.
TASK* Mech(const char* who, int id) {
  // A bad ID and an empty slot each give their own notice here, so a caller only has to return on
  // null.
  if (!MechIdOk(who, id)) return nullptr;
  TASK* t = MEKA_GetLive(id);
  if (t == nullptr) SYS_Notice(kTextSlotEmpty, who, id);
  return t;
}

// The battle view while its task lives.
TASK* View() {
  // Clears the global when its task has ended or the task entry now has another type, so a stale
  // pointer is not used as a view.
  if (BattleView != nullptr && (!BattleView->active || BattleView->type != TT_MAP)) BattleView = nullptr;
  return BattleView;
}

const char* MechName(int n) { return (n >= 0 && n < kMekaRosterRows) ? MekaRoster[n].name : ""; }

int Grade(const PilotSkillBlock& p, int base) {
  // A base outside the table counts as grade 0, which leaves the skill index unchanged in Expand.
  return (base >= 0 && base < kSkillRows) ? p.progress[base].grade : 0;
}

// Calls f for each skill a selector names, as loading takes them: -3 the
// player's current list, -2 the second mech's, -1 every skill (-1 passed on),
// a skill index itself.
template <typename F>
void Expand(int n, int w, F f) {
  // Lists and grades are read at the time of the call. A weapon record keeps the selector and not
  // the skills, so a load and its free name the same skills only while these stay unchanged.
  if (w == kSelFirst) {
    const uint16_t* list = PSB_CurrentList(&PilotSkills[0]);
    for (int i = 0; i < kEquipSlots; ++i) {
      // The list holds unsigned words; 0xFFFF becomes -1 here and is skipped by the test below.
      const int v = static_cast<int16_t>(list[i]);
      // The grade is added to the listed index: entry 40 with grade 2 calls f(42).
      if (v >= 0) f(v + Grade(PilotSkills[0], WAZA_Base_GetNo(n, v)));
    }
  } else if (w == kSelSecond) {
    const uint16_t* list0 = PSB_CurrentList(&PilotSkills[0]);
    const uint16_t* list1 = PSB_CurrentList(&PilotSkills[1]);
    for (int i = 0; i < kEquipSlots; ++i) {
      const int base = WAZA_Base_GetNo(n, static_cast<int16_t>(list0[i]));
      const int v = static_cast<int16_t>(list1[i]);
      if (v >= 0) f(v + Grade(PilotSkills[1], base));
    }
  } else if (w >= kSelAll) {
    // kSelNone matches none of the branches, so f is not called for it.
    f(w);
  }
}

}  // namespace

bool DIR_PlaceOk(const char* who, int32_t x, int32_t y, int32_t z) {
  // Both limits are inclusive. Comparing against each bound avoids negating v, which would
  // overflow for INT32_MIN.
  auto within = [](int32_t v) { return v >= -kDirPlaceLimit && v <= kDirPlaceLimit; };
  if (within(x) && within(y) && within(z)) return true;
  SYS_Notice(kTextBadPlace, who, x, y, z, kDirPlaceLimit);
  return false;
}

bool DIR_ValuesOk(const char* who, std::initializer_list<int32_t> values) {
  // Stops at the first bad value, so a refused command shows one notice however many values are
  // out of range.
  for (const int32_t v : values) {
    if (v >= -kDirPlaceLimit && v <= kDirPlaceLimit) continue;
    SYS_Notice(kTextBadValue, who, v, kDirPlaceLimit);
    return false;
  }
  return true;
}

// Mode switches, clock and items -----------------------------------------------------------

int32_t mSCR_Difficulty_Get() { return std::max<int32_t>(g_SystemBlock.BattleDifficulty, 0); }

void mSCR_MechDb_Set(int n) {
  if (n < 0 || n >= kMechDbRows) {
    SYS_Notice(kTextBadMechNumber, "mSCR_MechDb_Set", n);
    return;
  }
  PilotSkills[0].mechDb[n].named = 1;
  PilotSkills[0].mechDb[n].detailed = 1;
}

void mSCR_Mode_Menu() {
  mSCR_Script_Hold();
  SYS_SetGameMode(GM_BATTLE_MENU);
}

void mSCR_Mode_Result() {
  mSCR_Script_Wait();
  SYS_SetGameMode(GM_RESULTS);
}

void mSCR_Mode_Cont(int startKind) {
  mSCR_Script_Hold();
  // The start kind is stored before the mode is switched, so it is already in place when the new
  // mode begins.
  CONT_SetStartKind(startKind);
  SYS_SetGameMode(GM_CONTINUOUS);
}

void mSCR_Clock_Reset() { BattleClock = 0; }
// mSCR_Clock_Reset clears BattleClock alone, so a reading with which = 0 is not affected by it.
int32_t mSCR_Clock_Get(int which) { return static_cast<int32_t>(which != 0 ? BattleClock : BattleFrame); }
int32_t mSCR_HitCount_Get() {
  // Counts from the last reset: 12 defeats with 5 noted at the reset give 7.
  return static_cast<int32_t>(PilotSkills[0].defeats - PilotSkills[0].defeatsAtReset);
}

void mSCR_Item_Set(int n) {
  // Items 30 and up are skill rows from 193; past the last row there is none.
  if (n < 30 || n - 30 >= kSkillRows - 193) {
    // Reports the number counted from 30, so 29 is given as -1. The subtraction is widened because
    // n may lie near INT32_MIN; the test above checks n < 30 first for the same reason.
    SYS_Notice(kTextItemNumber, static_cast<int>(int64_t{n} - 30));
    return;
  }
  // Item 32, for example, sets row 193 + 2 = 195.
  PilotSkills[0].progress[193 + (n - 30)].state = 5;
}

// Effects and effect streams ----------------------------------------------------------------

void mSCR_Eft_Set(int kind, int x, int y, int z) {
  if (!DIR_PlaceOk("mSCR_Eft_Set", x, y, z)) return;
  if (EFT_Make(nullptr, kind, x, y, z) == nullptr) SYS_Notice(kTextNoTask, "mSCR_Eft_Set");
}
void mSCR_EftStream_Start(int slot, int kind, int count, int interval) {
  if (!DIR_ValuesOk("mSCR_EftStream_Start", {count, interval})) return;
  if (EFT_Stream_Make(slot, kind, count, interval) == nullptr) SYS_Notice(kTextNoTask, "mSCR_EftStream_Start");
}
// Folds every negative slot into -1 before passing it on.
void mSCR_EftStream_Stop(int slot) { EFT_Stream_Del(slot < 0 ? -1 : slot); }
void mSCR_EftStream_Pos(int slot, int x, int y, int z) {
  if (DIR_PlaceOk("mSCR_EftStream_Pos", x, y, z)) EFT_Stream_SetPos(slot, x, y, z);
}
void mSCR_EftStream_Attach(int slot, int mech) {
  // Only the ID's range is checked, so a stream can be given a slot that holds no mech at the
  // moment.
  if (MechIdOk("mSCR_EftStream_Attach", mech)) EFT_Stream_SetMeka(slot, mech);
}
void mSCR_EftStream_Jitter(int slot, int value) {
  if (DIR_ValuesOk("mSCR_EftStream_Jitter", {value})) EFT_Stream_SetSpread(slot, value);
}

// The battle view and its camera ------------------------------------------------------------

int Map_Scroll_Make(const char* map, int area) {
  // The result of the load is kept for the caller, but 0 is returned if no view can be made. The
  // map is not freed in that case; Map_Scroll_Del still can, as it tests the map's loaded flag and
  // not the view.
  const int read = Map_Load(map);
  Map_SelectArea(area);
  BattleView = Map_CreateView(0, 0, 0, 640, 480, 32);
  if (BattleView == nullptr) {
    SYS_Notice(kTextNoTask, "Map_Scroll_Make");
    return 0;
  }
  Map_SetQuakeDecay(BattleView, 1024);
  return read;
}

void Map_Scroll_Del() {
  if (!g_StageMap.loaded) return;
  // Map objects and the view go before Map_Free, while the map they belong to still exists. View()
  // is used so that a task already gone is not deleted again.
  DOOR_RemoveMapObjects();
  if (TASK* v = View()) TASK_Del(v);
  BattleView = nullptr;
  Map_Free();
}

void Map_Scroll_Jump(int x, int y) {
  TASK* v = View();
  if (v == nullptr || !DIR_PlaceOk("Map_Scroll_Jump", x, y, 0)) return;
  int32_t px = x, py = y;
  // Only a pair of negatives means the view's target: (-1, -1) jumps there, while (-1, 200) is
  // taken as a literal place. The place check runs first, so the marker values must lie within the
  // limit too.
  if (x < 0 && y < 0) Map_GetViewTargetPos(v, &px, &py);
  Map_PlaceView(v, px, py);
}

void Map_Scroll_Zoom(int now, int target, int step1, int step2) {
  if (DIR_ValuesOk("Map_Scroll_Zoom", {now, target, step1, step2})) Map_SetViewZoom(View(), now, target, step1, step2);
}

void Map_Scroll_Quake(int frames, int amplitude, int decay) {
  TASK* v = View();
  if (v == nullptr || !DIR_ValuesOk("Map_Scroll_Quake", {frames, amplitude, decay})) return;
  Map_QuakeView(v, frames, amplitude);
  // The decay given here replaces the 1024 set by Map_Scroll_Make and stays until another quake
  // changes it.
  Map_SetQuakeDecay(v, decay);
}

void Map_Scroll_Speed(int factor, int target, int step) {
  if (DIR_ValuesOk("Map_Scroll_Speed", {factor, target, step})) Map_SetViewSpeed(View(), factor, target, step);
}
void Map_Scroll_Spread(int value) {
  if (DIR_ValuesOk("Map_Scroll_Spread", {value})) Map_SetViewSpread(View(), value, value);
}

// Follows mech a alone when b is negative, otherwise both a and b. Both are looked up before the
// view is touched, so a missing one leaves the old target in place.
void Map_Scroll_Search(int a, int b, int spread) {
  if (!MechIdOk("Map_Scroll_Search", a) || (b >= 0 && !MechIdOk("Map_Scroll_Search", b))) return;
  TASK* ta = MEKA_GetLive(a);
  if (ta == nullptr) {
    SYS_Notice(kTextScrollSearch, a);
    return;
  }
  TASK* v = View();
  if (b >= 0) {
    TASK* tb = MEKA_GetLive(b);
    if (tb == nullptr) {
      SYS_Notice(kTextScrollSearch, b);
      return;
    }
    // The view takes task indices, not mech IDs. Mode 3 uses two targets and mode 2 one, with -999
    // filling the unused places; Map_Scroll_Fix uses mode 1 and Map_Scroll_Stop mode 0.
    Map_SetViewTarget(v, 3, ta->index, tb->index, -999);
  } else {
    Map_SetViewTarget(v, 2, ta->index, -999, -999);
  }
  // A negative spread keeps the current one.
  if (spread >= 0 && DIR_ValuesOk("Map_Scroll_Search", {spread})) Map_SetViewSpread(v, spread, spread);
}

void Map_Scroll_Fix(int x, int y) {
  if (!DIR_PlaceOk("Map_Scroll_Fix", x, y, 0)) return;
  TASK* v = View();
  Map_SetViewTarget(v, 1, -999, -999, -999);
  Map_SetViewPointB(v, x, y);
}

void Map_Scroll_Stop() { Map_SetViewTarget(View(), 0, -999, -999, -999); }

// Special animation objects -----------------------------------------------------------------

void mSCR_AnmObj_Play(int object, int animation) { DOOR_PlayAction(object, animation); }
// A missing object gives the notice of playing.
void mSCR_AnmObj_Stop(int object) {
  TASK* o = (object >= 0 && object < kMapSpecialObjects) ? g_StageMap.specialObjects[object] : nullptr;
  if (o == nullptr || !o->active)
    DOOR_PlayAction(object, 0);
  else
    DOOR_StopAction(object);
}

// Mech data and weapons -----------------------------------------------------------------------

void mSCR_Weapon_Load(int n, int w) {
  // Rows below kWeaponRecords register the selector before loading, so that it can be released
  // later; higher rows load directly and keep no list.
  if (!MechNumberOk("mSCR_Weapon_Load", n) || !WeaponOk("mSCR_Weapon_Load", w)) return;
  if (n < kWeaponRecords) {
    WeaponRecord& r = g_Director.weapons[n];
    if (!r.loaded) {
      // The text is passed as an argument, so a percent sign in it would not be read as a format.
      SYS_Notice("%s", kTextWeaponNoMech);
      return;
    }
    if (w == kSelNone) {
      SYS_Notice("%s", kTextWeaponNone);
      return;
    }
    // A selector already registered is not loaded again, which keeps one load matched to one free.
    if (std::find(std::begin(r.selectors), std::end(r.selectors), w) != std::end(r.selectors)) return;
    int32_t* freeEntry = std::find(std::begin(r.selectors), std::end(r.selectors), kWeaponFree);
    // With no free entry nothing is loaded, since the record could not remember it for release.
    if (freeEntry == std::end(r.selectors)) {
      SYS_Notice("%s", kTextWeaponFull);
      return;
    }
    *freeEntry = w;
  }
  Expand(n, w, [n](int waza) { WAZA_Res_Load(n, waza); });
}

void mSCR_Weapon_Free(int n, int w) {
  if (!MechNumberOk("mSCR_Weapon_Free", n) || !WeaponOk("mSCR_Weapon_Free", w)) return;
  if (n >= kWeaponRecords) {
    Expand(n, w, [n](int waza) { WAZA_Res_Free(n, waza); });
    return;
  }
  WeaponRecord& r = g_Director.weapons[n];
  if (!r.loaded) {
    SYS_Notice("%s", kTextWeaponFreeNoMech);
    return;
  }
  if (w == kSelNone) {
    SYS_Notice("%s", kTextWeaponFreeNone);
    return;
  }
  // A record with nothing registered passes through here quietly, while naming a single selector
  // that is not registered gives a notice.
  if (w == kSelAll) {
    // Each registered selector releases what its loading took.
    for (int32_t& s : r.selectors) {
      if (s == kWeaponFree) continue;
      Expand(n, s, [n](int waza) { WAZA_Res_Free(n, waza); });
      s = kWeaponFree;
    }
    return;
  }
  int32_t* entry = std::find(std::begin(r.selectors), std::end(r.selectors), w);
  if (entry == std::end(r.selectors)) {
    SYS_Notice("%s", kTextWeaponNotLoaded);
    return;
  }
  *entry = kWeaponFree;
  Expand(n, w, [n](int waza) { WAZA_Res_Free(n, waza); });
}

void mSCR_Mech_Load(int n, int w, int voice) {
  if (!MechNumberOk("mSCR_Mech_Load", n) || !WeaponOk("mSCR_Mech_Load", w)) return;
  if (n < kWeaponRecords) {
    WeaponRecord& r = g_Director.weapons[n];
    if (r.loaded) {
      // Row 0 may be asked for again while loaded: its data stays and only the weapons are added.
      // Another row gets a notice and its weapons are not loaded.
      if (n != 0) {
        SYS_Notice(kTextMechLoadedTwice, n, MechName(n));
      } else if (w != kSelNone) {
        mSCR_Weapon_Load(0, w);
      }
      return;
    }
    // Must be set before the weapon load at the end, because mSCR_Weapon_Load refuses a row not
    // marked loaded.
    r.loaded = 1;
    r.voice = voice;
    if (BattleKind == 1 && !(n == 8 && AdvGetStoryWord() == 1)) PilotSkills[0].mechDb[n].known = 1;
  } else if (!HELL_MechFlag_Set(n)) {
    // A refused flag ends the command before any data or weapon is loaded; mSCR_Mech_Free mirrors
    // this with HELL_MechFlag_Clear.
    return;
  }
  MEKA_LoadData(n, voice);
  if (w != kSelNone) mSCR_Weapon_Load(n, w);
}

void mSCR_Mech_Free(int n, int w) {
  if (!MechNumberOk("mSCR_Mech_Free", n) || !WeaponOk("mSCR_Mech_Free", w)) return;
  if (n >= kWeaponRecords) {
    if (!HELL_MechFlag_Clear(n)) return;
  } else if (!g_Director.weapons[n].loaded) {
    if (n != 0)
      SYS_Notice(kTextMechNotLoaded, n, MechName(n));
    else if (w != kSelNone)
      mSCR_Weapon_Free(0, w);
    return;
  }
  // Weapons go while the row is still marked loaded, as mSCR_Weapon_Free refuses it otherwise.
  // That is why the mark is cleared last.
  if (w != kSelNone) mSCR_Weapon_Free(n, w);
  MEKA_UnloadData(n);
  if (n < kWeaponRecords) g_Director.weapons[n].loaded = 0;
}

void mSCR_Mech_FreeAll() {
  for (int n = 0; n < kWeaponRecords; ++n) {
    WeaponRecord& r = g_Director.weapons[n];
    if (!r.loaded) continue;
    // The entry is read afresh on each pass. If one holds kSelAll, freeing it empties the whole
    // record and the remaining entries are skipped.
    for (int32_t& s : r.selectors)
      if (s != kWeaponFree) mSCR_Weapon_Free(n, s);
    // The weapons are already released, so kSelNone leaves only the mech's data to unload.
    mSCR_Mech_Free(n, kSelNone);
  }
  // Rows whose flag cannot be cleared return early without a notice, so the whole range can be
  // walked.
  for (int n = kWeaponRecords; n < kMekaRosterRows; ++n) mSCR_Mech_Free(n, kSelAll);
}

// Placing and removing mechs ------------------------------------------------------------------

void mSCR_Mech_Put(int team, int id, int row, int level, int type, int x, int y, int z) {
  // All checks come before MEKA_Create, so a refused command leaves slots and team counts as they
  // were.
  if (team < 0 || team >= kDirTeams) {
    SYS_Notice(kTextBadTeam, "mSCR_Mech_Put", team);
    return;
  }
  if (!MechIdOk("mSCR_Mech_Put", id) || !MechNumberOk("mSCR_Mech_Put", row) || !LevelOk("mSCR_Mech_Put", level) ||
      !DIR_PlaceOk("mSCR_Mech_Put", x, y, z))
    return;
  // A leftover pointer to an inactive task does not count as taken; the slot can be used again.
  if (MekaSlot[id] != nullptr && MekaSlot[id]->active) {
    SYS_Notice(kTextSlotTaken, id);
    return;
  }
  TASK* t = MEKA_Create(team, id, row, level, type, x, y, z, 0, kControlScripted);
  if (t == nullptr) {
    SYS_Notice(kTextNoTask, "mSCR_Mech_Put");
    return;
  }
  ChrMovRecords[id].placementKind = static_cast<uint8_t>(type);
  TASK_Func_Change(t, kSlotFacing, kFacingAngle);
  // Counted only once the mech exists; mSCR_Mech_Remove takes it back through mSCR_Team_Leave.
  ++g_Director.teamCount[team];
}

// The team is read and the references to the mech are released while its task still exists; the
// slot is emptied after the deletion. An empty slot is ignored without a notice, unlike in
// mSCR_Mech_Del.
void mSCR_Mech_Remove(int id) {
  TASK* t = MEKA_GetLive(id);
  if (t == nullptr) return;
  MEKA_ReleaseTargetOf(id);
  mSCR_Team_Leave(WAZA_Block(t)->team);
  mSCR_Chr_Mov_Clear(id);
  TASK_Del(t);
  MekaSlot[id] = nullptr;
}

void mSCR_Mech_Del(int id) {
  if (id >= 0) {
    if (Mech("mSCR_Mech_Del", id) != nullptr) mSCR_Mech_Remove(id);
    return;
  }
  for (int i = 0; i < kMekaSlotCount; ++i) {
    TASK* t = MEKA_GetLive(i);
    // An ID of -1 removes every live mech, and other negative values only those of team 1.
    if (t != nullptr && (id == -1 || WAZA_Block(t)->team == 1)) mSCR_Mech_Remove(i);
  }
  // Sets team 1's count to 0 outright instead of relying on the single removals to bring it there.
  if (id != -1) g_Director.teamCount[1] = 0;
}

// A mech made outside mSCR_Mech_Put was never counted: a count stays at 0.
void mSCR_Team_Leave(int team) {
  if (team >= 0 && team < kDirTeams && g_Director.teamCount[team] > 0) --g_Director.teamCount[team];
}

// Returns -1 when there is no player mech or its barsLeft is negative, which a script can tell
// from 0, no enemies counted. Otherwise it sums the other teams: with the player in team 0 and
// team 1 alone holding 3, the result is 3.
int mSCR_Enemy_Count() {
  TASK* player = MEKA_GetLive(0);
  const MekaDataBlock* m = MEKA_Block(player);
  if (m == nullptr || m->barsLeft < 0) return -1;
  const int own = WAZA_Block(player)->team;
  int n = 0;
  for (int team = 0; team < kDirTeams; ++team)
    if (team != own) n += g_Director.teamCount[team];
  return n;
}

// Per-mech commands ---------------------------------------------------------------------------

void mSCR_Mech_Pos(int id, int x, int y, int z) {
  TASK* t = Mech("mSCR_Mech_Pos", id);
  if (t == nullptr || !DIR_PlaceOk("mSCR_Mech_Pos", x, y, z)) return;
  // Motion and sprite hold separate coordinates, so both are written to keep them in step.
  TASK_Motion_SetPos(t->motion, x, y, z);
  if (SpriteObject* o = SPR_GetObject(t->disp->sprite)) {
    o->x = x;
    o->y = y;
    o->z = z;
  }
  // Only a height above 0 starts an animation; otherwise the running one is left alone.
  if (z > 0) MEKA_SetAnim(1, t, 26, 1, 1);
}

// The stored direction is the script's angle plus 90, wrapped to 0..359: 0 becomes 90, 300 becomes
// 30 and -100 becomes 350.
void mSCR_Mech_Angle(int id, int degrees) {
  TASK* t = Mech("mSCR_Mech_Angle", id);
  if (t == nullptr) return;
  // Any script number names a whole turn's angle (0..359 as given).
  const int d = static_cast<int>(((int64_t{degrees} + 90) % 360 + 360) % 360);
  MotionVector* v = t->motion->table[0];
  if (v != nullptr) {
    MotionComponent& c = v->comp[VEC_DIR];
    // A component that is off gets a mode; one already in use keeps its own.
    if (c.mode == VEC_MODE_OFF) c.mode = VEC_MODE_SHORTEST;
    // The component counts in 1/256 degree, so 90 is stored as 23040, while motion->direction
    // below takes whole degrees.
    c.current = c.base = d * 256;
  }
  t->motion->direction = d;
}

// Eight directions of 45 degrees, offset by two steps: 0 faces 90, 7 faces 45, and -1 faces 45 as
// well, since (-1 + 10) % 8 is 1.
void mSCR_Mech_Dir(int id, int direction) {
  TASK* t = Mech("mSCR_Mech_Dir", id);
  if (t == nullptr) return;
  if (SpriteObject* o = SPR_GetObject(t->disp->sprite)) o->patternOffset = static_cast<uint8_t>(direction);
  // Any int: reduced before the quarter turn is added, so nothing overflows.
  WAZA_Vec_SetFace(t, 0, ((direction % 8 + 10) % 8) * 45);
}

void mSCR_Mech_Speed(int id, int speed, int step) {
  TASK* t = Mech("mSCR_Mech_Speed", id);
  if (t != nullptr && DIR_ValuesOk("mSCR_Mech_Speed", {speed, step})) WAZA_Vec_SetSpeed(t, 0, speed, 0, step);
}

void mSCR_Mech_Knock(int id, int value, int duration) {
  TASK* t = Mech("mSCR_Mech_Knock", id);
  if (t != nullptr && DIR_ValuesOk("mSCR_Mech_Knock", {value, duration})) WAZA_Vec_SetKnock(t, 0, value, duration);
}

void mSCR_Mech_Lock(int id, int other) {
  TASK* t = Mech("mSCR_Mech_Lock", id);
  if (t == nullptr) return;
  BattleBlock* b = WAZA_Block(t);
  if (other < 0) {
    // Unlocking clears only the targets; the stored coordinates stay until the next lock
    // overwrites them.
    for (WazaLockPoint& l : b->lock) l.target = 0;
    b->fireLock.target = 0;
    TASK_Func_Change(t, kSlotFacing, kFacingAngle);
    return;
  }
  TASK* m = Mech("mSCR_Mech_Lock", other);
  if (m == nullptr) return;
  const int32_t* p = t->motion->ipos;
  const int32_t* q = m->motion->ipos;
  // Stores the target's position at this moment and the offset from the target to this mech: with
  // x at 100 and the target at 250, dx is -150.
  auto fill = [&](WazaLockPoint& l) {
    l.target = WAZA_Link(m);
    l.x = q[0];
    l.y = q[1];
    l.z = q[2];
    l.dx = p[0] - q[0];
    l.dy = p[1] - q[1];
    l.dz = p[2] - q[2];
  };
  for (WazaLockPoint& l : b->lock) fill(l);
  fill(b->fireLock);
  TASK_Func_Change(t, kSlotFacing, kFacingTarget);
}

void mSCR_Mech_View(int id) {
  if (TASK* t = Mech("mSCR_Mech_View", id)) Map_SetViewOwner(0, t);
}

void mSCR_Mech_WazaGrade(int id, int grade) {
  if (TASK* t = Mech("mSCR_Mech_WazaGrade", id)) MEKA_SetWazaGrade(t, grade);
}

void mSCR_Mech_Reset(int id, int p) {
  // Any negative ID resets all live mechs and passes over empty slots without a notice.
  if (id < 0) {
    for (int i = 0; i < kMekaSlotCount; ++i)
      if (TASK* t = MEKA_GetLive(i)) MEKA_ResetState(t, p);
    return;
  }
  if (TASK* t = Mech("mSCR_Mech_Reset", id)) MEKA_ResetState(t, p);
}

int32_t mSCR_Mech_HpRate(int id) {
  if (id < 0 || id >= kMekaSlotCount) {
    SYS_Notice(kTextBadMechId, "mSCR_Mech_HpRate", id);
    return -1;
  }
  // An empty slot gives -1 quietly, whereas an ID out of range also shows a notice.
  const MekaDataBlock* m = MEKA_Block(MEKA_GetLive(id));
  if (m == nullptr) return -1;
  // A full gauge is barCount + 1 bars of 2080: with barCount 1 and 1040 left, 104000 / 4160 gives
  // 25. The division drops the fraction, so a small remainder can read as 0.
  return DIR_Hp(m) * 100 / ((m->barCount + 1) * 2080);
}

void mSCR_Mech_Visible(int id, int flag) {
  TASK* t = Mech("mSCR_Mech_Visible", id);
  if (t == nullptr) return;
  if (SpriteObject* o = SPR_GetObject(t->disp->sprite)) o->visible = static_cast<uint8_t>(flag);
}

void mSCR_Mech_Unlisted(int id, int flag) {
  if (TASK* t = Mech("mSCR_Mech_Unlisted", id)) MEKA_Block(t)->unlisted = static_cast<uint8_t>(flag);
}

void mSCR_Mech_Param(int id, int value) {
  TASK* t = Mech("mSCR_Mech_Param", id);
  if (t == nullptr) return;
  if (!DIR_ValuesOk("mSCR_Mech_Param", {value})) return;
  MekaDataBlock* m = MEKA_Block(t);
  // A negative value restores the roster row's own hover height.
  m->hoverHeight = value >= 0 ? value : MekaRoster[WAZA_Block(t)->rosterRow % kMekaRosterRows].hoverHeight;
}

void mSCR_Mech_GaugeAdd(int id, int percent) {
  TASK* t = Mech("mSCR_Mech_GaugeAdd", id);
  if (t == nullptr) return;
  // In 64 bits: any percentage adds what it says, held within 32 bits.
  int32_t& pending = MEKA_Block(t)->pendingRecovery;
  // The integer division comes before the last factor: 50 percent gives 65 * 16 = 1040, 100 gives
  // 2080, and 1 gives 1 * 16 = 16. A negative percentage lowers the pending amount.
  pending = static_cast<int32_t>(std::clamp<int64_t>(pending + int64_t{percent} * 130 / 100 * 16, INT32_MIN, INT32_MAX));
}

// The enemy spawner. Entries wait in the list until their time on the
// spawner's clock has come and fewer enemies than their limit live; each is
// then made a computer-controlled mech at a spawn point out of the player's
// sight. Every waiting entry counts in its team's count from the moment it is
// added, so the director's "enemies left" includes the ones still to come.
#include "battle_modes/spawner/spawner.h"

#include <algorithm>

#include "battle_modes/director/director_text.h"
#include "battle_modes/snapshot/snapshot.h"
#include "platform/random.h"

// Runs a timed list of mechs to bring into the battle, with at most one spawner task, held here.
// sECNT_SetEnm queues an entry, sECNT_Main picks those that are due, and sECNT_Spawn finds a slot
// and a place and creates the mech. The waiting field must equal the number of entries in the
// waiting state, so both change together. Team counts in g_Director go up on queueing and come
// down again in sECNT_Del for entries that never came.
TASK* SpawnerTask = nullptr;

namespace {

constexpr int kSlotMain = 0;
constexpr int kSlotControl = 1;
constexpr int kControlComputer = 4;
constexpr int kControlScripted = 5;
constexpr int kTypeSpawned = 4;
constexpr int kPriority = 4;
constexpr int32_t kClockFar = 999999;
constexpr int kPlayerVoiceKind = 7;  // the extra mode's fights
constexpr int kVoiceSpawned = 7;

constexpr char kTextListFull[] = "(Error!!)  sECNT_SetEnm";
constexpr char kTextNoSpawner[] = "mSCR_Enm_Set: there is no enemy spawner";
constexpr char kTextNoPoint[] = "sECNT_Spawn: the stage map has no spawn point outside the view";

// Reported once until a spawn succeeds again, not every frame it waits.
bool g_pointReported = false;

SpawnerData* Data(TASK* t) { return t != nullptr ? static_cast<SpawnerData*>(t->data) : nullptr; }

void AddToTeam(int team, int n) {
  // A team outside the array is ignored. The sum is made as an int and held to 0..127 because the
  // count is an int8_t: 127 + 1 stays 127, and 0 - 1 stays 0.
  if (team < 0 || team >= kDirTeams) return;
  const int v = std::clamp(g_Director.teamCount[team] + n, 0, 127);
  g_Director.teamCount[team] = static_cast<int8_t>(v);
}

int32_t Destroy(TASK* t) {
  // Only the current spawner clears the pointer; the end of an older task must not drop the one
  // that replaced it.
  if (SpawnerTask == t) SpawnerTask = nullptr;
  return 1;
}

// A live mech in the slot that has not been defeated.
bool Alive(int id) {
  TASK* t = MEKA_GetLive(id);
  const MekaDataBlock* m = MEKA_Block(t);
  // A mech with barsLeft 0 still counts as alive; only a negative value means defeated.
  return m != nullptr && m->barsLeft >= 0;
}

int LivingOfTeam1() {
  int n = 0;
  // Slot 0 is the player's, so the count starts at 1.
  for (int id = 1; id < kMekaSlotCount; ++id)
    if (Alive(id) && WAZA_Block(MEKA_GetLive(id))->team == 1) ++n;
  return n;
}

void ApplyHp(MekaDataBlock* m, int32_t setting) {
  // From 0 up the setting is the bar count itself, and -1 leaves the mech as created. From -2 down
  // it takes bars away: -3 removes 2, so 5 bars become 3, with 0 as the floor. The 64-bit step
  // keeps INT32_MIN from overflowing when negated.
  if (setting >= 0) {
    m->barCount = m->barsLeft = static_cast<int16_t>(std::min<int32_t>(setting, INT16_MAX));
  } else if (setting <= -2) {
    const int64_t fewer = -static_cast<int64_t>(setting) - 1;
    m->barCount = static_cast<int16_t>(std::max<int64_t>(m->barCount - fewer, 0));
    m->barsLeft = m->barCount;
  }
}

}  // namespace

SpawnerData* sECNT_Data() { return Data(SpawnerTask); }

TASK* sECNT_Make(int mode) {
  // An earlier spawner goes first, which also takes its waiting entries out of the team counts.
  sECNT_Del();
  TASK* t = TASK_Make(TT_ENCOUNT, TASK_GROUP_BATTLE, sizeof(SpawnerData));
  if (t == nullptr) {
    SYS_DebugPrint(kTextNoTask, "sECNT_Make");
    SYS_Notice(kTextNoTask, "sECNT_Make");
    return nullptr;
  }
  t->priority = kPriority;
  SpawnerData* d = Data(t);
  *d = SpawnerData{};
  d->mode = mode;
  t->destructor = Destroy;
  TASK_Exec_Make(t, kSlotMain);
  TASK_Func_Set(t, kSlotMain, 0, TASK_Func_Idle, nullptr);
  TASK_Func_Set(t, kSlotMain, 1, sECNT_Main, nullptr);
  TASK_Func_Change(t, kSlotMain, 1);
  SpawnerTask = t;
  g_pointReported = false;
  return t;
}

void sECNT_Del() {
  TASK* t = SpawnerTask;
  if (t == nullptr) return;
  // Entries that will never come no longer count as enemies left.
  for (const SpawnEntry& e : Data(t)->entries)
    if (e.state == kSpawnWaiting) AddToTeam(e.team, -1);
  SpawnerTask = nullptr;
  TASK_Del(t);
}

void sECNT_Clock_Reset() {
  if (SpawnerData* d = sECNT_Data()) d->clock = 0;
}

// Returns 1 when the entry is queued and 0 when it is refused. Team and roster row are checked
// here because sECNT_Spawn uses them without a further test.
int sECNT_SetEnm(int time, int livingLimit, int team, int rosterRow, int height, int level, int hpSetting) {
  SpawnerData* d = sECNT_Data();
  if (d == nullptr) {
    SYS_DebugPrint(kTextNoSpawner);
    SYS_Notice(kTextNoSpawner);
    return 0;
  }
  if (team < 0 || team >= kDirTeams) {
    SYS_DebugPrint(kTextBadTeam, "mSCR_Enm_Set", team);
    SYS_Notice(kTextBadTeam, "mSCR_Enm_Set", team);
    return 0;
  }
  if (rosterRow < 0 || rosterRow >= kMekaRosterRows) {
    SYS_DebugPrint(kTextBadMechNumber, "mSCR_Enm_Set", rosterRow);
    SYS_Notice(kTextBadMechNumber, "mSCR_Enm_Set", rosterRow);
    return 0;
  }
  for (SpawnEntry& e : d->entries) {
    // Spent entries are not reused, as mode 1 needs them for its next round; they fill the list
    // until a new spawner is made.
    if (e.state != kSpawnFree) continue;
    e = SpawnEntry{};
    e.state = kSpawnWaiting;
    e.time = time;
    e.livingLimit = livingLimit;
    e.team = team;
    e.rosterRow = rosterRow;
    e.height = height;
    e.level = level;
    e.hpSetting = hpSetting;
    ++d->waiting;
    AddToTeam(team, 1);
    return 1;
  }
  SYS_DebugPrint(kTextListFull);
  SYS_Notice(kTextListFull);
  return 0;
}

int32_t sECNT_Main(TASK* t, int) {
  SpawnerData* d = Data(t);
  // The clock stands still on each early return in this function, so entries do not fall due while
  // the battle kind is another one, the player is down or hit stop is on.
  if ((BattleKind != 0 && BattleKind != 7) || !Alive(0)) return t->next;
  if (Map_GetHitStopState() != 0) {
    t->stop = 1;
    return t->next;
  }
  if (d->waiting == 0) return t->next;
  // Counted once and then raised per spawn. With one enemy alive and two due entries of limit 2,
  // the first comes, n becomes 2, and the second waits.
  int n = LivingOfTeam1();
  for (int k = 0; k < kSpawnEntries; ++k) {
    const SpawnEntry& e = d->entries[k];
    if (e.state != kSpawnWaiting || n >= e.livingLimit || d->clock < e.time) continue;
    // A failed spawn leaves before the clock moves, and the same entry is tried again on the next
    // run.
    if (sECNT_Spawn(k) == 0) return t->next;
    ++n;
  }
  if (d->clock < INT32_MAX) ++d->clock;
  return t->next;
}

int sECNT_SpawnPoint_Get(TASK* view) {
  int order[kMapPoints];
  bool taken[kMapPoints] = {};
  // Draws until each point has come up once, giving a random order to search in. Repeats are
  // thrown away, so this takes more draws than there are points.
  for (int i = 0; i < kMapPoints;) {
    const int p = plat::Rand() % kMapPoints;
    if (taken[p]) continue;
    taken[p] = true;
    order[i++] = p;
  }
  const MapViewData* v = view != nullptr && view->active && view->type == TT_MAP ? Map_ViewData(view) : nullptr;
  for (int p : order) {
    const POINT& q = g_StageMap.spawnPoints[p];
    // Points with x at or below 0 are treated as not set.
    if (q.x <= 0) continue;
    if (v == nullptr) return p;
    // What the view shows, widened by a pixel on every side.
    const int32_t left = v->cameraLeft - 1, top = v->cameraTop - 1;
    // The right and bottom edges are exclusive: cameraLeft 100 with shownWidth 320 gives 99 and
    // 421, so x from 99 to 420 counts as in view.
    const int32_t right = v->cameraLeft + v->shownWidth + 1, bottom = v->cameraTop + v->shownHeight + 1;
    if (q.x < left || q.x >= right || q.y < top || q.y >= bottom) return p;
  }
  return -1;
}

// Returns 0 with the entry untouched when no slot, point or mech can be had, so the caller can try
// later. It does not check that entry k is waiting; sECNT_Main does.
int sECNT_Spawn(int k) {
  SpawnerData* d = sECNT_Data();
  if (d == nullptr || k < 0 || k >= kSpawnEntries) return 0;
  SpawnEntry& e = d->entries[k];
  int slot = -1;
  for (int s = 1; s < kMekaSlotCount && slot < 0; ++s)
    if (MEKA_GetLive(s) == nullptr) slot = s;
  if (slot < 0) return 0;

  TASK* player = MEKA_GetLive(0);
  const BattleBlock* pb = WAZA_Block(player);
  const int p = sECNT_SpawnPoint_Get(pb != nullptr ? TASK_Get(pb->view) : nullptr);
  if (p < 0) {
    if (!g_pointReported) {
      SYS_DebugPrint(kTextNoPoint);
      SYS_Notice(kTextNoPoint);
      g_pointReported = true;
    }
    return 0;
  }
  const POINT at = g_StageMap.spawnPoints[p];
  TASK* t = MEKA_Create(e.team, slot, e.rosterRow, e.level, kTypeSpawned, at.x, at.y, e.height, 0, kControlScripted);
  if (t == nullptr) return 0;
  g_pointReported = false;
  ApplyHp(MEKA_Block(t), e.hpSetting);
  BattleBlock* b = WAZA_Block(t);
  // A lock on itself stands for no target, and BAT_Snap_SaveMechs stores it as -1.
  b->lock[1].target = b->lock[2].target = WAZA_Link(t);
  DamageGauge(t);
  BAT_MechDb_Mark(t);
  // The computer takes over only now, after the bars and locks have been set under scripted
  // control.
  TASK_Func_Change(t, kSlotControl, kControlComputer);
  e.state = kSpawnDone;
  --d->waiting;
  if (BattleKind == kPlayerVoiceKind) VOICE_Play(t, kVoiceSpawned, -1);
  if (e.rosterRow < kMechDbRows) ++PilotSkills[0].mechDb[e.rosterRow].encounters;
  // In mode 1 the list starts over once its last entry has come: three spent entries wait again,
  // waiting is 3, the clock is 0 and the team counts rise by 3.
  if (d->mode == 1 && d->waiting <= 0) {
    d->clock = 0;
    for (SpawnEntry& r : d->entries) {
      if (r.state != kSpawnDone) continue;
      r.state = kSpawnWaiting;
      AddToTeam(r.team, 1);
      ++d->waiting;
    }
  }
  return 1;
}

int sECNT_AllDead_Check() {
  SpawnerData* d = sECNT_Data();
  TASK* player = MEKA_GetLive(0);
  const MekaDataBlock* pm = MEKA_Block(player);
  if (d == nullptr || pm == nullptr || pm->barsLeft < 0 || d->waiting == 0) return 0;
  // Enemies here are all mechs not on the player's team, whereas the living limit in sECNT_Main
  // counts team 1.
  const int own = WAZA_Block(player)->team;
  for (int id = 1; id < kMekaSlotCount; ++id) {
    TASK* t = MEKA_GetLive(id);
    const MekaDataBlock* m = MEKA_Block(t);
    if (m != nullptr && WAZA_Block(t)->team != own && m->barsLeft >= 0) return 0;
  }
  // Moves the clock to the earliest waiting time: with entries at 300 and 500 it becomes 300, and
  // the wait for the next one is cut short.
  d->clock = kClockFar;
  for (const SpawnEntry& e : d->entries)
    if (e.state == kSpawnWaiting) d->clock = std::min(d->clock, e.time);
  return 1;
}

// Director functions of the battle commands ------------------------------------------------

void mSCR_Enm_Make(int mode) { sECNT_Make(mode); }
void mSCR_Enm_Del() { sECNT_Del(); }
void mSCR_Enm_Reset() { sECNT_Clock_Reset(); }
void mSCR_Enm_Set(int time, int livingLimit, int team, int rosterRow, int height, int level, int hpSetting) {
  sECNT_SetEnm(time, livingLimit, team, rosterRow, height, level, hpSetting);
}

void sECNT_Snap_Save(snap::Contents* c) {
  const SpawnerData* d = sECNT_Data();
  c->spawner = d != nullptr;
  if (d != nullptr) c->spawnerData = *d;
}

void sECNT_Snap_Load(const snap::Contents& c) {
  if (!c.spawner) return;
  // The mode given here does not matter, as the copy below replaces the whole data block. That
  // copy brings its own waiting count, so only the team counts are raised afterwards.
  TASK* t = sECNT_Make(0);
  if (t == nullptr) return;
  *Data(t) = c.spawnerData;
  for (const SpawnEntry& e : c.spawnerData.entries)
    if (e.state == kSpawnWaiting) AddToTeam(e.team, 1);
}

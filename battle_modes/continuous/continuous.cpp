// The continuous battle mode: set-up, the stages with their countdown and
// fight, the results in game mode 6 and back, the suspend file and the
// working replay after every stage, playback of a kept replay.
#include "battle_modes/continuous/continuous.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/continuous/continuous_text.h"
#include "battle_modes/director/director.h"
#include "battle_modes/replay/replay.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/random.h"

// Runs a chain of battles as a state machine: CONT_Run calls the current state's handler again
// while it returns 1. Start prepares a new run, a resumed one or a playback; stage, countdown,
// fight, result and next then repeat until the run is over. The enemy pool draws no random
// numbers, so a resume or playback rebuilds it by repeating the picks from stage 0. Random numbers
// are seeded afresh for each stage from the replay's seed. After each stage a live run writes its
// suspend file and replay, which are needed together to resume.
ContState g_Cont;
ContPool g_ContPool;
ContStageRecord ContModeRecord;

// The pool works with positions in this list, not with roster rows: position 0 is row 59. The
// order decides when an enemy can appear, as the tiers open the list from the front.
const uint32_t kContRosterList[kContRoster] = {
    59, 51, 52, 49, 55, 50, 65, 54, 53, 56, 10, 58, 11, 61, 12, 14, 13, 15, 57, 64, 16, 17, 46, 19, 18,
    60, 20, 22, 41, 21, 40, 39, 23, 38, 62, 1,  24, 4,  67, 5,  25, 63, 26, 66, 6,  27, 28, 29, 2,  42,
    31, 30, 7,  43, 32, 45, 33, 8,  44, 47, 34, 36, 48, 35, 68, 9,  69, 3,  37, 70, 71, 72, 73, 74};

const char* const kContMapCodes[kContMaps] = {
    "00_00_00", "01_02_23", "12_01_02", "00_01_02", "07_00_00", "14_00_01", "05_01_01", "06_00_01", "01_00_00",
    "02_01_12", "03_00_00", "01_03_00", "13_00_02", "05_01_00", "11_00_00", "02_01_01", "06_00_00", "04_02_00",
    "04_00_08", "12_00_00", "13_01_02", "02_01_08", "03_00_06", "06_00_02", "14_00_00", "01_02_06", "00_03_00",
    "13_01_00", "03_00_02", "05_01_03", "12_01_00", "06_00_05", "04_00_09", "02_01_06", "00_02_00", "01_02_09",
    "04_01_00", "03_00_05", "13_01_04", "08_00_00", "04_00_10", "05_01_07", "06_01_00", "06_02_00", "05_03_00",
    "05_01_02", "02_00_01", "05_02_00", "15_00_00", "02_02_00", "04_00_06", "16_00_00", "10_00_00", "12_01_03",
    "09_01_00", "09_00_00", "01_01_00", "01_02_02", "02_01_00", "05_00_00", "01_02_03", "02_01_02", "06_00_04",
    "01_02_04", "02_01_03", "05_01_04", "01_02_05", "02_01_04", "05_01_06", "03_00_01", "01_02_07", "02_01_05",
    "13_00_00", "01_02_08", "02_01_07", "01_02_10", "02_01_09", "13_00_01", "01_02_11", "04_00_00", "02_01_11",
    "04_00_01", "01_02_12", "04_00_02", "13_01_01", "02_01_13", "04_00_03", "01_02_13", "04_00_04", "00_01_01",
    "01_02_14", "04_00_05", "06_00_03", "01_02_15", "04_00_07", "01_02_16", "04_00_11", "01_02_17", "05_01_05",
    "04_00_12", "13_01_03", "01_02_18", "04_00_13", "01_02_19", "04_00_14", "01_02_20", "04_03_00"};

namespace {

// The values index kStateTable in CONT_Run, so both must keep the same order.
enum ContStateId : int8_t {
  kStart = 0, kLeave = 1, kStage = 2, kCountdown = 3, kFight = 4, kResult = 5, kNext = 6, kPlaybackEnd = 7,
};
enum StartKind : int8_t { kNewRun = 0, kResume = 1, kPlayback = 2 };

constexpr int kSlotControl = 1;
constexpr int kControlMoves = 6;
constexpr int kMotionWarpIn = 8;
constexpr int kSeStopIds = 182;
constexpr int kKeyIgnored = 148;
// Stages count from 0 here: tier 1 opens at stage 12, tier 2 at 29, tier 3 at 79 and tier 4 at
// 119.
constexpr int kTierOpenStages[] = {12, 29, 79, 119};
// Offsets in the stage record's bytes after the stage word.
constexpr size_t kRecHealth = 0, kRecBars = 4, kRecSpecial = 8, kRecCaps = 12;

// The picker's working budget of one stage.
int32_t g_pick = 0;

bool Playback() { return g_Cont.startKind == kPlayback; }

// The price of a list position is its row's reward; a position outside the list costs 0.
int32_t Cost(int j) {
  if (j < 0 || j >= kContRoster) return 0;
  const uint32_t row = g_Cont.roster[j];
  return row < static_cast<uint32_t>(kMekaRosterRows) ? MekaRoster[row].reward : 0;
}

const char* SuspendName(int slot) {
  // One shared buffer: the name holds until the next call, so callers finish with it before asking
  // for another.
  static char name[32];
  std::snprintf(name, sizeof name, "Save\\Reopen%02d.dat", slot);
  return name;
}

void Report(const char* format, const char* a, const char* b) {
  SYS_DebugPrint(format, a, b);
  SYS_Notice(format, a, b);
}

// Stage record fields -----------------------------------------------------------------------

int32_t RecWord(size_t at) { return static_cast<int32_t>(plat::le::Get32(ContModeRecord.rest + at)); }
void SetRecWord(size_t at, int32_t v) { plat::le::Put32(ContModeRecord.rest + at, static_cast<uint32_t>(v)); }

// Writes field by field, so the bytes do not depend on the structure's padding. The result must
// fit the 24 bytes that CapRow allows each slot.
void PutProgress(uint8_t* q, const WazaProgress& p) {
  std::vector<uint8_t> bytes;
  plat::ByteWriter w(bytes);
  w.U8(p.state);
  w.U8(p.grade);
  w.Bytes(p.reserved, sizeof p.reserved);
  w.U32(p.uses);
  w.I32(p.proficiency);
  w.I32(p.experience);
  w.I32(p.experienceAtReset);
  w.I16(p.costReduction);
  w.Bytes(p.reserved2, sizeof p.reserved2);
  std::memcpy(q, bytes.data(), bytes.size());
}

uint8_t* CapRow(int slot) { return ContModeRecord.rest + kRecCaps + 24 * static_cast<size_t>(slot); }

// The enemy pool ----------------------------------------------------------------------------

void Refill(int t) {
  ContTier& k = g_ContPool.tier[t];
  if (!(t > 0 && k.cycles % (t + 2) == 0)) {
    const int n = 2 * t + 10;
    for (int j = 0; j < n && j < kContRoster; ++j) k.usedFlag[j] = 1;
    k.used = n;
  }
  int parity = -1;  // the indexes of this parity are marked
  if (t == 0) parity = k.cycles % 2 == 0 ? 1 : 0;
  if (t == 2) parity = 0;
  if (t == 3) parity = 1;
  if (parity < 0) return;
  for (int j = parity; j < kContRoster; j += 2) k.usedFlag[j] = 1;
}

// Takes a position without asking whether it is free or affordable; Try checks that, and the
// newcomer in CONT_Pool_Pick is meant to bypass it. The budget may therefore fall below 0.
void Take(int t, int j) {
  ContTier& k = g_ContPool.tier[t];
  g_Cont.lineup[t] = j;
  g_pick -= Cost(j);
  k.usedFlag[j] = 1;
  ++k.used;
  bool all = true;
  for (int i = 0; i < k.size && i < kContRoster; ++i) all = all && k.usedFlag[i] != 0;
  // When the tier is used up a new cycle starts: flags are cleared before Refill marks its share,
  // and the positions rise a level.
  if (all) {
    ++k.cycles;
    k.used = 0;
    std::fill(std::begin(k.usedFlag), std::end(k.usedFlag), 0);
    for (int i = 0; i < k.size && i < kContRoster; ++i) ++k.level[i];
    // Later tiers grow but stay behind tier 0: tier 2 at 40 with tier 0 at 50 becomes min(46, 49,
    // 73) = 46.
    if (t > 0) k.size = std::min({k.size + 3 * t, g_ContPool.tier[0].size - 1, kContRoster - 1});
    Refill(t);
  }
  ++g_Cont.lineupCount;
}

bool Try(int t, int j) {
  const ContTier& k = g_ContPool.tier[t];
  // Tier 0 ignores the price, so the first enemy is not refused for its cost.
  if (k.usedFlag[j] != 0 || (t > 0 && g_pick < Cost(j))) return false;
  Take(t, j);
  return true;
}

bool PickTier(int t) {
  const int size = std::min(g_ContPool.tier[t].size, kContRoster);
  // Tier 0 searches from the front and tier 2 from the back; the others try even positions first,
  // then odd ones. The order is part of what a replay relies on, since it decides the line-up.
  if (t == 0) {
    for (int j = 0; j < size; ++j)
      if (Try(t, j)) return true;
  } else if (t == 2) {
    for (int j = size - 1; j >= 0; --j)
      if (Try(t, j)) return true;
  } else {
    for (int first : {0, 1})
      for (int j = first; j < size; j += 2)
        if (Try(t, j)) return true;
  }
  return false;
}

}  // namespace

void CONT_Pool_Init() {
  std::memset(&g_ContPool, 0, sizeof g_ContPool);
  g_ContPool.budget = 60;
  for (ContTier& k : g_ContPool.tier) k.size = 22;
  // The first 10 positions count as used, so stage 0 begins with position 10.
  g_ContPool.tier[0].used = 10;
  for (int j = 0; j < 10; ++j) g_ContPool.tier[0].usedFlag[j] = 1;
}

// Chooses the line-up of g_Cont.stage and moves the pool on. Each stage needs exactly one call, in
// ascending order, because sizes, cycles, map index and budget carry over.
void CONT_Pool_Pick() {
  g_pick = g_ContPool.budget;
  g_Cont.lineupCount = 0;
  g_ContPool.newMap = 0;
  const uint32_t s = g_Cont.stage;
  ContTier& first = g_ContPool.tier[0];
  if ((s + 1) % 3 == 0) {
    // From stage 14 on, every third stage brings in the position just behind tier 0 whatever it
    // costs. It is taken before the size grows, so it has no part in the check for a finished
    // cycle.
    if (s >= 13 && first.size < kContRoster) {
      Take(0, first.size);
      ++first.size;
      // The pool's last row has nothing after it to pay for.
      if (s + 1 < 169 && first.size < kContRoster) g_pick -= 2 * Cost(first.size);
    }
    g_ContPool.newMap = 1;
    g_Cont.mapIndex = static_cast<int8_t>((g_Cont.mapIndex + 1) % kContMaps);
  }
  for (int i = 0; i < 4; ++i) {
    if (s != static_cast<uint32_t>(kTierOpenStages[i])) continue;
    ++g_Cont.tiers;
    // Tier 0 may just have grown above: by stage 29 it has gone from 22 to 28, so tier 2 opens
    // with 25.
    g_ContPool.tier[i + 1].size = first.size - 3;
    Refill(i + 1);
  }
  // The next tier is the number already chosen, so slot i comes from tier i. If a tier finds
  // nothing affordable, the later ones are not tried.
  while (g_pick >= 1 && g_Cont.lineupCount < g_Cont.tiers && g_Cont.lineupCount < kContLineup)
    if (!PickTier(g_Cont.lineupCount)) break;
  for (int i = g_Cont.lineupCount; i < kContLineup; ++i) g_Cont.lineup[i] = -1;
  // Stage s has 60 + 6 * s to spend: 60 at stage 0, 120 at stage 10.
  g_ContPool.budget += 6;
}

void CONT_Pool_Replay(int n) {
  uint32_t newMap = 0;
  // The stage itself is the loop counter because CONT_Pool_Pick reads it; it ends at n, the stage
  // to play next. The pool must be freshly reset.
  for (g_Cont.stage = 0; g_Cont.stage < static_cast<uint32_t>(std::max(n, 0)); ++g_Cont.stage) {
    CONT_Pool_Pick();
    newMap |= g_ContPool.newMap;
  }
  g_ContPool.newMap = newMap;
}

// The suspend file ------------------------------------------------------------------------------

std::vector<uint8_t> CONT_Reopen_Image() {
  std::vector<uint8_t> out(kContSuspendSize);
  PSB_Write(PilotSkills[0], out.data());
  plat::le::Put32(out.data() + kPilotSkillBlockSize, ContModeRecord.stage);
  std::memcpy(out.data() + kPilotSkillBlockSize + 4, ContModeRecord.rest, sizeof ContModeRecord.rest);
  return out;
}

bool CONT_Reopen_Parse(const uint8_t* data, size_t size, PilotSkillBlock* block, ContStageRecord* record,
                       const char** why) {
  const char* dummy = nullptr;
  const char*& reason = why ? *why : dummy;
  if (size != kContSuspendSize) {
    reason = "is not 10876 bytes long";
    return false;
  }
  // Everything is read into locals and handed over at the end, so a rejected file leaves the
  // caller's block and record as they were.
  PilotSkillBlock b{};
  if (!PSB_Read(&b, data, kPilotSkillBlockSize)) {
    reason = "holds a damaged skill block";
    return false;
  }
  ContStageRecord r;
  r.stage = plat::le::Get32(data + kPilotSkillBlockSize);
  std::memcpy(r.rest, data + kPilotSkillBlockSize + 4, sizeof r.rest);
  if (r.stage > static_cast<uint32_t>(kReplayStages)) {
    reason = "holds a stage above 999";
    return false;
  }
  *block = b;
  *record = r;
  return true;
}

int CONT_Reopen_Save(TASK* mech) {
  ContModeRecord.stage = g_Cont.stage;
  // Without a live mech the earlier health, bars and special values stay in the record and are
  // written again.
  if (const MekaDataBlock* m = MEKA_Block(mech)) {
    SetRecWord(kRecHealth, m->health);
    SetRecWord(kRecBars, m->barsLeft);
    SetRecWord(kRecSpecial, m->special);
  }
  const std::vector<uint8_t> image = CONT_Reopen_Image();
  const char* name = SuspendName(static_cast<int>(g_Cont.slot));
  plat::fs::MakeDirs(SYS_MakePath("Save"));
  if (!plat::fs::AtomicReplace(SYS_MakePath("%s", name), image.data(), image.size())) {
    Report(kTextContNotSaved, name, plat::fs::LastError());
    return 0;
  }
  return 1;
}

int CONT_Reopen_Load(int slot) {
  const char* name = SuspendName(slot);
  std::vector<uint8_t> file;
  const char* why = nullptr;
  if (!plat::fs::ReadAll(SYS_MakePath("%s", name), file, kContSuspendSize)) {
    // A file above the size limit gets the same message as one that CONT_Reopen_Parse finds too
    // short.
    why = plat::fs::LastErrorCode() == plat::fs::Error::TooLarge ? "is not 10876 bytes long" : plat::fs::LastError();
  } else {
    PilotSkillBlock block{};
    ContStageRecord record;
    if (CONT_Reopen_Parse(file.data(), file.size(), &block, &record, &why)) {
      PilotSkills[0] = block;
      ContModeRecord = record;
      g_Cont.stage = record.stage;
      return 1;
    }
  }
  Report(kTextContNoResume, name, why);
  return 0;
}

void CONT_Reopen_Del(int slot) {
  // A negative slot means the current one. A file that does not exist is no error.
  const int n = slot < 0 ? static_cast<int>(g_Cont.slot) : slot;
  const char* name = SuspendName(n);
  const char* path = SYS_MakePath("%s", name);
  if (plat::fs::Exists(path) && !plat::fs::Remove(path)) Report(kTextContNotDeleted, name, plat::fs::LastError());
}

// Closes the finished stage, then opens the next with the player's present state, so the saved
// replay can be resumed at g_Cont.stage. The caller must have raised the stage already.
void CONT_Replay_Save() {
  RPL_EndStage();
  RPL_StageStart(MEKA_GetLive(0), static_cast<int>(g_Cont.stage));
  RPL_Save(static_cast<int>(g_Cont.slot), 0);
}

void CONT_Reset() {
  CONT_Pool_Init();
  g_Cont.stage = 0;
  g_Cont.stagesSetUp = 0;
  g_Cont.tiers = 1;
  g_Cont.lineupCount = 0;
  g_Cont.mapIndex = 0;
  // No map matches -1, so the first stage loads its map. Start kind, slot and playback start are
  // left as they were set before the run.
  g_Cont.loadedMap = -1;
  ContModeRecord.stage = 0;
  std::copy(std::begin(kContRosterList), std::end(kContRosterList), g_Cont.roster);
  std::fill(std::begin(g_Cont.lineup), std::end(g_Cont.lineup), -1);
}

void CONT_SetStartKind(int kind) { g_Cont.startKind = static_cast<int8_t>(kind); }
void CONT_SetSlot(int n) { g_Cont.slot = static_cast<uint32_t>(n); }
void CONT_SetReplayNo(int stage) { g_Cont.playbackStart = static_cast<uint32_t>(std::max(stage, 0)); }

// Set-up and the stages ---------------------------------------------------------------------------

namespace {

// Ends the run from a state: the battle is left on the next runner pass.
int EndRun(const char* what, const char* name) {
  // Returning 1 lets CONT_Run enter the leave state within the same call.
  Report(kTextContRunEnded, what, name);
  g_Cont.state = kLeave;
  return 1;
}

void NewRunSeed() {
  Replay.seed = plat::TimeMs();
}

int Setup() {
  CONT_Reset();
  BAT_Start();
  CUR_Show(0);
  mSCR_Mech_Load(0, kSelNone, 1);
  BAT_Kind_Set(5);
  RPL_Clear();
  switch (g_Cont.startKind) {
    case kResume:
      // Without both files whole there is nothing to go on from: a new run.
      if (RPL_Load(static_cast<int>(g_Cont.slot), 0) == 0 || CONT_Reopen_Load(static_cast<int>(g_Cont.slot)) == 0) {
        Report(kTextContNewRun, SuspendName(static_cast<int>(g_Cont.slot)), "");
        // One of the two files may have loaded before the other failed, so the stage and replay
        // are cleared again before a new seed is taken.
        g_Cont.stage = 0;
        ContModeRecord.stage = 0;
        RPL_Clear();
        g_Cont.startKind = kNewRun;
        NewRunSeed();
        break;
      }
      CONT_Pool_Replay(static_cast<int>(g_Cont.stage));
      break;
    case kPlayback: {
      if (RPL_Load(static_cast<int>(g_Cont.slot), 1) == 0) return 0;  // reported by the reader
      // A start beyond the recording is held at its last stage: 50 in a replay of 30 becomes 30.
      const int from = static_cast<int>(std::min<uint32_t>(g_Cont.playbackStart, static_cast<uint32_t>(Replay.stage)));
      CONT_Pool_Replay(from);
      if (RPL_Seek(from) == 0) return 0;
      break;
    }
    default:
      g_Cont.startKind = kNewRun;
      NewRunSeed();
      break;
  }
  plat::Srand(Replay.seed);
  return 1;
}

// Clears the counters of the player's skills and the battle totals but keeps each skill's state
// field. The count is held to the table's size.
void ZeroSkillsForNewRun(PilotSkillBlock& b) {
  const int count = std::clamp<int>(MekaDataRows[0].wazaCount, 0, kSkillRows);
  for (int w = 0; w < count; ++w) {
    WazaProgress& p = b.progress[w];
    p.grade = 0;
    p.uses = 0;
    p.proficiency = 0;
    p.experience = 0;
    p.experienceAtReset = 0;
    p.costReduction = 0;
  }
  b.bestComboHits = b.bestComboDamage = 0;
  std::fill(std::begin(b.useCount), std::end(b.useCount), 0u);
  b.groundAttacks = b.airAttacks = b.nearAttacks = b.farAttacks = 0;
  b.strikeAttacks = b.shootAttacks = b.damageTaken = 0;
  b.defeats = b.defeatsAtReset = b.finishingAttacks = 0;
}

void PlayerMake(int32_t x, int32_t y, int32_t z) {
  mSCR_Mech_Put(0, 0, 0, 3, 0, x, y, z);
  MekaDataBlock* m = MEKA_Block(MEKA_GetLive(0));
  if (m == nullptr) return;
  m->barCount = 2;
  PilotSkillBlock& b = PilotSkills[0];
  uint16_t* list = PSB_CurrentList(&b);
  auto freshRun = [&] {
    m->barsLeft = m->barCount;
    m->health = 2080;
    ZeroSkillsForNewRun(b);
  };
  switch (g_Cont.startKind) {
    case kNewRun:
      // The rows are copied before freshRun zeroes the progress; afterwards the values would be
      // gone.
      for (int i = 0; i < kEquipSlots; ++i) PutProgress(CapRow(i), b.progress[list[i] % kSkillRows]);
      freshRun();
      break;
    case kResume:
      m->barsLeft = static_cast<int16_t>(RecWord(kRecBars));
      m->health = static_cast<int16_t>(RecWord(kRecHealth));
      m->special = static_cast<int16_t>(RecWord(kRecSpecial));
      // Playback() tests for kPlayback alone, so a resumed run now polls live input and saves like
      // a new one.
      g_Cont.startKind = kNewRun;  // recording goes on
      break;
    default: {
      for (int i = 0; i < kEquipSlots; ++i) PutProgress(CapRow(i), Replay.capRows[i]);
      std::memcpy(list, Replay.equipped, sizeof Replay.equipped);
      if (g_Cont.stage == 0) {
        freshRun();
        break;
      }
      // Record n - 1 holds the player's state at the start of stage n: stage 5 reads records[4].
      // Stage 0 has none and starts fresh above.
      const ReplayStageRecord& r = Replay.records[g_Cont.stage - 1];
      m->barsLeft = static_cast<int16_t>(r.barsLeft);
      m->health = static_cast<int16_t>(r.health);
      m->special = static_cast<int16_t>(r.special);
      for (int i = 0; i < kEquipSlots; ++i) {
        WazaProgress& p = b.progress[list[i] % kSkillRows];
        p.grade = static_cast<uint8_t>(r.skills[i].grade);
        p.costReduction = static_cast<int16_t>(r.skills[i].costReduction);
        p.experience = p.experienceAtReset = static_cast<int32_t>(r.skills[i].experience);
      }
      break;
    }
  }
  // Comes last because a playback has just replaced the equipped list.
  mSCR_Weapon_Load(0, kSelFirst);
}

// Compares roster rows among the first n entries. Passing the current index as n finds an earlier
// duplicate, so a row that appears twice is loaded or freed once.
bool Has(const int32_t (&lineup)[kContLineup], int n, uint32_t row) {
  for (int i = 0; i < n; ++i)
    if (lineup[i] >= 0 && g_Cont.roster[lineup[i]] == row) return true;
  return false;
}

bool EnemiesPlace(POINT p) {
  int32_t before[kContLineup];
  std::fill(std::begin(before), std::end(before), -1);
  // Copied before CONT_Pool_Pick overwrites the line-up. On the first stage set up nothing is
  // loaded yet, though CONT_Pool_Replay may have left a line-up there, so the list stays empty.
  if (g_Cont.stagesSetUp != 0) std::copy(std::begin(g_Cont.lineup), std::end(g_Cont.lineup), before);
  CONT_Pool_Pick();
  const int n = g_Cont.lineupCount;
  // Rows that are not needed again are freed before new ones load; shared ones stay. Going from
  // rows 10 and 22 to 22 and 30 frees 10 and loads 30.
  for (int i = 0; i < kContLineup; ++i) {
    if (before[i] < 0) continue;
    const uint32_t row = g_Cont.roster[before[i]];
    if (!Has(g_Cont.lineup, kContLineup, row) && !Has(before, i, row)) mSCR_Mech_Free(static_cast<int>(row), kSelAll);
  }
  for (int i = 0; i < n; ++i) {
    const uint32_t row = g_Cont.roster[g_Cont.lineup[i]];
    if (!Has(before, kContLineup, row) && !Has(g_Cont.lineup, i, row)) mSCR_Mech_Load(static_cast<int>(row), kSelAll, 1);
  }
  static constexpr POINT kFormation[kContLineup][kContLineup] = {
      {{0, 0}},
      {{0, -50}, {0, 50}},
      {{0, 0}, {0, -100}, {0, 100}},
      {{0, -50}, {0, 50}, {100, -50}, {100, 50}},
      {{0, -50}, {0, 50}, {100, 0}, {100, -100}, {100, 100}},
  };
  for (int i = 0; i < n; ++i) {
    const int j = g_Cont.lineup[i];
    if (j < 0 || j >= kContRoster) continue;
    const POINT d = kFormation[n - 1][i];
    // Enemies take slots 1 to n, as the player has slot 0. The formation is picked by the number
    // of enemies: two stand 50 above and below the point.
    mSCR_Mech_Put(1, i + 1, static_cast<int>(g_Cont.roster[j]), 3, 4, p.x + d.x + 15, p.y + d.y, 600);
    if (MEKA_GetLive(i + 1) == nullptr) {
      char row[16];
      std::snprintf(row, sizeof row, "%u", g_Cont.roster[j]);
      EndRun("roster row", row);
      return false;
    }
  }
  if (TASK* player = MEKA_GetLive(0)) TASK_Func_Change(player, kSlotControl, kControlMoves);
  return true;
}

void StageMusic(int firstEnemyRow) {
  // On a map-change stage the first enemy decides the music; for a row not named here no track is
  // started.
  if (g_ContPool.newMap != 0) {
    const int r = firstEnemyRow;
    if (r >= 68 && r <= 72) {
      AdvPlayBgm(25, 0);
    } else if (r == 73 || r == 74) {
      AdvPlayBgm(26, 0);
    } else {
      for (int x : {46, 1, 2, 3, 6, 7, 8, 9, 37, 47, 48})
        if (r == x) AdvPlayBgm(21, 0);
    }
    return;
  }
  static constexpr int kLimits[] = {15, 39, 54, 81, 105, 126, 153, 168};
  static constexpr int kTracks[] = {20, 10, 22, 12, 11, 24, 23, 18};
  // The first limit not below r gives the track: stage 40 has r = 41, which passes 15 and 39 and
  // stops at 54, so track 22 plays. Values from 169 to 171 fall through to 28.
  const int r = static_cast<int>((g_Cont.stage + 1) % 172);
  for (int i = 0; i < 8; ++i)
    if (r <= kLimits[i]) {
      AdvPlayBgm(kTracks[i], 0);
      return;
    }
  AdvPlayBgm(28, 0);
}

// False when the run cannot go on (reported; the state is already the leave).
bool StageSetup() {
  BAT_Counters_Reset();
  // The pick that advances mapIndex comes later, in EnemiesPlace, so the new map appears one stage
  // afterwards: stages 0 to 2 use map 0, stages 3 to 5 map 1.
  if (g_Cont.mapIndex != g_Cont.loadedMap) {
    Map_Scroll_Del();
    const char* code = kContMapCodes[g_Cont.mapIndex];
    if (Map_Scroll_Make(code, 0) == 0) {
      EndRun("stage map", code);
      return false;
    }
    g_Cont.loadedMap = g_Cont.mapIndex;
  }
  const POINT p = g_StageMap.placementPoints[0];
  // The player is created once and then only moved, so health and gauges carry over from stage to
  // stage.
  if (g_Cont.stagesSetUp == 0)
    PlayerMake(p.x - 15, p.y, 600);
  else
    mSCR_Mech_Pos(0, p.x - 15, p.y, 600);
  TASK* player = MEKA_GetLive(0);
  if (player == nullptr) {
    EndRun("roster row", "0");
    return false;
  }
  if (!EnemiesPlace(p)) return false;
  mSCR_Mech_Visible(0, 0);
  MEKA_SetMotion(player, kMotionWarpIn);
  mSCR_Mech_View(0);
  mSCR_Mech_Speed(0, 8, 48);
  mSCR_Mech_Angle(0, 90);
  mSCR_Mech_Dir(0, 6);
  mSCR_Mech_Knock(0, 3, 0);
  for (int i = 1; i <= g_Cont.lineupCount; ++i) {
    mSCR_Mech_Visible(i, 0);
    MEKA_SetMotion(MEKA_GetLive(i), kMotionWarpIn);
    mSCR_Mech_Speed(i, 8, 48);
    mSCR_Mech_Angle(i, 270);
    mSCR_Mech_Dir(i, 2);
    // Gives -64 to -33, so the enemies do not move in step. The numbers come from the stage's
    // seed, so a playback repeats them.
    mSCR_Mech_Knock(i, 3, (plat::Rand() & 31) - 64);
    mSCR_Mech_Lock(i, 0);
  }
  Map_Scroll_Zoom(512, 256, 6, 16);
  Map_Scroll_Search(0, 1, 160);
  Map_Scroll_Jump(-999, -999);
  // Needs the enemies in place, and the newMap flag that EnemiesPlace's pick has set.
  const BattleBlock* first = WAZA_Block(MEKA_GetLive(1));
  StageMusic(first != nullptr ? static_cast<int>(first->rosterRow) : -1);
  ++g_Cont.stagesSetUp;
  AdvSetScreenFilled(0);
  return true;
}

// The mode's logic frame.
int Frame() {
  INP_ReadMouse();
  INP_GetMouse(&MouseRecord.x, &MouseRecord.y, &MouseRecord.buttons);
  int result = 1;
  // Input is recorded or played back in the fight alone, before the game frame that uses it;
  // recording and playback thus stay on the same frames.
  if (g_Cont.state == kFight) {
    if (!Playback()) {
      PAD_Poll(&GamePad, 1, kPadLiveInput);
      RPL_Record();
    } else if (MEKA_GetLive(0) != nullptr) {
      result = RPL_Play();
    }
  }
  AdvUpdateInput();
  SYS_RunGameFrame();
  return result;
}

bool AnyInputStopsPlayback() {
  if (MouseRecord.buttons != 0) return true;
  for (int k = 0; k < 256; ++k)
    if (k != kKeyIgnored && INP_IsKeyDown(k)) return true;
  return false;
}

void StopSounds() {
  for (int id = 0; id < kSeStopIds; ++id) SE_Stop(id, 2);
}

int StateStart() {
  if (Setup() == 0) return EndRun("replay", "");
  g_Cont.state = kStage;
  return 1;
}

int StateLeave() {
  CONT_BattleEnd();
  g_Cont.state = kStart;
  AdvStopBgm();
  return 2;
}

int StateStage() {
  // Seeded per stage and before StageSetup draws its first number, so a stage runs alike whether
  // reached by playing on, by resuming or by seeking.
  plat::Srand(Replay.seed + g_Cont.stage);
  if (!StageSetup()) return 1;
  EventDelay = 50;
  HUD_Number_Make(static_cast<int>(g_Cont.stage + 1));
  g_Cont.state = kCountdown;
  return 1;
}

int StateCountdown() {
  Frame();
  // EventDelay starts at 50: the voices come on the sixth frame, the opening display at 30, and
  // the fight begins when the count reaches 0.
  if (EventDelay == 45)
    for (int id = 0; id < kMekaSlotCount; ++id)
      if (TASK* t = MEKA_GetLive(id)) VOICE_Play(t, 7, -1);
  if (EventDelay == 30) HUD_OpenCombat_Make(30);
  if (--EventDelay > 0) return 0;
  AdvInitPad();
  FrameCount = 0;
  BAT_Mechs_Start();
  BAT_Hud_Make(1, 0, 1, 1);
  if (Playback()) BAT_Kind_Set(6);
  Map_Scroll_Search(0, 1, 80);
  Map_Scroll_Speed(16, 32, 2);
  g_Cont.state = kFight;
  return 0;
}

int StateFight() {
  Frame();
  if (Playback() && AnyInputStopsPlayback()) {
    g_Cont.state = kPlaybackEnd;
    return 1;
  }
  if (BAT_Clock_Proc() == 0) return 0;
  BAT_Mechs_Stop();
  StopSounds();
  // The picture is captured before the cleanup removes what it shows.
  RP_CaptureLayer(kSceneCaptureSlot);
  BAT_Exit_Cleanup();
  g_Cont.state = MEKA_GetLive(0) == nullptr ? kLeave : kResult;
  return 1;
}

int StateResult() {
  // The next state is set before the mode changes, since the following CONT_Run call comes after
  // the results and must go on from there.
  g_Cont.state = kNext;
  SYS_SetGameMode(GM_RESULTS);
  return 0;
}

void NextStage() {
  // Raised before saving, so both files name the stage still to be played, not the one just
  // finished.
  ++g_Cont.stage;
  if (!Playback()) {
    CONT_Reopen_Save(MEKA_GetLive(0));
    CONT_Replay_Save();
  } else {
    RPL_Seek(static_cast<int>(g_Cont.stage));
  }
}

int StateNext() {
  const int32_t over = AdvGetRunOverWord();
  NextStage();
  g_Cont.state = over != 0 ? kLeave : kStage;
  return 0;
}

int StatePlaybackEnd() {
  BAT_Mechs_Stop();
  StopSounds();
  BAT_Exit_Cleanup();
  g_Cont.state = kLeave;
  return 0;
}

}  // namespace

void CONT_BattleEnd() { BAT_End(); }

int CONT_Run() {
  using Handler = int (*)();
  static constexpr Handler kStateTable[] = {StateStart, StateLeave, StateStage, StateCountdown,
                                            StateFight, StateResult, StateNext, StatePlaybackEnd};
  // A handler's 1 means go on with the next state at once, 0 ends this call with the run
  // continuing, and 2 reports that the run has been left.
  int result = 0;
  do {
    if (g_Cont.state < 0 || g_Cont.state > kPlaybackEnd) g_Cont.state = kStart;
    result = kStateTable[g_Cont.state]();
  } while (result == 1);
  return result;
}

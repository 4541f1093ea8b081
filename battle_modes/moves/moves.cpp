// Scripted character moves. A record fills through the setters while the
// script stages a scene; mSCR_Chr_Mov_Start starts every filled record, and
// each mech under control step 5 or 6 then works through its own queue in
// mSCR_Chr_Mov_Main, one entry after the other, until the record clears
// itself after its last entry.
#include "battle_modes/moves/moves.h"

#include "battle_modes/director/director_text.h"

namespace {

constexpr int kSlotControl = 1, kSlotFacing = 3;
constexpr int kControlScripted = 5;
constexpr int kFacingAngle = 1, kFacingTarget = 4;
constexpr int kGetUpFrames = 20;

// The live mech of a setter's ID, or null after the notice: a move queued
// for an empty slot would wait there for whatever mech is placed next.
TASK* SetterMech(const char* who, int id) {
  if (id < 0 || id >= kMekaSlotCount) {
    SYS_Notice(kTextBadMechId, who, id);
    return nullptr;
  }
  TASK* t = MEKA_GetLive(id);
  if (t == nullptr) SYS_Notice(kTextSlotEmpty, who, id);
  return t;
}

// Stores one move in the first free entry of the mech's record.
void Add(const char* who, int id, int32_t kind, int32_t x, int32_t y, int32_t a, int32_t b, int32_t n) {
  if (SetterMech(who, id) == nullptr) return;
  const int32_t e = mSCR_Chr_Mov_Set(id);
  if (e < 0) return;
  ChrMovEntry& m = ChrMovRecords[id].entries[e];
  m = ChrMovEntry{};
  m.used = 1;
  m.kind = kind;
  m.x = x;
  m.y = y;
  m.a = a;
  m.b = b;
  m.n = n;
}

SpriteObject* Sprite(TASK* t) { return t->disp != nullptr ? SPR_GetObject(t->disp->sprite) : nullptr; }

// Neither hovering nor on the ground: the move waits for the landing.
bool Airborne(TASK* t) { return MEKA_Block(t)->hoverHeight <= 0 && t->motion->ipos[2] > 0; }

void AimAt(TASK* t, int32_t x, int32_t y) {
  WAZA_Vec_SetDir(t, 0, MTH_GetAngle(t->motion->ipos[0], t->motion->ipos[1], x, y));
}

// The mech ID of a mech task: its own record in the slot table.
int IdOf(TASK* t) {
  const BattleBlock* b = WAZA_Block(t);
  if (b != nullptr && b->mechId < static_cast<uint32_t>(kMekaSlotCount) && MekaSlot[b->mechId] == t)
    return static_cast<int>(b->mechId);
  for (int id = 0; id < kMekaSlotCount; ++id)
    if (MekaSlot[id] == t) return id;
  return -1;
}

// One frame of a move's count: true once it has run out. Counts the script
// gave as zero or less run out at once.
bool CountDown(int32_t& frames) {
  frames = frames > 0 ? frames - 1 : 0;
  return frames <= 0;
}

// 16.16 of a pixel position (positions of the map fit; others wrap).
int32_t Fixed(int32_t v) { return static_cast<int32_t>(static_cast<int64_t>(v) * 65536); }

// Goes on with the entry after the current one; after the last the record
// clears itself.
void Next(int id) {
  if (mSCR_Chr_Mov_Exec(id, ChrMovRecords[id].current + 1) < 0) mSCR_Chr_Mov_Clear(id);
}

}  // namespace

int32_t mSCR_Chr_Mov_Set(int id) {
  if (id < 0 || id >= kMekaSlotCount) return -1;
  const ChrMovRecord& r = ChrMovRecords[id];
  for (int e = 0; e < kChrMovEntries; ++e)
    if (!r.entries[e].used) return e;
  SYS_Notice("%s", kTextChrMovFull);
  return -1;
}

void mSCR_Chr_Mov_Walk(int id, int x, int y, int gait, int speedClass) {
  if (!DIR_PlaceOk("mSCR_Chr_Mov_Walk", x, y, 0)) return;
  Add("mSCR_Chr_Mov_Walk", id, kMovWalk, x, y, gait, speedClass, 0);
}
void mSCR_Chr_Mov_Turn(int id, int direction, int frames) {
  Add("mSCR_Chr_Mov_Turn", id, kMovTurn, 0, 0, direction, frames, 0);
}
void mSCR_Chr_Mov_Waza(int id, int skill, int frames) {
  Add("mSCR_Chr_Mov_Waza", id, kMovWaza, 0, 0, skill, frames, 0);
}
void mSCR_Chr_Mov_Anim(int id, int animation, int loop, int frames) {
  Add("mSCR_Chr_Mov_Anim", id, kMovAnim, 0, 0, animation, loop, frames);
}
void mSCR_Chr_Mov_Flag(int id) { Add("mSCR_Chr_Mov_Flag", id, kMovDefeat, 0, 0, 0, 0, 0); }
void mSCR_Chr_Mov_Act8(int id) { Add("mSCR_Chr_Mov_Act8", id, kMovWarpIn, 0, 0, 0, 0, 0); }
void mSCR_Chr_Mov_Act9(int id) { Add("mSCR_Chr_Mov_Act9", id, kMovWarpOut9, 0, 0, 0, 0, 0); }
void mSCR_Chr_Mov_Act10(int id) { Add("mSCR_Chr_Mov_Act10", id, kMovWarpOut10, 0, 0, 0, 0, 0); }

// A record counts as running before its first move starts, so a queue whose
// moves all finish at once clears itself again: the count is as it was and
// the record no longer runs (a record left marked running with no entries
// would lower the count a second time when its mech is removed).
void mSCR_Chr_Mov_Start() {
  g_Director.movesRunning = 0;
  for (int id = 0; id < kMekaSlotCount; ++id) {
    TASK* t = MEKA_GetLive(id);
    ChrMovRecord& r = ChrMovRecords[id];
    if (t == nullptr || !r.entries[0].used) continue;
    TASK_Func_Change(t, kSlotControl, kControlScripted);
    r.running = 1;
    ++g_Director.movesRunning;
    if (mSCR_Chr_Mov_Exec(id, 0) < 0) mSCR_Chr_Mov_Clear(id);
  }
}

int32_t mSCR_Chr_Mov_Exec(int id, int e) {
  if (id < 0 || id >= kMekaSlotCount || e < 0 || e >= kChrMovEntries) return -1;
  TASK* t = MEKA_GetLive(id);
  ChrMovRecord& r = ChrMovRecords[id];
  if (t == nullptr || !r.entries[e].used) return -1;
  r.current = e;
  ChrMovEntry& m = r.entries[e];
  MekaDataBlock* d = MEKA_Block(t);
  switch (m.kind) {
    case kMovWalk: {
      d->speedClass = static_cast<int16_t>(m.b);
      static const int kGaitState[4] = {0, 1, 2, 4};
      if (m.a >= 0 && m.a <= 3) MEKA_SetMotion(t, kGaitState[m.a]);
      AimAt(t, m.x, m.y);
      if (MotionVector* v = t->motion->table[0]) v->comp[VEC_DIR].start = v->comp[VEC_DIR].base;
      return 0;
    }
    case kMovTurn:
      if (WAZA_Block(t)->lock[0].target == 0) {
        mSCR_Mech_Dir(id, m.a);
        TASK_Func_Change(t, kSlotFacing, kFacingAngle);
      }
      return 0;
    case kMovWaza:
      WAZA_Start(t, m.a);
      break;
    case kMovAnim:
      // The flag tells the end of the animation started here, not of one
      // that ended before (a walk's steps set it on every stride).
      WAZA_Block(t)->frameFinished = 0;
      MEKA_SetAnim(1, t, m.a, 1, m.b);
      return 0;
    case kMovHide:
      if (SpriteObject* o = Sprite(t)) o->visible = 0;
      return 0;
    case kMovDefeat:
      d->defeatCountdown = 1;
      break;
    case kMovWarpIn: MEKA_SetMotion(t, 8); return 0;
    case kMovWarpOut9: MEKA_SetMotion(t, 9); return 0;
    case kMovWarpOut10: MEKA_SetMotion(t, 10); return 0;
    default:
      return 0;
  }
  // A skill without frames to wait and a defeat go on at once.
  if (m.kind == kMovWaza && m.b != 0) return 0;
  if (mSCR_Chr_Mov_Exec(id, e + 1) < 0) mSCR_Chr_Mov_Clear(id);
  return 0;
}

// Only a running record lowers the count of running moves, so clearing a
// mech that had no moves cannot make the count fall below the records that
// still run; the placement kind stays with the slot.
void mSCR_Chr_Mov_Clear(int id) {
  if (id < 0 || id >= kMekaSlotCount) return;
  ChrMovRecord& r = ChrMovRecords[id];
  TASK* t = MEKA_GetLive(id);
  const MekaDataBlock* m = MEKA_Block(t);
  if (m != nullptr && m->motionState < 8) MEKA_SetMotion(t, 0);
  if (r.running && g_Director.movesRunning > 0) --g_Director.movesRunning;
  const uint8_t kind = r.placementKind;
  r = ChrMovRecord{};
  r.placementKind = kind;
}

void mSCR_Chr_Mov_Proc(TASK* t) {
  const int id = IdOf(t);
  if (id < 0) return;
  ChrMovRecord& r = ChrMovRecords[id];
  if (!r.running || r.current < 0 || r.current >= kChrMovEntries) return;
  ChrMovEntry& m = r.entries[r.current];
  if (!m.used) return;
  MekaDataBlock* d = MEKA_Block(t);
  SpriteObject* o = Sprite(t);
  switch (m.kind) {
    case kMovWalk: {
      if (!d->wazaRunning) WAZA_Vec_SetFace(t, 0, t->motion->direction);
      const int32_t x = t->motion->ipos[0], y = t->motion->ipos[1];
      if (x == m.x && y == m.y) return;
      if (Airborne(t)) return;
      const int64_t reach = static_cast<int64_t>(t->motion->speed) + 1;
      if (MTH_GetDist2(x, y, m.x, m.y) <= reach * reach) {
        t->motion->pos[0] = Fixed(m.x);
        t->motion->pos[1] = Fixed(m.y);
        t->motion->ipos[0] = m.x;
        t->motion->ipos[1] = m.y;
        WAZA_Vec_SetSpeed(t, 0, 0, 0, 0);
        MEKA_SetMotion(t, 0);
        Next(id);
      } else {
        AimAt(t, m.x, m.y);
      }
      return;
    }
    case kMovTurn:
      if (CountDown(m.b)) Next(id);
      return;
    case kMovWaza:
      if (Airborne(t)) return;
      if (CountDown(m.b)) Next(id);
      return;
    case kMovAnim: {
      const bool ended = WAZA_Block(t)->frameFinished != 0;
      if (m.n == 999) {
        if (!ended) return;
        if (o != nullptr) o->animating = 1;
        Next(id);
        return;
      }
      if (ended && o != nullptr && o->loop() == 0) o->animating = 0;
      if (CountDown(m.n)) {
        if (o != nullptr) o->animating = 1;
        Next(id);
      }
      return;
    }
    case kMovHide:
      if (CountDown(m.a)) {
        if (o != nullptr) o->visible = 1;
        Next(id);
      }
      return;
    case kMovWarpIn:
    case kMovWarpOut9:
    case kMovWarpOut10:
      if (d->motionState != m.kind + 2) Next(id);
      return;
    default:
      return;
  }
}

int32_t mSCR_Chr_Mov_Main(TASK* t, int) {
  if (MEKA_TickDefeatTimer(t)) return TASK_KILL;
  mSCR_Chr_Mov_Proc(t);
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  if (!m->wazaRunning)
    MEKA_UpdateTargets(t);
  else
    WAZA_Main(t);
  MEKA_CheckLanding(t);
  if (m->motionState == 6) {
    // Down: once the mech has come to rest it counts frames, then gets up.
    if (t->motion->speed == t->motion->prevSpeed) {
      if (++b->motionCounter >= kGetUpFrames) MEKA_SetMotion(t, 7);
    } else {
      b->motionCounter = 0;
    }
  } else if (m->motionState == 7) {
    const SpriteObject* o = Sprite(t);
    if (o == nullptr || !o->animating) {
      TASK_Func_Change(t, kSlotFacing, kFacingTarget);
      MEKA_SetMotion(t, 0);
      MEKA_ViewBetweenTarget(t);
    }
  }
  return t->next;
}

// Battle waits and script events: how the battle side holds and resumes the
// script, the seven wait conditions tested once per logic frame of game
// mode 4, and the eight script events that end a fight when one fires.
#include <algorithm>
#include <cstdint>

#include "adventure/services.h"
#include "battle_modes/director/director.h"
#include "battle_modes/director/director_text.h"

namespace {

using WaitChecker = int (*)();

// A mech a wait names that is gone (a delayed defeat removed it) meets the
// condition: nothing of it can change any more.
int CheckMovEnd() { return mSCR_Chk_MovEnd(); }

int CheckLand() {
  TASK* t = MEKA_GetLive(g_Director.waitParam1);
  return (t == nullptr || t->motion->ipos[2] <= 0) ? 1 : 0;
}

// Drops a remembered view that is no longer active or no longer a map task, so that the waits
// don't read another task as a view.
TASK* View() {
  if (BattleView != nullptr && (!BattleView->active || BattleView->type != TT_MAP)) BattleView = nullptr;
  return BattleView;
}

int CheckZoom() {
  const MapViewData* v = Map_ViewData(View());
  if (v == nullptr) return 1;
  const int32_t t = g_Director.waitParam2;
  // Waits while zoomX is still on the side of the target where it began and the step keeps that
  // side's sign. Overshooting ends the wait, and so does a step of 0, so a zoom stopped short
  // can't hold the script for ever.
  if (g_Director.waitParam1 != 0 ? (v->zoomX < t && v->zoomStepX < 0) : (v->zoomX > t && v->zoomStepX > 0)) return 0;
  return 1;
}

int CheckCamera() {
  TASK* view = View();
  const MapViewData* v = Map_ViewData(view);
  if (v == nullptr) return 1;
  int32_t x = 0, y = 0;
  Map_GetViewTargetPos(view, &x, &y);
  if (x != v->cameraX) return 0;
  if (v->quakeDecay == 0) {
    // With no decay the quake may never let cameraY settle on the target, so lying within the
    // amplitude is enough: at cameraY 200 and amplitude 6, a target from 194 to 206 passes. The
    // view is then put exactly on it.
    if (y < v->cameraY - v->quakeAmplitude || y > v->cameraY + v->quakeAmplitude) return 0;
    Map_PlaceView(view, x, y);
    return 1;
  }
  return y == v->cameraY ? 1 : 0;
}

int CheckAnmObj() {
  const int n = g_Director.waitParam1;
  TASK* o = (n >= 0 && n < kMapSpecialObjects) ? g_StageMap.specialObjects[n] : nullptr;
  if (o == nullptr || !o->active || o->exec[0] == nullptr) return 1;
  return o->exec[0]->current == 0 ? 1 : 0;
}

int CheckTime() {
  if (g_Director.waitParam1 >= 0) {
    // With n 2 and m 3 the first two checks only count down, the third opens the HUD notice and
    // already takes one from m, and the sixth ends the wait. With n -1 no notice is made.
    if (--g_Director.waitParam1 >= 0) return 0;
    HUD_OpenCombat_Make(30);
  }
  return --g_Director.waitParam2 < 0 ? 1 : 0;
}

int CheckWaza() {
  const MekaDataBlock* m = MEKA_Block(MEKA_GetLive(g_Director.waitParam1));
  return (m == nullptr || m->wazaRunning == 0) ? 1 : 0;
}

// Indexed by waitKind, so the order must match the numbers given to SetWait. mSCR_Wait_Check
// rejects kind 0 before the null entry could be called.
constexpr WaitChecker kCheckers[8] = {nullptr,     CheckMovEnd, CheckLand, CheckZoom,
                                      CheckCamera, CheckAnmObj, CheckTime, CheckWaza};

void SetWait(int kind, int32_t p1, int32_t p2) {
  g_Director.waitKind = static_cast<int8_t>(kind);
  g_Director.waitParam1 = p1;
  g_Director.waitParam2 = p2;
  mSCR_Script_Wait();
}

bool PlayerDown() {
  const MekaDataBlock* m = MEKA_Block(MEKA_GetLive(0));
  return m == nullptr || m->barsLeft < 0;
}

}  // namespace

void mSCR_Script_Wait() { AdvWaitMode = 0; }
void mSCR_Script_Resume() { AdvWaitMode = 1; }
void mSCR_Script_Hold() { AdvWaitMode = 16; }

int mSCR_Chk_MovEnd() {
  // A queue whose mech is gone no longer runs.
  for (int id = 0; id < kMekaSlotCount; ++id)
    if (ChrMovRecords[id].running && MEKA_GetLive(id) == nullptr) mSCR_Chr_Mov_Clear(id);
  return g_Director.movesRunning < 1 ? 1 : 0;
}

void mSCR_Wait_MovEnd() { SetWait(1, 0, 0); }
void mSCR_Wait_Land(int id) { SetWait(2, id, 0); }
void mSCR_Wait_Zoom(int z) {
  // The target moves half as far from 256, the opposite way: z 512 gives 128 and z 0 gives 384.
  // The 64-bit difference can't overflow.
  const int32_t t = static_cast<int32_t>(256 - ((int64_t{z} - 256) >> 1));
  const MapViewData* v = Map_ViewData(View());
  SetWait(3, (v == nullptr || t >= v->zoomX) ? 1 : 0, t);
}
void mSCR_Wait_Camera() { SetWait(4, 0, 0); }
void mSCR_Wait_AnmObj(int object) { SetWait(5, object, 0); }
// Counts below 0 end at once: -1 is the same and leaves room to count down.
void mSCR_Wait_Time(int n, int m) { SetWait(6, std::max(n, -1), std::max(m, -1)); }
void mSCR_Wait_Waza(int id) { SetWait(7, id, 0); }

// Returns -1 while a wait is unmet, and 0 when it has just been met or none is set.
int mSCR_Wait_Check() {
  const int kind = g_Director.waitKind;
  if (kind <= 0 || kind > 7) return 0;
  const int r = kCheckers[kind]();
  if (r == 1) {
    mSCR_Script_Resume();
    g_Director.waitKind = 0;
  }
  return r - 1;
}

void mSCR_Event_Clear() {
  for (ScriptEvent& e : g_Director.events) e = ScriptEvent{0, -1, {}, -1, -1};
  g_Director.firedEvent = -1;
}

void mSCR_Event_Set(int slot, int kind, int value1, int value2) {
  if (slot < 0 || slot >= kScriptEvents) {
    SYS_DebugPrint("%s", kTextEventSlots);
    return;
  }
  // Values the checks can double or count down from without leaving 32 bits.
  constexpr int32_t kLimit = INT32_MAX / 4;
  // A refused event leaves the slot's earlier one in place.
  if (value1 < -kLimit || value1 > kLimit || value2 < -kLimit || value2 > kLimit) {
    SYS_DebugPrint(kTextBadEventValue, slot, value1, value2, kLimit);
    return;
  }
  g_Director.events[slot] = ScriptEvent{1, static_cast<int8_t>(kind), {}, value1, value2};
}

int32_t mSCR_Event_Get() { return g_Director.firedEvent; }

void mSCR_Event_SetFired(int event) { g_Director.firedEvent = static_cast<int8_t>(event); }

void mSCR_Event_Fire(int slot, int delay) {
  g_Director.firedEvent = static_cast<int8_t>(slot);
  EventDelay = static_cast<int8_t>(delay);
}

// Returns 1 for a match, 0 for none, and -1 if an event has already fired or the player being down
// rules it out. The lowest matching slot wins. Events about mech 0 skip the player test, as its
// own defeat must be able to fire. With fire other than 1 nothing is recorded.
int mSCR_Event_Check(int kind, int value, int fire) {
  if (BattleKind != 0) return 0;
  if (g_Director.firedEvent >= 0) return -1;
  for (int i = 0; i < kScriptEvents; ++i) {
    const ScriptEvent& e = g_Director.events[i];
    if (e.kind != kind) continue;
    bool match = false;
    if (kind == 0) {
      if (PlayerDown()) return -1;
      match = value >= e.value1;
    } else {
      if (value != 0 && PlayerDown()) return -1;
      if (e.value1 != value) continue;
      if (kind == 1) {
        const MekaDataBlock* m = MEKA_Block(MEKA_GetLive(value));
        // Full HP is barCount + 1 bars: with barCount 2 and 50 percent the limit is 3 * 50 * 2080
        // / 100 = 3120. The 64-bit product holds the largest value2 accepted.
        match = m != nullptr && DIR_Hp(m) <= (int64_t{m->barCount} + 1) * e.value2 * 2080 / 100;
      } else {
        match = kind >= 2 && kind <= 4;
      }
    }
    if (!match) continue;
    if (fire == 1) mSCR_Event_Fire(i, kind == 4 ? 15 : 1);
    return 1;
  }
  return 0;
}

int32_t mSCR_TimeLeft_Get(int which) {
  if (which != 0) return static_cast<int32_t>(std::max<int64_t>(9000 - int64_t{BattleClock}, 0));
  // Takes the first time event by slot, even if a later slot is due sooner. Value 600 at frame 450
  // leaves 150; an overdue one gives 0.
  for (const ScriptEvent& e : g_Director.events)
    if (e.kind == 0) return static_cast<int32_t>(std::max<int64_t>(e.value1 - int64_t{BattleFrame}, 0));
  return -999;
}

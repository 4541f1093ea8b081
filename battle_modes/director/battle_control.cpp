// Battle control: the battle's life from its start through the fight to its
// end, the clocks, the HUD set-up around the fight, and three small services
// of the battle world.
#include <algorithm>
#include <cstring>

#include "adventure/services.h"
#include "battle_modes/director/director.h"
#include "platform/random.h"

// Takes a battle from loading to release and runs its clocks. BAT_Start and BAT_End bracket the
// whole battle; BAT_Begin and BAT_Exit bracket a fight inside it, switching mech control, HUD,
// script hold and game mode. During the fight BAT_Clock_Proc advances the clocks, offers the frame
// number to the script events and returns 1 once a fired event's delay has run out. Events are
// tested only while BattleKind is 0, the value BAT_Begin sets and BAT_Exit replaces with 1.
int32_t BattleKind = 0;
int32_t BattlePractice = 0;
int32_t BattleClockStop = 0;
int8_t EventDelay = 0;
uint32_t BattleFrame = 0;
uint32_t BattleClock = 0;
TASK* BattleView = nullptr;

namespace {
// The state mSCR_Data_Clear leaves, so that it holds before game mode 0 too.
DirectorState Cleared() {
  DirectorState d{};
  for (WeaponRecord& w : d.weapons)
    for (int32_t& s : w.selectors) s = kWeaponFree;
  // A zeroed event would have kind 0, a time event due at frame 0, so cleared slots need kind -1.
  // firedEvent is -1 because 0 names the first slot.
  for (ScriptEvent& e : d.events) e = ScriptEvent{0, -1, {}, -1, -1};
  d.firedEvent = -1;
  return d;
}
}  // namespace

DirectorState g_Director = Cleared();
ChrMovRecord ChrMovRecords[kMekaSlotCount];

namespace {

constexpr int kSlotControl = 1, kSlotFacing = 3;
constexpr int kControlPlayer = 1, kControlComputer = 4, kControlScripted = 5;
constexpr int kSeStopIds = 182;  // sound effects 0..181

template <typename F>
void ForEachLive(F f) {
  for (int id = 0; id < kMekaSlotCount; ++id)
    if (TASK* t = MEKA_GetLive(id)) f(id, t);
}

// Whole pending recovery flows into health by the gauge's rule: a full bar
// starts the next one unless every bar is full. A knocked-out mech takes
// none.
void DrainRecovery(MekaDataBlock* m) {
  if (m->barsLeft < 0) {
    m->pendingRecovery = 0;
    return;
  }
  int32_t health = m->health + m->pendingRecovery;
  int32_t bars = m->barsLeft;
  // Example: health 500 with 4000 pending makes 4500; from barsLeft 0 with barCount 2, two bars
  // fill and 340 health is left. With barCount 1 the loop stops at 2420, which is then cut to
  // 2080.
  while (health >= 2080 && bars < m->barCount) {
    health -= 2080;
    ++bars;
  }
  m->health = static_cast<int16_t>(std::min<int32_t>(health, 2080));
  m->barsLeft = static_cast<int16_t>(bars);
  m->pendingRecovery = 0;
}

}  // namespace

void BAT_Kind_Set(int kind) {
  BattleKind = kind;
  // Kinds 1 to 4, those above 7 and negative ones give 1; 0 and 5 to 7 give 0.
  BattlePractice = (kind != 0 && (kind <= 4 || kind > 7)) ? 1 : 0;
}

void BAT_Res_Load() {
  TAMA_Data_Load(0);
  if (HIT_ColMgrTask == nullptr && HIT_ColMgr_Make() == nullptr) SYS_DebugPrint("BAT_Res_Load: no collision manager task");
}

void BAT_Res_Free() {
  TAMA_Data_Del();
  HIT_ColMgr_Del();
}

void BAT_Start() {
  RP_SwitchScenePasses(1);
  BAT_Res_Load();
  BAT_Kind_Set(1);
  g_Director.running = 1;
}

void BAT_End() {
  TASK_Del_Effects();
  EFT_Stream_Del(-1);
  sECNT_Del();
  mSCR_Mech_Del(-1);
  mSCR_Mech_FreeAll();
  Map_Scroll_Del();
  BAT_Res_Free();
  mSCR_Data_Clear();
  g_Director.running = 0;
}

void BAT_Run_Set(int on) {
  if (on != 0)
    RunMask = static_cast<uint8_t>(RunMask | TASK_GROUP_BATTLE);
  else
    RunMask = static_cast<uint8_t>(RunMask & ~TASK_GROUP_BATTLE);
}

void BAT_Mechs_Start() {
  ForEachLive([](int id, TASK* t) {
    // The move record keeps placementKind, so control can be handed back after BAT_Mechs_Stop has
    // put the live mechs under the script.
    TASK_Func_Change(t, kSlotControl, ChrMovRecords[id].placementKind > 0 ? kControlComputer : kControlPlayer);
  });
}

void BAT_Mechs_Stop() {
  ForEachLive([](int, TASK* t) { TASK_Func_Change(t, kSlotControl, kControlScripted); });
}

void BAT_Counters_Reset() {
  BattleClockStop = 0;
  EventDelay = 0;
  BattleFrame = 0;
  for (PilotSkillBlock& p : PilotSkills) {
    // Keeps the present totals as a baseline for telling later gains apart. BattleFrame restarts
    // here but BattleClock does not.
    for (WazaProgress& w : p.progress) w.experienceAtReset = w.experience;
    p.defeatsAtReset = p.defeats;
  }
}

void BAT_MechDb_Mark(TASK* mech) {
  const MekaDataBlock* m = MEKA_Block(mech);
  const BattleBlock* b = WAZA_Block(mech);
  if (m == nullptr || b == nullptr || m->unlisted != 0 || b->rosterRow >= static_cast<uint32_t>(kMechDbRows)) return;
  PilotSkills[0].mechDb[b->rosterRow].named = 1;
}

void BAT_Hud_Make(int gauges, int panel, int counters, int sight) {
  HUD_Bitmaps_Load();
  if (gauges != 0) {
    for (TASK* t : MekaSlot) {
      if (t == nullptr || !t->active) continue;
      DamageGauge(t);
      BAT_MechDb_Mark(t);
    }
  }
  TASK* player = MEKA_GetLive(0);
  if (player == nullptr) return;
  if (panel != 0) HUD_SkillPanel_Make(player);
  if (counters != 0) {
    HUD_Counter_Make(player, 0, 8, 180);
    HUD_Counter_Make(player, 1, 8, 280);
  }
  if (sight != 0) HUD_LockSight_Make(player);
}

void BAT_Hud_Del() {
  HUD_Bitmaps_Free();
  ForEachLive([](int, TASK* t) { GAUGE_Del(t); });
  HUD_SkillPanel_Del();
  if (TASK* player = MEKA_GetLive(0)) {
    HUD_LockSight_Del(player);
    HUD_Counter_Del(player, 0);
    HUD_Counter_Del(player, 1);
  }
}

void BAT_Begin_Setup() {
  for (int i = 0; i < kMapViews; ++i)
    if (TASK* v = Map_GetView(i)) Map_SetViewSpeed(v, 16, 32, 2);
  BAT_Counters_Reset();
  BAT_Hud_Make(1, 0, 1, 1);
  Map_SetQuakeDecay(nullptr, 1024);
}

void BAT_Begin() {
  mSCR_Mech_View(0);
  Map_Scroll_Search(0, -1, 80);
  BAT_Mechs_Start();
  BAT_Begin_Setup();
  mSCR_Script_Hold();
  ForEachLive([](int, TASK* t) {
    const BattleBlock* b = WAZA_Block(t);
    if (b->team != 0 && b->rosterRow < static_cast<uint32_t>(kMechDbRows)) ++PilotSkills[0].mechDb[b->rosterRow].encounters;
  });
  BAT_Kind_Set(0);
  SYS_SetGameMode(GM_BATTLE);
}

int BAT_Clock_Proc() {
  if (BattleClockStop > 0) return 0;
  ++BattleFrame;
  ++BattleClock;
  mSCR_Event_Check(0, static_cast<int>(BattleFrame), 1);
  if (EventDelay <= 0) return 0;
  // A time event fired just above sets a delay of 1 and so runs out in this same call; a defeat's
  // 15 takes longer. While the clock is stopped the delay stands still too.
  if (--EventDelay > 0) return 0;
  TASK* player = MEKA_GetLive(0);
  if (player == nullptr) return 1;
  const int team = WAZA_Block(player)->team;
  bool pending = false;
  ForEachLive([&](int, TASK* t) {
    if (WAZA_Block(t)->team != team) return;
    MekaDataBlock* m = MEKA_Block(t);
    if (m->pendingRecovery <= 0) return;
    // Only a gauge drains recovery; without one it would be pending for ever.
    if (m->damageGauge == nullptr)
      DrainRecovery(m);
    else
      pending = true;
  });
  if (pending) {
    // Makes the next call test the team again, until the gauges have drained its recovery. No
    // second event can fire meanwhile, since firedEvent is still set.
    EventDelay = 1;
    return 0;
  }
  return 1;
}

void BAT_Exit_Cleanup() {
  Map_Scroll_Zoom(256, 256, 0, 0);
  Map_ResetViewQuake(Map_GetView(0));
  BAT_Hud_Del();
  TASK_Del_Effects();
  EFT_Stream_Del(-1);
  ForEachLive([](int, TASK* t) {
    MEKA_ResetState(t, 0);
    TASK_Func_Change(t, kSlotFacing, 1);
  });
  BattleClockStop = 0;
}

void BAT_Exit() {
  BAT_Mechs_Stop();
  for (int id = 0; id < kSeStopIds; ++id) SE_Stop(id, 2);
  BAT_Exit_Cleanup();
  mSCR_Script_Resume();
  BAT_Kind_Set(1);
  SYS_SetGameMode(GM_NORMAL);
}

void mSCR_Data_Clear() {
  std::memset(&g_Director, 0, sizeof g_Director);
  std::memset(ChrMovRecords, 0, sizeof ChrMovRecords);
  BattleView = nullptr;
  // 0 is a valid skill index, so zeroed selectors would look taken.
  for (WeaponRecord& w : g_Director.weapons)
    for (int32_t& sel : w.selectors) sel = kWeaponFree;
  mSCR_Event_Clear();
}

void BAT_Status_Toggle(TASK* mech, int32_t status) {
  BattleBlock* b = WAZA_Block(mech);
  if (b == nullptr) return;
  const int now = static_cast<uint8_t>(b->status);
  // Asking for the status already held, or a negative one, turns it off. The 255 becomes -1 in the
  // int8_t field, hence the uint8_t cast when it is read.
  const int next = (status < 0 || now == status) ? 255 : status;
  b->status = static_cast<int8_t>(next);
  SpriteObject* o = (mech->disp != nullptr) ? SPR_GetObject(mech->disp->sprite) : nullptr;
  if (o == nullptr) return;
  auto r15 = [] { return static_cast<uint16_t>(plat::Rand() & 15); };
  switch (next) {
    case 255:
      o->blitMode = b->blitMode;
      o->level = b->blend;
      break;
    case 0: o->blitMode = 0x10000; o->level = static_cast<uint16_t>(15 + r15()); o->level2 = 0; break;
    case 1: o->blitMode = 0x10000; o->level = static_cast<uint16_t>(2575 + r15()); o->level2 = 0; break;
    case 2: o->blitMode = 0x10000; o->level = 0; o->level2 = 30; break;
    case 3: o->blitMode = 0x10000; o->level = 2570; o->level2 = static_cast<uint16_t>(15 + r15()); break;
    case 4:
      o->blitMode = 0x10000;
      o->level = static_cast<uint16_t>(2575 + r15());
      o->level2 = static_cast<uint16_t>(15 + r15());
      break;
    case 5: o->blitMode = 512; o->level = static_cast<uint16_t>(48 + (plat::Rand() & 7)); break;
    default: break;
  }
}

int BAT_LineClear_Get(TASK* task) {
  BattleBlock* b = WAZA_Block(task);
  if (b == nullptr || task->motion == nullptr) return 0;
  // 255 marks a line not yet tested. The answer is then kept, so later calls repeat it even after
  // movement, until lineClear is 255 again.
  if (b->lineClear == 255) {
    const int32_t* p = task->motion->ipos;
    b->lineClear = static_cast<uint8_t>(Map_CheckLine(p[0], p[1], b->lock[1].x, b->lock[1].y, 0));
  }
  return b->lineClear;
}

// Codes below 64 give a fixed 64 - code, so 60 gives 4. From 64 to 95 the result is 0 about once
// in 97 - code draws, else 1; from 96 it is 1 about once in code - 93, so 96 gives one in three.
// Neither divisor can reach 0.
int BAT_Chance_Get(int code) {
  if (code < 64) return 64 - code;
  if (code < 96) return plat::Rand() % (97 - code) == 0 ? 0 : 1;
  return plat::Rand() % (code - 93) == 0 ? 1 : 0;
}

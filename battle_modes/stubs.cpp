// Stand-ins for the battle modes' services until their modules are built: each
// does the least its callers rely on. A module that lands replaces its lines.
#include "adventure/services.h"
#include "battle_modes/services.h"
#include "battle/services.h"
#include "platform/random.h"

// Battle control ---------------------------------------------------------------

// Stand-in: no battle runs, so it never ends one.
int BAT_Clock_Proc() { return 0; }
// Stand-in: leaving a battle only lets the script run again.
void BAT_Exit() { mSCR_Script_Resume(); }
// Stand-in: nothing of a battle to free.
void BAT_End() {}

// No battle control yet: a plain battle, not practice, the clock running.
int32_t BattleKind = 0;
int32_t BattlePractice = 0;
int32_t BattleClockStop = 0;
// Stand-in: only the status number is kept (no tints until battle control).
void BAT_Status_Toggle(TASK* mech, int32_t status) {
  if (mech && mech->battle) mech->battle->raw[kBattleStatus] = static_cast<uint8_t>(status < 0 ? 255 : status);
}

// Built to their rules here until battle control has its module.
int BAT_LineClear_Get(TASK* task) {
  BattleBlock* b = WAZA_Block(task);
  if (b == nullptr || task->motion == nullptr) return 0;
  if (b->lineClear == 255) {
    const int32_t* p = task->motion->ipos;
    b->lineClear = static_cast<uint8_t>(Map_CheckLine(p[0], p[1], b->lock[1].x, b->lock[1].y, 0));
  }
  return b->lineClear;
}

int BAT_Chance_Get(int code) {
  if (code < 64) return 64 - code;
  if (code < 96) return plat::Rand() % (97 - code) == 0 ? 0 : 1;
  return plat::Rand() % (code - 93) == 0 ? 1 : 0;
}

// Battle director ---------------------------------------------------------------

// Stand-in: the director has no state yet.
void mSCR_Data_Clear() {}
// Stand-in: no wait is ever set.
int mSCR_Wait_Check() { return 0; }
// Stand-in until the director exists: the script runs again.
void mSCR_Script_Resume() { AdvWaitMode = 1; }

// Battle end ------------------------------------------------------------------------

// Stand-in: no result phases, so they are finished at once.
int BAT_EndPhase_Proc() { return 2; }

// Battle menu -----------------------------------------------------------------------

// Stand-in: no menu state yet.
void BMENU_Init() {}
// Stand-in: no menu to run.
int BMENU_Run() { return 0; }

// List-window kit and damage gauges ---------------------------------------------

ListEasingOptions ListEasing;
uint8_t GaugeDisplaySwitch = 1;

// Continuous and extra modes -----------------------------------------------------

// Stand-in: the mode is left at once.
int CONT_Run() { return 2; }
// Stand-in: no progress to read yet.
void HELL_Init() {}
// Stand-in: the mode is left at once.
int HELL_Run() { return 2; }

// Battle HUD ---------------------------------------------------------------------------

// Stand-in: no HUD yet, so there is nothing to clear.
void HUD_SkillPanel_ClearAll() {}
void HUD_Counter_Clear(TASK*, int) {}

// What the mech task, the hit code and the defeat sequence call ----------------------

uint32_t BattleFrame = 0;
int32_t PracticeWaza = -1;
// Stand-in until battle control: no end countdown runs.
void BAT_EndCountdown_Set(int) {}
// Stand-in until the script events: none holds a mech, none fires.
int mSCR_Event_Check(int, int, int) { return 0; }
void mSCR_Event_SetFired(int) {}
// Stand-in until the director keeps team counts: the player's enemies are
// the placed mechs of other teams with bars left.
void mSCR_Team_Leave(int) {}
int mSCR_Enemy_Count() {
  TASK* player = MEKA_GetLive(0);
  if (player == nullptr) return 0;
  int n = 0;
  for (int id = 1; id < kMekaSlotCount; ++id) {
    TASK* t = MEKA_GetLive(id);
    const MekaDataBlock* m = MEKA_Block(t);
    if (m != nullptr && MEKA_SideOf(t) != MEKA_SideOf(player) && m->barsLeft >= 0) ++n;
  }
  return n;
}
// Stand-in until the spawner: nothing spawned to check.
void sECNT_AllDead_Check() {}
// Stand-in until the extra mode: amounts unscaled.
int HELL_Gauge_Reduce(TASK*, int amount) { return amount; }
int HELL_Gauge_Scale(TASK*, int amount) { return amount; }
// Stand-in until the continuous mode: nothing stored.
void CONT_Replay_Save() {}
void CONT_Reopen_Del(int) {}
// Stand-ins until the gauges and the HUD: nothing is drawn.
void GAUGE_Del(TASK*) {}
void GAUGE_Damage_Add(TASK*, int, int, int) {}
void GAUGE_Damage_Clear(TASK*) {}
void GAUGE_Delay_Set(TASK*, int) {}
void GAUGE_Popup_Make(TASK*, int, int) {}
void HUD_LockSight_Del(TASK*) {}
void HUD_Counter_Del(TASK*, int) {}
void HUD_SkillPanel_DrawRow(int, int) {}
void HUD_SkillPanel_ClearRow(int) {}
void HUD_SkillPanel_DrawNums(int) {}
// Stand-in until scripted moves: the mech stands under no control.
int32_t mSCR_Chr_Mov_Run(TASK* mech, int) { return mech->next; }

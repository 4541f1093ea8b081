// The battle end of game mode 6: what the player's mech did in the fight
// turns into skill experience, grades and cheaper costs for the 13 equipped
// skills, the skill tree opens what is now within reach, and the result board
// of the screens shows it until it closes; then the script (or the continuous
// mode) has control again.
#pragma once
#include <cstdint>

#include "battle_modes/director/director.h"

// The phase of the battle end: 0 grant and open the board, 1 wait for it.
extern int8_t BattleEndPhase;

int BAT_Result_Start();
int BAT_Result_Wait();
// Experience, cost reduction and level-ups over the 13 slots; one slot.
void BAT_Exp_Apply();
void BAT_Exp_Slot(int slot);
// Skill groups whose prerequisites are now mastered can be developed (after
// a scripted battle only).
void BAT_SkillTree_Unlock();

constexpr int kSkillGroups = 63;
constexpr int kMaxCostReduction = 130;

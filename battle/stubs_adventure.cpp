// Stand-ins for the battle world's records and operations that the adventure
// side and the battle data editor use, until the battle world's modules are
// built: records hold their fields, loads report "not loaded", lists stay
// empty. A module that lands replaces its lines.

#include <algorithm>
#include <cstring>

#include "battle/services.h"
#include "engine/tasks/skill_block.h"

// Mech roster and mech data ----------------------------------------------------

// Stand-in: the roster rows are game content; empty until the roster lands.
MekaRosterRow MekaRoster[kMekaRosterRows];
MekaData MekaDataRows[kMekaRosterRows];

// Skill records -------------------------------------------------------------------

// Stand-in: no skill files are read, so no mech has skill records.
int WAZA_Meka_Load(int) { return 0; }
void WAZA_Meka_Free(int) {}
// Stand-in: nothing is written.
int WAZA_File_Save(int) { return 0; }
int WAZA_File_SaveReload(int) { return 0; }
// Stand-in: no record lists to change.
void WAZA_Record_Ins(int, int) {}
void WAZA_Record_Del(int, int) {}
void WAZA_Record_Copy(int, const WazaRecord*, int) {}
void WAZA_Phase_Ins(WazaRecord*, int) {}
void WAZA_Phase_Del(WazaRecord*, int) {}
void WAZA_Phase_Copy(WazaRecord*, int, int) {}
void WAZA_Entry_Ins(WazaPhase*, int) {}
void WAZA_Entry_Del(WazaPhase*, int) {}
// Stand-in: nothing to register with the sound-effect table or the effects.
void WAZA_Se_Load(const WazaRecord*) {}
void WAZA_Se_Free(const WazaRecord*) {}
void WAZA_Eft_Load(const WazaRecord*) {}
void WAZA_Eft_Free(const WazaRecord*) {}
// The equipment sets of the player's skill block.
void WAZA_EquipSet_Select(int set) { PSB_SelectList(&PilotSkills[0], set); }

void WAZA_EquipSet_Put(int slot, int record) {
  if (slot < 0 || slot >= kEquipSlots || record < 0 || record >= kSkillRows) return;
  PSB_CurrentList(&PilotSkills[0])[slot] = static_cast<uint16_t>(record);
}

namespace {
// The player kind's loaded record, or null.
const WazaRecord* PlayerRecord(int record) {
  const MekaData& player = MekaDataRows[0];
  if (player.waza == nullptr || record < 0 || record >= player.wazaCount) return nullptr;
  return &player.waza[record];
}
}  // namespace

// A record of group 1 has a single variant; the others come in threes.
int WAZA_Base_Get(int record) {
  const WazaRecord* r = PlayerRecord(record);
  if (r == nullptr || r->group == 1) return record;
  return record / 3 * 3;
}

// Stand-in: the player's records are not loaded until the skill files are
// read, so the name is empty and the costs 0; grade and experience come from
// the skill block.
void WAZA_Info_Get(int record, char* name, int* grade, int* experience, int* cost, int* reducedCost) {
  const int base = WAZA_Base_Get(record);
  const WazaRecord* r = PlayerRecord(base);
  if (name != nullptr) {
    if (r != nullptr) {
      std::memcpy(name, r->name, sizeof r->name);
      name[sizeof r->name - 1] = '\0';
    } else {
      name[0] = '\0';
    }
  }
  int g = 0, e = 0;
  if (base >= 0 && base < kSkillRows) {
    const WazaProgress& row = PilotSkills[0].progress[base];
    g = row.grade;
    e = g >= 2 ? 10000 : row.experience;
  }
  const WazaRecord* asked = PlayerRecord(record);
  const int full = asked != nullptr ? asked->cost : 0;
  const int reduction = base >= 0 && base < kSkillRows ? PilotSkills[0].progress[base].costReduction : 0;
  if (grade != nullptr) *grade = g;
  if (experience != nullptr) *experience = e;
  if (cost != nullptr) *cost = full;
  if (reducedCost != nullptr) *reducedCost = std::max(full / 3, full - reduction);
}

// Bullets --------------------------------------------------------------------------

BulletTable g_BulletTable;

// Stand-in: the bullet table is not loaded, so there is nothing to change or write.
void TAMA_Type_Ins(int) {}
void TAMA_Type_Del(int) {}
void TAMA_Type_Copy(int, int) {}
int TAMA_Data_Save() { return 0; }
int TAMA_Data_Reload() { return 0; }

// Effect actions and voices -------------------------------------------------------------

// Stand-in: no effect sprite set yet.
int32_t EffectSpriteSetSlot = -1;
void EFT_Spr_Set(int) {}
void EFT_Spr_Del(int) {}
// Stand-in: no battle voices are loaded, so nothing plays.
void VOICE_Test(int, int, int) {}

// Computer-opponent data ---------------------------------------------------------------

// Stand-in: no ".cpu" files are read; no kind has a program loaded.
int CPU_Meka_Load(int) { return 0; }
int CPU_Meka_Free(int) { return 1; }
int CPU_File_Save(int) { return 0; }
// Stand-in: no lists to change.
void CPU_Behavior_Ins(CpuData*, int) {}
void CPU_Behavior_Del(CpuData*, int) {}
void CPU_Behavior_Copy(CpuData*, int, int) {}
void CPU_Pattern_Ins(CpuData*, int) {}
void CPU_Pattern_Del(CpuData*, int) {}
void CPU_Pattern_Copy(CpuData*, int, int) {}
void CPU_Step_Ins(CpuPattern*, int) {}
void CPU_Step_Del(CpuPattern*, int) {}
void CPU_Step_Copy(CpuPattern*, int, int) {}
void CPU_Reaction_Ins(CpuData*, int) {}
void CPU_Reaction_Del(CpuData*, int) {}
void CPU_Reaction_Copy(CpuData*, int, int) {}

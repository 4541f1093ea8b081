// The battle end's two phases and the experience of the equipped skills.
#include "battle_modes/results/results.h"

#include <algorithm>
#include <cstring>

#include "adventure/services.h"
#include "platform/bytes.h"
#include "screens/services.h"

BattleResultSlot BattleResultSlots[kBattleResultSlots];
int8_t BattleEndPhase = 0;

namespace {

constexpr int kSeStopIds = 182;  // sound effects 0..181
constexpr int kTopGrade = 2;
constexpr int32_t kGradeSpan = 10000;
constexpr int kDamagePerPoint = 19;
constexpr int kStateLocked = 1, kStateDevelop = 2, kStateOwned = 5;
constexpr int kGroupSingleVariant = 1;
// The stage record of the continuous mode: 13 cap rows in the skill
// progress layout from byte 16.
constexpr std::size_t kCapRowsAt = 16;

bool Continuous() { return BattleKind == 5 || BattleKind == 6; }

const WazaRecord* PlayerRecord(int record) {
  const MekaData& player = MekaDataRows[0];
  if (player.waza == nullptr || record < 0 || record >= player.wazaCount) return nullptr;
  return &player.waza[record];
}

// The equipped skill of a slot: its number, base row and base record; false
// when the player's records or progress rows lack the base or the variant
// its grade selects.
struct Equipped {
  int w = -1, base = -1;
  const WazaRecord* rec = nullptr;
};
bool EquippedOf(int slot, Equipped* e) {
  e->w = static_cast<int16_t>(PSB_CurrentList(&PilotSkills[0])[slot]);
  e->base = WAZA_Base_Get(e->w);
  if (e->w < 0 || e->base < 0 || e->base >= kSkillRows) return false;
  e->rec = PlayerRecord(e->base);
  const int grade = PilotSkills[0].progress[e->base].grade;
  return e->rec != nullptr && PlayerRecord(e->w + grade) != nullptr;
}

WazaProgress CapRow(int slot) {
  plat::ByteReader r(ContModeRecord.rest + (kCapRowsAt - 4) + 24 * static_cast<std::size_t>(slot), 24);
  WazaProgress q{};
  q.state = r.U8();
  q.grade = r.U8();
  r.Skip(2);
  q.uses = r.U32();
  q.proficiency = r.I32();
  q.experience = r.I32();
  q.experienceAtReset = r.I32();
  q.costReduction = r.I16();
  return q;
}

struct Prerequisite {
  int8_t group;
  int16_t value;
};
struct GroupPrerequisites {
  int8_t group;
  int8_t count;
  Prerequisite need[3];
};
// Groups not listed have none. A prerequisite holds when its group is owned
// and mastered to its value + 25.
constexpr GroupPrerequisites kSkillTree[] = {
    {3, 1, {{2, 25}}},
    {5, 1, {{0, 100}}},
    {6, 1, {{4, 25}}},
    {7, 1, {{23, 50}}},
    {8, 2, {{7, 50}, {6, 50}}},
    {9, 2, {{7, 0}, {4, 50}}},
    {10, 1, {{7, 100}}},
    {11, 2, {{10, 50}, {8, 50}}},
    {12, 1, {{18, 75}}},
    {13, 1, {{8, 100}}},
    {14, 2, {{1, 100}, {23, 50}}},
    {15, 2, {{1, 150}, {46, 100}}},
    {16, 1, {{15, 100}}},
    {18, 1, {{21, 75}}},
    {19, 1, {{57, 50}}},
    {20, 1, {{4, 150}}},
    {21, 1, {{6, 100}}},
    {22, 1, {{5, 100}}},
    {24, 2, {{23, 50}, {19, 50}}},
    {25, 1, {{24, 100}}},
    {27, 1, {{26, 50}}},
    {28, 2, {{2, 100}, {26, 100}}},
    {29, 2, {{46, 100}, {8, 100}}},
    {30, 2, {{8, 150}, {17, 50}}},
    {31, 3, {{1, 150}, {30, 75}, {51, 50}}},
    {35, 2, {{32, 50}, {34, 50}}},
    {36, 1, {{34, 50}}},
    {37, 1, {{33, 100}}},
    {38, 1, {{33, 50}}},
    {39, 1, {{38, 75}}},
    {40, 1, {{38, 75}}},
    {41, 2, {{33, 100}, {46, 100}}},
    {42, 3, {{38, 50}, {39, 50}, {40, 50}}},
    {43, 2, {{46, 100}, {38, 100}}},
    {44, 1, {{16, 100}}},
    {46, 1, {{45, 25}}},
    {47, 1, {{35, 50}}},
    {48, 1, {{47, 100}}},
    {49, 2, {{50, 50}, {47, 50}}},
    {50, 1, {{37, 75}}},
    {51, 2, {{50, 75}, {52, 75}}},
    {52, 1, {{50, 50}}},
    {53, 1, {{52, 100}}},
    {54, 3, {{52, 150}, {53, 150}, {48, 150}}},
    {55, 1, {{26, 25}}},
    {57, 1, {{56, 25}}},
    {58, 3, {{34, 150}, {35, 100}, {36, 100}}},
    {59, 3, {{52, 150}, {51, 150}, {55, 100}}},
    {60, 3, {{42, 100}, {49, 100}, {48, 50}}},
    {61, 3, {{47, 100}, {39, 50}, {35, 50}}},
    {62, 2, {{3, 50}, {57, 50}}},
};
constexpr int kMasteryMargin = 25;

bool Holds(const Prerequisite& p) {
  const WazaProgress& r = PilotSkills[0].progress[3 * p.group];
  return r.state >= kStateOwned && r.proficiency >= p.value + kMasteryMargin;
}

}  // namespace

void BAT_Exp_Slot(int i) {
  BattleResultSlot& s = BattleResultSlots[i];
  Equipped e;
  if (!EquippedOf(i, &e)) {
    s = BattleResultSlot{};
    return;
  }
  WazaProgress& r = PilotSkills[0].progress[e.base];
  if (e.rec->group == kGroupSingleVariant) {
    r.grade = 0;
    r.experience = 0;
    r.costReduction = 0;
    s = BattleResultSlot{};
    return;
  }
  const MekaDataBlock* m = MEKA_Block(MEKA_GetLive(0));
  const int32_t damage = m != nullptr ? m->slotBattleDamage[i] : 0;
  const int32_t uses = m != nullptr ? m->slotUses[i] : 0;

  int64_t experience = static_cast<int64_t>(r.experience) + damage / kDamagePerPoint;
  const int64_t gained = experience - r.experienceAtReset;
  if (Continuous())
    experience += gained >> 1;
  else
    experience = r.experienceAtReset + (gained >> 1);
  r.experience = static_cast<int32_t>(std::clamp<int64_t>(experience, INT32_MIN, INT32_MAX));

  s = BattleResultSlot{};
  s.grade = static_cast<int8_t>(r.grade);
  if (r.grade >= kTopGrade) {
    s.startExperience = kGradeSpan;
    s.gainedExperience = 0;
  } else {
    s.startExperience = static_cast<uint32_t>(std::max(r.experienceAtReset, 0));
    s.gainedExperience = static_cast<uint32_t>(std::max<int64_t>(int64_t{r.experience} - r.experienceAtReset, 0));
  }

  const int32_t p = static_cast<int16_t>(e.rec->cost);
  const int32_t floor = p / 3;
  const int32_t reduced = std::max(p - r.costReduction, floor);
  s.cost = static_cast<int16_t>(p);
  s.costBefore = static_cast<int16_t>(reduced);
  int32_t n = 0;
  // A skill of cost 0 has nothing to reduce.
  if (p - floor != 0) {
    const int32_t k = std::max(((floor - reduced) * 3) / (p - floor) + (Continuous() ? 2 : 3), 0);
    for (int64_t u = uses - (1 + k); u >= 0; u -= 1 + n / 3 + k) ++n;
    // Reduction stops at the floor: no more points than the cost has left.
    n = std::min(n, std::max(reduced - floor, 0));
  }
  s.costGained = static_cast<int16_t>(n);
  r.costReduction = static_cast<int16_t>(std::min<int32_t>(r.costReduction + n, kMaxCostReduction));
  std::memcpy(s.name, e.rec->name, sizeof e.rec->name);
  s.name[sizeof e.rec->name] = '\0';

  if (Continuous()) {
    const WazaProgress q = CapRow(i);
    // The cap is a point on the whole scale of grades, so a row a grade
    // below it still meets it.
    const int64_t at = int64_t{r.grade} * kGradeSpan + r.experience;
    const int64_t cap = int64_t{q.grade} * kGradeSpan + q.experience;
    s.experienceCapped = at >= cap ? 1 : 0;
    if (at >= cap) {
      r.grade = q.grade;
      r.experience = q.experience;
    }
    s.costCapped = r.costReduction >= q.costReduction ? 1 : 0;
    if (r.costReduction >= q.costReduction) r.costReduction = q.costReduction;
  }
}

void BAT_Exp_Apply() {
  int grades[kEquipSlots];
  for (int i = 0; i < kEquipSlots; ++i) {
    Equipped e;
    grades[i] = EquippedOf(i, &e) ? PilotSkills[0].progress[e.base].grade : -1;
    BAT_Exp_Slot(i);
    if (MekaDataBlock* m = MEKA_Block(MEKA_GetLive(0))) {
      m->slotBattleDamage[i] = 0;
      m->slotUses[i] = 0;
    }
  }
  for (int i = 0; i < kEquipSlots; ++i) {
    Equipped e;
    if (grades[i] < 0 || !EquippedOf(i, &e)) continue;
    WazaProgress& r = PilotSkills[0].progress[e.base];
    while (r.grade < kTopGrade && r.experience >= kGradeSpan) {
      ++r.grade;
      r.experience -= kGradeSpan;
    }
    // The grade's variant takes over the resources (also after a cut to a
    // continuous run's cap). Past the top grade the experience stays.
    if (r.grade != grades[i] && e.rec->group != kGroupSingleVariant && PlayerRecord(e.w + r.grade) != nullptr) {
      WAZA_Res_Free(0, e.w + grades[i]);
      WAZA_Res_Load(0, e.w + r.grade);
    }
  }
}

void BAT_SkillTree_Unlock() {
  if (BattleKind != 1) return;
  PilotSkillBlock& p = PilotSkills[0];
  for (int g = 0; g < kSkillGroups; ++g) {
    WazaProgress& row = p.progress[3 * g];
    if (row.state != kStateLocked) continue;
    const GroupPrerequisites* t = nullptr;
    for (const GroupPrerequisites& x : kSkillTree)
      if (x.group == g) t = &x;
    bool all = true;
    for (int k = 0; t != nullptr && k < t->count; ++k) all = all && Holds(t->need[k]);
    if (all) row.state = kStateDevelop;
  }
}

int BAT_Result_Start() {
  BAT_Exp_Apply();
  BAT_SkillTree_Unlock();
  if (BattleKind == 6) {
    SYS_SetGameMode(GM_CONTINUOUS);
    return 0;
  }
  AdvAddObject(NewBattleResultScreen(), nullptr);
  BattleEndPhase = 1;
  return 1;
}

int BAT_Result_Wait() {
  if (OpenResultScreen != nullptr) return 0;
  for (int id = 0; id < kSeStopIds; ++id) SE_Stop(id, 2);
  DrawSkip = 1;
  if (BattleKind == 5 || BattleKind == 6) {
    SYS_SetGameMode(GM_CONTINUOUS);
  } else {
    // Only the continuous mode takes control back itself; after any other
    // battle the script resumes, so the end never runs again.
    mSCR_Script_Resume();
    SYS_SetGameMode(GM_NORMAL);
  }
  BattleEndPhase = 0;
  return 2;
}

int BAT_EndPhase_Proc() {
  using Phase = int (*)();
  static constexpr Phase kPhases[] = {BAT_Result_Start, BAT_Result_Wait};
  int result = 0;
  do {
    if (BattleEndPhase < 0 || BattleEndPhase > 1) BattleEndPhase = 0;
    result = kPhases[BattleEndPhase]();
  } while (result == 1);
  return result;
}

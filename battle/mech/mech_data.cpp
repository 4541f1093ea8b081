// Mech data: what is loaded for each kind (sprite set, the sheets its basic
// motions and skills draw from, skill records, computer-opponent program,
// voices), counted per holder; the skill variant and equipment helpers.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/services.h"
#include "engine/services.h"
#include "platform/files.h"

MekaData MekaDataRows[kMekaRosterRows];

namespace {

constexpr int kActionCount = kAnimSequenceCount;  // 512
constexpr int kBasicMotions = 55;                 // sequences 0..54
constexpr uint32_t kNoSet = 0xFFFFFFFFu;
constexpr size_t kSprFileMax = size_t{64} << 20;

// Scratch tables of the sheet selection.
uint16_t g_actionUse[kActionCount];
uint16_t g_bitmapUse[kMekaBitmaps];

bool ValidRow(int row) { return row >= 0 && row < kMekaRosterRows; }

// The kind's loaded sprite set, or -1.
int SetOf(int row) {
  const uint32_t s = MekaDataRows[row].spriteSet;
  if (MekaDataRows[row].spriteCount == 0 || s >= static_cast<uint32_t>(kSpriteSetCount)) return -1;
  return SPR_Sets[s].loaded ? static_cast<int>(s) : -1;
}

std::string SprPath(int row) { return SYS_MakePath("Bmp\\Meka\\%s.spr", MekaRoster[row].stem); }

void ClearUse() {
  std::fill(std::begin(g_actionUse), std::end(g_actionUse), uint16_t{0});
  std::fill(std::begin(g_bitmapUse), std::end(g_bitmapUse), uint16_t{0});
}

// Counts the sheets of one animation sequence.
void CountAct(int set, int action) {
  const AnimSequence* seq = SPR_GetSequence(set, action);
  if (seq == nullptr) return;
  for (const AnimStep& step : seq->steps) {
    const SpritePattern* p = SPR_GetPattern(set, step.pattern);
    if (p == nullptr) continue;
    for (const SpritePart& part : p->parts) {
      if (part.bitmap < kMekaBitmaps) {
        ++g_bitmapUse[part.bitmap];
      } else {
        SYS_DebugPrint("MEKA_Bmp: sprite set %d draws from sheet %u, beyond the %d a mech set holds", set,
                       part.bitmap, kMekaBitmaps);
      }
    }
  }
}

// sel -3 the actions counted in use, -2 the basic motions, -1 every action,
// else the one action.
void CountActs(int set, int sel) {
  if (sel == -3) {
    for (int a = 0; a < kActionCount; ++a)
      if (g_actionUse[a] > 0) CountAct(set, a);
  } else if (sel == -2 || sel == -1) {
    const int n = sel == -2 ? kBasicMotions : kActionCount;
    for (int a = 0; a < n; ++a) CountAct(set, a);
  } else {
    CountAct(set, sel);
  }
}

void CountAction(int action) {
  if (action >= 0 && action < kActionCount) ++g_actionUse[action];
}

// The sprite actions skill w (every skill for w < 0) shows.
void CountWaza(int row, int w) {
  const MekaData& d = MekaDataRows[row];
  if (d.waza == nullptr) return;
  const int first = w < 0 ? 0 : w;
  const int last = w < 0 ? d.wazaCount : std::min<int>(w + 1, d.wazaCount);
  for (int i = first; i < last; ++i) {
    const WazaRecord& r = d.waza[i];
    for (int p = 0; r.phases != nullptr && p < r.phaseCount; ++p) {
      const WazaPhase& ph = r.phases[p];
      for (int f = 0; ph.frames != nullptr && f < ph.frameCount; ++f) {
        const WazaPhaseFrame& fr = ph.frames[f];
        if (fr.action < 0) continue;
        if (fr.waitMin >= 0 && fr.waitMax >= 0) CountAction(fr.action);
        if (fr.dashAction >= 0) CountAction(fr.dashAction);
      }
    }
  }
}

// Loads the counted sheets of the kind's set from the folder of its ".spr";
// 1, or 0 when the file cannot be read or is not a sprite set.
int BmpLoad(int row, int set, const std::string& sprPath, int flag) {
  std::vector<uint8_t> file;
  SpriteSetData data;
  if (!plat::fs::ReadAll(sprPath, file, kSprFileMax) || !SPR_ParseSet(file.data(), file.size(), data)) return 0;
  const std::string folder = sprPath.substr(0, sprPath.find_last_of('\\') + 1);
  SpriteSet& s = SPR_Sets[set];
  MekaData& d = MekaDataRows[row];
  const int n = std::min<int>({s.header.bitmapCount, kMekaBitmaps, static_cast<int>(data.names.size())});
  for (int i = 0; i < n; ++i) {
    if (g_bitmapUse[i] == 0) continue;
    const std::string& name = data.names[static_cast<size_t>(i)];
    if (!plat::fs::IsSafeDataName(name)) {
      SYS_DebugPrint("MEKA_Bmp_Load: %s names sheet \"%s\", not a plain file name", sprPath.c_str(), name.c_str());
      continue;
    }
    const int32_t id = SPR_LoadBitmap(folder + name + ".grp", flag);
    if (id < 0) continue;
    s.header.bitmaps[i] = id;
    ++d.bitmapHolds[i];
  }
  return 1;
}

// Drops one of the kind's references on a sheet; the set forgets the id with
// the kind's last.
void ReleaseHold(int row, int set, int i) {
  MekaData& d = MekaDataRows[row];
  if (d.bitmapHolds[i] == 0) return;
  int32_t id = SPR_Sets[set].header.bitmaps[i];
  SPR_ReleaseBitmap(&id);
  if (--d.bitmapHolds[i] == 0) SPR_Sets[set].header.bitmaps[i] = -1;
}

void BmpRelease(int row, int set) {
  const int n = std::min<int>(SPR_Sets[set].header.bitmapCount, kMekaBitmaps);
  for (int i = 0; i < n; ++i)
    if (g_bitmapUse[i] != 0) ReleaseHold(row, set, i);
}

void LoadOrRelease(int row, int set, int load) {
  if (load) {
    BmpLoad(row, set, SprPath(row), 0);
  } else {
    BmpRelease(row, set);
  }
}

}  // namespace

int MEKA_Spr_Load(int row) {
  if (!ValidRow(row)) return -1;
  MekaData& d = MekaDataRows[row];
  if (d.spriteCount == 255) {
    SYS_DebugPrint("MEKA_Spr_Load: kind %d already has 255 holders", row);
    return static_cast<int>(d.spriteSet);
  }
  if (++d.spriteCount == 1) {
    std::fill(std::begin(d.bitmapHolds), std::end(d.bitmapHolds), uint16_t{0});
    const int slot = SPR_FindFreeSet();
    // A set that did not load is not recorded, so the slot stays free for
    // others and this kind's unload frees nothing that is not its own.
    if (slot >= 0 && SPR_LoadSetNoBitmaps(slot, SprPath(row))) {
      d.spriteSet = static_cast<uint32_t>(slot);
    } else {
      SYS_DebugPrint("MEKA_Spr_Load: no sprite set for kind %d (%s)", row, MekaRoster[row].stem);
      d.spriteSet = kNoSet;
    }
  }
  return static_cast<int>(d.spriteSet);
}

int MEKA_Spr_Free(int row) {
  if (!ValidRow(row)) return 0;
  MekaData& d = MekaDataRows[row];
  if (d.spriteCount == 0) return 0;
  if (--d.spriteCount != 0) return 0;
  if (d.spriteSet < static_cast<uint32_t>(kSpriteSetCount) && SPR_Sets[d.spriteSet].loaded) {
    const int set = static_cast<int>(d.spriteSet);
    // Sheets still held (skills never released) go with the set, once each.
    for (int i = 0; i < kMekaBitmaps; ++i)
      while (d.bitmapHolds[i] != 0) ReleaseHold(row, set, i);
    SPR_FreeSet(set);
  }
  d.spriteSet = kNoSet;
  return 1;
}

void MEKA_Bmp_Motion(int row, int load) {
  if (!ValidRow(row)) return;
  const int set = SetOf(row);
  if (set < 0) return;
  ClearUse();
  CountActs(set, -2);
  LoadOrRelease(row, set, load);
}

void MEKA_Bmp_Waza(int row, int w, int load) {
  if (!ValidRow(row)) return;
  const int set = SetOf(row);
  if (set < 0) return;
  ClearUse();
  if (w != -2) {
    CountWaza(row, w);
    CountActs(set, -3);
  } else {
    CountActs(set, -1);
  }
  LoadOrRelease(row, set, load);
}

int MEKA_LoadData(int row, int voiceFlag) {
  if (!ValidRow(row)) return 0;
  MEKA_Spr_Load(row);
  MEKA_Bmp_Motion(row, 1);
  WAZA_Meka_Load(row);
  CPU_Meka_Load(row);
  return VOICE_Load(row, voiceFlag);
}

int MEKA_UnloadData(int row) {
  if (!ValidRow(row)) return 0;
  WAZA_Meka_Free(row);
  CPU_Meka_Free(row);
  VOICE_Free(row);
  MEKA_Bmp_Motion(row, 0);
  return MEKA_Spr_Free(row);
}

// Skill variants and the player's equipment -----------------------------------

int WAZA_Base_GetNo(int row, int i) {
  if (row != 0) return i;
  const MekaData& d = MekaDataRows[0];
  if (d.waza == nullptr || i < 0 || i >= d.wazaCount) return i;
  if (d.waza[i].group == 1) return i;
  return i / 3 * 3;
}

int WAZA_Base_Get(int record) { return WAZA_Base_GetNo(0, record); }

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

// The player's kind is roster row 0, also outside a battle (the equipment
// screens ask before any mech is placed).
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
  int g = 0, e = 0, reduction = 0;
  if (base >= 0 && base < kSkillRows) {
    const WazaProgress& row = PilotSkills[0].progress[base];
    g = row.grade;
    e = g >= 2 ? 10000 : row.experience;
    reduction = row.costReduction;
  }
  const WazaRecord* asked = PlayerRecord(record);
  const int full = asked != nullptr ? asked->cost : 0;
  if (grade != nullptr) *grade = g;
  if (experience != nullptr) *experience = e;
  if (cost != nullptr) *cost = full;
  if (reducedCost != nullptr) *reducedCost = std::max(full / 3, full - reduction);
}

// The roster row a mech or bullet runs skills of.
int WAZA_Base_Get(TASK* task, int i) {
  const BattleBlock* b = WAZA_Block(task);
  if (b == nullptr || b->rosterRow >= static_cast<uint32_t>(kMekaRosterRows)) return i;
  return WAZA_Base_GetNo(static_cast<int>(b->rosterRow), i);
}

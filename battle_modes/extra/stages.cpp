// The 35 stages of the extra mode and their spawn lists.
#include <array>
#include <vector>

#include "battle_modes/extra/extra.h"

namespace {

// Turns two hand-written tables into the stage data that the fight, the results and the saved
// progress look up by stage number. MakeStages unfolds each compact row into a HellStage and
// MakeSpawns fills one list per stage; each runs once, at the first call of its accessor, and what
// it built stays for the rest of the program. The fight loads the mechs named in a stage's row and
// then queues its spawn list, so a number used in a list has to stand in that row too.
struct Factors {
  int ps = 256, cs = 256, bs0 = 256, bs1 = 256, pv = 256, cv = 256, bv0 = 256, bv1 = 256, hd = 1, sp = 1;
};

// requirement is the play count that opens the stage, 0 for open from the start. grade sets the
// points: 3 gives 4 for a lost fight and 12 for a won one. Populate stops at the first negative
// number or zero count in mechs, so the used pairs come first.
struct Row {
  const char* map;
  int requirement, grade, guide, music;
  Factors f;
  std::array<std::array<int, 2>, kHellStageMechs> mechs;  // number, count; number -1 ends
};

// Unused slots are written out as E because omitted ones would become {0, 0}, and 0 is a real mech
// number.
constexpr std::array<int, 2> E{-1, 0};

// The position is the stage number, shared with the spawn lists and the status bytes in the save
// file, so moving a row hands its saved status to another stage. Requirements need not rise: stage
// 30 opens at 39 plays, between neighbours that open at 42 and 45.
const Row kRows[kHellStages] = {
    {"11_00_00", 0, 1, 0, 22, {.cv = 384, .hd = 3}, {{{65, 20}, E, E, E, E}}},
    {"10_00_00", 0, 1, 1, 22, {.hd = 2}, {{{22, 10}, E, E, E, E}}},
    {"07_00_00", 5, 0, 2, 2, {}, {{{75, 1}, E, E, E, E}}},
    {"00_00_00", 0, 1, 1, 22, {.hd = 2}, {{{23, 1}, {30, 1}, {28, 1}, {35, 1}, E}}},
    {"02_01_12", 0, 1, 0, 22, {}, {{{11, 4}, {12, 4}, E, E, E}}},
    {"10_00_00", 0, 1, 4, 23, {.cs = 512, .cv = 384}, {{{24, 5}, E, E, E, E}}},
    {"02_01_02", 0, 2, 3, 24, {.cs = 376}, {{{53, 5}, {64, 4}, {14, 3}, {33, 2}, {34, 1}}}},
    {"10_00_00", 0, 1, 5, 23, {}, {{{41, 4}, {45, 2}, E, E, E}}},
    {"03_00_06", 8, 2, 3, 23, {}, {{{15, 5}, {17, 5}, {25, 3}, E, E}}},
    {"13_00_02", 0, 2, 2, 23, {}, {{{62, 8}, E, E, E, E}}},
    {"04_01_00", 12, 2, 3, 7, {}, {{{77, 1}, E, E, E, E}}},
    {"06_01_00", 15, 2, 0, 21, {.cs = 376, .bs1 = 512}, {{{27, 1}, {32, 1}, {35, 1}, E, E}}},
    {"04_02_00", 0, 2, 3, 23, {}, {{{12, 1}, {25, 1}, {29, 1}, {34, 1}, {36, 1}}}},
    {"15_00_00", 18, 3, 2, 20, {.sp = 2}, {{{1, 1}, {2, 1}, {3, 1}, E, E}}},
    {"01_03_00", 20, 3, 4, 22, {}, {{{57, 10}, {18, 5}, {27, 2}, E, E}}},
    {"12_01_03", 20, 3, 1, 22, {}, {{{4, 2}, {20, 2}, {30, 1}, {9, 1}, E}}},
    {"08_00_00", 21, 3, 2, 21, {}, {{{78, 1}, E, E, E, E}}},
    {"05_02_00", 23, 3, 2, 24, {}, {{{42, 1}, {43, 1}, {44, 1}, {45, 1}, E}}},
    {"02_01_04", 23, 3, 0, 22, {.cs = 512, .bs1 = 376, .sp = 3}, {{{7, 3}, E, E, E, E}}},
    {"00_03_00", 25, 3, 1, 11, {}, {{{76, 1}, E, E, E, E}}},
    {"00_02_00", 25, 4, 4, 21, {.cs = 376, .bs1 = 512, .sp = 3}, {{{72, 1}, E, E, E, E}}},
    {"12_00_00", 25, 4, 2, 24, {}, {{{46, 1}, {47, 1}, {48, 1}, {70, 1}, E}}},
    {"14_00_01", 27, 4, 0, 21, {}, {{{6, 1}, {7, 1}, {8, 1}, {9, 1}, E}}},
    {"15_00_00", 28, 4, 5, 21, {}, {{{79, 1}, E, E, E, E}}},
    {"02_02_00", 30, 4, 1, 21, {}, {{{7, 1}, {69, 1}, {37, 1}, E, E}}},
    {"12_01_02", 32, 5, 5, 21, {.hd = 3, .sp = 3}, {{{0, 1}, E, E, E, E}}},
    {"04_00_14", 35, 5, 1, 23, {}, {{{37, 3}, E, E, E, E}}},
    {"06_02_00", 37, 5, 1, 25, {}, {{{68, 1}, {69, 1}, {70, 1}, E, E}}},
    {"05_03_00", 40, 5, 5, 26, {}, {{{79, 1}, {74, 1}, E, E, E}}},
    {"16_00_00", 42, 5, 5, 26, {}, {{{73, 1}, {74, 1}, E, E, E}}},
    {"02_00_01", 39, 5, 2, 21, {}, {{{1, 1}, {9, 1}, {71, 1}, {76, 1}, E}}},
    {"07_00_00", 45, 5, 2, 24, {}, {{{75, 1}, {76, 1}, {78, 1}, E, E}}},
    {"09_00_00", 47, 5, 4, 26, {}, {{{71, 1}, {72, 1}, {74, 1}, E, E}}},
    {"07_00_00", 50, 5, 0, 24, {}, {{{75, 1}, {77, 1}, {79, 1}, E, E}}},
    {"09_01_00", 55, 5, 4, 25, {.cs = 376, .bs1 = 512, .hd = 3, .sp = 3}, {{{0, 1}, {74, 1}, {79, 1}, E, E}}},
};

std::array<HellStage, kHellStages> MakeStages() {
  std::array<HellStage, kHellStages> out{};
  for (int s = 0; s < kHellStages; ++s) {
    const Row& r = kRows[s];
    HellStage& st = out[s];
    for (const char*& h : st.hint) h = "";
    st.map = r.map;
    st.requirement = r.requirement;
    st.grade = r.grade;
    st.guide = r.guide;
    st.music = r.music;
    const Factors& f = r.f;
    // The order here fixes what each index of HellStage::factor holds; Populate copies the array
    // whole into the battle block.
    const int32_t factors[kHellFactors] = {f.ps, f.cs, f.bs0, f.bs1, f.pv, f.cv, f.bv0, f.bv1, f.hd, f.sp};
    for (int i = 0; i < kHellFactors; ++i) st.factor[i] = factors[i];
    for (int i = 0; i < kHellStageMechs; ++i) {
      st.mech[i] = r.mechs[i][0];
      st.count[i] = r.mechs[i][1];
    }
  }
  return out;
}

// n entries of one roster row.
void Add(std::vector<HellSpawn>& v, int n, HellSpawn e) { v.insert(v.end(), n, e); }
// hp goes on to mSCR_Enm_Set as it stands, negative values included; -1 is used when the caller
// names none.
void AddEach(std::vector<HellSpawn>& v, std::initializer_list<int> rows, int hp = -1) {
  for (int r : rows) v.push_back({.row = r, .hp = hp});
}

std::array<std::vector<HellSpawn>, kHellStages> MakeSpawns() {
  std::array<std::vector<HellSpawn>, kHellStages> L;
  Add(L[0], 20, {.row = 65});
  Add(L[1], 10, {.row = 22});
  AddEach(L[2], {75});
  AddEach(L[3], {23, 30, 28, 35});
  Add(L[4], 4, {.row = 11, .level = 9, .hp = 1});
  Add(L[4], 4, {.row = 12, .level = 9, .hp = 1});
  Add(L[5], 5, {.row = 24, .level = 9, .hp = 3});
  Add(L[6], 5, {.row = 53});
  Add(L[6], 4, {.row = 64});
  Add(L[6], 3, {.row = 14});
  Add(L[6], 2, {.row = 33});
  AddEach(L[6], {34});
  Add(L[7], 4, {.row = 41});
  Add(L[7], 2, {.row = 45});
  // Repeated groups mix the kinds in the queue, and the totals come to the 5, 5 and 3 of the
  // stage's row.
  for (int twice = 0; twice < 2; ++twice) AddEach(L[8], {15, 17, 25, 15, 17});
  AddEach(L[8], {15, 17, 25});
  // The times lie 150 apart, from 10 to 10 + 150 * 7 = 1060.
  for (int i = 0; i < 8; ++i) L[9].push_back({.row = 62, .time = 10 + 150 * i});
  AddEach(L[10], {77});
  AddEach(L[11], {27, 32, 35});
  AddEach(L[12], {12, 25, 29, 34, 36});
  AddEach(L[13], {1, 2, 3});
  Add(L[14], 10, {.row = 57});
  Add(L[14], 5, {.row = 18});
  Add(L[14], 2, {.row = 27});
  L[15] = {{.row = 4, .time = 10}, {.row = 4, .time = 110}, {.row = 20, .time = 100},
           {.row = 20, .time = 300}, {.row = 30, .time = 1000}, {.row = 9, .time = 1500}};
  AddEach(L[16], {78});
  AddEach(L[17], {42, 43, 44, 45});
  Add(L[18], 3, {.row = 7});
  AddEach(L[19], {76});
  AddEach(L[20], {72});
  AddEach(L[21], {46, 47, 48, 70}, -2);
  AddEach(L[22], {6, 7, 8, 9}, -2);
  AddEach(L[23], {79});
  AddEach(L[24], {7, 69, 37}, -2);
  AddEach(L[25], {0}, 7);
  Add(L[26], 3, {.row = 37, .hp = -3});
  AddEach(L[27], {68, 69, 70}, -3);
  AddEach(L[28], {79, 74}, -3);
  AddEach(L[29], {73, 74}, -3);
  L[30] = {{.row = 1, .hp = -1}, {.row = 9, .hp = -2}, {.row = 71, .hp = -3}, {.row = 76, .hp = -3}};
  AddEach(L[31], {75, 76, 78}, -3);
  AddEach(L[32], {71, 72, 74}, -3);
  AddEach(L[33], {75, 77, 79}, -3);
  L[34] = {{.row = 0, .hp = 4}, {.row = 74, .hp = -4}, {.row = 79, .hp = -4}};
  return L;
}

}  // namespace

const HellStage& HELL_Stage(int stage) {
  static const std::array<HellStage, kHellStages> stages = MakeStages();
  // A number outside the table gives stage 0, so callers get a valid row in every case;
  // HELL_Stage_Spawns answers the same number with an empty list.
  return stages[stage >= 0 && stage < kHellStages ? stage : 0];
}

std::span<const HellSpawn> HELL_Stage_Spawns(int stage) {
  static const std::array<std::vector<HellSpawn>, kHellStages> spawns = MakeSpawns();
  if (stage < 0 || stage >= kHellStages) return {};
  // The span points into the static vectors, which are not changed once built, so it stays valid
  // after the call.
  return spawns[stage];
}

// A mech kind with a sprite set and skills, and mech tasks to run them on.
#pragma once
#include <vector>

#include "battle/bullet/tama.h"
#include "battle_modes/services.h"
#include "tests/battle/battle_env.h"

class SkillEnv : public BattleEnv {
 protected:
  static constexpr int kRow = 1;

  void SetUp() override {
    BattleEnv::SetUp();
    WAZA_Init();
    BattleClockStop = 0;
    BattleKind = 0;
    SetKind(kRow, "Alpha");
    Sheet("sheet");
    // Sequence 10 has three steps of durations 4, 4, 9; 20 one step of 2;
    // the pattern of 30 has hit box 6 at (-4, -20)..(4, -8).
    fixtures::SprSpec spr = fixtures::MechSprite({"sheet"}, {{0, {0}}, {10, {0}}, {20, {0}}, {30, {0}}});
    spr.anims[10] = {{0, 4}, {0, 4}, {0, 9}};
    spr.patterns[3].boxes[6] = RECT{-4, -20, 4, -8};
    // Sequence 40 has 130 steps, more than the block times.
    spr.anims[40] = std::vector<fixtures::SprStep>(130, fixtures::SprStep{0, 1});
    Write("Bmp\\Meka\\Alpha.spr", fixtures::MakeSpr(spr));
  }
  void TearDown() override {
    for (TASK* t : made_)
      if (t->active) TASK_Del(t);
    made_.clear();
    MEKA_ClearSlots();
    for (int row = 0; row < kMekaRosterRows; ++row)
      while (MekaDataRows[row].spriteCount) MEKA_UnloadData(row);
    BattleClockStop = 0;
    VEC_SetHooks({});
    SPR_SetOwnerHooks({});
    BattleEnv::TearDown();
  }

  // Loads the kind with the skills of a ".waz" written from the records.
  void LoadSkills(const std::vector<fixtures::WazRecord>& records) {
    Write("Dat\\Waza\\Alpha.waz", fixtures::MakeWaz(records));
    MEKA_LoadData(kRow, 0);
    ASSERT_EQ(MekaDataRows[kRow].wazaCount, static_cast<int16_t>(records.size()));
  }

  // A mech of the kind at (x, y, z) with its four vectors, placed as mech id.
  TASK* Mech(int id, int32_t x, int32_t y, int32_t z = 0) {
    TASK* t = TASK_Make(TT_MEKA, TASK_GROUP_BATTLE, sizeof(MekaDataBlock));
    made_.push_back(t);
    TASK_Display_Make(t);
    TASK_Motion_Make(t);
    TASK_Battle_Make(t);
    t->disp->sprite = SPR_FindFreeObject();
    SPR_CreatePatternObject(t->disp->sprite, t->index, 128, x, y, static_cast<int32_t>(MekaDataRows[kRow].spriteSet),
                            0);
    for (int k = 0; k < 4; ++k) t->motion->table[k] = VEC_Alloc(t, k);
    TASK_Motion_SetPos(t->motion, x, y, z);
    BattleBlock* b = WAZA_Block(t);
    b->rosterRow = kRow;
    b->mechId = static_cast<uint32_t>(id);
    b->view = -1;
    b->skill = -1;
    b->team = static_cast<uint8_t>(id);
    for (int16_t& s : b->loopSe) s = -1;
    MEKA_Block(t)->spriteSet = MekaDataRows[kRow].spriteSet;
    MekaSlot[id] = t;
    return t;
  }
  static void Height(TASK* t, int32_t z) {
    t->motion->prev[2] = t->motion->ipos[2];
    t->motion->ipos[2] = z;
    t->motion->pos[2] = z << 16;
  }
  // One frame: the skill's step, then the sprite animation. 1 when it ended.
  static int Frame(TASK* t) {
    const int r = WAZA_Main(t);
    SPR_UpdateAnims(1, 1);
    return r;
  }
  static BattleBlock* B(TASK* t) { return WAZA_Block(t); }

  std::vector<TASK*> made_;
};

// A phase of one frame that lasts `wait` calls (timed as a loop for the wait)
// showing action 20.
inline fixtures::WazPhase OneFramePhase(int wait = 0) {
  fixtures::WazPhase p;
  p.frames[0].Wait(wait, wait).Action(20);
  p.frames[0].Put8(9, 2);
  return p;
}

// Effects on top of the skill set-up: the effect sprite set in
// "Bmp\Effect" (every action one or two steps of one small pattern) and
// frames run through the scheduler and the sprite animator.
#pragma once
#include <string>
#include <vector>

#include "battle/effect/effect.h"
#include "tests/battle/skill_env.h"

class EffectEnv : public SkillEnv {
 protected:
  void SetUp() override {
    SkillEnv::SetUp();
    RunMask = 0xFF;
    folder_.WriteHostFile("Bmp/Effect/.keep", "");
    Write("Bmp\\Effect\\eff.grp", fixtures::MakeSheet(8, 8, [](int, int) { return uint16_t{0x7BEF}; }));
    Write("Bmp\\Effect\\Effect.spr", fixtures::MakeSpr(EffectSprite()));
    EFT_Init();
    ASSERT_GE(EffectSpriteSetSlot, 0);
  }
  void TearDown() override {
    EFT_Stream_Del(-1);
    TASK_Del_Effects();
    EFT_Exit();
    g_StageMap = StageMap{};
    SkillEnv::TearDown();
  }

  // 48 patterns (the 24 or 40 direction frames of a kind), each one 8 x 8
  // part with its terrain box 2 and its tip box 8 eight pixels to the right;
  // every action one step of duration 1, action 41 three steps.
  static fixtures::SprSpec EffectSprite() {
    fixtures::SprSpec s;
    s.names = {"eff"};
    for (int i = 0; i < 48; ++i) {
      fixtures::SprPattern p = fixtures::OnePart(RECT{-4, -4, 4, 4}, RECT{0, 0, 8, 8});
      p.boxes[2] = RECT{-2, -2, 2, 2};
      p.boxes[8] = RECT{8, 0, 8, 0};
      s.patterns.push_back(p);
    }
    for (int a = 0; a < 200; ++a) s.anims[a] = {{0, 1}};
    s.anims[41] = {{0, 1}, {0, 1}, {0, 1}};
    return s;
  }

  // One frame: every task, then the sprite animation.
  static void Frame() {
    TASK_RunAll();
    SPR_UpdateAnims(1, 1);
  }
  static int Effects() {
    int n = 0;
    for (int i = 0; i < kTaskCount; ++i)
      if (TASK* t = TASK_Get(i); t != nullptr && t->type == TT_EFFECT) ++n;
    return n;
  }
  static std::vector<TASK*> EffectsOfKind(int kind) {
    std::vector<TASK*> out;
    for (int i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next)
      if (const EftData* d = EFT_Data(TASK_DATA.rec[i]); d != nullptr && d->kind == kind)
        out.push_back(TASK_DATA.rec[i]);
    return out;
  }
  static SpriteObject* Spr(TASK* t) { return SPR_GetObject(t->disp->sprite); }
  // Whether the debug output since the last call holds the text.
  static bool Logged(const std::string& part) { return plat::debugcapture::Take().find(part) != std::string::npos; }
};

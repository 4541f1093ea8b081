#include "tests/engine/sprite_fixture.h"

namespace {

using fixtures::MakeSpr;
using fixtures::OnePart;
using fixtures::SprSpec;

class SpriteAnim : public SpriteEnv {
 protected:
  void SetUp() override {
    SpriteEnv::SetUp();
    SprSpec s;
    s.names = {"none"};
    for (int i = 0; i < 16; ++i) s.patterns.push_back(OnePart({0, 0, 1, 1}, {0, 0, 1, 1}));
    s.anims[0] = {{10, 2}, {11, 2}, {12, 2}};
    s.anims[1] = {{3, 50}, {4, 50}};
    for (int seq : {51, 52, 53}) {
      for (int i = 0; i < 9; ++i) s.anims[seq].push_back({static_cast<uint16_t>(i), 50});
    }
    Write("a.spr", MakeSpr(s));
    ASSERT_EQ(SPR_LoadSetNoBitmaps(0, "a.spr"), 1);
  }
  // A task of the type, with a display block and a battle block.
  TASK* Owner(int type) {
    TASK* t = TASK_Make(type, TASK_GROUP_BATTLE, 0);
    TASK_Display_Make(t);
    TASK_Battle_Make(t);
    return t;
  }
};

// Step 0 shows from the start frame until its timer, set to duration + 1,
// falls below 0; each later step lasts its duration plus one update.
TEST_F(SpriteAnim, TimelineOfThreeStepsOfTwoFrames) {
  for (int loop : {0, 1}) {
    ASSERT_EQ(SPR_CreatePatternObject(0, -1, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(SPR_StartAnim(0, 0, loop, 1), 1);
    SpriteObject* o = SPR_GetObject(0);
    EXPECT_EQ(o->pattern, 10);
    std::vector<int> shown;
    for (int frame = 0; frame < 11; ++frame) {
      SPR_UpdateAnims(1, 1);
      shown.push_back(o->pattern);
    }
    if (loop) {
      EXPECT_EQ(shown, (std::vector<int>{10, 10, 10, 11, 11, 11, 12, 12, 12, 10, 10})) << "loop";
      EXPECT_EQ(o->animating, 1);
    } else {
      EXPECT_EQ(shown, (std::vector<int>{10, 10, 10, 11, 11, 11, 12, 12, 12, 12, 12})) << "once";
      EXPECT_EQ(o->animating, 0);
      EXPECT_EQ(o->stepIndex(), 2);
    }
  }
}

TEST_F(SpriteAnim, EndOfASequenceTellsAMechOrBulletOwner) {
  for (int type : {TT_MEKA, TT_TAMA}) {
    TASK* t = Owner(type);
    ASSERT_EQ(SPR_CreatePatternObject(0, t->index, 0, 0, 0, 0, 0), 1);
    SPR_StartAnim(0, 0, 0, 1);
    for (int frame = 0; frame < 9; ++frame) SPR_UpdateAnims(1, 1);
    EXPECT_EQ(t->battle->raw[kBattleFrameFinished], 0);
    SPR_UpdateAnims(1, 1);
    EXPECT_EQ(t->battle->raw[kBattleFrameFinished], 1) << int(type);
    TASK_Del(t);
  }
}

// Freed at its end: the owner's reference to the slot is cleared, so the task
// does not later free an object someone else made in the same slot.
TEST_F(SpriteAnim, FreeAtEndClearsTheOwnersReference) {
  TASK* t = Owner(TT_MEKA);
  ASSERT_EQ(SPR_CreatePatternObject(4, t->index, 0, 0, 0, 0, 0), 1);
  t->disp->sprite = 4;
  SPR_GetObject(4)->freeAtEnd = 1;
  SPR_StartAnim(4, 0, 0, 1);
  for (int frame = 0; frame < 10; ++frame) SPR_UpdateAnims(1, 1);
  EXPECT_EQ(SPR_GetObject(4), nullptr);
  EXPECT_EQ(t->disp->sprite, -1);
  EXPECT_EQ(t->battle->raw[kBattleFrameFinished], 1);
  ASSERT_EQ(SPR_CreatePatternObject(4, -1, 0, 0, 0, 0, 0), 1);
  TASK_Del(t);
  EXPECT_NE(SPR_GetObject(4), nullptr);
}

TEST_F(SpriteAnim, FreezeRulesByOwnerType) {
  struct Case {
    int type;  // -1 no owner, -2 an owner freed meanwhile
    int mech, effect;
    uint8_t presentation;
    int sequence, step;
    bool moves;
  };
  const Case cases[] = {
      {-1, 0, 0, 0, 1, 0, true},           {-2, 0, 0, 0, 1, 0, true},
      {TT_MAP_ANIOBJ, 0, 0, 0, 1, 0, true}, {TT_EFFECT_LOOP, 0, 0, 0, 1, 0, true},
      {TT_MEKA, 0, 1, 0, 1, 0, false},      {TT_MEKA, 1, 0, 0, 1, 0, true},
      {TT_MEKA, 0, 0, 1, 1, 0, true},       {TT_TAMA, 0, 1, 0, 1, 0, false},
      {TT_TAMA, 0, 0, 1, 1, 0, true},       {TT_TAMA, 1, 0, 0, 1, 0, true},
      {TT_EFFECT, 1, 0, 0, 1, 0, false},    {TT_EFFECT, 0, 1, 0, 1, 0, true},
      {TT_EFFECT, 1, 0, 0, 52, 0, true},    {TT_EFFECT, 1, 0, 0, 53, 6, true},
      {TT_EFFECT, 1, 0, 0, 52, 7, false},   {TT_EFFECT, 1, 0, 0, 51, 0, false},
      {TT_EFFECT, 0, 0, 1, 1, 0, false},
  };
  for (const Case& c : cases) {
    TASK* t = c.type >= 0 || c.type == -2 ? Owner(c.type >= 0 ? c.type : TT_MEKA) : nullptr;
    const int owner = t ? t->index : -1;
    if (t) t->battle->raw[kBattlePresentation] = c.presentation;
    if (c.type == -2) TASK_Del(t);
    ASSERT_EQ(SPR_CreatePatternObject(0, owner, 0, 0, 0, 0, 0), 1);
    SPR_StartAnim(0, c.sequence, 1, 1);
    SPR_GetObject(0)->stepIndex() = static_cast<uint16_t>(c.step);
    const int16_t before = SPR_GetObject(0)->timer;
    SPR_UpdateAnims(c.mech, c.effect);
    EXPECT_EQ(SPR_GetObject(0)->timer != before, c.moves)
        << "type " << c.type << " mech " << c.mech << " effect " << c.effect << " sequence " << c.sequence
        << " step " << c.step;
    if (c.type >= 0) TASK_Del(t);
  }
}

TEST_F(SpriteAnim, StartStopShowAndEmptySequences) {
  ASSERT_EQ(SPR_CreatePatternObject(0, -1, 0, 0, 0, 0, 5), 1);
  // Sequence 7 has no steps: nothing starts and nothing is read.
  EXPECT_EQ(SPR_StartAnim(0, 7, 1, 1), 0);
  EXPECT_EQ(SPR_IsAnimating(0), 0);
  EXPECT_EQ(SPR_GetObject(0)->pattern, 5);
  // A change of sequence without restart keeps the step index and timer.
  ASSERT_EQ(SPR_StartAnim(0, 0, 1, 1), 1);
  SPR_UpdateAnims(1, 1);
  SPR_UpdateAnims(1, 1);
  SPR_UpdateAnims(1, 1);
  SPR_UpdateAnims(1, 1);
  EXPECT_EQ(SPR_GetObject(0)->stepIndex(), 1);
  ASSERT_EQ(SPR_StartAnim(0, 1, 1, 0), 1);
  EXPECT_EQ(SPR_GetObject(0)->pattern, 11);
  EXPECT_EQ(SPR_GetObject(0)->timer, 2);
  SPR_UpdateAnims(1, 1);
  SPR_UpdateAnims(1, 1);
  SPR_UpdateAnims(1, 1);
  EXPECT_EQ(SPR_GetObject(0)->pattern, 3);  // step 0 of sequence 1 after wrapping
  EXPECT_EQ(SPR_ShowAnimStep(0, 0, 2), 1);
  EXPECT_EQ(SPR_GetObject(0)->pattern, 12);
  EXPECT_EQ(SPR_IsAnimating(0), 0);
  EXPECT_EQ(SPR_StopAnim(0), 1);
  EXPECT_EQ(SPR_GetObject(0)->pattern, 12);
  // Wrong types and empty slots.
  ASSERT_EQ(SPR_CreateCallbackObject(1, -1, 0, nullptr), 1);
  EXPECT_EQ(SPR_StartAnim(1, 0, 0, 1), 0);
  EXPECT_EQ(SPR_StartAnim(2, 0, 0, 1), 0);
  EXPECT_EQ(SPR_StartAnim(-1, 0, 0, 1), 0);
  EXPECT_EQ(SPR_StartAnim(kSpriteObjectCount, 0, 0, 1), 0);
}

TEST_F(SpriteAnim, CreatingFromAFreeSetSlotKeepsTheOldObject) {
  ASSERT_EQ(SPR_CreatePatternObject(3, -1, 9, 1, 2, 0, 4), 1);
  EXPECT_EQ(SPR_CreatePatternObject(3, -1, 0, 0, 0, 1, 0), 0);
  ASSERT_NE(SPR_GetObject(3), nullptr);
  EXPECT_EQ(SPR_GetObject(3)->pattern, 4);
  int32_t slot = 3;
  EXPECT_EQ(SPR_FreeObject(&slot), 1);
  EXPECT_EQ(slot, -1);
  slot = 3;
  EXPECT_EQ(SPR_FreeObject(&slot), 0);
}

// A range: pattern 2 up by 1 to below 5, then the default mode ends at the
// bound with the last pattern kept; mode 3 bounces between the bounds.
TEST_F(SpriteAnim, PatternRanges) {
  ASSERT_EQ(SPR_CreatePatternObject(0, -1, 0, 0, 0, 0, 2), 1);
  SpriteObject* o = SPR_GetObject(0);
  o->animating = 1;
  o->stepMode = 0;
  o->stepWord[0] = 1;
  o->stepWord[1] = 5;
  o->stepWord[2] = 1;
  std::vector<int> shown;
  for (int i = 0; i < 4; ++i) {
    SPR_UpdateAnims(1, 1);
    shown.push_back(o->pattern);
  }
  EXPECT_EQ(shown, (std::vector<int>{3, 4, 4, 4}));
  EXPECT_EQ(o->animating, 0);

  o->animating = 1;
  o->stepMode = 3;
  o->pattern = 2;
  o->stepWord[0] = 1;
  o->stepWord[1] = 4;
  o->stepWord[2] = 1;
  shown.clear();
  for (int i = 0; i < 6; ++i) {
    SPR_UpdateAnims(1, 1);
    shown.push_back(o->pattern);
  }
  EXPECT_EQ(shown, (std::vector<int>{3, 4, 3, 2, 1, 2}));
}

}  // namespace

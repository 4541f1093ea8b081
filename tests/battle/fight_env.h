// A battle harness per test, with skills built from the harness strike.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "battle/motion/move_internal.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/debug.h"
#include "platform/random.h"
#include "tests/support/battle_harness.h"

class FightEnv : public ::testing::Test {
 protected:
  void SetUp() override { plat::debugcapture::Enable(true); }
  void TearDown() override {
    h_.reset();
    BattleKind = 0;
    BattlePractice = 0;
    plat::debugcapture::Enable(false);
  }
  // The harness with these skills for both kinds (the harness strike when empty).
  bool Start(std::vector<fixtures::WazRecord> skills = {}, testsupport::BattleHarnessOptions o = {}) {
    if (!skills.empty()) o.skills0 = o.skills1 = skills;
    h_ = std::make_unique<testsupport::BattleHarness>(o);
    return h_->ok();
  }
  // The harness strike with bytes of its phase and frame changed.
  static fixtures::WazRecord Strike(const std::function<void(fixtures::WazPhase&, fixtures::WazFrame&)>& edit,
                                    int power = 50) {
    fixtures::WazRecord r = testsupport::HarnessStrike(power);
    edit(r.phases[0], r.phases[0].frames[0]);
    return r;
  }
  TASK* Player(int32_t x = 200, int32_t y = 200) { return h_->Place(0, 0, 0, 0, x, y, 0, 0, 1); }
  TASK* Rival(int id = 1, int32_t x = 260, int32_t y = 200, int type = 4) {
    return h_->Place(id, 1, 1, type, x, y, 0, 180, 4);
  }
  static MekaDataBlock* M(TASK* t) { return MEKA_Block(t); }
  static BattleBlock* B(TASK* t) { return WAZA_Block(t); }
  std::unique_ptr<testsupport::BattleHarness> h_;
};

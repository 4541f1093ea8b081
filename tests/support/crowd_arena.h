// A crowded fight on the harness map, for the benchmarks and the test that
// compare the battle's per-frame algorithms: 32 mechs of two teams (mech 0
// under a scripted pad, the rest computer-controlled) spread over the view,
// bullet actors of both teams drifting over the whole map on an attack frame
// that never runs out of hits, and effects of a few kinds kept topped up
// around the view. Every frame is seeded: the same options give the same
// frames.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/random.h"
#include "tests/support/battle_harness.h"

namespace testsupport {

struct CrowdArenaOptions {
  int mechs = 32;
  int bullets = 300;
  int effects = 500;
  // The first bullets that run a frame hitting anywhere (three hits on
  // mechs, none on bullets) instead.
  int anywhere = 0;
  // The next bullets that run the long attack frame in a phase that blocks
  // on bullets of either team.
  int blocking = 0;
  // The render-pass task draws every frame (views, sprites, present).
  bool render = false;
  uint32_t seed = 1;
};

class CrowdArena {
 public:
  explicit CrowdArena(const CrowdArenaOptions& options);
  ~CrowdArena();
  CrowdArena(const CrowdArena&) = delete;
  CrowdArena& operator=(const CrowdArena&) = delete;

  bool ok() const { return ok_; }
  // One frame: the pad script, every task (and the drawing when asked), the
  // sprite animation. Afterwards mechs get their bars back, so that the
  // crowd stays, bullets that left the map come in on its other side and
  // the effects are topped up.
  void Frame();
  // The harness hash (mechs, random generator) with every bullet's position.
  uint64_t StateHash() const;
  BattleHarness& harness() { return *h_; }

 private:
  void TopUp();
  CrowdArenaOptions o_;
  std::unique_ptr<BattleHarness> h_;
  plat::Lcg rng_;
  int kind_ = 0;
  bool ok_ = false;
};

}  // namespace testsupport

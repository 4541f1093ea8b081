// The program's random generator: the classic linear congruential one, so that
// a seeded run draws the same numbers on every machine.
#pragma once
#include <cstdint>

namespace plat {

class Lcg {
 public:
  explicit Lcg(uint32_t seed = 1) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  // state = state * 214013 + 2531011; result bits 16..30 (0..32767).
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  uint32_t State() const { return state_; }

 private:
  uint32_t state_;
};

// The game's one generator (srand/rand of the game).
void Srand(uint32_t seed);
int Rand();
Lcg& GameRandom();

}  // namespace plat

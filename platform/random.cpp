/*
 * Holds one process-wide generator, seeded with 1 until Srand reseeds it.
 */
#include "platform/random.h"

namespace plat {

Lcg& GameRandom() {
  static Lcg lcg(1);
  return lcg;
}

void Srand(uint32_t seed) { GameRandom().Seed(seed); }
int Rand() { return GameRandom().Next(); }

}  // namespace plat

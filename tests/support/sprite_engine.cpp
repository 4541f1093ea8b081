/*
 * Stops the sprite engine and the task pool first, then empties the bitmap table slot by slot.
 */
#include "tests/support/sprite_engine.h"

#include <cstdint>

#include "engine/services.h"

namespace testsupport {

void ShutSpriteEngine() {
  SPR_Shutdown();
  TASK_FreePool();
  for (int32_t i = 0; i < kBitmapCount; ++i) {
    while (SPR_BitmapTable[i].refs) {
      // The call gets a copy's address, so the loop index stays out of its reach.
      int32_t id = i;
      SPR_ReleaseBitmap(&id);
    }
    DD_FreeBackup(SPR_BitmapTable[i].backup);
  }
}

}  // namespace testsupport

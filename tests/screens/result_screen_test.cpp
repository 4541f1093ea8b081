// The battle result screen as the battle end uses it: added without
// parameters, registered while it lives, the register cleared once it is gone.
#include <gtest/gtest.h>

#include "adventure/objects/object_manager.h"
#include "adventure/services.h"
#include "screens/services.h"

namespace {

TEST(BattleResultScreen, RegistersItselfUntilItIsSwept) {
  AdvCreateObjectManager();
  ScreenObject* screen = AdvAddObject(NewBattleResultScreen(), nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(OpenResultScreen, screen);
  // The battle end waits while the register is set; the screen closes and is
  // swept in a later frame.
  int frames = 0;
  for (; OpenResultScreen != nullptr && frames < 10; ++frames) {
    AdvFlushObjects();
    AdvSweepObjects();
    AdvUpdateObjects();
  }
  EXPECT_EQ(OpenResultScreen, nullptr);
  EXPECT_GT(frames, 1);  // not gone before the manager's sweep
  AdvDestroyObjectManager();
}

}  // namespace

// Shared set-up of the sprite engine tests: a headless display, the task pool
// and the sprite engine over a temporary folder, torn down leak-free.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/display/display.h"
#include "engine/sprites/sprite.h"
#include "engine/tasks/task.h"
#include "engine/shell/utility.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/display.h"
#include "platform/window.h"
#include "tests/support/image_files.h"
#include "tests/support/sprite_engine.h"
#include "tests/support/sprite_files.h"
#include "tests/support/temp_folder.h"

// Base class of the sprite tests. An override of SetUp has to call this one before it writes files
// or loads sets. If an ASSERT in SetUp fails, the test body is skipped but TearDown still runs.
class SpriteEnv : public ::testing::Test {
 protected:
  testsupport::TempFolder folder_{true};

  void SetUp() override {
    plat::UseHeadless(true);
    plat::win::headless::Reset();
    plat::win::headless::SetFrameHistory(1);
    plat::dd::headless::Reset();
    plat::debugcapture::Enable(true);
    // The display state is global and outlives a test, so it starts afresh each time.
    g_Display = DisplayState{};
    SYS_InitDataPath();
    int32_t fs = 0;
    // The display comes up first, then the task pool, then the sprite engine.
    ASSERT_EQ(DD_Init(640, 480, 16, fs), 1);
    ASSERT_EQ(TASK_InitPool(), 1);
    ASSERT_EQ(SPR_Init(), 1);
  }
  void TearDown() override {
    // The engine lets go of its surfaces before the test's own are released, and the leak count
    // comes last.
    testsupport::ShutSpriteEngine();
    for (DDSurface* s : made_) DD_ReleaseSurface(s);
    made_.clear();
    SPR_SetOwnerHooks({});
    DD_ReleaseAll();
    plat::dd::headless::Reset();
    EXPECT_EQ(plat::dd::LiveSurfaceCount(), 0) << "a surface was leaked";
    plat::debugcapture::Enable(false);
  }

  // Writes a file under the test folder ("A\B\x" becomes A/B/x).
  void Write(const std::string& rel, const std::vector<uint8_t>& data) { folder_.WriteGameFile(rel, data); }
  void Remove(const std::string& rel) { std::remove(folder_.Host(testsupport::TempFolder::HostRel(rel)).c_str()); }

  // A surface owned by the test, filled with value.
  DDSurface* Surface(int32_t w, int32_t h, uint16_t value) {
    DDSurface* s = DD_CreateSurface(w, h, 1);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_NE(s, nullptr);
    DD_FillRect(s, nullptr, value);
    made_.push_back(s);
    return s;
  }
  static uint16_t Px(DDSurface* s, int x, int y) {
    DDSurfaceDesc d;
    // A failed lock gives a conspicuous value, so the caller's comparison fails instead of reading
    // through a bad pointer.
    if (DD_Lock(s, &d) != 0) return 0xDEAD;
    // The pitch counts bytes, so the row is found on a byte pointer and only then indexed in
    // 16-bit pixels.
    const uint16_t v = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(d.pixels) + y * d.pitch)[x];
    DD_Unlock(s);
    return v;
  }
  static void SetPx(DDSurface* s, int x, int y, uint16_t v) {
    DDSurfaceDesc d;
    ASSERT_EQ(DD_Lock(s, &d), 0);
    reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d.pixels) + y * d.pitch)[x] = v;
    DD_Unlock(s);
  }

 private:
  std::vector<DDSurface*> made_;
};

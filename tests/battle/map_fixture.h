// Shared set-up of the stage map tests: a headless display, the task pool, the
// sprite engine and the render-pass task over a temporary folder, with a test
// map of 64 x 48 cells cut from a sheet of 8 x 8 one-colour chips.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "battle/map/map_internal.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/display.h"
#include "platform/window.h"
#include "tests/support/image_files.h"
#include "tests/support/map_files.h"
#include "tests/support/sprite_files.h"
#include "tests/support/temp_folder.h"

class MapEnv : public ::testing::Test {
 protected:
  static constexpr int kColumns = 64, kRows = 48;
  testsupport::TempFolder folder_{true};

  void SetUp() override {
    plat::UseHeadless(true);
    plat::win::headless::Reset();
    plat::win::headless::SetFrameHistory(1);
    plat::dd::headless::Reset();
    plat::debugcapture::Enable(true);
    g_Display = DisplayState{};
    SYS_InitDataPath();
    int32_t fs = 0;
    ASSERT_EQ(DD_Init(640, 480, 16, fs), 1);
    ASSERT_EQ(TASK_InitPool(), 1);
    ASSERT_EQ(SPR_Init(), 1);
    ASSERT_NE(RP_CreateWithPasses(), nullptr);
    Map_Init();
    RunMask = 0xFF;
    DrawSkip = 0;
    FrameCount = 0;
    BattleClockStop = 0;
    BattleKind = 0;
    Write("Bmp\\Map\\chips.grp", fixtures::MakeChipSheet(8, 8, kTransparentChip));
  }
  void TearDown() override {
    DOOR_RemoveMapObjects();
    for (int i = 0; i < kMapViews; ++i)
      if (TASK* v = Map_GetView(i)) TASK_Del(v);
    Map_Free();
    BattleClockStop = 0;
    SPR_Shutdown();
    TASK_FreePool();
    for (int32_t i = 0; i < kBitmapCount; ++i) {
      while (SPR_BitmapTable[i].refs) {
        int32_t id = i;
        SPR_ReleaseBitmap(&id);
      }
      DD_FreeBackup(SPR_BitmapTable[i].backup);
    }
    for (DDSurface* s : made_) DD_ReleaseSurface(s);
    made_.clear();
    DD_ReleaseAll();
    plat::dd::headless::Reset();
    EXPECT_EQ(plat::dd::LiveSurfaceCount(), 0) << "a surface was leaked";
    plat::debugcapture::Enable(false);
  }

  static constexpr int kTransparentChip = 63;
  // The chip of a cell in the test map.
  static uint16_t ChipOf(int cx, int cy) { return static_cast<uint16_t>((cx * 7 + cy * 3) % 62); }

  // The test map: chips by ChipOf, attribute A bit 0 on the border cells and
  // on the cells listed, attribute B = column % 5; area 0 the whole map.
  fixtures::MapSpec Spec(const std::vector<std::pair<int, int>>& solid = {}) {
    fixtures::MapSpec s;
    s.chipSheet = "Bmp\\Map\\chips.bmp";
    s.width = kColumns * 16;
    s.height = kRows * 16;
    s.areas[0] = RECT{0, 0, kColumns * 16, kRows * 16};
    s.areas[1] = RECT{160, 160, 160, 400};  // zero width
    s.areas[2] = RECT{64, 32, 800, 600};
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kColumns; ++x) {
        s.chips.push_back(ChipOf(x, y));
        const bool border = x == 0 || y == 0 || x == kColumns - 1 || y == kRows - 1;
        s.attrA.push_back(border ? 1 : 0);
        s.attrB.push_back(static_cast<uint8_t>(x % 5));
      }
    for (auto [x, y] : solid) s.attrA[static_cast<size_t>(y * kColumns + x)] = 1;
    return s;
  }
  void WriteMap(const std::string& name, const fixtures::MapSpec& spec) {
    Write("Bmp\\Map\\" + name + ".map", fixtures::MakeMap(spec));
  }

  void Write(std::string rel, const std::vector<uint8_t>& data) {
    for (char& c : rel)
      if (c == '\\') c = '/';
    folder_.WriteHostFile(rel, std::string(data.begin(), data.end()));
  }

  DDSurface* Surface(int32_t w, int32_t h, uint16_t value) {
    DDSurface* s = DD_CreateSurface(w, h, 1);
    EXPECT_NE(s, nullptr);
    DD_FillRect(s, nullptr, value);
    made_.push_back(s);
    return s;
  }
  static uint16_t Px(DDSurface* s, int x, int y) {
    DDSurfaceDesc d;
    if (DD_Lock(s, &d) != 0) return 0xDEAD;
    const uint16_t v =
        reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(d.pixels) + y * d.pitch)[x];
    DD_Unlock(s);
    return v;
  }
  static std::vector<uint16_t> Pixels(DDSurface* s) {
    DDSurfaceDesc d;
    std::vector<uint16_t> out;
    if (DD_Lock(s, &d) != 0) return out;
    for (int32_t y = 0; y < d.height; ++y)
      for (int32_t x = 0; x < d.width; ++x)
        out.push_back(reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(d.pixels) + y * d.pitch)[x]);
    DD_Unlock(s);
    return out;
  }

 private:
  std::vector<DDSurface*> made_;
};

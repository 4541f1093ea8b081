// Shared set-up of the stage map tests: the sprite engine tests' set-up
// (SpriteEnv) with the render-pass task and the stage map module, and a test
// map of 64 x 48 cells cut from a sheet of 8 x 8 one-colour chips.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle/map/map_internal.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "tests/engine/sprite_fixture.h"
#include "tests/support/map_files.h"

class MapEnv : public SpriteEnv {
 protected:
  static constexpr int kColumns = 64, kRows = 48;

  void SetUp() override {
    SpriteEnv::SetUp();
    if (HasFatalFailure()) return;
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
    SpriteEnv::TearDown();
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
};

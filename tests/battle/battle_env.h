// Shared set-up of the battle world's tests: a temporary game folder with
// "Dat\Waza" and "Bmp\Meka", a headless display, the task pool and the
// sprite engine, captured debug lines; everything loaded is released again.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/services.h"
#include "engine/services.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/window.h"
#include "tests/support/battle_files.h"
#include "tests/support/image_files.h"
#include "tests/support/sprite_engine.h"
#include "tests/support/temp_folder.h"

class BattleEnv : public ::testing::Test {
 protected:
  testsupport::TempFolder folder_{true};

  void SetUp() override {
    plat::UseHeadless(true);
    plat::win::headless::Reset();
    plat::dd::headless::Reset();
    plat::debugcapture::Enable(true);
    plat::fs::FlushCache();
    g_Display = DisplayState{};
    SYS_InitDataPath();
    int32_t fs = 0;
    ASSERT_EQ(DD_Init(640, 480, 16, fs), 1);
    ASSERT_EQ(TASK_InitPool(), 1);
    ASSERT_EQ(SPR_Init(), 1);
    SYS_ResetLoadouts();
    for (MekaRosterRow& r : MekaRoster) r = MekaRosterRow{};
    folder_.WriteHostFile("Dat/Waza/.keep", "");
    folder_.WriteHostFile("Bmp/Meka/.keep", "");
    folder_.WriteHostFile("Dat/Cpu/.keep", "");
  }

  void TearDown() override {
    for (int row = 0; row < kMekaRosterRows; ++row) {
      WAZA_Record_Del(row, -1);
      while (MekaDataRows[row].cpuLoadCount) CPU_Meka_Free(row);
      MekaDataRows[row] = MekaData{};
    }
    testsupport::ShutSpriteEngine();
    DD_ReleaseAll();
    plat::dd::headless::Reset();
    plat::debugcapture::Enable(false);
    for (MekaRosterRow& r : MekaRoster) r = MekaRosterRow{};
  }

  // Writes a file under the game folder ("A\B\x" becomes A/B/x).
  void Write(const std::string& rel, const std::vector<uint8_t>& data) { folder_.WriteGameFile(rel, data); }
  std::vector<uint8_t> Read(const std::string& rel) { return folder_.ReadGameFile(rel); }
  static void SetKind(int row, const char* stem, const char* name = "kind") {
    MekaRoster[row] = MekaRosterRow{};
    std::snprintf(MekaRoster[row].name, sizeof MekaRoster[row].name, "%s", name);
    std::snprintf(MekaRoster[row].stem, sizeof MekaRoster[row].stem, "%s", stem);
  }
  // Bitmap-table references of a sheet by key (0 when not loaded).
  static int Refs(const std::string& key) {
    for (const BitmapEntry& e : SPR_BitmapTable)
      if (e.refs && e.name == key) return e.refs;
    return 0;
  }
  // A small sheet ".grp" under Bmp\Meka.
  void Sheet(const std::string& name) {
    Write("Bmp\\Meka\\" + name + ".grp", fixtures::MakeSheet(4, 4, [](int, int) { return uint16_t{0x1234}; }));
  }
};

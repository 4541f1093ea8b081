// The replay menu: the save and load menu's pages and rows over the 100 kept
// replays. In save mode a row takes a copy of the current run's working
// replay; in load mode a row with a replay and a start stage chosen in the
// stage selector hand a playback to the continuous mode.
#pragma once
#include <cstdint>

#include "screens/savemenu/save_menu.h"

class ReplayRow : public SaveRow {
 public:
  void DrawRow(const ObjectParams* params) override;
};

// One arrow of the stage selector: kind 0 raises the stage, 1 lowers it.
class ReplayStageArrow : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;

  void StartHighlight();
  bool Contains(int32_t px, int32_t py) const;

  int32_t kind = 0;
  int32_t offset = 0, direction = 1;  // the bobbing, -8..8
  int32_t highlight = 0, level = 256;
};

// The panel that picks the stage a playback starts from (creation word 8:
// the replay's stored stage).
class ReplayStageSelector : public MenuWidget {
 public:
  static constexpr int32_t kWidth = 176, kHeight = 65;

  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  void DrawRow(const ObjectParams*) override {}

  // Moves the selected stage by one (or ten once held for 24 frames), wrapping.
  void Step(int32_t direction);

  ReplayStageArrow* arrows[2] = {};  // not owned: killed when the panel closes
  ReplayStageArrow* currentArrow = nullptr;
  int32_t left = 232, top = 276, right = 408, bottom = 341;
  int32_t panelTotal = 21;
  int32_t selected = 0;  // 0-based
  int32_t stageCount = 1;

 private:
  void DrawContent(ImageSurface* s, int32_t dx, int32_t dy, int32_t imageMode, int32_t level) const;
};

class ReplayMenu : public SaveMenu {
 public:
  void Init(const ObjectParams* params) override;

  ReplayStageSelector* selector = nullptr;

 protected:
  SaveRow* MakeRow() override;
  int32_t& PageMemory() override;
  int32_t& RowMemory() override;
  void ChooseRow(SaveRow* row) override;
  void Answer() override;

 private:
  bool KeepRun(int32_t slot);
};

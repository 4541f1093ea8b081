// The save and load menu: the 100 user slots as ten pages of ten rows, the
// page buttons and the close button, and the detail panel of the slot asked
// about. The page and the row last used are kept in the settings block.
#pragma once
#include <cstdint>

#include "screens/widgets/widgets.h"

class SaveRow : public MenuWidget {
 public:
  void DrawRow(const ObjectParams* params) override;
  int32_t Slot() const { return slot; }

  int32_t hasData = 0;
  int32_t slot = 0;
};

class SaveMenuFooter : public MenuWidget {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
};

class SaveDetailPanel : public MenuWidget {
 public:
  static constexpr int32_t kWidth = 529, kHeight = 161;

  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  void DrawRow(const ObjectParams*) override {}

  int32_t left = 64, top = 272, right = 593, bottom = 433;
  ScreenObject* trace = nullptr;  // not owned: killed when the panel has grown
  int32_t panelTotal = 21;

 private:
  void Paint(int32_t slot);
  void DrawCorners(ImageSurface* s, int32_t l, int32_t t, int32_t r, int32_t b, int32_t mode, int32_t level) const;
};

class SaveMenu : public ScreenObject {
 public:
  static constexpr int kRows = 10;
  static constexpr int kPageBack = 10, kClose = 11, kPageForward = 12, kChildren = 13;
  // States: building, rows arriving, choosing, question asked, waiting for a
  // rewritten row.
  enum : int32_t { kBuilding = 0, kArriving = 1, kChoosing = 2, kQuestion = 3, kRewriting = 4 };

  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;

  void CloseChildren();

  SaveDetailPanel* panel = nullptr;
  MenuWidget* children[kChildren] = {};
  MenuWidget* current = nullptr;
  ScreenObject* titleBar = nullptr;
  ScreenObject* footer = nullptr;
  int32_t mode = 0;  // 0 load, 1 save
  ScreenObject* failureBox = nullptr;  // the box of a save that failed, while ActiveBox

 protected:
  // What the replay menu changes: its rows, its page and row memory, what a
  // decided row and a confirmed question do.
  virtual SaveRow* MakeRow();
  virtual int32_t& PageMemory();
  virtual int32_t& RowMemory();
  virtual void ChooseRow(SaveRow* row);
  virtual void Answer();

  void Build();
  SaveRow* AddRow(int32_t r);
  void Choose();
  void TurnPage(int32_t by, int sound);
  void Close(int sound);
  void MoveTo(MenuWidget* child);
  void RebuildRow(int32_t r);
  void AddPanel(int32_t slot);
};

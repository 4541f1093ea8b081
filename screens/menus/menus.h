// The reusable controls of the adventure screens: the vertical scroll bar
// (the owner does the scrolling), the in-story multiple-choice question with
// its option plates, and the yes/no confirmation band with its two sliding
// buttons.
#pragma once
#include <cstdint>

#include "adventure/services.h"

class MenuWidget;

class ScrollBar : public ScreenObject {
 public:
  ~ScrollBar() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  bool HitTestAni(int32_t px, int32_t py) override { return HitTest(px, py) >= 0; }

  void SlideIn();
  void SlideOut();
  void SetPosition(int32_t p);
  // -1 outside the track, 0 above the thumb, 2 on it, 1 below it.
  int32_t HitTest(int32_t px, int32_t py) const;

  RECT bar{};
  RECT thumb{};
  int32_t startX = 0, startY = 0;
  int32_t endX = 0, endY = 0;
  int32_t total = 36;
  int32_t barWidth = 0, barHeight = 0;
  int32_t shownX = 0, shownY = 0;
  int32_t hiddenX = 0, hiddenY = 0;
  int32_t position = 0;
  int32_t page = 0;
  int32_t rows = 0;  // the count of rows in all
  int32_t userWord = 0;

 private:
  void SlideTo(int32_t tx, int32_t ty, int32_t step, int32_t newTotal, int32_t newState);
};

class SelectMenuItem : public ScreenObject {
 public:
  static constexpr size_t kTextSize = 256;
  static constexpr int32_t kHeight = 32;

  ~SelectMenuItem() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  void StartHighlight();
  void StopHighlight() { highlight = 0; }
  bool Contains(int32_t px, int32_t py) const;
  void Hide();
  void Show();

  ScreenObject* text = nullptr;  // not owned
  ImageSurface* plate = nullptr;
  char caption[kTextSize] = {};
  int32_t total = 36;
  int32_t highlight = 0;

 private:
  void ForgetText();
};

class SelectMenu : public ScreenObject {
 public:
  static constexpr int kOptions = 5;

  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void BeginClose() override;

  void HideItems();
  void ShowItems();

  SelectMenuItem* items[kOptions] = {};
  int32_t itemCount = 0;
  int32_t current = -1;

 private:
  void MoveTo(int32_t option);
  void StepTo(int32_t option);
  void Answer();
};

class ConfirmDialog : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  ScreenObject* text = nullptr;
  ScreenObject* traces[2] = {};
  MenuWidget* buttons[2] = {};
  int32_t current = -1;  // 0 first button, 1 second, -1 none
  int32_t total = 36;
};

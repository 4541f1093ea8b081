// The back log: the scene's messages as a scrolling column of framed lines
// over a green-tinted copy of the screen, newest at the bottom, with a close
// button and, when the lines do not fit, a scroll bar. Choosing a line plays
// its voice again.
#pragma once
#include <cstdint>

#include "screens/widgets/widgets.h"

class BackLogLine : public MenuWidget {
 public:
  ~BackLogLine() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  bool HitTestAni(int32_t px, int32_t py) override;
  bool HitTestRect(int32_t px, int32_t py) override { return HitTestAni(px, py); }
  void SetPos(int32_t nx, int32_t ny) override;

  // Slides from where it is to (nx, ny) in 8 eased steps.
  void MoveTo(int32_t nx, int32_t ny);
  // Moves the line (and where it slides to) by dy, as scrolling does.
  void Scroll(int32_t dy);

  ImageSurface* background = nullptr;  // the back log's, not owned
  ImageSurface* face = nullptr;
  SpriteCell* faceCell = nullptr;
  MessageText* text = nullptr;  // owned through the object manager
  int32_t lineWidth = 640;
  int32_t lineHeight = 0;
  int32_t voice = 0;
  int32_t placeholder = 0;
  int32_t phase = 0;
  int32_t baseY = 0;

 private:
  void DrawParts(ImageSurface* s, int32_t top, int32_t bottom, int32_t level, bool closing);
};

class BackLog : public ScreenObject {
 public:
  static constexpr int kLineSlots = 256;
  static constexpr int kCloseSlot = 256;
  static constexpr int32_t kViewTop = 40, kViewBottom = 472, kView = 432;
  // States: building, interactive, dragging the thumb, closing, waiting for
  // the close button.
  enum : int32_t { kBuilding = 0, kInteractive = 1, kDragging = 2, kClosing = 3, kArriving = 4 };

  ~BackLog() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void BeginClose() override;

  BackLogLine* Line(int i) const { return i >= 0 && i < lineCount ? static_cast<BackLogLine*>(slots[i]) : nullptr; }

  MenuWidget* slots[kLineSlots + 1] = {};
  MenuWidget* selection = nullptr;
  ScreenObject* scrollBar = nullptr;
  ScreenObject* titleBar = nullptr;
  int32_t totalHeight = 0;
  int32_t lineCount = 0;
  int32_t dragStartY = 0, dragStartPosition = 0;

 private:
  void Build();
  void Interact();
  void Select(MenuWidget* next);
  void Activate();
  // Sets the scroll bar's position and moves the lines by what it changed.
  void ScrollTo(int32_t position);
};

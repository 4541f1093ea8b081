// The widget kit of the adventure menus: the sliding, fading and blinking
// menu widget that derived rows and buttons build on, the help chip with its
// traced leader line, and the caption strip of a menu screen. (The traced
// line itself is in polyline_trace.h.)
#pragma once
#include <cstdint>

#include "adventure/services.h"

class MenuWidget : public ScreenObject {
 public:
  ~MenuWidget() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  bool HitTestAni(int32_t px, int32_t py) override { return HitTestRect(px, py); }
  bool HitTestRect(int32_t px, int32_t py) override;

  // Paints a derived class's content onto the image; the base does nothing.
  virtual void DrawRow(const ObjectParams* params);
  virtual void StartBlink();
  virtual void StopBlink();
  virtual int32_t GetHomeX() const { return homeX; }
  virtual int32_t GetHomeY() const { return homeY; }
  virtual int32_t GetUserWord1() const { return userWord1; }
  virtual int32_t GetUserWord2() const { return userWord2; }
  // Keeps the widget on row ny through its slides.
  void MoveToY(int32_t ny);

  int32_t derivedWord = 0;  // left to derived classes
  ImageSurface* silhouette = nullptr;
  int32_t homeX = 0, homeY = 0;
  int32_t targetX = 0, targetY = 0;
  int32_t exitX = 0, exitY = 0;
  int32_t total = 36;
  int32_t blink = 0, blinkCounter = 0, blinkStep = 0, blinkSum = 0;
  int32_t userWord1 = 0, userWord2 = 0;
};

class HelpChip : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  void Kill() override;

  ScreenObject* trace = nullptr;  // not owned: killed with the chip
  ScreenObject* text = nullptr;   // likewise
  int32_t textWidth = 0, textHeight = 0;
  int32_t total = 36;
};

class MenuTitleBar : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  int32_t total = 36;
};

// The torn picture of the presentations: each 1-pixel row r of the picture is
// drawn additively at 256 - level, shifted sideways by |r - h/2| x d / (h/2)
// where d = rand() mod level - level/2 is drawn anew for every row while the
// level is above 0 (0 at level 0). The rows tear most at the top and bottom
// and lie straight at level 0. A picture under two rows is drawn untorn.
void DrawTornRows(ImageSurface* picture, ImageSurface* dst, int32_t x, int32_t y, int32_t level);
// The same tearing of a source rectangle of a sheet (an animation frame), its
// top-left row at (x, y), each row drawn in the mode at the given alpha.
void DrawTornRows(ImageSurface* sheet, const RECT& source, ImageSurface* dst, int32_t x, int32_t y, int32_t mode,
                  int32_t level, int32_t alpha);

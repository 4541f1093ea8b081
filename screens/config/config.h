// The options screen: one long scrolling list of setting lines (volumes,
// difficulty, display and message options, keys and joystick buttons), every
// choice written at once into the settings block. Its rows and items slide in
// and out horizontally and follow the list when it scrolls.
#pragma once
#include <cstdint>

#include "adventure/services.h"
#include "screens/widgets/widgets.h"

class ScrollBar;

// Clips the render target to the list area while it lives.
struct ConfigListClip {
  ConfigListClip();
  ~ConfigListClip();
};

// A line's label (style 0, a bar as wide as the label width; style 1, a
// volume label) or a section heading (heading picture in word 12).
class ConfigLabelRow : public MenuWidget {
 public:
  void DrawRow(const ObjectParams* params) override;
  void Draw() override;
};

// A volume slider: value 0..maximum, the fill cut to the value.
class ConfigItemD : public MenuWidget {
 public:
  ~ConfigItemD() override;
  void Term() override;
  void DrawRow(const ObjectParams* params) override;
  void Draw() override;
  bool HitTestAni(int32_t px, int32_t py) override;
  // The value under the mouse: nearest step, clamped; kept when there is no
  // fill picture to measure.
  void SetFromMouse(int32_t mx, int32_t my);

  int32_t value = 0, maximum = 128;
  int32_t fillWidth = 0;
  ImageSurface* fill = nullptr;
};

// A choice button with a label (also the key and button fields).
class ConfigItemC : public MenuWidget {
 public:
  void DrawRow(const ObjectParams* params) override;
  void Draw() override;
  bool HitTestAni(int32_t px, int32_t py) override;
  void SetText(const char* text);

  int32_t selected = 0;
  int32_t width = 100;
};

class ConfigScreen : public ScreenObject {
 public:
  static constexpr int kRows = 90;
  static constexpr int kItems = 137;
  static constexpr int kClose = 136;

  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override {}
  void BeginClose() override;

  ScreenObject* rows[kRows] = {};
  MenuWidget* items[kItems] = {};
  MenuWidget* current = nullptr;
  ScrollBar* scrollBar = nullptr;
  ScreenObject* titleBar = nullptr;
  uint8_t keyFlags[256] = {};
  uint32_t buttonWord = 0;
  int32_t contentHeight = 0;
  int32_t anchorY = 0, anchorPosition = 0;
  int32_t scroll = 0;

  int32_t CurrentId() const;
  void MoveCursor(MenuWidget* to);
  void ScrollTo(int32_t position);

 private:
  void Build();
  void Decide(bool fromMouse);
  void Step(int32_t direction);
  void UpDown(bool up);
  void LeftRight(bool left);
  void ChooseButton(int32_t id);
  void ApplyVolume(int32_t id, int32_t v);
  bool ItemHit(int32_t id, int32_t mx, int32_t my);
};

// Buffer volumes (hundredths of a decibel) of the volume settings 0..128.
int32_t ConfigMusicVolume(int32_t v);
int32_t ConfigVoiceVolume(int32_t v);
// Copies the name of a key code (at most 24 bytes with the terminator) into
// out: 1, or 0 with an empty name when the key has none.
int AdvKeyCodeName(uint32_t code, char* out);

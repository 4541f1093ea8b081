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

// A section heading: the heading bar and heading picture k (word 12) below it.
class ConfigRowA : public MenuWidget {
 public:
  void DrawRow(const ObjectParams* params) override;
  void Draw() override;

  int32_t picture = 0;
};

// A line's label (style 0, a bar as wide as the label width in word 13; style
// 1, a volume label) or a colour swatch (style 2: word 13 the colour's piece,
// word 14 the colour as a display pixel).
class ConfigLabelRow : public MenuWidget {
 public:
  void DrawRow(const ObjectParams* params) override;
  void Draw() override;
  // Repaints a swatch in a new colour.
  void SetColour(uint16_t pixel);

  int32_t style = 0;
  int32_t piece = 0;
};

// One collected-item line: item record `id - 40`, its name and description
// once collected (word 12), its hint while only hinted (word 13).
class ConfigHintRow : public MenuWidget {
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

// A colour channel slider (word 12: 0 red, 1 green, 2 blue; word 13 the
// value, 0..240); its track lies on its line at 152 pixels per channel.
class ConfigItemB : public MenuWidget {
 public:
  static constexpr int32_t kMaximum = 240;
  ~ConfigItemB() override;
  void Term() override;
  void DrawRow(const ObjectParams* params) override;
  void Draw() override;
  bool HitTestAni(int32_t px, int32_t py) override;
  void SetFromMouse(int32_t mx, int32_t my);
  int32_t TrackX() const { return x + 152 * channel + 142; }

  int32_t channel = 0, value = 0;
  int32_t fillWidth = 0;
  ImageSurface* fill = nullptr;
};

// The on/off toggle of a collected item (word 12: on).
class ConfigItemA : public MenuWidget {
 public:
  ~ConfigItemA() override;
  void Term() override;
  void DrawRow(const ObjectParams* params) override;
  void Draw() override;

  int32_t selected = 0;
  ImageSurface* mark = nullptr;
};

// A choice button with a label (also the key and button fields, the voice
// switches and the colour reset).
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
  static constexpr int kReset = 68;
  static constexpr int kFirstToggle = 86;   // item of collected-item record 0
  static constexpr int kFirstItemRow = 40;  // row of collected-item record 0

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
  ScreenObject* helpChip = nullptr;
  ConfigLabelRow* swatches[7] = {};
  uint8_t keyFlags[256] = {};
  uint32_t buttonWord = 0;
  int32_t contentHeight = 0;
  int32_t anchorY = 0, anchorPosition = 0;
  int32_t scroll = 0;

  int32_t CurrentId() const;
  void MoveCursor(MenuWidget* to);
  void ScrollTo(int32_t position);
  void ShowHelp();
  void HideHelp();

 private:
  void Build();
  void Decide(bool fromMouse);
  void Step(int32_t direction);
  void UpDown(bool up);
  void LeftRight(bool left);
  void ChooseButton(int32_t id);
  void ApplyVolume(int32_t id, int32_t v);
  void ApplyColour(int32_t slider);
  void ResetColours();
  void Toggle(int32_t id);
  bool ItemHit(int32_t id, int32_t mx, int32_t my);
};

// Buffer volumes (hundredths of a decibel) of the volume settings 0..128.
int32_t ConfigMusicVolume(int32_t v);
int32_t ConfigVoiceVolume(int32_t v);
// Copies the name of a key code (at most 24 bytes with the terminator) into
// out: 1, or 0 with an empty name when the key has none.
int AdvKeyCodeName(uint32_t code, char* out);

// The two small popups that show short system texts over the scene, both on
// a dark green picture with a 16-pixel grid:
// - NoticeWindow: a framed box in the lower part of the screen (an item
//   obtained, a weapon developed, item descriptions), opened by a diagonal
//   trace, optionally with the chosen companion's small face sliding in at
//   the lower left (MiniFacePicture);
// - AnimatedBox: a one-line box in the middle of the screen that grows from
//   its centre and settles from a glitch.
#pragma once
#include <cstdint>
#include <memory>

#include "adventure/objects/screen_object.h"

class MessageText;

// States of both popups (the notice also waits for its trace first).
enum NoticeState : int32_t {
  kNoticeTracing = 0,
  kNoticeOpening = 1,
  kNoticeRevealing = 2,
  kNoticeShown = 3,
  kNoticeClosing = 4,
};

// A surface without colour key of that size, dark green with one-pixel lines
// of a lighter green on every 16th column and row; null (reported) when no
// bitmap can be had.
ImageSurface* NewGridPicture(int32_t width, int32_t height);

// The six small-face pictures by companion (the settings' ExclusiveItem - 1);
// game content, set by whoever knows the game's data. At most 31 bytes each.
constexpr int kMiniFaceCount = 6;
extern char MiniFaceNames[kMiniFaceCount][32];

// Values run in `progress`, their steps in `count`.
class NoticeWindow : public ScreenObject {
 public:
  // Bytes of the text copy with its terminator.
  static constexpr size_t kTextSize = 1024;
  static constexpr int32_t kOpenTotal = 21;

  ~NoticeWindow() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  // Replaces the text of the open notice; short texts are centred.
  void SetText(const char* text);

  const char* Text() const { return textCopy; }
  MessageText* TextObject() const { return text; }
  ScreenObject* Face() const { return face; }
  ScreenObject* Trace() const { return trace; }

  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t total = kOpenTotal;

 private:
  // A new text object at (textX, y as its line count asks).
  void MakeText(int32_t textX);
  void DrawPieces(int32_t l, int32_t t, int32_t r, int32_t b, int32_t level) const;

  ScreenObject* trace = nullptr;  // until the box has grown
  MessageText* text = nullptr;    // forgotten on closing
  ScreenObject* face = nullptr;   // forgotten on closing
  char textCopy[kTextSize] = {};
};

class MiniFacePicture : public ScreenObject {
 public:
  static constexpr int32_t kSlideTotal = 36;
  static constexpr int32_t kSlideWidth = 208;

  ~MiniFacePicture() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  int32_t total = kSlideTotal;
};

class AnimatedBox : public ScreenObject {
 public:
  static constexpr int32_t kTop = 224;
  static constexpr int32_t kHeight = 33;
  static constexpr int32_t kOpenTotal = 21;

  ~AnimatedBox() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  ImageSurface* Work() const { return work.get(); }

  std::unique_ptr<ImageSurface> work;
  int32_t left = 0, top = kTop, right = 0, bottom = kTop + kHeight;
  int32_t boxWidth = 0;
  int32_t total = kOpenTotal;
  int32_t boxHeight = kHeight;
};

// Objects of the popup classes, not yet added (the host's factory).
ScreenObject* NewNoticeWindow();
ScreenObject* NewAnimatedBox();

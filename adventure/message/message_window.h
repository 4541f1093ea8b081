// Message windows: the zooming box a message shows on (framed, background
// only, or invisible), with its name plate, ruled lines under the text lines,
// the speaker's face icon and the traced edges; and the showing of a message
// in it, the click that advances it and the skip that finishes it.
#pragma once
#include <cstdint>

#include "adventure/host/screen_factory.h"
#include "adventure/objects/screen_object.h"

class PtrList;
class MessageText;
class SpriteCell;
class Glyph;

enum MessageWindowState : int32_t {
  kWindowOpening = 0,
  kWindowOpen = 1,
  kWindowClosing = 2,
  kWindowHiding = 4,
  kWindowHidden = 5,
  kWindowReappearing = 6,
};

class MessageWindow : public ScreenObject, public HostMessageWindow {
 public:
  static constexpr int32_t kFullValue = 36;
  // The corners a window can use: up to one 640 x 480 picture beyond each
  // edge (a window may open off the screen and slide in). Init holds its
  // corners there, whoever makes it.
  static constexpr int32_t kCornerMinX = -640, kCornerMaxX = 1280, kCornerMinY = -480, kCornerMaxY = 960;

  ~MessageWindow() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  void Kill() override;

  virtual void Reappear() override;
  virtual void Hide();
  virtual void LoadFrame(const ObjectParams* params);
  virtual void OnTerm() {}
  virtual void SlideStep();
  virtual void DrawExtra() {}
  virtual void OnOpened();
  virtual void CloseChildren();
  virtual void ReleaseFrame();
  virtual void RestoreChildren();
  virtual void HideChildren();

  // Host operations.
  void ShowMessage(int32_t speaker, const char* text, int32_t hideFirst) override;
  int32_t Advance() override;
  void FinishAndContinue() override;
  int32_t WindowState() const override { return windowState; }

  void UpdateNamePlate(int32_t speaker);
  void RemoveNamePlate();
  void CloseRuledLines();
  void AddRuledLines();

  int32_t Type() const { return type; }
  MessageText* NamePlate() const { return namePlate; }
  PtrList* Children() const { return children; }
  ScreenObject* Trace(int i) const { return traces[i]; }

  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t value = 0;
  int32_t step = 0;
  int32_t windowState = kWindowOpening;
  int32_t fullValue = kFullValue;
  int32_t boxWidth = 0, boxHeight = 0;
  int32_t type = 0;
  ScreenObject* traces[2] = {nullptr, nullptr};
  MessageText* namePlate = nullptr;
  PtrList* children = nullptr;
  int32_t slideStartX = 0, slideStartY = 0, slideTargetX = 0, slideTargetY = 0, slideTotal = 0;
  int32_t ruledLineMark = 0;

 private:
  void StartSlide(int32_t tx, int32_t ty);
  bool InSlot() const;
  void KillTraces();
};

// The type of message window id, or -1 when there is none.
int32_t MessageWindowType(int32_t id);
// Its text rectangle's top-left (0, 0 when there is none).
void MessageWindowTopLeft(int32_t id, int32_t& left, int32_t& top);

// A ruled line under one text line: rises into place once its glyph starts.
class TextUnderline : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  void Restore();
  void Hide();

  const Glyph* glyph = nullptr;  // not owned
  int32_t total = 36;
  uint16_t colour = 0;
};

// The speaker's 48 x 48 face picture.
class MessageIcon : public ScreenObject {
 public:
  ~MessageIcon() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  void Reappear() { state = 0; }
  void Hide(int32_t animate) { state = animate != 0 ? 3 : 4; }

  SpriteCell* cell = nullptr;
  int32_t placeholder = 0;
  int32_t windowId = 0;
  char pictureName[32] = {};
};

// Objects of the message classes, not yet added (the host's factory).
ScreenObject* NewMessageWindow();

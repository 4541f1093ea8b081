// The menu bar of the story: a column of up to 16 buttons of "GameMenu.ani"
// waiting off the right edge, peeking in when the pointer touches the edge
// and flying out fully on the menu key, with a status column at the left
// (chapter, play time, difficulty, records). Its buttons hide the windows,
// open the system screens, ask questions or hand over to the adventure state
// machine.
#pragma once
#include <cstdint>

#include "adventure/services.h"

class MenuBarButton : public ScreenObject {
 public:
  // States: idle off the screen, sliding, resting, closing.
  enum : int32_t { kIdle = 0, kSliding = 1, kResting = 2, kClosing = 3 };

  ~MenuBarButton() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  // Slides from where it is to (tx, ty) in n eased steps.
  void SlideTo(int32_t tx, int32_t ty, int32_t n);
  void StartHighlight();
  void StopHighlight();
  // Inside the button plate (frame 0 of sequence 0).
  bool Contains(int32_t px, int32_t py) const;
  // The button kind 0..19 (kept in the base id field).
  int32_t Kind() const { return id; }

  ScreenObject* helpChip = nullptr;  // not owned: killed on every slide and with the button
  int32_t startX = 0, startY = 0;
  int32_t endX = 0, endY = 0;
  int32_t total = 36;
  int32_t level = 0;  // highlight level 0..256
  int32_t index = 0;  // in the bar's list
  int32_t highlight = 0;
  int32_t enabled = 1;

 private:
  void TestEnabled();
  void KillHelpChip();
};

class MenuStatusLine : public ScreenObject {
 public:
  // States: delay, opening, shown, closing.
  ~MenuStatusLine() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  // The line's picture: 0 the chapter, 1 the play clock, 2 the difficulty, 3
  // the best combo, 4 the best damage.
  void Render();

  int32_t total = 36;
};

class MenuBar : public ScreenObject {
 public:
  static constexpr int kMaxButtons = 16;
  static constexpr int kStatusItems = 5;
  // States of the bar.
  enum : int32_t {
    kHidden = 0,
    kPeek = 1,
    kOpening = 2,
    kOpen = 3,
    kWindowsHidden = 4,
    kSaveMenuOpen = 5,
    kQuestion = 6,
    kBackLogOpen = 7,
    kFlowChartOpen = 8,
    kOptionsOpen = 9,
    kEquipment = 10,
    kRankingOpen = 11,
    kReplayMenuOpen = 13,
    kHandedOver = 100,
  };

  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;

  void SetKind(int32_t kind);
  void OpenMenu();
  void RunAction();

  MenuBarButton* buttons[kMaxButtons] = {};
  MenuBarButton* current = nullptr;
  int32_t fullMenu = 0;
  int32_t lastAction = -1;
  MenuStatusLine* status[kStatusItems] = {};
  int32_t barKind = -1;
  int32_t buttonCount = 0;

 private:
  void UpdateHidden();
  void UpdatePeek();
  void MenuInput();
  void UpdateWindowsHidden();
  void UpdateQuestion();
  void UpdateEquipment();
  void ReturnFromScreen();
  void SlideButtonsAway();
  void SlideAllTo(int32_t tx, int32_t n);
  void OpenStatusColumn();
  void CloseStatusColumn();
  void MakeCurrent(MenuBarButton* button);
  // Adds a screen the bar opens; false (reported) when it is not built.
  bool OpenScreen(ScreenObject* screen, const char* name, const ObjectParams* params);
};

// The button kinds of a bar kind, top to bottom, and the first button's y
// (each next one 32 lower); bar kind 0 reads item 20 of ItemGot. 0 buttons for
// a kind outside 0..5.
int MenuBarList(int32_t barKind, int32_t (&kinds)[MenuBar::kMaxButtons], int32_t& firstY);

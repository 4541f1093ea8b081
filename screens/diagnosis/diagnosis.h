// The diagnosis: a guide zooms in, ten statements about the player appear
// one by one with a spoken line and stand as a list; a click turns the list
// into a table of figures and a rating; a second click logs out, and when
// the logout is over the script runs again.
#pragma once
#include <cstdint>
#include <set>
#include <string>

#include "adventure/services.h"

class SoundBuffer;

// What the statements and the table show. Nothing gathers it yet: the global
// stays zeroed (every statement's first variant, figures 0, no name, the
// lowest rating).
struct DiagnosisStatsBlock {
  uint32_t counters[7];
  uint32_t figures[8];  // F1..F8
  uint32_t figure0;
  uint32_t figure10;
  char name[260];  // Shift-JIS
  uint8_t rating;  // 0..5
};
extern const DiagnosisStatsBlock DiagnosisStats;

namespace diagnosis {

constexpr int32_t kStatements = 10;
constexpr int32_t kLines = 11;
// The statement rows' frames: 0, 1, the seven counters' variants (held below
// their counts 7, 7, 11, 9, 7, 9, 16) from the bases 2, 9, 16, 27, 36, 43,
// 52, and 68.
void StatementFrames(const DiagnosisStatsBlock& stats, int32_t (&frames)[kStatements]);
// The rating frame: 5 for the rating 0 down to 0 for 5 (held to 0..5).
int32_t RatingFrame(const DiagnosisStatsBlock& stats);
// The name, cut to 259 bytes (at a character boundary).
std::string NameText(const DiagnosisStatsBlock& stats);
// True the first time a file is found missing since the last Forget (each
// diagnosis reports a missing file once, not once for every panel).
bool FirstMiss(const char* name);
void ForgetMisses();
// The guide's animation (game content), "" by default: no guide is shown.
const std::string& GuideAnimation();

}  // namespace diagnosis

// The panels: layer 9; settle runs the progress 36 down to 0 (steps 8..1).
class DiagnosisPanel : public ScreenObject {
 public:
  void Term() override;
  // Progress -= step, step -= 1 while settling; true once settled.
  bool Settle();
  int32_t Fraction256() const { return progress * 256 / 36; }  // f x 256

  SoundBuffer* sound = nullptr;  // its own reference
  int32_t step = 8;
  int32_t level = 256;
  int32_t number = 0;  // word 1: frame or line
  int32_t value = 0;   // word 8

 protected:
  void TakeSound(const char* name);
  void PlaySound();
  void BeginSettle() { progress = 36, step = 8; }
};

// Word 1 nothing; the guide animation by name.
class DiagnosisGuide : public DiagnosisPanel {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  int32_t homeY = 0;
};

// The big statement: word 1 its frame, 8 the statement (voice parity).
class DiagnosisPanelA : public DiagnosisPanel {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
};

// A statement row: word 1 its frame, 3 its y, 8 the statement.
class DiagnosisPanelB : public DiagnosisPanel {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  int32_t rise = 0;  // pixels below its y
};

// A result label: word 1 the line, 3 y.
class DiagnosisPanelC : public DiagnosisPanel {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
};

// A result value: word 1 the line, 3 y, 8 the figure, text 17 the name (line 9).
class DiagnosisPanelD : public DiagnosisPanel {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  ImageSurface* picture = nullptr;  // owned: the value drawn once
  int32_t digits = 0;
};

// The footer.
class DiagnosisPanelE : public DiagnosisPanel {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
};

// The rating: word 1 its frame.
class DiagnosisPanelF : public DiagnosisPanel {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
};

// A header: word 1 the kind (0 goes up, 1 down).
class DiagnosisPanelG : public DiagnosisPanel {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
};

// Made by host command 8 (no creation record; in tests pointer 22 may name
// other statistics than DiagnosisStats).
class DiagnosisScreen : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override {}
  void Update() override;
  void Draw() override {}
  void BeginClose() override {}

  const DiagnosisStatsBlock* stats = &DiagnosisStats;
  int32_t counter = 0;
  int32_t index = 0;
  int32_t frames[diagnosis::kStatements] = {};
  ScreenObject* statement = nullptr;  // not owned, none of these
  ScreenObject* rows[diagnosis::kStatements] = {};
  ScreenObject* labels[diagnosis::kLines] = {};
  ScreenObject* values[diagnosis::kLines] = {};
  ScreenObject* footer = nullptr;
  ScreenObject* rating = nullptr;
  ScreenObject* headers[2] = {};
  ScreenObject* guide = nullptr;

 private:
  void MakeLine(int32_t line, int32_t top);
};

// The ranking screen: the ten best results of the continuous battle mode
// slide in row by row; a new result is animated into its place (or shown on
// the line below when it beats none) and the table is written back on close.
// Registered in ActiveRanking from Init to Term.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "adventure/services.h"
#include "screens/ranking/ranking_table.h"
#include "screens/widgets/widgets.h"

class SoundBuffer;
class RankingScreen;

// The title strip: the menu title bar over "Ranking.ani".
class RankingBoard : public MenuTitleBar {
 public:
  void Init(const ObjectParams* params) override;
};

// Creation record: word 3 y, word 9 the starting state, pointer 22 the record.
class RankingRow : public MenuWidget {
 public:
  static constexpr int32_t kLine = 44;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  void StartMoveDown() { Start(3, 0); }
  void StartMoveUp() { Start(6, 0); }
  void StartHop() { Start(7, -4); }
  void StartDrop() { Start(7, 4); }

  RankingScreen* parent = nullptr;  // not owned
  SoundBuffer* sound = nullptr;
  ScreenObject* trace = nullptr;  // not owned: killed on close
  std::unique_ptr<ImageSurface> digits;  // none for an empty row
  std::string date;
  int32_t step = 8;
  int32_t base = 0, speed = 0;

 private:
  void Start(int32_t motion, int32_t startSpeed);
  void Arrive(int32_t traceSpeed, int32_t red, int32_t green);
};

// Creation record word 8: the new score, 0 to only look.
class RankingScreen : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void BeginClose() override;

  ScreenObject* board = nullptr;  // not owned
  RankingRow* rows[ranking::kRows + 1] = {};  // the table rows and the new entry
  int32_t place = ranking::kRows;
  ranking::Table records;
  ranking::Record entry;
  bool keepFile = false;  // the file was there but bad: never written over
  int32_t counter = 0;
  int32_t created = 0;

 private:
  void Enter(int32_t next) { state = next, counter = 0; }
};

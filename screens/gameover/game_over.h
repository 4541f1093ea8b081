// The game-over caption over the scene while the menu bar offers its
// game-over buttons: eight letter parts of "GameOver.ani" that fly in pairs
// from the outside in, and the caption's rule that parts above and below
// them, both settling from a glitch. The bar adds it in place of its status
// column and closes it (BeginClose) as it carries out any button.
#pragma once
#include <cstdint>
#include <memory>

#include "adventure/services.h"

// One letter part. Creation record word 1: its index 0..7, the tick of
// sequence 0 it shows.
class GameOverPart : public ScreenObject {
 public:
  // Where part i stands, symmetric about the caption's x 320.
  static int32_t PartX(int32_t i) { return 72 * i + 68 + (i < 4 ? -8 : 8); }

  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  int32_t index = 0;
  int32_t total = 36;
  int32_t step = 0;
  int32_t level = 0;
  std::unique_ptr<ImageSurface> work;  // the part's glitch copy
};

// The caption at (320, 200); ActiveGameOver from Init until BeginClose.
// States: 0 assembling (a pair of parts a frame), 1 opening, 2 dimming, 3
// shown, 4 closing.
class GameOverScreen : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  GameOverPart* parts[8] = {};  // not owned; forgotten once closing
  int32_t pairs = 0;
  int32_t total = 36;
  int32_t step = 0;
  int32_t level = 0;
  std::unique_ptr<ImageSurface> work;  // the caption's glitch copy
};

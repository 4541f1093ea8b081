// Transitions that reveal or remove the captured screen piece by piece on a
// honeycomb: 825 small hexagons brightening or darkening from left to right,
// or 81 large hexagonal blocks that glitch in, or flash and vanish, after a
// random delay. Each is a parent on the modal layer with its cells beside it;
// the parent ends when every cell is done and takes its cells with it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "adventure/scene/transitions.h"

class SoundBuffer;
class SpriteCell;
class CellTransitionCell;
class BlockFlipCell;

// Record: word 8 kind (0 in from black, 1 out to black).
class CellTransition : public ScreenTransition {
 public:
  static constexpr int32_t kColumns = 33;
  static constexpr int32_t kRows = 25;

  ~CellTransition() override;
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Kill() override;
  void Term() override;

  // A cell going before its parent leaves the parent's list.
  void Forget(const CellTransitionCell* cell);
  // The picture the cells compose the screen in.
  ImageSurface* Composition() const { return composition_.get(); }

  int32_t kind = 0;
  std::array<CellTransitionCell*, kColumns * kRows> cells{};

 private:
  void DetachCells();
  std::unique_ptr<ImageSurface> composition_;
};

// One hexagon of 20 rows copied from the source to the destination picture,
// scaled in brightness. Record: words 2, 3 position; word 8 kind; word 9
// start delay in frames; pointer 22 the source, 23 the destination, 24 the
// parent. States: 0 waiting, 1 running, 3 done.
class CellTransitionCell : public ScreenObject {
 public:
  static constexpr int32_t kDone = 3;

  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Term() override;

  // The columns [left, right] of row k (0..19) of a cell at x.
  static void RowSpan(int32_t x, int32_t k, int32_t& left, int32_t& right);

  int32_t kind = 0;
  int32_t delay = 0;
  CellTransition* owner = nullptr;

 private:
  // The hexagon at brightness b / 32 (b 0..32, 32 a plain copy).
  void Copy(int32_t b);
  ImageSurface* source_ = nullptr;
  ImageSurface* destination_ = nullptr;
};

// Record: word 8 kind (0 in, 1 out).
class BlockFlipTransition : public ScreenTransition {
 public:
  static constexpr int32_t kColumns = 9;
  static constexpr int32_t kRows = 9;

  ~BlockFlipTransition() override;
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Kill() override;
  void Term() override;

  void Forget(const BlockFlipCell* block);

  int32_t kind = 0;
  std::array<BlockFlipCell*, kColumns * kRows> blocks{};

 private:
  void DetachBlocks();
};

// One 80 x 80 hexagonal block of the screen, taken slightly brightened when
// it is made. Record: words 2, 3 its corner; word 8 kind; word 9 start delay;
// pointer 24 the parent. x, y is its centre. States: 0 waiting, 1 running,
// 2 done.
class BlockFlipCell : public ScreenObject {
 public:
  static constexpr int32_t kSize = 80;
  static constexpr int32_t kDone = 2;

  ~BlockFlipCell() override;
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Term() override;

  // The columns [left, right) of row k (0..79) of a block, from its corner.
  static void RowSpan(int32_t k, int32_t& left, int32_t& right);

  int32_t kind = 0;
  int32_t delay = 0;
  BlockFlipTransition* owner = nullptr;

 private:
  std::unique_ptr<ImageSurface> picture_;
  std::unique_ptr<SpriteCell> cell_;
  SoundBuffer* sound_ = nullptr;
};

/*
 * Runs two full-screen transitions, each as a parent object that creates its cells in Init and
 * polls them in Update until none is still at work. The small cells write into a composition
 * picture that their parent copies to the screen, while the large blocks carry their own cut of
 * the screen and draw straight to the render target. A finished parent stores the fill state and
 * resumes the scene. Parent and cells hold raw pointers to each other, so whichever is terminated
 * first has to clear the other's link.
 */
#include "adventure/scene/cell_transitions.h"

#include <algorithm>
#include <cstdint>

#include "adventure/adv_debug.h"
#include "adventure/media/ani_file.h"
#include "adventure/media/sound_buffer.h"
#include "adventure/media/sound_cache.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/state/game_state.h"
#include "engine/services.h"
#include "platform/random.h"

namespace {

constexpr int32_t kFull = 256;
constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;
constexpr int32_t kCellRows = 20;
constexpr int32_t kCellStep = 16;   // cell progress a frame
constexpr int32_t kBlockStep = 32;  // block progress a frame
constexpr const char* kBlockSound = "Fade01.wav";

int32_t CheckedKind(const ObjectParams* params, const char* what) {
  const int32_t kind = params != nullptr ? (*params)[8] : 0;
  if (kind == 0 || kind == 1) return kind;
  AdvDebugReport("%s kind %d is neither 0 (in) nor 1 (out); it runs as 0", what, kind);
  return 0;
}

// The fill state outlives the transition: BlockFlipTransition::Draw paints no black while it is
// set, and CharacterPicture::Init can skip its fade-in while it is 1.
void SetFill(int32_t filled) {
  if (g_GameState == nullptr) return;
  g_GameState->screenFilled = filled;
  g_GameState->fillColour = 0;
}

// Every channel of a display-format pixel times b / 32.
uint16_t Scale(uint16_t pixel, uint32_t b) {
  const PixelFormat& f = g_PixelFormat;
  const uint32_t p = pixel;
  // Masked again after the shift, because the fraction bits left below the channel would spill
  // into its neighbour. With b = 16 a channel value of 31 becomes 15.
  const uint32_t r = ((p & f.redMask) * b >> 5) & f.redMask;
  const uint32_t g = ((p & f.greenMask) * b >> 5) & f.greenMask;
  const uint32_t bl = ((p & f.blueMask) * b >> 5) & f.blueMask;
  return static_cast<uint16_t>(r | g | bl);
}

}  // namespace

// ---------------------------------------------------------------------------
// Cell transition
// ---------------------------------------------------------------------------

CellTransition::~CellTransition() { DetachCells(); }

void CellTransition::Init(const ObjectParams* params) {
  kind = CheckedKind(params, "Cell transition");
  Enter();
  captured_ = CaptureScreen();
  image = captured_.get();
  // Going out, the composition starts as the full picture and the cells darken it; coming in, it
  // starts black. The cells read the untouched capture in both cases, so brightness steps do not
  // build on each other.
  if (kind == 1) {
    composition_ = CaptureScreen();
  } else {
    composition_ = std::make_unique<ImageSurface>(kScreenW, kScreenH, 0);
    composition_->Clear();
  }
  for (int32_t n = 0; n < kColumns; ++n) {
    for (int32_t r = 0; r < kRows; ++r) {
      ObjectParams p;
      // Columns step 20 pixels and even ones sit 10 higher, half a cell, so that the hexagons
      // interlock.
      p[2] = -10 + 20 * n;
      p[3] = n % 2 != 0 ? 20 * r : 20 * r - 10;
      p[8] = kind;
      // The wave moves right by one column a frame, with odd rows two frames behind. The last
      // cells, n = 32 with r odd, wait 34 frames, start on their 35th update and reach full
      // progress 16 updates later.
      p[9] = n + 2 * (r % 2);
      p.SetPointer(22, captured_.get());
      p.SetPointer(23, composition_.get());
      p.SetPointer(24, this);
      auto* cell = new CellTransitionCell;
      cells[static_cast<size_t>(n * kRows + r)] = cell;
      AdvAddObject(cell, &p);
    }
  }
}

// A cell that is gone, killed or done no longer holds up the parent. A running cell becomes done
// in its Draw, so it must be drawn once at full progress before the transition can end.
void CellTransition::Update() {
  if (dead != 0) return;
  for (const CellTransitionCell* cell : cells) {
    if (cell != nullptr && cell->dead == 0 && cell->state != CellTransitionCell::kDone) return;
  }
  SetFill(kind == 1 ? 1 : 0);
  Kill();
  ResumeScene();
}

void CellTransition::Draw() {
  ImageSurface* screen = Screen();
  if (dead != 0 || screen == nullptr || composition_ == nullptr) return;
  composition_->Draw(screen, 0, 0, kDrawCopy, kFull);
}

void CellTransition::Kill() {
  for (CellTransitionCell* cell : cells) {
    if (cell != nullptr) cell->Kill();
  }
  ScreenTransition::Kill();
}

void CellTransition::Term() {
  DetachCells();
  composition_.reset();
  ScreenTransition::Term();
}

void CellTransition::Forget(const CellTransitionCell* cell) {
  for (CellTransitionCell*& c : cells) {
    if (c == cell) c = nullptr;
  }
}

void CellTransition::DetachCells() {
  for (CellTransitionCell*& cell : cells) {
    if (cell != nullptr) cell->owner = nullptr;
    cell = nullptr;
  }
}

// Both ends are inclusive. Row 0 covers cx + 10 to cx + 20, and rows 9 and 10 both cover cx + 1 to
// cx + 29. The next column's row 10 lies beside row 0 and starts at cx + 21, so there is no gap or
// overlap.
void CellTransitionCell::RowSpan(int32_t cx, int32_t k, int32_t& left, int32_t& right) {
  if (k < 10) {
    left = cx + 10 - k;
    right = cx + 20 + k;
  } else {
    left = cx - 9 + k;
    right = cx + 39 - k;
  }
}

void CellTransitionCell::Init(const ObjectParams* params) {
  layer = ObjectManager::kModalLayer;
  if (params == nullptr) {
    state = kDone;
    return;
  }
  x = (*params)[2];
  y = (*params)[3];
  kind = (*params)[8] == 1 ? 1 : 0;
  delay = (*params)[9];
  source_ = params->Pointer<ImageSurface>(22);
  destination_ = params->Pointer<ImageSurface>(23);
  owner = params->Pointer<CellTransition>(24);
}

void CellTransitionCell::Update() {
  if (dead != 0 || state == kDone) return;
  // A skip jumps to full progress but leaves the cell running, because only Draw writes the final
  // brightness and marks it done.
  if (ScreenTransition::SkipRequested()) {
    state = 1;
    progress = kFull;
    return;
  }
  if (state == 0) {
    if (--delay < 0) {
      state = 1;
      progress = 0;
    }
  } else if (state == 1) {
    progress = std::min(progress + kCellStep, kFull);
  }
}

// Going in, brightness climbs 0, 2, 4 up to 30 and ends at 32, the plain copy. Going out, it
// starts at 31, falls 30, 28 down to 2 and ends at 0, black.
void CellTransitionCell::Draw() {
  if (dead != 0 || state != 1) return;
  if (kind == 0) {
    if (progress >= kFull) {
      state = kDone;
      Copy(32);
    } else {
      Copy(std::min(progress / 8, 31));
    }
  } else {
    if (progress >= kFull) state = kDone;
    Copy(std::min((kFull - progress) / 8, 31));
  }
}

void CellTransitionCell::Copy(int32_t b) {
  if (source_ == nullptr || destination_ == nullptr || source_ == destination_) return;
  if (source_->Lock() == 0) return;
  if (destination_->Lock() == 0) {
    source_->Unlock();
    return;
  }
  const int32_t w = std::min({source_->width, destination_->width, kScreenW});
  const int32_t h = std::min({source_->height, destination_->height, kScreenH});
  const uint32_t scale = static_cast<uint32_t>(b);
  for (int32_t k = 0; k < kCellRows; ++k) {
    const int32_t row = y + k;
    if (row < 0 || row >= h) continue;
    int32_t left = 0, right = 0;
    RowSpan(x, k, left, right);
    left = std::max(left, 0);
    right = std::min(right, w - 1);
    const uint16_t* from = source_->pixels + static_cast<ptrdiff_t>(row) * source_->pitch;
    uint16_t* to = destination_->pixels + static_cast<ptrdiff_t>(row) * destination_->pitch;
    for (int32_t col = left; col <= right; ++col) to[col] = scale >= 32 ? from[col] : Scale(from[col], scale);
  }
  destination_->Unlock();
  source_->Unlock();
}

void CellTransitionCell::Term() {
  if (owner != nullptr) owner->Forget(this);
  owner = nullptr;
  source_ = destination_ = nullptr;
}

// ---------------------------------------------------------------------------
// Block flip transition
// ---------------------------------------------------------------------------

BlockFlipTransition::~BlockFlipTransition() { DetachBlocks(); }

void BlockFlipTransition::Init(const ObjectParams* params) {
  kind = CheckedKind(params, "Block transition");
  Enter();
  for (int32_t i = 0; i < kRows; ++i) {
    for (int32_t j = 0; j < kColumns; ++j) {
      ObjectParams p;
      // Rows step 60 while a block is 80 high, so the 20 sloping rows at its top lie beside the
      // slopes of the row above, which is shifted by half a block.
      p[2] = (2 * j - i % 2) * 40;
      p[3] = -60 + 60 * i;
      p[8] = kind;
      p[9] = plat::Rand() % 8;
      p.SetPointer(24, this);
      auto* block = new BlockFlipCell;
      blocks[static_cast<size_t>(i * kColumns + j)] = block;
      AdvAddObject(block, &p);
    }
  }
}

void BlockFlipTransition::Update() {
  if (dead != 0) return;
  for (const BlockFlipCell* block : blocks) {
    if (block != nullptr && block->dead == 0 && block->state != BlockFlipCell::kDone) return;
  }
  SetFill(kind == 1 ? 1 : 0);
  ResumeScene();
  Kill();
}

void BlockFlipTransition::Draw() {
  ImageSurface* screen = Screen();
  if (dead != 0 || screen == nullptr) return;
  if (g_GameState != nullptr && g_GameState->screenFilled != 0) return;
  screen->FillRect(0, 0, kScreenW, kScreenH, 0, kDrawCopy, kFull);
}

void BlockFlipTransition::Kill() {
  for (BlockFlipCell* block : blocks) {
    if (block != nullptr) block->Kill();
  }
  ScreenTransition::Kill();
}

void BlockFlipTransition::Term() {
  DetachBlocks();
  ScreenTransition::Term();
}

void BlockFlipTransition::Forget(const BlockFlipCell* block) {
  for (BlockFlipCell*& b : blocks) {
    if (b == block) b = nullptr;
  }
}

void BlockFlipTransition::DetachBlocks() {
  for (BlockFlipCell*& block : blocks) {
    if (block != nullptr) block->owner = nullptr;
    block = nullptr;
  }
}

BlockFlipCell::~BlockFlipCell() { BlockFlipCell::Term(); }

void BlockFlipCell::RowSpan(int32_t k, int32_t& left, int32_t& right) {
  if (k < 20) {
    left = 39 - 2 * k;
    right = 41 + 2 * k;
  } else if (k < 60) {
    left = 0;
    right = kSize;
  } else {
    left = 2 * (k - 60);
    right = kSize - 2 * (k - 60);
  }
}

void BlockFlipCell::Init(const ObjectParams* params) {
  layer = ObjectManager::kModalLayer;
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  const int32_t x0 = p[2];
  const int32_t y0 = p[3];
  x = x0 + kSize / 2;
  y = y0 + kSize / 2;
  kind = p[8] == 1 ? 1 : 0;
  // Update waits until the delay is exactly 0, and a negative one would count away from it, so it
  // is cut to 0 here.
  delay = std::max(0, p[9]);
  owner = p.Pointer<BlockFlipTransition>(24);

  picture_ = std::make_unique<ImageSurface>(kSize, kSize, 1);
  picture_->Clear();
  if (ImageSurface* screen = AdvRenderTarget != nullptr && !AdvRenderTarget->IsEmpty() ? AdvRenderTarget : nullptr) {
    // The block's shape, row by row, kept inside the screen.
    for (int32_t k = 0; k < kSize; ++k) {
      const int32_t row = y0 + k;
      if (row < 0 || row >= kScreenH) continue;
      int32_t left = 0, right = 0;
      RowSpan(k, left, right);
      // These are offsets inside the block, so the screen limits are moved by x0. With x0 = -40
      // the first 40 columns are dropped; with x0 = 640 nothing remains and the picture stays
      // empty.
      left = std::max(left, -x0);
      right = std::min(right, kScreenW - x0);
      if (left >= right) continue;
      const RECT src{x0 + left, row, x0 + right, row + 1};
      screen->DrawRect(picture_.get(), left, k, &src, kDrawBrighten, 8);
    }
  }
  image = picture_.get();
  static constexpr int32_t kCell[6] = {0, 0, kSize, kSize, kSize / 2, kSize / 2};
  cell_ = std::make_unique<SpriteCell>(picture_.get(), kCell);
  sound_ = AdvSoundCache != nullptr ? AdvSoundCache->Acquire(AdvMainGroup(), kBlockSound) : nullptr;
}

// A run takes eight updates, from 256 down to 0 by 32. A skip cuts the delay but still passes
// through the running state, so a waiting block needs two updates to finish and still plays its
// sound.
void BlockFlipCell::Update() {
  if (dead != 0) return;
  const bool skip = ScreenTransition::SkipRequested();
  if (state == 0) {
    if (delay != 0 && !skip) {
      --delay;
      return;
    }
    progress = kFull;
    state = 1;
    if (sound_ != nullptr) sound_->PlayOnce();
  } else if (state == 1) {
    progress -= kBlockStep;
    if (progress <= 0 || skip) {
      progress = 0;
      state = kDone;
    }
  }
}

// Going out, a block is whole while waiting, flashes at a strength falling from 512, and draws
// nothing once done. Going in, it draws nothing, then glitches, then stays whole; finished blocks
// keep drawing because the parent's black would show again until the last one ends.
void BlockFlipCell::Draw() {
  ImageSurface* screen = AdvRenderTarget != nullptr && !AdvRenderTarget->IsEmpty() ? AdvRenderTarget : nullptr;
  if (dead != 0 || screen == nullptr || cell_ == nullptr) return;
  if (kind == 1) {
    if (state == 0)
      cell_->Draw(screen, x, y, kDrawCopy, kFull);
    else if (state == 1)
      cell_->Draw(screen, x, y, kDrawAdditive, 2 * progress);
  } else {
    if (state == 1)
      cell_->Draw(screen, x, y, kDrawGlitch, progress);
    else if (state == kDone)
      cell_->Draw(screen, x, y, kDrawCopy, kFull);
  }
}

void BlockFlipCell::Term() {
  if (owner != nullptr) owner->Forget(this);
  owner = nullptr;
  if (sound_ != nullptr && AdvSoundCache != nullptr) AdvSoundCache->Release(sound_);
  sound_ = nullptr;
  // The cell was built on the picture, so it goes first. All the pointers are cleared here, which
  // lets the destructor call Term a second time without effect.
  cell_.reset();
  image = nullptr;
  picture_.reset();
}

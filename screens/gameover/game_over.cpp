/*
 * Draws the game-over caption with two kinds of screen object over one animation file: eight
 * letter parts, and the caption object, which creates them in pairs and passes its closing on to
 * them. Update moves an object through numbered states by counters, and Draw turns those counters
 * into offsets and strengths. Opening and closing draw two shifted additive copies, while the
 * steady look goes through an off-screen work surface. After BeginClose an object plays its
 * closing steps and kills itself.
 */
#include "screens/gameover/game_over.h"

#include "engine/services.h"
#include "screens/services.h"

namespace {

constexpr const char kGameOverAni[] = "GameOver.ani";

AniFile* AcquireAni(const char* who) {
  AniFile* ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kGameOverAni, 1) : nullptr;
  if (ani == nullptr) SYS_DebugPrint("%s: \"%s\" is missing; it shows nothing", who, kGameOverAni);
  return ani;
}

void ReleaseAni(AniFile*& ani) {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

// A colour-keyed surface of the size of a frame, or null without one.
std::unique_ptr<ImageSurface> WorkSurface(const AniFile* ani, int32_t sequence, int32_t tick) {
  const SpriteCell* cell = ani != nullptr ? ani->CellAt(sequence, tick) : nullptr;
  if (cell == nullptr || cell->width <= 0 || cell->height <= 0) return nullptr;
  auto s = std::make_unique<ImageSurface>(cell->width, cell->height, 1);
  if (s->IsEmpty()) return nullptr;
  return s;
}

// The eased counter: p grows by step, step falls by one; true once step has
// reached 0.
bool Ease(int32_t& p, int32_t& step) {
  // A start step of 8 adds 8, 7, ... 1, which makes 36, the value of total in both classes. The
  // eighth call therefore ends with p equal to total; another start step would need another total.
  p += step;
  return --step <= 0;
}

// The frame drawn into the work surface at its centre as a glitch copy at a
// level, then the surface added to the screen with its top-left at (left, top).
void GlitchCopy(const AniFile* ani, ImageSurface* work, int32_t sequence, int32_t tick, int32_t level,
                const int32_t (&tops)[2], int32_t left, int n) {
  if (ani == nullptr || work == nullptr || AdvRenderTarget == nullptr) return;
  work->Clear();
  ani->DrawFrame(work, work->width / 2, work->height / 2, sequence, tick, kDrawGlitch, level);
  for (int i = 0; i < n; ++i) work->Draw(AdvRenderTarget, left, tops[i], kDrawAdditive, 256);
}

}  // namespace

ScreenObject* NewGameOverScreen() { return new GameOverScreen; }

// ---------------------------------------------------------------------------
// Parts
// ---------------------------------------------------------------------------

void GameOverPart::Init(const ObjectParams* params) {
  index = params != nullptr ? (*params)[1] : 0;
  x = PartX(index);
  y = 200;
  ani = AcquireAni("game-over part");
  work = WorkSurface(ani, 0, index);
  state = 0;
  progress = 0;
  step = 8;
}

void GameOverPart::Term() {
  work.reset();
  ReleaseAni(ani);
}

void GameOverPart::Update() {
  switch (state) {
    case 0:
      if (Ease(progress, step)) {
        state = 1;
        level = 256;
      }
      break;
    case 1:
      // Falls from 256 to 64 in 12 frames; state 2 then holds the glitch at 64 until BeginClose.
      level -= 16;
      if (level <= 64) state = 2;
      break;
    case 3:
      if (Ease(progress, step)) Kill();
      break;
    default:
      break;
  }
}

void GameOverPart::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (ani == nullptr || s == nullptr) return;
  const int32_t p = progress;
  switch (state) {
    case 0: {
      // The copies close in along a diagonal. At p 8 they are 50 pixels away with strength 28; at
      // p 36 both lie on (x, y) with 128 each.
      const int32_t d = 64 * p / total, a = 256 * p / total / 2;
      ani->DrawFrame(s, x + d - 64, y + d - 64, 0, index, kDrawAdditive, a);
      ani->DrawFrame(s, x - d + 64, y - d + 64, 0, index, kDrawAdditive, a);
      break;
    }
    case 1:
    case 2:
      if (work != nullptr) {
        // The frame was drawn about the centre of work, so half the size is taken off to put that
        // centre on (x, y). The second top only fills the array.
        const int32_t tops[2] = {y - work->height / 2, 0};
        GlitchCopy(ani, work.get(), 0, index, level, tops, x - work->width / 2, 1);
      }
      break;
    case 3: {
      const int32_t d = 64 * p / total, a = (256 - 256 * p / total) / 2;
      ani->DrawFrame(s, x - d, y + d, 0, index, kDrawAdditive, a);
      ani->DrawFrame(s, x + d, y - d, 0, index, kDrawAdditive, a);
      break;
    }
    default:
      break;
  }
}

void GameOverPart::BeginClose() {
  state = 3;
  progress = 0;
  step = 8;
}

// ---------------------------------------------------------------------------
// The caption
// ---------------------------------------------------------------------------

void GameOverScreen::Init(const ObjectParams*) {
  ActiveGameOver = this;
  x = 320;
  y = 200;
  ani = AcquireAni("game over");
  work = WorkSurface(ani, 1, 0);
  state = 0;
  pairs = 0;
}

void GameOverScreen::Term() {
  if (ActiveGameOver == this) ActiveGameOver = nullptr;
  work.reset();
  ReleaseAni(ani);
}

void GameOverScreen::Update() {
  switch (state) {
    case 0:
      // pairs 0 to 3 gives the indices 0 and 7, 1 and 6, 2 and 5, 3 and 4, so four frames fill the
      // array without writing a slot twice.
      for (const int32_t i : {pairs, 7 - pairs}) {
        ObjectParams p;
        p[1] = i;
        parts[i] = static_cast<GameOverPart*>(AdvAddObject(new GameOverPart, &p));
      }
      if (++pairs >= 4) {
        state = 1;
        progress = 0;
        step = 8;
      }
      break;
    case 1:
      if (Ease(progress, step)) {
        state = 2;
        level = 256;
      }
      break;
    case 2:
      level -= 16;
      if (level <= 64) state = 3;
      break;
    case 4:
      if (Ease(progress, step)) Kill();
      break;
    default:
      break;
  }
}

void GameOverScreen::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (ani == nullptr || s == nullptr) return;
  const int32_t p = progress;
  switch (state) {
    case 1: {
      // The copies start together at the centre and part to 24 pixels above and below it, the two
      // places where states 2 and 3 go on drawing.
      const int32_t d = 24 * p / total, a = 256 * p / total;
      ani->DrawFrame(s, x, y - d, 1, 0, kDrawAdditive, a);
      ani->DrawFrame(s, x, y + d, 1, 0, kDrawAdditive, a);
      break;
    }
    case 2:
    case 3:
      if (work != nullptr) {
        const int32_t top = y - work->height / 2;
        const int32_t tops[2] = {top - 24, top + 24};
        GlitchCopy(ani, work.get(), 1, 0, level, tops, x - work->width / 2, 2);
      }
      break;
    case 4: {
      const int32_t d = 24 * p / total, a = 256 - 256 * p / total;
      ani->DrawFrame(s, x, y - 24 + d, 1, 0, kDrawAdditive, a);
      ani->DrawFrame(s, x, y + 24 - d, 1, 0, kDrawAdditive, a);
      break;
    }
    default:
      break;
  }
}

void GameOverScreen::BeginClose() {
  // The parts finish closing and kill themselves, so their pointers are dropped here. If closing
  // comes during assembly, the unfilled slots are null and skipped, and state 4 stops further
  // pairs.
  for (GameOverPart*& part : parts) {
    if (part != nullptr) part->BeginClose();
    part = nullptr;
  }
  // Cleared before the closing animation plays, so a new caption can register meanwhile; the test
  // in Term then leaves that newer registration alone.
  if (ActiveGameOver == this) ActiveGameOver = nullptr;
  progress = 0;
  step = 8;
  state = 4;
}

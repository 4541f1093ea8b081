/*
 * Draws full-screen effects by copying the render target into a captured picture and putting that
 * picture back on the target with a changing level or offset. Each Init takes its pictures, claims
 * the shared ActiveTransition register, stops the battle tasks and holds the scene passes. After
 * that Update moves progress and decides when the effect is over, while Draw only paints, except
 * in the plain fade, where Draw can also finish the effect. At the end the object kills itself,
 * and the battle and scene passes start again only if neither a fill nor an event picture covers
 * the screen.
 */
#include "adventure/scene/transitions.h"

#include <algorithm>
#include <cstdint>

#include "adventure/adv_debug.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/scene/cell_transitions.h"
#include "adventure/scene/story_transitions.h"
#include "adventure/settings/info_tables.h"
#include "adventure/state/game_state.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/random.h"

namespace {

constexpr int32_t kFull = 256;

// progress + step without passing the full level (or overflowing).
int32_t Advance(int32_t progress, int32_t step) {
  // The sum is made in 64 bits, so a huge step cannot overflow: 200 + 100 gives 256, and so does
  // 200 + INT32_MAX.
  return static_cast<int32_t>(std::min<int64_t>(int64_t{progress} + step, kFull));
}

bool EventPictureShown() { return ActiveEventPicture != nullptr; }
bool ScreenFilled() { return g_GameState != nullptr && g_GameState->screenFilled != 0; }

void Fill(uint16_t colour) {
  // Without a game state the fill is dropped, and ScreenFilled goes on answering false.
  if (g_GameState == nullptr) return;
  g_GameState->screenFilled = 1;
  g_GameState->fillColour = colour;
}

uint16_t White() { return PackPixel(g_PixelFormat, 255, 255, 255); }

}  // namespace

// ---------------------------------------------------------------------------
// Common
// ---------------------------------------------------------------------------

ScreenTransition::~ScreenTransition() { LeaveRegister(); }

void ScreenTransition::Kill() {
  LeaveRegister();
  ScreenObject::Kill();
}

void ScreenTransition::Term() {
  // image points into captured_, so it is cleared before the picture is freed.
  image = nullptr;
  captured_.reset();
}

bool ScreenTransition::SkipRequested() {
  // Running skip mode counts even when InputConsumed is set; only a fresh press is subject to that
  // flag.
  if (SkipActive != 0) return true;
  const bool press = (MouseRecord.buttons & mousebits::PrimaryPressed) != 0 || (GamePad.pressed & padbits::Z) != 0;
  return press && InputConsumed == 0;
}

void ScreenTransition::Enter() {
  layer = ObjectManager::kModalLayer;
  ActiveTransition = this;
  BAT_Run_Set(0);
  // An argument of 0 holds the scene passes and 1 lets them go, the same sense as the battle call
  // above it.
  RP_HoldScenePasses(0);
}

void ScreenTransition::ResumeScene() {
  // Callers must record a fill before calling this, since the test reads the state as it is now.
  if (ScreenFilled() || EventPictureShown()) return;
  BAT_Run_Set(1);
  RP_HoldScenePasses(1);
}

void ScreenTransition::LeaveRegister() {
  // A later transition may have taken the register meanwhile and must keep it. The test also lets
  // Kill and the destructor both call this, the second call doing nothing.
  if (ActiveTransition == this) ActiveTransition = nullptr;
}

ImageSurface* ScreenTransition::Screen() {
  return AdvRenderTarget != nullptr && !AdvRenderTarget->IsEmpty() ? AdvRenderTarget : nullptr;
}

std::unique_ptr<ImageSurface> ScreenTransition::CaptureScreen() {
  // The surface is made even without a render target, so callers get a picture to work with in
  // both cases.
  auto picture = std::make_unique<ImageSurface>(640, 480, 0);
  if (ImageSurface* screen = Screen()) screen->Draw(picture.get(), 0, 0, kDrawCopy, kFull);
  return picture;
}

// ---------------------------------------------------------------------------
// Fades
// ---------------------------------------------------------------------------

void FadeTransition::Init(const ObjectParams* params) {
  layer = ObjectManager::kModalLayer;
  // Without a record both words read as 0, and the step check below then makes it a fade in from
  // black lasting one frame.
  kind = params != nullptr ? (*params)[8] : 0;
  step = params != nullptr ? (*params)[6] : 0;
  // kind indexes the six-entry mode table in Draw, so it must be within 0..5 from here on.
  if (kind < 0 || kind > 5) {
    AdvDebugReport("Fade kind %d outside 0..5; a fade in from black is run", kind);
    kind = 0;
  }
  if (step < 1) {
    // A fade that never grows would hold the script for ever.
    AdvDebugReport("Fade step %d below 1; the fade takes one frame", step);
    step = kFull;
  }
  ActiveTransition = this;
  captured_ = CaptureScreen();
  image = captured_.get();
  BAT_Run_Set(0);
  RP_HoldScenePasses(0);
}

void FadeTransition::Update() {
  // Reaching the full level and ending are separate Updates, which leaves room for a Draw at the
  // full level before the object dies. From 0 with step 64, the fourth Update reaches 256 and the
  // fifth calls End.
  if (state == 0) {
    progress = Advance(progress, step);
    // Also here, so that frames whose drawing is skipped still end the fade.
    if (progress >= kFull || SkipActive != 0) {
      progress = kFull;
      state = 1;
    }
  } else if (state == 1 && dead == 0) {
    End();
  }
}

void FadeTransition::End() {
  // Outward fades leave a fill behind: black for kind 1, white for 3 and 5. It is set before the
  // test below, which then keeps the battle and scene passes stopped. With no game state Fill does
  // nothing, so these kinds go through the resume branch like the inward ones.
  if (kind == 1) Fill(0);
  if (kind == 3 || kind == 5) Fill(White());
  if (!ScreenFilled() && !EventPictureShown()) {
    if (g_StageMap.loaded != 0) {
      BAT_Run_Set(1);
      RP_HoldScenePasses(1);
    } else {
      // Nothing lies under the fade: the screen is a black fill.
      Fill(0);
    }
  }
  Kill();
}

void FadeTransition::Draw() {
  // Update looks only at SkipActive, so a click or button press ends the fade from here, and the
  // next Update calls End. This comes before the screen check so that it works without a render
  // target too.
  if (state == 0 && (progress >= kFull || SkipActive != 0 || SkipRequested())) {
    progress = kFull;
    state = 1;
  }
  ImageSurface* screen = Screen();
  if (screen == nullptr || captured_ == nullptr) return;
  static constexpr int32_t kModes[6] = {kDrawScanLines, kDrawScanLines, kDrawBrighten,
                                        kDrawBrighten,  kDrawGlitch,    kDrawGlitch};
  // Kinds 0 and 3 use progress as it is, and kinds 1 and 2 run it backwards: progress 64 gives
  // level 192.
  int32_t level = progress;
  switch (kind) {
    case 1:
    case 2:
      level = kFull - progress;
      break;
    case 4:
      // The glitch level spans 0..320 instead of 0..256. At progress 64 the scaled value is 80, so
      // kind 4 draws at 240 and kind 5 at 80.
      level = 320 - progress * 320 / kFull;
      break;
    case 5:
      level = progress * 320 / kFull;
      break;
    default:
      break;
  }
  captured_->Draw(screen, ShakeX, ShakeY, kModes[kind], level);
}

// ---------------------------------------------------------------------------
// Capture fade
// ---------------------------------------------------------------------------

void CaptureFadeTransition::Init(const ObjectParams*) {
  layer = ObjectManager::kModalLayer;
  ActiveTransition = this;
  // Here progress is the level of the picture itself, so it starts full and falls, unlike in the
  // other fades.
  progress = kFull;
  backdrop_.reset();
  captured_ = CaptureScreen();
  image = captured_.get();
  BAT_Run_Set(0);
  RP_HoldScenePasses(0);
}

void CaptureFadeTransition::Update() {
  if (dead != 0) return;
  if (state == 0) {
    // From 256 in steps of 32, the sixth Update arrives at 64, the level at which the picture is
    // held.
    progress -= 32;
    if (progress <= 64 || SkipActive != 0) {
      progress = 64;
      state = 1;
      // Drawing at once takes the backdrop in the same Update that enters state 1, instead of
      // waiting for the next regular Draw.
      Draw();
    }
  } else if (state == 2) {
    progress = Advance(progress, 32);
    if (progress >= kFull || SkipActive != 0) {
      progress = kFull;
      Draw();
      Kill();
      ResumeScene();
    }
  }
}

void CaptureFadeTransition::Draw() {
  ImageSurface* screen = Screen();
  if (screen == nullptr || captured_ == nullptr) return;
  if (state != 1) {
    captured_->Draw(screen, 0, 0, kDrawScanLines, progress);
    return;
  }
  // The first Draw of state 1 paints the dimmed picture and copies the resulting screen. Later
  // ones just copy that backdrop back, without repeating the scan-line effect.
  if (backdrop_ == nullptr) {
    captured_->Draw(screen, 0, 0, kDrawScanLines, progress);
    backdrop_ = std::make_unique<ImageSurface>(640, 480, 0);
    screen->Draw(backdrop_.get(), 0, 0, kDrawCopy, kFull);
    return;
  }
  backdrop_->Draw(screen, 0, 0, kDrawCopy, kFull);
}

void CaptureFadeTransition::Term() {
  backdrop_.reset();
  ScreenTransition::Term();
}

// ---------------------------------------------------------------------------
// Crossfade
// ---------------------------------------------------------------------------

void CrossfadeTransition::Init(const ObjectParams* params) {
  layer = ObjectManager::kModalLayer;
  step = params != nullptr ? (*params)[6] : 0;
  const int32_t picture = params != nullptr ? (*params)[1] : -1;
  if (step < 1) {
    AdvDebugReport("Crossfade step %d below 1; the crossfade takes one frame", step);
    step = kFull;
  }
  ObjectManager* manager = AdvObjectManager();
  // Draws the scene straight away so that CaptureScreen can copy it, once before the change and
  // once after. Without a manager nothing is redrawn and both pictures copy what the target
  // already holds.
  auto drawScene = [manager]() {
    if (manager == nullptr) return;
    manager->Flush();
    manager->Sweep();
    manager->DrawForThumbnail();
  };
  drawScene();
  captured_ = CaptureScreen();
  image = captured_.get();

  // The new scene: the next event picture, no standing characters.
  AdvRemoveCg();
  for (int32_t slot = 0; slot < kCharacterSlots; ++slot) {
    // The object, its slot and its entry in the game state are cleared together, so none of them
    // still names a character that is gone.
    if (ScreenObject* character = ObjectSlots[slot]) character->Kill();
    ObjectSlots[slot] = nullptr;
    if (g_GameState != nullptr) g_GameState->characters[slot] = -1;
  }
  if (picture >= 0) {
    if (picture < kVisualInfoRows)
      AdvShowCg(picture);
    else
      AdvDebugReport("Crossfade to event picture %d outside 0..%d; none is shown", picture, kVisualInfoRows - 1);
  }
  drawScene();
  next_ = CaptureScreen();
  image2 = next_.get();
  // Enter comes after both draws, so this transition does not hold the scene passes while its own
  // pictures are being made.
  Enter();
}

void CrossfadeTransition::Update() {
  if (dead != 0) return;
  progress = Advance(progress, step);
  // Unlike the fade, a press is tested here, and the object dies in the same Update that reaches
  // the full level.
  if (progress >= kFull || SkipActive != 0 || SkipRequested()) {
    progress = kFull;
    Kill();
    ResumeScene();
  }
}

void CrossfadeTransition::Draw() {
  ImageSurface* screen = Screen();
  if (screen == nullptr) return;
  // The old scene is laid down in full first because the alpha draw mixes the new one into what
  // the target holds; at progress 64 the new scene has level 64 of 256.
  if (captured_ != nullptr) captured_->Draw(screen, ShakeX, ShakeY, kDrawCopy, kFull);
  if (next_ != nullptr) next_->Draw(screen, ShakeX, ShakeY, kDrawAlpha, progress);
}

void CrossfadeTransition::Term() {
  image2 = nullptr;
  next_.reset();
  ScreenTransition::Term();
}

// ---------------------------------------------------------------------------
// Quake
// ---------------------------------------------------------------------------

void QuakeTransition::Init(const ObjectParams* params) {
  layer = ObjectManager::kModalLayer;
  ActiveTransition = this;
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  // A negative amplitude becomes 0, and the first Update then ends the quake.
  progress = std::max(0, p[8]);
  count = p[9];
  flash = std::clamp(p[10], 0, kFull);
  flashDecay = p[11];
  mode = p[10] != 0 ? kDrawBrighten : kDrawCopy;
  if (count < 1 && progress > 0) {
    // An amplitude that never falls would shake for ever.
    AdvDebugReport("Quake decay %d below 1; the quake takes one frame", count);
    count = progress;
  }
  if (ObjectManager* manager = AdvObjectManager()) manager->DrawForCapture(0);
  captured_ = CaptureScreen();
  image = captured_.get();
  BAT_Run_Set(0);
  RP_HoldScenePasses(0);
}

void QuakeTransition::Update() {
  if (dead != 0) return;
  // The shake range is a sixteenth of the amplitude. For 160, n is 10 and a non-negative random
  // number gives offsets of -5..5; below 16, n is 0 and the picture stays still.
  const int32_t n = std::max(0, progress / 16);
  offsetX = plat::Rand() % (n + 1) - n / 2;
  offsetY = plat::Rand() % (n + 1) - n / 2;
  // The offsets above use the amplitude before this decay. An amplitude of 100 with decay 30 goes
  // 70, 40, 10, 0 and ends in the fourth Update.
  progress = static_cast<int32_t>(std::max<int64_t>(int64_t{progress} - count, 0));
  flash = static_cast<int32_t>(std::clamp<int64_t>(int64_t{flash} - flashDecay, 0, kFull));
  if (progress <= 0) {
    // Ends at 0, also when the amplitude is no whole multiple of the decay.
    Kill();
    ResumeScene();
  }
}

void QuakeTransition::Draw() {
  ImageSurface* screen = Screen();
  if (screen == nullptr || captured_ == nullptr) return;
  captured_->Draw(screen, offsetX, offsetY, mode, flash);
}

// Only creates the object, and the caller takes charge of the bare pointer; Init must still be run
// to start the effect. A value outside the enumeration gives null.
ScreenObject* AdvMakeTransition(TransitionKind kind) {
  switch (kind) {
    case TransitionKind::kFade:
      return new FadeTransition;
    case TransitionKind::kCrossfade:
      return new CrossfadeTransition;
    case TransitionKind::kCaptureFade:
      return new CaptureFadeTransition;
    case TransitionKind::kCell:
      return new CellTransition;
    case TransitionKind::kBlockFlip:
      return new BlockFlipTransition;
    case TransitionKind::kDive:
      return new DiveTransition;
    case TransitionKind::kLogout:
      return new LogoutTransition;
    case TransitionKind::kAbort:
      return new AbortTransition;
  }
  return nullptr;
}

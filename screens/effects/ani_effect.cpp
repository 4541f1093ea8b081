/*
 * Shows one animation frame per object and eases its level and position over a number of frames.
 * The free functions take any ScreenObject and do nothing for null or another class. StartFade and
 * StartMove only set up a run; Update then advances both independently, and Draw uses whatever
 * they have reached.
 */
#include "engine/services.h"
#include "screens/effects/effects.h"
#include "screens/services.h"

namespace {

AniEffect* AsEffect(ScreenObject* object) { return dynamic_cast<AniEffect*>(object); }

// a + (b - a) x num / den, rounded toward zero; den > 0 and num within 0..den
// keep the result between a and b.
int32_t Between(int32_t a, int32_t b, int64_t num, int64_t den) {
  return static_cast<int32_t>(a + (static_cast<int64_t>(b) - a) * num / den);
}

}  // namespace

ScreenObject* NewAniEffect() { return new AniEffect; }

void AniEffect_StartFade(ScreenObject* effect, int mode, int from, int to, int frames) {
  if (AniEffect* e = AsEffect(effect)) e->StartFade(mode, from, to, frames);
}
void AniEffect_StartMove(ScreenObject* effect, int x, int y, int frames) {
  if (AniEffect* e = AsEffect(effect)) e->StartMove(x, y, frames);
}
bool AniEffect_IsFading(const ScreenObject* effect) {
  const auto* e = dynamic_cast<const AniEffect*>(effect);
  return e != nullptr && e->IsFading();
}
void AniEffect_SetShown(ScreenObject* effect, int shown) {
  if (AniEffect* e = AsEffect(effect)) e->shown = shown;
}

void AniEffect::Init(const ObjectParams* params) {
  layer = 9;
  if (params != nullptr) {
    id = (*params)[1];
    x = (*params)[2];
    y = (*params)[3];
    tick = (*params)[8];
  }
  const char* name = params != nullptr && params->Text(17) != nullptr ? params->Text(17) : "";
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), name, 1) : nullptr;
  if (ani == nullptr) SYS_DebugPrint("animation slot %d: \"%s\" is missing; it shows nothing", id, name);
  shown = 1;
}

void AniEffect::Term() {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  // The slot is emptied only while it still holds this object, so a newer one under the same id
  // stays registered.
  ani = nullptr;
  // The slot never points at an object that is gone.
  if (id >= 0 && id < kAniEffectSlots && AniEffectSlots[id] == this) AniEffectSlots[id] = nullptr;
}

void AniEffect::StartFade(int32_t mode, int32_t from, int32_t to, int32_t n) {
  drawMode = mode;
  fadeFrom = from;
  fadeTo = to;
  fadeFrames = n;
  // For n above 0 the level stays as it was until the next Update: 0 to 256 over 4 frames gives
  // 64, 128, 192, 256.
  fadeStep = 0;
  shown = 1;
  if (n <= 0) {
    level = to;
    fading = 0;
  } else {
    fading = 1;
  }
}

void AniEffect::StartMove(int32_t tx, int32_t ty, int32_t n) {
  // Starts from the current place, so a move begun during another carries on from there.
  startX = x;
  startY = y;
  targetX = tx;
  targetY = ty;
  moveRemaining = n;
  moveFrames = n;
  moveSum = 0;
  shown = 1;
  if (n <= 0) {
    moveTotal = 0;
    moving = 0;
    x = tx;
    y = ty;
  } else {
    // Widened before multiplying: n = 65536 already gives 2147516416, too large for 32 bits.
    moveTotal = static_cast<int64_t>(n) * (static_cast<int64_t>(n) + 1) / 2;
    moving = 1;
  }
}

void AniEffect::Update() {
  if (fading != 0) {
    if (++fadeStep >= fadeFrames) fading = 0;
    level = Between(fadeFrom, fadeTo, fadeStep, fadeFrames);
  }
  if (moving != 0) {
    // Adding the frames left makes the steps shrink: over 4 frames the sum runs 4, 7, 9, 10 of 10,
    // so x from 100 to 200 passes 140, 170, 190 and lands on 200.
    moveSum += moveRemaining;
    if (--moveRemaining <= 0) moving = 0;
    x = Between(startX, targetX, moveSum, moveTotal);
    y = Between(startY, targetY, moveSum, moveTotal);
  }
}

void AniEffect::Draw() {
  if (shown == 0 || ani == nullptr || AdvRenderTarget == nullptr) return;
  ani->DrawFrame(AdvRenderTarget, x, y, 0, tick, drawMode, level);
}

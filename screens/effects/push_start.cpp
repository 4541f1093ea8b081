/*
 * Pulses the start prompt by running its level up and down, and registers the prompt in
 * ActivePushStart from Init to Term.
 */
#include "engine/services.h"
#include "screens/effects/effects.h"
#include "screens/services.h"

namespace {

constexpr const char kPromptAni[] = "PushStart.ani";

}  // namespace

ScreenObject* NewPushStartPrompt() { return new PushStartPrompt; }

void PushStartPrompt::Init(const ObjectParams*) {
  layer = 1;
  x = 320;
  y = 400;
  level = 0;
  levelStep = 16;
  ActivePushStart = this;
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kPromptAni, 0) : nullptr;
  if (ani == nullptr) SYS_DebugPrint("start prompt: \"%s\" is missing; it pulses unseen", kPromptAni);
}

void PushStartPrompt::Term() {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
  // Clears the register only if it still names this prompt, so a newer one is kept.
  if (ActivePushStart == this) ActivePushStart = nullptr;
}

void PushStartPrompt::Update() {
  level += levelStep;
  // Turns at 256 and at 0, 16 updates each way; testing the sign of the step as well turns it once
  // at each end.
  if ((levelStep < 0 && level <= 0) || (levelStep > 0 && level >= 256)) levelStep = -levelStep;
}

void PushStartPrompt::Draw() {
  if (ani == nullptr || AdvRenderTarget == nullptr) return;
  ani->DrawFrame(AdvRenderTarget, x, y, 0, 0, kDrawAdditive, level);
}

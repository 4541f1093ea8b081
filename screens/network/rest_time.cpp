#include <algorithm>

#include "battle_modes/services.h"
#include "screens/network/network.h"
#include "screens/services.h"

namespace {

constexpr const char kClockAni[] = "RestTime.ani";

}  // namespace

namespace network {

ClockFace RestTimeFace(int32_t t) {
  if (t < 0) t = 0;
  ClockFace f{};
  f.minutes = std::min(t / 1800, 99);
  f.seconds = (t / 30) % 60;
  f.hundredths = (t % 30) * 33 / 10;
  f.warning = t / 1800 == 0 && f.seconds <= 30;
  return f;
}

}  // namespace network

ScreenObject* NewRestTimeDisplay() { return new RestTimeDisplay; }

void RestTimeDisplay::Init(const ObjectParams* params) {
  id = params != nullptr ? (*params)[1] : 0;
  x = 500, y = 16;
  level = 256, levelStep = -8;
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kClockAni, 1) : nullptr;
  if (ani == nullptr) SYS_DebugPrint("rest time: \"%s\" is missing; the clock is not shown", kClockAni);
}

void RestTimeDisplay::Term() {
  if (ActiveRestTime == this) ActiveRestTime = nullptr;  // never left pointing at a swept clock
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

void RestTimeDisplay::Update() {
  level += levelStep;
  if ((levelStep < 0 && level <= 128) || (levelStep > 0 && level >= 256)) levelStep = -levelStep;
}

void RestTimeDisplay::Draw() {
  const network::ClockFace f = network::RestTimeFace(mSCR_TimeLeft_Get(id));
  aniSeq = f.warning ? 1 : 0;
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || ani == nullptr) return;
  const int32_t L = level;
  auto twoDigits = [&](int32_t value, int32_t dx) {
    int32_t digits[10] = {};
    AdvSplitDigits(value, digits, 2);
    ani->DrawFrame(s, x + dx + 2, y + 2, aniSeq, digits[1], kDrawAlpha, L / 2);
    ani->DrawFrame(s, x + dx, y, aniSeq, digits[1], kDrawAdditive, L);
    ani->DrawFrame(s, x + dx + 22, y + 2, aniSeq, digits[0], kDrawAlpha, L / 2);
    ani->DrawFrame(s, x + dx + 20, y, aniSeq, digits[0], kDrawAdditive, L);
  };
  auto fixed = [&](int32_t tick, int32_t sx, int32_t sy, int32_t fx, int32_t fy) {
    ani->DrawFrame(s, x + sx, y + sy, aniSeq, tick, kDrawAlpha, 128);
    ani->DrawFrame(s, x + fx, y + fy, aniSeq, tick, kDrawAdditive, 256);
  };
  twoDigits(f.minutes, 0);
  fixed(10, 38, 3, 36, 1);
  twoDigits(f.seconds, 52);
  fixed(10, 94, 3, 92, 1);
  twoDigits(f.hundredths, 108);
  fixed(11, -10, 13, -12, 11);
}

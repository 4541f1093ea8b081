#include "platform/random.h"
#include "screens/network/network.h"
#include "screens/services.h"

namespace {

constexpr const char kDownloadAni[] = "Download.ani";
constexpr const char kDoneSound[] = "Database02.wav";

}  // namespace

ScreenObject* NewDownloadEffect() { return new DownloadEffect; }

void DownloadEffect::Init(const ObjectParams*) {
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kDownloadAni, 0) : nullptr;
  if (ani == nullptr) SYS_DebugPrint("download: \"%s\" is missing; the bar runs unseen", kDownloadAni);
  done = AdvSoundCache != nullptr ? AdvSoundCache->Acquire(AdvMainGroup(), kDoneSound) : nullptr;
  if (done == nullptr) SYS_DebugPrint("download: \"%s\" is missing; the bar ends silently", kDoneSound);
  state = 0;
  progress = 0;
  step = 8;
}

void DownloadEffect::Term() {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
  if (done != nullptr && AdvSoundCache != nullptr) AdvSoundCache->Release(done);
  done = nullptr;
}

void DownloadEffect::Update() {
  switch (state) {
    case 0:
      progress += step;
      if (--step <= 0) {
        progress = 0;
        state = 1;
        step = 2 + plat::Rand() % 8;
        blink = 0;
        blinkStep = 16;
      }
      break;
    case 1:
      progress += 8;
      if (progress >= 256) {
        step = 8;
        progress = total;
        state = 3;
        if (done != nullptr) done->PlayOnce();
      } else if (--step <= 0) {
        state = 2;
      }
      break;
    case 2:
      if (++step >= 2) {
        state = 1;
        step = 8 + plat::Rand() % 8;
      }
      break;
    case 3:
      progress -= step;
      if (--step <= 0) {
        Kill();
        AdvWaitMode = 1;
      }
      break;
    default:
      break;
  }
  blink += blinkStep;
  if (blink <= 0 || blink >= 256) blinkStep = -blinkStep;
}

void DownloadEffect::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr) return;
  const uint16_t green = PackPixel(g_PixelFormat, 16, 128, 16);
  const int32_t p = progress;
  switch (state) {
    case 0: {
      const int32_t d = 132 * p / total, a = 256 * p / total;
      if (ani != nullptr) {
        ani->DrawFrameScaled(s, 320 - d, 200, 256, a, 0, 0, kDrawAdditive, a);
        ani->DrawFrameScaled(s, 320 + d, 200, 256, a, 0, 1, kDrawAdditive, a);
      }
      break;
    }
    case 1:
    case 2:
      if (ani != nullptr) {
        ani->DrawFrame(s, 188, 200, 0, 0, kDrawAdditive, 256);
        ani->DrawFrame(s, 452, 200, 0, 1, kDrawAdditive, 256);
        ani->DrawFrame(s, 320, 180, 0, 2, kDrawAdditive, blink);
      }
      s->FillRect(192, 194, 192 + p, 206, green, kDrawAdditive, 256);
      break;
    case 3: {
      const int32_t d = 132 * p / total, e = 128 * p / total, a = 512 * p / total, h = 256 * p / total;
      if (ani != nullptr) {
        ani->DrawFrameScaled(s, 320 - d, 200, 256, h, 0, 0, kDrawAdditive, a);
        ani->DrawFrameScaled(s, 320 + d, 200, 256, h, 0, 1, kDrawAdditive, a);
      }
      s->FillRect(320 - e, 194, 320 + e, 206, green, kDrawAdditive, a);
      break;
    }
    default:
      break;
  }
}

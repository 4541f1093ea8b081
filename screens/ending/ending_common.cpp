/*
 * Helpers shared by the ending's screen objects: numbers held within a limit, sine and cosine in
 * 1/256 units, and paired acquire and release of sprites and pictures. A failed acquire is logged
 * and gives null, so callers have to test the pointer before drawing. Objects give back in Term
 * what they acquired, and ForgetEffectSlots clears the global slots that still point at them.
 */
#include "screens/ending/ending.h"

#include <algorithm>
#include <cmath>

namespace ending {

int32_t HeldWord(int32_t value, const char* who) {
  const int32_t held = std::clamp(value, -kWordLimit, kWordLimit);
  if (held != value) SYS_DebugPrint("%s: %d is outside +-%d and is held to it", who, value, kWordLimit);
  return held;
}

namespace {

struct Trig {
  int16_t cos[256], sin[256];
  Trig() {
    for (int i = 0; i < 256; ++i) {
      const double a = i * 2.0 * 3.14159265358979323846 / 256.0;
      // Cutting toward zero keeps both signs alike: entry 32 is 181.02 cut to 181, entry 96 is
      // -181.02 cut to -181.
      cos[i] = static_cast<int16_t>(std::trunc(std::cos(a) * 256.0));
      sin[i] = static_cast<int16_t>(std::trunc(std::sin(a) * 256.0));
    }
  }
};
const Trig& Table() {
  static const Trig t;
  return t;
}

}  // namespace

// The mask wraps any angle into one turn of 256, negatives too: -56 reads entry 200.
int32_t Cos256(int32_t d) { return Table().cos[d & 255]; }
int32_t Sin256(int32_t d) { return Table().sin[d & 255]; }

void ForgetEffectSlots(const ScreenObject* object) {
  for (ScreenObject*& slot : EffectSlots)
    if (slot == object) slot = nullptr;
}

AniFile* AcquireAni(const char* name, int32_t colorKey, const char* who) {
  AniFile* ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), name, colorKey) : nullptr;
  if (ani == nullptr) SYS_DebugPrint("%s: \"%s\" is missing; it runs unseen", who, name);
  return ani;
}

void ReleaseAni(AniFile*& ani) {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

ImageSurface* AcquirePicture(const char* name, int32_t colorKey, const char* who) {
  ImageCache* cache = AdvImageCache();
  ImageSurface* picture =
      cache != nullptr && name != nullptr && name[0] != '\0' ? cache->Acquire(AdvMainGroup(), name, colorKey) : nullptr;
  if (picture == nullptr) SYS_DebugPrint("%s: \"%s\" is missing; it runs unseen", who, name != nullptr ? name : "");
  return picture;
}

void ReleasePicture(ImageSurface*& picture) {
  if (picture != nullptr && AdvImageCache() != nullptr) AdvImageCache()->Release(picture);
  picture = nullptr;
}

}  // namespace ending

#include "screens/ending/ending.h"

namespace ending {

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

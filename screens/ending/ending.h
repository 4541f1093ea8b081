// The closing credits and the ending: the staff roll captions, the ending
// pictures and the particle emitters that host command 129 makes and 130
// steers through EffectSlots. Every one of them clears the registers that
// still name it when it goes, so a register never outlives its object.
#pragma once
#include <cstdint>
#include <memory>

#include "adventure/services.h"

namespace ending {

// Empties every effect register that holds the object.
void ForgetEffectSlots(const ScreenObject* object);
// The animation of the main group (colour-key flag as given), reported by the
// class name when it is missing.
AniFile* AcquireAni(const char* name, int32_t colorKey, const char* who);
void ReleaseAni(AniFile*& ani);
ImageSurface* AcquirePicture(const char* name, int32_t colorKey, const char* who);
void ReleasePicture(ImageSurface*& picture);

}  // namespace ending

// ---------------------------------------------------------------------------
// Staff roll captions
// ---------------------------------------------------------------------------

// A caption of "Staffroll1.ani" that slides in with torn rows and scrolls up.
// Creation record: word 1 the tick of sequence 0 (the caption shown), 2 x, 3
// y, 8 the type (0 slides in from the left, 1 from the right, 3 and 4 hold at
// y 180 and 260 until closed).
class StaffRoll1 : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  int32_t tick = 0;
  int32_t fx = 0;  // x, 8.8 fixed point
  int32_t type = 0;
  int32_t speed = 0, accel = 0;
  int32_t level = 256;
};

// A caption of "Staffroll2.ani" with a sweeping light bar. Creation record:
// word 1 the tick, 2 x, 3 y. Holds until closed.
class StaffRoll2 : public ScreenObject {
 public:
  static constexpr int32_t kBars = 80;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  int32_t tick = 0;
  int32_t level = 256;
  int32_t bars[kBars] = {};
  int32_t lit = 0;
  int32_t side = 0;  // 0 sweeps from the left, 1 from the right, 2 from the centre
};

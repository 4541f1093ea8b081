// Bullets as the phase engine sees them: the handler tables by shot class,
// the chain end of a laser, a bullet's data block and the task links of
// actors that fire.
#pragma once
#include <cstdint>

#include "battle/services.h"

// Task links kept in TASK::work of mechs and bullets (task index + 1, 0 none).
constexpr int kTamaLinkParent = 0;  // the firing task
constexpr int kTamaLinkPrev = 1;    // previous bullet of the same parent
constexpr int kTamaLinkNext = 2;
constexpr int kTamaLinkFirst = 3;   // a parent's first and last bullet
constexpr int kTamaLinkLast = 4;
constexpr int kTamaLinkHit = 5;     // the object last hit

// The laser and wave buffers of shot classes 1 and 2.
struct TamaWave {
  uint16_t angleStep;
  int16_t low, high;
  int16_t offset;
  uint16_t step;
  int16_t direction;
  int32_t stepMin, stepMax;
};

// A bullet task's data block.
struct TamaData {
  uint16_t ownerSkill;  // the owning mech's running skill when fired, -999 none
  uint8_t firerPhase;
  uint8_t firerFrame;
  uint8_t reserved4[4];
  uint16_t* laser;  // shot class 1: the angle step from the previous segment
  TamaWave* wave;   // shot class 2
};

using TamaHandler = int (*)(TASK* firer);
extern const TamaHandler TAMA_PhaseSetupTable[3];
extern const TamaHandler TAMA_UpdateTable[3];
int TAMA_Volley_SetupBullet(TASK* firer);
int TAMA_Volley_SetupLaser(TASK* firer);
int TAMA_Volley_UpdateBullet(TASK* firer);
int TAMA_Volley_UpdateLaser(TASK* firer);
// A laser segment that hit: stop non-zero ends its advance.
void TAMA_Laser_Hit(TASK* laser, int stop);
// Every following segment of a laser gets pending slot 99.
void TAMA_Chain_End(TASK* bullet);
// The bullet's data block (tasks of type 6), or null.
TamaData* TAMA_Data(TASK* t);

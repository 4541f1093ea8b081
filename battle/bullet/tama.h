// Bullets as the phase engine sees them: the handler tables by shot class,
// the chain end of a laser, a bullet's data block and the task links of
// actors that fire.
#pragma once
#include <cstdint>

#include "battle/services.h"

// Task links kept in TASK::work of mechs and bullets (WAZA_Link values, 0 none).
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

// A bullet task's data block. The fields after the wave buffer are memory
// only: the life serial of the parent when the bullet was made (a parent
// freed and its record reused is never written through the link), and how
// many bullets lie between this one and the first firer that is no bullet.
struct TamaData {
  uint16_t ownerSkill;  // the owning mech's running skill when fired, -999 none
  uint8_t firerPhase;
  uint8_t firerFrame;
  uint8_t reserved4[4];
  uint16_t* laser;  // shot class 1: the angle step from the previous segment
  TamaWave* wave;   // shot class 2
  uint32_t parentSerial;
  uint8_t generation;
};

// Volley words of the firer's battle block (BattleBlock::volley).
enum TamaVolleyWord : int {
  TV_SIMULTANEOUS = 0, TV_COUNTDOWN, TV_ANGLE, TV_RANDOM, TV_POSITION, TV_HEIGHT,
  TV_ACC_SIMULTANEOUS, TV_ACC_INTERVAL, TV_ACC_ANGLE, TV_ACC_RANDOM, TV_ACC_POSITION, TV_ACC_HEIGHT,
  TV_BOUND_FROM, TV_BOUND_TO, TV_ANGLE_STEP,
};

// Bullets fired by bullets fired by ... stop at this depth (a type that
// fires itself would otherwise multiply until the pool is full).
constexpr int kTamaMaxGeneration = 32;

using TamaHandler = int (*)(TASK* firer);
using TamaCreateFn = void (*)(TASK* bullet, TASK* firer, int i);
extern const TamaHandler TAMA_PhaseSetupTable[3];
extern const TamaHandler TAMA_UpdateTable[3];
extern const TamaCreateFn TAMA_CreateTable[3];
int TAMA_Volley_SetupBullet(TASK* firer);
int TAMA_Volley_SetupLaser(TASK* firer);
int TAMA_Volley_UpdateBullet(TASK* firer);
int TAMA_Volley_UpdateLaser(TASK* firer);
void TAMA_Volley_Ramps(TASK* firer, int perShot);
void TAMA_Create_Bullet(TASK* bullet, TASK* firer, int i);
void TAMA_Create_Laser(TASK* bullet, TASK* firer, int i);
void TAMA_Pos_Set(TASK* bullet, TASK* firer);
void TAMA_Dir_Set(TASK* bullet, TASK* firer);
void TAMA_Chip_Set(TASK* bullet, TASK* firer);
// The target point of the fire direction.
void TAMA_Target_Get(TASK* bullet, TASK* firer, int32_t* x, int32_t* y);
// A bullet of the firer's current fire record (type checked against the
// table), running; null when none could be made (reported).
TASK* TAMA_Fire(TASK* firer, int i);
TASK* TAMA_Make(TASK* firer, int i);
int32_t TAMA_Main(TASK* bullet, int slot);
int32_t TAMA_OnFree(TASK* bullet);
// A laser segment has hit: the chain's re-hit delay, the volley and the
// chain after it, by the parent's fire record (keep: the segment goes on).
void TAMA_Laser_Hit(TASK* laser, int stop);
// Every following segment of a laser gets pending slot 99.
void TAMA_Chain_End(TASK* bullet);
// The bullet's data block (tasks of type 6), or null.
TamaData* TAMA_Data(TASK* t);
// The live segments of the firer's chain.
int TAMA_Chain_Count(TASK* firer);

// The bullet table's file.
inline constexpr const char* kTamaFile = "Dat\\Waza\\Tama.dat";
// Makes the table the list in the bytes (spare zero records after its
// count, not counted); fire records naming a type the table does not hold
// are reported and neutralised. 1, or 0 (reported) leaving the table as it was.
int TAMA_Data_Parse(const uint8_t* data, size_t size, int spare, const char* what);

// The battle snapshot: block 2 of every save file, the state of the battle
// side (clock, mechs, stage map and view 0, special animation objects, the
// director's state, the spawner and the effect streams). Its layout is fixed,
// little-endian, offsets from the start of the block; it is read through the
// bounds-checked cursor and checked whole before anything is built from it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "battle_modes/director/director.h"
#include "battle_modes/spawner/spawner.h"

namespace snap {

constexpr std::size_t kClock = 4;
constexpr std::size_t kMechs = 8;
constexpr std::size_t kMechSize = 172;
constexpr std::size_t kMapName = kMechs + kMekaSlotCount * kMechSize;
static_assert(kMapName == 5512);
constexpr std::size_t kArea = kMapName + kMapNameSize;
constexpr std::size_t kViewOwner = kArea + 4;
constexpr std::size_t kViewTaskA = kViewOwner + 4;
constexpr std::size_t kViewTaskB = kViewTaskA + 4;
constexpr std::size_t kCamera = kViewTaskB + 4;
constexpr int kCameraWords = 20;
constexpr std::size_t kZoom = kCamera + kCameraWords * 4;
constexpr int kZoomWords = 10;
constexpr std::size_t kAnimObjs = kZoom + kZoomWords * 4;
constexpr std::size_t kAnimObjSize = 84;
constexpr std::size_t kAnimObjsEnd = kAnimObjs + kMapSpecialObjects * kAnimObjSize;
// 32 zero bytes, then the director's state.
constexpr std::size_t kDirector = kAnimObjsEnd + 32;
static_assert(kArea == 5772 && kCamera == 5788 && kZoom == 5868 && kAnimObjs == 5908 && kDirector == 7284);
constexpr std::size_t kSpawner = kDirector + sizeof(DirectorState);
static_assert(kSpawner == 46432);
constexpr std::size_t kStreams = kSpawner + sizeof(SpawnerData);
static_assert(kStreams == kEftStreamSnapshotAt);
constexpr std::size_t kTail = kStreams + 8 * sizeof(EftStreamState);
static_assert(kTail == 48812 && kTail + 32 == BattleSnapshot::kSize);
// The camera words of the view's task indices (a, b, c): they name tasks of
// the run that saved, so a load never uses them.
constexpr int kCameraTaskA = 12;
static_assert(kCamera + kCameraTaskA * 4 == 5836);
// The spawner's first word when there was no spawner.
constexpr int32_t kNoSpawner = -1;
// A map object's program: step 0 idle, step 1 its door step.
constexpr int32_t kAnimObjSteps = 2;

// One mech slot of the snapshot (172 bytes; all 0 for an empty slot).
struct SnapComponent {
  uint8_t mode;
  uint8_t reserved1[3];
  int32_t start, base, offset, step, current;
};
static_assert(sizeof(SnapComponent) == 24 && sizeof(MotionComponent) == 24);

struct SnapMech {
  uint8_t present;
  uint8_t reserved1[3];
  int32_t x, y, z;
  int32_t facing;  // 0..7, the pattern offset of the mech's sprite
  int32_t team;
  int32_t type;
  int32_t rosterRow;
  int32_t level;
  int32_t lockTarget;  // mech ID of lock point 2's target, -1 none or itself
  int32_t health;
  int32_t barsLeft;
  int32_t pendingRecovery;
  uint8_t visible;
  uint8_t unlisted;
  uint16_t animation;
  uint16_t loop;
  uint8_t reserved58[2];
  SnapComponent vector0[4];
  uint8_t reserved156[16];
};
static_assert(sizeof(SnapMech) == kMechSize);
static_assert(offsetof(SnapMech, x) == 4 && offsetof(SnapMech, facing) == 16 && offsetof(SnapMech, team) == 20 &&
              offsetof(SnapMech, type) == 24 && offsetof(SnapMech, rosterRow) == 28 &&
              offsetof(SnapMech, level) == 32 && offsetof(SnapMech, lockTarget) == 36 &&
              offsetof(SnapMech, health) == 40 && offsetof(SnapMech, barsLeft) == 44 &&
              offsetof(SnapMech, pendingRecovery) == 48 && offsetof(SnapMech, visible) == 52 &&
              offsetof(SnapMech, unlisted) == 53 && offsetof(SnapMech, animation) == 54 &&
              offsetof(SnapMech, loop) == 56 && offsetof(SnapMech, vector0) == 60 &&
              offsetof(SnapMech, reserved156) == 156);

// One special animation object (84 bytes).
struct SnapAnimObj {
  int32_t step;      // current step of its exec slot 0
  int32_t x, y, z;   // of its sprite object
  SpritePart part;   // the first part of the pattern it shows: the door's moving part
  int32_t speed, distance, kind;
  uint8_t reserved68[16];
};
static_assert(sizeof(SnapAnimObj) == kAnimObjSize);
static_assert(offsetof(SnapAnimObj, x) == 4 && offsetof(SnapAnimObj, part) == 16 &&
              offsetof(SnapAnimObj, speed) == 56 && offsetof(SnapAnimObj, reserved68) == 68);

// The snapshot decoded.
struct Contents {
  int32_t clock = 0;
  SnapMech mechs[kMekaSlotCount] = {};
  char mapName[kMapNameSize] = {};
  int32_t area = 0;
  int32_t viewOwner = -1, viewTaskA = -1, viewTaskB = -1;
  int32_t camera[kCameraWords] = {};
  int32_t zoom[kZoomWords] = {};
  SnapAnimObj animObjs[kMapSpecialObjects] = {};
  int animObjCount = 0;  // records in use (memory only)
  DirectorState director{};
  bool spawner = false;
  SpawnerData spawnerData{};
  EftStreamState streams[8] = {};  // kind kEftStreamFree: an idle slot
};

// The byte image and its decoding. Encode leaves the stream records to
// EFT_Stream_Save; Decode fails (false) only when the cursor runs out, which
// a 48,844-byte block never does.
void Encode(const Contents& c, uint8_t* block);
bool Decode(const uint8_t* block, Contents* c);
// Word i of view 0's camera run (target mode .. quake decay) and zoom run
// (zoom x .. target zoom y), in the snapshot's order.
int32_t CameraWord(const MapViewData& v, int i);
void SetCameraWord(MapViewData* v, int i, int32_t value);
int32_t ZoomWord(const MapViewData& v, int i);
void SetZoomWord(MapViewData* v, int i, int32_t value);
// The first fault of a decoded snapshot, or null when every field a load
// uses is in range.
const char* Check(const Contents& c);

}  // namespace snap

// The mech, map and spawner parts of saving and loading.
void BAT_Snap_SaveMechs(snap::Contents* c);
void BAT_Snap_SaveMap(snap::Contents* c);
void BAT_Snap_LoadMechs(const snap::Contents& c, const DirectorState& kept);
void BAT_Snap_LoadMap(const snap::Contents& c);
// The spawner's data block into the snapshot (kNoSpawner without one), and a
// spawner made from a checked one, its waiting entries counted in their teams.
void sECNT_Snap_Save(snap::Contents* c);
void sECNT_Snap_Load(const snap::Contents& c);

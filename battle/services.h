// What the battle world offers its neighbours (the shell, the battle modes,
// the adventure side and the editor). Sections follow the battle world's
// modules; each module adds its declarations to its own section.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/services.h"

// ---------------------------------------------------------------------------
// Mechs: roster, slot table, mech task
// ---------------------------------------------------------------------------

constexpr int kMekaSlotCount = 32;

// The mech slot table: the tasks of the mechs placed in a battle, by mech ID
// (0 = the player's mech); empty entries are null.
extern TASK* MekaSlot[kMekaSlotCount];

// Zeroes the mech slot table (start-up).
void MEKA_ClearSlots();
// Distance table and nearest enemy of every placed mech; once a frame before
// the tasks run while the battle tasks run.
void MEKA_UpdateDistances();
// The mech of an ID when its slot holds a task in use, else null.
TASK* MEKA_GetLive(int id);
// Fields the shell's hot keys change: health (1/16 points of the current bar)
// and bars left (negative = defeated) in the mech data block, and the side
// (team, byte 3 of the battle block). Null / -1 when the task has no such block.
int16_t* MEKA_HealthOf(TASK* mech);
int16_t* MEKA_BarsLeftOf(TASK* mech);
int MEKA_SideOf(TASK* mech);

// The mech data block: the private data of a mech task, fields in their
// order (the mech task fills it; the phase engine reads and writes the
// fields of its skills and combos).
constexpr int kMekaAttackSlots = 13;
constexpr int kMekaComboList = 25;
struct PilotSkillBlock;
struct MekaDataBlock {
  uint32_t spriteSet;
  uint8_t type;  // 0, 1 player side; 2, 3 program parameters; 4 computer-controlled
  int8_t level;
  uint8_t unlisted;
  int32_t hoverHeight;
  int16_t speedClass;
  int16_t strikePower, strikeHeatRate, shootPower, shootHeatRate;
  int16_t health;
  int16_t barsLeft;
  int16_t barCount;
  int32_t pendingRecovery;
  int16_t heat;
  int16_t heatLimit;
  uint16_t defence;
  uint16_t armour;
  int16_t motionSe[6];
  uint8_t motionState;
  uint8_t bodyKind;
  int8_t wazaRunning;
  uint8_t forcedGrade;
  uint8_t posture;  // 0 ordinary, 1 dashing, 2 rushing, 3 down, 4 warping
  int16_t special;
  uint8_t comboFlag, comboTimer, chainFlag;
  int8_t guard;
  uint8_t specialUsed;
  uint16_t slotHits[kMekaAttackSlots];
  uint8_t slotUsed[12];
  uint8_t comboExtra;
  int32_t slotDamage[kMekaAttackSlots];
  int32_t slotBattleDamage[kMekaAttackSlots];
  uint16_t slotUses[kMekaAttackSlots];
  int8_t lastSlot;
  int16_t comboHits;
  int32_t comboDamage;
  int32_t comboBonus;
  int16_t comboList[kMekaComboList];  // -999 empty
  int8_t comboCount;
  int32_t queuedSlot;
  int16_t defeatCountdown;
  void* cpuState;
  TASK* damageGauge;
  TASK* lockSight;
  TASK* counters[2];
  PilotSkillBlock* skillBlock;
};
static_assert(offsetof(MekaDataBlock, health) == 22 && offsetof(MekaDataBlock, barsLeft) == 24);
// It fits the 360 bytes the mech task allocates (exactly, with 8-byte pointers).
static_assert(sizeof(MekaDataBlock) <= 360);
// The data block of a mech task, or null.
MekaDataBlock* MEKA_Block(TASK* t);
// Shows an animation on the mech's sprite unless a skill runs and force is 0.
void MEKA_SetAnim(int force, TASK* task, int animation, int restart, int loop);
// The heat a skill costs the mech (0..130); adds heat (-1, 0, 1 or 2); adds
// to the special gauge (1 when it has just become full).
int MEKA_GetWazaCost(TASK* task, int waza);
int MEKA_AddHeat(TASK* task, int amount);
int MEKA_AddSpecial(TASK* task, int amount);
// The computer opponent targeted by a mech that starts a skill may react.
int CPU_CheckReaction(TASK* attacker);

// The mech task (type 5): creation, motion states, control modes, facing.
// Control modes of exec slot 1: 0 idle, 1 player, 2 none, 3 practice, 4
// computer, 5 and 6 scripted moves. Motion states of slot 2: 0 stand, 1 walk,
// 2 dash, 3 brake, 4 rush, 5 jump, 6 down, 7 get up, 8 warp in, 9 and 10 warp out.
TASK* MEKA_Create(int team, int id, int rosterRow, int level, int type, int32_t x, int32_t y, int32_t z,
                  int32_t direction, int controlMode);
int32_t MEKA_Destroy(TASK* task);
int32_t MEKA_SetMotion(TASK* task, int state);
void MEKA_SetParams(TASK* task, int init);
int MEKA_ResetState(TASK* task, int init);
void MEKA_SetWazaGrade(TASK* task, int grade);
void MEKA_ReleaseTargetOf(int id);
void MEKA_ViewBetweenTarget(TASK* task);
void MEKA_UpdateTargets(TASK* task);
void MEKA_AutoTarget(TASK* task);
int MEKA_CheckLanding(TASK* task);
int MEKA_CheckDash(TASK* task);
int MEKA_StepMotion(TASK* task, int direction);
// The first target (lock point 2's task) of a mech when it is live, else null.
TASK* MEKA_FirstTarget(TASK* task);
// Attack choice, gauges, combo and defeat.
int MEKA_ChooseWaza(TASK* task, int queue);
void MEKA_CountWazaUse(TASK* task, int slot, int waza);
void MEKA_TickCombo(TASK* task);
void MEKA_EndCombo(TASK* task);
void MEKA_SetDefeatTimer(TASK* task, int frames);
int MEKA_HitDefeatTimer(TASK* attacker, TASK* victim);
int MEKA_TickDefeatTimer(TASK* task);
int MEKA_Defeat(TASK* task, int byTimer);
void MEKA_GiveReward(TASK* task, int points, int percent);
// The computer opponent's step of a mech of control mode 4.
void CpuAiStep(TASK* task);

// ---------------------------------------------------------------------------
// Stage map, terrain queries, views, view rendering, doors and map objects
// ---------------------------------------------------------------------------

constexpr int kMapViews = 8;
constexpr int kMapAreas = 8;
constexpr int kMapBackdrops = 8;
constexpr int kMapPoints = 16;
constexpr int kMapObjectsMax = 1000;
constexpr int kMapNameSize = 260;
constexpr int kMapSpecialObjects = 16;
constexpr int kMapObjectKinds = 512;  // object kinds are sequences of the object set

// One cell of the grid: the chip's top-left corner in the chip sheet (pixels,
// multiples of 16) and the two attribute bytes. Attribute A holds terrain bits
// (bit 0 solid); attribute B is the surface class 0..4.
struct MapCell {
  int32_t x, y;
  uint8_t attrA, attrB;
};
static_assert(sizeof(MapCell) == 12);

// The one stage map record; all zero (ids -1) while no map is loaded.
struct StageMap {
  uint8_t loaded = 0;  // 1 while a map is loaded (also after a failed read)
  char name[kMapNameSize] = {};            // as loaded: no folder, no extension
  char chipSheetName[kMapNameSize] = {};   // the stored name with ".grp"
  char objectSetName[kMapNameSize] = {};   // as stored
  int16_t columns = 0, rows = 0;           // grid size in cells
  int32_t width = 0, height = 0;           // pixels; columns x 16, rows x 16 once loaded
  int32_t chipSheet = -1;                  // bitmap id
  int32_t objectSet = -1;                  // sprite set slot
  int32_t objectCount = 0;
  int32_t objectTasks[kMapObjectsMax];     // task index of each map object, -1 none
  std::vector<MapCell> cells;              // columns x rows, row-major
  RECT areas[kMapAreas] = {};
  const RECT* area = nullptr;              // the current area, null when none is selected
  int32_t areaIndex = -1;
  int32_t areaLeft = 0, areaTop = 0, areaRight = 0, areaBottom = 0;  // its bounds in cells
  RECT backdrops[kMapBackdrops] = {};
  POINT spawnPoints[kMapPoints] = {};
  POINT placementPoints[kMapPoints] = {};
  char backgrounds[kMapBackdrops][kMapNameSize] = {};
  TASK* views[kMapViews] = {};             // view tasks by view number
  // Doors: objects of each kind registered so far, and the special animation
  // objects the battle script plays by number.
  uint16_t doorCounts[kMapObjectKinds] = {};
  TASK* specialObjects[kMapSpecialObjects] = {};

  StageMap() {
    for (int32_t& t : objectTasks) t = -1;
  }
};
extern StageMap g_StageMap;

// Clears the stage map record and the view table (start-up); returns 0.
int Map_Init();
// Frees the map before, reads "Bmp\Map\%s.map" and marks the map loaded
// whatever the read gave (callers rely on the flag to release what was taken);
// returns the reader's result: 1 read, 0 failed (reported), leaving an empty
// grid or what was read so far, which every query, view and draw accepts.
int Map_Load(const char* name);
// 1 read, 0 failed.
int Map_ReadFile(const char* name);
// Releases the map's pictures, chip sheet, object set and cells; clears the
// record and the view table. Nothing when no map is loaded. Does not remove
// view or map object tasks.
void Map_Free();

// Terrain queries. Pixel positions map to cells by >> 4; n is the attribute A
// bit tested (every sweep caller asks for bit 0, solid).
// The attribute byte of the cell under the pixel, -1 outside the map.
int Map_GetAttrA(int32_t x, int32_t y);
int Map_GetAttrB(int32_t x, int32_t y);
// Makes area n (0..7, non-empty) the current area: 1; else 0 and no change.
int Map_SelectArea(int n);
// 1 when the line crosses no cell with bit n and stays in the current area.
int Map_CheckLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int n);
// 1 when the task's terrain body box can travel `distance` pixels along the
// direction of v without overlapping a cell with bit n nor leaving the grid;
// *steps counts the block steps taken (set to 0 first).
int Map_CheckSweep(TASK* task, const MotionVector* v, int32_t distance, int n, int32_t* steps);
// 1 when the rectangle lies wholly outside the map or touches a cell with bit
// n; else 0.
int Map_CheckBox(const RECT* rect, int n);

// The terrain copy of an actor's body box {dx, dy, width, height} relative
// to its position, in TaskDisplay::boxes (the collision code fills it), and
// the TaskBattle fields the views read.
constexpr int kBodyBoxTerrain = 2;
constexpr int kBattleViewTask = 12;     // i32 task index of the mech's view, -1 none
constexpr int kBattleBodyHeight = 296;  // i16 body height above the position
constexpr int kBattleStatus = 794;      // i8 status effect number; the byte after it counts hit-flash frames

// A pending strip of the chip ring: a column (orientation 0: ring x and
// map-to-ring y offset) or a row (1: map-to-ring x offset and ring y), with
// its map rectangle on chip edges.
struct MapStrip {
  uint8_t orientation;
  int32_t a, b;
  int32_t left, top, right, bottom;
};

// The data block of a view task.
struct MapViewData {
  int32_t index;                 // view number 0..7
  int32_t zoomBitmap;            // (w + m) x (h + m) bitmap a zoomed view is composed in
  int32_t originX, originY;      // map pixel at the top-left of the chip ring
  int32_t ringWidth, ringHeight; // W = w + m, H = h + m
  int16_t ringHalfWidth, ringHalfHeight;
  int16_t ringColumns, ringRows; // W / 16, H / 16
  int32_t width, height;         // on the screen, w and h
  int16_t halfWidth, halfHeight;
  int16_t ringColumns2, ringRows2;
  int32_t shownWidth, shownHeight;  // map area shown: w x zoom / 256
  int32_t ringX, ringY;          // where the origin lies in the ring bitmap
  int32_t screenX, screenY;      // top-left on the screen
  int32_t cameraLeft, cameraTop; // map pixel at the top-left of what is shown
  MapStrip strips[4];
  int32_t stripCount;
  int32_t mode;                  // 0 hold, 1 fixed point, 2 follow a, 3 between a and b
  int32_t cameraX, cameraY;      // camera centre, map pixels
  int32_t pointX, pointY;        // mode 1 target
  int32_t cameraFixX, cameraFixY;  // camera centre, 16.16
  int32_t spreadX, spreadY;      // mode 3 lean limit, negative = none
  int32_t speed;                 // 999 = jump to the target
  int32_t speedStep, speedTarget;
  int32_t taskA, taskB, taskC;   // task indices
  int32_t hitStop;               // hit-stop countdown, frames
  int32_t hitStopCounter;
  int32_t quakeAmplitude, quakeOffset;
  int32_t quakeDecay;            // 1024 and up; 0 never fades
  int32_t zoomX, zoomY;          // 256 = 1.0, below shows less of the map
  int32_t baseZoomX, baseZoomY;
  int32_t zoomStepX, zoomStepY;
  int32_t returnStepX, returnStepY;
  int32_t targetZoomX, targetZoomY;
};

// Views: tasks of type 3 (group battle, priority 3) in the view table.
TASK* Map_CreateView(int i, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m);
TASK* Map_MakeView(int i, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m);
int Map_SetViewLayout(TASK* view, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m);
int32_t Map_ViewDestroy(TASK* view);
// View i, or null (also for i outside 0..7).
TASK* Map_GetView(int i);
// The data block of a live view task, or null.
MapViewData* Map_ViewData(TASK* view);
// Makes the mech the owner of view i and view i the mech's view.
void Map_SetViewOwner(int i, TASK* mech);

// Camera. -999 leaves an argument unchanged where stated.
void Map_SetViewTarget(TASK* view, int32_t mode, int32_t a, int32_t b, int32_t c);
void Map_SetViewPointA(TASK* view, int32_t x, int32_t y);
void Map_SetViewPointB(TASK* view, int32_t x, int32_t y);
void Map_SetViewSpread(TASK* view, int32_t sx, int32_t sy);
void Map_SetViewSpeed(TASK* view, int32_t speed, int32_t target, int32_t step);
void Map_GetViewTargetPos(TASK* view, int32_t* x, int32_t* y);
void Map_MoveCamera(TASK* view, int32_t dy);
// Puts the camera centre at (x, y) (within the area) and redraws the ring; 1.
int Map_PlaceView(TASK* view, int32_t x, int32_t y);

// Quake and hit-stop.
void Map_QuakeView(TASK* view, int32_t frames, int32_t amplitude);
void Map_QuakeViewsAt(int32_t x, int32_t y, int32_t frames, int32_t amplitude);
void Map_QuakeOtherViewsAt(TASK* view, int32_t x, int32_t y, int32_t frames, int32_t amplitude);
// Null view: every active view.
void Map_SetQuakeDecay(TASK* view, int32_t decay);
void Map_ResetViewQuake(TASK* view);
void Map_StepQuake(TASK* view);
// -1 none, 0 held, 1 a fourth frame, 2 ended this frame.
int Map_StepViewHitStop(TASK* view);
// Hit-stop of the views for this frame: 1 in each flag when mech sprites and
// effect sprites animate.
void Map_StepHitStop(int* mechAnim, int* effectAnim);
// 2 map hidden, 3 a hit-stop in its last frame, 1 a hit-stop runs, 0 none.
int Map_GetHitStopState();

// Zoom, on the script's scale (256 = 1.0, 512 twice as large); -999 keeps.
void Map_SetViewZoom(TASK* view, int32_t zoom, int32_t target, int32_t step, int32_t returnStep);
void Map_StepViewZoom(TASK* view);

// The view task's per-frame step (quake, camera).
int32_t Map_ViewStep(TASK* t, int slot);

// Pass 2 of the render-pass task: draws every stage view with its sprites;
// returns the task's next index.
int32_t Map_RenderViews(TASK* t, int slot);
// The camera and zoom step of every view on a frame that is not drawn, so
// that the battle goes on the same whether frames are drawn or skipped.
void Map_StepViewZooms();

// Map objects and doors (tasks of type 4, group battle).
TASK* DOOR_MakeObject(int32_t index, int32_t kind, int32_t x, int32_t y);
// Starts the object's current door kind.
void DOOR_RunStep(TASK* object);
// Plays action m of special animation object n: 1 started, 0 not registered
// (reported); stops it (exec slot 0 back to idle).
int DOOR_PlayAction(int n, int m);
void DOOR_StopAction(int n);
// Frees every map object task.
void DOOR_RemoveMapObjects();
// What the battle snapshot keeps of a map object's data block: its speed,
// distance and kind words; false for a task that is no map object.
bool DOOR_SnapWords_Get(TASK* object, int32_t words[3]);
bool DOOR_SnapWords_Set(TASK* object, const int32_t words[3]);
void SYS_Nop();

// ---------------------------------------------------------------------------
// Collision manager, hit tests, hit resolution, motion against terrain
// ---------------------------------------------------------------------------

struct WazaRecoil;
// The one collision manager task (type 9, priority 3), null when none.
extern TASK* HIT_ColMgrTask;
TASK* HIT_ColMgr_Make();
void HIT_ColMgr_Del();
int32_t HIT_ColMgr_Step(TASK* task, int slot);
void HIT_Pairs_Proc(TASK* manager, TASK** list, int n);
// 1 when attacker a hits target t; the hit position in x, y, z.
int HIT_Test(TASK* manager, TASK* a, TASK* t, int32_t* x, int32_t* y, int32_t* z);
void HIT_Clash(TASK* a, TASK* b, int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz);
void HIT_Special_Sparkle(TASK* mech);
// The collision body of a mech or bullet from its sprite's current pattern.
void HIT_Body_Set(TASK* task);
// Result bits of HIT_Apply.
constexpr int kHitDeflected = 1, kHitHit = 2, kHitInterrupted = 4;
int HIT_Apply(TASK* a, TASK* t, int32_t x, int32_t y, int32_t z);
int HIT_Damage_Calc(TASK* a, TASK* t);
void HIT_Armour_Sub(TASK* a, TASK* t, int damage);
int HIT_Damage_Apply(TASK* a, TASK* t, int damage);
void HIT_Defeat_Blow(TASK* a, TASK* t);
void HIT_Quake(TASK* a, TASK* t, int32_t x, int32_t y, int32_t z, int kind);
void HIT_Zoom(TASK* a, TASK* t);
int HIT_Recoil_Mech(TASK* a, TASK* t);
int HIT_Recoil_Bullet(TASK* a, TASK* t);
void HIT_Recoil_Set(TASK* a, TASK* t, int kind);
void HIT_Launch(TASK* a, TASK* t, int32_t speed, int kind);
void HIT_Contact_Mark(TASK* a, TASK* t);
// The recoil record a down applies: the battle block's down flag is set
// while a copy is held here (a copy, so the attacker's record may go).
const WazaRecoil* HIT_DownRecoil(TASK* t);
void HIT_SetDown(TASK* t, const WazaRecoil* rec);
void HIT_ClearDown(TASK* t);

// Motion of the listed actors; the list loses the actors freed on the way;
// result the new count.
int MOVE_Proc(TASK* manager, TASK** list, int count);
void MOVE_Mech(TASK* task);
void MOVE_Bullet(TASK* task);
void MOVE_Laser(TASK* task);
int MOVE_Step(TASK* task);
int MOVE_Follow(TASK* task);
int MOVE_CheckObstacle(TASK* task);
void MOVE_Facing(TASK* task, int32_t oldX, int32_t oldDrawnY);
void WAZA_Jump_Step(TASK* task);
// Contact flag bits of the battle block.
constexpr uint8_t kContactObjects = 0x10, kContactCells = 0x20, kContactEdges = 0x40;

// ---------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------

void EFT_Init();
void EFT_Exit();
// Spawns an effect of a kind for a parent task (or none); the effect task or
// null (an unknown kind, a kind that needs a parent given none, a full task
// pool or sprite table, or no effect sprite set).
TASK* EFT_Make(TASK* parent, int kind, int32_t x, int32_t y, int32_t z);
TASK* EFT_MakeTask(TASK* parent, int kind, int32_t x, int32_t y, int32_t z);
int32_t EFT_Update(TASK* task, int slot);
int32_t EFT_Destroy(TASK* task);
// Landing or impact effects by the surface class under (x, y); mode < 0
// chooses the strength from the task's fall, 0 light, other heavy.
void EFT_SurfaceHit(TASK* task, int32_t x, int32_t y, int mode);
// EFT_SurfaceHit under a task's feet; 0 for an invisible mech, else 1.
int EFT_BodySurface(TASK* task, int32_t r);
// The effects of an effect spec for the task at (x, y, z).
void EFT_FromRecord(TASK* task, const struct WazaEftSpec* spec, int32_t x, int32_t y, int32_t z);
// Vector 1 of a task on, only its third component active, held at -128.
void VEC_InitVector1(TASK* task);

// Effect streams: eight numbered emitters (tasks of type 8).
struct EftStreamState {
  int32_t slot, kind;
  int32_t x, y, z;
  int32_t spread;
  int32_t count;     // 999 endless
  int32_t interval;  // negative: 1 to 1 - interval frames at random
  int32_t mech;      // followed mech slot, -1 none
  int32_t countdown;
};
static_assert(sizeof(EftStreamState) == 40);
constexpr int32_t kEftStreamEndless = 999;
constexpr int32_t kEftStreamFree = -999;         // kind of a free slot's snapshot record
constexpr std::size_t kEftStreamSnapshotAt = 48492;  // 8 records of 40 bytes in the battle snapshot
TASK* EFT_Stream_Make(int n, int kind, int count, int interval);
TASK* EFT_Stream_MakeTask(int n, int kind, int count, int interval);
void EFT_Stream_Del(int n);
void EFT_Stream_SetPos(int n, int32_t x, int32_t y, int32_t z);
void EFT_Stream_SetMeka(int n, int mech);
void EFT_Stream_SetSpread(int n, int32_t s);
int32_t EFT_Stream_Step(TASK* task, int slot);
// The stream's state, or null when stream n is not running.
EftStreamState* EFT_Stream_Get(int n);
// Write or restore the 8 records in a 48,844-byte battle snapshot area.
void EFT_Stream_Save(uint8_t* snapshot);
void EFT_Stream_Load(const uint8_t* snapshot);

// ===========================================================================
// Records and operations the adventure side and the battle data editor use.
// The stand-ins hold the fields; the operations do the least their callers
// rely on until the battle world's modules are built.
// ===========================================================================

class SoundBuffer;
struct WazaPhase;
struct WazaPhaseFrame;
struct CpuData;

// ---------------------------------------------------------------------------
// Mech roster and mech data
// ---------------------------------------------------------------------------

constexpr int kMekaRosterRows = 80;

// One row of the static mech roster (532 bytes).
struct MekaRosterRow {
  char name[260];  // display name, Shift-JIS
  char stem[256];  // file stem of the kind's files
  uint32_t unused;
  uint16_t face;  // low byte: face cell (-1 none); high byte: group
  int8_t mechClass;
  uint8_t zero523;
  int16_t reward;
  int16_t hoverHeight;
  uint8_t lightBody;
  uint8_t range;
  uint8_t databaseStep;
  uint8_t zero531;
};
static_assert(sizeof(MekaRosterRow) == 532);
static_assert(offsetof(MekaRosterRow, stem) == 260 && offsetof(MekaRosterRow, face) == 520 &&
              offsetof(MekaRosterRow, reward) == 524 && offsetof(MekaRosterRow, databaseStep) == 530);

extern MekaRosterRow MekaRoster[kMekaRosterRows];

// The roster's rows are game content, read at start-up from "Dat\Meka.dat":
// 80 rows of 532 bytes (fewer rows leave the rest empty). A row whose text is
// not terminated or whose stem is not a plain file name is reported and
// blanked; a file of another size is refused whole. 1 read, 0 not (the
// roster is then empty).
inline constexpr const char* kMekaRosterFile = "Dat\\Meka.dat";
int MEKA_Roster_Load();

// A mech sprite set draws from at most this many sheets.
constexpr int kMekaBitmaps = 48;

// The per-kind runtime row, by roster row.
struct MekaData {
  uint8_t spriteCount = 0;
  uint32_t spriteSet = 0;  // sprite set slot of the kind
  uint8_t wazaLoadCount = 0;
  int16_t wazaCount = 0;
  struct WazaRecord* waza = nullptr;
  uint8_t cpuLoadCount = 0;
  CpuData* cpu = nullptr;
  uint8_t voiceLoadCount = 0;
  SoundBuffer* voices[48] = {};  // index 4 x category + line
  // Memory only: the references this kind holds on each sheet of its sprite
  // set (basic motions and skills); the set's bitmap id is cleared with the
  // last, so it never names an entry the kind no longer holds.
  uint16_t bitmapHolds[kMekaBitmaps] = {};
};

extern MekaData MekaDataRows[kMekaRosterRows];

// Everything of a kind, counted: sprite set, basic-motion sheets, skill
// records, computer-opponent program, battle voices; the voice step's result.
int MEKA_LoadData(int row, int voiceFlag);
// Releases one load of each; 1 when the sprite set was freed.
int MEKA_UnloadData(int row);
// The kind's sprite set ("Bmp\Meka\%s.spr" without sheets), counted.
int MEKA_Spr_Load(int row);
int MEKA_Spr_Free(int row);
// Loads (load non-zero) or releases the sheets of the basic motions
// (sequences 0..54), or of skill w's actions (every skill for w < 0; every
// action for w = -2).
void MEKA_Bmp_Motion(int row, int load);
void MEKA_Bmp_Waza(int row, int w, int load);

// ---------------------------------------------------------------------------
// Skill records
// ---------------------------------------------------------------------------

// The stored records are the little-endian images of their leading bytes,
// read and written field by field (battle/skill/waza_file.cpp); the trailing
// array pointer is memory only and is never written. Every struct below has
// no implicit padding: reserved bytes are fields, so a record round-trips
// byte for byte.

// A range {minimum, maximum}; a minimum of -32768 leaves the value it would
// set unchanged.
constexpr int16_t kWazaKeep = -32768;
// A transition slot that names none.
constexpr int8_t kWazaNoSlot = -99;

struct WazaLoop {
  uint8_t slot;
  int8_t backSlot;
  uint8_t count;
};

struct WazaSpeedCalc {  // 15 bytes at 38, then 3 reserved
  int16_t initial[2];
  int16_t final_[2];
  int16_t increment[2];
  int8_t slowOwn;    // slow-down level of vector 0 while the phase runs
  int8_t slowKnock;  // of vector 2
  int8_t slowThird;  // not read
  uint8_t reserved[3];
};
static_assert(sizeof(WazaSpeedCalc) == 18);

struct WazaDirCalc {  // 24 bytes: move direction at 56, chip direction at 80
  int8_t mode;
  uint8_t flags;
  int16_t initial[2];
  int16_t final_[2];
  uint8_t reserved10[2];
  int32_t increment[2];  // 8.8 degrees per frame
  int8_t rates[3];       // not read
  uint8_t reserved23;
};
static_assert(sizeof(WazaDirCalc) == 24 && offsetof(WazaDirCalc, increment) == 12);

struct WazaJumpCalc {  // 23 bytes at 104, then 1 reserved
  uint8_t flags;
  int8_t speed[2];          // initial vertical speed, whole units
  uint8_t reserved3;
  int16_t initial[2];       // initial vertical increment (8.8)
  int16_t final_[2];
  int16_t step[2];
  int16_t minHeight[2];
  int8_t rates[3];          // not read
  uint8_t reserved23;
};
static_assert(sizeof(WazaJumpCalc) == 24 && offsetof(WazaJumpCalc, initial) == 4);

struct WazaZoomCalc {  // 14 bytes: the phase's zoom, a frame's scale, a hit's zoom
  uint8_t type;
  uint8_t flags;
  int16_t initial[2];
  int16_t final_[2];
  int16_t step[2];
};
static_assert(sizeof(WazaZoomCalc) == 14);

struct WazaCameraCalc {  // 8 bytes at 142
  int8_t mode;
  uint8_t flags;
  int16_t values[3];  // not read
};
static_assert(sizeof(WazaCameraCalc) == 8);

struct WazaEftSpec {  // 6 bytes
  int16_t kind;       // effect kind, -1 none
  uint8_t flags;      // not read
  uint8_t frequency;  // below 64: 64 - code effects
  int8_t box;         // hit box of the actor's sprite, -1 the position
  uint8_t reserved5;
};
static_assert(sizeof(WazaEftSpec) == 6);

struct WazaHit {  // 48 bytes at 150
  uint8_t flags;
  uint8_t attribute;
  uint8_t damageType;
  uint8_t reserved3;
  int16_t power;
  int16_t minPower;
  int16_t comboCorrection;
  uint8_t hitWait;
  uint8_t hitScale;
  uint8_t hitsChars;    // 254 never, 255 unlimited
  uint8_t hitsWeapons;
  int16_t vibration;
  int16_t timedExplosion;
  int16_t se;           // -1 none
  int8_t hurtVoice;
  uint8_t reserved21;
  WazaEftSpec mechEffect;
  WazaEftSpec bulletEffect;
  WazaZoomCalc zoom;
};
static_assert(sizeof(WazaHit) == 48 && offsetof(WazaHit, se) == 18 && offsetof(WazaHit, mechEffect) == 22 &&
              offsetof(WazaHit, zoom) == 34);

struct WazaRecoil {  // 14 bytes at 198 (toward mechs) and 212 (toward bullets)
  uint8_t flags;
  int8_t direction;
  uint8_t blowAway;
  int8_t count;
  int8_t hindrance;  // not read
  uint8_t reserved5;
  int16_t speed[3];  // initial, final, increment (8.8)
  int8_t launch;
  int8_t launchDown;
};
static_assert(sizeof(WazaRecoil) == 14);

struct WazaLockSpec {  // 16 bytes
  uint8_t flags;
  uint8_t kind1;
  uint8_t kind2;
  uint8_t reserved3;
  int32_t depth1;
  int32_t depth2;
  uint8_t boxMode;   // 0 none, 1 keep, 2 several, 3 one
  uint8_t several;   // 0 in order, 1 back and forth, 2 at random
  uint16_t boxMask;  // mode 2 mask, mode 3 box number + 1
};
static_assert(sizeof(WazaLockSpec) == 16);

struct WazaFire {  // 84 bytes at 240
  int16_t bulletType;  // index in the bullet table, -1 none
  uint8_t shotClass;   // 0 bullet, 1 laser, 2 wavy laser
  uint8_t rangeKind;
  int16_t se;
  uint8_t flags;
  uint8_t flags2;
  uint8_t reserved8[4];
  uint8_t direction;
  uint8_t chipDirection;
  int16_t loops;
  int16_t simultaneous[3];
  int16_t interval[3];
  int16_t angle[2];
  int32_t angleStep;
  int16_t random[2];
  int32_t randomStep;
  int16_t position[2];
  int32_t positionStep;
  int16_t height[2];
  int32_t heightStep;
  WazaLockSpec lock;
  WazaEftSpec effect;
  uint8_t reserved82[2];
};
static_assert(sizeof(WazaFire) == 84 && offsetof(WazaFire, angleStep) == 32 && offsetof(WazaFire, lock) == 60 &&
              offsetof(WazaFire, effect) == 76);

struct WazaVibration {  // 4 bytes at 324
  uint8_t when;  // 0 never, 1 phase entry, 2 landing, 3 each firing
  int8_t stopTime;
  int8_t size;
  uint8_t reserved3;
};

struct WazaAfterimage {  // 16 bytes at 328
  int8_t type;
  uint8_t flags;
  int16_t initial[2];
  int16_t final_[2];
  int16_t step[2];
  uint8_t reserved14[2];
};
static_assert(sizeof(WazaAfterimage) == 16);

struct WazaRecord {
  static constexpr std::size_t kStoredSize = 108;
  char name[40];
  uint8_t group;  // 0 normal, 1 special (single variant), 2 evasive
  uint8_t type;   // 0 strike, 1 shot, 2 special
  uint16_t cost;
  uint16_t maxHits;
  uint16_t actionCounter;
  uint16_t experience;
  uint8_t reserved50[2];
  int32_t distance;
  int32_t height;
  uint8_t distanceClasses;
  uint8_t heightClasses;
  int8_t phaseOrder[32];
  WazaLoop loops[4];
  int8_t phaseCount;
  uint8_t reserved107;
  WazaPhase* phases;
};

struct WazaPhase {
  static constexpr std::size_t kStoredSize = 396;
  uint8_t flags;
  uint8_t contact[7];
  int8_t smokeThreshold;
  uint8_t reserved9;
  // Transition slots, bytes 10..25: airborne, end of phase, end of frame list,
  // hits on characters below, hits on weapons below, landing, obstacle, hits
  // on characters, hits on weapons, near, far, origin gone, origin frame,
  // origin phase, owner's other skill, action counter out.
  int8_t nextSlot[16];
  // Bytes 26..37: counts for bytes 13, 14, 17, 18 and distances for 19, 20.
  int16_t thresholds[6];
  WazaSpeedCalc speed;
  WazaDirCalc moveDirection;
  WazaDirCalc facing;
  WazaJumpCalc jump;
  WazaZoomCalc zoom;
  WazaCameraCalc camera;
  WazaHit hit;
  WazaRecoil mechRecoil;
  WazaRecoil bulletRecoil;
  WazaEftSpec alwaysEffect;
  WazaEftSpec landingEffect;
  uint8_t reserved238[2];
  WazaFire fire;
  WazaVibration vibration;
  WazaAfterimage afterimage;
  WazaLockSpec lock[3];
  int8_t frameCount;
  uint8_t reserved393[3];
  WazaPhaseFrame* frames;
};

// Indices of WazaPhase::nextSlot.
enum WazaSlotField : int {
  WS_AIR = 0, WS_PHASE_END, WS_FRAMES_END, WS_CHARS_BELOW, WS_WEAPONS_BELOW, WS_LANDING, WS_OBSTACLE,
  WS_CHARS_HIT, WS_WEAPONS_HIT, WS_NEAR, WS_FAR, WS_ORIGIN_GONE, WS_ORIGIN_FRAME, WS_ORIGIN_PHASE,
  WS_OWNER_SKILL, WS_COUNTER_OUT,
};

struct WazaPhaseFrame {
  int16_t waitMin;  // negative ends the frame list; 255 loops the sequence
  int16_t waitMax;
  int16_t action;      // -1 keeps the current sequence
  int16_t dashAction;  // -1 the same as action
  uint8_t flags;
  uint8_t animType;    // 0 fit, 1 percent, 2 loop, 3 until landing, 4 until fired
  uint8_t directionCorrection;
  uint8_t reserved11;
  uint32_t attackBoxes;
  int8_t armourRate;
  uint8_t reserved17;
  uint16_t drawAttribute;  // 0..14
  uint16_t drawValue;
  int16_t playSe;
  uint8_t seLoop;
  uint8_t reserved25;
  int16_t stopSe;
  int8_t voiceCategory;
  int8_t voiceLine;
  uint8_t voiceProbability;
  uint8_t reserved31;
  WazaZoomCalc scale;
  uint8_t reserved46[2];
};
static_assert(sizeof(WazaPhaseFrame) == 48);
static_assert(offsetof(WazaPhaseFrame, attackBoxes) == 12 && offsetof(WazaPhaseFrame, drawAttribute) == 18 &&
              offsetof(WazaPhaseFrame, stopSe) == 26 && offsetof(WazaPhaseFrame, scale) == 32);
static_assert(offsetof(WazaRecord, distance) == 52 && offsetof(WazaRecord, phaseOrder) == 62 &&
              offsetof(WazaRecord, loops) == 94 && offsetof(WazaRecord, phaseCount) == 106 &&
              offsetof(WazaRecord, phases) >= WazaRecord::kStoredSize);
static_assert(offsetof(WazaPhase, thresholds) == 26 && offsetof(WazaPhase, speed) == 38 &&
              offsetof(WazaPhase, moveDirection) == 56 && offsetof(WazaPhase, facing) == 80 &&
              offsetof(WazaPhase, jump) == 104 && offsetof(WazaPhase, zoom) == 128 &&
              offsetof(WazaPhase, camera) == 142 && offsetof(WazaPhase, hit) == 150 &&
              offsetof(WazaPhase, mechRecoil) == 198 && offsetof(WazaPhase, bulletRecoil) == 212 &&
              offsetof(WazaPhase, alwaysEffect) == 226 && offsetof(WazaPhase, landingEffect) == 232 &&
              offsetof(WazaPhase, fire) == 240 && offsetof(WazaPhase, vibration) == 324 &&
              offsetof(WazaPhase, afterimage) == 328 && offsetof(WazaPhase, lock) == 344 &&
              offsetof(WazaPhase, frameCount) == 392 && offsetof(WazaPhase, frames) >= WazaPhase::kStoredSize);

// Defaults of the records and sub-records.
void WAZA_Record_Default(WazaRecord* record);
void WAZA_Phase_Default(WazaPhase* phase);
void WAZA_Frame_Default(WazaPhaseFrame* frame);
void WAZA_Speed_Default(WazaSpeedCalc* calc);
void WAZA_Calc_Default(WazaDirCalc* calc);
void WAZA_Jump_Default(WazaJumpCalc* calc);
void WAZA_Zoom_Default(WazaZoomCalc* calc);
void WAZA_Camera_Default(WazaCameraCalc* calc);
void WAZA_Hit_Default(WazaHit* hit);
void WAZA_Noke_Default(WazaRecoil* recoil);
void WAZA_EftSpec_Default(WazaEftSpec* spec);
void WAZA_Fire_Default(WazaFire* fire);
void WAZA_Vib_Default(WazaVibration* vib);
void WAZA_Lock_Default(WazaLockSpec* spec);
void WAZA_BoxSel_Default(WazaLockSpec* spec);

// Skill records of a mech, by roster row. Load counts one more holder (also
// when the file gave nothing) and reads the file on the first: 1 read, 0 not
// (later loads 1). Free drops one holder (never below 0) and deletes the
// records with the last; 1.
int WAZA_Meka_Load(int mech);
int WAZA_Meka_Free(int mech);
// Reads the mech's ".waz" with spare zero records after the count; 1 read, 0
// not. A missing file is created empty (only when none exists); any other
// failure writes nothing.
int WAZA_File_Load(int mech, int spare);
// Writes the mech's ".waz" through the atomic replace; 1 written, 0 not (the
// records stay in memory and the old file whole).
int WAZA_File_Save(int mech);
// Saves, reloads and appends one default record; 1 done, 0 not.
int WAZA_File_SaveReload(int mech);
// True while the kind's records are loaded and came from its file (or no
// file existed): saving them then loses nothing of the file.
bool WAZA_FromFile(int mech);
void WAZA_Record_Ins(int mech, int i);
void WAZA_Record_Del(int mech, int i);
void WAZA_Record_Copy(int mech, const WazaRecord* source, int i);
// A copy of a record with phases and frames of its own; false when it could
// not be made.
bool WAZA_Record_Clone(const WazaRecord& from, WazaRecord* to);
void WAZA_Phase_Ins(WazaRecord* record, int i);
void WAZA_Phase_Del(WazaRecord* record, int i);
void WAZA_Phase_Copy(WazaRecord* record, int a, int b);
void WAZA_Entry_Ins(WazaPhase* phase, int i);
void WAZA_Entry_Del(WazaPhase* phase, int i);
// Frees a record's phases and frames (count 0); the record itself stays.
void WAZA_Record_Free(WazaRecord* record);
// Register or release what skill i of the mech uses (every skill for i < 0):
// the sprite images of its actions, its sound effects, the effect actions of
// the bullet types it fires.
void WAZA_Res_Load(int mech, int i);
void WAZA_Res_Free(int mech, int i);
// Register or release the sound effects and effect actions a record uses,
// following the bullet types its phases fire (a type already being followed
// is not followed again).
void WAZA_Se_Load(const WazaRecord* record);
void WAZA_Se_Free(const WazaRecord* record);
void WAZA_Eft_Load(const WazaRecord* record);
void WAZA_Eft_Free(const WazaRecord* record);
// Equipment sets of the player's skill block: select set 0..9, write a skill
// record number into slot 0..12 of the current set.
void WAZA_EquipSet_Select(int set);
void WAZA_EquipSet_Put(int slot, int record);
// The base variant of skill i: the mech's roster row; any roster row; the
// player's kind (row 0).
int WAZA_Base_Get(TASK* task, int i);
int WAZA_Base_GetNo(int row, int i);
int WAZA_Base_Get(int record);
// Name, grade, experience, full and reduced cost of the player mech's skill
// record; the name buffer holds at least 40 bytes.
void WAZA_Info_Get(int record, char* name, int* grade, int* experience, int* cost, int* reducedCost);

// ---------------------------------------------------------------------------
// Skill phase engine: the battle block of a mech or bullet
// ---------------------------------------------------------------------------

// A lock point: a target (task index + 1, 0 none), its position, the
// distances from the actor, the chosen hit box's offset and the box
// selection state.
struct WazaBoxState {
  int8_t box;
  uint8_t cursor;
  int8_t step;
};
struct WazaLockPoint {
  int32_t target;
  int32_t x, y, z;
  int32_t dx, dy, dz;
  int32_t ox, oy, oz;
  WazaBoxState sel;
  uint8_t reserved43;
};
static_assert(sizeof(WazaLockPoint) == 44);

// The battle block (TaskBattle's 812 bytes) with its fields at their offsets;
// the engine, the views and the animator read some of them as bytes. Tasks
// are kept as task indices; the running record is found again from the
// actor kind, roster row and skill number, so an array the editor grows
// never leaves a stale address behind.
struct BattleBlock {
  uint8_t actorKind;   // 0 mech, 1 bullet
  uint8_t shotClass;   // 0 bullet, 1 laser, 2 wavy laser
  uint8_t group;       // record byte 40 of the running skill
  uint8_t team;
  uint32_t mechId;     // the owning mech
  uint32_t rosterRow;  // whose skill records run
  int32_t view;        // task index of the mech's view, -1 none
  int32_t flame;       // missile flame effect, task index + 1 (0 none)
  int32_t smoke;       // missile smoke effect, task index + 1
  uint8_t smokeStarted;
  int8_t phase;        // -1 before the first phase
  int8_t pendingSlot;  // -99 none
  int8_t slot;
  uint8_t clockRaised;  // this actor raised BattleClockStop (lowered once)
  uint8_t loopCounters[4];
  uint8_t frame;
  uint8_t frameFinished;
  uint8_t clockEpoch;   // the reset epoch of that raise
  uint16_t stepDurations[128];
  int32_t loopCountdown;
  int16_t bodyHeight;
  int16_t bodyDepth;
  uint16_t subCellX, subCellY;
  int16_t dirSignX, dirSignY;
  uint8_t reserved308[8];
  int32_t dist2[32];
  int8_t nearestEnemy;
  uint8_t reserved445[3];
  int32_t actionCountdown;
  uint8_t presentation;
  uint8_t reserved453;
  uint16_t specialBonus;
  uint8_t lineClear;   // 255 not computed this frame
  uint8_t reserved457[3];
  WazaLockPoint lock[3];  // origin, move target, fire target
  WazaLockPoint fireLock;
  int16_t skill;       // -1 none
  uint8_t reserved638[2];
  uint32_t running;    // 1 while a skill runs
  int8_t equipSlot;
  uint8_t reserved645[3];
  int32_t shotsLeft;
  int32_t volley[15];
  WazaBoxState fireSel;
  uint8_t reserved715;
  uint16_t hitsLanded;
  int16_t hitsCharsLeft;    // 255 unlimited
  int16_t hitsWeaponsLeft;
  int8_t rehitDelay;
  uint8_t reserved723;
  int16_t armour;
  uint16_t hitStop;
  uint32_t animRequest[3];  // number, restart, loop
  uint32_t motionCounter;
  int32_t motionTimer;
  uint8_t entryByte748;
  uint8_t reserved749[3];
  uint32_t entryWord752;
  int32_t searchDistance;
  uint8_t entered;
  uint8_t frozen;
  uint8_t idleContact[7];
  uint8_t contactFlags;
  int8_t landingStep;
  int8_t landingImpact;
  int32_t verticalSpeed;
  int16_t minHeight;
  uint16_t blowAway;
  int16_t downTimer;
  int8_t airRecoil;
  uint8_t tumbleStep;
  uint32_t downFlag;
  int16_t scale[3];  // current, target, step
  int8_t status;
  uint8_t statusFlash;
  uint32_t blitMode;
  uint16_t blend;
  int16_t loopSe[4];  // -1 free
  uint8_t reserved810[2];
};
static_assert(sizeof(BattleBlock) == sizeof(TaskBattle));
static_assert(offsetof(BattleBlock, view) == kBattleViewTask && offsetof(BattleBlock, phase) == 25 &&
              offsetof(BattleBlock, frame) == 33 && offsetof(BattleBlock, frameFinished) == kBattleFrameFinished &&
              offsetof(BattleBlock, stepDurations) == kBattleStepDurations &&
              offsetof(BattleBlock, loopCountdown) == 292 && offsetof(BattleBlock, bodyHeight) == kBattleBodyHeight &&
              offsetof(BattleBlock, dist2) == 316 && offsetof(BattleBlock, nearestEnemy) == 444 &&
              offsetof(BattleBlock, actionCountdown) == 448 &&
              offsetof(BattleBlock, presentation) == kBattlePresentation && offsetof(BattleBlock, lineClear) == 456 &&
              offsetof(BattleBlock, lock) == 460 && offsetof(BattleBlock, fireLock) == 592 &&
              offsetof(BattleBlock, skill) == 636 && offsetof(BattleBlock, running) == 640 &&
              offsetof(BattleBlock, shotsLeft) == 648 && offsetof(BattleBlock, fireSel) == 712 &&
              offsetof(BattleBlock, hitsLanded) == 716 && offsetof(BattleBlock, hitStop) == 726 &&
              offsetof(BattleBlock, animRequest) == 728 && offsetof(BattleBlock, searchDistance) == 756 &&
              offsetof(BattleBlock, idleContact) == 762 && offsetof(BattleBlock, contactFlags) == 769 &&
              offsetof(BattleBlock, verticalSpeed) == 772 && offsetof(BattleBlock, downFlag) == 784 &&
              offsetof(BattleBlock, scale) == 788 && offsetof(BattleBlock, status) == kBattleStatus &&
              offsetof(BattleBlock, blitMode) == 796 && offsetof(BattleBlock, loopSe) == 802);

// The battle block of a task, or null.
BattleBlock* WAZA_Block(TASK* t);
// The record of the skill the actor runs, or null.
WazaRecord* WAZA_Running(TASK* t);
// The actor's current phase and frame, or null.
WazaPhase* WAZA_CurrentPhase(TASK* t);
WazaPhaseFrame* WAZA_CurrentFrame(TASK* t);
// The live task of a stored link (0 none; the task index with its record's
// life count, so a link to a freed task stays dead), and the link of a task.
TASK* WAZA_LinkTask(int32_t link);
int32_t WAZA_Link(const TASK* t);

// Installs the skill engine's hooks into the sprite animator and the motion
// vectors (start-up).
void WAZA_Init();

int WAZA_Start(TASK* task, int n);
void WAZA_Cancel(TASK* task);
void WAZA_End(TASK* task);
int WAZA_Main(TASK* task);
int WAZA_Phase_Enter(TASK* task, int slot);
int WAZA_Phase_CheckChange(TASK* task);
int WAZA_Phase_NextSlot(TASK* task);
int WAZA_Frame_Start(TASK* task, int f);
int WAZA_Frame_Timing(TASK* task);
int WAZA_Frame_CheckEnd(TASK* task);
void WAZA_Se_Start(BattleBlock* b, const WazaPhaseFrame* frame);
void WAZA_Se_StopOne(BattleBlock* b, const WazaPhaseFrame* frame);
void WAZA_Se_StopAll(BattleBlock* b);
void WAZA_Special_Start(TASK* task);
// The destructor of a mech or bullet calls it: a special-skill presentation
// the actor raised ends, its looping sound effects stop.
void WAZA_OnFree(TASK* task);

// Phase sub-records (set-ups on phase entry on vector v, per-frame handlers).
void WAZA_Speed_Setup(TASK* task, int v);
void WAZA_Jump_Setup(TASK* task, int v);
void WAZA_Dir_Setup(TASK* task, int v);
void WAZA_Chip_Setup(TASK* task, int v);
void WAZA_Chip_SetupNormal(TASK* task, int v);
void WAZA_Chip_SetupLaser(TASK* task, int v);
void WAZA_Chip_SetupWave(TASK* task, int v);
void WAZA_Dir_Track(TASK* task);
void WAZA_Laser_WaveStep(TASK* task);
void WAZA_Speed_TurnBrake(TASK* task);
void WAZA_Chip_Track(TASK* task);
void WAZA_Scale_Step(TASK* task);
void WAZA_Vib_LandStep(TASK* task);
void WAZA_Afterimage_Step(TASK* task);
void WAZA_Scale_Setup(TASK* task, int16_t* current, int16_t* target, int16_t* step);
// Spawns an effect spec at (x, y, z) for the actor.
void WAZA_EftSpec_Spawn(TASK* task, const WazaEftSpec* spec, int32_t x, int32_t y, int32_t z);
void WAZA_Vec_SetDir(TASK* task, int v, int32_t degrees);
void WAZA_Vec_SetFace(TASK* task, int v, int32_t degrees);
void WAZA_Vec_SetSpeed(TASK* task, int v, int32_t a, int32_t b, int32_t s);
void WAZA_Vec_SetKnock(TASK* task, int v, int32_t p, int32_t n);
int WAZA_Lock_Resolve(TASK* task, const WazaLockSpec* spec, WazaLockPoint* lock);
int WAZA_Lock_AddBox(TASK* task, const WazaLockSpec* spec, WazaLockPoint* lock, int box, WazaBoxState* state);
int WAZA_BoxSel_Next(const WazaLockSpec* spec, WazaBoxState* state);
// A range {min, max}: min + rand() % (max - min + 1), min when max < min.
int32_t WAZA_Range(int32_t min, int32_t max);

// ---------------------------------------------------------------------------
// Bullets
// ---------------------------------------------------------------------------

// The bullet types of "Dat\Waza\Tama.dat", in the skill record format.
struct BulletTable {
  int16_t count = 0;
  WazaRecord* records = nullptr;
};
extern BulletTable g_BulletTable;

// Reads "Dat\Waza\Tama.dat" with spare zero records after its count (the
// battle's start); 1 read, 0 not. A missing file is written from the
// current table (only when none exists); any other failure writes nothing.
int TAMA_Data_Load(int spare);
// Frees the whole table (the battle's end); 1.
int TAMA_Data_Del();
void TAMA_Type_Ins(int i);
void TAMA_Type_Del(int i);
void TAMA_Type_Copy(int a, int b);
// Writes "Dat\Waza\Tama.dat"; 1 written, 0 not.
int TAMA_Data_Save();
// Saves, reloads with one spare record, blanks and counts it; 1 done, 0 not.
int TAMA_Data_Reload();
// True while the table in memory is the file's (or no file existed); false
// outside a battle, after a failed read and after TAMA_Data_Del.
bool TAMA_FromFile();

// ---------------------------------------------------------------------------
// Effect actions and battle voices
// ---------------------------------------------------------------------------

// The sprite set slot of the shared effect set "Bmp\Effect\Effect.spr"
// (loaded without bitmaps), -1 while it is not loaded; its tables are the
// engine's sprite set tables.
extern int32_t EffectSpriteSetSlot;
// Register an effect action's images (counted), release one registration.
void EFT_Spr_Set(int action);
void EFT_Spr_Del(int action);

// Plays a loaded battle-voice line of a kind (category 0..11, line 0..3).
void VOICE_Test(int mech, int category, int line);
// A kind's voice lines, counted (flag 0 loads none); the load's result.
int VOICE_Load(int mech, int flag);
// Plays a voice line of a mech (line < 0: one at random).
void VOICE_Play(TASK* task, int category, int line);
void VOICE_Free(int mech);

// "Dat\BatVoice\%s.dat": 12 categories x 4 names, no header.
struct BattleVoiceList {
  char names[12][4][32];
};
static_assert(sizeof(BattleVoiceList) == 1536);
// What a voice list file holds after its 48 fields, kept by the reader so
// that writing the list back loses none of it.
struct BattleVoiceTail {
  std::vector<uint8_t> bytes;
  // False when the file holds more after the fields than the reader keeps
  // (kVoiceTailKept bytes): such a list is not written back.
  bool whole = true;
};
constexpr size_t kVoiceTailKept = 1 << 20;
// The kind's list: 1 read, 0 no file (the list empty), -1 a file that cannot
// be read or is no voice list (the list empty). Bytes after the fields are
// reported and kept in the tail.
int VOICE_List_Read(int row, BattleVoiceList* out, BattleVoiceTail* tail);
// Writes the kind's list and the tail after it through the atomic replace;
// 1 written, 0 not (the old file whole), also when the tail is not whole.
int VOICE_List_Write(int row, const BattleVoiceList& list, const BattleVoiceTail& tail);

// ---------------------------------------------------------------------------
// Computer-opponent data
// ---------------------------------------------------------------------------

struct CpuCondition {
  uint8_t priority;
  int8_t minLevel;
  uint8_t reserved2[2];
  int32_t barsLeftLimit;
  int32_t minDistance;
  int32_t maxDistance;
  int32_t lowerHeight;
  int32_t upperHeight;
  uint32_t ownExclusion;
  uint32_t targetExclusion;
  int16_t chance;  // per mille
  int16_t chancePerLevel;
};
static_assert(sizeof(CpuCondition) == 36);
static_assert(offsetof(CpuCondition, barsLeftLimit) == 4 && offsetof(CpuCondition, chance) == 32);

struct CpuBehavior {
  uint16_t flags;
  int8_t motion;
  int8_t movement;
  uint8_t reserved4[4];
  int8_t angleKind;
  uint8_t reserved9[3];
  int32_t angle;
  int8_t turnKind;
  uint8_t reserved17[3];
  int32_t speedClass;
  int32_t turnFactor;
  int8_t verticalKind;
  uint8_t reserved29[3];
  int32_t jumpHeight;
  int32_t maxJumpHeight;
  int8_t steering;
  uint8_t reserved41[3];
  int16_t spare;
  uint8_t reserved46[2];
  int16_t startDelay;
  int16_t duration;
  int16_t patternChance;
  uint8_t reserved54[2];
  CpuCondition start;
  uint32_t continueMask;
};
static_assert(sizeof(CpuBehavior) == 96);
static_assert(offsetof(CpuBehavior, angle) == 12 && offsetof(CpuBehavior, speedClass) == 20 &&
              offsetof(CpuBehavior, jumpHeight) == 32 && offsetof(CpuBehavior, startDelay) == 48 &&
              offsetof(CpuBehavior, start) == 56 && offsetof(CpuBehavior, continueMask) == 92);

struct CpuStep {
  uint8_t flags;
  uint8_t reserved1;
  int16_t waza;
  int16_t countType;
  int16_t duration;
  int16_t spare;
  int16_t switchChance;
  CpuCondition condition;
};
static_assert(sizeof(CpuStep) == 48);
static_assert(offsetof(CpuStep, switchChance) == 10 && offsetof(CpuStep, condition) == 12);

struct CpuPattern {
  int16_t word;  // kept by the editor
  int16_t stepCount;
  CpuStep* steps;
};

struct CpuReaction {
  uint8_t type;
  uint8_t reserved1;
  int16_t number;
  uint8_t priority;
  int8_t minLevel;
  int16_t chance;
  int16_t chancePerLevel;
  int16_t delay;
  int16_t delayPerLevel;
  uint8_t attackBits;
  uint8_t reserved15;
  uint16_t rangeHeightMask;
  uint8_t reserved18[2];
  uint32_t exclusionMask;
};
static_assert(sizeof(CpuReaction) == 24);
static_assert(offsetof(CpuReaction, chance) == 6 && offsetof(CpuReaction, attackBits) == 14 &&
              offsetof(CpuReaction, rangeHeightMask) == 16 && offsetof(CpuReaction, exclusionMask) == 20);

// A kind's computer-opponent program; the first 50 bytes are the stored head.
struct CpuData {
  int16_t values[16];  // bars, armour, defence, powers, heat rates and their per-level steps; spare words
  uint8_t bodyKind;
  uint8_t zero33;
  int16_t se[6];
  int16_t behaviorCount;
  CpuBehavior* behaviors;
  int16_t patternCount;
  CpuPattern* patterns;
  int16_t reactionCount;
  CpuReaction* reactions;
};
static_assert(offsetof(CpuData, bodyKind) == 32 && offsetof(CpuData, se) == 34 &&
              offsetof(CpuData, behaviorCount) == 46);

// By roster row, counted: the first load reads "Dat\Cpu\%s.cpu" (1; a short
// file leaves what it does not hold zero); when the file cannot be read the
// program takes the defaults (0), and a missing file is created with them
// (only when none exists). Free drops one holder and frees the program with
// the last; 1.
int CPU_Meka_Load(int mech);
int CPU_Meka_Free(int mech);
// Writes the kind's ".cpu" through the atomic replace; 1 written, 0 not (the
// program stays in memory and the old file whole).
int CPU_File_Save(int mech);
// True while the kind's program is loaded and came from its file (or no file
// existed).
bool CPU_FromFile(int mech);
// The loaded program of the kind takes the defaults: 1; 0 when none is loaded.
int CPU_Defaults(int mech);
// The editor's list operations. Insert puts a default record at i (appended
// when i is negative or at or beyond the count); delete removes record i, or
// every record for i < 0 (a pattern's steps with it); copy puts record a over
// record b (a pattern gets its own copy of the steps; a equal to b, or either
// out of range, changes nothing).
void CPU_Behavior_Ins(CpuData* data, int i);
void CPU_Behavior_Del(CpuData* data, int i);
void CPU_Behavior_Copy(CpuData* data, int a, int b);
void CPU_Pattern_Ins(CpuData* data, int i);
void CPU_Pattern_Del(CpuData* data, int i);
void CPU_Pattern_Copy(CpuData* data, int a, int b);
void CPU_Step_Ins(CpuPattern* pattern, int i);
void CPU_Step_Del(CpuPattern* pattern, int i);
void CPU_Step_Copy(CpuPattern* pattern, int a, int b);
void CPU_Reaction_Ins(CpuData* data, int i);
void CPU_Reaction_Del(CpuData* data, int i);
void CPU_Reaction_Copy(CpuData* data, int a, int b);

// The runtime state of a computer-controlled mech (type 4), in the mech data
// block's CPU state (84 bytes are allocated). Records are named by index into
// the kind's lists, so a list the editor changes leaves no stale address.
struct CpuState {
  uint8_t behaviorPhase;  // 0 choose, 1 waiting for the start delay, 2 running
  uint8_t ready;          // 0: wait until the running skill ends
  uint16_t elapsed;       // frames the behaviour has run
  int32_t behaviorCountdown;
  int16_t behavior;       // current behaviour, -1 none
  uint8_t patternPhase;   // 0 idle, 1 running, 2 waiting for the skill to end
  uint8_t reactionPhase;  // 0 none, 1 counting down, 2 done
  int32_t stepCountdown;
  int16_t step, pattern;  // current step and pattern, -1 none
  int16_t reaction;       // current reaction, -1 none
  int16_t spare;
  int32_t reactionCountdown;
  int32_t moveTarget;     // link of the task followed (WAZA_Link), 0 none
  int32_t pointX, pointY, pointZ;  // move point, relative to the mech
  int16_t wanderAngle;    // 0..359
  int8_t wanderTurn;      // -8..7
  uint8_t reserved;
  int32_t behaviorAngle;
  int32_t row;            // the kind whose program runs
};
static_assert(sizeof(CpuState) <= 84);

// The state of a type-4 mech, or null.
CpuState* CPU_State_Of(TASK* mech);
// Indices -1, ready, phases 0, the mech's kind (MEKA_SetParams, MEKA_ResetState).
void CPU_State_Init(TASK* mech);
// The pattern runner starts again (a mech getting up).
void CPU_Pattern_Reset(TASK* mech);
// The AI's two switches, movement and patterns (both on at first): -999
// keeps, 2 toggles, other values set; movement switched off puts every
// computer mech into motion state 0.
void CPU_Debug_Set(int move, int pattern);

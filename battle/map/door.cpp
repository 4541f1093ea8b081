// Map objects: one task per entry of the map's object list. An object that
// shows one unmirrored picture and is no door is static (baked into the chip
// layer); the others play their kind's animation through a sprite object. On
// some stages certain kinds are doors whose actions the battle script plays.
#include <algorithm>
#include <cstring>
#include <string>

#include "battle/map/map_internal.h"

namespace {

// Kept in `current` by an object that has no door actions. DOOR_Register replaces it with -1, a
// door at rest. Both are negative, so neither runs a step, but DOOR_MakeObjectTask tests for this
// exact value when it decides whether an object may be static.
constexpr int8_t kNoDoor = -99;

// Stage assignment: for each stage key, the listed object kinds and the door
// kinds of their actions 0, 1, 2, 3 (-1 = none).
struct KindDoors {
  // A negative kind ends the list. The 05_01_ob row fills all six places and has no end mark, so a
  // loop over it must also stop at the array's size.
  int16_t kind;
  int8_t doors[4];
};
struct StageDoors {
  const char* key;
  KindDoors kinds[6];
};
constexpr int8_t N = -1;
// The numbers in braces are rows of kDoorKindTable. For 00_00_ob, kind 6, action 0 is door kind 0,
// row {1, 1}: S1 sets speed 16 and plays door04, then M1 slides to base - 160. Action 1 is door
// kind 1, row {1, 5}, which slides back to the base.
const StageDoors kStages[] = {
    {"00_00_ob", {{6, {0, 1, N, N}}, {7, {2, 3, N, N}}, {-1, {}}}},
    {"00_01_ob", {{29, {4, 5, N, N}}, {30, {6, 7, N, N}}, {-1, {}}}},
    {"00_02_ob", {{0, {8, 9, N, N}}, {1, {10, 11, N, N}}, {-1, {}}}},
    {"01_00_ob", {{2, {12, 13, N, N}}, {3, {14, 15, N, N}}, {-1, {}}}},
    {"01_02_ob", {{80, {16, 17, N, N}}, {82, {18, 19, N, N}}, {-1, {}}}},
    {"02_01_ob", {{98, {20, 21, 22, N}}, {100, {23, 24, N, N}}, {101, {25, 26, N, N}}, {-1, {}}}},
    {"04_00_ob", {{84, {27, 28, N, N}}, {85, {29, 30, N, N}}, {86, {31, 32, N, N}}, {-1, {}}}},
    {"13_00_ob", {{78, {33, 34, N, N}}, {79, {35, 36, N, N}}, {-1, {}}}},
    {"06_00_ob", {{2, {37, 38, N, N}}, {3, {39, 40, N, N}}, {84, {41, 42, 43, 44}}, {85, {45, 46, 47, 48}}, {-1, {}}}},
    {"06_01_ob", {{4, {49, 50, 51, N}}, {5, {52, 53, 54, N}}, {-1, {}}}},
    {"06_02_ob", {{3, {55, 56, N, N}}, {4, {57, 58, N, N}}, {8, {59, 60, 61, N}}, {9, {62, 63, 64, N}}, {-1, {}}}},
    {"03_00_ob", {{53, {65, 66, N, N}}, {54, {67, 68, N, N}}, {-1, {}}}},
    {"05_01_ob",
     {{62, {69, 70, N, N}}, {63, {71, 72, N, N}}, {64, {73, 74, N, N}}, {65, {75, 76, N, N}}, {66, {77, 78, N, N}},
      {67, {79, 80, N, N}}}},
    {"14_00_ob", {{2, {81, 82, N, N}}, {3, {83, 84, N, N}}, {-1, {}}}},
};

// Start handlers: speed, distance (-1 keep), sound, and a put-in-place offset.
struct Start {
  int32_t speed;     // -1 keep
  int32_t distance;  // -1 keep
  const char* se;
  const char* se1;   // on channel 1
  int32_t put;       // x = base + put at once (kNoPut: no)
};
// Real offsets can be negative (S25 uses -400), so -1 could not mark "no offset" here as it does
// for speed and distance.
constexpr int32_t kNoPut = 0x7FFFFFFF;
// Indexed by the first number of a kDoorKindTable row and applied once by DOOR_RunStep. A kept
// speed or distance is whatever an earlier action left in the object.
const Start kStarts[43] = {
    {-1, -1, nullptr, nullptr, kNoPut},             // unused
    {16, -1, "door04", nullptr, kNoPut},            // S1
    {8, -1, "door01b", nullptr, kNoPut},            // S2
    {8, -1, nullptr, nullptr, kNoPut},              // S3
    {16, 109, "door01", nullptr, kNoPut},           // S4
    {16, -1, "door01", nullptr, kNoPut},            // S5
    {24, -1, "door01_02b", nullptr, kNoPut},        // S6
    {24, 160, "door01_02b", nullptr, kNoPut},       // S7
    {16, -1, "door01_02b", nullptr, kNoPut},        // S8
    {16, 176, "door01_02b", nullptr, kNoPut},       // S9
    {-1, -1, nullptr, nullptr, kNoPut},             // S10 (SYS_Nop)
    {16, 208, "door04", nullptr, kNoPut},           // S11
    {16, 208, nullptr, nullptr, kNoPut},            // S12
    {16, -1, nullptr, nullptr, kNoPut},             // S13
    {8, -1, "door01", nullptr, kNoPut},             // S14
    {8, 112, "door01", nullptr, kNoPut},            // S15
    {4, -1, "door01b", nullptr, kNoPut},            // S16
    {4, 64, nullptr, nullptr, kNoPut},              // S17
    {16, 128, "door09", nullptr, kNoPut},           // S18
    {16, -1, "door09", nullptr, kNoPut},            // S19
    {16, 128, nullptr, nullptr, kNoPut},            // S20
    {16, 96, "door02", nullptr, kNoPut},            // S21
    {16, -1, "door02", nullptr, kNoPut},            // S22
    {16, 96, nullptr, nullptr, kNoPut},             // S23
    {16, -1, "door10a", nullptr, kNoPut},           // S24
    {-1, -1, nullptr, nullptr, -400},               // S25
    {-1, -1, nullptr, nullptr, -200},               // S26
    {16, 400, nullptr, nullptr, kNoPut},            // S27
    {-1, -1, nullptr, nullptr, 200},                // S28
    {-1, 304, "door03", nullptr, kNoPut},           // S29
    {-1, -1, "door03", nullptr, kNoPut},            // S30
    {-1, 304, nullptr, nullptr, kNoPut},            // S31
    {16, 400, "door04", "door10a", kNoPut},         // S32
    {-1, -1, nullptr, nullptr, 400},                // S33
    {4, -1, "door01", nullptr, kNoPut},             // S34
    {4, 64, "door01", nullptr, kNoPut},             // S35
    {4, 64, "door01b", nullptr, kNoPut},            // S36
    {4, -1, nullptr, nullptr, kNoPut},              // S37
    {8, 96, "door01_02b", nullptr, kNoPut},         // S38
    {8, 96, nullptr, nullptr, kNoPut},              // S39
    {8, 80, "door01_02b", nullptr, kNoPut},         // S40
    {8, -1, "door01_02b", nullptr, kNoPut},         // S41
    {8, 80, nullptr, nullptr, kNoPut},              // S42
};

// Step handlers.
enum class Motion : uint8_t { Slide, Crawl, ShutterUp, ShutterDown, ShutterShut, Done };
// Where a slide ends: a fixed offset from the base, or the base plus or minus the object's
// `distance`, which the start handler may have set.
enum Limit : uint8_t { kFixed, kPlusDistance, kMinusDistance };
struct Step {
  Motion motion;
  Limit limit;
  int32_t offset;  // limit = base + offset (kFixed) or base +/- distance
  uint8_t stops;   // 0 none, 1 channel 0, 2 channels 0 and 1
};
// Indexed by the second number of a kDoorKindTable row and run once a frame until it reports done.
// The shutter motions use `limit` for nothing; only ShutterShut reads `offset`, as a height.
const Step kSteps[22] = {
    {Motion::Done, kFixed, 0, 0},              // unused
    {Motion::Slide, kFixed, -160, 1},          // M1
    {Motion::Slide, kFixed, 160, 0},           // M2
    {Motion::Slide, kFixed, 96, 0},            // M3
    {Motion::Slide, kFixed, -96, 1},           // M4
    {Motion::Slide, kFixed, 0, 1},             // M5
    {Motion::Slide, kFixed, -196, 1},          // M6
    {Motion::Slide, kFixed, 196, 0},           // M7
    {Motion::Slide, kPlusDistance, 0, 1},      // M8
    {Motion::Slide, kFixed, 0, 1},             // M9
    {Motion::ShutterUp, kFixed, 0, 1},         // M10
    {Motion::ShutterDown, kFixed, 0, 1},       // M11
    {Motion::ShutterShut, kFixed, 176, 0},     // M12
    {Motion::Slide, kMinusDistance, 0, 1},     // M13
    {Motion::Crawl, kMinusDistance, 0, 1},     // M14
    {Motion::Crawl, kFixed, 0, 1},             // M15
    {Motion::Crawl, kPlusDistance, 0, 0},      // M16
    {Motion::Crawl, kFixed, 0, 0},             // M17
    {Motion::Slide, kMinusDistance, 0, 2},     // M18
    {Motion::Slide, kPlusDistance, 0, 0},      // M19
    {Motion::Slide, kFixed, 0, 0},             // M20
    {Motion::Done, kFixed, 0, 0},              // M21
};

// The 85 door kinds: start and step handler numbers.
constexpr int kDoorKinds = 85;
// These numbers index kStarts and kSteps without a further check, so a new row must stay below 43
// in the first column and below 22 in the second.
const uint8_t kDoorKindTable[kDoorKinds][2] = {
    {1, 1},   {1, 5},   {13, 2},  {13, 20}, {2, 4},   {2, 5},   {3, 3},   {3, 20},  {2, 4},   {2, 5},
    {3, 3},   {3, 20},  {1, 6},   {1, 5},   {13, 7},  {13, 20}, {4, 8},   {5, 9},   {6, 10},  {7, 11},
    {8, 10},  {9, 11},  {10, 12}, {11, 13}, {1, 5},   {12, 19}, {13, 20}, {14, 10}, {15, 11}, {36, 13},
    {16, 5},  {17, 19}, {37, 20}, {18, 13}, {19, 5},  {20, 19}, {13, 20}, {21, 13}, {22, 5},  {23, 19},
    {13, 20}, {32, 18}, {24, 5},  {25, 21}, {26, 21}, {27, 19}, {13, 20}, {33, 21}, {28, 21}, {32, 18},
    {24, 5},  {25, 21}, {27, 19}, {13, 20}, {33, 21}, {29, 14}, {30, 15}, {31, 16}, {10, 17}, {32, 18},
    {24, 5},  {25, 21}, {27, 19}, {13, 20}, {33, 21}, {35, 13}, {34, 5},  {17, 19}, {37, 20}, {35, 13},
    {34, 5},  {17, 19}, {37, 20}, {36, 13}, {16, 5},  {17, 19}, {37, 20}, {38, 13}, {41, 5},  {39, 19},
    {3, 20},  {40, 13}, {41, 5},  {42, 19}, {3, 20},
};

// The stage key: the object set's file name without folder and extension.
std::string StageKey() {
  // The folder is cut before the extension, so a dot in a folder name cannot shorten the key. A
  // name ending in "\00_00_ob.xyz" gives "00_00_ob". DOOR_Assign compares the result exactly,
  // including case.
  std::string n(g_StageMap.objectSetName);
  const size_t slash = n.find_last_of("\\/");
  if (slash != std::string::npos) n.erase(0, slash + 1);
  const size_t dot = n.rfind('.');
  if (dot != std::string::npos) n.resize(dot);
  return n;
}

SpriteObject* DoorSprite(TASK* t) { return t && t->disp ? SPR_GetObject(t->disp->sprite) : nullptr; }

// The first part of the pattern the object shows (the shutters move it).
SpritePart* ShutterPart(TASK* t) {
  // The pattern is found by set and number, not by object, so a change to this part belongs to the
  // pattern itself and shows wherever that pattern is drawn.
  SpriteObject* o = DoorSprite(t);
  if (!o) return nullptr;
  SpritePattern* p = SPR_GetPatternMut(o->set, o->pattern + o->patternOffset);
  return (p && !p->parts.empty()) ? &p->parts[0] : nullptr;
}

// Called after each move, so the first frame uses the full start speed. From 16 the frames move
// 16, 14, 12, 10, 8, 6, 4 and then stay at 4; a start speed of 4 never changes.
void SlowDown(MapObjectData* d) {
  if (d->speed > 4) d->speed -= 2;
}

// The values are cumulative: 2 stops channel 0 as well as channel 1, which S32 uses for its second
// sound.
void StopSound(uint8_t stops) {
  if (stops >= 1) SE_StopChannel(0);
  if (stops >= 2) SE_StopChannel(1);
}

// One frame of the object's current door kind; true when done.
bool RunStepHandler(TASK* t, MapObjectData* d) {
  if (d->current < 0 || d->current >= kDoorKinds) return true;
  const Step& s = kSteps[kDoorKindTable[d->current][1]];
  switch (s.motion) {
    case Motion::Done:
      return true;
    case Motion::Slide:
    case Motion::Crawl: {
      SpriteObject* o = DoorSprite(t);
      if (!o) return true;
      // Limits are measured from the stored base `d->x`, not from the sprite's present position,
      // so repeated opening and closing cannot drift.
      const int32_t limit = s.limit == kFixed ? d->x + s.offset
                            : s.limit == kPlusDistance ? d->x + d->distance
                                                       : d->x - d->distance;
      // A crawl moves one pixel a frame, whatever speed the object holds, and skips the slowing
      // below.
      const int32_t speed = s.motion == Motion::Crawl ? 1 : d->speed;
      // The clamp makes the sprite land exactly on the limit, which the equality test below needs.
      // With S4 and M8 (speed 16, distance 109) seven frames cover 70 pixels, nine more reach 106,
      // and the 17th is cut from 110 to 109. A sprite already at its limit finishes at once.
      if (o->x < limit) o->x = std::min(o->x + speed, limit);
      else if (o->x > limit) o->x = std::max(o->x - speed, limit);
      if (s.motion == Motion::Slide) SlowDown(d);
      if (o->x != limit) return false;
      StopSound(s.stops);
      return true;
    }
    case Motion::ShutterUp:
    case Motion::ShutterDown:
    case Motion::ShutterShut: {
      SpritePart* p = ShutterPart(t);
      if (!p) return true;
      if (s.motion == Motion::ShutterShut) {
        // This sets a fixed height instead of moving, and the branch below keeps returning false.
        // The step therefore repeats until another action starts or DOOR_StopAction ends it.
        p->dst.bottom = p->dst.top + s.offset;
      } else if (s.motion == Motion::ShutterUp) {
        p->dst.bottom -= d->speed;
        // The top edge stays put and the height shrinks to zero, never below. From height 176 at
        // speed 16, seven frames take off 70 and the next 27 take off the rest, the last one
        // clamped.
        if (p->dst.bottom <= p->dst.top) {
          p->dst.bottom = p->dst.top;
          StopSound(1);
        }
      } else {
        p->dst.bottom += d->speed;
        // Lowering ends at the height held in `distance`, for example 176 after S9.
        if (p->dst.bottom >= p->dst.top + d->distance) {
          p->dst.bottom = p->dst.top + d->distance;
          StopSound(1);
        }
      }
      // The part shows the lower end of its image.
      p->src.top = p->src.bottom - (p->dst.bottom - p->dst.top);
      if (s.motion == Motion::ShutterShut) return false;
      SlowDown(d);
      // The clamps above make these equalities certain to be met at the end of the travel.
      return s.motion == Motion::ShutterUp ? p->dst.bottom == p->dst.top : p->dst.bottom == p->dst.top + d->distance;
    }
  }
  return true;
}

}  // namespace

void SYS_Nop() {}

// Null tells the caller that there is nothing to bake: the object is animated, has no picture, or
// no object set is loaded.
const SpritePattern* DOOR_StaticPattern(const MapObjectData* object) {
  if (!object || object->animated || object->pattern < 0 || g_StageMap.objectSet < 0) return nullptr;
  return SPR_GetPattern(g_StageMap.objectSet, object->pattern);
}

// Part rectangles are relative to the object, so its base position is added to get map
// coordinates.
RECT DOOR_PartRect(const MapObjectData& o, const SpritePart& p) {
  return RECT{o.x + p.dst.left, o.y + p.dst.top, o.x + p.dst.right, o.y + p.dst.bottom};
}

// Returns false when the part has no usable bitmap or lies outside `area`; `out` may be partly
// written by then and must not be used. Otherwise it gives the overlap in map coordinates and the
// matching piece of the sheet.
bool DOOR_ClipPart(const SpriteSet& set, const MapObjectData& o, const SpritePart& p, const RECT& area,
                   MapObjectPart* out) {
  if (p.bitmap >= set.header.bitmapCount) return false;
  out->sheet = SPR_GetBitmapSurface(set.header.bitmaps[p.bitmap]);
  if (!out->sheet) return false;
  out->part = DOOR_PartRect(o, p);
  out->over = RECT{};
  if (!RECT_Intersect(&out->over, &out->part, &area)) return false;
  const RECT& part = out->part;
  const RECT& over = out->over;
  // The cut is carried over one to one. A part spanning x 100 to 132, clipped to 112 to 128, takes
  // the source from src.left + 12 to src.left + 28.
  out->source = RECT{p.src.left + (over.left - part.left), p.src.top + (over.top - part.top),
                     p.src.left + (over.right - part.left), p.src.top + (over.bottom - part.top)};
  return true;
}

// The type test must come before the cast, because other tasks keep different data behind the same
// pointer. Callers pass a null or unrelated task and rely on the null result.
MapObjectData* DOOR_Data(TASK* object) {
  if (!object || !object->active || object->type != TT_MAP_ANIOBJ || !object->data) return nullptr;
  return static_cast<MapObjectData*>(object->data);
}

// Records one action of a door. Called once per action with the same slot, so work that belongs to
// the door as a whole is tied to action 0.
void DOOR_Register(int slot, int32_t kind, TASK* object, int action, int doorKind) {
  MapObjectData* d = DOOR_Data(object);
  if (!d || action < 0 || action >= 9) return;
  d->actions[action] = static_cast<int8_t>(doorKind);
  // From here on the object counts as a door, so DOOR_MakeObjectTask gives it a sprite even if it
  // has a single picture.
  d->current = -1;
  // A door whose slot does not fit keeps its actions but cannot be reached by number through
  // DOOR_PlayAction.
  if (slot >= 0 && slot < kMapSpecialObjects) g_StageMap.specialObjects[slot] = object;
  else if (action == 0) SYS_DebugPrint("DOOR_Register: door %d beyond the %d special objects", slot, kMapSpecialObjects);
  // Counting only action 0 adds one per door, not one per action. DOOR_Assign turns these counts
  // into the next free slot.
  if (action == 0 && kind >= 0 && kind < kMapObjectKinds) ++g_StageMap.doorCounts[kind];
}

// Must run before the static or animated choice, which reads `current`. A kind not listed for the
// stage, or a stage not in the table, leaves the object with no actions and kNoDoor.
void DOOR_Assign(TASK* object, int32_t kind) {
  MapObjectData* d = DOOR_Data(object);
  if (!d) return;
  // Filling with 0xFF bytes makes each action -1, which DOOR_PlayAction reads as missing.
  std::memset(d->actions, -1, sizeof d->actions);
  d->current = kNoDoor;
  const std::string key = StageKey();
  for (const StageDoors& s : kStages) {
    if (key != s.key) continue;
    int slot = 0;
    const KindDoors* match = nullptr;
    for (const KindDoors& k : s.kinds) {
      if (k.kind < 0) break;
      // The sum runs over all the stage's listed kinds, even past the match, so doors are numbered
      // in order of creation across kinds. With counts starting at zero on 00_00_ob, objects of
      // kinds 6, 7, 6 get slots 0, 1, 2. It is finished before registering, which raises the
      // count.
      slot += g_StageMap.doorCounts[k.kind];
      if (k.kind == kind) match = &k;
    }
    if (!match) return;
    for (int action = 0; action < 4; ++action)
      if (match->doors[action] >= 0) DOOR_Register(slot, kind, object, action, match->doors[action]);
    return;
  }
}

// Removes the references the map holds to this task, so that later lookups do not reach a deleted
// record.
int32_t DOOR_ObjectDestroy(TASK* object) {
  if (!object || !object->data) return 1;
  const auto* d = static_cast<const MapObjectData*>(object->data);
  // The entry is cleared only if it still names this task; another object may have been made under
  // the same index since.
  if (d->index >= 0 && d->index < kMapObjectsMax && g_StageMap.objectTasks[d->index] == object->index)
    g_StageMap.objectTasks[d->index] = -1;
  // The task does not store its slot number, so the whole table is searched.
  for (TASK*& s : g_StageMap.specialObjects)
    if (s == object) s = nullptr;
  return 1;
}

// `kind` serves twice: as the animation sequence in the object set and as the key into the stage's
// door list. The task made here has no step functions yet; DOOR_MakeObject adds them.
TASK* DOOR_MakeObjectTask(int32_t index, int32_t kind, int32_t x, int32_t y) {
  if (index < 0 || index >= kMapObjectsMax || kind < 0 || kind >= kMapObjectKinds) return nullptr;
  TASK* t = TASK_Make(TT_MAP_ANIOBJ, TASK_GROUP_BATTLE, sizeof(MapObjectData));
  if (!t) return nullptr;
  TASK_Motion_Make(t);
  t->destructor = DOOR_ObjectDestroy;
  auto* d = static_cast<MapObjectData*>(t->data);
  d->kind = kind;
  d->pattern = -1;
  DOOR_Assign(t, kind);
  const int32_t set = g_StageMap.objectSet;
  const AnimSequence* seq = set >= 0 ? SPR_GetSequence(set, kind) : nullptr;
  const SpritePattern* first = (seq && seq->count() > 0) ? SPR_GetPattern(set, seq->steps[0].pattern) : nullptr;
  // Baking copies plain rectangles and cannot mirror, so a flag on the pattern or on any one part
  // sends the object to the sprite path.
  bool mirrored = first && first->mirror != 0;
  if (first)
    for (const SpritePart& p : first->parts)
      if (p.mode & 3) mirrored = true;
  // A door is excluded even with one picture, because it has to move and baked pixels cannot.
  if ((!seq || seq->count() < 2) && !mirrored && d->current == kNoDoor) {
    // With no sequence or an empty one the pattern is -1, and DOOR_StaticPattern then gives the
    // baking nothing to draw.
    d->pattern = first ? seq->steps[0].pattern : -1;
    d->animated = 0;
  } else {
    TaskDisplay* disp = TASK_Display_Make(t);
    const int32_t slot = SPR_FindFreeObject();
    const int32_t pattern = first ? seq->steps[0].pattern : 0;
    if (disp && slot >= 0 && SPR_CreatePatternObject(slot, t->index, 128, x, y, set, pattern)) {
      disp->sprite = slot;
      disp->word = 0;
      SPR_StartAnim(slot, kind, 1, 1);
      RECT box{};
      // Row 0 holds four edges, while rows 1 and 2 below hold left, top, width and height. Edges
      // 10, 20, 40, 60 would be stored as 10, 20, 30, 40 there.
      if (SPR_GetBox(slot, 0, &box)) disp->boxes[0][0] = box.left, disp->boxes[0][1] = box.top,
                                     disp->boxes[0][2] = box.right, disp->boxes[0][3] = box.bottom;
      if (SPR_GetBox(slot, 13, &box))
        for (int c = 1; c <= 2; ++c) {
          disp->boxes[c][0] = box.left;
          disp->boxes[c][1] = box.top;
          disp->boxes[c][2] = box.right - box.left;
          disp->boxes[c][3] = box.bottom - box.top;
        }
    }
    // Set even when no sprite could be made, so such an object is not baked either.
    d->animated = 1;
  }
  d->index = index;
  // This is the fixed base that slide limits and put offsets are measured from. Door motion
  // changes the sprite's x and leaves this alone.
  d->x = x;
  d->y = y;
  g_StageMap.objectTasks[index] = t->index;
  return t;
}

// Function 0 idles and function 1 runs the door. The object starts idle; DOOR_PlayAction switches
// to 1, and DOOR_Step switches back when the motion is done.
TASK* DOOR_MakeObject(int32_t index, int32_t kind, int32_t x, int32_t y) {
  TASK* t = DOOR_MakeObjectTask(index, kind, x, y);
  if (!t) return nullptr;
  TASK_Exec_Make(t, 0);
  TASK_Func_Set(t, 0, 0, TASK_Func_Idle, nullptr);
  TASK_Func_Set(t, 0, 1, DOOR_Step, nullptr);
  TASK_Func_Change(t, 0, 0);
  return t;
}

// Applies the start handler of the current door kind, so `current` must be set first. Door kind
// 43, row {25, 21}, puts the sprite at base - 400, and its step then reports done at once.
void DOOR_RunStep(TASK* object) {
  MapObjectData* d = DOOR_Data(object);
  if (!d || d->current < 0 || d->current >= kDoorKinds) return;
  const Start& s = kStarts[kDoorKindTable[d->current][0]];
  if (s.speed >= 0) d->speed = s.speed;
  if (s.distance >= 0) d->distance = s.distance;
  if (s.put != kNoPut)
    if (SpriteObject* o = DoorSprite(object)) o->x = d->x + s.put;
  if (s.se) SE_PlayChannel(0, s.se, 0);
  if (s.se1) SE_PlayChannel(1, s.se1, 0);
}

// `current` keeps its value after the motion ends; the change to function 0 is what stops the
// stepping.
int32_t DOOR_Step(TASK* object, int slot) {
  MapObjectData* d = DOOR_Data(object);
  if (d && d->current >= 0 && RunStepHandler(object, d)) TASK_Func_Change(object, slot, 0);
  return object->next;
}

void DOOR_RemoveMapObjects() {
  for (int32_t i = TASK_DATA.activeHead; i >= 0;) {
    TASK* t = TASK_DATA.rec[i];
    if (!t) break;
    // The walk goes on from the index TASK_Del returns, so the deleted record's own `next` is not
    // read.
    i = (t->active && t->type == TT_MAP_ANIOBJ) ? TASK_Del(t) : t->next;
  }
}

// Starts action `m` of door `n` and returns 1, or shows a notice and returns 0 when either is not
// registered. An action already running is replaced, and the new one starts from the sprite's
// present position unless its start handler puts it elsewhere.
int DOOR_PlayAction(int n, int m) {
  TASK* t = (n >= 0 && n < kMapSpecialObjects) ? g_StageMap.specialObjects[n] : nullptr;
  MapObjectData* d = DOOR_Data(t);
  if (!d) {
    SYS_Notice(kTextDoorNotRegistered, n);
    return 0;
  }
  if (m < 0 || m >= 9 || d->actions[m] < 0) {
    SYS_Notice(kTextDoorActionMissing, n, m);
    return 0;
  }
  // Must precede DOOR_RunStep, which looks up the start handler through it.
  d->current = d->actions[m];
  TASK_Func_Change(t, 0, 1);
  DOOR_RunStep(t);
  return 1;
}

// Returns the door to idle where it stands, without moving it to its limit. This also ends a
// shutter held shut, which never finishes by itself.
void DOOR_StopAction(int n) {
  TASK* t = (n >= 0 && n < kMapSpecialObjects) ? g_StageMap.specialObjects[n] : nullptr;
  if (DOOR_Data(t)) TASK_Func_Change(t, 0, 0);
}

// The order speed, distance, kind must match DOOR_SnapWords_Set. On false, `words` is left
// untouched.
bool DOOR_SnapWords_Get(TASK* object, int32_t words[3]) {
  const MapObjectData* d = DOOR_Data(object);
  if (!d) return false;
  words[0] = d->speed;
  words[1] = d->distance;
  words[2] = d->kind;
  return true;
}

bool DOOR_SnapWords_Set(TASK* object, const int32_t words[3]) {
  MapObjectData* d = DOOR_Data(object);
  if (!d) return false;
  d->speed = words[0];
  d->distance = words[1];
  // Only the number is restored; the door's actions and slot are not assigned again from it.
  d->kind = words[2];
  return true;
}

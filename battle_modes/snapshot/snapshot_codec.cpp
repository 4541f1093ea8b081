// The battle snapshot's byte image: written and read field by field at the
// offsets of its layout, and the check of every field a load relies on.
#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "battle_modes/snapshot/snapshot.h"
#include "platform/bytes.h"
#include "platform/files.h"

namespace snap {

namespace {

// n bytes copied out (left as they are on an overrun, which sticks).
void CopyOut(plat::ByteReader& r, void* out, std::size_t n) {
  const std::span<const uint8_t> bytes = r.Span(n);
  std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(out));
}

// Place i in this table is word i of the camera run, so the order is part of the save format.
// BAT_Snap_LoadMap counts on it twice: word 0 is the mode, and words 12 to 14 are the task indices
// it skips.
constexpr int32_t MapViewData::* kCameraRun[kCameraWords] = {
    &MapViewData::mode,           &MapViewData::cameraX,       &MapViewData::cameraY,
    &MapViewData::pointX,         &MapViewData::pointY,        &MapViewData::cameraFixX,
    &MapViewData::cameraFixY,     &MapViewData::spreadX,       &MapViewData::spreadY,
    &MapViewData::speed,          &MapViewData::speedStep,     &MapViewData::speedTarget,
    &MapViewData::taskA,          &MapViewData::taskB,         &MapViewData::taskC,
    &MapViewData::hitStop,        &MapViewData::hitStopCounter, &MapViewData::quakeAmplitude,
    &MapViewData::quakeOffset,    &MapViewData::quakeDecay,
};
constexpr int32_t MapViewData::* kZoomRun[kZoomWords] = {
    &MapViewData::zoomX,       &MapViewData::zoomY,       &MapViewData::baseZoomX, &MapViewData::baseZoomY,
    &MapViewData::zoomStepX,   &MapViewData::zoomStepY,   &MapViewData::returnStepX,
    &MapViewData::returnStepY, &MapViewData::targetZoomX, &MapViewData::targetZoomY,
};
// Twenty words put the last one 19 * 4 = 76 bytes after the first. A member added between them in
// MapViewData breaks the build here until the table and the layout take it in. The order within
// the table is not covered by this.
static_assert(offsetof(MapViewData, quakeDecay) - offsetof(MapViewData, mode) == (kCameraWords - 1) * 4);
static_assert(offsetof(MapViewData, targetZoomY) - offsetof(MapViewData, zoomX) == (kZoomWords - 1) * 4);

// Writes into a fixed area of the block.
class At {
 public:
  // The writer fills bytes_, so bytes_ has to stay declared ahead of w_: members are built in
  // order of declaration.
  At(uint8_t* block, std::size_t offset) : block_(block), offset_(offset), w_(bytes_) {}
  // Nothing reaches the block until the At goes out of scope, which is why Encode gives each area
  // its own braces. The bytes written must fit before the next area, or they would overwrite it.
  ~At() { std::memcpy(block_ + offset_, bytes_.data(), bytes_.size()); }
  plat::ByteWriter& operator*() { return w_; }
  plat::ByteWriter* operator->() { return &w_; }

 private:
  uint8_t* block_;
  std::size_t offset_;
  std::vector<uint8_t> bytes_;
  plat::ByteWriter w_;
};

void PutRect(plat::ByteWriter& w, const RECT& r) {
  for (int32_t v : {r.left, r.top, r.right, r.bottom}) w.I32(v);
}
RECT GetRect(plat::ByteReader& r) {
  RECT v{};
  v.left = r.I32();
  v.top = r.I32();
  v.right = r.I32();
  v.bottom = r.I32();
  return v;
}

// Adds up to kMechSize: 4 for the present byte and padding, 12 words make 52, the small fields end
// at 60, four components of 24 reach 156, and 16 zeros give 172. One field more or less would
// shift each mech after it.
void PutMech(plat::ByteWriter& w, const SnapMech& m) {
  w.U8(m.present);
  w.Zeros(3);
  for (int32_t v : {m.x, m.y, m.z, m.facing, m.team, m.type, m.rosterRow, m.level, m.lockTarget, m.health,
                    m.barsLeft, m.pendingRecovery})
    w.I32(v);
  w.U8(m.visible);
  w.U8(m.unlisted);
  w.U16(m.animation);
  w.U16(m.loop);
  w.Zeros(2);
  for (const SnapComponent& c : m.vector0) {
    w.U8(c.mode);
    w.Zeros(3);
    for (int32_t v : {c.start, c.base, c.offset, c.step, c.current}) w.I32(v);
  }
  w.Zeros(16);
}

// Mirrors PutMech: fields in the same order, and a Skip of the same length wherever that writes
// Zeros.
void GetMech(plat::ByteReader& r, SnapMech* m) {
  *m = SnapMech{};
  m->present = r.U8();
  r.Skip(3);
  for (int32_t* v : {&m->x, &m->y, &m->z, &m->facing, &m->team, &m->type, &m->rosterRow, &m->level,
                     &m->lockTarget, &m->health, &m->barsLeft, &m->pendingRecovery})
    *v = r.I32();
  m->visible = r.U8();
  m->unlisted = r.U8();
  m->animation = r.U16();
  m->loop = r.U16();
  r.Skip(2);
  for (SnapComponent& c : m->vector0) {
    c.mode = r.U8();
    r.Skip(3);
    for (int32_t* v : {&c.start, &c.base, &c.offset, &c.step, &c.current}) *v = r.I32();
  }
  r.Skip(16);
}

// The record takes 84 bytes: 16 for step and place, 4 + 32 + 4 for the part with its two
// rectangles, 12 for the three door words and 16 zeros.
void PutAnimObj(plat::ByteWriter& w, const SnapAnimObj& o) {
  for (int32_t v : {o.step, o.x, o.y, o.z}) w.I32(v);
  w.U16(o.part.bitmap);
  w.U16(o.part.unused0);
  PutRect(w, o.part.dst);
  PutRect(w, o.part.src);
  w.U16(o.part.mode);
  w.U16(o.part.unused1);
  for (int32_t v : {o.speed, o.distance, o.kind}) w.I32(v);
  w.Zeros(16);
}

void GetAnimObj(plat::ByteReader& r, SnapAnimObj* o) {
  *o = SnapAnimObj{};
  for (int32_t* v : {&o->step, &o->x, &o->y, &o->z}) *v = r.I32();
  o->part.bitmap = r.U16();
  o->part.unused0 = r.U16();
  o->part.dst = GetRect(r);
  o->part.src = GetRect(r);
  o->part.mode = r.U16();
  o->part.unused1 = r.U16();
  for (int32_t* v : {&o->speed, &o->distance, &o->kind}) *v = r.I32();
  r.Skip(16);
}

// Has to write exactly sizeof(DirectorState) bytes, since the layout puts the spawner right behind
// it and Decode goes on to the spawner without a seek. The zeros stand where the struct has
// padding, as in an event: 1 + 1 + 2 + 4 + 4 = 12 bytes.
void PutDirector(plat::ByteWriter& w, const DirectorState& d) {
  w.U8(d.running);
  w.I8(d.waitKind);
  w.Zeros(2);
  w.I32(d.waitParam1);
  w.I32(d.waitParam2);
  w.Bytes(d.reserved12, sizeof d.reserved12);
  for (int8_t n : d.teamCount) w.I8(n);
  w.I32(d.movesRunning);
  w.I8(d.firedEvent);
  w.Zeros(3);
  for (const ScriptEvent& e : d.events) {
    w.U8(e.set);
    w.I8(e.kind);
    w.Zeros(2);
    w.I32(e.value1);
    w.I32(e.value2);
  }
  for (const WeaponRecord& rec : d.weapons) {
    w.I32(rec.loaded);
    w.I32(rec.voice);
    for (int32_t s : rec.selectors) w.I32(s);
  }
}

void GetDirector(plat::ByteReader& r, DirectorState* d) {
  *d = DirectorState{};
  d->running = r.U8();
  d->waitKind = r.I8();
  r.Skip(2);
  d->waitParam1 = r.I32();
  d->waitParam2 = r.I32();
  // The reserved bytes are carried over as they are, unlike the padding, which is skipped.
  CopyOut(r, d->reserved12, sizeof d->reserved12);
  for (int8_t& n : d->teamCount) n = r.I8();
  d->movesRunning = r.I32();
  d->firedEvent = r.I8();
  r.Skip(3);
  for (ScriptEvent& e : d->events) {
    e.set = r.U8();
    e.kind = r.I8();
    r.Skip(2);
    e.value1 = r.I32();
    e.value2 = r.I32();
  }
  for (WeaponRecord& rec : d->weapons) {
    rec.loaded = r.I32();
    rec.voice = r.I32();
    for (int32_t& s : rec.selectors) s = r.I32();
  }
}

// The waiting count must stay the first word: Decode reads that word to tell whether there is a
// spawner at all. An entry takes 4 + 7 * 4 = 32 bytes.
void PutSpawner(plat::ByteWriter& w, const SpawnerData& d) {
  w.I32(d.waiting);
  w.I32(d.clock);
  w.I32(d.mode);
  for (const SpawnEntry& e : d.entries) {
    w.U8(e.state);
    w.Zeros(3);
    for (int32_t v : {e.time, e.livingLimit, e.team, e.rosterRow, e.height, e.level, e.hpSetting}) w.I32(v);
  }
}

void GetSpawner(plat::ByteReader& r, SpawnerData* d) {
  *d = SpawnerData{};
  d->waiting = r.I32();
  d->clock = r.I32();
  d->mode = r.I32();
  for (SpawnEntry& e : d->entries) {
    e.state = r.U8();
    r.Skip(3);
    for (int32_t* v : {&e.time, &e.livingLimit, &e.team, &e.rosterRow, &e.height, &e.level, &e.hpSetting})
      *v = r.I32();
  }
}

// Both ends belong to the range. The 64-bit parameters take signed and unsigned fields alike
// without changing their value.
bool InRange(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

}  // namespace

// The index is not checked in these four, so callers keep it below kCameraWords or kZoomWords.
int32_t CameraWord(const MapViewData& v, int i) { return v.*kCameraRun[i]; }
void SetCameraWord(MapViewData* v, int i, int32_t value) { v->*kCameraRun[i] = value; }
int32_t ZoomWord(const MapViewData& v, int i) { return v.*kZoomRun[i]; }
void SetZoomWord(MapViewData* v, int i, int32_t value) { v->*kZoomRun[i] = value; }

void Encode(const Contents& c, uint8_t* block) {
  // Whatever is not written below stays 0: the gap before the director, unused door records, the
  // entries of a missing spawner and the tail.
  std::memset(block, 0, BattleSnapshot::kSize);
  // This At is a temporary, so its four bytes are copied into the block at the end of the
  // statement.
  At(block, kClock)->I32(c.clock);
  {
    At w(block, kMechs);
    for (const SnapMech& m : c.mechs) PutMech(*w, m);
  }
  {
    // One writer runs from the name through the door records because these areas touch: 5512 + 260
    // = 5772 for the area number, and four words later the camera at 5788.
    At w(block, kMapName);
    w->Text(std::string_view(c.mapName, strnlen(c.mapName, sizeof c.mapName)), kMapNameSize);
    for (int32_t v : {c.area, c.viewOwner, c.viewTaskA, c.viewTaskB}) w->I32(v);
    for (int32_t v : c.camera) w->I32(v);
    for (int32_t v : c.zoom) w->I32(v);
    for (int i = 0; i < c.animObjCount && i < kMapSpecialObjects; ++i) PutAnimObj(*w, c.animObjs[i]);
  }
  {
    At w(block, kDirector);
    PutDirector(*w, c.director);
  }
  {
    At w(block, kSpawner);
    // A real waiting count is never negative, so -1 in its place can mark a missing spawner.
    if (c.spawner)
      PutSpawner(*w, c.spawnerData);
    else
      w->I32(kNoSpawner);
  }
}

bool Decode(const uint8_t* block, Contents* c) {
  *c = Contents{};
  plat::ByteReader r(block, BattleSnapshot::kSize);
  r.Seek(kClock);
  c->clock = r.I32();
  // No seek is needed here: the clock ends at 4 + 4 = 8, where the mechs begin.
  for (SnapMech& m : c->mechs) GetMech(r, &m);
  CopyOut(r, c->mapName, kMapNameSize);
  c->area = r.I32();
  c->viewOwner = r.I32();
  c->viewTaskA = r.I32();
  c->viewTaskB = r.I32();
  for (int32_t& v : c->camera) v = r.I32();
  for (int32_t& v : c->zoom) v = r.I32();
  for (SnapAnimObj& o : c->animObjs) GetAnimObj(r, &o);
  // The number of records in use is not stored, so all are handed on, the unused ones as zeros.
  // BAT_Snap_LoadMap ends when it runs out of doors.
  c->animObjCount = kMapSpecialObjects;
  r.Seek(kDirector);
  GetDirector(r, &c->director);
  {
    // A second reader looks at the first word, so that r still stands at the start of the spawner
    // for GetSpawner. That call is made without a spawner too, as it moves r on to the streams.
    plat::ByteReader s(block + kSpawner, sizeof(SpawnerData));
    c->spawner = s.I32() != kNoSpawner;
  }
  GetSpawner(r, &c->spawnerData);
  for (EftStreamState& s : c->streams)
    for (int32_t* v : {&s.slot, &s.kind, &s.x, &s.y, &s.z, &s.spread, &s.count, &s.interval, &s.mech, &s.countdown})
      *v = r.I32();
  // The position shows whether the readers from the director on took exactly the layout's length.
  // A miscount in the mechs or the map would not show, because the seek to kDirector covers it.
  return r.Ok() && r.Pos() == kTail;
}

// Stops at the first fault and returns its name, which BAT_Snap_Load puts in its message. Records
// that a load ignores, such as empty slots, are passed over whatever they hold.
const char* Check(const Contents& c) {
  const DirectorState& d = c.director;
  if (!InRange(d.waitKind, 0, 7)) return "the wait kind";
  if (!InRange(d.firedEvent, -1, kScriptEvents - 1)) return "the fired event";
  for (const ScriptEvent& e : d.events)
    if (!InRange(e.kind, -1, 4)) return "a script event's kind";
  for (const WeaponRecord& w : d.weapons)
    for (int32_t s : w.selectors)
      if (s != kWeaponFree && !InRange(s, kSelFirst, INT16_MAX)) return "a weapon selector";
  for (int i = 0; i < kMekaSlotCount; ++i) {
    const SnapMech& m = c.mechs[i];
    if (m.present == 0) continue;
    // Requiring exactly 1 lets the tests of lock and view targets below compare with 1, even for
    // slots this loop has not reached yet.
    if (m.present != 1) return "a mech's present byte";
    if (!InRange(m.team, 0, kDirTeams - 1)) return "a mech's team";
    if (!InRange(m.type, 0, 4)) return "a mech's type";
    if (!InRange(m.rosterRow, 0, kMekaRosterRows - 1)) return "a mech's roster row";
    if (!InRange(m.facing, 0, 7)) return "a mech's facing";
    // The bounds are those of the types BAT_Snap_LoadMechs narrows to: a level of 130 would turn
    // into -126 in an int8_t.
    if (!InRange(m.level, INT8_MIN, INT8_MAX)) return "a mech's level";
    if (!InRange(m.health, INT16_MIN, INT16_MAX) || !InRange(m.barsLeft, INT16_MIN, INT16_MAX))
      return "a mech's health";
    if (m.animation >= kAnimSequenceCount) return "a mech's animation";
    // The range test has to come first, since the last part uses the target as an index. Mech 2
    // may name mech 5 only if slot 5 is present.
    if (!InRange(m.lockTarget, -1, kMekaSlotCount - 1) || m.lockTarget == i ||
        (m.lockTarget >= 0 && c.mechs[m.lockTarget].present != 1))
      return "a mech's lock target";
    for (const SnapComponent& v : m.vector0)
      if (v.mode > VEC_MODE_FREE_AT_TARGET) return "a mech's motion vector";
  }
  // With an empty name BAT_Snap_LoadMap returns before it uses any view or door field, so those
  // are not looked at.
  if (c.mapName[0] != '\0') {
    const std::size_t n = strnlen(c.mapName, sizeof c.mapName);
    // strnlen gives the full array size only when it meets no terminator, and the name is later
    // passed on as a C string.
    if (n == sizeof c.mapName) return "the map name (no end)";
    if (!plat::fs::IsSafeDataName(std::string_view(c.mapName, n))) return "the map name";
    if (!InRange(c.viewOwner, -1, kMekaSlotCount - 1) || (c.viewOwner >= 0 && c.mechs[c.viewOwner].present != 1))
      return "the view's owner";
    for (int32_t id : {c.viewTaskA, c.viewTaskB})
      if (!InRange(id, -1, kMekaSlotCount - 1) || (id >= 0 && c.mechs[id].present != 1)) return "the view's target";
    for (const SnapAnimObj& o : c.animObjs)
      if (!InRange(o.step, 0, kAnimObjSteps - 1)) return "an animation object's step";
  }
  if (c.spawner) {
    const SpawnerData& s = c.spawnerData;
    int waiting = 0;
    for (const SpawnEntry& e : s.entries) {
      if (e.state > kSpawnDone) return "a spawner entry's state";
      // A free entry is never spawned or counted, so its other fields do not matter.
      if (e.state == kSpawnFree) continue;
      if (!InRange(e.team, 0, kDirTeams - 1)) return "a spawner entry's team";
      if (!InRange(e.rosterRow, 0, kMekaRosterRows - 1)) return "a spawner entry's roster row";
      waiting += e.state == kSpawnWaiting;
    }
    // sECNT_Main does nothing at a count of 0 and sECNT_Spawn restarts the list when it gets
    // there. Two waiting entries with a stored count of 1 would therefore go wrong, and are
    // refused.
    if (s.waiting != waiting) return "the spawner's waiting count";
  }
  for (int n = 0; n < 8; ++n) {
    const EftStreamState& s = c.streams[n];
    if (s.kind == kEftStreamFree) continue;
    // Each stream in use must name its own position as its slot.
    if (s.slot != n || !InRange(s.mech, -1, kMekaSlotCount - 1)) return "an effect stream";
  }
  return nullptr;
}

}  // namespace snap

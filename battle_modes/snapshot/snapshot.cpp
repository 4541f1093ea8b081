// Saving the battle side into the snapshot and building it again from one.
// A load checks the whole block first: a block with any field out of range
// is reported and builds nothing, and the story's load goes on without it.
#include "battle_modes/snapshot/snapshot.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "adventure/services.h"

// Turns the live battle into one block of bytes and back, with g_BattleSnapshot as the buffer both
// directions share. Saving gathers the clock, director, mechs, map view, doors and spawner into a
// Contents, encodes it, then has the effect streams write their own records into the block.
// Loading decodes and checks first, ends the staged battle, restores the director, then rebuilds
// mechs, map and spawner in that order, because the view refers to mechs that must already stand.
// Links to tasks are carried as mech IDs, since a task index means nothing in another run.
BattleSnapshot g_BattleSnapshot;

namespace {

// First progress row that a load clears; the rows below it keep their grade and experience.
constexpr int kSkillBlockWeaponRows = 192;

// The mech ID whose slot holds the task, -1 none.
int MechIdOf(const TASK* t) {
  // An empty slot reads as null too, so a null task would otherwise match the first empty slot and
  // come back as that slot's ID.
  if (t == nullptr) return -1;
  for (int id = 0; id < kMekaSlotCount; ++id)
    if (MEKA_GetLive(id) == t) return id;
  return -1;
}

int MechIdOfIndex(int32_t index) {
  if (index < 0) return -1;
  return MechIdOf(TASK_Get(index));
}

// The entry in table[0] wins over the built-in vec[0], and null comes back only for a task without
// motion. Saving and loading both go through here, so they address the same vector.
MotionVector* Vector0(TASK* t) {
  if (t->motion == nullptr) return nullptr;
  return t->motion->table[0] != nullptr ? t->motion->table[0] : &t->motion->vec[0];
}

// The pattern a sprite object shows.
SpritePattern* ShownPattern(const SpriteObject* o) {
  if (o == nullptr || o->type != SPR_TYPE_PATTERN) return nullptr;
  return SPR_GetPatternMut(o->set, o->pattern + o->patternOffset);
}

}  // namespace

// Saving ------------------------------------------------------------------------------------------

void BAT_Snap_SaveMechs(snap::Contents* c) {
  for (int id = 0; id < kMekaSlotCount; ++id) {
    TASK* t = MEKA_GetLive(id);
    const MekaDataBlock* m = MEKA_Block(t);
    const BattleBlock* b = WAZA_Block(t);
    // A slot lacking any of these is saved as empty: its record keeps the zeros of a new Contents,
    // with present 0.
    if (m == nullptr || b == nullptr || t->motion == nullptr || t->disp == nullptr) continue;
    snap::SnapMech& s = c->mechs[id];
    s.present = 1;
    s.x = t->motion->ipos[0];
    s.y = t->motion->ipos[1];
    s.z = t->motion->ipos[2];
    const SpriteObject* o = SPR_GetObject(t->disp->sprite);
    s.facing = o != nullptr ? o->patternOffset : 0;
    s.team = b->team;
    s.type = m->type;
    s.rosterRow = static_cast<int32_t>(b->rosterRow);
    s.level = m->level;
    // A mech locked on itself counts as having no target, which is how sECNT_Spawn starts one.
    // Mech 3 locked on mech 3 is stored as -1, because Check refuses a mech's own ID here.
    const int target = MechIdOf(WAZA_LinkTask(b->lock[1].target));
    s.lockTarget = target == id ? -1 : target;
    s.health = m->health;
    s.barsLeft = m->barsLeft;
    s.pendingRecovery = m->pendingRecovery;
    s.visible = o != nullptr ? o->visible : 1;
    s.unlisted = m->unlisted;
    s.animation = static_cast<uint16_t>(t->disp->anim);
    s.loop = o != nullptr ? o->stepWord[1] : 0;
    if (const MotionVector* v = Vector0(t)) {
      for (int k = 0; k < 4; ++k) {
        const MotionComponent& from = v->comp[k];
        s.vector0[k] = snap::SnapComponent{from.mode, {}, from.start, from.base, from.offset, from.step, from.current};
      }
    }
  }
}

void BAT_Snap_SaveMap(snap::Contents* c) {
  TASK* view = Map_GetView(0);
  const MapViewData* v = Map_ViewData(view);
  // Leaving here keeps mapName empty, which Check and BAT_Snap_LoadMap both take as no map.
  if (!g_StageMap.loaded || v == nullptr) return;
  std::memcpy(c->mapName, g_StageMap.name, sizeof c->mapName);
  c->mapName[sizeof c->mapName - 1] = '\0';
  c->area = g_StageMap.areaIndex;
  // The indices count only in the target modes that use them: mode 2 takes A, mode 3 takes A and
  // B. In other modes -1 is stored, not whichever mech a leftover index happens to hit.
  c->viewTaskA = (v->mode == 2 || v->mode == 3) ? MechIdOfIndex(v->taskA) : -1;
  c->viewTaskB = v->mode == 3 ? MechIdOfIndex(v->taskB) : -1;
  for (int i = 0; i < snap::kCameraWords; ++i) c->camera[i] = snap::CameraWord(*v, i);
  c->viewOwner = MechIdOfIndex(view->work[0]);
  for (int i = 0; i < snap::kZoomWords; ++i) c->zoom[i] = snap::ZoomWord(*v, i);
  c->animObjCount = 0;
  for (TASK* t : g_StageMap.specialObjects) {
    int32_t words[3];
    // Records are packed: doors at entries 0 and 2 fill records 0 and 1. BAT_Snap_LoadMap repeats
    // this test in the same order to pair them up again, so the two must change together.
    if (t == nullptr || !t->active || !DOOR_SnapWords_Get(t, words)) continue;
    snap::SnapAnimObj& a = c->animObjs[c->animObjCount++];
    a.step = t->exec[0] != nullptr ? t->exec[0]->current : 0;
    const SpriteObject* o = t->disp != nullptr ? SPR_GetObject(t->disp->sprite) : nullptr;
    if (o != nullptr) {
      a.x = o->x;
      a.y = o->y;
      a.z = o->z;
    }
    if (const SpritePattern* p = ShownPattern(o); p != nullptr && !p->parts.empty()) a.part = p->parts[0];
    a.speed = words[0];
    a.distance = words[1];
    a.kind = words[2];
  }
}

void BAT_Snap_Save() {
  std::unique_ptr<snap::Contents> c(new snap::Contents);
  for (PilotSkillBlock& p : PilotSkills) p.reserved0 = 0;
  c->clock = static_cast<int32_t>(BattleClock);
  c->director = g_Director;
  BAT_Snap_SaveMechs(c.get());
  BAT_Snap_SaveMap(c.get());
  sECNT_Snap_Save(c.get());
  // Encode clears the whole block, so the stream records can only be written after it.
  snap::Encode(*c, g_BattleSnapshot.bytes);
  EFT_Stream_Save(g_BattleSnapshot.bytes);
}

// Loading -----------------------------------------------------------------------------------------

void BAT_Snap_LoadMechs(const snap::Contents& c, const DirectorState& kept) {
  PilotSkillBlock& p = PilotSkills[0];
  for (int row = kSkillBlockWeaponRows; row < kSkillRows; ++row) {
    p.progress[row].grade = 0;
    p.progress[row].experience = 0;
  }
  for (int n = 0; n < kWeaponRecords; ++n) {
    // The records come from the copy because BAT_Snap_Load has already emptied those in
    // g_Director.
    const WeaponRecord& w = kept.weapons[n];
    if (!w.loaded) continue;
    mSCR_Mech_Load(n, kSelNone, w.voice);
    for (int32_t s : w.selectors)
      if (s != kWeaponFree) mSCR_Weapon_Load(n, s);
  }
  for (int id = 0; id < kMekaSlotCount; ++id) {
    const snap::SnapMech& s = c.mechs[id];
    if (s.present == 0) continue;
    mSCR_Mech_Put(s.team, id, s.rosterRow, s.level, s.type, s.x, s.y, s.z);
    TASK* t = MEKA_GetLive(id);
    MekaDataBlock* m = MEKA_Block(t);
    if (m == nullptr || t->motion == nullptr || t->disp == nullptr) continue;
    // Check has held these values to the ranges of the narrower types, so the casts change
    // nothing.
    m->level = static_cast<int8_t>(s.level);
    m->health = static_cast<int16_t>(s.health);
    m->barsLeft = static_cast<int16_t>(s.barsLeft);
    m->pendingRecovery = s.pendingRecovery;
    m->unlisted = s.unlisted;
    if (MotionVector* v = Vector0(t)) {
      for (int k = 0; k < 4; ++k) {
        const snap::SnapComponent& from = s.vector0[k];
        v->comp[k] = MotionComponent{from.mode, from.start, from.base, from.offset, from.step, from.current};
      }
    }
    // Composing waits until all four components are back, so that it works from the saved motion
    // and not from what mSCR_Mech_Put left there.
    VEC_Compose(t);
    if (SpriteObject* o = SPR_GetObject(t->disp->sprite)) {
      o->patternOffset = static_cast<uint8_t>(s.facing);
      o->visible = s.visible;
    }
    MEKA_SetAnim(1, t, s.animation, 1, s.loop);
  }
  // Locks need a second pass: mech 1 may target mech 5, which does not exist yet while slot 1 is
  // being rebuilt.
  for (int id = 0; id < kMekaSlotCount; ++id)
    if (c.mechs[id].present != 0 && MEKA_GetLive(id) != nullptr) mSCR_Mech_Lock(id, c.mechs[id].lockTarget);
}

void BAT_Snap_LoadMap(const snap::Contents& c) {
  if (c.mapName[0] == '\0') return;
  Map_Scroll_Make(c.mapName, c.area);
  TASK* view = Map_GetView(0);
  MapViewData* v = Map_ViewData(view);
  if (v == nullptr) return;
  for (int i = 0; i < snap::kZoomWords; ++i) snap::SetZoomWord(v, i, c.zoom[i]);
  // One zoom drives both axes after a load: these Y words are taken from X, whatever the block
  // held for them.
  v->zoomY = v->zoomX;
  v->zoomStepY = v->zoomStepX;
  v->returnStepY = v->returnStepX;
  v->targetZoomY = v->targetZoomX;
  // Zoom is in 256ths: a width of 640 at zoom 384 shows 640 * 384 / 256 = 960.
  // sECNT_SpawnPoint_Get relies on these sizes to tell what is in sight.
  v->shownWidth = (v->width * v->zoomX) >> 8;
  v->shownHeight = (v->height * v->zoomX) >> 8;
  for (int i = 0; i < snap::kCameraWords; ++i)
    if (i < snap::kCameraTaskA || i >= snap::kCameraTaskA + 3) snap::SetCameraWord(v, i, c.camera[i]);
  // The targets are found again from mech IDs, in place of the three task words skipped above. The
  // mode is then set once more from camera word 0, so the saved one stands whatever the search
  // chose.
  if (c.viewTaskA >= 0) {
    Map_Scroll_Search(c.viewTaskA, c.viewTaskB, -999);
    v->mode = c.camera[0];
  }
  if (c.viewOwner >= 0) mSCR_Mech_View(c.viewOwner);
  Map_Scroll_Jump(v->cameraX, v->cameraY);
  int next = 0;
  for (TASK* t : g_StageMap.specialObjects) {
    if (next >= c.animObjCount) break;
    int32_t keep[3];
    // The words read into keep are dropped; the call only tells whether this object is one that
    // has a record.
    if (t == nullptr || !t->active || !DOOR_SnapWords_Get(t, keep)) continue;
    const snap::SnapAnimObj& a = c.animObjs[next++];
    TASK_Func_Change(t, 0, a.step);
    if (t->motion != nullptr) TASK_Motion_SetPos(t->motion, a.x, a.y, a.z);
    SpriteObject* o = t->disp != nullptr ? SPR_GetObject(t->disp->sprite) : nullptr;
    if (o != nullptr) {
      o->x = a.x;
      o->y = a.y;
      o->z = a.z;
    }
    // Only the part's place moves with a door; its sheet and source stay
    // those of the loaded set.
    if (SpritePattern* p = ShownPattern(o); p != nullptr && !p->parts.empty()) p->parts[0].dst = a.part.dst;
    const int32_t words[3] = {a.speed, a.distance, a.kind};
    DOOR_SnapWords_Set(t, words);
  }
}

void BAT_Snap_Load() {
  std::unique_ptr<snap::Contents> c(new snap::Contents);
  const char* fault = snap::Decode(g_BattleSnapshot.bytes, c.get()) ? snap::Check(*c) : "its size";
  if (fault != nullptr) {
    SYS_DebugPrint("BAT_Snap_Load: the battle snapshot is refused (%s); no battle is built", fault);
    SYS_Notice("BAT_Snap_Load: the battle snapshot is refused (%s); no battle is built", fault);
    return;
  }
  // A battle still staged goes first, so the loaded one is built on an
  // empty field.
  BAT_End();
  // The director is replaced only after BAT_End, so the old battle is taken down with its own
  // state still in place.
  g_Director = c->director;
  BattleClock = static_cast<uint32_t>(c->clock);
  const std::unique_ptr<DirectorState> kept(new DirectorState(g_Director));
  // Counts start from zero because sECNT_Snap_Load adds its waiting entries again; keeping the
  // saved counts would include those twice.
  for (int8_t& n : g_Director.teamCount) n = 0;
  // The scripted moves are not kept, so none runs after a load.
  g_Director.movesRunning = 0;
  for (WeaponRecord& w : g_Director.weapons) {
    w = WeaponRecord{};
    for (int32_t& s : w.selectors) s = kWeaponFree;
  }
  if (g_Director.running != 0) BAT_Start();
  BAT_Snap_LoadMechs(*c, *kept);
  BAT_Snap_LoadMap(*c);
  sECNT_Snap_Load(*c);
  EFT_Stream_Load(g_BattleSnapshot.bytes);
}

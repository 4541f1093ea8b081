// What a skill uses besides its records: the sheets of its sprite actions,
// its sound effects and the effect actions of the bullet types it fires
// (followed through bullets that fire bullets).
#include "battle/services.h"
#include "engine/services.h"

namespace {

// A bullet type of the table, or null (reported) for a type it does not hold.
const WazaRecord* BulletType(int type) {
  if (type < 0) return nullptr;
  if (g_BulletTable.records == nullptr || type >= g_BulletTable.count) {
    SYS_DebugPrint("WAZA: bullet type %d is not in the bullet table (%d types)", type, g_BulletTable.count);
    return nullptr;
  }
  return &g_BulletTable.records[type];
}

// The bullet types being followed: a type that fires itself, or a ring of
// types, is followed once on each path.
constexpr int kMaxDepth = 64;
struct Path {
  const WazaRecord* records[kMaxDepth];
  int depth = 0;
  bool Has(const WazaRecord* r) const {
    for (int i = 0; i < depth; ++i)
      if (records[i] == r) return true;
    return false;
  }
};

template <class Each>
void FollowBullet(const WazaPhase& p, Path& path, Each each) {
  const WazaRecord* b = BulletType(p.fire.bulletType);
  if (b == nullptr) return;
  if (path.Has(b) || path.depth >= kMaxDepth) {
    SYS_DebugPrint("WAZA: bullet type %d fires itself (directly or through others); not followed again",
                   p.fire.bulletType);
    return;
  }
  path.records[path.depth++] = b;
  each(*b, path);
  --path.depth;
}

template <class SeFn>
void Se(const WazaRecord& r, Path& path, SeFn fn) {
  for (int i = 0; r.phases != nullptr && i < r.phaseCount; ++i) {
    const WazaPhase& p = r.phases[i];
    fn(p.fire.se);
    fn(p.hit.se);
    for (int k = 0; p.frames != nullptr && k < p.frameCount; ++k) fn(p.frames[k].playSe);
    FollowBullet(p, path, [fn](const WazaRecord& b, Path& next) { Se(b, next, fn); });
  }
}

// A record's frames' actions as effect actions, and those of the bullet
// types it fires.
template <class EftFn>
void Eft(const WazaRecord& r, Path& path, EftFn fn) {
  for (int i = 0; r.phases != nullptr && i < r.phaseCount; ++i) {
    const WazaPhase& p = r.phases[i];
    for (int f = 0; p.frames != nullptr && f < p.frameCount; ++f) fn(p.frames[f].action);
    FollowBullet(p, path, [fn](const WazaRecord& b, Path& next) { Eft(b, next, fn); });
  }
}

// The record itself heads the path, so a type that fires itself is not
// followed into again.
template <class Walk, class Fn>
void Walk1(const WazaRecord* record, Walk walk, Fn fn) {
  if (record == nullptr) return;
  Path path;
  path.records[path.depth++] = record;
  walk(*record, path, fn);
}

void SeLoad(int id) { SE_LoadGroup(id); }
void SeFree(int id) { SE_UnloadGroup(id); }
void EftSet(int action) {
  if (action >= 0) EFT_Spr_Set(action);
}
void EftDel(int action) {
  if (action >= 0) EFT_Spr_Del(action);
}

// Skill i of the mech, or every skill for i < 0.
template <class Fn>
void EachSkill(int mech, int i, Fn fn) {
  if (mech < 0 || mech >= kMekaRosterRows) return;
  const MekaData& d = MekaDataRows[mech];
  if (d.waza == nullptr) return;
  if (i >= d.wazaCount) return;
  const int first = i < 0 ? 0 : i;
  const int last = i < 0 ? d.wazaCount : i + 1;
  for (int k = first; k < last; ++k) fn(d.waza[k]);
}

}  // namespace

void WAZA_Se_Load(const WazaRecord* record) { Walk1(record, Se<void (*)(int)>, SeLoad); }
void WAZA_Se_Free(const WazaRecord* record) { Walk1(record, Se<void (*)(int)>, SeFree); }
void WAZA_Eft_Load(const WazaRecord* record) { Walk1(record, Eft<void (*)(int)>, EftSet); }
void WAZA_Eft_Free(const WazaRecord* record) { Walk1(record, Eft<void (*)(int)>, EftDel); }

namespace {
// The effect actions of the bullet types a mech skill's phases fire (a mech's
// own frames name mech sprite actions, registered as sheets).
void EftOfFired(const WazaRecord& r, void (*each)(const WazaRecord*)) {
  for (int i = 0; r.phases != nullptr && i < r.phaseCount; ++i)
    if (const WazaRecord* b = BulletType(r.phases[i].fire.bulletType)) each(b);
}
}  // namespace

void WAZA_Res_Load(int mech, int i) {
  MEKA_Bmp_Waza(mech, i, 1);
  EachSkill(mech, i, [](const WazaRecord& r) {
    WAZA_Se_Load(&r);
    EftOfFired(r, WAZA_Eft_Load);
  });
}

void WAZA_Res_Free(int mech, int i) {
  MEKA_Bmp_Waza(mech, i, 0);
  EachSkill(mech, i, [](const WazaRecord& r) {
    WAZA_Se_Free(&r);
    EftOfFired(r, WAZA_Eft_Free);
  });
}

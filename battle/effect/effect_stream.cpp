// Effect streams: eight numbered emitters that keep spawning one effect kind
// at a place or over a mech, saved with the battle snapshot.
#include <cstring>
#include <vector>

#include "battle/effect/effect.h"
#include "battle/services.h"
#include "engine/services.h"
#include "platform/bytes.h"
#include "platform/random.h"

TASK* EftStreamSlot[kEftStreams];

namespace {

bool ValidSlot(int n) { return n >= 0 && n < kEftStreams; }

EftStreamState* State(TASK* t) {
  return t != nullptr && t->active && t->type == TT_EFFECT_LOOP && t->data != nullptr
             ? static_cast<EftStreamState*>(t->data)
             : nullptr;
}

// The stream's task, or null with the "not in use" notice.
EftStreamState* Live(int n) {
  EftStreamState* s = ValidSlot(n) ? State(EftStreamSlot[n]) : nullptr;
  if (s == nullptr) {
    SYS_DebugPrint(kTextStreamUnused, n);
    SYS_Notice(kTextStreamUnused, n);
  }
  return s;
}

int32_t OnFree(TASK* t) {
  const EftStreamState* s = t->data != nullptr ? static_cast<const EftStreamState*>(t->data) : nullptr;
  if (s != nullptr && ValidSlot(s->slot) && EftStreamSlot[s->slot] == t) EftStreamSlot[s->slot] = nullptr;
  return 1;
}

}  // namespace

void EFT_Stream_Clear() {
  for (TASK*& t : EftStreamSlot) t = nullptr;
}

EftStreamState* EFT_Stream_Get(int n) { return ValidSlot(n) ? State(EftStreamSlot[n]) : nullptr; }

TASK* EFT_Stream_MakeTask(int n, int kind, int count, int interval) {
  TASK* t = TASK_Make(TT_EFFECT_LOOP, TASK_GROUP_BATTLE, sizeof(EftStreamState));
  if (t == nullptr) return nullptr;
  if (TASK_Exec_Make(t, 0) == nullptr) {
    TASK_Del(t);
    return nullptr;
  }
  EftStreamState* s = static_cast<EftStreamState*>(t->data);
  *s = EftStreamState{n, kind, 0, 0, 0, 0, count, interval, -1, interval};
  t->destructor = OnFree;
  TASK_Func_Set(t, 0, 0, EFT_Stream_Step, nullptr);
  TASK_Func_Change(t, 0, 0);
  return t;
}

TASK* EFT_Stream_Make(int n, int kind, int count, int interval) {
  if (!ValidSlot(n)) {
    SYS_DebugPrint("EFT_Stream_Make: stream %d is not one of the %d", n, kEftStreams);
    return nullptr;
  }
  if (State(EftStreamSlot[n]) != nullptr) {
    SYS_DebugPrint(kTextStreamBusy, n);
    SYS_Notice(kTextStreamBusy, n);
    return nullptr;
  }
  TASK* t = EFT_Stream_MakeTask(n, kind, count, interval);
  EftStreamSlot[n] = t;
  return t;
}

void EFT_Stream_Del(int n) {
  if (n < 0) {
    for (TASK*& t : EftStreamSlot) {
      if (State(t) != nullptr) TASK_Del(t);
      t = nullptr;
    }
    return;
  }
  if (Live(n) == nullptr) return;
  TASK_Del(EftStreamSlot[n]);
  EftStreamSlot[n] = nullptr;
}

void EFT_Stream_SetPos(int n, int32_t x, int32_t y, int32_t z) {
  EftStreamState* s = Live(n);
  if (s == nullptr) return;
  s->x = x;
  s->y = y;
  s->z = z;
  s->mech = -1;
}

void EFT_Stream_SetMeka(int n, int mech) {
  EftStreamState* s = Live(n);
  if (s == nullptr) return;
  if (MEKA_GetLive(mech) == nullptr) {
    SYS_DebugPrint(kTextStreamNoMech, mech);
    SYS_Notice(kTextStreamNoMech, mech);
    return;
  }
  s->mech = mech;
}

void EFT_Stream_SetSpread(int n, int32_t spread) {
  if (EftStreamState* s = Live(n)) s->spread = spread;
}

int32_t EFT_Stream_Step(TASK* t, int) {
  EftStreamState* s = State(t);
  if (s == nullptr) return TASK_KILL;
  if (--s->countdown >= 0) return t->next;
  s->countdown = s->interval >= 0 ? s->interval : plat::Rand() % (1 - s->interval);
  if (TASK* m = MEKA_GetLive(s->mech); m != nullptr && m->motion != nullptr) {
    s->x = m->motion->ipos[0];
    s->y = m->motion->ipos[1];
    s->z = m->motion->ipos[2] + 48;
  }
  int32_t x = s->x, y = s->y;
  if (s->spread > 0) {
    x += s->spread - plat::Rand() % (2 * s->spread + 1);
    y += s->spread - plat::Rand() % (2 * s->spread + 1);
  }
  const uint32_t serial = t->serial;
  EFT_Make(nullptr, s->kind, x, y, s->z);
  if (!t->active || t->serial != serial) return TASK_KILL;
  if (s->count == kEftStreamEndless) return t->next;
  // A count of 0 or less never reaches 0: such a stream runs until it is
  // stopped, as the battle scripts expect.
  if (--s->count == 0) {
    EftStreamSlot[s->slot] = nullptr;
    return TASK_KILL;
  }
  return t->next;
}

void EFT_Stream_Save(uint8_t* snapshot) {
  if (snapshot == nullptr) return;
  for (int n = 0; n < kEftStreams; ++n) {
    uint8_t* at = snapshot + kEftStreamSnapshotAt + static_cast<size_t>(n) * sizeof(EftStreamState);
    std::vector<uint8_t> bytes;
    plat::ByteWriter w(bytes);
    if (const EftStreamState* s = State(EftStreamSlot[n])) {
      for (int32_t v : {s->slot, s->kind, s->x, s->y, s->z, s->spread, s->count, s->interval, s->mech, s->countdown})
        w.I32(v);
      std::memcpy(at, bytes.data(), bytes.size());
    } else {
      // A free slot: only the kind field says so; the rest stays as it was.
      w.I32(kEftStreamFree);
      std::memcpy(at + 4, bytes.data(), bytes.size());
    }
  }
}

void EFT_Stream_Load(const uint8_t* snapshot) {
  if (snapshot == nullptr) return;
  plat::ByteReader r(snapshot + kEftStreamSnapshotAt, kEftStreams * sizeof(EftStreamState));
  for (int n = 0; n < kEftStreams; ++n) {
    int32_t f[10];
    for (int32_t& v : f) v = r.I32();
    if (!r.Ok() || f[1] == kEftStreamFree) continue;
    EftStreamState rec{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]};
    // The record's own number, kind and mech come from a stored file: a
    // record that names another slot, an unknown kind or a mech slot outside
    // the table is refused whole.
    if (rec.slot != n || rec.kind < 0 || rec.kind >= kEftKinds || rec.mech < -1 || rec.mech >= kMekaSlotCount) {
      SYS_DebugPrint("EFT_Stream_Load: record %d (slot %d, kind %d, mech %d) refused", n, rec.slot, rec.kind,
                     rec.mech);
      continue;
    }
    EFT_Stream_Make(n, 0, 0, 0);
    if (EftStreamState* s = State(EftStreamSlot[n])) *s = rec;
  }
}

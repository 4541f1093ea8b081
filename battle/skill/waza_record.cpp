// Skill records: the defaults of the records and their sub-records, and the
// list operations (insert, delete, copy) the battle data editor edits them
// with. Every array is its own zero-filled block owned by its parent.
#include <cstdlib>
#include <cstring>

#include "battle/services.h"
#include "battle/skill/waza_internal.h"
#include "battle/skill/waza_text.h"
#include "engine/services.h"

namespace {

// InsertAt refuses to grow a list that has reached its limit, as the new count must still fit its
// type: after 127 phases, 128 would become -128 in an int8_t.
constexpr int kMaxRecords = 32767;  // the counts are i16 / i8
constexpr int kMaxPhases = 127;
constexpr int kMaxFrames = 127;

// Inserts a default element at i (an index outside 0..count-1 appends);
// false when the count is full or memory runs out (nothing changes then).
template <class T, class Count, class Fill>
bool InsertAt(T*& array, Count& count, int i, int max, Fill fill) {
  // Builds a block one longer and copies the elements bytewise around the gap, so their child
  // pointers move along and the old block is freed without its children. With 3 entries and i = 1,
  // entry 0 stays, 1 and 2 move to 2 and 3, and entry 1 is filled; i = -1 or 3 fills entry 3.
  const int old = count;
  if (old < 0 || old >= max) {
    SYS_DebugPrint("WAZA: a list of %d entries cannot grow", old);
    return false;
  }
  T* grown = WAZA_NewArray<T>(static_cast<size_t>(old) + 1);
  if (grown == nullptr) {
    SYS_DebugPrint("WAZA: no memory for %d entries", old + 1);
    return false;
  }
  const int at = (i >= 0 && i < old) ? i : old;
  if (array != nullptr) {
    std::memcpy(static_cast<void*>(grown), array, sizeof(T) * static_cast<size_t>(at));
    std::memcpy(static_cast<void*>(grown + at + 1), array + at, sizeof(T) * static_cast<size_t>(old - at));
  }
  fill(&grown[at]);
  std::free(array);
  array = grown;
  count = static_cast<Count>(old + 1);
  return true;
}

// Deletes element i (its children first); i < 0 deletes every element and
// the array. An index at or beyond the count changes nothing.
template <class T, class Count, class FreeChildren>
void DeleteAt(T*& array, Count& count, int i, FreeChildren freeChildren) {
  // A null array counts as empty, whatever the count says. An element's children are freed before
  // its bytes are dropped, as these hold the pointers to them. Deleting entry 1 of 4 leaves the
  // old 0, 2 and 3 at 0, 1 and 2.
  const int old = array != nullptr ? count : 0;
  if (i < 0) {
    for (int k = 0; k < old; ++k) freeChildren(&array[k]);
    std::free(array);
    array = nullptr;
    count = 0;
    return;
  }
  if (i >= old) return;
  freeChildren(&array[i]);
  // An emptied list still has its (empty) block.
  T* shrunk = WAZA_NewArray<T>(static_cast<size_t>(old - 1));
  if (shrunk == nullptr) {
    // Keep the block; the element is gone all the same.
    std::memmove(static_cast<void*>(array + i), array + i + 1, sizeof(T) * static_cast<size_t>(old - 1 - i));
  } else {
    std::memcpy(static_cast<void*>(shrunk), array, sizeof(T) * static_cast<size_t>(i));
    std::memcpy(static_cast<void*>(shrunk + i), array + i + 1, sizeof(T) * static_cast<size_t>(old - 1 - i));
    std::free(array);
    array = shrunk;
  }
  count = static_cast<Count>(old - 1);
}

void NoChildren(WazaPhaseFrame*) {}
void FreePhaseFrames(WazaPhase* p) {
  std::free(p->frames);
  p->frames = nullptr;
  p->frameCount = 0;
}

// The target is usually a bytewise copy of the source, so its frames pointer may be the source's
// own; it is overwritten, not freed. ok is set to false on failure but not to true on success, so
// the caller must start it as true. After a failure the target holds no frames.
void CopyFramesOf(const WazaPhase& from, WazaPhase* to, bool* ok) {
  to->frames = nullptr;
  const int n = from.frames != nullptr && from.frameCount > 0 ? from.frameCount : 0;
  to->frameCount = static_cast<int8_t>(n);
  to->frames = WAZA_NewArray<WazaPhaseFrame>(static_cast<size_t>(n));
  if (to->frames == nullptr) {
    *ok = false;
    to->frameCount = 0;
    return;
  }
  // from.frames may be null when n is 0, and memcpy must not get a null pointer even for zero
  // bytes.
  if (n) std::memcpy(static_cast<void*>(to->frames), from.frames, sizeof(WazaPhaseFrame) * static_cast<size_t>(n));
}

}  // namespace

// Defaults ------------------------------------------------------------------------

void WAZA_Speed_Default(WazaSpeedCalc* c) {
  *c = WazaSpeedCalc{};
  c->initial[0] = kWazaKeep;
  c->increment[0] = 256;
  c->increment[1] = 256;
  c->slowOwn = 9;
  c->slowKnock = 0;
  c->slowThird = 2;
}

void WAZA_Calc_Default(WazaDirCalc* c) {
  *c = WazaDirCalc{};
  c->initial[0] = kWazaKeep;
}

void WAZA_Jump_Default(WazaJumpCalc* c) {
  *c = WazaJumpCalc{};
  c->flags = 2;
}

void WAZA_Zoom_Default(WazaZoomCalc* c) {
  *c = WazaZoomCalc{};
  c->initial[0] = c->initial[1] = 256;
  c->final_[0] = c->final_[1] = 256;
  c->step[0] = c->step[1] = 64;
}

void WAZA_Camera_Default(WazaCameraCalc* c) { *c = WazaCameraCalc{}; }

void WAZA_EftSpec_Default(WazaEftSpec* s) {
  *s = WazaEftSpec{};
  s->kind = -1;
  s->frequency = 63;
  s->box = -1;
}

void WAZA_Hit_Default(WazaHit* h) {
  *h = WazaHit{};
  h->flags = 1;
  h->power = 50;
  h->minPower = 1;
  h->comboCorrection = 1;
  h->se = -1;
  // The nested blocks get their defaults after the assignment above, which would wipe them if it
  // came later.
  WAZA_EftSpec_Default(&h->mechEffect);
  WAZA_EftSpec_Default(&h->bulletEffect);
  WAZA_Zoom_Default(&h->zoom);
}

void WAZA_Noke_Default(WazaRecoil* r) {
  *r = WazaRecoil{};
  r->speed[2] = 256;
}

void WAZA_BoxSel_Default(WazaLockSpec* s) {
  s->boxMode = 0;
  s->several = 0;
  s->boxMask = 0;
}

void WAZA_Lock_Default(WazaLockSpec* s) {
  *s = WazaLockSpec{};
  WAZA_BoxSel_Default(s);
}

void WAZA_Fire_Default(WazaFire* f) {
  *f = WazaFire{};
  f->bulletType = -1;
  f->rangeKind = 1;
  f->se = -1;
  f->flags2 = 8;
  f->loops = 1;
  f->simultaneous[0] = 1;
  f->simultaneous[1] = 1;
  WAZA_Lock_Default(&f->lock);
  WAZA_EftSpec_Default(&f->effect);
}

void WAZA_Vib_Default(WazaVibration* v) { *v = WazaVibration{}; }

void WAZA_Frame_Default(WazaPhaseFrame* f) {
  *f = WazaPhaseFrame{};
  f->waitMin = -1;
  f->waitMax = -1;
  f->action = 0;
  f->dashAction = -1;
  f->flags = 1;
  f->armourRate = 1;
  f->playSe = -1;
  f->stopSe = -1;
  f->voiceCategory = -1;
  f->voiceLine = -1;
  f->voiceProbability = 100;
  WAZA_Zoom_Default(&f->scale);
}

// The phase's previous frames are not freed: for a fresh phase.
void WAZA_Phase_Default(WazaPhase* p) {
  // Clears the reserved bytes too; the file stores them, so a new phase is written with zeros
  // there.
  std::memset(static_cast<void*>(p), 0, sizeof *p);
  p->flags = 128;
  const uint8_t contact[7] = {1, 1, 0, 0, 1, 1, 1};
  std::memcpy(p->contact, contact, sizeof contact);
  p->smokeThreshold = -128;
  for (int8_t& s : p->nextSlot) s = kWazaNoSlot;
  const int16_t thresholds[6] = {-99, -99, 255, 255, -99, -99};
  std::memcpy(p->thresholds, thresholds, sizeof thresholds);
  WAZA_Speed_Default(&p->speed);
  WAZA_Calc_Default(&p->moveDirection);
  WAZA_Calc_Default(&p->facing);
  WAZA_Jump_Default(&p->jump);
  WAZA_Zoom_Default(&p->zoom);
  WAZA_Camera_Default(&p->camera);
  WAZA_Hit_Default(&p->hit);
  WAZA_Noke_Default(&p->mechRecoil);
  WAZA_Noke_Default(&p->bulletRecoil);
  WAZA_EftSpec_Default(&p->alwaysEffect);
  WAZA_EftSpec_Default(&p->landingEffect);
  WAZA_Fire_Default(&p->fire);
  WAZA_Vib_Default(&p->vibration);
  p->afterimage = WazaAfterimage{};
  for (WazaLockSpec& l : p->lock) WAZA_Lock_Default(&l);
  // Must follow the loop, which would reset kind1.
  p->lock[2].kind1 = 4;
  // A new phase starts with one default frame. If memory runs out it has null frames and a count
  // of 0, which saving, copying and freeing accept.
  p->frames = WAZA_NewArray<WazaPhaseFrame>(1);
  p->frameCount = p->frames != nullptr ? 1 : 0;
  if (p->frames != nullptr) WAZA_Frame_Default(&p->frames[0]);
}

// The record's previous phases are not freed: for a fresh record.
void WAZA_Record_Default(WazaRecord* r) {
  std::memset(static_cast<void*>(r), 0, sizeof *r);
  // Copies at most size - 1 characters; the memset above has put a zero in the last byte, so even
  // a long name is terminated.
  std::strncpy(r->name, kTextWazaNewName, sizeof r->name - 1);
  r->cost = 99;
  r->maxHits = 9999;
  r->experience = 10;
  r->distance = 50;
  r->distanceClasses = 7;
  r->heightClasses = 7;
  r->phaseOrder[0] = 0;
  for (int s = 1; s < 32; ++s) r->phaseOrder[s] = 99;
  for (WazaLoop& l : r->loops) l = WazaLoop{99, 99, 0};
  r->phases = WAZA_NewArray<WazaPhase>(1);
  r->phaseCount = r->phases != nullptr ? 1 : 0;
  if (r->phases != nullptr) WAZA_Phase_Default(&r->phases[0]);
}

// Freeing and copying -----------------------------------------------------------------

void WAZA_Record_Free(WazaRecord* r) {
  // Frees the frames, then the phases, but not the record itself, which belongs to the caller. It
  // also works on half-built records, since phases not yet filled have null frames.
  if (r->phases != nullptr)
    for (int p = 0; p < r->phaseCount; ++p) FreePhaseFrames(&r->phases[p]);
  std::free(r->phases);
  r->phases = nullptr;
  r->phaseCount = 0;
}

bool WAZA_Record_Clone(const WazaRecord& from, WazaRecord* to) {
  *to = from;
  // The assignment above copied the source's pointer. It must go before anything can fail, or
  // WAZA_Record_Free below would free the source's phases.
  to->phases = nullptr;
  const int n = from.phases != nullptr && from.phaseCount > 0 ? from.phaseCount : 0;
  to->phaseCount = static_cast<int8_t>(n);
  to->phases = WAZA_NewArray<WazaPhase>(static_cast<size_t>(n));
  bool ok = to->phases != nullptr;
  for (int p = 0; ok && p < n; ++p) {
    to->phases[p] = from.phases[p];
    // Until this call the new phase shares the source's frames; now it gets its own. If that fails
    // the loop ends, and the later phases are still zero, so freeing the partial copy leaves the
    // source alone.
    CopyFramesOf(from.phases[p], &to->phases[p], &ok);
  }
  if (!ok) {
    WAZA_Record_Free(to);
    SYS_DebugPrint("WAZA: no memory to copy the record");
  }
  return ok;
}

// List operations ---------------------------------------------------------------------

void WAZA_Record_Ins(int mech, int i) {
  // A successful insert moves the list to a new block, so pointers to its records taken earlier
  // are no longer valid. A full list or a lack of memory leaves it unchanged and is only logged.
  if (mech < 0 || mech >= kMekaRosterRows) return;
  MekaData& d = MekaDataRows[mech];
  InsertAt(d.waza, d.wazaCount, i, kMaxRecords, WAZA_Record_Default);
}

// An i of -1 empties the whole list, as WAZA_File_Load and the last WAZA_Meka_Free do.
void WAZA_Record_Del(int mech, int i) {
  if (mech < 0 || mech >= kMekaRosterRows) return;
  MekaData& d = MekaDataRows[mech];
  DeleteAt(d.waza, d.wazaCount, i, WAZA_Record_Free);
}

// The copy is made before record i is freed, so the source may be record i
// itself (or any record inside or outside the mech's list).
void WAZA_Record_Copy(int mech, const WazaRecord* source, int i) {
  if (mech < 0 || mech >= kMekaRosterRows || source == nullptr) return;
  MekaData& d = MekaDataRows[mech];
  if (d.waza == nullptr || i < 0 || i >= d.wazaCount) return;
  WazaRecord copy;
  if (!WAZA_Record_Clone(*source, &copy)) return;
  WAZA_Record_Free(&d.waza[i]);
  // The phases pointer passes to the list here, so copy must not be freed.
  d.waza[i] = copy;
}

void WAZA_Phase_Ins(WazaRecord* r, int i) {
  if (r != nullptr) InsertAt(r->phases, r->phaseCount, i, kMaxPhases, WAZA_Phase_Default);
}

void WAZA_Phase_Del(WazaRecord* r, int i) {
  if (r != nullptr) DeleteAt(r->phases, r->phaseCount, i, FreePhaseFrames);
}

// Phase b becomes a copy of phase a with frames of its own. They are copied before b's are freed,
// so a lack of memory leaves b as it was.
void WAZA_Phase_Copy(WazaRecord* r, int a, int b) {
  if (r == nullptr || r->phases == nullptr || a == b) return;
  if (a < 0 || a >= r->phaseCount || b < 0 || b >= r->phaseCount) return;
  WazaPhase copy = r->phases[a];
  bool ok = true;
  CopyFramesOf(r->phases[a], &copy, &ok);
  if (!ok) return;
  FreePhaseFrames(&r->phases[b]);
  r->phases[b] = copy;
}

// The frames move to a new block when the insert succeeds, so a frame pointer must be fetched
// again after this call.
void WAZA_Entry_Ins(WazaPhase* p, int i) {
  if (p != nullptr) InsertAt(p->frames, p->frameCount, i, kMaxFrames, WAZA_Frame_Default);
}

void WAZA_Entry_Del(WazaPhase* p, int i) {
  if (p != nullptr) DeleteAt(p->frames, p->frameCount, i, NoChildren);
}

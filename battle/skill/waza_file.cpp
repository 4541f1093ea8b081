// The stored skill records and the ".waz" file of a kind: i16 count, then
// each record's 108 bytes, each of its phases' 396 bytes and that phase's
// frames of 48 bytes. One description of the fields serves reading and
// writing, so the two cannot drift apart.
#include <cstring>
#include <string>
#include <vector>

#include "battle/services.h"
#include "battle/skill/waza_internal.h"
#include "battle/skill/waza_text.h"
#include "engine/services.h"
#include "platform/field_io.h"
#include "platform/files.h"

namespace {

// Per kind: the records in memory are those of its file (or none existed).
bool g_wazFromFile[kMekaRosterRows];


// F is plat::FieldReader or plat::FieldWriter. The writer passes const structs and the reader
// mutable ones, so S is deduced and the constraint picks the overload by struct type. The order of
// the f calls is the byte order in the file: moving, adding or dropping one shifts what follows
// and makes existing files read wrongly.
template <class F, class S>
  requires plat::FieldsOf<S, WazaZoomCalc>
void Fields(F& f, S& c) {
  f(c.type), f(c.flags), f(c.initial), f(c.final_), f(c.step);
}

template <class F, class S>
  requires plat::FieldsOf<S, WazaEftSpec>
void Fields(F& f, S& s) {
  f(s.kind), f(s.flags), f(s.frequency), f(s.box), f(s.reserved5);
}

template <class F, class S>
  requires plat::FieldsOf<S, WazaLockSpec>
void Fields(F& f, S& s) {
  f(s.flags), f(s.kind1), f(s.kind2), f(s.reserved3), f(s.depth1), f(s.depth2), f(s.boxMode), f(s.several),
      f(s.boxMask);
}

template <class F, class S>
  requires plat::FieldsOf<S, WazaDirCalc>
void Fields(F& f, S& c) {
  f(c.mode), f(c.flags), f(c.initial), f(c.final_), f(c.reserved10), f(c.increment), f(c.rates), f(c.reserved23);
}

template <class F, class S>
  requires plat::FieldsOf<S, WazaRecoil>
void Fields(F& f, S& c) {
  f(c.flags), f(c.direction), f(c.blowAway), f(c.count), f(c.hindrance), f(c.reserved5), f(c.speed), f(c.launch),
      f(c.launchDown);
}

template <class F, class S>
  requires plat::FieldsOf<S, WazaPhaseFrame>
void Fields(F& f, S& fr) {
  // Reserved fields are passed through like the others, so a load followed by a save keeps their
  // values.
  f(fr.waitMin), f(fr.waitMax), f(fr.action), f(fr.dashAction), f(fr.flags), f(fr.animType),
      f(fr.directionCorrection), f(fr.reserved11), f(fr.attackBoxes), f(fr.armourRate), f(fr.reserved17),
      f(fr.drawAttribute), f(fr.drawValue), f(fr.playSe), f(fr.seLoop), f(fr.reserved25), f(fr.stopSe),
      f(fr.voiceCategory), f(fr.voiceLine), f(fr.voiceProbability), f(fr.reserved31);
  Fields(f, fr.scale);
  f(fr.reserved46);
}

// The phase's first 396 bytes.
template <class F, class S>
  requires plat::FieldsOf<S, WazaPhase>
void Fields(F& f, S& p) {
  // The frames pointer is left out because it has no meaning in a file; WAZA_Record_Read and
  // WAZA_Record_Write handle the frames themselves, using the frameCount passed near the end.
  f(p.flags), f(p.contact), f(p.smokeThreshold), f(p.reserved9), f(p.nextSlot), f(p.thresholds);
  auto& sp = p.speed;
  f(sp.initial), f(sp.final_), f(sp.increment), f(sp.slowOwn), f(sp.slowKnock), f(sp.slowThird), f(sp.reserved);
  Fields(f, p.moveDirection);
  Fields(f, p.facing);
  auto& j = p.jump;
  f(j.flags), f(j.speed), f(j.reserved3), f(j.initial), f(j.final_), f(j.step), f(j.minHeight), f(j.rates),
      f(j.reserved23);
  Fields(f, p.zoom);
  f(p.camera.mode), f(p.camera.flags), f(p.camera.values);
  auto& h = p.hit;
  f(h.flags), f(h.attribute), f(h.damageType), f(h.reserved3), f(h.power), f(h.minPower), f(h.comboCorrection),
      f(h.hitWait), f(h.hitScale), f(h.hitsChars), f(h.hitsWeapons), f(h.vibration), f(h.timedExplosion), f(h.se),
      f(h.hurtVoice), f(h.reserved21);
  Fields(f, h.mechEffect);
  Fields(f, h.bulletEffect);
  Fields(f, h.zoom);
  Fields(f, p.mechRecoil);
  Fields(f, p.bulletRecoil);
  Fields(f, p.alwaysEffect);
  Fields(f, p.landingEffect);
  f(p.reserved238);
  auto& fi = p.fire;
  f(fi.bulletType), f(fi.shotClass), f(fi.rangeKind), f(fi.se), f(fi.flags), f(fi.flags2), f(fi.reserved8),
      f(fi.direction), f(fi.chipDirection), f(fi.loops), f(fi.simultaneous), f(fi.interval), f(fi.angle),
      f(fi.angleStep), f(fi.random), f(fi.randomStep), f(fi.position), f(fi.positionStep), f(fi.height),
      f(fi.heightStep);
  Fields(f, fi.lock);
  Fields(f, fi.effect);
  f(fi.reserved82);
  f(p.vibration.when), f(p.vibration.stopTime), f(p.vibration.size), f(p.vibration.reserved3);
  auto& a = p.afterimage;
  f(a.type), f(a.flags), f(a.initial), f(a.final_), f(a.step), f(a.reserved14);
  for (auto& l : p.lock) Fields(f, l);
  f(p.frameCount), f(p.reserved393);
}

// The record's first 108 bytes.
template <class F, class S>
  requires plat::FieldsOf<S, WazaRecord>
void Fields(F& f, S& r) {
  f(r.name), f(r.group), f(r.type), f(r.cost), f(r.maxHits), f(r.actionCounter), f(r.experience), f(r.reserved50),
      f(r.distance), f(r.height), f(r.distanceClasses), f(r.heightClasses), f(r.phaseOrder);
  for (auto& l : r.loops) f(l.slot), f(l.backSlot), f(l.count);
  f(r.phaseCount), f(r.reserved107);
}

// Checks of the fields that index tables ------------------------------------------------

struct Where {
  const char* what;
  int record, phase, frame;
};

void Report(const Where& w, const char* field, int value) {
  if (w.frame >= 0) {
    SYS_DebugPrint("%s: record %d phase %d frame %d: %s %d out of range, neutralised", w.what, w.record, w.phase,
                   w.frame, field, value);
  } else if (w.phase >= 0) {
    SYS_DebugPrint("%s: record %d phase %d: %s %d out of range, neutralised", w.what, w.record, w.phase, field,
                   value);
  } else {
    SYS_DebugPrint("%s: record %d: %s %d out of range, neutralised", w.what, w.record, field, value);
  }
}

// Kinds -1 to 42 pass. A stored 43 or -2 is reported and becomes -1, the value
// WAZA_EftSpec_Default gives a new block.
void CheckEffect(const Where& w, const char* field, WazaEftSpec& s) {
  if (s.kind < -1 || s.kind >= kWazaEffectKinds) {
    Report(w, field, s.kind);
    s.kind = -1;
  }
}

// Runs on each frame after its fields are read. Action 511 is kept while 512 is reported and
// becomes -1; a draw attribute of 15 falls back to 0. A bad value costs only that field, and the
// record still loads.
void CheckFrame(const Where& w, WazaPhaseFrame& f) {
  if (f.action >= kWazaActions) {
    Report(w, "sprite action", f.action);
    f.action = -1;
  }
  if (f.dashAction >= kWazaActions) {
    Report(w, "dash action", f.dashAction);
    f.dashAction = -1;
  }
  if (f.drawAttribute >= kWazaDrawAttributes) {
    Report(w, "draw attribute", f.drawAttribute);
    f.drawAttribute = 0;
  }
}

void CheckPhase(const Where& w, WazaPhase& p) {
  CheckEffect(w, "constant effect", p.alwaysEffect);
  CheckEffect(w, "landing effect", p.landingEffect);
  CheckEffect(w, "hit effect on mechs", p.hit.mechEffect);
  CheckEffect(w, "hit effect on bullets", p.hit.bulletEffect);
  CheckEffect(w, "fire-position effect", p.fire.effect);
  // The upper bound of a bullet type is the bullet table's, checked where a
  // type is followed or fired.
  if (p.fire.bulletType < -1) {
    Report(w, "bullet type", p.fire.bulletType);
    p.fire.bulletType = -1;
  }
  if (p.fire.shotClass >= kWazaShotClasses) {
    Report(w, "shot class", p.fire.shotClass);
    p.fire.shotClass = 0;
  }
}

}  // namespace

// The counts go out with the fixed parts, before the loops run, so they must match the arrays: a
// record whose phases are null needs a phaseCount of 0, and a phase without frames a frameCount of
// 0. The freeing and copying functions clear pointer and count together for this.
void WAZA_Record_Write(plat::ByteWriter& w, const WazaRecord& record) {
  plat::FieldWriter f{w};
  Fields(f, record);
  for (int p = 0; record.phases != nullptr && p < record.phaseCount; ++p) {
    const WazaPhase& ph = record.phases[p];
    Fields(f, ph);
    for (int k = 0; ph.frames != nullptr && k < ph.frameCount; ++k) Fields(f, ph.frames[k]);
  }
}

// Reads in the order WAZA_Record_Write emits: the fixed part, then each phase with its frames
// before the next phase. Each count is tested against the bytes left before memory is taken for
// it, and a failure inside the phase loop releases what was built.
bool WAZA_Record_Read(plat::ByteReader& r, WazaRecord* record, const char* what, int index) {
  plat::FieldReader f{r};
  // Fields does not fill the phases pointer, so it must start as null: a return before the
  // allocation would otherwise leave garbage that looks like an owned array.
  std::memset(static_cast<void*>(record), 0, sizeof *record);
  Fields(f, *record);
  if (!r.Ok()) return false;
  Where w{what, index, -1, -1};
  if (record->phaseCount < 0) {
    Report(w, "phase count", record->phaseCount);
    record->phaseCount = 0;
  }
  const int phases = record->phaseCount;
  // Each phase takes at least its 396 bytes: a count the data cannot hold is
  // refused before anything is allocated for it.
  if (!r.Has(static_cast<size_t>(phases) * WazaPhase::kStoredSize)) {
    r.Fail();
    return false;
  }
  // The block is zero-filled, so phases not read yet have null frames. A count of 0 still gets a
  // block, which leaves null to mean only that memory ran out.
  record->phases = WAZA_NewArray<WazaPhase>(static_cast<size_t>(phases));
  if (record->phases == nullptr) {
    record->phaseCount = 0;
    r.Fail();
    return false;
  }
  for (int p = 0; p < phases; ++p) {
    WazaPhase& ph = record->phases[p];
    Fields(f, ph);
    ph.frames = nullptr;
    w.phase = p;
    // The frame loop of the previous phase left its last index here; without the reset, a message
    // about this phase would name a frame.
    w.frame = -1;
    if (ph.frameCount < 0) {
      Report(w, "frame count", ph.frameCount);
      ph.frameCount = 0;
    }
    if (!r.Ok() || !r.Has(static_cast<size_t>(ph.frameCount) * sizeof(WazaPhaseFrame))) {
      ph.frameCount = 0;
      // Only phases 0 to p have been reached, so the count is cut to p + 1 before WAZA_Record_Free
      // walks them; a failure at phase 2 makes it visit three.
      record->phaseCount = static_cast<int8_t>(p + 1);
      WAZA_Record_Free(record);
      r.Fail();
      return false;
    }
    CheckPhase(w, ph);
    ph.frames = WAZA_NewArray<WazaPhaseFrame>(static_cast<size_t>(ph.frameCount));
    if (ph.frames == nullptr) {
      ph.frameCount = 0;
      record->phaseCount = static_cast<int8_t>(p + 1);
      WAZA_Record_Free(record);
      r.Fail();
      return false;
    }
    for (int k = 0; k < ph.frameCount; ++k) {
      Fields(f, ph.frames[k]);
      w.frame = k;
      CheckFrame(w, ph.frames[k]);
    }
  }
  return r.Ok();
}

// A null array or a count of 0 or less gives just the two bytes of a zero count, which
// WAZA_File_Load writes as the default file.
std::vector<uint8_t> WAZA_List_Bytes(const WazaRecord* records, int count) {
  std::vector<uint8_t> out;
  plat::ByteWriter w(out);
  const int n = records != nullptr && count > 0 ? count : 0;
  w.I16(static_cast<int16_t>(n));
  for (int i = 0; i < n; ++i) WAZA_Record_Write(w, records[i]);
  return out;
}

void WAZA_List_Free(WazaRecord* records, int count) {
  if (records == nullptr) return;
  for (int i = 0; i < count; ++i) WAZA_Record_Free(&records[i]);
  std::free(records);
}

int WAZA_List_Parse(const uint8_t* data, size_t size, int spare, const char* what, WazaRecord** records,
                    int16_t* count) {
  *records = nullptr;
  *count = 0;
  plat::ByteReader r(data, size);
  const int16_t n = r.I16();
  if (!r.Ok()) {
    SYS_DebugPrint("%s: no record count", what);
    return 0;
  }
  if (n < 0) {
    SYS_DebugPrint("%s: record count %d is negative", what, n);
    return 0;
  }
  if (spare < 0) spare = 0;
  // An empty list with no spare gets no array and returns 0 without a message. With spare 1 it
  // goes on and returns 1, with a count of 0 and one zeroed record in the array.
  if (n + spare == 0) return 0;
  if (!r.Has(static_cast<size_t>(n) * WazaRecord::kStoredSize)) {
    SYS_DebugPrint("%s: %d records do not fit in %zu bytes", what, n, size);
    return 0;
  }
  WazaRecord* list = WAZA_NewArray<WazaRecord>(static_cast<size_t>(n) + static_cast<size_t>(spare));
  if (list == nullptr) {
    SYS_DebugPrint("%s: no memory for %d records", what, n + spare);
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    if (!WAZA_Record_Read(r, &list[i], what, i)) {
      SYS_DebugPrint("%s: record %d is cut short; the file is not used", what, i);
      // Record i has already released what it held, so only records 0 to i - 1 are freed, then the
      // array. One truncated record rejects the whole list.
      WAZA_List_Free(list, i);
      return 0;
    }
  }
  *records = list;
  *count = n;
  return 1;
}

// The ".waz" file of a kind ---------------------------------------------------------------

namespace {

bool ValidMech(int mech) { return mech >= 0 && mech < kMekaRosterRows; }

std::string WazName(int mech) { return SYS_MakePath("Dat\\Waza\\%s.waz", MekaRoster[mech].stem); }

}  // namespace

// The old list is freed before the read, so unsaved changes are gone even if the read fails. The
// result is 1 only when an array was loaded; a missing file returns 0 and leaves the kind with no
// records.
int WAZA_File_Load(int mech, int spare) {
  if (!ValidMech(mech)) return 0;
  MekaData& d = MekaDataRows[mech];
  WAZA_Record_Del(mech, -1);
  g_wazFromFile[mech] = false;
  if (MekaRoster[mech].stem[0] == '\0') {
    SYS_DebugPrint("WAZA_File_Load: kind %d has no file stem", mech);
    return 0;
  }
  const std::string name = WazName(mech);
  if (name.empty()) return 0;
  std::vector<uint8_t> bytes;
  if (!plat::fs::ReadAll(name, bytes, kWazaFileMax)) {
    if (plat::fs::LastErrorCode() == plat::fs::Error::Missing) {
      // The default (empty) list, only where no file of that name exists in
      // any case; a file that exists but cannot be read is never replaced.
      g_wazFromFile[mech] = true;
      const std::vector<uint8_t> empty = WAZA_List_Bytes(nullptr, 0);
      if (!plat::fs::CreateNew(name, empty.data(), empty.size()))
        SYS_DebugPrint("WAZA_File_Load: %s %s; the empty list is not written", name.c_str(), plat::fs::LastError());
    } else {
      SYS_DebugPrint("WAZA_File_Load: %s %s; nothing loaded, the file is left alone", name.c_str(),
                     plat::fs::LastError());
    }
    return 0;
  }
  const int r = WAZA_List_Parse(bytes.data(), bytes.size(), spare, name.c_str(), &d.waza, &d.wazaCount);
  g_wazFromFile[mech] = r != 0;
  return r;
}

// The flag outlives the list, because WAZA_Meka_Free drops the records without clearing it, so it
// counts only while there is a holder.
bool WAZA_FromFile(int mech) { return ValidMech(mech) && MekaDataRows[mech].wazaLoadCount > 0 && g_wazFromFile[mech]; }

int WAZA_File_Save(int mech) {
  if (!ValidMech(mech) || MekaRoster[mech].stem[0] == '\0') return 0;
  const std::string name = WazName(mech);
  if (name.empty()) return 0;
  const MekaData& d = MekaDataRows[mech];
  const std::vector<uint8_t> bytes = WAZA_List_Bytes(d.waza, d.wazaCount);
  if (!plat::fs::AtomicReplace(name, bytes.data(), bytes.size())) {
    SYS_DebugPrint("WAZA_File_Save: %s could not be written; the records stay in memory", name.c_str());
    return 0;
  }
  return 1;
}

// Saves, reads the file back with room for one more, and fills that spare slot with a default
// record. With 12 records saved, the new array holds 13, index 12 is filled and the count becomes
// 13. The added record is in memory only until the next save.
int WAZA_File_SaveReload(int mech) {
  if (!ValidMech(mech)) return 0;
  // Unsaved records are the only copy: they are kept when the write fails.
  if (!WAZA_File_Save(mech)) return 0;
  MekaData& d = MekaDataRows[mech];
  WAZA_File_Load(mech, 1);
  if (d.waza == nullptr) {
    // Nothing could be read back: the list becomes the one new record.
    WAZA_Record_Ins(mech, 0);
    return d.waza != nullptr ? 1 : 0;
  }
  WAZA_Record_Default(&d.waza[d.wazaCount]);
  ++d.wazaCount;
  return 1;
}

// Counts the holders of a kind's list. The first one reads the file; later ones get 1 at once
// whatever that read gave, so a 1 does not prove that records exist. WAZA_Meka_Free drops the list
// with the last holder.
int WAZA_Meka_Load(int mech) {
  if (!ValidMech(mech)) return 0;
  MekaData& d = MekaDataRows[mech];
  if (d.wazaLoadCount == 255) {
    SYS_DebugPrint("WAZA_Meka_Load: kind %d already has 255 holders", mech);
    return 1;
  }
  // Every holder counts, whatever the read gave, so the matching free keeps
  // the count balanced.
  if (++d.wazaLoadCount != 1) return 1;
  const int r = WAZA_File_Load(mech, 0);
  SYS_DebugPrint(kTextWazaLoad, d.wazaCount * 112, mech, MekaRoster[mech].name, d.wazaCount);
  if (mech == 0) {
    // Record i pairs with progress entry i. Entries at state 0 are raised to 1 and others keep
    // their state. Both bounds are needed, since the list may be longer or shorter than
    // kSkillRows.
    for (int i = 0; i < d.wazaCount && i < kSkillRows; ++i)
      if (PilotSkills[0].progress[i].state == 0) PilotSkills[0].progress[i].state = 1;
  }
  return r;
}

// A call without a holder changes nothing. With two holders the first call keeps the list and the
// second frees it, unsaved records included.
int WAZA_Meka_Free(int mech) {
  if (!ValidMech(mech)) return 1;
  MekaData& d = MekaDataRows[mech];
  if (d.wazaLoadCount == 0) return 1;
  if (--d.wazaLoadCount == 0) {
    // Printed before the deletion, which sets wazaCount to 0.
    SYS_DebugPrint(kTextWazaDel, d.wazaCount * 112, mech, MekaRoster[mech].name);
    WAZA_Record_Del(mech, -1);
  }
  return 1;
}

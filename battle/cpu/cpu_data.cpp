// Computer-opponent programs: the records, the ".cpu" file of a kind (the
// 50-byte head, behaviours, patterns with their steps, reactions), counted
// loading with defaults for a missing file, and the list operations the
// battle data editor uses. One description of the fields serves reading and
// writing, so the two cannot drift apart.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "battle/cpu/cpu_internal.h"
#include "battle/cpu/cpu_text.h"
#include "battle/services.h"
#include "engine/services.h"
#include "platform/bytes.h"
#include "platform/field_io.h"
#include "platform/files.h"

namespace {

// Per kind: the program in memory is that of its file (or none existed).
bool g_cpuFromFile[kMekaRosterRows];


// The order of the calls is the order of the bytes in the file, so moving, adding or removing a
// field changes the format. The constraint lets the same body take a record to fill or a constant
// one to write.
template <class F, class S>
  requires plat::FieldsOf<S, CpuCondition>
void Fields(F& f, S& c) {
  // The comma operator runs its operands from left to right, which guarantees the field order.
  // Arguments of a single function call would not have that guarantee.
  f(c.priority), f(c.minLevel), f(c.reserved2), f(c.barsLeftLimit), f(c.minDistance), f(c.maxDistance),
      f(c.lowerHeight), f(c.upperHeight), f(c.ownExclusion), f(c.targetExclusion), f(c.chance), f(c.chancePerLevel);
}

template <class F, class S>
  requires plat::FieldsOf<S, CpuBehavior>
void Fields(F& f, S& b) {
  f(b.flags), f(b.motion), f(b.movement), f(b.reserved4), f(b.angleKind), f(b.reserved9), f(b.angle), f(b.turnKind),
      f(b.reserved17), f(b.speedClass), f(b.turnFactor), f(b.verticalKind), f(b.reserved29), f(b.jumpHeight),
      f(b.maxJumpHeight), f(b.steering), f(b.reserved41), f(b.spare), f(b.reserved46), f(b.startDelay),
      f(b.duration), f(b.patternChance), f(b.reserved54);
  // The start condition sits in the middle of the record, with the continue mask after it.
  Fields(f, b.start);
  f(b.continueMask);
}

template <class F, class S>
  requires plat::FieldsOf<S, CpuStep>
void Fields(F& f, S& s) {
  f(s.flags), f(s.reserved1), f(s.waza), f(s.countType), f(s.duration), f(s.spare), f(s.switchChance);
  // The condition is the same block that behaviours use, placed last in a step.
  Fields(f, s.condition);
}

template <class F, class S>
  requires plat::FieldsOf<S, CpuReaction>
void Fields(F& f, S& r) {
  f(r.type), f(r.reserved1), f(r.number), f(r.priority), f(r.minLevel), f(r.chance), f(r.chancePerLevel), f(r.delay),
      f(r.delayPerLevel), f(r.attackBits), f(r.reserved15), f(r.rangeHeightMask), f(r.reserved18),
      f(r.exclusionMask);
}

// The head's first 48 bytes (bytes 48 and 49 once held an address).
template <class F, class S>
  requires plat::FieldsOf<S, CpuData>
void Head(F& f, S& d) {
  // The count read here is provisional. The parser replaces it with the count stored in front of
  // the behaviour list.
  f(d.values), f(d.bodyKind), f(d.zero33), f(d.se), f(d.behaviorCount);
}

// A zero-filled array of n records, or null for n = 0 (and when memory runs
// out: `ok` is cleared then).
template <class T>
T* NewArray(int n, bool& ok) {
  // The arrays come from calloc because the list operations below release and resize them with
  // free and realloc.
  if (n <= 0) return nullptr;
  T* p = static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T)));
  if (p == nullptr) ok = false;
  return p;
}

// The faults of one file: the first few are listed, the rest counted, so a
// corrupt file cannot flood the debug output.
struct Faults {
  // The text is only pointed to and is used again in the destructor, so it must outlive this
  // object.
  const char* what;
  int count = 0;
  static constexpr int kListed = 8;
  // Counts every fault, even those it refuses. With 10 faults the first 8 are printed and the
  // destructor reports 2 more.
  bool Listed() { return ++count <= kListed; }
  ~Faults() {
    if (count > kListed) SYS_DebugPrint("%s: %d further faults not listed", what, count - kListed);
  }
};

void CheckBehavior(Faults& faults, int i, const CpuBehavior& b) {
  // The limits are the same constants that size the runner's handler tables, so a new handler kind
  // is accepted here as soon as its constant grows.
  const struct {
    const char* field;
    int value, count;
  } bytes[] = {
      {"movement kind", b.movement, kCpuMovementKinds}, {"angle kind", b.angleKind, kCpuAngleKinds},
      {"speed kind", b.turnKind, kCpuSpeedKinds},       {"vertical kind", b.verticalKind, kCpuVerticalKinds},
      {"steering kind", b.steering, kCpuSteeringKinds},
  };
  // The runner treats such a byte as an empty table entry; it is kept so
  // that the file is written back as it was read.
  for (const auto& e : bytes)
    if ((e.value < 0 || e.value >= e.count) && faults.Listed())
      SYS_DebugPrint("%s: behaviour %d: %s %d names no handler; it does nothing", faults.what, i, e.field, e.value);
}

int16_t CountOf(Faults& faults, const char* list, int16_t n) {
  // A negative count is reported and read as an empty list; other values pass unchanged.
  if (n >= 0) return n;
  if (faults.Listed()) SYS_DebugPrint("%s: %s count %d is negative; the list is taken as empty", faults.what, list, n);
  return 0;
}

}  // namespace

// Defaults -------------------------------------------------------------------------------

void CPU_Condition_Default(CpuCondition* c) {
  *c = CpuCondition{};
  // The default steps and behaviours share this number, and equal priorities may replace one
  // another.
  c->priority = 8;
  c->minLevel = 0;
  // The mech's remaining bars must be below this number for the condition to hold.
  c->barsLeftLimit = 500;
  c->minDistance = 0;
  c->maxDistance = 9999;
  c->lowerHeight = -64;
  c->upperHeight = 64;
  // Bars the mech's own states in bits 8 to 11, 18, 20 and 21: being down or getting up, a running
  // group 1 skill, heat at the limit, and heat without the combo flag.
  c->ownExclusion = 0x340F00;
  // Bits 10 and 11: not while the target is in the down or getting-up motion.
  c->targetExclusion = 0xC00;
  c->chance = 500;
  c->chancePerLevel = 0;
}

void CPU_Behavior_Default(CpuBehavior* b) {
  *b = CpuBehavior{};
  // Only values that differ from an empty record are listed. The whole record is reset first, so
  // nothing of its former content remains.
  b->speedClass = 12;
  b->turnFactor = 20;
  b->duration = 50;
  b->patternChance = 500;
  CPU_Condition_Default(&b->start);
}

void CPU_Step_Default(CpuStep* s) {
  *s = CpuStep{};
  // A negative number names no skill, so looking up its group gives -1.
  s->waza = -999;
  // In thousandths: about one time in ten another pattern is tried before the next step.
  s->switchChance = 100;
  CPU_Condition_Default(&s->condition);
}

void CPU_Reaction_Default(CpuReaction* r) {
  *r = CpuReaction{};
  r->priority = 8;
  r->chance = 500;
  // Bits 8 to 11, so no reaction while the mech is down or getting up.
  r->exclusionMask = 0xF00;
}

// The stored image ---------------------------------------------------------------------

std::vector<uint8_t> CPU_Data_Bytes(const CpuData& data) {
  std::vector<uint8_t> out;
  plat::ByteWriter w(out);
  plat::FieldWriter f{w};
  // A count is trusted only together with its array. A missing array is written as an empty list,
  // so the file never announces records that do not follow.
  const int16_t behaviors = data.behaviors != nullptr && data.behaviorCount > 0 ? data.behaviorCount : 0;
  const int16_t patterns = data.patterns != nullptr && data.patternCount > 0 ? data.patternCount : 0;
  const int16_t reactions = data.reactions != nullptr && data.reactionCount > 0 ? data.reactionCount : 0;
  // This copy shares the list pointers with the original and serves only to write a corrected
  // count in the head. It must not be cleared or freed.
  CpuData head = data;
  head.behaviorCount = behaviors;
  Head(f, head);
  // Fills bytes 48 and 49, which the parser skips.
  w.U16(0);
  w.I16(behaviors);
  for (int i = 0; i < behaviors; ++i) Fields(f, data.behaviors[i]);
  w.I16(patterns);
  for (int i = 0; i < patterns; ++i) {
    const CpuPattern& p = data.patterns[i];
    const int16_t steps = p.steps != nullptr && p.stepCount > 0 ? p.stepCount : 0;
    w.I16(p.word);
    // The step count is stored twice in a row, and the parser goes by the second one.
    w.I16(steps);
    w.I16(steps);
    for (int k = 0; k < steps; ++k) Fields(f, p.steps[k]);
  }
  w.I16(reactions);
  for (int i = 0; i < reactions; ++i) Fields(f, data.reactions[i]);
  return out;
}

void CPU_Data_Clear(CpuData* data) {
  if (data == nullptr) return;
  // An index of -1 empties a whole list. The values and sound groups in the head stay as they are.
  CPU_Behavior_Del(data, -1);
  CPU_Pattern_Del(data, -1);
  CPU_Reaction_Del(data, -1);
}

int CPU_Data_Parse(const uint8_t* bytes, size_t size, CpuData* data, const char* what) {
  // The old lists have to be released before the record is reset, as their pointers would be lost
  // otherwise. The record must therefore be zeroed or valid on entry.
  CPU_Data_Clear(data);
  *data = CpuData{};
  plat::ByteReader r(bytes, size);
  plat::FieldReader f{r};
  bool memory = true;
  Faults faults{what};
  Head(f, *data);
  r.Skip(2);

  // A short file leaves what it does not hold zero: the reads past its end
  // give zeros, so counts read there are 0 and records stay zero-filled.
  const int16_t behaviors = CountOf(faults, "behaviour", r.I16());
  data->behaviors = NewArray<CpuBehavior>(behaviors, memory);
  // The count follows the array, so a failed allocation leaves an empty list and never a count
  // without records.
  data->behaviorCount = data->behaviors != nullptr ? behaviors : 0;
  for (int i = 0; i < data->behaviorCount; ++i) {
    Fields(f, data->behaviors[i]);
    // Once the reader has run past the end, the records are no longer checked.
    if (r.Ok()) CheckBehavior(faults, i, data->behaviors[i]);
  }

  const int16_t patterns = CountOf(faults, "pattern", r.I16());
  data->patterns = NewArray<CpuPattern>(patterns, memory);
  data->patternCount = data->patterns != nullptr ? patterns : 0;
  for (int i = 0; i < data->patternCount; ++i) {
    CpuPattern& p = data->patterns[i];
    p.word = r.I16();
    const int16_t first = r.I16();
    int16_t steps = r.I16();
    // The second copy is the one the steps follow.
    if (r.Ok() && first != steps && faults.Listed())
      SYS_DebugPrint("%s: pattern %d: step counts %d and %d differ; %d steps are read", what, i, first, steps,
                     steps);
    if (steps < 0) {
      if (faults.Listed())
        SYS_DebugPrint("%s: pattern %d: step count %d is negative; the pattern is taken as empty", what, i, steps);
      // Set to 0 only after the message, which still prints the value found.
      steps = 0;
    }
    p.steps = NewArray<CpuStep>(steps, memory);
    p.stepCount = p.steps != nullptr ? steps : 0;
    for (int k = 0; k < p.stepCount; ++k) Fields(f, p.steps[k]);
  }

  const int16_t reactions = CountOf(faults, "reaction", r.I16());
  data->reactions = NewArray<CpuReaction>(reactions, memory);
  data->reactionCount = data->reactions != nullptr ? reactions : 0;
  for (int i = 0; i < data->reactionCount; ++i) Fields(f, data->reactions[i]);

  // One flag gathers the failures of all lists, so they are reported once.
  if (!memory) SYS_DebugPrint("%s: no memory for every record; lists left empty", what);
  if (!r.Ok()) {
    SYS_DebugPrint("%s: the file is cut short; what it does not hold is left zero", what);
    // The data remains usable after this result; 0 only says that it does not match the file
    // completely.
    return 0;
  }
  return memory ? 1 : 0;
}

void CPU_Data_Default(CpuData* data) {
  CPU_Data_Clear(data);
  *data = CpuData{};
  // Sixteen values of two bytes, copied as one block into the first bytes of the head.
  const int16_t head[16] = {10, 0, 10, 0, 0, 0, 10, 0, 100, 0, 10, 0, 100, 0, 1000, 0};
  std::memcpy(data->values, head, sizeof head);
  const int16_t se[6] = {40, 121, 122, 123, 124, 41};
  std::memcpy(data->se, se, sizeof se);
  // One default behaviour gives the mech something to run, while patterns and reactions start
  // empty.
  CPU_Behavior_Ins(data, 0);
}

// The ".cpu" file of a kind ----------------------------------------------------------------

namespace {

bool ValidRow(int row) { return row >= 0 && row < kMekaRosterRows; }

std::string CpuName(int row) {
  // A roster row without a stem has no file. The empty result tells callers to work in memory
  // only.
  if (MekaRoster[row].stem[0] == '\0') return std::string();
  return SYS_MakePath("Dat\\Cpu\\%s.cpu", MekaRoster[row].stem);
}

void SeGroups(const CpuData& d, bool load) {
  // Loading and unloading walk the same list, so its entries must not change between the two calls
  // or the groups no longer match.
  for (int16_t se : d.se) {
    if (load)
      SE_LoadGroup(se);
    else
      SE_UnloadGroup(se);
  }
}

}  // namespace

// Returns 0 when the row is invalid or holds no program; it does not create one.
int CPU_Defaults(int row) {
  if (!ValidRow(row) || MekaDataRows[row].cpu == nullptr) return 0;
  CPU_Data_Default(MekaDataRows[row].cpu);
  return 1;
}

int CPU_File_Save(int row) {
  if (!ValidRow(row) || MekaDataRows[row].cpu == nullptr) return 0;
  const std::string name = CpuName(row);
  if (name.empty()) {
    SYS_DebugPrint("CPU_File_Save: kind %d has no file name", row);
    return 0;
  }
  // The whole image is built in memory first, so the file is touched only once every byte is
  // ready.
  const std::vector<uint8_t> bytes = CPU_Data_Bytes(*MekaDataRows[row].cpu);
  if (!plat::fs::AtomicReplace(name, bytes.data(), bytes.size())) {
    SYS_DebugPrint("CPU_File_Save: %s could not be written (%s); the program stays in memory", name.c_str(),
                   plat::fs::LastError());
    return 0;
  }
  return 1;
}

int CPU_Meka_Load(int row) {
  if (!ValidRow(row)) return 0;
  MekaData& d = MekaDataRows[row];
  if (d.cpuLoadCount == 255) {
    SYS_DebugPrint("CPU_Meka_Load: kind %d already has 255 holders", row);
    return 1;
  }
  // Further holders share the program already in memory, and its file is not read again.
  if (d.cpuLoadCount != 0 && d.cpu != nullptr) {
    ++d.cpuLoadCount;
    return 1;
  }
  // Zero-filled so that the parser and the defaults, which both clear the lists first, find null
  // pointers.
  d.cpu = static_cast<CpuData*>(std::calloc(1, sizeof(CpuData)));
  if (d.cpu == nullptr) {
    SYS_DebugPrint("CPU_Meka_Load: no memory for the program of kind %d", row);
    return 0;
  }
  // Counted before the file is read. A result of 0 at the end means defaults are in use, but the
  // program is held all the same and needs its matching CPU_Meka_Free.
  ++d.cpuLoadCount;
  const std::string name = CpuName(row);
  std::vector<uint8_t> bytes;
  if (!name.empty() && plat::fs::ReadAll(name, bytes, kCpuFileMax)) {
    // A short file still supplies the program and the result is still 1, but it is marked as not
    // matching its file.
    g_cpuFromFile[row] = CPU_Data_Parse(bytes.data(), bytes.size(), d.cpu, name.c_str()) != 0;
    SeGroups(*d.cpu, true);
    SYS_DebugPrint(kTextCpuLoad, row, kCpuDataBytes);
    return 1;
  }
  CPU_Defaults(row);
  g_cpuFromFile[row] = false;
  if (name.empty()) {
    SYS_DebugPrint("CPU_Meka_Load: kind %d has no file name; defaults are used", row);
  } else if (plat::fs::LastErrorCode() == plat::fs::Error::Missing) {
    // Written only where no file of that name exists: a file that exists but
    // cannot be read is never replaced by defaults.
    g_cpuFromFile[row] = true;
    const std::vector<uint8_t> image = CPU_Data_Bytes(*d.cpu);
    if (!plat::fs::CreateNew(name, image.data(), image.size()))
      SYS_DebugPrint("CPU_Meka_Load: %s %s; the defaults are used and not written", name.c_str(),
                     plat::fs::LastError());
  } else {
    SYS_DebugPrint("CPU_Meka_Load: %s %s; defaults are used and the file is left alone", name.c_str(),
                   plat::fs::LastError());
  }
  SeGroups(*d.cpu, true);
  return 0;
}

bool CPU_FromFile(int row) { return ValidRow(row) && MekaDataRows[row].cpu != nullptr && g_cpuFromFile[row]; }

int CPU_Meka_Free(int row) {
  if (!ValidRow(row)) return 1;
  MekaData& d = MekaDataRows[row];
  if (d.cpuLoadCount == 0) return 1;
  // Only the last holder goes on to release the program.
  if (--d.cpuLoadCount != 0) return 1;
  if (d.cpu != nullptr) {
    SYS_DebugPrint(kTextCpuFree, row, kCpuDataBytes);
    // Clearing frees the lists but leaves the sound groups in the head, which the next call still
    // needs. Only then can the record itself go.
    CPU_Data_Clear(d.cpu);
    SeGroups(*d.cpu, false);
    std::free(d.cpu);
    // Computer mechs of this kind then find no data, and their step returns at once.
    d.cpu = nullptr;
  }
  return 1;
}

// List operations --------------------------------------------------------------------------

namespace {

constexpr int kListMax = 32767;  // a stored count is an i16

// Inserts value at i (at or beyond the count, or negative: appended) into an
// exact-size array; false (nothing changed) when the list is full or memory
// runs out.
template <class T>
bool InsertAt(T*& list, int16_t& count, int i, const T& value) {
  const int n = list != nullptr && count > 0 ? count : 0;
  if (n >= kListMax) return false;
  if (i < 0 || i > n) i = n;
  // The new array is complete before the old one is freed, so a failed allocation changes nothing.
  T* grown = static_cast<T*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(T)));
  if (grown == nullptr) return false;
  if (i > 0) std::memcpy(static_cast<void*>(grown), list, sizeof(T) * static_cast<size_t>(i));
  // Inserting at 1 into three records keeps record 0, puts the new one at 1 and moves the old 1
  // and 2 to 2 and 3. The old array is still alive here, so the value may even come from it.
  grown[i] = value;
  if (n > i)
    std::memcpy(static_cast<void*>(grown + i + 1), list + i, sizeof(T) * static_cast<size_t>(n - i));
  std::free(list);
  list = grown;
  count = static_cast<int16_t>(n + 1);
  return true;
}

// Removes record i (nothing when out of range); the array shrinks to the
// exact size where memory allows.
template <class T>
void RemoveAt(T*& list, int16_t& count, int i) {
  const int n = list != nullptr && count > 0 ? count : 0;
  if (i < 0 || i >= n) return;
  // The last record is freed directly, since resizing to zero bytes has no dependable result.
  if (n == 1) {
    std::free(list);
    list = nullptr;
    count = 0;
    return;
  }
  // Source and destination overlap, which memcpy does not allow. Removing record 1 of four moves
  // two records down.
  std::memmove(static_cast<void*>(list + i), list + i + 1, sizeof(T) * static_cast<size_t>(n - 1 - i));
  // When realloc fails the old block stays valid, so the list simply keeps one unused place at its
  // end.
  if (void* shrunk = std::realloc(list, sizeof(T) * static_cast<size_t>(n - 1))) list = static_cast<T*>(shrunk);
  count = static_cast<int16_t>(n - 1);
}

template <class T>
void FreeList(T*& list, int16_t& count) {
  // Frees the array only. Whatever its records own must be released by the caller beforehand.
  std::free(list);
  list = nullptr;
  count = 0;
}

bool InList(int i, int16_t count, const void* list) { return list != nullptr && i >= 0 && i < count; }

}  // namespace

void CPU_Behavior_Ins(CpuData* data, int i) {
  if (data == nullptr) return;
  CpuBehavior b;
  CPU_Behavior_Default(&b);
  InsertAt(data->behaviors, data->behaviorCount, i, b);
}

void CPU_Behavior_Del(CpuData* data, int i) {
  if (data == nullptr) return;
  // Any negative index removes all behaviours, while an index past the end removes nothing.
  if (i < 0)
    FreeList(data->behaviors, data->behaviorCount);
  else
    RemoveAt(data->behaviors, data->behaviorCount, i);
}

void CPU_Behavior_Copy(CpuData* data, int a, int b) {
  if (data == nullptr || a == b || !InList(a, data->behaviorCount, data->behaviors) ||
      !InList(b, data->behaviorCount, data->behaviors))
    return;
  // Overwrites the record at b; the list keeps its length and order.
  data->behaviors[b] = data->behaviors[a];
}

void CPU_Pattern_Ins(CpuData* data, int i) {
  if (data == nullptr) return;
  // A new pattern has no steps and is passed over by the pattern choice until one is added.
  InsertAt(data->patterns, data->patternCount, i, CpuPattern{1, 0, nullptr});
}

void CPU_Pattern_Del(CpuData* data, int i) {
  if (data == nullptr) return;
  // Each pattern owns its array of steps, so those are freed before the list that holds the
  // pointers.
  if (i < 0) {
    for (int k = 0; data->patterns != nullptr && k < data->patternCount; ++k)
      CPU_Step_Del(&data->patterns[k], -1);
    FreeList(data->patterns, data->patternCount);
    return;
  }
  if (!InList(i, data->patternCount, data->patterns)) return;
  // The steps go first, because closing the gap overwrites the only pointer to them.
  CPU_Step_Del(&data->patterns[i], -1);
  RemoveAt(data->patterns, data->patternCount, i);
}

void CPU_Pattern_Copy(CpuData* data, int a, int b) {
  // A pattern copied onto itself would free the steps it copies from.
  if (data == nullptr || a == b || !InList(a, data->patternCount, data->patterns) ||
      !InList(b, data->patternCount, data->patterns))
    return;
  const CpuPattern& from = data->patterns[a];
  const int n = from.steps != nullptr && from.stepCount > 0 ? from.stepCount : 0;
  CpuStep* steps = nullptr;
  // The steps are duplicated so that each pattern keeps an array of its own. Sharing one would
  // free it twice later.
  if (n > 0) {
    steps = static_cast<CpuStep*>(std::calloc(static_cast<size_t>(n), sizeof(CpuStep)));
    if (steps == nullptr) return;
    std::memcpy(static_cast<void*>(steps), from.steps, sizeof(CpuStep) * static_cast<size_t>(n));
  }
  CpuPattern& to = data->patterns[b];
  // The old steps are given up only after the copy exists, so running out of memory leaves the
  // target pattern intact.
  std::free(to.steps);
  to.word = from.word;
  to.steps = steps;
  to.stepCount = static_cast<int16_t>(n);
}

void CPU_Step_Ins(CpuPattern* pattern, int i) {
  if (pattern == nullptr) return;
  CpuStep s;
  CPU_Step_Default(&s);
  // At or beyond the end, or with a negative index, the new step is appended.
  InsertAt(pattern->steps, pattern->stepCount, i, s);
}

void CPU_Step_Del(CpuPattern* pattern, int i) {
  if (pattern == nullptr) return;
  // The negative form is what the pattern functions use to release all steps before a pattern
  // goes.
  if (i < 0)
    FreeList(pattern->steps, pattern->stepCount);
  else
    RemoveAt(pattern->steps, pattern->stepCount, i);
}

void CPU_Step_Copy(CpuPattern* pattern, int a, int b) {
  if (pattern == nullptr || a == b || !InList(a, pattern->stepCount, pattern->steps) ||
      !InList(b, pattern->stepCount, pattern->steps))
    return;
  pattern->steps[b] = pattern->steps[a];
}

void CPU_Reaction_Ins(CpuData* data, int i) {
  if (data == nullptr) return;
  CpuReaction r;
  CPU_Reaction_Default(&r);
  // The list takes a copy of the local record, so nothing has to outlive this call.
  InsertAt(data->reactions, data->reactionCount, i, r);
}

void CPU_Reaction_Del(CpuData* data, int i) {
  if (data == nullptr) return;
  if (i < 0)
    FreeList(data->reactions, data->reactionCount);
  else
    RemoveAt(data->reactions, data->reactionCount, i);
}

void CPU_Reaction_Copy(CpuData* data, int a, int b) {
  if (data == nullptr || a == b || !InList(a, data->reactionCount, data->reactions) ||
      !InList(b, data->reactionCount, data->reactions))
    return;
  // Both indices were checked against the list, and copying a record onto itself has already been
  // turned away.
  data->reactions[b] = data->reactions[a];
}

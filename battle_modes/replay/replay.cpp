// Replays: recording and playback of the pad words, the stage records, and
// the files (packed, replaced atomically, read whole and checked).
#include "battle_modes/replay/replay.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "battle/services.h"
#include "battle_modes/replay/replay_text.h"
#include "battle_modes/services.h"
#include "platform/bytes.h"
#include "platform/files.h"

// Keeps one replay in memory and moves it between pad, game state and file. RPL_Record and
// RPL_EndStage append to a single stream of words in which a marker closes each stage; RPL_Seek
// finds a stage by counting markers and RPL_Play feeds the words back one per call. RPL_StageStart
// adds the mech's condition at a stage. Saving goes through RPL_Image and the packer, loading
// through RPL_ParseFile and RPL_Parse, which fill a separate state that replaces Replay only when
// everything has passed.
ReplayState Replay;

namespace {

// A packed stream holds at most 16 raw bytes per stream byte (a two-byte
// match of 32), so a file cannot unpack to more than this.
constexpr size_t kPackRatio = 17;
// An incompressible stream is 9/8 of its raw size and a few words more.
constexpr size_t kMaxFileSize = (kReplayImageFixed + 2 * static_cast<size_t>(kReplayMaxWords)) / 8 * 9 + 64;

// The name lives in one static buffer, so the pointer holds good only until the next call.
const char* FileName(int number, int kept) {
  static char name[40];
  std::snprintf(name, sizeof name, kept ? kReplayFileFormat : kReplayWorkFileFormat, number);
  return name;
}

// Field order and widths must stay in step with ReadProgress; the reserved bytes are carried along
// so that a row survives a round trip unchanged.
void WriteProgress(plat::ByteWriter& w, const WazaProgress& p) {
  w.U8(p.state);
  w.U8(p.grade);
  w.Bytes(p.reserved, sizeof p.reserved);
  w.U32(p.uses);
  w.U32(static_cast<uint32_t>(p.proficiency));
  w.U32(static_cast<uint32_t>(p.experience));
  w.U32(static_cast<uint32_t>(p.experienceAtReset));
  w.U16(static_cast<uint16_t>(p.costReduction));
  w.Bytes(p.reserved2, sizeof p.reserved2);
}

WazaProgress ReadProgress(plat::ByteReader& r) {
  WazaProgress p{};
  p.state = r.U8();
  p.grade = r.U8();
  r.Bytes(p.reserved, sizeof p.reserved);
  p.uses = r.U32();
  p.proficiency = r.I32();
  p.experience = r.I32();
  p.experienceAtReset = r.I32();
  p.costReduction = r.I16();
  r.Bytes(p.reserved2, sizeof p.reserved2);
  return p;
}

bool GradeOk(int32_t g) { return g >= 0 && g <= 2; }
bool ReductionOk(int32_t c) { return c >= 0 && c <= 130; }

}  // namespace

// Lays the state out in the exact order RPL_Parse reads it. Only the first count words are
// written, not the spare capacity behind them.
std::vector<uint8_t> RPL_Image(const ReplayState& s) {
  std::vector<uint8_t> out;
  out.reserve(kReplayImageFixed + 2 * static_cast<size_t>(s.count));
  plat::ByteWriter w(out);
  w.U32(s.seed);
  w.U32(s.count);
  w.U32(s.position);
  w.U32(static_cast<uint32_t>(s.stage));
  for (uint16_t e : s.equipped) w.U16(e);
  for (const ReplayStageRecord& rec : s.records) {
    w.U32(static_cast<uint32_t>(rec.health));
    w.U32(static_cast<uint32_t>(rec.barsLeft));
    w.U32(static_cast<uint32_t>(rec.special));
    for (const ReplaySkillRecord& k : rec.skills) {
      w.U32(static_cast<uint32_t>(k.costReduction));
      w.U32(static_cast<uint32_t>(k.grade));
      w.U32(k.experience);
    }
  }
  for (const WazaProgress& p : s.capRows) WriteProgress(w, p);
  for (uint32_t i = 0; i < s.count; ++i) w.U16(s.words[i]);
  // This closing word is part of kReplayImageFixed; without it the length test in RPL_Parse would
  // fail by two bytes.
  w.U16(0);
  return out;
}

// Checks an unpacked image and fills out only on success; on failure out is untouched and why,
// which may be null, receives the reason.
bool RPL_Parse(const uint8_t* data, size_t size, ReplayState& out, const char** why) {
  const char* dummy = nullptr;
  const char*& reason = why ? *why : dummy;
  plat::ByteReader r(data, size);
  auto t = std::make_unique<ReplayState>();
  t->seed = r.U32();
  t->count = r.U32();
  t->position = r.U32();
  const uint32_t stage = r.U32();
  // Limiting the count before anything is allocated keeps a damaged header from asking for a huge
  // buffer. The length must match exactly: 3 words need kReplayImageFixed + 6 bytes.
  if (!r.Ok() || t->count > kReplayMaxWords || size != kReplayImageFixed + 2 * static_cast<size_t>(t->count)) {
    reason = "is not as long as its word count says";
    return false;
  }
  if (t->position > t->count) {
    reason = "plays back from past its words";
    return false;
  }
  // Compared unsigned, so a negative stage reads as a very large one and is refused as well.
  if (stage > static_cast<uint32_t>(kReplayStages)) {
    reason = "holds a stage above 999";
    return false;
  }
  t->stage = static_cast<int32_t>(stage);
  for (uint16_t& e : t->equipped) {
    e = r.U16();
    if (e >= kSkillRows) {
      reason = "equips a skill number above 299";
      return false;
    }
  }
  for (ReplayStageRecord& rec : t->records) {
    rec.health = r.I32();
    rec.barsLeft = r.I32();
    rec.special = r.I32();
    if (rec.special < 0 || rec.special > 10000) {
      reason = "holds a special gauge outside 0..10000";
      return false;
    }
    for (ReplaySkillRecord& k : rec.skills) {
      k.costReduction = r.I32();
      k.grade = r.I32();
      k.experience = r.U32();
      if (!GradeOk(k.grade) || !ReductionOk(k.costReduction)) {
        reason = "holds a grade or cost reduction out of range";
        return false;
      }
    }
  }
  for (WazaProgress& p : t->capRows) {
    p = ReadProgress(r);
    if (!GradeOk(p.grade) || !ReductionOk(p.costReduction)) {
      reason = "holds a cap row out of range";
      return false;
    }
  }
  // Capacity equals count here, so the first append after a load makes RPL_Grow enlarge the
  // buffer.
  t->capacity = t->count;
  t->words.assign(t->count, 0);
  for (uint16_t& word : t->words) word = r.U16();
  (void)r.U16();
  if (!r.Ok() || !r.AtEnd()) {
    reason = "is cut short";
    return false;
  }
  out = std::move(*t);
  return true;
}

bool RPL_ParseFile(const uint8_t* data, size_t size, ReplayState& out, const char** why) {
  const char* dummy = nullptr;
  const char*& reason = why ? *why : dummy;
  // Set in advance for the early returns below. RPL_Parse overwrites it when it refuses the image
  // but leaves it alone on success, so why means something only after a false result.
  reason = "is not a packed replay";
  if (size < 4 || size > kMaxFileSize) return false;
  const uint32_t raw = plat::le::Get32(data);
  // The size the file claims is tested before the buffer is allocated. A claim of 17000 bytes
  // needs a file of at least 17000 / 17 = 1000 bytes.
  if (raw < kReplayImageFixed || raw > kReplayImageFixed + 2 * static_cast<size_t>(kReplayMaxWords) ||
      raw / kPackRatio > size)
    return false;
  std::vector<uint8_t> image(raw);
  uint32_t rawSize = 0;
  if (PACK_Unpack(data, size, image.data(), image.size(), &rawSize, nullptr) == 0 || rawSize != raw) return false;
  return RPL_Parse(image.data(), image.size(), out, why);
}

int RPL_Clear() {
  Replay = ReplayState{};
  return 1;
}

int RPL_Save(int number, int kept) {
  const char* name = FileName(number, kept);
  const std::vector<uint8_t> image = RPL_Image(Replay);
  const std::vector<uint8_t> packed = PACK_Pack(image.data(), image.size());
  plat::fs::MakeDirs(SYS_MakePath("Replay"));
  if (!plat::fs::AtomicReplace(SYS_MakePath("%s", name), packed.data(), packed.size())) {
    SYS_DebugPrint(kTextReplayNotSaved, name, plat::fs::LastError());
    SYS_Notice(kTextReplayNotSaved, name, plat::fs::LastError());
    return 0;
  }
  return 1;
}

// Returns 0 and leaves the current Replay in place on failure. The playback position comes from
// the file too, so a caller wanting a given stage has to call RPL_Seek afterwards.
int RPL_Load(int number, int kept) {
  const char* name = FileName(number, kept);
  const char* path = SYS_MakePath("%s", name);
  std::vector<uint8_t> file;
  if (!plat::fs::ReadAll(path, file, kMaxFileSize)) {
    // A missing replay is the ordinary empty slot.
    if (plat::fs::LastErrorCode() != plat::fs::Error::Missing) {
      SYS_DebugPrint(kTextReplayRefused, name, plat::fs::LastError());
      SYS_Notice(kTextReplayRefused, name, plat::fs::LastError());
    }
    return 0;
  }
  const char* why = nullptr;
  auto loaded = std::make_unique<ReplayState>();
  if (!RPL_ParseFile(file.data(), file.size(), *loaded, &why)) {
    SYS_DebugPrint(kTextReplayRefused, name, why);
    SYS_Notice(kTextReplayRefused, name, why);
    return 0;
  }
  Replay = std::move(*loaded);
  return 1;
}

int32_t RPL_Stage_Get() { return Replay.stage; }

// Ensures that words[count] exists, enlarging by kReplayGrowWords at a time so that most appends
// need no resize.
int RPL_Grow() {
  if (Replay.count < Replay.capacity) return 1;
  Replay.capacity += kReplayGrowWords;
  Replay.words.resize(Replay.capacity, 0);
  return 1;
}

namespace {
int Append(uint16_t word) {
  if (!RPL_Grow()) return 0;
  Replay.words[Replay.count++] = word;
  return 1;
}
}  // namespace

// Stores one word per call and RPL_Play consumes one per call, so both must run at the same rate
// for a replay to stay in step.
int RPL_Record() { return Append(PAD_GetHistory(&GamePad, 0)); }
int RPL_EndStage() { return Append(kReplayStageEnd); }

// A stage marker takes a call of its own: it raises the notice, goes to the pad like other words,
// and the position moves past it.
int RPL_Play() {
  // Past the recorded words the pad reads live input.
  if (Replay.position >= Replay.count) {
    PAD_Poll(&GamePad, 1, kPadLiveInput);
    return 1;
  }
  const uint16_t word = Replay.words[Replay.position];
  if (word == kReplayStageEnd) {
    SYS_DebugPrint("%s", kTextReplayStageOver);
    SYS_Notice("%s", kTextReplayStageOver);
  }
  PAD_Poll(&GamePad, 1, word);
  ++Replay.position;
  return 1;
}

// Places playback just after the given number of markers. For words A, end, B, end, C, a request
// for 2 gives position 4; below 1 it is the start. With too few markers it returns 0 and the
// position stays at 0.
int RPL_Seek(int stages) {
  Replay.position = 0;
  if (stages < 1) return 1;
  int seen = 0;
  for (uint32_t i = 0; i < Replay.count; ++i) {
    if (Replay.words[i] == kReplayStageEnd && ++seen == stages) {
      Replay.position = i + 1;
      return 1;
    }
  }
  return 0;
}

// The stage number is stored even when no record can be: a stage of kReplayStages or more returns
// 0, while a missing mech or skill block returns 1.
int RPL_StageStart(TASK* mech, int stage) {
  Replay.stage = stage;
  if (stage >= kReplayStages) return 0;
  const MekaDataBlock* m = mech ? MEKA_Block(mech) : nullptr;
  if (m == nullptr || m->skillBlock == nullptr) return 1;
  // Stages count from 1 for a living player; a fallen one fills the record of
  // the stage it fell in.
  const int index = m->barsLeft < 0 ? stage : stage - 1;
  const uint16_t* list = PSB_CurrentList(m->skillBlock);
  std::memcpy(Replay.equipped, list, sizeof Replay.equipped);
  plat::ByteReader caps(ContModeRecord.rest + 12, sizeof ContModeRecord.rest - 12);
  for (WazaProgress& p : Replay.capRows) p = ReadProgress(caps);
  if (index < 0) return 1;
  ReplayStageRecord& rec = Replay.records[index];
  rec.health = m->health;
  rec.barsLeft = m->barsLeft;
  rec.special = m->special;
  for (int i = 0; i < kEquipSlots; ++i) {
    // A list entry beyond the skill table falls back to row 0, which keeps the lookup inside
    // progress.
    const WazaProgress& p = m->skillBlock->progress[list[i] < kSkillRows ? list[i] : 0];
    rec.skills[i] = ReplaySkillRecord{p.costReduction, p.grade, static_cast<uint32_t>(p.experience)};
  }
  return 1;
}

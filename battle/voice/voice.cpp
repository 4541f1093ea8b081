// Battle voices: each kind's list "Dat\BatVoice\%s.dat" of up to four lines
// in twelve situations, loaded into the adventure side's sound objects with
// a count of holders, and played for a mech by the priority rule.
#include "battle/voice/voice.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "adventure/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/sound.h"

// Loads a kind's voice lines for its first holder, releases them with its last, and decides which
// line a mech speaks. VOICE_Load turns the names of a list file into sound objects, stored in the
// row's voices at 4 * category + line. VOICE_Play picks from those slots, weighs the new category
// against the line the task started last, and notes its choice in g_last for the next call.
// VOICE_List_Read and VOICE_List_Write carry a list file in and out unchanged in size and leave
// the loaded sounds alone.
const int8_t kVoicePriority[kVoiceCategories] = {2, 4, 4, 7, 6, 8, 5, 9, 9, 9, 5, 5};
int32_t BattleVoiceVolume = 100;

namespace {

// The last line started by each task, valid while the task's record keeps
// the life it had then.
struct LastVoice {
  // The serial ties the entry to one life of the task: when the index is reused by another task,
  // the serials differ and VOICE_LastOf answers -1.
  uint32_t serial = 0;
  int8_t category = -1, line = -1;
};
LastVoice g_last[kTaskCount];

bool ValidRow(int row) { return row >= 0 && row < kMekaRosterRows; }

// Maps the setting linearly onto the sound layer's scale: 100 gives 0, 50 gives -1000 and 0 gives
// -2000.
int32_t VolumeOf(int32_t v) { return (5 * v + 2000) * 4 - 10000; }

void ReleaseAll(MekaData& d) {
  for (SoundBuffer*& s : d.voices) {
    if (s == nullptr) continue;
    s->Release();
    delete s;
    s = nullptr;
  }
}

SoundBuffer* Line(int row, int category, int line) {
  if (!ValidRow(row) || category < 0 || category >= kVoiceCategories || line < 0 || line >= kVoiceLines)
    return nullptr;
  return MekaDataRows[row].voices[kVoiceLines * category + line];
}

void PlayAt(SoundBuffer* s, int32_t v) {
  if (s == nullptr || s->buffer == nullptr) return;
  plat::snd::SetVolume(s->buffer, VolumeOf(v));
  plat::snd::SetPosition(s->buffer, 0);
  s->PlayOnce();
}

// At most n bytes from the file's position on: fewer at its end or on an
// error.
std::vector<uint8_t> ReadUpTo(plat::fs::File& file, size_t n) {
  // Read may deliver less than asked, so it is repeated until n bytes are there or it gives 0. The
  // shortened vector is the one sign of an early end.
  std::vector<uint8_t> bytes(n);
  size_t got = 0;
  while (got < n) {
    const size_t r = file.Read(bytes.data() + got, n - got);
    if (r == 0) break;
    got += r;
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

int VOICE_List_Parse(const uint8_t* data, size_t size, BattleVoiceList* out, const char* what) {
  // Clearing first leaves every name empty on each failure path, and zeroes the bytes behind each
  // name copied later.
  std::memset(out, 0, sizeof *out);
  if (size < kVoiceListSize) {
    SYS_DebugPrint("%s: %zu bytes, shorter than a voice list of %zu", what, size, kVoiceListSize);
    return -1;
  }
  if (size > kVoiceListSize)
    SYS_DebugPrint("%s: %zu bytes after the 48 fields are not read", what, size - kVoiceListSize);
  plat::ByteReader r(data, kVoiceListSize);
  int kept = 0;
  for (int c = 0; c < kVoiceCategories; ++c) {
    for (int l = 0; l < kVoiceLines; ++l) {
      const uint8_t* field = r.Span(kVoiceNameSize).data();
      if (!r.Ok()) return -1;
      // The search is bounded to the field; building the string without it could run on into the
      // next field.
      const void* nul = std::memchr(field, 0, kVoiceNameSize);
      if (nul == nullptr) {
        SYS_DebugPrint("%s: category %d line %d has no end; left empty", what, c, l);
        continue;
      }
      const std::string name(reinterpret_cast<const char*>(field));
      if (name.empty()) continue;
      if (!plat::fs::IsSafeDataName(name)) {
        SYS_DebugPrint("%s: category %d line %d names \"%s\", not a plain file name; left empty", what, c, l,
                       name.c_str());
        continue;
      }
      std::memcpy(out->names[c][l], name.c_str(), name.size() + 1);
      ++kept;
    }
  }
  return kept;
}

int VOICE_Load(int row, int flag) {
  if (!ValidRow(row)) return 0;
  MekaData& d = MekaDataRows[row];
  if (d.voiceLoadCount == 255) {
    SYS_DebugPrint("VOICE_Load: kind %d already has 255 holders", row);
    return 1;
  }
  // The first holder alone loads, and with flag 0 it is counted without loading. The count is
  // raised before the early returns below, so a holder whose list is missing is still matched by
  // its VOICE_Free.
  if (++d.voiceLoadCount != 1 || flag == 0) return 1;
  const char* stem = MekaRoster[row].stem;
  if (stem[0] == '\0') return 0;
  // Row 3 has a second list: any flag other than 0 and 1 reads the file whose stem ends in 2.
  const std::string name =
      row == 3 && flag != 1 ? SYS_MakePath("Dat\\BatVoice\\%s2.dat", stem) : SYS_MakePath("Dat\\BatVoice\\%s.dat", stem);
  // The 48 fields are read from the front; bytes after them are reported
  // and left.
  plat::fs::File file;
  if (name.empty() || !file.Open(name, plat::fs::File::ForRead)) {
    SYS_DebugPrint("VOICE_Load: %s %s", name.c_str(), plat::fs::LastError());
    return 0;
  }
  const int64_t size = file.Size();
  const std::vector<uint8_t> bytes = ReadUpTo(file, kVoiceListSize);
  if (size > static_cast<int64_t>(kVoiceListSize))
    SYS_DebugPrint("%s: %lld bytes after the 48 fields are not read", name.c_str(),
                   static_cast<long long>(size - static_cast<int64_t>(kVoiceListSize)));
  BattleVoiceList list;
  if (VOICE_List_Parse(bytes.data(), bytes.size(), &list, name.c_str()) < 0) return 1;
  for (int c = 0; c < kVoiceCategories; ++c) {
    for (int l = 0; l < kVoiceLines; ++l) {
      const char* voice = list.names[c][l];
      if (voice[0] == '\0') continue;
      SoundBuffer*& slot = d.voices[kVoiceLines * c + l];
      if (slot != nullptr) {
        slot->Release();
        delete slot;
      }
      slot = new SoundBuffer();
      const std::string path = SYS_MakePath("Se\\Voice\\%s", voice);
      if (path.empty() || !slot->LoadFile(path.c_str())) SYS_DebugPrint(kTextVoiceMissing, path.c_str());
    }
  }
  return 1;
}

int VOICE_List_Read(int row, BattleVoiceList* out, BattleVoiceTail* tail) {
  std::memset(out, 0, sizeof *out);
  *tail = BattleVoiceTail{};
  if (!ValidRow(row) || MekaRoster[row].stem[0] == '\0') return -1;
  const std::string name = SYS_MakePath("Dat\\BatVoice\\%s.dat", MekaRoster[row].stem);
  if (name.empty()) return -1;
  plat::fs::File file;
  if (!file.Open(name, plat::fs::File::ForRead)) {
    // A missing file gives 0 with an empty list, apart from -1 for a list that exists but could
    // not be read.
    if (plat::fs::LastErrorCode() == plat::fs::Error::Missing) return 0;
    SYS_DebugPrint("VOICE_List_Read: %s %s", name.c_str(), plat::fs::LastError());
    return -1;
  }
  // The fields and at most what the tail keeps, and one byte more, which
  // shows a file that grew while read.
  const int64_t size = file.Size();
  if (size < 0) {
    SYS_DebugPrint("VOICE_List_Read: %s %s", name.c_str(), plat::fs::LastError());
    return -1;
  }
  const size_t most = kVoiceListSize + kVoiceTailKept;
  // For a file of 1,536 bytes this asks for 1,537: getting them all means the file grew after its
  // size was taken, and the comparison below rejects it.
  const std::vector<uint8_t> bytes = ReadUpTo(file, std::min<uint64_t>(static_cast<uint64_t>(size), most) + 1);
  const size_t got = bytes.size();
  if (got != std::min<uint64_t>(static_cast<uint64_t>(size), most + 1)) {
    SYS_DebugPrint("VOICE_List_Read: %s not read whole (changed or failed while read)", name.c_str());
    return -1;
  }
  if (VOICE_List_Parse(bytes.data(), std::min(got, kVoiceListSize), out, name.c_str()) < 0) return -1;
  if (got > kVoiceListSize) {
    const uint64_t extra = static_cast<uint64_t>(size) - kVoiceListSize;
    // More than the tail can hold: whole is cleared, and VOICE_List_Write then refuses, so the
    // unread bytes are not lost by writing a shorter file.
    if (got > most) {
      tail->whole = false;
      SYS_DebugPrint("%s: %llu bytes after the 48 fields, more than the %zu kept; the list cannot be written back",
                     name.c_str(), static_cast<unsigned long long>(extra), kVoiceTailKept);
    } else {
      tail->bytes.assign(bytes.begin() + kVoiceListSize, bytes.end());
      SYS_DebugPrint("%s: %llu bytes after the 48 fields are not read; they are kept as they are",
                     name.c_str(), static_cast<unsigned long long>(extra));
    }
  }
  return 1;
}

int VOICE_List_Write(int row, const BattleVoiceList& list, const BattleVoiceTail& tail) {
  if (!ValidRow(row) || MekaRoster[row].stem[0] == '\0') return 0;
  const std::string name = SYS_MakePath("Dat\\BatVoice\\%s.dat", MekaRoster[row].stem);
  if (name.empty()) return 0;
  if (!tail.whole) {
    SYS_DebugPrint("VOICE_List_Write: %s holds more after its fields than was kept; not written", name.c_str());
    return 0;
  }
  // The structure is written as it lies in memory, so its layout is the file's layout; the kept
  // tail follows directly.
  std::vector<uint8_t> bytes(sizeof list);
  std::memcpy(bytes.data(), &list, sizeof list);
  bytes.insert(bytes.end(), tail.bytes.begin(), tail.bytes.end());
  plat::fs::MakeDirs(SYS_MakePath("Dat\\BatVoice"));
  if (!plat::fs::AtomicReplace(name, bytes.data(), bytes.size())) {
    SYS_DebugPrint("VOICE_List_Write: %s %s", name.c_str(), plat::fs::LastError());
    return 0;
  }
  return 1;
}

void VOICE_Free(int row) {
  if (!ValidRow(row)) return;
  MekaData& d = MekaDataRows[row];
  // Without this check a surplus call would take the count below zero.
  if (d.voiceLoadCount == 0) return;
  if (--d.voiceLoadCount == 0) ReleaseAll(d);
}

void VOICE_LastOf(const TASK* t, int* category, int* line) {
  *category = *line = -1;
  if (t == nullptr || t->index < 0 || t->index >= kTaskCount) return;
  const LastVoice& v = g_last[t->index];
  if (v.serial != t->serial) return;
  *category = v.category;
  *line = v.line;
}

// Starts line n of category c, or a random loaded line of it for n below 0. The call does nothing
// when the category has no such line or a more important line is still playing.
void VOICE_Play(TASK* t, int c, int n) {
  if (BattleVoiceVolume < 1 || BattleKind == 1) return;
  const BattleBlock* b = WAZA_Block(t);
  if (b == nullptr || c < 0 || c >= kVoiceCategories || n >= kVoiceLines) return;
  const int row = static_cast<int>(b->rosterRow);
  if (!ValidRow(row)) return;
  // Drawn before the sound's status is looked at, so what is still audible does not shift the
  // shared random sequence.
  const int r = plat::Rand();
  int lastC = -1, lastN = -1;
  VOICE_LastOf(t, &lastC, &lastN);
  if (SoundBuffer* last = Line(row, lastC, lastN); last != nullptr && last->buffer != nullptr) {
    const uint32_t status = plat::snd::GetStatus(last->buffer);
    if (status & (plat::snd::kStatusPlaying | plat::snd::kStatusLooping)) {
      // Equal priority cuts the old line off. Category 3 (7) gives way to a playing category 5
      // (8), while category 8 (9) stops a playing category 7 (9).
      if (kVoicePriority[c] < kVoicePriority[lastC]) return;
      last->Stop();
    }
  }
  if (n < 0) {
    int have[kVoiceLines], count = 0;
    for (int l = 0; l < kVoiceLines; ++l)
      if (Line(row, c, l) != nullptr) have[count++] = l;
    if (count == 0) return;
    n = have[r % count];
  } else if (Line(row, c, n) == nullptr) {
    return;
  }
  // Noted before the BattleVoices switch is read, so the last line is known even when nothing is
  // heard.
  g_last[t->index] = LastVoice{t->serial, static_cast<int8_t>(c), static_cast<int8_t>(n)};
  if (g_SystemBlock.BattleVoices == 0) return;
  PlayAt(Line(row, c, n), BattleVoiceVolume);
}

void VOICE_Test(int row, int c, int n) { PlayAt(Line(row, c, n), BattleVoiceVolume); }

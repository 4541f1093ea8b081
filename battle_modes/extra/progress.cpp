// The extra mode's progress: read whole and checked, saved by atomic replace.
#include <algorithm>
#include <cstring>
#include <vector>

#include "battle_modes/extra/extra.h"
#include "engine/services.h"
#include "platform/bytes.h"
#include "platform/files.h"

// Holds the mode's three global blocks and moves the lasting one, g_HellProgress, between memory
// and its save file. HELL_Init clears the mode state and loads; a file that is absent, unreadable
// or of the wrong size leaves fresh progress instead. HELL_Progress_Save writes the fields in the
// order in which HELL_Progress_Parse reads them, so the two must change together.
HellModeState g_HellMode;
HellProgress g_HellProgress;
HellBattle g_HellBattle;

namespace {

constexpr char kFileName[] = "Save\\Hell.dat";
constexpr char kTextBadFile[] = "HELL_Progress_Load: \"%s\" %s; the progress starts afresh";
constexpr char kTextNotSaved[] = "HELL_Progress_Save: \"%s\" not written (%s)";

uint8_t FreshStatus(int stage) { return HELL_Stage(stage).requirement != 0 ? kHellLocked : kHellOpen; }

}  // namespace

void HELL_Progress_Fresh() {
  std::memset(&g_HellProgress, 0, sizeof g_HellProgress);
  for (int s = 0; s < kHellStages; ++s) g_HellProgress.status[s] = FreshStatus(s);
}

bool HELL_Progress_Parse(const uint8_t* data, size_t size, HellProgress& out) {
  if (size != sizeof(HellProgress)) return false;
  plat::ByteReader r(data, size);
  HellProgress p{};
  p.plays = r.U32();
  for (int s = 0; s < kHellStages; ++s) {
    const uint8_t v = r.U8();
    // A status above the last known value falls back to the stage's fresh one instead of refusing
    // the whole file. Gauges are likewise pulled into 0..100, so a stored 120 loads as 100.
    p.status[s] = v <= kHellJustCleared ? v : FreshStatus(s);
  }
  for (int8_t& g : p.gauge) g = static_cast<int8_t>(std::clamp<int>(r.I8(), 0, 100));
  if (!r.Ok()) return false;
  out = p;
  return true;
}

int HELL_Progress_Load() {
  std::vector<uint8_t> bytes;
  const char* path = SYS_MakePath("%s", kFileName);
  const bool read = plat::fs::ReadAll(path, bytes, sizeof(HellProgress));
  if (!read || bytes.size() != sizeof(HellProgress)) {
    // No file yet is the ordinary first start; anything else is a damaged file.
    if (plat::fs::Exists(path)) {
      const char* why = read ? "is not 48 bytes long" : plat::fs::LastError();
      SYS_DebugPrint(kTextBadFile, kFileName, why);
      SYS_Notice(kTextBadFile, kFileName, why);
    }
    HELL_Progress_Fresh();
    return 0;
  }
  HellProgress p{};
  if (!HELL_Progress_Parse(bytes.data(), bytes.size(), p)) {
    HELL_Progress_Fresh();
    return 0;
  }
  g_HellProgress = p;
  return 1;
}

bool HELL_Progress_Save() {
  std::vector<uint8_t> bytes;
  bytes.reserve(sizeof(HellProgress));
  plat::ByteWriter w(bytes);
  w.U32(g_HellProgress.plays);
  for (uint8_t s : g_HellProgress.status) w.U8(s);
  for (int8_t g : g_HellProgress.gauge) w.U8(static_cast<uint8_t>(g));
  // Three filler bytes bring 4 + 35 + 6 = 45 up to the 48 the loader demands; the parser does not
  // read them.
  for (int i = 0; i < 3; ++i) w.U8(0);
  plat::fs::MakeDirs(SYS_MakePath("Save"));
  if (!plat::fs::AtomicReplace(SYS_MakePath("%s", kFileName), bytes.data(), bytes.size())) {
    SYS_DebugPrint(kTextNotSaved, kFileName, plat::fs::LastError());
    SYS_Notice(kTextNotSaved, kFileName, plat::fs::LastError());
    return false;
  }
  return true;
}

void HELL_Init() {
  // State 0 has no handler in the mode's table, so the mode waits until HELL_Start sets 1.
  std::memset(&g_HellMode, 0, sizeof g_HellMode);
  HELL_Progress_Load();
}

// The mech roster: 80 kinds read from the program's own roster file at
// start-up, and the mech slot table.
#include <algorithm>
#include <cstring>
#include <vector>

#include "battle/services.h"
#include "engine/services.h"
#include "platform/bytes.h"
#include "platform/files.h"

MekaRosterRow MekaRoster[kMekaRosterRows];
TASK* MekaSlot[kMekaSlotCount];

namespace {

constexpr size_t kRowSize = sizeof(MekaRosterRow);

// A fixed text field that must end within its bytes.
bool ReadText(plat::ByteReader& r, char* out, size_t field) {
  std::span<const uint8_t> bytes = r.Span(field);
  if (bytes.size() != field) return false;
  std::copy(bytes.begin(), bytes.end(), out);
  return std::memchr(out, 0, field) != nullptr;
}

}  // namespace

int MEKA_Roster_Load() {
  for (MekaRosterRow& row : MekaRoster) row = MekaRosterRow{};
  std::vector<uint8_t> bytes;
  if (!plat::fs::ReadAll(SYS_MakePath("%s", kMekaRosterFile), bytes, kRowSize * kMekaRosterRows)) {
    SYS_DebugPrint("MEKA_Roster_Load: %s %s", kMekaRosterFile, plat::fs::LastError());
    return 0;
  }
  if (bytes.empty() || bytes.size() % kRowSize != 0) {
    SYS_DebugPrint("MEKA_Roster_Load: %s holds %zu bytes, not whole rows of %zu", kMekaRosterFile, bytes.size(),
                   kRowSize);
    return 0;
  }
  plat::ByteReader r(bytes);
  const size_t rows = bytes.size() / kRowSize;
  for (size_t i = 0; i < rows; ++i) {
    MekaRosterRow& row = MekaRoster[i];
    const bool nameOk = ReadText(r, row.name, sizeof row.name);
    const bool stemOk = ReadText(r, row.stem, sizeof row.stem);
    row.unused = r.U32();
    row.face = r.U16();
    row.mechClass = r.I8();
    row.zero523 = r.U8();
    row.reward = r.I16();
    row.hoverHeight = r.I16();
    row.lightBody = r.U8();
    row.range = r.U8();
    row.databaseStep = r.U8();
    row.zero531 = r.U8();
    // A stem joins folders and extensions: only a plain name may stand there.
    const bool stemSafe = stemOk && (row.stem[0] == '\0' || plat::fs::IsSafeDataName(row.stem));
    if (!nameOk || !stemSafe) {
      SYS_DebugPrint("MEKA_Roster_Load: row %zu has an unterminated name or a bad file stem; left empty", i);
      row = MekaRosterRow{};
    }
  }
  return r.Ok() ? 1 : 0;
}

void MEKA_ClearSlots() {
  for (TASK*& t : MekaSlot) t = nullptr;
}

// Info-table reader: the first byte picks the table, the rest is its member,
// read through a memory stream with a small marker list for the standing
// characters. Every text of every row must end within its field.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "adventure/files/file_stream.h"
#include "adventure/settings/info_tables.h"
#include "platform/backend.h"
#include "platform/debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const int id = data[0] % kInfoTableCount;
  std::vector<uint8_t> member(data + 1, data + size);
  FileStream s;
  if (!s.OpenMemory(member.empty() ? nullptr : member.data(), static_cast<uint32_t>(member.size()))) return 0;
  if (member.empty()) s.Close();
  static const StandMarker markers[] = {{0, "A"}, {19, "B"}, {25, "C"}, {3, "end"}, {4, "----"}};
  const int rows = member.empty() ? 0 : ReadInfoTable(id, s, markers, 5);
  const InfoTableDesc& d = InfoTable(id);
  if (rows < 0 || rows > d.capacity) std::abort();
  if (id == kInfoScript) FindScenario("a.bin");
  if (id == kInfoStand) {
    for (int r = 0; r < rows; ++r)
      if (std::memchr(StandInfo[r].picture, 0, sizeof StandInfo[r].picture) == nullptr) std::abort();
  }
  plat::debugcapture::Take();
  return 0;
}

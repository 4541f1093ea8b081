// Equipment detail texts: the input is taken as a whole "EquipmentInfo.dat";
// each whole record gives a text of at most 240 bytes that never ends inside
// a double-byte character, and the missing records stay empty.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "screens/equipment/equipment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static equipment::InfoTexts texts;
  const int whole = equipment::ReadInfo(data, size, texts);
  const int expected = static_cast<int>(std::min<size_t>(size / equipment::kInfoSize, equipment::kInfoRecords));
  if (whole != expected) std::abort();
  for (int k = 0; k < equipment::kInfoRecords; ++k) {
    const char* t = texts[static_cast<size_t>(k)].data();
    const size_t n = strnlen(t, equipment::kInfoSize + 1);
    if (n > equipment::kInfoSize) std::abort();
    if (k >= whole && n != 0) std::abort();
    if (k < whole && std::memcmp(t, data + static_cast<size_t>(k) * equipment::kInfoSize, n) != 0) std::abort();
  }
  return 0;
}

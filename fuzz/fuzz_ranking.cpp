// Ranking table: the input is taken as a whole "Save\Ranking.dat" image; a
// table that is accepted must build a file that reads back to the same rows.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "screens/ranking/ranking_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ranking::Table table;
  std::string why;
  if (!ranking::ParseTable(data, size, table, why)) {
    for (const ranking::Record& r : table)
      if (r.score != 0) std::abort();  // a refused file leaves the rows empty
    return 0;
  }
  const std::vector<uint8_t> file = ranking::BuildTable(table);
  if (file.size() != size || !std::equal(file.begin(), file.end(), data)) std::abort();
  for (const ranking::Record& r : table)
    if (ranking::DateText(r).size() > 24) std::abort();
  return 0;
}

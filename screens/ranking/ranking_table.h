// "Save\Ranking.dat": the ten best results of the continuous battle mode,
// best first, each with the local time it was made. No header: 10 records
// of 28 bytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ranking {

struct Record {
  int32_t score = 0;  // 0: an empty row
  uint32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

constexpr int32_t kRows = 10;
constexpr size_t kRecordSize = 28;
constexpr size_t kFileSize = kRows * kRecordSize;
static_assert(kFileSize == 280);
constexpr const char kFileName[] = "Save\\Ranking.dat";

using Table = std::array<Record, kRows>;

// Reads a whole file image into the table. False (the table left empty and
// `why` saying what is wrong) for an image not 280 bytes long, a negative
// score, or a scored row whose date lies outside the clock's ranges.
bool ParseTable(const uint8_t* data, size_t size, Table& table, std::string& why);
std::vector<uint8_t> BuildTable(const Table& table);
// The row a new score takes: the first whose score is smaller (an equal
// score goes below), or kRows when it beats none. A score of 0 or less
// never enters.
int32_t PlaceOf(const Table& table, int32_t score);
// Rows place..8 move down one (row 9 falls off) and the record takes place.
void Insert(Table& table, int32_t place, const Record& record);
// "yy/mm/dd hh:mm:ss", or "--/--/--/ --:--:--" for an empty row.
std::string DateText(const Record& record);

}  // namespace ranking

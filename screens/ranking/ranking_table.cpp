/*
 * Converts the ranking between its file image and a table in memory, ranks a new score and formats
 * a row's date. PlaceOf yields a row for Insert, and its kRows answer for a score that does not
 * rank is one Insert ignores.
 */
#include "screens/ranking/ranking_table.h"

#include <cstdio>

#include "platform/bytes.h"

namespace ranking {

bool ParseTable(const uint8_t* data, size_t size, Table& table, std::string& why) {
  for (Record& r : table) r = Record{};
  if (size != kFileSize) {
    why = "the file is " + std::to_string(size) + " bytes long, not " + std::to_string(kFileSize);
    return false;
  }
  plat::ByteReader in(data, size);
  // Rows are decoded into a local table, so a rejected image leaves the caller's table cleared
  // rather than half filled.
  Table read;
  for (int32_t i = 0; i < kRows; ++i) {
    Record& r = read[i];
    r.score = in.I32();
    r.year = in.U32(), r.month = in.U32(), r.day = in.U32();
    r.hour = in.U32(), r.minute = in.U32(), r.second = in.U32();
    if (r.score < 0) {
      why = "row " + std::to_string(i) + " holds the negative score " + std::to_string(r.score);
      return false;
    }
    const bool dateOk = r.month >= 1 && r.month <= 12 && r.day >= 1 && r.day <= 31 && r.hour <= 23 &&
                        r.minute <= 59 && r.second <= 59;
    // An empty row skips the date check, since its zero month and day would fail it.
    if (r.score > 0 && !dateOk) {
      why = "row " + std::to_string(i) + " holds a date outside the clock's ranges";
      return false;
    }
  }
  if (!in.Ok()) {
    why = "the file ends early";
    return false;
  }
  for (int32_t i = 0; i < kRows; ++i) table[i] = read[i];
  return true;
}

std::vector<uint8_t> BuildTable(const Table& table) {
  std::vector<uint8_t> bytes;
  plat::ByteWriter out(bytes);
  // The field order must mirror ParseTable.
  for (const Record& r : table) {
    out.I32(r.score);
    out.U32(r.year), out.U32(r.month), out.U32(r.day);
    out.U32(r.hour), out.U32(r.minute), out.U32(r.second);
  }
  return bytes;
}

int32_t PlaceOf(const Table& table, int32_t score) {
  if (score <= 0) return kRows;
  // With scores 500, 300, 300, 0, a new 300 gets row 3.
  for (int32_t i = 0; i < kRows; ++i)
    if (table[i].score < score) return i;
  return kRows;
}

void Insert(Table& table, int32_t place, const Record& record) {
  if (place < 0 || place >= kRows) return;
  // Copies from the bottom up, so no row is overwritten before it has moved.
  for (int32_t i = kRows - 1; i > place; --i) table[i] = table[i - 1];
  table[place] = record;
}

std::string DateText(const Record& record) {
  if (record.score < 1) return "--/--/--/ --:--:--";
  char text[32];
  // The remainders keep each field to two digits: 2024 prints as 24.
  std::snprintf(text, sizeof text, "%02u/%02u/%02u %02u:%02u:%02u", record.year % 100, record.month % 100,
                record.day % 100, record.hour % 100, record.minute % 100, record.second % 100);
  return text;
}

}  // namespace ranking

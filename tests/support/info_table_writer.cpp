/*
 * Assembles fixed-size zero-filled records in memory, where the setters return the record so that
 * calls can be chained, and joins them in the order they were added.
 */
#include "tests/support/info_table_writer.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

InfoRecord& InfoRecord::Text(size_t offset, std::string_view text) {
  // An offset at or past the end writes nothing.
  if (offset >= bytes_.size()) return *this;
  const size_t n = std::min(text.size(), bytes_.size() - offset);
  std::memcpy(bytes_.data() + offset, text.data(), n);
  return *this;
}

InfoRecord& InfoRecord::I32(size_t offset, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (size_t k = 0; k < 4 && offset + k < bytes_.size(); ++k) bytes_[offset + k] = static_cast<uint8_t>(v >> (8 * k));
  return *this;
}

// The reference points into records_, so a later Add may invalidate it; fill one record before
// adding the next.
InfoRecord& InfoTableWriter::Add() {
  records_.emplace_back(recordSize_);
  return records_.back();
}

std::vector<uint8_t> InfoTableWriter::Build(size_t cutLast) const {
  std::vector<uint8_t> out;
  out.reserve(records_.size() * recordSize_);
  for (const InfoRecord& r : records_) out.insert(out.end(), r.bytes().begin(), r.bytes().end());
  // Cutting more bytes than exist gives an empty member.
  out.resize(out.size() - std::min(cutLast, out.size()));
  return out;
}

std::vector<uint8_t> StandInfoRecordBytes(std::string_view expression, std::string_view picture,
                                          std::string_view body) {
  InfoRecord r(256);
  // The fields start 32 bytes apart and are written in order, so a longer text has its tail
  // overwritten by the next field.
  r.Text(0, expression).Text(32, picture).Text(64, body);
  return r.bytes();
}

}  // namespace testsupport

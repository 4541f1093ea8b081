// Writes info-table members for tests: runs of fixed-size little-endian
// records, with the text and word fields placed at their offsets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace testsupport {

class InfoRecord {
 public:
  explicit InfoRecord(size_t size) : bytes_(size, 0) {}
  // The text's bytes at the offset, without a NUL of its own (the record is
  // zero elsewhere), cut at the record's end.
  InfoRecord& Text(size_t offset, std::string_view text);
  InfoRecord& I32(size_t offset, int32_t value);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class InfoTableWriter {
 public:
  explicit InfoTableWriter(size_t recordSize) : recordSize_(recordSize) {}
  InfoRecord& Add();  // a new zero record at the end
  // The member: every record in order; `cutLast` bytes dropped from the end.
  std::vector<uint8_t> Build(size_t cutLast = 0) const;
  size_t count() const { return records_.size(); }

 private:
  size_t recordSize_;
  std::vector<InfoRecord> records_;
};

// StandInfo row with the expression code, the picture name (the character
// ranges' key) and the body animation.
std::vector<uint8_t> StandInfoRecordBytes(std::string_view expression, std::string_view picture,
                                          std::string_view body);

}  // namespace testsupport

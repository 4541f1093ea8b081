// Writes PAC archives for tests: one method for every member, as the format has.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class PacWriter {
 public:
  struct Entry {
    std::string name;
    std::vector<uint8_t> packed;  // the member's bytes as stored
    uint32_t expandedSize = 0;
  };

  // method: 0 stored, 1 LZSS (testsupport::LzssEncode), 2 Huffman (HuffmanCodec).
  explicit PacWriter(uint32_t method = 0) : method_(method) {}

  // Adds a member, packing its bytes with the writer's method.
  PacWriter& Add(std::string name, const std::vector<uint8_t>& bytes);
  PacWriter& Add(std::string name, std::string_view text);
  // Adds a member whose stored bytes and expanded size are given as they are.
  PacWriter& AddPacked(std::string name, std::vector<uint8_t> packed, uint32_t expandedSize);

  std::vector<Entry>& entries() { return entries_; }
  // The four magic bytes written first.
  char magic[4] = {'P', 'A', 'C', '\0'};

  std::vector<uint8_t> Build() const;
  // Writes Build() to a file (Windows-style name); false on failure.
  bool WriteTo(std::string_view winName) const;

  // Byte offset of entry i within the file, and of its fields.
  static size_t EntryOffset(size_t i) { return 12 + 76 * i; }
  static constexpr size_t kOffsetField = 64;
  static constexpr size_t kExpandedField = 68;
  static constexpr size_t kStoredField = 72;

 private:
  uint32_t method_;
  std::vector<Entry> entries_;
};

// Little-endian patch of a built file.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
std::vector<uint8_t> Bytes(std::string_view text);

}  // namespace testsupport

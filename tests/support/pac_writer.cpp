/*
 * Packs members as they are added and lays them out only when Build runs. Both Add overloads end
 * in AddPacked, which keeps the stored bytes beside their expanded size. Build then writes a
 * 12-byte header, one 76-byte row per entry and the stored bytes in the same order, and WriteTo
 * saves that image.
 */
#include "tests/support/pac_writer.h"

#include <cstring>

#include "adventure/files/huffman.h"
#include "platform/files.h"
#include "tests/support/lzss_encoder.h"

namespace testsupport {

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  // A write past the end extends the vector with zeros. The value 0x01020304 is stored as 04 03 02
  // 01.
  if (bytes.size() < at + 4) bytes.resize(at + 4);
  for (int k = 0; k < 4; ++k) bytes[at + static_cast<size_t>(k)] = static_cast<uint8_t>(value >> (8 * k));
}

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

PacWriter& PacWriter::Add(std::string name, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> packed;
  if (method_ == 1) {
    packed = LzssEncode(bytes);
  } else if (method_ == 2) {
    HuffmanCodec codec;
    packed.resize(HuffmanCodec::EncodedSize(bytes.data(), bytes.size()));
    codec.Encode(packed.data(), packed.size(), bytes.data(), bytes.size());
  } else {
    packed = bytes;
  }
  return AddPacked(std::move(name), std::move(packed), static_cast<uint32_t>(bytes.size()));
}

PacWriter& PacWriter::Add(std::string name, std::string_view text) { return Add(std::move(name), Bytes(text)); }

PacWriter& PacWriter::AddPacked(std::string name, std::vector<uint8_t> packed, uint32_t expandedSize) {
  entries_.push_back({std::move(name), std::move(packed), expandedSize});
  return *this;
}

std::vector<uint8_t> PacWriter::Build() const {
  // Header and table are sized first, so with two entries the stored bytes begin at 12 + 2 * 76 =
  // 164.
  std::vector<uint8_t> out(EntryOffset(entries_.size()), 0);
  std::memcpy(out.data(), magic, 4);
  PutU32(out, 4, static_cast<uint32_t>(entries_.size()));
  PutU32(out, 8, method_);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    size_t at = EntryOffset(i);
    // A name of 64 bytes or more fills the field without a closing zero; a shorter one keeps the
    // zero padding.
    std::memcpy(out.data() + at, e.name.data(), e.name.size() < 64 ? e.name.size() : 64);
    // Must come before the insert below, while the end of the image is still where this entry's
    // bytes will start.
    PutU32(out, at + kOffsetField, static_cast<uint32_t>(out.size()));
    PutU32(out, at + kExpandedField, e.expandedSize);
    PutU32(out, at + kStoredField, static_cast<uint32_t>(e.packed.size()));
    out.insert(out.end(), e.packed.begin(), e.packed.end());
  }
  return out;
}

bool PacWriter::WriteTo(std::string_view winName) const {
  std::vector<uint8_t> b = Build();
  return plat::fs::AtomicReplace(winName, b.data(), b.size());
}

}  // namespace testsupport

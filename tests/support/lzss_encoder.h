// Test-only LZSS packer producing what LzssDecoder expands (the program itself
// never packs LZSS).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

// Greedy packing with references of 3..18 bytes up to 4095 bytes back.
std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size);
inline std::vector<uint8_t> LzssEncode(const std::vector<uint8_t>& data) { return LzssEncode(data.data(), data.size()); }

}  // namespace testsupport

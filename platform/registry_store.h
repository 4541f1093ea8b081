// The settings store's file format, for the store itself and its fuzz target.
//
// Layout (little-endian):
//   0  "VREG"          magic
//   4  u32 version     1
//   8  u32 count       number of values
//  12  u32 bodySize    bytes that follow the header
//  16  u32 crc         CRC-32 of the body
//  20  body: per value u32 keyLen, key, u32 nameLen, name, u32 type, u32 dataLen, data
// Keys are stored as given to the store (components joined by '\').
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace plat::reg::store {

struct Value {
  std::string key, name;
  Type type = Type::Binary;
  std::vector<uint8_t> data;
};

constexpr size_t kHeaderSize = 20;
constexpr uint32_t kMaxKeyLen = 4096, kMaxNameLen = 4096, kMaxDataLen = 1u << 24;

// False (and out cleared) when the bytes are not a whole, intact store.
bool Parse(const uint8_t* data, size_t size, std::vector<Value>& out);
std::vector<uint8_t> Serialize(const std::vector<Value>& values);

uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace plat::reg::store

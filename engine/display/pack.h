// The packed stream: the program's LZ77 format for file bodies.
//
//   u32 raw size, u32 token count n, (n + 7) / 8 flag bytes (bit i of the
//   stream = token i, 1 match, 0 literal), u32 data length d, d token bytes.
//   A literal is one byte; a match is a u16: (distance - 1) << 5 | (length - 1),
//   distance 1..2048, length 3..32.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::fs {
class File;
}

// Packs size bytes into a stream (greedy, nearest distance on ties).
std::vector<uint8_t> PACK_Pack(const void* data, size_t size);
// Writes the packed stream at the file's position; 0 on a short write.
int PACK_Write(plat::fs::File& file, const void* data, size_t size);

// Unpacks a stream that starts at data into dest (capacity bytes). Refuses a
// raw size above capacity and any token that reads or writes outside its
// buffers. rawSize (when given) is stored before unpacking; consumed (when
// given) gets the stream's length in bytes.
int PACK_Unpack(const uint8_t* data, size_t size, void* dest, size_t capacity, uint32_t* rawSize,
                size_t* consumed);
// Reads one stream from the file's position into dest (capacity bytes).
int PACK_Read(plat::fs::File& file, void* dest, size_t capacity, uint32_t* rawSize);
// As PACK_Read into a new buffer of the raw size (cleared on failure).
int PACK_ReadAlloc(plat::fs::File& file, std::vector<uint8_t>& out, uint32_t* rawSize);

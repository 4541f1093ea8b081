// LZSS expansion of archive members (method 1).
//
// A 4096-byte ring, zero at the start, written from position 4078. Each flag
// byte governs eight items from its least significant bit up: 1 is a literal
// byte, 0 a two-byte reference b0 b1 to ring position b0 + ((b1 & 0xF0) << 4)
// of length (b1 & 0x0F) + 3. Expansion ends when the input is used up.
#pragma once
#include <cstddef>
#include <cstdint>

class LzssDecoder {
 public:
  static constexpr unsigned kRingSize = 4096;
  static constexpr unsigned kMaxMatch = 18;
  static constexpr unsigned kMinMatch = 3;
  static constexpr unsigned kRingStart = kRingSize - kMaxMatch;  // 4078

  virtual ~LzssDecoder() = default;
  // Expands the input into at most outSize bytes (output beyond is dropped);
  // returns the number of bytes written. Input that ends inside a reference
  // stops before it.
  size_t Decode(uint8_t* out, size_t outSize, const uint8_t* in, size_t inSize);

  // The most bytes any input of inSize bytes expands to (eight references of
  // 18 bytes for every 17 input bytes).
  static uint64_t MaxExpanded(uint64_t inSize) { return inSize * 9; }
};

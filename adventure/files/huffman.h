// Static per-block Huffman coder over byte values (archive method 2, the
// configuration file and the save files).
//
// The tree comes first, in pre-order, most significant bit first: an internal
// node is bit 1 followed by its left and right subtrees, a leaf is bit 0 and
// eight value bits. Then each byte's code from the root (0 left, 1 right). The
// last byte is filled with 0 bits. There is no size field: the caller keeps the
// expanded size. A block of one distinct value has a lone leaf for its tree and
// no code bits; an empty block has the leaf 0.
#pragma once
#include <cstddef>
#include <cstdint>

class HuffmanCodec {
 public:
  // A stored tree has at most this many internal nodes.
  static constexpr int kMaxInternalNodes = 255;

  virtual ~HuffmanCodec() = default;
  // Packs the input; bytes beyond the capacity are dropped. Returns the number
  // of bytes stored.
  size_t Encode(uint8_t* out, size_t outCapacity, const uint8_t* in, size_t inSize);
  // Unpacks outSize bytes. Once the input is used up every further bit reads
  // as 1, so a block cut short still expands to outSize bytes (whatever those
  // bits give). Returns outSize, or 0 when the tree is damaged (a 256th
  // internal node; a tree cut off always is). *bitsUsed, when given, receives
  // the bits the tree and the codes took: more than inSize * 8 when the input
  // ran out, which is how a caller that keeps sizes tells a block cut short.
  size_t Decode(uint8_t* out, size_t outSize, const uint8_t* in, size_t inSize, uint64_t* bitsUsed = nullptr);
  // The packed size of the input (its bytes, not counting any capacity).
  static size_t EncodedSize(const uint8_t* in, size_t inSize);
};

/*
 * Packs bytes into groups of up to eight items behind a flag byte, each item being a literal or a
 * two-byte reference to earlier data. Earlier positions are found through hash chains: head holds
 * the latest position for a hash, and prev links each position to the one before it. Empty input
 * gives empty output.
 */
#include "tests/support/lzss_encoder.h"

namespace testsupport {

namespace {
constexpr size_t kWindow = 4095;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;
// Bounds the search on repetitive data, at the cost of sometimes missing a longer match.
constexpr int kMaxChain = 48;
constexpr uint32_t kHashBits = 14;

uint32_t Hash(const uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  // Different triples may share a hash; that costs time only, as candidates are compared byte by
  // byte.
  return (v * 2654435761u) >> (32 - kHashBits);
}
}  // namespace

std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  std::vector<int64_t> head(size_t{1} << kHashBits, -1);
  std::vector<int64_t> prev(size, -1);
  size_t flagAt = 0;
  int bit = 8;
  auto insert = [&](size_t pos) {
    // The last two positions have no full triple to hash.
    if (pos + kMinMatch > size) return;
    uint32_t h = Hash(data + pos);
    prev[pos] = head[h];
    head[h] = static_cast<int64_t>(pos);
  };
  size_t i = 0;
  while (i < size) {
    if (bit == 8) {
      flagAt = out.size();
      out.push_back(0);
      bit = 0;
    }
    size_t bestLen = 0, bestDist = 0;
    if (i + kMinMatch <= size) {
      int64_t cand = head[Hash(data + i)];
      size_t limit = size - i < kMaxMatch ? size - i : kMaxMatch;
      for (int chain = 0; cand >= 0 && chain < kMaxChain; ++chain, cand = prev[static_cast<size_t>(cand)]) {
        size_t dist = i - static_cast<size_t>(cand);
        // Chains run from newest to oldest, so the remaining candidates are farther still.
        if (dist > kWindow) break;
        size_t len = 0;
        while (len < limit && data[static_cast<size_t>(cand) + len] == data[i + len]) ++len;
        if (len > bestLen) {
          bestLen = len;
          bestDist = dist;
          if (len == limit) break;
        }
      }
    }
    if (bestLen >= kMinMatch) {
      // References are window positions, not distances, with the first byte of output at 4078. For
      // i = 20 and a distance of 1 this gives 4097 & 4095 = 1.
      unsigned p = static_cast<unsigned>((4078 + i - bestDist) & 4095);
      out.push_back(static_cast<uint8_t>(p & 0xFF));
      out.push_back(static_cast<uint8_t>(((p >> 4) & 0xF0) | (bestLen - kMinMatch)));
      // Bytes inside the match are entered too, so later matches can start there.
      for (size_t k = 0; k < bestLen; ++k) insert(i + k);
      i += bestLen;
    } else {
      out[flagAt] = static_cast<uint8_t>(out[flagAt] | (1u << bit));
      out.push_back(data[i]);
      insert(i);
      ++i;
    }
    ++bit;
  }
  return out;
}

}  // namespace testsupport

/*
 * Packs bytes into a small LZ77 stream and unpacks it from memory or from a file. The stream holds
 * the raw size, the token count, one flag bit per token, the token byte count and the token bytes,
 * with numbers stored low byte first. A clear flag means a literal byte, a set flag a two-byte
 * reference to earlier output. PACK_Unpack, PACK_Read and PACK_ReadAlloc check the stream's fields
 * in their own ways and then share Decode. The file functions start at the current file position,
 * so a stream can follow other data.
 */
#include "engine/display/pack.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/bytes.h"

namespace {

// These limits fill a 16-bit token: distance - 1 takes 11 bits (0 to 2047) and length - 1 takes 5
// (0 to 31). Changing one means changing the shifts in PACK_Pack and Decode, and the 32 in
// GRP_Parse.
constexpr size_t kWindow = 2048;
constexpr size_t kMaxMatch = 32;
// A reference costs two bytes, so a two-byte match would save none. It is also the number of bytes
// Hash3 reads.
constexpr size_t kMinMatch = 3;
constexpr uint32_t kHashBits = 15;

inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
inline uint32_t Hash3(const uint8_t* p) {
  const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
  return (v * 2654435761u) >> (32 - kHashBits);
}

// Decodes n tokens (flags, then token bytes) into dest[0, raw). The output must
// come to exactly raw bytes; every token is checked against both buffers.
bool Decode(const uint8_t* flags, uint32_t n, plat::ByteReader tok, uint8_t* dest, size_t raw) {
  size_t out = 0;
  for (uint32_t i = 0; i < n; ++i) {
    // Flags are used from the lowest bit up: token 10 is bit 2 of flags[1].
    if (flags[i >> 3] & (1u << (i & 7))) {
      const uint32_t v = tok.U16();
      if (!tok.Ok()) return false;
      const size_t dist = (v >> 5) + 1, len = (v & 31) + 1;
      // A reference may not reach before the start of the output or run past its end. out never
      // exceeds raw, so the subtraction cannot wrap.
      if (dist > out || len > raw - out) return false;
      uint8_t* o = dest + out;
      const uint8_t* from = o - dist;
      // memcpy needs separate ranges, which holds once the distance covers the length.
      if (dist >= len) {
        std::memcpy(o, from, len);
      } else {
        for (size_t k = 0; k < len; ++k) o[k] = from[k];  // overlapping: repeats the pattern
      }
      out += len;
    } else {
      const uint8_t c = tok.U8();
      if (!tok.Ok() || out >= raw) return false;
      dest[out++] = c;
    }
  }
  return out == raw;
}

}  // namespace

std::vector<uint8_t> PACK_Pack(const void* data, size_t size) {
  const auto* in = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> flags, tokens;
  flags.reserve(size / 8 + 1);
  tokens.reserve(size);
  // Hash chains over 3-byte prefixes, newest first, so candidates come in
  // rising distance: the first longest match is the nearest one, exactly as an
  // exhaustive search from distance 1 finds it.
  std::vector<int32_t> head(size_t{1} << kHashBits, -1);
  std::vector<int32_t> prev(size, -1);
  size_t inserted = 0;
  auto insertUpTo = [&](size_t end) {
    for (; inserted < end; ++inserted) {
      // The last two positions have no full 3-byte prefix, and hashing them would read past the
      // input.
      if (inserted + kMinMatch > size) continue;
      const uint32_t h = Hash3(in + inserted);
      prev[inserted] = head[h];
      head[h] = static_cast<int32_t>(inserted);
    }
  };
  uint32_t n = 0;
  size_t pos = 0;
  while (pos < size) {
    // Adds the positions before pos, including those inside the last match, but not pos itself;
    // otherwise it would find itself at distance 0.
    insertUpTo(pos);
    const size_t max = std::min(kMaxMatch, size - pos);
    size_t best = 0, bestDist = 0;
    if (max >= kMinMatch) {
      for (int32_t c = head[Hash3(in + pos)]; c >= 0; c = prev[static_cast<size_t>(c)]) {
        const size_t dist = pos - static_cast<size_t>(c);
        // Later candidates in the chain are farther still, so the search can stop.
        if (dist > kWindow) break;
        size_t k = 0;
        while (k < max && in[static_cast<size_t>(c) + k] == in[pos + k]) ++k;
        // Counting equal bytes makes hash collisions harmless. The strict comparison keeps the
        // nearer of two equally long matches.
        if (k > best) {
          best = k;
          bestDist = dist;
          if (best == kMaxMatch) break;
        }
      }
    }
    if ((n & 7) == 0) flags.push_back(0);
    if (best >= kMinMatch) {
      // Distance 3 and length 3 give (2 << 5) | 2 = 0x0042, stored as 42 00; Decode gets 3 and 3
      // back from it.
      const uint32_t t = static_cast<uint32_t>(((bestDist - 1) << 5) | (best - 1));
      tokens.push_back(static_cast<uint8_t>(t));
      tokens.push_back(static_cast<uint8_t>(t >> 8));
      flags.back() |= static_cast<uint8_t>(1u << (n & 7));
      pos += best;
    } else {
      tokens.push_back(in[pos]);
      pos += 1;
    }
    ++n;
  }
  std::vector<uint8_t> out;
  out.reserve(12 + flags.size() + tokens.size());
  Put32(out, static_cast<uint32_t>(size));
  Put32(out, n);
  out.insert(out.end(), flags.begin(), flags.end());
  Put32(out, static_cast<uint32_t>(tokens.size()));
  out.insert(out.end(), tokens.begin(), tokens.end());
  return out;
}

int PACK_Write(plat::fs::File& file, const void* data, size_t size) {
  // The raw size field has 32 bits. Null data is accepted with size 0, which writes a 12-byte
  // stream without tokens.
  if (size > UINT32_MAX || (!data && size)) return 0;
  const std::vector<uint8_t> stream = PACK_Pack(data, size);
  return file.Write(stream.data(), stream.size()) == stream.size() ? 1 : 0;
}

int PACK_Unpack(const uint8_t* data, size_t size, void* dest, size_t capacity, uint32_t* rawSize,
                size_t* consumed) {
  if (!data) return 0;
  plat::ByteReader r(data, size);
  const uint32_t raw = r.U32();
  const uint32_t n = r.U32();
  if (!r.Ok()) return 0;
  // Reported before the capacity test, so a caller whose buffer is too small still learns the size
  // needed.
  if (rawSize) *rawSize = raw;
  if (raw > capacity || (raw && !dest)) return 0;
  const std::span<const uint8_t> flags = r.Span((static_cast<size_t>(n) + 7) / 8);
  const uint32_t d = r.U32();
  const plat::ByteReader tokens = r.Sub(d);
  if (!r.Ok()) return 0;
  if (!Decode(flags.data(), n, tokens, static_cast<uint8_t*>(dest), raw)) return 0;
  if (consumed) *consumed = r.Pos();
  return 1;
}

namespace {

bool ReadExact(plat::fs::File& f, void* buf, size_t n) { return n == 0 || f.Read(buf, n) == n; }

uint32_t ReadU32(plat::fs::File& f, bool& ok) {
  uint8_t b[4];
  // Once ok is false, later calls read nothing more; the value returned then has no meaning, so
  // callers test ok.
  ok = ok && ReadExact(f, b, 4);
  plat::ByteReader r(b, ok ? 4 : 0);
  return r.U32();
}

// Reads the stream's fields; every length is checked against the bytes left in
// the file before anything is allocated.
bool ReadStream(plat::fs::File& f, uint32_t& raw, uint32_t& n, std::vector<uint8_t>& flags,
                std::vector<uint8_t>& tokens, uint32_t* rawSize) {
  bool ok = true;
  raw = ReadU32(f, ok);
  if (ok && rawSize) *rawSize = raw;
  n = ReadU32(f, ok);
  if (!ok) return false;
  const int64_t left = f.Size() - f.Tell();
  const size_t flagBytes = (static_cast<size_t>(n) + 7) / 8;
  // Four bytes are held back for the token length that follows the flags.
  if (left < 4 || static_cast<uint64_t>(left - 4) < flagBytes) return false;
  flags.resize(flagBytes);
  if (!ReadExact(f, flags.data(), flagBytes)) return false;
  const uint32_t d = ReadU32(f, ok);
  if (!ok || static_cast<uint64_t>(f.Size() - f.Tell()) < d) return false;
  tokens.resize(d);
  return ReadExact(f, tokens.data(), d);
}

}  // namespace

int PACK_Read(plat::fs::File& file, void* dest, size_t capacity, uint32_t* rawSize) {
  uint32_t raw = 0, n = 0;
  std::vector<uint8_t> flags, tokens;
  if (!ReadStream(file, raw, n, flags, tokens, rawSize)) return 0;
  // The whole stream has been read by now, so a caller that retries with a larger buffer must
  // first seek back.
  if (raw > capacity || (raw && !dest)) return 0;
  return Decode(flags.data(), n, plat::ByteReader(tokens), static_cast<uint8_t*>(dest), raw) ? 1 : 0;
}

int PACK_ReadAlloc(plat::fs::File& file, std::vector<uint8_t>& out, uint32_t* rawSize) {
  out.clear();
  uint32_t raw = 0, n = 0;
  std::vector<uint8_t> flags, tokens;
  if (!ReadStream(file, raw, n, flags, tokens, rawSize)) return 0;
  // The tokens can produce at most 32 bytes each: a larger raw size is damage,
  // refused before it is allocated.
  if (raw > static_cast<uint64_t>(n) * kMaxMatch) return 0;
  out.assign(raw, 0);
  if (!Decode(flags.data(), n, plat::ByteReader(tokens), out.data(), raw)) {
    out.clear();
    out.shrink_to_fit();
    return 0;
  }
  return 1;
}

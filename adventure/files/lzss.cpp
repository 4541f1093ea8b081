#include "adventure/files/lzss.h"

#include <cstring>

// The ring is never materialised: ring position q holds the last output byte k
// with (4078 + k) mod 4096 == q, or zero when none was written yet. A reference
// to ring position p made at output index o therefore copies from o - d, where
// d = (ring write position - p) mod 4096 (4096 when that is 0); source indexes
// below 0 read the ring's initial zeros.
size_t LzssDecoder::Decode(uint8_t* out, size_t outSize, const uint8_t* in, size_t inSize) {
  size_t o = 0;
  size_t i = 0;
  while (i < inSize && o < outSize) {
    unsigned flags = in[i++];
    if (flags == 0xFF && i + 8 <= inSize && o + 8 <= outSize) {
      std::memcpy(out + o, in + i, 8);
      o += 8;
      i += 8;
      continue;
    }
    for (int bit = 0; bit < 8; ++bit, flags >>= 1) {
      if (flags & 1) {
        if (i >= inSize) return o;
        out[o++] = in[i++];
        if (o >= outSize) return o;
        continue;
      }
      if (i + 1 >= inSize) return o;
      unsigned b0 = in[i];
      unsigned b1 = in[i + 1];
      i += 2;
      unsigned p = b0 | ((b1 & 0xF0u) << 4);
      size_t len = (b1 & 0x0Fu) + kMinMatch;
      unsigned w = static_cast<unsigned>((kRingStart + o) & (kRingSize - 1));
      size_t d = (w - p) & (kRingSize - 1);
      if (d == 0) d = kRingSize;
      if (o >= d && o + 24 <= outSize) {
        uint8_t* dst = out + o;
        const uint8_t* src = dst - d;
        if (d >= 8) {
          // Whole 8-byte chunks; the overshoot lands inside the output and is
          // overwritten by what follows.
          std::memcpy(dst, src, 8);
          std::memcpy(dst + 8, src + 8, 8);
          if (len > 16) std::memcpy(dst + 16, src + 16, 8);
        } else {
          for (size_t k = 0; k < len; ++k) dst[k] = src[k];
        }
        o += len;
        continue;
      }
      for (size_t k = 0; k < len; ++k) {
        out[o] = o >= d ? out[o - d] : 0;
        if (++o >= outSize) return o;
      }
    }
  }
  return o;
}

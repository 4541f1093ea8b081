// Row kernels of the display module's copies: keyed rows (forwards and
// mirrored), reversed rows and colour fills, at each vector width the processor may have.
// The best width is asked for once; every width gives the same pixels as the
// scalar rule. Not for use outside platform/ (tests reach the widths one by
// one to hold them to the rule).
#pragma once
#include <cstdint>

namespace plat::dd::rows {

enum class Simd : uint8_t { Scalar, Sse2, Avx2, Avx512 };

// The widest the processor and the build offer (asked once).
Simd Best();
// Whether a width can run here.
bool Available(Simd level);
const char* Name(Simd level);

// The key: a pixel p is skipped when (uint16)(p - low) <= span, that is when
// low <= p <= low + span.
struct KeyRange {
  uint16_t low = 0, span = 0;
};

// d[i] = p unless the key skips p, where p = s[i] (reverse: s[n - 1 - i]),
// for i < n. d and s do not overlap.
void Keyed(Simd level, uint16_t* d, const uint16_t* s, int n, KeyRange key, bool reverse);
// d[i] = s[n - 1 - i] for i < n.
void Reverse(Simd level, uint16_t* d, const uint16_t* s, int n);
// d[i] = value for i < n.
void Fill(Simd level, uint16_t* d, int n, uint16_t value);

// The same at the best width (the functions are picked once).
void Keyed(uint16_t* d, const uint16_t* s, int n, KeyRange key, bool reverse);
void Reverse(uint16_t* d, const uint16_t* s, int n);
void Fill(uint16_t* d, int n, uint16_t value);

}  // namespace plat::dd::rows

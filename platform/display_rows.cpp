/*
 * Copies rows of 16-bit pixels with a skipped colour range, mirrors rows and fills them, with one
 * kernel per job and vector width behind a common set of signatures. The entry points at the end
 * drop counts of zero or less, then call a kernel either through the pointers that Pick() chose
 * once from Best(), or by a level the caller names, which must pass Available(). The kernels check
 * neither, so they rely on that path. Pixels short of a full step go from AVX2 to SSE2 to a scalar
 * loop, while AVX-512 ends with a masked step. Position i always counts destination pixels, so a
 * handover between widths needs only i.
 */
#include "platform/display_rows.h"

#include <initializer_list>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The wider kernels carry their own target attribute, so the rest of the file needs no AVX build
// flags. That makes the run-time check in CpuHas necessary before one of them is called.
#define VELTRANE_ROWS_X86 1
#endif

namespace plat::dd::rows {

namespace {

// One unsigned compare tests both ends of the range. With low 10 and span 2, p = 12 gives 2 and is
// skipped, while p = 9 wraps to 65535 and is kept. Without the cast the difference would be the
// int -1, which would wrongly count as inside. A span of 0 still skips the one value low.
inline bool Skips(uint16_t p, KeyRange k) { return static_cast<uint16_t>(p - k.low) <= k.span; }

// The rule the vector kernels must match pixel for pixel. The direction is tested outside the
// loops, so it costs nothing per pixel.
void KeyedScalar(uint16_t* __restrict d, const uint16_t* __restrict s, int n, KeyRange k, bool reverse) {
  if (reverse) {
    for (int i = 0; i < n; ++i) {
      const uint16_t p = s[n - 1 - i];
      if (!Skips(p, k)) d[i] = p;
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const uint16_t p = s[i];
      if (!Skips(p, k)) d[i] = p;
    }
  }
}

void ReverseScalar(uint16_t* __restrict d, const uint16_t* __restrict s, int n) {
  for (int i = 0; i < n; ++i) d[i] = s[n - 1 - i];
}

void FillScalar(uint16_t* d, int n, uint16_t value) {
  for (int i = 0; i < n; ++i) d[i] = value;
}

#if defined(VELTRANE_ROWS_X86)

// --- SSE2: eight pixels a step ---------------------------------------------

inline __m128i Reverse8(__m128i v) {
  // Lanes 0 1 2 3 4 5 6 7 become 6 7 4 5 2 3 0 1 here, as 32-bit pairs change places; the two word
  // shuffles then swap inside each pair, giving 7 6 5 4 3 2 1 0.
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
}

// p where the key passes it, o where it skips p: skipped when p - low <= span,
// that is when the saturated difference (p - low) - span is zero.
inline __m128i KeySelect8(__m128i p, __m128i o, __m128i low, __m128i span) {
  // SSE2 has no unsigned 16-bit "greater than", hence the saturated subtraction. With low 10 and
  // span 2, p = 12 leaves 2 - 2 = 0 (skip), p = 13 leaves 1 (keep), and p = 9 leaves 65535 - 2
  // (keep).
  const __m128i skip = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(p, low), span), _mm_setzero_si128());
  return _mm_or_si128(_mm_and_si128(skip, o), _mm_andnot_si128(skip, p));
}

// Pixels from `from` to n in steps of eight; returns where it stopped.
int KeyedSse2Steps(uint16_t* __restrict d, const uint16_t* __restrict s, int from, int n, KeyRange k,
                   bool reverse) {
  // The cast to short only satisfies the intrinsic's signature: the 16 bits stay the same, and the
  // later arithmetic treats them as unsigned.
  const __m128i low = _mm_set1_epi16(static_cast<short>(k.low));
  const __m128i span = _mm_set1_epi16(static_cast<short>(k.span));
  int i = from;
  for (; i + 8 <= n; i += 8) {
    // Mirrored, the block for d[i .. i + 8) ends at s[n - 1 - i]. For n = 20 the steps load
    // s[12..19], then s[4..11], and s[3] down to s[0] are left over. The loop condition keeps n -
    // 8 - i from going below zero.
    const __m128i p = reverse ? Reverse8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + (n - 8 - i))))
                              : _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    auto* to = reinterpret_cast<__m128i*>(d + i);
    // Skipped pixels are stored back with the value just read, so nothing else may write to this
    // part of the row meanwhile.
    _mm_storeu_si128(to, KeySelect8(p, _mm_loadu_si128(to), low, span));
  }
  return i;
}

// Finishes a row from `from`, which may equal n. Here n is the length of the whole row, not of the
// rest, because the mirrored source index is counted from the row's end.
void KeyedTail(uint16_t* __restrict d, const uint16_t* __restrict s, int from, int n, KeyRange k, bool reverse) {
  for (int i = from; i < n; ++i) {
    const uint16_t p = reverse ? s[n - 1 - i] : s[i];
    if (!Skips(p, k)) d[i] = p;
  }
}

// The steps run first, as an argument, and their stopping point becomes the tail's start, leaving
// at most seven pixels.
void KeyedSse2(uint16_t* __restrict d, const uint16_t* __restrict s, int n, KeyRange k, bool reverse) {
  KeyedTail(d, s, KeyedSse2Steps(d, s, 0, n, k, reverse), n, k, reverse);
}

int ReverseSse2Steps(uint16_t* __restrict d, const uint16_t* __restrict s, int from, int n) {
  int i = from;
  for (; i + 8 <= n; i += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + (n - 8 - i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Reverse8(p));
  }
  return i;
}

void ReverseSse2(uint16_t* __restrict d, const uint16_t* __restrict s, int n) {
  int i = ReverseSse2Steps(d, s, 0, n);
  for (; i < n; ++i) d[i] = s[n - 1 - i];
}

void FillSse2(uint16_t* d, int n, uint16_t value) {
  const __m128i v = _mm_set1_epi16(static_cast<short>(value));
  int i = 0;
  for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
  for (; i < n; ++i) d[i] = value;
}

// --- AVX2: sixteen pixels a step, the key as a byte blend ------------------

__attribute__((target("avx2"))) inline __m256i Reverse16(__m256i v) {
  // The byte shuffle works inside each 128-bit half, so it turns lanes 0..15 into 7..0, 15..8.
  // Indices come in pairs such as 14, 15 to keep each pixel's own two bytes in order.
  const __m256i swap = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13, 10, 11,
                                        8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
  // 0x4e selects quarters 2, 3, 0, 1, which swaps the halves and completes the order 15..0.
  return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, swap), 0x4e);
}

__attribute__((target("avx2"))) void KeyedAvx2(uint16_t* __restrict d, const uint16_t* __restrict s, int n,
                                               KeyRange k, bool reverse) {
  const __m256i low = _mm256_set1_epi16(static_cast<short>(k.low));
  const __m256i span = _mm256_set1_epi16(static_cast<short>(k.span));
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i p = reverse ? Reverse16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + (n - 16 - i))))
                              : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    auto* to = reinterpret_cast<__m256i*>(d + i);
    const __m256i skip = _mm256_cmpeq_epi16(_mm256_subs_epu16(_mm256_sub_epi16(p, low), span), zero);
    // The compare sets both bytes of a skipped pixel alike, so a blend by bytes cannot split a
    // pixel.
    _mm256_storeu_si256(to, _mm256_blendv_epi8(p, _mm256_loadu_si256(to), skip));
  }
  // For n = 29, AVX2 writes pixels 0 to 15, the SSE2 step 16 to 23, and the tail 24 to 28.
  KeyedTail(d, s, KeyedSse2Steps(d, s, i, n, k, reverse), n, k, reverse);
}

__attribute__((target("avx2"))) void ReverseAvx2(uint16_t* __restrict d, const uint16_t* __restrict s, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + (n - 16 - i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), Reverse16(p));
  }
  i = ReverseSse2Steps(d, s, i, n);
  for (; i < n; ++i) d[i] = s[n - 1 - i];
}

__attribute__((target("avx2"))) void FillAvx2(uint16_t* d, int n, uint16_t value) {
  const __m256i v = _mm256_set1_epi16(static_cast<short>(value));
  int i = 0;
  for (; i + 16 <= n; i += 16) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
  // A fill has no mirrored index, so the rest can be passed on as a shorter row of its own.
  FillSse2(d + i, n - i, value);
}

// --- AVX-512: thirty-two pixels a step, kept pixels stored under a mask ----
// The last step loads and stores under a mask of the pixels left, so no pixel
// past the row is read or written.

#define VELTRANE_AVX512 __attribute__((target("avx512f,avx512bw")))

// The low `count` bits set: 5 gives 0x1f. Shifting a 32-bit value by 32 is undefined, so a full
// count takes the other branch.
VELTRANE_AVX512 inline __mmask32 FirstLanes(int count) {
  return count >= 32 ? ~__mmask32{0} : static_cast<__mmask32>((uint32_t{1} << count) - 1u);
}

// Lane j takes element first - j: lanes count down from `first`.
VELTRANE_AVX512 inline __m512i Downwards(int first) {
  // The intrinsic takes the highest lane first, so lane j holds the number j.
  const __m512i up = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12,
                                      11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  // With first = 4, lanes 0 to 4 hold 4 down to 0 and later lanes go negative. The permute uses
  // only the low five bits of an index, so those lanes still pick some element, and the caller's
  // store mask must leave them out.
  return _mm512_sub_epi16(_mm512_set1_epi16(static_cast<short>(first)), up);
}

VELTRANE_AVX512 void KeyedAvx512(uint16_t* __restrict d, const uint16_t* __restrict s, int n, KeyRange k,
                                 bool reverse) {
  const __m512i low = _mm512_set1_epi16(static_cast<short>(k.low));
  const __m512i span = _mm512_set1_epi16(static_cast<short>(k.span));
  int i = 0;
  if (!reverse) {
    for (; i + 32 <= n; i += 32) {
      const __m512i p = _mm512_loadu_si512(s + i);
      // The mask marks the pixels to keep, the opposite sense of `skip` in the narrower kernels.
      // Skipped pixels are not written, so d need not be loaded.
      _mm512_mask_storeu_epi16(d + i, _mm512_cmpgt_epu16_mask(_mm512_sub_epi16(p, low), span), p);
    }
    if (i < n) {
      const __mmask32 m = FirstLanes(n - i);
      const __m512i p = _mm512_maskz_loadu_epi16(m, s + i);
      // Lanes past the row were loaded as 0, which a key not covering 0 would keep. Without `m &`
      // they would be stored beyond the row's end.
      _mm512_mask_storeu_epi16(d + i, m & _mm512_cmpgt_epu16_mask(_mm512_sub_epi16(p, low), span), p);
    }
    return;
  }
  const __m512i down = Downwards(31);
  for (; i + 32 <= n; i += 32) {
    const __m512i p = _mm512_permutexvar_epi16(down, _mm512_loadu_si512(s + (n - 32 - i)));
    _mm512_mask_storeu_epi16(d + i, _mm512_cmpgt_epu16_mask(_mm512_sub_epi16(p, low), span), p);
  }
  if (i < n) {
    // Left: d[i .. n) shows s[r - 1] down to s[0], r = n - i.
    const int r = n - i;
    const __mmask32 m = FirstLanes(r);
    // What is left is always the start of s, so the load begins at s itself. For n = 37, r is 5:
    // s[0..4] is loaded, lane 0 takes s[4] and lane 4 takes s[0].
    const __m512i p = _mm512_permutexvar_epi16(Downwards(r - 1), _mm512_maskz_loadu_epi16(m, s));
    _mm512_mask_storeu_epi16(d + i, m & _mm512_cmpgt_epu16_mask(_mm512_sub_epi16(p, low), span), p);
  }
}

VELTRANE_AVX512 void ReverseAvx512(uint16_t* __restrict d, const uint16_t* __restrict s, int n) {
  const __m512i down = Downwards(31);
  int i = 0;
  for (; i + 32 <= n; i += 32)
    _mm512_storeu_si512(d + i, _mm512_permutexvar_epi16(down, _mm512_loadu_si512(s + (n - 32 - i))));
  if (i < n) {
    const int r = n - i;
    const __mmask32 m = FirstLanes(r);
    _mm512_mask_storeu_epi16(d + i, m, _mm512_permutexvar_epi16(Downwards(r - 1), _mm512_maskz_loadu_epi16(m, s)));
  }
}

VELTRANE_AVX512 void FillAvx512(uint16_t* d, int n, uint16_t value) {
  const __m512i v = _mm512_set1_epi16(static_cast<short>(value));
  int i = 0;
  for (; i + 32 <= n; i += 32) _mm512_storeu_si512(d + i, v);
  if (i < n) _mm512_mask_storeu_epi16(d + i, FirstLanes(n - i), v);
}

#undef VELTRANE_AVX512

// Each processor query runs once, on the first call, and its answer is kept in a static.
bool CpuHas(Simd level) {
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  static const bool avx512 = [] {
    __builtin_cpu_init();
    // Both features are required because the kernels are compiled for both; the masked 16-bit
    // loads, stores and compares belong to the BW part.
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
  }();
  switch (level) {
    case Simd::Scalar:
    // SSE2 is part of the x86-64 baseline, so there is nothing to ask.
    case Simd::Sse2: return true;
    case Simd::Avx2: return avx2;
    case Simd::Avx512: return avx512;
  }
  return false;
}

#else

// Builds without the vector kernels offer Scalar only, so Best() ends there and a call naming
// another level does nothing.
bool CpuHas(Simd level) { return level == Simd::Scalar; }

#endif

using KeyedFn = void (*)(uint16_t* __restrict, const uint16_t* __restrict, int, KeyRange, bool);
using ReverseFn = void (*)(uint16_t* __restrict, const uint16_t* __restrict, int);
using FillFn = void (*)(uint16_t*, int, uint16_t);

// Only looks the kernel up, without asking whether the processor can run it. A value outside the
// enum falls through to the scalar kernel.
KeyedFn KeyedOf(Simd level) {
#if defined(VELTRANE_ROWS_X86)
  switch (level) {
    case Simd::Scalar: return KeyedScalar;
    case Simd::Sse2: return KeyedSse2;
    case Simd::Avx2: return KeyedAvx2;
    case Simd::Avx512: return KeyedAvx512;
  }
#endif
  (void)level;
  return KeyedScalar;
}

ReverseFn ReverseOf(Simd level) {
#if defined(VELTRANE_ROWS_X86)
  switch (level) {
    case Simd::Scalar: return ReverseScalar;
    case Simd::Sse2: return ReverseSse2;
    case Simd::Avx2: return ReverseAvx2;
    case Simd::Avx512: return ReverseAvx512;
  }
#endif
  (void)level;
  return ReverseScalar;
}

FillFn FillOf(Simd level) {
#if defined(VELTRANE_ROWS_X86)
  switch (level) {
    case Simd::Scalar: return FillScalar;
    case Simd::Sse2: return FillSse2;
    case Simd::Avx2: return FillAvx2;
    case Simd::Avx512: return FillAvx512;
  }
#endif
  (void)level;
  return FillScalar;
}

struct Chosen {
  KeyedFn keyed;
  ReverseFn reverse;
  FillFn fill;
};

// The level is settled on first use; later calls only read the stored pointers.
const Chosen& Pick() {
  static const Chosen c{KeyedOf(Best()), ReverseOf(Best()), FillOf(Best())};
  return c;
}

}  // namespace

Simd Best() {
  static const Simd best = [] {
    // The first level that passes wins, so the list must run from widest to narrowest.
    for (Simd s : {Simd::Avx512, Simd::Avx2, Simd::Sse2})
      if (CpuHas(s)) return s;
    return Simd::Scalar;
  }();
  return best;
}

bool Available(Simd level) { return CpuHas(level); }

const char* Name(Simd level) {
  switch (level) {
    case Simd::Scalar: return "scalar";
    case Simd::Sse2: return "sse2";
    case Simd::Avx2: return "avx2";
    case Simd::Avx512: return "avx512";
  }
  return "?";
}

// An unavailable level leaves d untouched and reports nothing, with no fallback to a narrower
// width, so a caller comparing widths should ask Available() first.
void Keyed(Simd level, uint16_t* d, const uint16_t* s, int n, KeyRange key, bool reverse) {
  if (n > 0 && Available(level)) KeyedOf(level)(d, s, n, key, reverse);
}

void Reverse(Simd level, uint16_t* d, const uint16_t* s, int n) {
  if (n > 0 && Available(level)) ReverseOf(level)(d, s, n);
}

void Fill(Simd level, uint16_t* d, int n, uint16_t value) {
  if (n > 0 && Available(level)) FillOf(level)(d, n, value);
}

// No availability check is needed here, since the pick comes from Best().
void Fill(uint16_t* d, int n, uint16_t value) {
  if (n > 0) Pick().fill(d, n, value);
}

void Keyed(uint16_t* d, const uint16_t* s, int n, KeyRange key, bool reverse) {
  if (n > 0) Pick().keyed(d, s, n, key, reverse);
}

void Reverse(uint16_t* d, const uint16_t* s, int n) {
  if (n > 0) Pick().reverse(d, s, n);
}

}  // namespace plat::dd::rows

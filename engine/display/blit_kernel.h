// Row kernels shared by the software blitters (private to engine/display/blit_*.cpp).
//
// Every rule is a small functor called once a pixel inside a plain row loop
// with no calls and no branches besides the colour-key select, so that the
// compiler can vectorise the rows.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/display/blit.h"

// Row walks are built twice, for AVX2 and for the baseline, and picked at
// load time.
// A build may define VT_ROW_CLONES empty to test the baseline alone.
#ifndef VT_ROW_CLONES
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VT_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VT_ROW_CLONES
#endif
#endif

namespace blit::detail {

// Masks of the two formats: M1/M2/M4 every channel without its lowest one,
// two, three bits; G the guard bit above each channel. RS/GS: where the
// 5-bit red and the 5 bits of green used by the table rules start.
struct F565 {
  static constexpr uint32_t M1 = 0xf7de, M2 = 0xe79c, M4 = 0xc718, G = 0x10820;
  static constexpr uint32_t RMask = 0xf800, GMask = 0x07e0, BMask = 0x001f;
  static constexpr int RS = 11, GS = 6;
  static constexpr uint32_t GreenMax = 63;
};
struct F555 {
  static constexpr uint32_t M1 = 0x7bde, M2 = 0x739c, M4 = 0x6318, G = 0x8420;
  static constexpr uint32_t RMask = 0x7c00, GMask = 0x03e0, BMask = 0x001f;
  static constexpr int RS = 10, GS = 5;
  static constexpr uint32_t GreenMax = 31;
};

// One row: d[i] becomes op(s[i], d[i]) for i in 0..w, or op(s[-i], d[i])
// when Rev (s then points at the source's last pixel: a mirrored row). Keyed
// rows leave the destination pixel of a source 0 as it was.
template <bool Keyed, bool Rev = false, class Op>
[[gnu::always_inline]] inline void RunRow(uint16_t* __restrict d, const uint16_t* __restrict s, int w,
                                          const Op& op) {
  for (int i = 0; i < w; ++i) {
    const uint16_t sv = Rev ? s[-i] : s[i];
    const uint16_t dv = (Op::kReads || Keyed) ? d[i] : uint16_t{0};
    const uint16_t r = op(sv, dv);
    d[i] = Keyed ? (sv ? r : dv) : r;
  }
}

// Both surfaces locked for one blit (destination first), unlocked at the end
// of the scope; ok is false when either lock failed (nothing stays locked).
struct Locked {
  DDSurface* dst;
  DDSurface* src;
  DDSurfaceDesc dd{}, sd{};
  bool ok = false;
  Locked(DDSurface* d, DDSurface* s) : dst(d), src(s) {
    if (!d || !s || DD_Lock(d, &dd) != 0) return;
    if (DD_Lock(s, &sd) != 0) {
      DD_Unlock(d);
      return;
    }
    ok = true;
  }
  ~Locked() {
    if (!ok) return;
    DD_Unlock(src);
    DD_Unlock(dst);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

}  // namespace blit::detail

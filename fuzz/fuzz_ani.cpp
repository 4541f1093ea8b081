// ".ani" reader, then the first ticks of every sequence drawn plain and
// scaled, partly off the destination.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "adventure/images/image_surface.h"
#include "adventure/media/ani_file.h"
#include "engine/display/display.h"
#include "platform/backend.h"
#include "platform/debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::UseHeadless(true);
  plat::debugcapture::Enable(true);
  int32_t fs = 1;
  if (!g_Display.device && !DD_Init(64, 64, 16, fs)) return 0;
  // The surfaces are kept for the whole process, so later inputs reuse them and draw over what
  // earlier ones left.
  static ImageSurface* sheet = nullptr;
  static ImageSurface* dst = nullptr;
  if (!sheet) {
    sheet = new ImageSurface(16, 16, 1);
    dst = new ImageSurface(24, 20, 0);
  }
  std::string name;
  AniFile::ReadHeader(data, size, &name);
  AniFile ani;
  if (ani.LoadBytes(data, size, "fuzz.ani", sheet)) {
    int calls = 0;
    // The limit is tested between sequences only; with at most 4 ticks of 3 counted draws, the
    // last sequence can pass it by no more than 11.
    for (uint32_t s = 0; s < ani.SequenceCount() && calls < 2000; ++s) {
      const int32_t seq = static_cast<int32_t>(s);
      const uint32_t ticks = std::min<uint32_t>(ani.Duration(seq), 4);
      for (uint32_t t = 0; t < ticks; ++t, calls += 3) {
        const int32_t tick = static_cast<int32_t>(t);
        ani.DrawFrame(dst, 5, -3, seq, tick, 0, 256);
        ani.DrawFrameScaled(dst, 12, 10, 384, 200, seq, tick, 0, 256);
        ani.DrawFrameScaled(dst, -4, 30, 65536, -512, seq, tick, 8, 128);
      }
      // Ticks count from 0, so a tick equal to the duration is the first one past the end.
      ani.DrawFrame(dst, 0, 0, seq, static_cast<int32_t>(ani.Duration(seq)), 0, 256);
    }
    for (uint32_t f = 0; f < ani.FrameCount() && f < 64; ++f) {
      // Positions near the 32-bit limits with the largest scale push the bounds arithmetic to its
      // extremes, without drawing anything.
      RECT r;
      ani.Cell(static_cast<int32_t>(f))->GetScaledBounds(&r, 0x7FFFFFF0, -0x7FFFFFF0, 0x7FFFFFFF, 0x7FFFFFFF);
    }
  }
  plat::debugcapture::Take();
  return 0;
}

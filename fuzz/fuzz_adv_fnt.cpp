// The adventure side's ".fnt" reader, then text of every kind of code drawn
// in every style, partly outside the clip rectangle and the surface.
#include <cstddef>
#include <cstdint>

#include "adventure/images/image_surface.h"
#include "adventure/text/bitmap_font.h"
#include "engine/display/display.h"
#include "platform/backend.h"
#include "platform/debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::UseHeadless(true);
  plat::debugcapture::Enable(true);
  int32_t fs = 1;
  if (!g_Display.device && !DD_Init(64, 64, 16, fs)) return 0;
  static ImageSurface* dst = nullptr;
  if (!dst) dst = new ImageSurface(40, 24, 0);
  BitmapFont font;
  if (font.ReadBytes(data, size)) {
    static const char kText[] = "Ab\xB1\x0A\x81\x40\x88\x9F\x9F\xFC\xE0\x40\xFC\xFC\x85";
    dst->SetClip(2, 3, 30, 20);
    for (int32_t style = 0; style <= 9; ++style) {
      font.DrawText(dst, kText, -5, -4, 0x1234, 0xF00F, style);
      font.DrawText(dst, kText, 3, 15, 0xFFFF, 0x0001, style);
      font.DrawText(dst, kText, 35, 8, 0x8410, 0x4208, style);
    }
  }
  plat::debugcapture::Take();
  return 0;
}

// "FNT" reader, then the text of every kind of character drawn with the font
// in every style, at both sizes, partly off the surface.
#include <cstddef>
#include <cstdint>

#include "engine/display/display.h"
#include "engine/text/font.h"
#include "platform/backend.h"
#include "platform/debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::UseHeadless(true);
  plat::debugcapture::Enable(true);
  int32_t fs = 1;
  if (!g_Display.device && !DD_Init(64, 64, 16, fs)) return 0;
  FNT_Reset();
  if (!FNT_LoadMemory(0, data, size)) return 0;
  DDSurface* s = DD_CreateSurface(48, 40, 1);
  if (!s) return 0;
  FNT_SetColours(0x1234, 0x4321, 0x5555);
  static const char kText[] = "Ab\xB1\x0A\x81\x40\x88\x9F\x85\x40\x83\xD6\xEA\xA2\x88";
  for (int style = 0; style <= 5; ++style)
    for (int dbl = 0; dbl <= 1; ++dbl) {
      FNT_Select(0, style, dbl);
      FNT_DrawString(s, -3, -2, kText);
      FNT_DrawString(s, 20, 30, kText);
    }
  DD_ReleaseSurface(s);
  FNT_Reset();
  plat::debugcapture::Take();
  return 0;
}

// ".bmp" reader and its conversion into a surface.
#include <cstddef>
#include <cstdint>

#include "engine/display/display.h"
#include "engine/display/image.h"
#include "platform/backend.h"

// Parses the input as a bitmap and drops sizes above 256 a side before a surface is made. What
// remains is drawn whole, then through a rectangle that overruns it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::UseHeadless(true);
  DibBlock dib;
  if (!DD_ParseBmp(data, size, dib)) return 0;
  if (dib.width > 256 || dib.height > 256) return 0;
  int32_t fs = 1;
  if (!g_Display.device && !DD_Init(64, 64, 16, fs)) return 0;
  DDSurface* s = DD_CreateSurface(dib.width, dib.height, 1);
  if (s) {
    DD_DrawDibToSurface(s, 0, 0, dib, nullptr);
    // Rows run from -4 to three past the height; at width 1 left equals right, so it is empty.
    const RECT r{1, -4, dib.width, dib.height + 3};
    DD_DrawDibToSurface(s, 2, -1, dib, &r);
    DD_ReleaseSurface(s);
  }
  return 0;
}

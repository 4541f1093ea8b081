// ".grp" reader and its conversion into a surface of either format.
#include <cstddef>
#include <cstdint>

#include "engine/display/display.h"
#include "engine/display/image.h"
#include "platform/backend.h"

// Parses the input as an image, skips sizes above 256 a side, then draws it whole and again
// through a rectangle that overruns three of its edges.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::UseHeadless(true);
  GrpImage img;
  if (!GRP_Parse(data, size, img)) return 0;
  if (img.width > 256 || img.height > 256) return 0;
  // Odd input lengths select 565; set before the surface is created.
  plat::dd::headless::SetFormat565(size & 1);
  int32_t fs = 1;
  if (!g_Display.device && !DD_Init(64, 64, 16, fs)) return 0;
  DDSurface* s = DD_CreateSurface(img.width, img.height, 1);
  if (s) {
    GRP_DrawToSurface(s, 0, 0, img, nullptr);
    // At height 1 the bottom is 0, leaving only rows above the image.
    const RECT r{-3, -2, img.width + 5, img.height / 2};
    GRP_DrawToSurface(s, -1, 1, img, &r);
    DD_ReleaseSurface(s);
  }
  return 0;
}

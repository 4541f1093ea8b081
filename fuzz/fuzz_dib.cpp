// The adventure side's ".bmp" reader, its conversion into a surface and its
// writer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "adventure/images/dib_image.h"
#include "adventure/files/file_stream.h"
#include "engine/display/display.h"
#include "platform/backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::UseHeadless(true);
  // A memory stream of size 0 is unbounded.
  if (size == 0 || size > (64u << 20)) return 0;
  std::vector<uint8_t> copy(data, data + size);
  FileStream s;
  if (!s.OpenMemory(copy.data(), static_cast<uint32_t>(copy.size()))) return 0;
  DibImage img;
  if (!img.Load(s)) return 0;
  const int32_t h = img.Height() < 0 ? -img.Height() : img.Height();
  if (img.Width() > 256 || h > 256) return 0;
  int32_t fs = 1;
  if (!g_Display.device && !DD_Init(64, 64, 16, fs)) return 0;
  if (DDSurface* surface = DD_CreateSurface(img.Width(), h, 1)) {
    img.StretchToSurface(surface, 0, 0);
    img.StretchToSurface(surface, -3, 2);
    DibImage shot;
    shot.CaptureSurface(surface);
    DD_ReleaseSurface(surface);
  }
  return 0;
}

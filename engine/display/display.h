// The display device: the primary surface, the 640x480 16-bit render target
// everything is drawn into, the pixel format with its colour-packing rule, the
// global clip rectangle and the count of live surfaces.
#pragma once
#include <cstdint>

#include "engine/shell/rect.h"
#include "platform/display.h"

// Surfaces the engine passes around.
using DDSurface = plat::dd::Surface;
using DDClipper = plat::dd::Clipper;
// A surface's description: size, pitch, masks; the pixels while locked.
using DDSurfaceDesc = plat::dd::SurfaceDesc;

struct DisplayState {
  bool window = false;           // the main window was given to DD_Init
  uint16_t desktopDepth = 0;     // bits per pixel of the desktop
  bool device = false;           // the device exists
  uint16_t depth = 0;            // requested bits per pixel (16)
  int32_t width = 0, height = 0; // requested size (640, 480)
  int32_t fullScreen = 0;        // non-zero: full screen; 0: window
  DDSurface* primary = nullptr;
  DDSurface* renderTarget = nullptr;  // system memory, width x height; read through its address
  DDClipper* clipper = nullptr;       // window mode only, on the primary
  RECT clip{};                        // every blitter clips its destination to it
  int32_t liveSurfaces = 0;           // DD_CreateSurface surfaces not yet released
};

struct PixelFormat {
  uint8_t blueLoss = 3, greenLoss = 2, redLoss = 3;     // 8-bit value >> loss
  uint8_t blueShift = 0, greenShift = 5, redShift = 11; // lowest bit of each channel
  uint16_t redMask = 0xf800, greenMask = 0x07e0, blueMask = 0x001f;
};

extern DisplayState g_Display;
extern PixelFormat g_PixelFormat;

// The colour-packing rule: 8-bit r, g, b to a pixel of the display format.
inline uint16_t DD_PackColor(uint8_t r, uint8_t g, uint8_t b) {
  const PixelFormat& f = g_PixelFormat;
  return static_cast<uint16_t>(((b >> f.blueLoss) << f.blueShift) | ((g >> f.greenLoss) << f.greenShift) |
                               ((r >> f.redLoss) << f.redShift));
}
// Format test of the software blitters: 565 when the green mask has bit 0x400.
inline bool DD_Is565(const DDSurfaceDesc& d) { return (d.greenMask & 0x400) != 0; }

// Device lifecycle. DD_Init may turn a window request into full screen (the
// caller's flag becomes 1) when the desktop depth differs.
int DD_Init(int width, int height, int depth, int32_t& fullScreen);
int DD_Recreate(int width, int height, int depth, int32_t fullScreen);
void DD_ReleaseAll();
// Shows the render target; the result is informational only.
int32_t DD_Present();
void DD_SetClip(int32_t x, int32_t y, int32_t width, int32_t height);
int32_t DD_GetSurfaceCount();
int DD_ReadPixelFormat(DDSurface* surface);

// Surfaces.
DDSurface* DD_CreateSurface(int32_t width, int32_t height, int systemMemory);
int32_t DD_ReleaseSurface(DDSurface* surface);
int32_t DD_SetColorKey(DDSurface* surface, uint16_t value);
int32_t DD_FillRect(DDSurface* surface, const RECT* rect, uint16_t value);
// Locks the whole surface; 0 means locked (pair with DD_Unlock).
int32_t DD_Lock(DDSurface* surface, DDSurfaceDesc* desc);
int32_t DD_Unlock(DDSurface* surface);
int32_t DD_GetDesc(DDSurface* surface, DDSurfaceDesc* desc);

// Built by the blitters; called once by DD_Init.
void DD_BuildBlendTables();

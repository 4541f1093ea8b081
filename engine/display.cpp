/*
 * Holds the display globals and answers drawing calls without a device: creation returns null or 0
 * and presenting reports NoDevice, while locking, descriptions and colour keys pass through to
 * plat::dd.
 */
#include "engine/display.h"

DisplayState g_Display;
PixelFormat g_PixelFormat;

int DD_Init(int, int, int, int32_t&) { return 0; }
int DD_Recreate(int, int, int, int32_t) { return 0; }
void DD_ReleaseAll() {}
int32_t DD_Present() { return plat::dd::NoDevice; }
void DD_SetClip(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Stores edges instead of a size: x 10 with width 100 gives a right edge of 110.
  g_Display.clip = RECT{x, y, x + width, y + height};
}
int32_t DD_GetSurfaceCount() { return g_Display.liveSurfaces; }
int DD_ReadPixelFormat(DDSurface*) { return 0; }
DDSurface* DD_CreateSurface(int32_t, int32_t, int) { return nullptr; }
int32_t DD_ReleaseSurface(DDSurface*) { return 0; }
// One colour serves as both ends of the key range.
int32_t DD_SetColorKey(DDSurface* s, uint16_t v) { return plat::dd::SetColorKey(s, v, v); }
int32_t DD_FillRect(DDSurface*, const RECT*, uint16_t) { return plat::dd::InvalidParams; }
int32_t DD_Lock(DDSurface* s, DDSurfaceDesc* d) { return plat::dd::Lock(s, d); }
int32_t DD_Unlock(DDSurface* s) { return plat::dd::Unlock(s); }
int32_t DD_GetDesc(DDSurface* s, DDSurfaceDesc* d) { return plat::dd::GetDesc(s, d); }

/*
 * Brings the display up and down, shows the finished picture, and wraps the creation, filling and
 * locking of surfaces. DD_Init and DD_Recreate both go through DD_Create, which drops what an
 * earlier call made, then builds the device, the primary, a clipper when windowed, and the render
 * target. These live in g_Display, while g_PixelFormat describes the 16-bit layout read from the
 * render target. DD_Init has to come first, since it records the window and desktop depth that
 * later calls rely on.
 */
#include "engine/display/display.h"

#include <algorithm>

#include "engine/display/display_text.h"
#include "platform/window.h"

DisplayState g_Display;
PixelFormat g_PixelFormat;

namespace dd = plat::dd;

namespace {

// Frees whatever was built before the failing step, then tells the user; the 0 becomes DD_Create's
// own result.
int DD_FailInit() {
  DD_ReleaseAll();
  plat::win::MessageBox(display_text::kInitFailed, display_text::kErrorCaption,
                        plat::win::mb::Ok | plat::win::mb::IconWarning | plat::win::mb::TaskModal);
  return 0;
}

int DD_Create(int width, int height, int depth, int32_t fullScreen) {
  g_Display.width = width;
  g_Display.height = height;
  g_Display.depth = static_cast<uint16_t>(depth);
  g_Display.fullScreen = fullScreen;
  DD_ReleaseAll();

  if (dd::CreateDevice(fullScreen != 0, width, height, depth) != dd::Ok) return DD_FailInit();
  g_Display.device = true;
  if (g_Display.window) plat::win::SetFullscreen(fullScreen != 0);
  if (dd::CreatePrimary(&g_Display.primary) != dd::Ok) return DD_FailInit();
  if (!fullScreen) {
    if (dd::CreateClipper(&g_Display.clipper) != dd::Ok) return DD_FailInit();
    if (dd::SetClipper(g_Display.primary, g_Display.clipper) != dd::Ok) return DD_FailInit();
  }
  g_Display.renderTarget = DD_CreateSurface(width, height, 1);
  if (!g_Display.renderTarget) return DD_FailInit();
  g_Display.liveSurfaces -= 1;  // the display's own surface is not counted
  if (depth == 16) DD_ReadPixelFormat(g_Display.renderTarget);
  return 1;
}

}  // namespace

int DD_Init(int width, int height, int depth, int32_t& fullScreen) {
  g_Display.window = plat::win::HasWindow();
  g_Display.desktopDepth = static_cast<uint16_t>(plat::win::DesktopDepth());
  // A window needs the desktop's own depth. OK switches to full screen and tells the caller
  // through the reference; any other answer returns with nothing created.
  if (fullScreen == 0 && depth != g_Display.desktopDepth) {
    const int answer = plat::win::MessageBox(display_text::kNoWindowMode, display_text::kInfoCaption,
                                             plat::win::mb::OkCancel | plat::win::mb::IconInfo |
                                                 plat::win::mb::TaskModal);
    if (answer != plat::win::mb::IdOk) return 0;
    fullScreen = 1;
  }
  if (!DD_Create(width, height, depth, fullScreen)) return 0;
  g_Display.liveSurfaces = 0;
  g_Display.clip = RECT{0, 0, width, height};
  DD_BuildBlendTables();
  return 1;
}

// Unlike DD_Init it does not ask: a windowed depth that differs from the desktop's is refused and
// the current display stays up. The clip rect and the surface count carry over.
int DD_Recreate(int width, int height, int depth, int32_t fullScreen) {
  if (fullScreen == 0 && depth != g_Display.desktopDepth) return 0;
  return DD_Create(width, height, depth, fullScreen);
}

// The clipper is detached before it is released, and the device goes last. Clearing each pointer
// lets a second call do nothing. The render target bypasses DD_ReleaseSurface because liveSurfaces
// does not include it.
void DD_ReleaseAll() {
  if (g_Display.clipper) {
    if (g_Display.primary) dd::SetClipper(g_Display.primary, nullptr);
    dd::Release(g_Display.clipper);
    g_Display.clipper = nullptr;
  }
  if (g_Display.renderTarget) {
    dd::Release(g_Display.renderTarget);
    g_Display.renderTarget = nullptr;
  }
  if (g_Display.primary) {
    dd::Release(g_Display.primary);
    g_Display.primary = nullptr;
  }
  if (g_Display.device) {
    dd::ReleaseDevice();
    g_Display.device = false;
  }
}

int32_t DD_Present() {
  if (!g_Display.primary || !g_Display.renderTarget) return dd::NoDevice;
  // The whole render target goes to the whole picture in both modes; the
  // window layer scales it to the client area, whatever its size.
  const RECT r{0, 0, g_Display.width, g_Display.height};
  int32_t result = dd::Blt(g_Display.primary, &r, g_Display.renderTarget, &r, 0);
  if (result == dd::SurfaceLost) {
    // Bring the surfaces back so that the next frame shows again.
    dd::Restore(g_Display.primary);
    dd::Restore(g_Display.renderTarget);
  }
  // Still SurfaceLost after a restore, since this frame was not shown.
  return result;
}

// Takes a size but stores edges. Nothing is checked against the picture here; the clippers cut the
// rect to the destination when they use it.
void DD_SetClip(int32_t x, int32_t y, int32_t width, int32_t height) {
  g_Display.clip = RECT{x, y, x + width, y + height};
}

int32_t DD_GetSurfaceCount() { return g_Display.liveSurfaces; }

int DD_ReadPixelFormat(DDSurface* surface) {
  DDSurfaceDesc desc;
  if (dd::GetDesc(surface, &desc) != dd::Ok) return 0;
  // An empty mask has no set bit, so the shift loop in measure would never end.
  if (!desc.redMask || !desc.greenMask || !desc.blueMask) return 0;
  auto measure = [](uint16_t mask, uint8_t& shift, uint8_t& loss) {
    uint32_t m = mask;
    shift = 0;
    while (!(m & 1)) {
      m >>= 1;
      ++shift;
    }
    // The bits a channel lacks to reach 8: a five-bit mask shifts down to 31 and gives 3, and any
    // other is taken as six bits wide.
    loss = m == 31 ? 3 : 2;
  };
  PixelFormat f;
  measure(desc.redMask, f.redShift, f.redLoss);
  measure(desc.greenMask, f.greenShift, f.greenLoss);
  measure(desc.blueMask, f.blueShift, f.blueLoss);
  // The masks are rebuilt from the shifts, blue lowest and red on top. Green at 5 and red at 11
  // give 0x001f, 0x07e0 and 0xf800. With red at 10 it comes out as 0xfc00, and the five-bit green
  // test below takes off the top bit, leaving 0x7c00.
  f.blueMask = static_cast<uint16_t>((1u << f.greenShift) - 1);
  f.greenMask = static_cast<uint16_t>(((1u << f.redShift) - 1) & ~f.blueMask);
  f.redMask = static_cast<uint16_t>(0xffffu & ~(f.greenMask | f.blueMask));
  if (f.greenLoss == 3) f.redMask &= 0x7fff;
  g_PixelFormat = f;
  return 1;
}

DDSurface* DD_CreateSurface(int32_t width, int32_t height, int systemMemory) {
  DDSurface* s = nullptr;
  if (dd::CreateSurface(width, height, systemMemory ? dd::Memory::System : dd::Memory::Video, &s) != dd::Ok)
    return nullptr;
  DD_FillRect(s, nullptr, 0);
  g_Display.liveSurfaces += 1;
  return s;
}

int32_t DD_ReleaseSurface(DDSurface* surface) {
  // Lost surfaces, and surfaces left over when the device is gone, are freed
  // as well: nothing else would ever free them. One that is not (or no longer)
  // a surface changes nothing, the count included.
  DDSurfaceDesc desc;
  if (!surface || dd::GetDesc(surface, &desc) != dd::Ok) return 0;
  g_Display.liveSurfaces -= 1;
  dd::Release(surface);
  return 0;
}

int32_t DD_SetColorKey(DDSurface* surface, uint16_t value) { return dd::SetColorKey(surface, value, value); }

// An area partly outside is cut to the surface; one with nothing left is answered with
// InvalidRect, where the clipped blits return 0.
int32_t DD_FillRect(DDSurface* surface, const RECT* rect, uint16_t value) {
  DDSurfaceDesc desc;
  int32_t r = dd::GetDesc(surface, &desc);
  if (r != dd::Ok) return r;
  RECT area{0, 0, desc.width, desc.height};
  if (rect) {
    area.left = std::max<int32_t>(rect->left, 0);
    area.top = std::max<int32_t>(rect->top, 0);
    area.right = std::min<int32_t>(rect->right, desc.width);
    area.bottom = std::min<int32_t>(rect->bottom, desc.height);
    if (area.left >= area.right || area.top >= area.bottom) return dd::InvalidRect;
  }
  return dd::Blt(surface, &area, nullptr, nullptr, dd::kBltColorFill, value);
}

// The description is cleared before the call, so values from an earlier surface do not survive a
// failed lock.
int32_t DD_Lock(DDSurface* surface, DDSurfaceDesc* desc) {
  if (!desc) return dd::InvalidParams;
  *desc = DDSurfaceDesc{};
  return dd::Lock(surface, desc);
}

int32_t DD_Unlock(DDSurface* surface) { return dd::Unlock(surface); }

int32_t DD_GetDesc(DDSurface* surface, DDSurfaceDesc* desc) {
  if (!desc) return dd::InvalidParams;
  *desc = DDSurfaceDesc{};
  return dd::GetDesc(surface, desc);
}

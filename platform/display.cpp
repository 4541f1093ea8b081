#include "platform/display.h"

namespace plat::dd {

Result CreateDevice(bool, int, int, int) { return Unsupported; }
void ReleaseDevice() {}
bool HasDevice() { return false; }
bool DeviceIs565() { return true; }
bool DeviceFullscreen() { return false; }
Result CreatePrimary(Surface** out) { if (out) *out = nullptr; return NoDevice; }
Result CreateSurface(int, int, Memory, Surface** out) { if (out) *out = nullptr; return NoDevice; }
void Release(Surface*) {}
Result CreateClipper(Clipper** out) { if (out) *out = nullptr; return NoDevice; }
void Release(Clipper*) {}
Result SetClipper(Surface*, Clipper*) { return InvalidParams; }
Result GetDesc(Surface*, SurfaceDesc*) { return InvalidParams; }
Result Lock(Surface*, SurfaceDesc*) { return InvalidParams; }
Result Unlock(Surface*) { return InvalidParams; }
Result SetColorKey(Surface*, uint16_t, uint16_t) { return InvalidParams; }
Result ClearColorKey(Surface*) { return InvalidParams; }
bool IsLost(Surface*) { return false; }
Result Restore(Surface*) { return InvalidParams; }
Result Blt(Surface*, const Rect*, Surface*, const Rect*, uint32_t, uint16_t) { return InvalidParams; }
Result BltFast(Surface*, int, int, Surface*, const Rect*, uint32_t) { return InvalidParams; }
int LiveSurfaceCount() { return 0; }

namespace headless {
void Reset() {}
void SetFormat565(bool) {}
void SetPitchPadding(int) {}
void InjectFailure(Op, int, int) {}
void LoseAllSurfaces() {}
}  // namespace headless

}  // namespace plat::dd

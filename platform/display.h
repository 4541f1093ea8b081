// The display: one device (window or full screen), its primary surface and
// 16-bit off-screen surfaces in memory.
//
// Every surface of a device shares the device's pixel format: 565 by default,
// 555 when the headless backend is asked for it. Pixels are reached by locking
// a surface, which gives a pointer and the row pitch in bytes (the headless
// backend can pad rows to test pitch handling). Blt copies a rectangle into a
// rectangle, with a colour fill, a source colour key (low <= pixel <= high),
// left-right and up-down mirroring and nearest-neighbour stretching. BltFast is
// the plain copy at a point: no stretch, no mirror, no clipper.
//
// The primary surface stands for the picture shown in the window: a Blt onto
// it presents the result through plat::win::PresentFrame16, which scales the
// picture to the window (aspect kept). A clipper attached to the primary clips
// blits to the primary's bounds instead of refusing rectangles that pass them.
//
// Surfaces can be lost (the headless backend simulates it): a lost surface
// refuses Lock and Blt with SurfaceLost until Restore; IsLost reports it.
// Release works on lost surfaces too.
#pragma once
#include <cstdint>

#include "platform/window.h"

namespace plat::dd {

using Rect = plat::win::Rect;  // left, top, right (exclusive), bottom (exclusive)

enum Result : int32_t {
  Ok = 0,
  Error = -1,          // unspecified failure
  InvalidParams = -2,  // null surface, bad size, self-blit with overlap, ...
  InvalidRect = -3,    // a rectangle outside its surface (and no clipper), or empty
  OutOfMemory = -4,
  SurfaceLost = -5,
  NotLocked = -6,      // Unlock of a surface that is not locked
  Busy = -7,           // Lock of a surface already locked, or Blt involving one
  NoDevice = -8,
  Unsupported = -9,
};

enum class Memory : uint8_t { System, Video };

// Channel masks of the two formats.
constexpr uint16_t kRed565 = 0xf800, kGreen565 = 0x07e0, kBlue565 = 0x001f;
constexpr uint16_t kRed555 = 0x7c00, kGreen555 = 0x03e0, kBlue555 = 0x001f;

struct Surface;  // opaque; made by CreatePrimary / CreateSurface
struct Clipper;  // opaque; bound to the main window

// What GetDesc and Lock report. pixels is set only by Lock (null otherwise).
struct SurfaceDesc {
  int32_t width = 0, height = 0;
  int32_t pitch = 0;  // bytes from one row to the next (>= width * 2, even)
  uint16_t* pixels = nullptr;
  uint16_t redMask = 0, greenMask = 0, blueMask = 0;
  Memory memory = Memory::System;
  bool primary = false;
  bool hasColorKey = false;
  uint16_t colorKeyLow = 0, colorKeyHigh = 0;
};

// Blt flags.
enum : uint32_t {
  kBltColorFill = 1u << 0,       // fill the destination rectangle with fillValue; src unused
  kBltKeySrc = 1u << 1,          // skip source pixels within the source's colour key
  kBltMirrorLeftRight = 1u << 2,
  kBltMirrorUpDown = 1u << 3,
};
// BltFast flags.
enum : uint32_t {
  kBltFastNoColorKey = 0,
  kBltFastSrcColorKey = 1u << 0,
};

// --- device -------------------------------------------------------------
// Creates the device for the main window: full screen or windowed, size and
// depth (only 16 is supported; other depths give Unsupported). Any previous
// device must have been released. Surfaces are independent of the device
// object but are only made while one exists.
Result CreateDevice(bool fullscreen, int width, int height, int depth);
void ReleaseDevice();
bool HasDevice();
bool DeviceIs565();
bool DeviceFullscreen();

// The primary surface: width x height of the device, format of the device.
Result CreatePrimary(Surface** out);
// An off-screen surface of the device's format, contents undefined (zero).
Result CreateSurface(int width, int height, Memory memory, Surface** out);
// Frees the surface (lost or not, locked or not). Null is ignored.
void Release(Surface* s);

Result CreateClipper(Clipper** out);  // bound to the main window
void Release(Clipper* c);
// Attaches (or with null detaches) a clipper; only the primary accepts one.
Result SetClipper(Surface* s, Clipper* c);

Result GetDesc(Surface* s, SurfaceDesc* out);
// Locks the whole surface: out gets the pixels and pitch. One lock at a time.
Result Lock(Surface* s, SurfaceDesc* out);
Result Unlock(Surface* s);

Result SetColorKey(Surface* s, uint16_t low, uint16_t high);
Result ClearColorKey(Surface* s);

bool IsLost(Surface* s);
// Makes a lost surface usable again (its contents are not kept).
Result Restore(Surface* s);

// Copies srcRect of src (null: whole source) into dstRect of dst (null: whole
// destination), stretched by nearest neighbour when the sizes differ, mirrored
// and keyed by flags. With kBltColorFill, src and srcRect are ignored and the
// rectangle is filled with fillValue. Rectangles must lie inside their surfaces
// (InvalidRect otherwise), except the destination of a surface with a clipper,
// which is clipped (the source is trimmed in proportion). Blitting onto the
// primary presents the primary's picture.
Result Blt(Surface* dst, const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags,
           uint16_t fillValue = 0);
// Plain copy of srcRect (null: whole source) to x, y; the whole rectangle must
// fit the destination. Ignores any clipper. Same-surface overlap is allowed.
Result BltFast(Surface* dst, int x, int y, Surface* src, const Rect* srcRect, uint32_t flags);

// Number of surfaces alive in this module (primary included), for leak checks.
int LiveSurfaceCount();

// Controls of the headless backend (they work with either backend; only tests
// use them).
namespace headless {
// Back to 565, no padding, no injected failures.
void Reset();
// Format of devices created from now on.
void SetFormat565(bool is565);
// Extra bytes at the end of every row of surfaces created from now on (made
// even; 0 for tight rows).
void SetPitchPadding(int bytes);
enum class Op { CreateDevice, CreatePrimary, CreateSurface, CreateClipper, Lock, Blt };
// The next `count` calls of op fail, after `after` more calls have succeeded.
// count 0 turns the injection off.
void InjectFailure(Op op, int after, int count = 1);
// Marks every live surface lost, as after a display mode change elsewhere.
void LoseAllSurfaces();
}  // namespace headless

}  // namespace plat::dd

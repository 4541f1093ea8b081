/*
 * Supplies the defaults that screen objects override: empty lifecycle hooks, plain setters, a
 * death mark and two rectangle hit tests. The hit tests reach picture and animation data through
 * function pointers in one file-wide record, which SetScreenObjectGeometry replaces as a whole.
 */
#include "adventure/objects/screen_object.h"

#include "adventure/services.h"

namespace {
ScreenObjectGeometry g_geometry;
}

void SetScreenObjectGeometry(const ScreenObjectGeometry& geometry) { g_geometry = geometry; }

void ScreenObject::Reserved(int32_t, int32_t) {}
void ScreenObject::Init(const ObjectParams*) {}
void ScreenObject::Term() {}
void ScreenObject::Update() {}
void ScreenObject::Draw() {}
void ScreenObject::BeginClose() {}

bool ScreenObject::HitTestAni(int32_t px, int32_t py) {
  if (ani == nullptr || g_geometry.aniFrameBounds == nullptr) return false;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  if (!g_geometry.aniFrameBounds(*ani, aniSeq, aniStep, left, top, right, bottom)) return false;
  // 64-bit sums: positions near the i32 limits must not wrap into a hit.
  const int64_t l = int64_t{x} + left, r = int64_t{x} + right;
  const int64_t t = int64_t{y} + top, b = int64_t{y} + bottom;
  // Left and top edges are inside, right and bottom outside: x 100 with bounds -8 to 8 is hit from
  // 92 to 107.
  return l <= px && px < r && t <= py && py < b;
}

bool ScreenObject::HitTestRect(int32_t px, int32_t py) {
  if (image == nullptr) return false;
  int32_t w = 0, h = 0;
  if (g_geometry.imageSize == nullptr) {
    w = image->width;
    h = image->height;
  } else if (!g_geometry.imageSize(*image, w, h)) {
    // A provider that fails means no hit; the image's own size is not tried instead.
    return false;
  }
  return x <= px && int64_t{px} < int64_t{x} + w && y <= py && int64_t{py} < int64_t{y} + h;
}

ScreenObject::~ScreenObject() = default;

void ScreenObject::Kill() { dead = 1; }

void ScreenObject::SetPos(int32_t nx, int32_t ny) {
  x = nx;
  y = ny;
}
void ScreenObject::SetX(int32_t nx) { x = nx; }
void ScreenObject::SetY(int32_t ny) { y = ny; }

// Whatever was written to these fields beforehand is lost, an earlier Kill included.
void ScreenObject::ResetFields() {
  image = nullptr;
  image2 = nullptr;
  ani = nullptr;
  layer = kDefaultLayer;
  x = 0;
  y = 0;
  width = 0;
  height = 0;
  param = kDefaultParam;
  count = 0;
  aniSeq = 0;
  aniStep = 0;
  state = 0;
  progress = 0;
  dead = 0;
}

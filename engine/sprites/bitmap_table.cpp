#include "engine/sprites/bitmap_table.h"

#include <cctype>
#include <string>
#include <utility>

#include "engine/sprites/sprite_draw.h"
#include "engine/sprites/sprite_link.h"
#include "engine/sprites/sprite_object.h"
#include "engine/sprites/sprite_set.h"

BitmapEntry SPR_BitmapTable[kBitmapCount];
int32_t SPR_DrawOffsetX = 0, SPR_DrawOffsetY = 0;

namespace {

DDSurface** g_renderTarget = nullptr;

constexpr const char* kBlankName = "CREATE !";

bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

int32_t FirstFree() {
  for (int32_t i = 0; i < kBitmapCount; ++i)
    if (SPR_BitmapTable[i].refs == 0) return i;
  return -1;
}

// Puts surface s (colour key 0) in free entry id under `name`, held once.
int32_t Enter(int32_t id, std::string name, DDSurface* s) {
  DD_SetColorKey(s, 0);
  BitmapEntry& e = SPR_BitmapTable[id];
  e.name = std::move(name);
  e.refs = 1;
  e.surface = s;
  e.backup = nullptr;
  return id;
}

void ClearEntry(BitmapEntry& e) {
  if (e.surface) DD_ReleaseSurface(e.surface);
  DD_FreeBackup(e.backup);
  e.surface = nullptr;
  e.backup = nullptr;
  e.refs = 0;
  e.name.clear();
}

bool Valid(int32_t id) { return id >= 0 && id < kBitmapCount; }

// What the motion vectors and event ranges read of a sprite object.
int LinkGeometry(int sprite, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
  const SpriteObject* o = SPR_GetObject(sprite);
  if (!o) return 0;
  if (x) *x = o->x;
  if (y) *y = o->y;
  if (o->type != SPR_TYPE_PATTERN && o->type != SPR_TYPE_BITMAP) return 1;
  RECT r{};
  SPR_GetBounds(sprite, &r);
  if (w) *w = r.right - r.left;
  if (h) *h = r.bottom - r.top;
  return 2;
}

void LinkSetPosition(int sprite, int16_t x, int16_t y) {
  if (SpriteObject* o = SPR_GetObject(sprite)) {
    o->x = x;
    o->y = y;
  }
}

}  // namespace

std::string SPR_BitmapKey(std::string_view name) {
  const size_t slash = name.rfind('\\');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

int32_t SPR_LoadBitmap(std::string_view name, int inVideoMemory) {
  const std::string key = SPR_BitmapKey(name);
  for (int32_t i = 0; i < kBitmapCount; ++i) {
    BitmapEntry& e = SPR_BitmapTable[i];
    if (e.refs > 0 && !e.name.empty() && SameKey(e.name, key)) {
      if (e.refs == UINT16_MAX) return -1;  // the count cannot grow further
      ++e.refs;
      return i;
    }
  }
  const int32_t id = FirstFree();
  if (id < 0) return -1;
  DDSurface* s = DD_LoadImageSurface(name, inVideoMemory, nullptr, nullptr);
  if (!s) {
    // "Bmp\Map\Chip01.grp" is tried again as "Bmp\Map\Chip01.bmp". Only a full
    // stop of the file name itself is cut, never one of a folder.
    std::string second(name);
    const size_t slash = second.rfind('\\');
    const size_t dot = second.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) second.resize(dot);
    second += ".bmp";
    s = DD_LoadImageSurface(second, inVideoMemory, nullptr, nullptr);
  }
  if (!s) return -1;
  return Enter(id, key, s);
}

int32_t SPR_CreateBitmap(int32_t width, int32_t height, int inVideoMemory) {
  const int32_t id = FirstFree();
  if (id < 0 || width <= 0 || height <= 0) return -1;
  DDSurface* s = DD_CreateSurface(width, height, inVideoMemory ? 0 : 1);
  if (!s) return -1;
  return Enter(id, kBlankName, s);
}

int SPR_ReleaseBitmap(int32_t* id) {
  if (!id || *id < 0) return 0;
  const int32_t i = *id;
  // The caller's id is always cleared: a holder that keeps it after dropping
  // its reference would release a shared picture a second time later.
  *id = -1;
  if (!Valid(i)) return 0;
  BitmapEntry& e = SPR_BitmapTable[i];
  if (e.refs == 0) return 1;  // already free: left alone
  if (--e.refs == 0) ClearEntry(e);
  return 1;
}

void SPR_GetBitmapSize(int32_t id, int32_t* width, int32_t* height) {
  int32_t w = 0, h = 0;
  if (DDSurface* s = SPR_GetBitmapSurface(id)) {
    DDSurfaceDesc d;
    if (DD_GetDesc(s, &d) == plat::dd::Ok) {
      w = d.width;
      h = d.height;
    }
  }
  if (width) *width = w;
  if (height) *height = h;
}

DDSurface* SPR_GetBitmapSurface(int32_t id) {
  if (!Valid(id) || SPR_BitmapTable[id].refs == 0) return nullptr;
  return SPR_BitmapTable[id].surface;
}

void SPR_ReleaseAllBitmaps() {
  for (BitmapEntry& e : SPR_BitmapTable) {
    if (e.refs == 0) continue;
    if (e.surface) DD_ReleaseSurface(e.surface);
    e.surface = nullptr;
    DD_FreeBackup(e.backup);
  }
}

void SPR_SaveAllBitmaps() {
  for (BitmapEntry& e : SPR_BitmapTable) {
    if (e.refs == 0 || !e.surface) continue;
    SurfaceBackup* b = DD_SaveSurface(e.surface);
    // A surface that cannot be saved keeps its pixels where they are: releasing
    // it would lose them for good.
    if (!b) continue;
    DD_FreeBackup(e.backup);
    e.backup = b;
    DD_ReleaseSurface(e.surface);
    e.surface = nullptr;
  }
}

void SPR_RestoreAllBitmaps() {
  for (BitmapEntry& e : SPR_BitmapTable) {
    if (e.refs == 0 || e.surface || !e.backup) continue;
    // On failure the surface stays null and the backup is kept for a later try.
    e.surface = DD_RestoreSurface(e.backup);
  }
}

int SPR_Shutdown() {
  SPR_DrawOffsetX = SPR_DrawOffsetY = 0;
  g_renderTarget = nullptr;
  for (int s = 0; s < kSpriteSetCount; ++s) SPR_FreeSet(s);
  for (SpriteSet& s : SPR_Sets) {
    s.loaded = false;
    s.header = SpriteSetHeader{};
    s.patterns.clear();
    s.patterns.shrink_to_fit();
    for (AnimSequence& a : s.anims) {
      a.steps.clear();
      a.steps.shrink_to_fit();
    }
  }
  SPR_FreeAllObjects();
  return 0;
}

int SPR_Init() {
  SPR_Shutdown();
  g_renderTarget = &g_Display.renderTarget;
  SpriteLink link;
  link.geometry = LinkGeometry;
  link.setPosition = LinkSetPosition;
  SpriteLink_Set(link);
  return 1;
}

void SPR_SetRenderTarget(DDSurface** target) { g_renderTarget = target; }
DDSurface** SPR_GetRenderTargetVar() { return g_renderTarget; }
DDSurface* SPR_GetRenderTarget() { return g_renderTarget ? *g_renderTarget : nullptr; }

void SPR_SetDrawOffset(int32_t x, int32_t y) {
  SPR_DrawOffsetX = x;
  SPR_DrawOffsetY = y;
}

// The bitmap table: the sprite engine's one store of named, reference-counted
// surfaces, with the engine's start-up and shutdown and its two drawing
// settings (the render target and the draw offset).
//
// A bitmap id is an entry index 0..1023; -1 means no bitmap. The table is one
// fixed array, so the address of an entry's surface field stays valid while
// the entry lives (the adventure side keeps such an address).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/display/display.h"
#include "engine/display/image.h"

constexpr int kBitmapCount = 1024;

struct BitmapEntry {
  uint16_t refs = 0;                 // 0: the entry is free
  std::string name;                  // key: file name without folder and extension, "CREATE !" for blanks
  DDSurface* surface = nullptr;      // null while the surfaces are saved away
  SurfaceBackup* backup = nullptr;   // the pixels between a save-all and a restore-all
};
extern BitmapEntry SPR_BitmapTable[kBitmapCount];

// The key of a file name: the text after its last backslash, cut at its last
// full stop.
std::string SPR_BitmapKey(std::string_view name);

// A bitmap id or -1. A key already in the table (ignoring case) adds a
// reference and reads no file; otherwise the file is loaded, falling back to
// "<name without extension>.bmp".
int32_t SPR_LoadBitmap(std::string_view name, int inVideoMemory);
// A new blank (wholly transparent) bitmap, or -1.
int32_t SPR_CreateBitmap(int32_t width, int32_t height, int inVideoMemory);
// Drops one reference; the caller's id always becomes -1. 0 when the id is
// negative (or out of range), else 1.
int SPR_ReleaseBitmap(int32_t* id);
// The surface's size; 0, 0 for a free entry or one without surface.
void SPR_GetBitmapSize(int32_t id, int32_t* width, int32_t* height);
// The surface of an id, or null.
DDSurface* SPR_GetBitmapSurface(int32_t id);

// Display switch. Save: every surface into a backup (a surface that cannot be
// saved is kept as it is); restore: every backup into a surface; release: every
// surface, keeping names and counts (only when the program ends).
void SPR_ReleaseAllBitmaps();
void SPR_SaveAllBitmaps();
void SPR_RestoreAllBitmaps();

// Start-up and shutdown of the whole sprite engine. Shutdown frees every
// sprite set and object; bitmap entries no set holds are left alone.
int SPR_Init();
int SPR_Shutdown();

// The render target is the address of a variable holding the surface to draw
// into, so a re-created target is picked up without a new call.
void SPR_SetRenderTarget(DDSurface** target);
DDSurface** SPR_GetRenderTargetVar();
DDSurface* SPR_GetRenderTarget();  // the surface it holds now, or null
void SPR_SetDrawOffset(int32_t x, int32_t y);
extern int32_t SPR_DrawOffsetX, SPR_DrawOffsetY;

// Image files (".grp" and ".bmp") into surfaces, and surface backups that
// carry a surface's pixels across a re-creation of the display device.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/display/display.h"

struct GrpImage {
  uint16_t depth = 0;  // 8, 15, 16 or 24
  int32_t width = 0, height = 0;
  std::vector<uint8_t> body;  // the whole unpacked body, rows top to bottom
  const uint8_t* pixels() const { return body.data(); }
  // Depth 8: 256 x (R, G, B) after the indices; otherwise null.
  const uint8_t* palette() const {
    return depth == 8 ? body.data() + static_cast<size_t>(width) * static_cast<size_t>(height) : nullptr;
  }
};

// A ".bmp" without its 14-byte file header: BITMAPINFOHEADER, colour table,
// bits. Every offset below has been checked against data.
struct DibBlock {
  std::vector<uint8_t> data;
  int32_t width = 0, height = 0;  // height > 0: rows bottom-up
  uint16_t bitCount = 0;
  uint32_t tableOffset = 0, tableCount = 0;  // colour table (B, G, R, reserved entries)
  uint32_t bitsOffset = 0, stride = 0;       // pixel bits, bytes per row (multiple of 4)
};

// A surface's pixels and key: 16-byte header (u32 width, u32 height,
// u32 system-memory flag, i32 colour key or -1), then tight rows top to bottom.
struct SurfaceBackup {
  std::vector<uint8_t> data;
};

int DD_ReadBmpFile(std::string_view path, DibBlock& out);
int GRP_Load(std::string_view path, GrpImage& out);
void GRP_Free(GrpImage& image);
// Parsers of whole files in memory (the file readers' bodies; fuzzed directly).
int DD_ParseBmp(const uint8_t* data, size_t size, DibBlock& out);
int GRP_Parse(const uint8_t* data, size_t size, GrpImage& out);

void DD_DrawDibToSurface(DDSurface* surface, int32_t x, int32_t y, const DibBlock& dib, const RECT* src);
void GRP_DrawToSurface(DDSurface* surface, int32_t x, int32_t y, const GrpImage& image, const RECT* src);

DDSurface* DD_LoadImageSurface(std::string_view name, int videoMemory, int32_t* width, int32_t* height);
DDSurface* DD_LoadGrpSurface(std::string_view name, int videoMemory, int32_t* width, int32_t* height);

// Null when the surface is null or cannot be locked; the surface is kept.
SurfaceBackup* DD_SaveSurface(DDSurface* surface);
// A new surface from the backup; on success the backup is freed and the
// reference cleared, on failure both are kept.
DDSurface* DD_RestoreSurface(SurfaceBackup*& backup);
void DD_FreeBackup(SurfaceBackup*& backup);

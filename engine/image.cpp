/*
 * Answers the image interface without decoding or drawing anything: the readers and parsers empty
 * their output and return 0, the surface functions return null and the draw calls do nothing.
 */
#include "engine/image.h"

int DD_ReadBmpFile(std::string_view, DibBlock& out) { out = {}; return 0; }
int GRP_Load(std::string_view, GrpImage& out) { GRP_Free(out); return 0; }
void GRP_Free(GrpImage& image) { image = GrpImage{}; }
int DD_ParseBmp(const uint8_t*, size_t, DibBlock& out) { out = {}; return 0; }
int GRP_Parse(const uint8_t*, size_t, GrpImage& out) { GRP_Free(out); return 0; }
void DD_DrawDibToSurface(DDSurface*, int32_t, int32_t, const DibBlock&, const RECT*) {}
void GRP_DrawToSurface(DDSurface*, int32_t, int32_t, const GrpImage&, const RECT*) {}
DDSurface* DD_LoadImageSurface(std::string_view, int, int32_t*, int32_t*) { return nullptr; }
DDSurface* DD_LoadGrpSurface(std::string_view, int, int32_t*, int32_t*) { return nullptr; }
SurfaceBackup* DD_SaveSurface(DDSurface*) { return nullptr; }
// Leaves the backup untouched, so the caller still has to pass it to DD_FreeBackup.
DDSurface* DD_RestoreSurface(SurfaceBackup*&) { return nullptr; }
void DD_FreeBackup(SurfaceBackup*& backup) { delete backup; backup = nullptr; }

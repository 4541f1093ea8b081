#include "engine/pack.h"

std::vector<uint8_t> PACK_Pack(const void*, size_t) { return {}; }
int PACK_Write(plat::fs::File&, const void*, size_t) { return 0; }
int PACK_Unpack(const uint8_t*, size_t, void*, size_t, uint32_t*, size_t*) { return 0; }
int PACK_Read(plat::fs::File&, void*, size_t, uint32_t*) { return 0; }
int PACK_ReadAlloc(plat::fs::File&, std::vector<uint8_t>& out, uint32_t*) { out.clear(); return 0; }

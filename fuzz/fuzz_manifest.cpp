// Setup's manifest: whatever the bytes, decoding never reads out of bounds,
// and an accepted manifest names only paths below its folder and encodes back
// to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "setup/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<setup::ManifestEntry> entries;
  if (!setup::DecodeManifest({data, size}, entries)) return 0;
  for (const auto& e : entries)
    if (!setup::IsSafeRelative(e.path)) std::abort();
  if (setup::EncodeManifest(entries) != std::vector<uint8_t>(data, data + size)) std::abort();
  return 0;
}

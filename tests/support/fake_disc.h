// A small game disc in a folder, with every entry of setup's two file lists,
// and the manifest setup keeps of what it installed.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct FakeDisc {
  // Every file an install copies from the disc: name below the installation
  // folder ('/'-separated, the lists' spelling of folders) -> content.
  std::map<std::string, std::string> files;
  // Of those, the ones a minimal install leaves out.
  std::vector<std::string> fullOnly;
};

// Writes the disc below `root`: two files in every listed folder (some names
// in another case than the lists use), "Update.pac" of bigSize bytes, an
// empty "Dat/Empty.dat", a folder "Bmp/Extra" with a file (a subfolder not on
// the lists), a link "Bmp/Link.bmp" and the disc's own "Veltrane.exe".
FakeDisc WriteFakeDisc(const std::string& root, size_t bigSize = 3000000);

// A manifest of (path, size) pairs, as setup writes it.
std::vector<uint8_t> ManifestBytes(const std::vector<std::pair<std::string, uint64_t>>& entries);

}  // namespace testsupport

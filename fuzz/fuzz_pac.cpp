// PAC reader: the input is written as an archive file, added, and every member
// opened and read through a stream.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "adventure/files/file_stream.h"
#include "adventure/files/pac_archive.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace {
const std::string& Folder() {
  // Removed with everything in it when the fuzzer exits.
  static const testsupport::TempFolder temp;
  static std::string dir = [] {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
    return temp.path();
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/In.pac";
  {
    plat::fs::File f;  // a plain write: no flush to the disc for every input
    if (!f.Open(path, plat::fs::File::ForWrite) || f.Write(data, size) != size) return 0;
  }
  PacArchive pac;
  if (pac.AddPac(path)) {
    std::vector<uint8_t> buf(4096);
    for (size_t i = 0; i < pac.Count() && i < 64; ++i) {
      if (pac.Member(i).expandedSize > (1u << 20)) continue;  // a lone-leaf Huffman member may claim 64 MiB
      const std::string name = pac.Member(i).name;
      FileStream s;
      if (!s.OpenMember(&pac, name)) continue;
      while (s.Read(buf.data(), buf.size()) != 0) {
      }
      s.Seek(-3, 2);
      s.ReadU32();
      std::string full;
      pac.FullPath(name, full);
    }
  }
  plat::debugcapture::Take();
  return 0;
}

// Script loading and a bounded run: the input is a compiled script, started
// from an archive that also holds "a.bin" for call-script; host commands are
// answered.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "adventure/files/pac_archive.h"
#include "adventure/script/script_vm.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace {

class FuzzVM : public ScriptVM {
 public:
  int32_t HandleCommand(int32_t command) override {
    uint32_t sum = static_cast<uint32_t>(command);
    for (int i = 0; i < 4; ++i) sum += static_cast<uint32_t>(Arg(i).value) + static_cast<unsigned char>(Arg(i).text[0]);
    return static_cast<int32_t>(sum);
  }
};

const std::string& Folder() {
  // Removed with everything in it when the fuzzer exits.
  static const testsupport::TempFolder temp;
  static std::string dir = [] {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
    std::string folder = temp.path();
    // "a.bin": one label, code: push 1; host 3 1.
    const uint8_t sub[] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0,
                           12, 0, 1, 0, 0, 0, 0x03, 0x04, 1, 0, 0, 0};
    plat::fs::AtomicReplace(folder + "/a.bin", sub, sizeof sub);
    return folder;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = Folder();
  if (size == 0) return 0;
  {
    plat::fs::File f;  // a plain write: no flush to the disc for every input
    if (!f.Open(dir + "/In.bin", plat::fs::File::ForWrite) || f.Write(data, size) != size) return 0;
  }
  PacArchive pac;
  pac.AddFile(dir + "/a.bin");
  pac.AddFile(dir + "/In.bin");
  static FuzzVM vm;
  if (vm.StartScript(&pac, "in.bin")) {
    vm.JumpToLabel(data[0] % 4);
    for (int i = 0; i < 20 && vm.RunLimited(2000) == 1; ++i) {
    }
  }
  plat::debugcapture::Take();
  return 0;
}

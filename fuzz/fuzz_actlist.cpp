// The editor's action-name list reader: whatever the text, the table holds
// 512 names, none longer than a line, none holding a blank.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "editor/frame/editor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  ed::ParseActionNames(std::string_view(reinterpret_cast<const char*>(data), size), names);
  if (names.size() != 512) std::abort();
  for (const std::string& n : names)
    if (n.empty() || n.size() > 255 || n.find_first_of(" \t\n") != std::string::npos) std::abort();
  return 0;
}

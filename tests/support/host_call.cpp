/*
 * Rebuilds one owned row of argument cells for each host command and passes it to AdvSysCall; the
 * row remains readable through cells() until the next call clears it.
 */
#include "tests/support/host_call.h"

#include <cstdio>

#include "adventure/script/script_vm.h"

namespace testsupport {

HostCall::HostCall() : cells_(new ScriptArgCell[kScriptArgCount]()) {}

int32_t HostCall::operator()(int32_t command, const std::vector<int32_t>& ints, const std::vector<std::string>& texts) {
  for (int i = 0; i < kScriptArgCount; ++i) cells_[i] = ScriptArgCell{};
  for (size_t i = 0; i < ints.size() && i < kScriptArgCount; ++i) {
    cells_[i].type = kCellInteger;
    cells_[i].value = ints[i];
  }
  // Texts are placed after the integers, so a non-empty text replaces an integer at the same
  // index.
  for (size_t i = 0; i < texts.size() && i < kScriptArgCount; ++i) {
    if (texts[i].empty() && i < ints.size()) continue;
    cells_[i].type = kCellString;
    cells_[i].value = -1;
    std::snprintf(cells_[i].text, sizeof cells_[i].text, "%s", texts[i].c_str());
  }
  return AdvSysCall(command, cells_.get());
}

}  // namespace testsupport

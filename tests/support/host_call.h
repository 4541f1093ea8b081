// A host command called the way the script machine calls it: a fresh row of
// argument cells each call, integers in the first cells and texts where the
// command reads them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adventure/services.h"

namespace testsupport {

class HostCall {
 public:
  HostCall();
  // Cells 0.. are the integers; then texts[i] becomes a text cell at i
  // unless it is empty and cell i holds an integer (so {"", "", "hello"}
  // after two integers puts "hello" in cell 2). Every other cell is empty.
  // Returns what the dispatcher returns.
  int32_t operator()(int32_t command, const std::vector<int32_t>& ints = {},
                     const std::vector<std::string>& texts = {});
  ScriptArgCell* cells() { return cells_.get(); }

 private:
  std::unique_ptr<ScriptArgCell[]> cells_;
};

}  // namespace testsupport

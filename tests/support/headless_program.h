// The headless world of a test that runs the program's shell: headless
// window (keeping the last frame shown) and input, the fake clock, a temporary folder as the current folder
// (so "Save\Config.dat" lands there, beside the data an adventure start-up
// needs) and as the settings store, captured debug
// output and the shell's state reset. Everything is put back when it goes.
#pragma once
#include <cstdint>

#include "tests/support/temp_folder.h"

namespace testsupport {

class HeadlessProgram {
 public:
  explicit HeadlessProgram(uint32_t clockStart = 0);
  ~HeadlessProgram();
  HeadlessProgram(const HeadlessProgram&) = delete;
  HeadlessProgram& operator=(const HeadlessProgram&) = delete;

  const TempFolder& folder() const { return folder_; }

 private:
  TempFolder folder_{true};
};

}  // namespace testsupport

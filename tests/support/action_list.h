// Writer of the editor's action-name lists ("Dat\ActList\%s.txt"): one line
// per entry, CR LF ends; an entry beginning with "/" is a comment line, an
// empty entry a blank line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

std::vector<uint8_t> MakeActionList(const std::vector<std::string>& lines);

}  // namespace fixtures

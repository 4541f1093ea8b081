/*
 * Joins the entries into one buffer, with CR LF after each, the last included; no entries give an
 * empty buffer.
 */
#include "tests/support/action_list.h"

namespace fixtures {

std::vector<uint8_t> MakeActionList(const std::vector<std::string>& lines) {
  std::vector<uint8_t> out;
  for (const std::string& l : lines) {
    out.insert(out.end(), l.begin(), l.end());
    out.push_back('\r');
    out.push_back('\n');
  }
  return out;
}

}  // namespace fixtures

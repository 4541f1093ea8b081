/*
 * Builds the script as text: the values are pushed first, then a host line whose second number
 * equals the pushes before it.
 */
#include "tests/support/arena_script.h"

namespace testsupport {

std::string ArenaStaging(const std::vector<ArenaMech>& mechs) {
  std::string s =
      "@0:\n"
      "  host 132 0           ; battle resources\n"
      "  push \"arena\"\n"
      "  push 0\n"
      "  host 152 2           ; map, area 0, the battle view\n";
  for (int n : {0, 1}) {
    s += "  push " + std::to_string(n) + "\n  push 0\n  push 0\n";
    s += "  host 164 3           ; mech number " + std::to_string(n) + " with its skill 0\n";
  }
  for (const ArenaMech& m : mechs) {
    // The push order is the argument order of host 167, so these eight fields must not be
    // rearranged.
    for (int v : {m.team, m.id, m.row, m.level, m.kind, m.x, m.y, m.z}) s += "  push " + std::to_string(v) + "\n";
    s += "  host 167 8           ; team " + std::to_string(m.team) + ", ID " + std::to_string(m.id) + "\n";
  }
  return s;
}

}  // namespace testsupport

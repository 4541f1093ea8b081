// The opening of a battle script over the director world's arena
// (director_world.h), as assembler lines: the battle resources (132), the
// stage map "arena" at area 0 with the battle view (152), mech numbers 0
// and 1 loaded with skill 0 (164), then each mech placed (167).
#pragma once
#include <string>
#include <vector>

namespace testsupport {

struct ArenaMech {
  int team, id, row, level, kind, x, y, z;
};

// The player: team 0, ID 0, row 0, player input, at (x, y).
inline ArenaMech ArenaPlayer(int x, int y) { return {0, 0, 0, 0, 0, x, y, 0}; }
// A computer-controlled rival: team 1, row 1, at (x, y).
inline ArenaMech ArenaRival(int id, int x, int y) { return {1, id, 1, 0, 2, x, y, 0}; }

// "@0:" and the staging lines; the caller's script goes on after them.
std::string ArenaStaging(const std::vector<ArenaMech>& mechs);

}  // namespace testsupport

// The demo's battle voices: for each mech kind a voice list and the short
// synthesised call-outs it names, for the situations of a fight: attacks,
// dodges and counters, hits taken, getting up, the start, a win and a
// knock-down (the rest of the list stays empty).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace demo {

struct DemoFile {
  std::string path;  // relative to the game folder, folders separated by '/'
  std::vector<uint8_t> bytes;
};

// "Dat/BatVoice/STEM.dat" for every stem, and the WAV files its lines name
// under "SE/Voice/" (the game looks names up ignoring case, so they sit in
// the folder of the sound effects). Each kind speaks at its own pitch, in the
// order of `stems`.
std::vector<DemoFile> BattleVoices(const std::vector<std::string>& stems);

}  // namespace demo

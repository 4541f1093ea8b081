// Battle voices of the demo's mech kinds: a list of 12 situations x 4 lines
// per kind, and each line a short synthesised call-out: a pulse train at the
// pilot's pitch shaped by the formants of a few vowels, one syllable after
// another, each with its own pitch glide. The lines follow from the tables
// below alone, so every build writes the same bytes.
#include "tools/demo/voices.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "tests/support/battle_files.h"
#include "tests/support/sound_files.h"

namespace demo {
namespace {

constexpr uint32_t kRate = 22050;

struct Syllable {
  char vowel;        // 'a', 'i', 'u', 'e' or 'o'
  int ms;            // length
  double from, to;   // pitch glide, times the pilot's pitch
};

struct Line {
  std::vector<Syllable> syllables;
};

// The situations with lines, by list category: the file name's tag and up
// to four lines.
struct Category {
  int category;
  const char* tag;
  std::vector<Line> lines;
};

const std::vector<Category>& Categories() {
  static const std::vector<Category> table = {
      {0, "Attack", {{{{'a', 170, 1.30, 1.60}}},
                     {{{'e', 90, 1.20, 1.40}, {'a', 160, 1.50, 1.15}}},
                     {{{'o', 110, 1.25, 1.35}, {'i', 140, 1.45, 1.70}}}}},
      {1, "Dodge", {{{{'o', 90, 1.10, 1.30}, {'a', 120, 1.35, 1.10}}}}},
      {2, "Counter", {{{{'i', 80, 1.20, 1.30}, {'e', 150, 1.40, 1.20}}}}},
      {4, "HitSmall", {{{{'u', 140, 1.10, 0.85}}}, {{{'a', 110, 1.20, 0.95}}}}},
      {5, "HitBig", {{{{'a', 320, 1.50, 0.80}}}, {{{'u', 100, 1.30, 1.20}, {'a', 260, 1.40, 0.75}}}}},
      {6, "GetUp", {{{{'e', 120, 0.95, 1.05}, {'i', 160, 1.05, 1.25}}}}},
      {7, "Start", {{{{'i', 120, 1.00, 1.10}, {'u', 100, 1.10, 1.05}, {'o', 180, 1.20, 1.40}}},
                    {{{'a', 140, 1.05, 1.20}, {'e', 200, 1.25, 1.10}}}}},
      {8, "Win", {{{{'a', 150, 1.10, 1.30}, {'i', 120, 1.35, 1.50}, {'a', 260, 1.55, 1.70}}},
                  {{{'o', 180, 1.20, 1.45}, {'e', 220, 1.50, 1.35}}}}},
      {9, "KO", {{{{'a', 480, 1.40, 0.60}}}, {{{'u', 160, 1.10, 1.00}, {'o', 420, 1.00, 0.55}}}}},
  };
  return table;
}

// The first three formants (Hz) of a vowel.
void Formants(char vowel, double f[3]) {
  static const std::map<char, std::vector<double>> table = {
      {'a', {800, 1200, 2500}}, {'i', {300, 2300, 3000}}, {'u', {350, 1300, 2400}},
      {'e', {500, 1900, 2600}}, {'o', {500, 900, 2400}}};
  const std::vector<double>& v = table.at(vowel);
  for (int k = 0; k < 3; ++k) f[k] = v[static_cast<size_t>(k)];
}

// A two-pole resonator at frequency f with bandwidth bw (Hz).
struct Resonator {
  double a0 = 0, b1 = 0, b2 = 0, y1 = 0, y2 = 0;
  void Tune(double f, double bw) {
    const double r = std::exp(-M_PI * bw / kRate);
    const double w = 2 * M_PI * f / kRate;
    b1 = 2 * r * std::cos(w);
    b2 = -r * r;
    a0 = (1 - r * r) * std::sin(w);
  }
  double Step(double x) {
    const double y = a0 * x + b1 * y1 + b2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The line's samples at the pilot's pitch (Hz), normalised to a fixed peak,
// as 16-bit little-endian PCM.
std::vector<uint8_t> Speak(const Line& line, double pitch, uint32_t seed) {
  std::vector<double> out;
  Resonator formant[3];
  const double weight[3] = {1.0, 0.55, 0.25};
  const double bandwidth[3] = {90, 110, 160};
  double phase = 0;
  uint32_t noise = seed * 2654435761u + 1;
  for (const Syllable& s : line.syllables) {
    double f[3];
    Formants(s.vowel, f);
    for (int k = 0; k < 3; ++k) formant[k].Tune(f[k], bandwidth[k]);
    const uint32_t n = kRate * static_cast<uint32_t>(s.ms) / 1000;
    const uint32_t attack = kRate * 15 / 1000, release = kRate * 45 / 1000;
    for (uint32_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / n;
      phase += pitch * (s.from + (s.to - s.from) * t) / kRate;
      phase -= std::floor(phase);
      noise = noise * 1664525u + 1013904223u;
      const double breath = (static_cast<double>(noise >> 8) / (1u << 24) - 0.5) * 0.15;
      const double source = 1 - 2 * phase + breath;  // a falling saw: bright, like a voiced pulse
      double v = 0;
      for (int k = 0; k < 3; ++k) v += weight[k] * formant[k].Step(source);
      const double env = std::min({1.0, static_cast<double>(i) / attack, static_cast<double>(n - i) / release});
      out.push_back(v * env);
    }
    // A short breath between syllables.
    out.insert(out.end(), kRate * 25 / 1000, 0.0);
  }
  double peak = 1e-9;
  for (double v : out) peak = std::max(peak, std::fabs(v));
  std::vector<uint8_t> pcm;
  pcm.reserve(out.size() * 2);
  for (double v : out) {
    const auto s = static_cast<int16_t>(std::lround(v / peak * 0.6 * 32767));
    pcm.push_back(static_cast<uint8_t>(s & 0xFF));
    pcm.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
  }
  return pcm;
}

}  // namespace

std::vector<DemoFile> BattleVoices(const std::vector<std::string>& stems) {
  std::vector<DemoFile> files;
  const testsupport::PcmSpec spec{kRate, 16, 1};
  for (size_t k = 0; k < stems.size(); ++k) {
    // The first pilot speaks higher than the second.
    const double pitch = 230.0 - 60.0 * static_cast<double>(k % 2) - 10.0 * static_cast<double>(k / 2);
    std::map<std::pair<int, int>, std::string> names;
    for (const Category& c : Categories()) {
      for (size_t l = 0; l < c.lines.size() && l < 4; ++l) {
        const std::string name = stems[k] + "_" + c.tag + std::to_string(l + 1) + ".wav";
        if (name.size() >= 32) throw std::runtime_error("voice name too long for its field: " + name);
        names[{c.category, static_cast<int>(l)}] = name;
        const auto seed = static_cast<uint32_t>(k * 64 + static_cast<size_t>(c.category) * 4 + l);
        files.push_back({"SE/Voice/" + name, testsupport::MakeWav(spec, Speak(c.lines[l], pitch, seed))});
      }
    }
    files.push_back({"Dat/BatVoice/" + stems[k] + ".dat", fixtures::MakeVoiceList(names)});
  }
  return files;
}

}  // namespace demo

// Writers of sound fixtures: PCM WAV files and ".snd" files (raw or with a
// packed body), as bytes or into a file under a folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct PcmSpec {
  uint32_t rate = 22050;
  uint16_t bits = 16;
  uint16_t channels = 1;
  uint16_t formatTag = 1;
};

// PCM bytes of `frames` frames: sample k of channel c is value(k, c) (16-bit
// values; 8-bit files store value / 256 + 128).
std::vector<uint8_t> MakePcm(const PcmSpec& spec, uint32_t frames, int (*value)(uint32_t k, int c));
// A constant 16-bit (or 8-bit) level.
std::vector<uint8_t> ConstantPcm(const PcmSpec& spec, uint32_t frames, int level);

struct WavOptions {
  uint32_t fmtSize = 16;          // 16, 18 (extra size 0) or more (zero padding)
  bool listBeforeData = false;    // a "LIST" chunk between "fmt " and "data"
  bool dataFirst = false;         // "data" before "fmt "
  int64_t dataSizeDelta = 0;      // added to the data chunk's stated size
};
std::vector<uint8_t> MakeWav(const PcmSpec& spec, const std::vector<uint8_t>& pcm, const WavOptions& opt = {});

struct SndOptions {
  bool packed = true;             // version 'D' and a packed body
  int64_t sizeDelta = 0;          // added to the header's PCM size
  int64_t rawSizeDelta = 0;       // added to the packed stream's raw size
};
std::vector<uint8_t> MakeSnd(const PcmSpec& spec, const std::vector<uint8_t>& pcm, const SndOptions& opt = {});

// A packed stream of the bytes: literals, and distance-1 matches for runs.
std::vector<uint8_t> PackRuns(const std::vector<uint8_t>& raw, int64_t rawSizeDelta = 0);

// Writes bytes to folder + "/" + rel (folders made as needed).
void WriteFileBytes(const std::string& folder, const std::string& rel, const std::vector<uint8_t>& bytes);

}  // namespace testsupport

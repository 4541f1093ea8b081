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
  bool factBeforeData = false;    // a "fact" chunk between "fmt " and "data"
};
std::vector<uint8_t> MakeWav(const PcmSpec& spec, const std::vector<uint8_t>& pcm, const WavOptions& opt = {});

// Microsoft ADPCM: blocks of a 7-byte header a channel (predictor index,
// step, second sample, first sample) and 4-bit codes, first sample of a
// block in the header's last field. The encoder keeps the decoder's state, so
// `decoded` holds exactly the samples a correct decoder gives back.
struct AdpcmEncoded {
  std::vector<uint8_t> data;     // the data chunk
  std::vector<int16_t> decoded;  // interleaved
  uint16_t blockAlign = 0;
};
// Encodes interleaved 16-bit samples of 1 or 2 channels with the standard
// coefficient pair `predictor` (0..6) in every block.
AdpcmEncoded EncodeMsAdpcm(const std::vector<int16_t>& samples, uint16_t channels, uint16_t samplesPerBlock,
                           uint8_t predictor = 0);
struct AdpcmWavOptions {
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t samplesPerBlock = 500;
  uint16_t blockAlign = 256;
  bool fact = true;
  uint16_t coefficientCount = 7;
};
// "RIFF" "WAVE", a 50-byte (for 7 coefficients) ADPCM "fmt " chunk, "fact"
// (when asked), then "data" holding the bytes.
std::vector<uint8_t> MakeAdpcmWav(const AdpcmWavOptions& opt, const std::vector<uint8_t>& data);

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

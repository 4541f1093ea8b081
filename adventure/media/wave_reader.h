// Readers of WAV files for the sound buffers: PCM as stored, or Microsoft
// ADPCM decoded to 16-bit PCM. Both read the file's bytes as held in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound.h"

class WaveReader {
 public:
  // Largest WAV file a static sound is read from: a voice line or screen
  // sound is a few megabytes; long tracks are streamed instead.
  static constexpr size_t kMaxFileSize = size_t{64} << 20;

  WaveReader() = default;
  WaveReader(const WaveReader&) = delete;
  WaveReader& operator=(const WaveReader&) = delete;
  virtual void Reserved() {}
  // Reads the headers; 1 when the file is of this reader's kind.
  virtual int Open(const uint8_t* data, size_t size);
  // The PCM of the whole data chunk into out (resized); bytes written.
  virtual size_t Read(std::vector<uint8_t>& out);
  virtual ~WaveReader();

  // The PCM format handed to the mixer.
  const plat::snd::WaveFormat& Format() const { return format_; }
  // The data chunk's size as stored (cut to the bytes the file holds).
  uint32_t DataSize() const { return dataSize_; }
  // Bytes Read writes at most.
  uint64_t OutputSize() const { return outputSize_; }

 protected:
  const uint8_t* data_ = nullptr;  // the data chunk's first byte
  plat::snd::WaveFormat format_;
  uint32_t dataSize_ = 0;
  uint64_t outputSize_ = 0;
};

// "RIFF" "WAVE", a PCM "fmt " chunk of at most 18 bytes, then "data" at once.
class PcmWaveReader : public WaveReader {
 public:
  int Open(const uint8_t* data, size_t size) override;
  size_t Read(std::vector<uint8_t>& out) override;
};

// "RIFF" "WAVE", a Microsoft ADPCM (tag 2) "fmt " chunk of one or two
// channels, an optional "fact" chunk, then "data".
class AdpcmWaveReader : public WaveReader {
 public:
  int Open(const uint8_t* data, size_t size) override;
  size_t Read(std::vector<uint8_t>& out) override;

  // Decodes a data chunk into interleaved 16-bit samples appended to out and
  // returns the frames decoded. Only 1 or 2 channels decode.
  static size_t Decode(const uint8_t* data, size_t size, uint32_t channels, uint32_t samplesPerBlock,
                       std::vector<int16_t>& out);

  plat::snd::WaveFormat fileFormat;  // the WAVEFORMATEX as stored
  uint16_t coefficientCount = 0;
  uint8_t channels = 0;
  uint16_t outputBits = 16;
  uint16_t samplesPerBlock = 0;
  uint16_t blockHeaderSize = 0;  // 7 bytes a channel
};

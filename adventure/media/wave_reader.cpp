#include "adventure/media/wave_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "adventure/adv_debug.h"
#include "platform/bytes.h"

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagAdpcm = 2;
constexpr uint32_t kPcmFmtMax = 18;

bool Id(plat::ByteReader& r, const char* id) {
  uint8_t b[4];
  r.Bytes(b, 4);
  return r.Ok() && std::memcmp(b, id, 4) == 0;
}

// "RIFF", a size (not used), "WAVE".
bool RiffWave(plat::ByteReader& r) {
  if (!Id(r, "RIFF")) return false;
  r.U32();
  return Id(r, "WAVE");
}

// The stored WAVEFORMATEX fields, as many as the chunk holds (the rest 0).
plat::snd::WaveFormat ReadFormat(plat::ByteReader r) {
  plat::snd::WaveFormat f = plat::snd::ReadWaveFormat(r);
  f.extraSize = r.U16();
  return f;
}

// False (reported) for a data chunk longer than the bytes that follow it.
bool DataHeld(const plat::ByteReader& r, uint32_t stated) {
  if (stated <= r.Remaining()) return true;
  AdvDebugReport("WAV: data chunk of %u bytes, %zu held", stated, r.Remaining());
  return false;
}

constexpr int32_t kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
constexpr int32_t kCoef1[7] = {256, 512, 0, 192, 240, 460, 392};
constexpr int32_t kCoef2[7] = {0, -256, 0, 64, 0, -208, -232};
// The step grows by at most 768 / 256 a nibble; this bound keeps nibble x
// step within 32 bits (as the reference decoders do).
constexpr int32_t kMaxDelta = INT_MAX / 768;

struct ChannelState {
  int32_t coef1 = 0, coef2 = 0;
  int32_t delta = 0;
  int32_t s1 = 0, s2 = 0;
};

int16_t DecodeNibble(ChannelState& c, uint32_t nibble) {
  const int32_t signedNibble = nibble >= 8 ? static_cast<int32_t>(nibble) - 16 : static_cast<int32_t>(nibble);
  int64_t pred = (int64_t{c.coef1} * c.s1 + int64_t{c.coef2} * c.s2) >> 8;
  pred += int64_t{signedNibble} * c.delta;
  const int32_t sample = static_cast<int32_t>(std::clamp<int64_t>(pred, -32768, 32767));
  c.s2 = c.s1;
  c.s1 = sample;
  c.delta = static_cast<int32_t>((int64_t{kAdaptation[nibble]} * c.delta) >> 8);
  c.delta = std::clamp(c.delta, 16, kMaxDelta);
  return static_cast<int16_t>(sample);
}

}  // namespace

// WaveReader -------------------------------------------------------------------

WaveReader::~WaveReader() = default;

int WaveReader::Open(const uint8_t*, size_t) { return 0; }

size_t WaveReader::Read(std::vector<uint8_t>& out) {
  out.clear();
  return 0;
}

// PcmWaveReader ----------------------------------------------------------------

int PcmWaveReader::Open(const uint8_t* data, size_t size) {
  plat::ByteReader r(data, size);
  if (!RiffWave(r) || !Id(r, "fmt ")) return 0;
  const uint32_t fmtSize = r.U32();
  if (!r.Ok() || fmtSize > kPcmFmtMax) return 0;
  plat::ByteReader fmt = r.Sub(fmtSize);
  if (fmtSize & 1) r.Skip(1);  // chunks are padded to even sizes
  if (!Id(r, "data")) return 0;
  const uint32_t stated = r.U32();
  if (!r.Ok()) return 0;
  format_ = ReadFormat(fmt);
  format_.extraSize = 0;
  if (format_.formatTag != kTagPcm || !plat::snd::IsPlayableFormat(format_) || !DataHeld(r, stated)) return 0;
  dataSize_ = stated;
  outputSize_ = dataSize_;
  data_ = r.Here();
  return 1;
}

size_t PcmWaveReader::Read(std::vector<uint8_t>& out) {
  out.clear();
  if (!data_ || dataSize_ == 0) return 0;
  try {
    out.assign(data_, data_ + dataSize_);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return out.size();
}

// AdpcmWaveReader --------------------------------------------------------------

int AdpcmWaveReader::Open(const uint8_t* data, size_t size) {
  plat::ByteReader r(data, size);
  if (!RiffWave(r) || !Id(r, "fmt ")) return 0;
  r.U32();  // the chunk's size: the fields below say how long it is
  fileFormat = ReadFormat(r.Sub(18));
  samplesPerBlock = r.U16();
  coefficientCount = r.U16();
  r.Skip(size_t{coefficientCount} * 4);  // the standard table is used
  if (!r.Ok() || fileFormat.formatTag != kTagAdpcm) return 0;
  if (fileFormat.channels != 1 && fileFormat.channels != 2) {
    AdvDebugReport("ADPCM WAV: %u channels", fileFormat.channels);
    return 0;
  }
  if (samplesPerBlock < 2) {
    AdvDebugReport("ADPCM WAV: %u samples a block", samplesPerBlock);
    return 0;
  }
  uint8_t id[4];
  r.Bytes(id, 4);
  if (r.Ok() && std::memcmp(id, "fact", 4) == 0) {
    const uint32_t factSize = r.U32();
    r.Skip(factSize + (factSize & 1));
    r.Bytes(id, 4);
  }
  if (!r.Ok() || std::memcmp(id, "data", 4) != 0) return 0;
  const uint32_t stated = r.U32();
  if (!r.Ok()) return 0;
  channels = static_cast<uint8_t>(fileFormat.channels);
  outputBits = 16;
  blockHeaderSize = static_cast<uint16_t>(7 * channels);
  format_ = plat::snd::PcmFormat(fileFormat.samplesPerSec, 16, channels);
  if (!plat::snd::IsPlayableFormat(format_)) {
    AdvDebugReport("ADPCM WAV: %u samples a second", fileFormat.samplesPerSec);
    return 0;
  }
  if (!DataHeld(r, stated)) return 0;
  dataSize_ = stated;
  outputSize_ = uint64_t{4} * dataSize_;
  data_ = r.Here();
  return 1;
}

size_t AdpcmWaveReader::Read(std::vector<uint8_t>& out) {
  out.clear();
  if (!data_) return 0;
  std::vector<int16_t> samples;
  try {
    Decode(data_, dataSize_, channels, samplesPerBlock, samples);
    out.resize(samples.size() * 2);
  } catch (const std::bad_alloc&) {
    out.clear();
    return 0;
  }
  for (size_t i = 0; i < samples.size(); ++i) plat::le::Put16(&out[2 * i], static_cast<uint16_t>(samples[i]));
  return out.size();
}

size_t AdpcmWaveReader::Decode(const uint8_t* data, size_t size, uint32_t ch, uint32_t samplesPerBlock,
                               std::vector<int16_t>& out) {
  if ((ch != 1 && ch != 2) || samplesPerBlock < 2) return 0;
  plat::ByteReader r(data, size);
  const size_t header = 7 * size_t{ch};
  // Exact output: every header gives 2 frames, every following byte 2 mono
  // samples or 1 stereo frame, up to the block's samples.
  out.reserve(out.size() + size * 4 / 2);
  size_t frames = 0;
  ChannelState st[2];
  while (r.Has(header)) {
    for (uint32_t c = 0; c < ch; ++c) {
      const uint8_t predictor = r.U8();
      if (predictor >= 7) return frames;
      st[c].coef1 = kCoef1[predictor];
      st[c].coef2 = kCoef2[predictor];
    }
    for (uint32_t c = 0; c < ch; ++c) st[c].delta = r.I16();
    for (uint32_t c = 0; c < ch; ++c) st[c].s1 = r.I16();
    for (uint32_t c = 0; c < ch; ++c) st[c].s2 = r.I16();
    for (uint32_t c = 0; c < ch; ++c) out.push_back(static_cast<int16_t>(st[c].s2));
    for (uint32_t c = 0; c < ch; ++c) out.push_back(static_cast<int16_t>(st[c].s1));
    frames += 2;
    const uint32_t step = ch == 1 ? 2 : 1;  // frames a byte gives
    for (uint32_t i = 2; i < samplesPerBlock; i += step) {
      if (!r.Has(1)) return frames;
      const uint8_t b = r.U8();
      out.push_back(DecodeNibble(st[0], b >> 4));
      out.push_back(DecodeNibble(st[ch - 1], b & 0x0F));
      frames += step;
    }
  }
  return frames;
}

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

// One nibble. Everything stays within 32 bits: the products of coefficient
// and sample are below 2^24, a nibble times the step below 2^26, and the step
// times 768 at most INT_MAX, so the arithmetic is that of 64-bit sums.
inline int16_t DecodeNibble(ChannelState& c, uint32_t nibble) {
  const int32_t signedNibble = static_cast<int32_t>(nibble) - (nibble >= 8 ? 16 : 0);
  const int32_t pred = ((c.coef1 * c.s1 + c.coef2 * c.s2) >> 8) + signedNibble * c.delta;
  const int32_t sample = std::clamp(pred, -32768, 32767);
  c.s2 = c.s1;
  c.s1 = sample;
  c.delta = std::clamp((kAdaptation[nibble] * c.delta) >> 8, 16, kMaxDelta);
  return static_cast<int16_t>(sample);
}

// The bytes after a block's header: two samples each, the high nibble first;
// in stereo the high nibble is channel 0's, the low one channel 1's.
template <uint32_t kChannels>
int16_t* DecodeBytes(const uint8_t* in, size_t n, ChannelState* st, int16_t* w) {
  ChannelState a = st[0], b = st[kChannels - 1];
  for (size_t i = 0; i < n; ++i) {
    const uint32_t v = in[i];
    if constexpr (kChannels == 2) {
      w[0] = DecodeNibble(a, v >> 4);
      w[1] = DecodeNibble(b, v & 0x0F);
    } else {
      w[0] = DecodeNibble(a, v >> 4);
      w[1] = DecodeNibble(a, v & 0x0F);
    }
    w += 2;
  }
  st[0] = a;
  st[kChannels - 1] = b;
  return w;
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
  // Every header gives 2 frames, every following byte 2 mono samples or 1
  // stereo frame, up to the block's samples: at most 2 samples a byte.
  const size_t base = out.size();
  out.resize(base + 2 * size);
  int16_t* const start = out.data() + base;
  int16_t* w = start;
  size_t frames = 0;
  ChannelState st[2];
  const uint32_t step = ch == 1 ? 2 : 1;  // frames a byte gives
  const size_t blockBytes = (samplesPerBlock - 2 + step - 1) / step;
  while (r.Has(header)) {
    bool valid = true;
    for (uint32_t c = 0; c < ch; ++c) {
      const uint8_t predictor = r.U8();
      if (predictor >= 7) {
        valid = false;
        break;
      }
      st[c].coef1 = kCoef1[predictor];
      st[c].coef2 = kCoef2[predictor];
    }
    if (!valid) break;
    for (uint32_t c = 0; c < ch; ++c) st[c].delta = r.I16();
    for (uint32_t c = 0; c < ch; ++c) st[c].s1 = r.I16();
    for (uint32_t c = 0; c < ch; ++c) st[c].s2 = r.I16();
    for (uint32_t c = 0; c < ch; ++c) *w++ = static_cast<int16_t>(st[c].s2);
    for (uint32_t c = 0; c < ch; ++c) *w++ = static_cast<int16_t>(st[c].s1);
    frames += 2;
    const size_t n = std::min(blockBytes, r.Remaining());
    const uint8_t* in = r.Here();
    r.Skip(n);
    w = ch == 2 ? DecodeBytes<2>(in, n, st, w) : DecodeBytes<1>(in, n, st, w);
    frames += n * step;
    if (n < blockBytes) break;
  }
  out.resize(base + static_cast<size_t>(w - start));
  return frames;
}

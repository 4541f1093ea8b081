/*
 * Builds sound files in memory as little-endian bytes: RIFF files with PCM or ADPCM data, and
 * files starting with "SN" whose PCM is raw or packed. MakePcm, ConstantPcm and EncodeMsAdpcm
 * produce the payload, and the other Make functions put chunks or a header around it. The delta
 * options change only the sizes a file states, not its payload, so a file can claim more or less
 * than it holds. WriteFileBytes alone touches the disk.
 */
#include "tests/support/sound_files.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace testsupport {
namespace {

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
void PutId(std::vector<uint8_t>& v, const char* id) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(id[i]));
}

// The chunks of a WAVE file wrapped as a RIFF file.
std::vector<uint8_t> RiffWave(const std::vector<uint8_t>& chunks) {
  std::vector<uint8_t> v;
  PutId(v, "RIFF");
  // The size counts the four bytes of "WAVE" and the chunks, but not the "RIFF" id or the size
  // field itself.
  Put32(v, static_cast<uint32_t>(4 + chunks.size()));
  PutId(v, "WAVE");
  v.insert(v.end(), chunks.begin(), chunks.end());
  return v;
}

void PutFormat(std::vector<uint8_t>& v, const PcmSpec& s, uint32_t size) {
  // Bytes in one frame: 2 channels of 16 bits give 4, and at a rate of 22050 that makes 88200
  // bytes a second.
  const uint16_t align = static_cast<uint16_t>(s.channels * s.bits / 8);
  Put16(v, s.formatTag);
  Put16(v, s.channels);
  Put32(v, s.rate);
  Put32(v, s.rate * align);
  Put16(v, align);
  Put16(v, s.bits);
  // The fields above always take 16 bytes. A size of 18 adds two zero bytes, and a size below 16
  // doesn't shorten them.
  for (uint32_t i = 16; i < size; ++i) v.push_back(0);
}

}  // namespace

std::vector<uint8_t> MakePcm(const PcmSpec& spec, uint32_t frames, int (*value)(uint32_t k, int c)) {
  std::vector<uint8_t> v;
  for (uint32_t k = 0; k < frames; ++k) {
    for (int c = 0; c < spec.channels; ++c) {
      const int s = value(k, c);
      if (spec.bits == 8) {
        // 8-bit samples are unsigned with silence at 128. The division truncates towards zero, so
        // 6000 becomes 23 + 128 = 151 and -6000 becomes 105.
        v.push_back(static_cast<uint8_t>(s / 256 + 128));
      } else {
        Put16(v, static_cast<uint16_t>(static_cast<int16_t>(s)));
      }
    }
  }
  return v;
}

std::vector<uint8_t> ConstantPcm(const PcmSpec& spec, uint32_t frames, int level) {
  std::vector<uint8_t> v;
  const size_t samples = static_cast<size_t>(frames) * spec.channels;
  for (size_t i = 0; i < samples; ++i) {
    if (spec.bits == 8) {
      v.push_back(static_cast<uint8_t>(level / 256 + 128));
    } else {
      Put16(v, static_cast<uint16_t>(static_cast<int16_t>(level)));
    }
  }
  return v;
}

std::vector<uint8_t> MakeWav(const PcmSpec& spec, const std::vector<uint8_t>& pcm, const WavOptions& opt) {
  std::vector<uint8_t> fmt, data, body;
  PutId(fmt, "fmt ");
  Put32(fmt, opt.fmtSize);
  PutFormat(fmt, spec, opt.fmtSize);
  // Chunks start at even offsets, so an odd one gets a padding byte that its stated size doesn't
  // count.
  if (opt.fmtSize & 1) fmt.push_back(0);
  PutId(data, "data");
  // Added in 64 bits so that a negative delta works. The padding below follows the real payload,
  // not this size.
  Put32(data, static_cast<uint32_t>(static_cast<int64_t>(pcm.size()) + opt.dataSizeDelta));
  data.insert(data.end(), pcm.begin(), pcm.end());
  if (pcm.size() & 1) data.push_back(0);
  // In this order the "fact" and "LIST" options have no effect.
  if (opt.dataFirst) {
    body = data;
    body.insert(body.end(), fmt.begin(), fmt.end());
  } else {
    body = fmt;
    if (opt.factBeforeData) {
      PutId(body, "fact");
      Put32(body, 4);
      Put32(body, 0);
    }
    if (opt.listBeforeData) {
      PutId(body, "LIST");
      // The odd size is followed by five bytes and one of padding. A reader that doesn't round up
      // to even would look for the next chunk one byte too early.
      Put32(body, 5);
      for (int i = 0; i < 6; ++i) body.push_back('x');
    }
    body.insert(body.end(), data.begin(), data.end());
  }
  return RiffWave(body);
}

namespace {

// Step factors in 256ths, indexed by the 4-bit code: 0 to 7 are positive codes and 8 to 15 stand
// for -8 to -1. Code -8 triples the step (768 / 256).
constexpr int kAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// Predictor weights, also in 256ths. Pair 0 repeats the last sample; pair 1 (512, -256) continues
// the line through the last two.
constexpr int kC1[7] = {256, 512, 0, 192, 240, 460, 392};
constexpr int kC2[7] = {0, -256, 0, 64, 0, -208, -232};

// s1 is the latest sample and s2 the one before it. EncodeMsAdpcm overwrites all five values at
// the start of each block.
struct EncState {
  int s1 = 0, s2 = 0, delta = 16, c1 = 256, c2 = 0;
};

// The code for a sample, updating the state as a decoder will.
uint8_t EncodeSample(EncState& st, int x, int16_t& out) {
  const int pred = (st.c1 * st.s1 + st.c2 * st.s2) >> 8;
  const int err = x - pred;
  // Rounds to the nearest step, with the sign handled apart so that both directions round alike.
  // With delta 64, an error of 100 gives (100 + 32) / 64 = 2 and -100 gives -2.
  int code = err >= 0 ? (err + st.delta / 2) / st.delta : -((-err + st.delta / 2) / st.delta);
  code = code < -8 ? -8 : code > 7 ? 7 : code;
  int v = pred + code * st.delta;
  v = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
  const uint8_t nibble = static_cast<uint8_t>(code & 0xF);
  // The state takes the rebuilt sample v, not the input x. A decoder knows only v, so predicting
  // from x would let the two drift apart.
  st.s2 = st.s1;
  st.s1 = v;
  // For example, delta 64 with code 2 becomes 230 * 64 / 256 = 57. The floor of 16 also keeps the
  // division above from reaching zero.
  st.delta = (kAdapt[nibble] * st.delta) >> 8;
  if (st.delta < 16) st.delta = 16;
  out = static_cast<int16_t>(v);
  return nibble;
}

}  // namespace

// Each block begins with fresh state, so it can be decoded alone. Its header is grouped by field,
// not by channel: all predictors, then all steps, second samples and first samples. There must be
// one or two channels, since st has two entries, and at least two samples a block, since the
// header holds two.
AdpcmEncoded EncodeMsAdpcm(const std::vector<int16_t>& samples, uint16_t channels, uint16_t samplesPerBlock,
                           uint8_t predictor) {
  AdpcmEncoded e;
  const size_t frames = samples.size() / channels;
  const size_t perByte = channels == 1 ? 2 : 1;  // frames a code byte holds
  // One channel with 500 samples gives 7 + 498 / 2 = 256 bytes; two channels give 14 + 498 = 512.
  e.blockAlign = static_cast<uint16_t>(7 * channels + (samplesPerBlock - 2) * channels / 2);
  // Frames past the end read as silence, so the last block is always full and decoded can be
  // longer than the input.
  auto at = [&](size_t f, int c) -> int { return f < frames ? samples[f * channels + static_cast<size_t>(c)] : 0; };
  for (size_t f0 = 0; f0 < frames; f0 += samplesPerBlock) {
    EncState st[2];
    for (int c = 0; c < channels; ++c) e.data.push_back(predictor);
    for (int c = 0; c < channels; ++c) {
      st[c].c1 = kC1[predictor];
      st[c].c2 = kC2[predictor];
      st[c].delta = 64;
      Put16(e.data, static_cast<uint16_t>(st[c].delta));
    }
    for (int c = 0; c < channels; ++c) {
      st[c].s1 = at(f0 + 1, c);
      Put16(e.data, static_cast<uint16_t>(static_cast<int16_t>(st[c].s1)));
    }
    for (int c = 0; c < channels; ++c) {
      st[c].s2 = at(f0, c);
      Put16(e.data, static_cast<uint16_t>(static_cast<int16_t>(st[c].s2)));
    }
    // s2 holds the earlier frame, so it goes first here although the block stores it last.
    for (int c = 0; c < channels; ++c) e.decoded.push_back(static_cast<int16_t>(st[c].s2));
    for (int c = 0; c < channels; ++c) e.decoded.push_back(static_cast<int16_t>(st[c].s1));
    for (size_t i = 2; i < samplesPerBlock; i += perByte) {
      int16_t a = 0, b = 0;
      uint8_t hi, lo;
      if (channels == 1) {
        hi = EncodeSample(st[0], at(f0 + i, 0), a);
        lo = EncodeSample(st[0], at(f0 + i + 1, 0), b);
      } else {
        hi = EncodeSample(st[0], at(f0 + i, 0), a);
        lo = EncodeSample(st[1], at(f0 + i, 1), b);
      }
      // The high half is the earlier sample with one channel, and channel 0 with two.
      e.data.push_back(static_cast<uint8_t>(hi << 4 | lo));
      e.decoded.push_back(a);
      e.decoded.push_back(b);
    }
  }
  return e;
}

std::vector<uint8_t> MakeAdpcmWav(const AdpcmWavOptions& opt, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> body;
  PutId(body, "fmt ");
  Put32(body, 22u + 4u * opt.coefficientCount);
  Put16(body, 2);
  Put16(body, opt.channels);
  Put32(body, opt.rate);
  // The fallback divisor lets a header that states 0 samples per block be written without dividing
  // by zero.
  Put32(body, opt.rate * opt.blockAlign / (opt.samplesPerBlock ? opt.samplesPerBlock : 1));
  Put16(body, opt.blockAlign);
  Put16(body, 4);
  // Counts the bytes after this field: two 16-bit values and 4 bytes for each pair, so 32 for
  // seven pairs.
  Put16(body, static_cast<uint16_t>(4u + 4u * opt.coefficientCount));
  Put16(body, opt.samplesPerBlock);
  Put16(body, opt.coefficientCount);
  for (int i = 0; i < opt.coefficientCount; ++i) {
    Put16(body, static_cast<uint16_t>(kC1[i % 7]));
    Put16(body, static_cast<uint16_t>(kC2[i % 7]));
  }
  if (opt.fact) {
    PutId(body, "fact");
    Put32(body, 4);
    Put32(body, 0);
  }
  PutId(body, "data");
  Put32(body, static_cast<uint32_t>(data.size()));
  body.insert(body.end(), data.begin(), data.end());
  if (data.size() & 1) body.push_back(0);
  return RiffWave(body);
}

// Each token has one flag bit, lowest bit first, and a set bit marks a match. Seven equal bytes
// become a literal and a match of 6: n is 2, the flag byte is 2 and the match token is 5.
std::vector<uint8_t> PackRuns(const std::vector<uint8_t>& raw, int64_t rawSizeDelta) {
  std::vector<uint8_t> flags, tokens;
  uint32_t n = 0;
  size_t pos = 0;
  while (pos < raw.size()) {
    // A run repeats the byte before pos, so the first byte must be a literal. Runs below 3 also
    // stay literals, as a match token takes two bytes itself.
    size_t run = 0;
    if (pos > 0) {
      while (pos + run < raw.size() && run < 32 && raw[pos + run] == raw[pos - 1]) ++run;
    }
    if (n % 8 == 0) flags.push_back(0);
    if (run >= 3) {
      flags.back() |= static_cast<uint8_t>(1u << (n % 8));
      // Runs stop at 32, so this value is 2 to 31 and fits in the low five bits.
      Put16(tokens, static_cast<uint32_t>(run - 1));  // distance 1
      pos += run;
    } else {
      tokens.push_back(raw[pos]);
      ++pos;
    }
    ++n;
  }
  std::vector<uint8_t> v;
  Put32(v, static_cast<uint32_t>(static_cast<int64_t>(raw.size()) + rawSizeDelta));
  Put32(v, n);
  v.insert(v.end(), flags.begin(), flags.end());
  Put32(v, static_cast<uint32_t>(tokens.size()));
  v.insert(v.end(), tokens.begin(), tokens.end());
  return v;
}

std::vector<uint8_t> MakeSnd(const PcmSpec& spec, const std::vector<uint8_t>& pcm, const SndOptions& opt) {
  // The header is 25 bytes: three letters, 18 of format and a 32-bit PCM size. That size is the
  // unpacked one even when the body is packed.
  std::vector<uint8_t> v = {'S', 'N', static_cast<uint8_t>(opt.packed ? 'D' : 'R')};
  PutFormat(v, spec, 18);
  Put32(v, static_cast<uint32_t>(static_cast<int64_t>(pcm.size()) + opt.sizeDelta));
  if (opt.packed) {
    const std::vector<uint8_t> body = PackRuns(pcm, opt.rawSizeDelta);
    v.insert(v.end(), body.begin(), body.end());
  } else {
    v.insert(v.end(), pcm.begin(), pcm.end());
  }
  return v;
}

void WriteFileBytes(const std::string& folder, const std::string& rel, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path p = std::filesystem::path(folder) / rel;
  std::filesystem::create_directories(p.parent_path());
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + p.string());
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace testsupport

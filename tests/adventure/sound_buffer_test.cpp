// Sound buffers from WAV members (PCM layouts, Microsoft ADPCM), their play
// operations, and the sound cache's references and volume.
#include "adventure/media/sound_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adventure/files/file_stream.h"
#include "adventure/files/pac_archive.h"
#include "adventure/media/sound_cache.h"
#include "adventure/media/wave_reader.h"
#include "engine/sound/sound.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/sound.h"
#include "tests/adventure/sound_env.h"
#include "tests/support/pac_writer.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_folder.h"

namespace snd = plat::snd;
using testsupport::PcmSpec;

namespace {

// Channel 0 runs from -1000 to 999 and channel 1 lies 3 above it, so swapped channels would show.
// Frame 1 gives -963 and -960.
int Ramp(uint32_t k, int c) { return static_cast<int>(k * 37 % 2000) - 1000 + c * 3; }

// A smooth tone, so that ADPCM follows it closely.
std::vector<int16_t> Tone(size_t frames, int channels) {
  // Each channel is a sawtooth from -8000 to 7750, stored interleaved. Channel 0 climbs 750 a
  // frame and channel 1 climbs 1000, so a decoder that mixed up their states would give other
  // samples.
  std::vector<int16_t> v;
  for (size_t k = 0; k < frames; ++k)
    for (int c = 0; c < channels; ++c)
      v.push_back(static_cast<int16_t>(8000 * ((static_cast<int>(k * (3 + c)) % 64) - 32) / 32));
  return v;
}

class SoundTest : public SoundEnv {
 protected:
  SoundTest() : SoundEnv(1000) {}
  // The cache and the archive are emptied here and not left to their destructors: those run after
  // TearDown, when SoundEnv has already closed the device the sounds were made on.
  void TearDown() override {
    cache_.Clear();
    pac_.Clear();
    SoundEnv::TearDown();
  }
  // A failed ASSERT here leaves only this helper; the test goes on and then fails at its first
  // load.
  void Build(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members) {
    testsupport::PacWriter w;
    for (const auto& [name, bytes] : members) w.Add(name, bytes);
    ASSERT_TRUE(w.WriteTo("snd.pac"));
    ASSERT_TRUE(pac_.AddPac("snd.pac"));
  }
  // Copies out the whole buffer, so a comparison checks its length as well as its bytes. The
  // unlock reports 0 bytes because nothing was written. EXPECT is used since ASSERT cannot stand
  // in a function that returns a value.
  static std::vector<uint8_t> Contents(snd::Buffer* b) {
    void* p = nullptr;
    uint32_t n = 0;
    EXPECT_TRUE(snd::Lock(b, 0, 0, &p, &n, nullptr, nullptr, snd::kLockEntireBuffer));
    std::vector<uint8_t> v(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + n);
    snd::Unlock(b, p, 0, nullptr, 0);
    return v;
  }
  // Takes the samples in the host's byte order, which must be little-endian to match the 16-bit
  // samples of a WAV.
  static std::vector<uint8_t> Bytes16(const std::vector<int16_t>& s) {
    std::vector<uint8_t> v(s.size() * 2);
    std::memcpy(v.data(), s.data(), v.size());
    return v;
  }

  // Declared first, so it is destroyed last, after the cache and the archive.
  testsupport::TempFolder dir_{true};
  PacArchive pac_;
  SoundCache cache_;
};

TEST_F(SoundTest, PcmLayoutsLoadAsStored) {
  struct Case {
    PcmSpec spec;
    uint32_t fmtSize;
  };
  // A spec is rate, bits, channels and format tag. Both fmt sizes in use for PCM are covered: 16
  // bytes, and 18 with the trailing extra-size field.
  const Case cases[] = {{{22050, 16, 1, 1}, 16}, {{44100, 16, 2, 1}, 18}, {{11025, 8, 1, 1}, 16}, {{8000, 8, 2, 1}, 18}};
  std::vector<std::pair<std::string, std::vector<uint8_t>>> members;
  std::vector<std::vector<uint8_t>> pcm;
  for (size_t i = 0; i < std::size(cases); ++i) {
    pcm.push_back(testsupport::MakePcm(cases[i].spec, 300, Ramp));
    testsupport::WavOptions o;
    o.fmtSize = cases[i].fmtSize;
    members.emplace_back("p" + std::to_string(i) + ".wav", testsupport::MakeWav(cases[i].spec, pcm[i], o));
  }
  Build(members);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // A new object for each case, so a buffer left by the previous one cannot pass for this load.
    SoundBuffer s;
    ASSERT_EQ(s.LoadMember(&pac_, members[i].first.c_str()), 1) << i;
    snd::WaveFormat f;
    ASSERT_TRUE(snd::GetFormat(s.buffer, &f));
    EXPECT_EQ(f.samplesPerSec, cases[i].spec.rate);
    EXPECT_EQ(f.channels, cases[i].spec.channels);
    EXPECT_EQ(f.bitsPerSample, cases[i].spec.bits);
    // The samples must arrive unconverted: 300 frames of 16-bit stereo stay 1200 bytes, and of
    // 8-bit mono 300 bytes.
    EXPECT_EQ(Contents(s.buffer), pcm[i]) << i;
  }
}

TEST_F(SoundTest, ChunkLayoutsThatAreRefused) {
  const PcmSpec mono{22050, 16, 1, 1};
  const std::vector<uint8_t> pcm = testsupport::ConstantPcm(mono, 100, 500);
  // The plain form of this WAV loads in other tests here, so each PCM case below is refused for
  // the one thing it changes.
  auto wav = [&](testsupport::WavOptions o) { return testsupport::MakeWav(mono, pcm, o); };
  testsupport::WavOptions list, fact, ext, first;
  list.listBeforeData = true;
  fact.factBeforeData = true;
  ext.fmtSize = 40;
  first.dataFirst = true;
  std::vector<uint8_t> notRiff = wav({});
  // A WAV starts with "RIFF" at byte 0, a size at byte 4 and "WAVE" at byte 8, so these two edits
  // each spoil one of the tags.
  notRiff[0] = 'X';
  std::vector<uint8_t> notWave = wav({});
  notWave[8] = 'X';
  std::vector<uint8_t> ulaw = testsupport::MakeWav(PcmSpec{22050, 16, 1, 7}, pcm);
  std::vector<uint8_t> rate = testsupport::MakeWav(PcmSpec{50, 16, 1, 1}, pcm);
  std::vector<uint8_t> bits = testsupport::MakeWav(PcmSpec{22050, 12, 1, 1}, pcm);
  auto adpcm = [](uint16_t channels, uint16_t spb) {
    testsupport::AdpcmWavOptions o;
    o.channels = channels;
    o.samplesPerBlock = spb;
    return testsupport::MakeAdpcmWav(o, std::vector<uint8_t>(256, 0x11));
  };
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"LIST between fmt and data", wav(list)},
      {"fact between fmt and data (PCM)", wav(fact)},
      {"extensible 40-byte fmt", wav(ext)},
      {"data before fmt", wav(first)},
      {"not RIFF", notRiff},
      {"not WAVE", notWave},
      {"another format tag", ulaw},
      {"rate below the mixer's", rate},
      {"12 bits a sample", bits},
      {"ADPCM of 0 channels", adpcm(0, 500)},
      {"ADPCM of 3 channels", adpcm(3, 500)},
      {"ADPCM of 1 sample a block", adpcm(1, 1)},
      {"empty", {}},
  };
  std::vector<std::pair<std::string, std::vector<uint8_t>>> members;
  for (size_t i = 0; i < std::size(cases); ++i) members.emplace_back("r" + std::to_string(i) + ".wav", cases[i].second);
  Build(members);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SoundBuffer s;
    // A refusal must both return 0 and leave no buffer behind; callers may test either.
    EXPECT_EQ(s.LoadMember(&pac_, members[i].first.c_str()), 0) << cases[i].first;
    EXPECT_EQ(s.buffer, nullptr);
  }
  SoundBuffer s;
  EXPECT_EQ(s.LoadMember(&pac_, "missing.wav"), 0);
}

TEST_F(SoundTest, AdpcmDecodesAsTheEncoderReconstructs) {
  struct Case {
    uint16_t channels, samplesPerBlock;
    uint8_t predictor;
    size_t frames;
  };
  // One 256-byte mono block of 500 samples (2 from the header, 498 from 249
  // bytes); stereo blocks; a last block cut short.
  const Case cases[] = {{1, 500, 0, 500}, {1, 500, 1, 1000}, {2, 500, 4, 1000}, {2, 244, 5, 700}, {1, 64, 6, 100}};
  for (const Case& c : cases) {
    const std::vector<int16_t> tone = Tone(c.frames, c.channels);
    testsupport::AdpcmEncoded e = testsupport::EncodeMsAdpcm(tone, c.channels, c.samplesPerBlock, c.predictor);
    std::vector<int16_t> out;
    const size_t frames = AdpcmWaveReader::Decode(e.data.data(), e.data.size(), c.channels, c.samplesPerBlock, out);
    // ADPCM loses detail, so the output is compared with what the encoder says a decoder must
    // rebuild, not with the tone itself.
    EXPECT_EQ(out, e.decoded) << c.channels << " channels, " << c.samplesPerBlock << " a block";
    // The return value counts frames, while the vector holds one entry for each channel of a
    // frame.
    EXPECT_EQ(frames * c.channels, out.size());
    if (c.channels == 1 && c.frames == 500) {
      EXPECT_EQ(e.data.size(), 256u);
      EXPECT_EQ(frames, 500u);
    }
  }
  // Through a sound buffer.
  const std::vector<int16_t> tone = Tone(1000, 1);
  testsupport::AdpcmEncoded e = testsupport::EncodeMsAdpcm(tone, 1, 500);
  testsupport::AdpcmWavOptions o;
  testsupport::AdpcmWavOptions noFact;
  // The fact chunk is optional: both files must give the same sound.
  noFact.fact = false;
  Build({{"a.wav", testsupport::MakeAdpcmWav(o, e.data)}, {"b.wav", testsupport::MakeAdpcmWav(noFact, e.data)}});
  for (const char* name : {"a.wav", "b.wav"}) {
    SoundBuffer s;
    ASSERT_EQ(s.LoadMember(&pac_, name), 1) << name;
    snd::WaveFormat f;
    ASSERT_TRUE(snd::GetFormat(s.buffer, &f));
    // The buffer holds decoded samples, so its format is 16-bit PCM and not the 4 bits of the
    // ADPCM header.
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.samplesPerSec, 22050u);
    EXPECT_EQ(Contents(s.buffer), Bytes16(e.decoded)) << name;
  }
}

TEST_F(SoundTest, AdpcmStreamsThatEndOrOverflowEarly) {
  // A predictor index of 7 or more ends the decoding at that block.
  testsupport::AdpcmEncoded e = testsupport::EncodeMsAdpcm(Tone(1000, 1), 1, 500);
  std::vector<uint8_t> data = e.data;
  // Blocks are 256 bytes, so this is the first byte of the second block, its predictor index. Only
  // the 500 samples of the first block remain.
  data[256] = 7;
  std::vector<int16_t> out;
  EXPECT_EQ(AdpcmWaveReader::Decode(data.data(), data.size(), 1, 500, out), 500u);
  // The largest step with the largest codes over and over: the step stays
  // bounded and every sample saturates.
  std::vector<uint8_t> loud = {0, 0xFF, 0x7F, 0, 0, 0, 0};
  loud.resize(7 + 4000, 0x77);
  out.clear();
  // A code of 7 multiplies the step by about 2.4, so an unbounded step would leave 32 bits after
  // about 13 codes.
  EXPECT_EQ(AdpcmWaveReader::Decode(loud.data(), loud.size(), 1, 8002, out), 8002u);
  EXPECT_EQ(out.back(), 32767);
  // Channel counts the state has no room for decode nothing.
  out.clear();
  EXPECT_EQ(AdpcmWaveReader::Decode(loud.data(), loud.size(), 0, 500, out), 0u);
  EXPECT_EQ(AdpcmWaveReader::Decode(loud.data(), loud.size(), 3, 500, out), 0u);
  EXPECT_TRUE(out.empty());
  // A data chunk that claims more than the file holds (4 x its size wraps in
  // 32 bits) is refused, PCM or ADPCM.
  std::vector<uint8_t> wav = testsupport::MakeAdpcmWav({}, e.data);
  // The data is last in the file, so the 4 bytes before it are its chunk size. Four times
  // 0x40000010 wraps to 0x40, which a 32-bit check would let through.
  testsupport::PutU32(wav, wav.size() - e.data.size() - 4, 0x40000010u);
  const PcmSpec mono{22050, 16, 1, 1};
  testsupport::WavOptions longer;
  // The header claims 22 bytes where 10 mono frames give 20.
  longer.dataSizeDelta = 2;
  Build({{"cut.wav", wav}, {"long.wav", testsupport::MakeWav(mono, testsupport::ConstantPcm(mono, 10, 7), longer)},
         {"whole.wav", testsupport::MakeAdpcmWav({}, e.data)}});
  SoundBuffer s;
  EXPECT_EQ(s.LoadMember(&pac_, "cut.wav"), 0);
  EXPECT_EQ(s.LoadMember(&pac_, "long.wav"), 0);
  // The same ADPCM with its true size loads, into the object that has just failed twice, so a
  // refusal must leave it usable.
  ASSERT_EQ(s.LoadMember(&pac_, "whole.wav"), 1);
  EXPECT_EQ(Contents(s.buffer), Bytes16(e.decoded));
}

TEST_F(SoundTest, PlayStopAndResume) {
  const PcmSpec mono{44100, 16, 1, 1};
  // 4410 frames at 44100 Hz last 100 ms, the length all the clock steps below are measured
  // against.
  Build({{"s.wav", testsupport::MakeWav(mono, testsupport::ConstantPcm(mono, 4410, 1000))}});
  SoundBuffer s;
  ASSERT_EQ(s.LoadMember(&pac_, "s.wav"), 1);
  s.PlayLoop();
  EXPECT_EQ(s.loop, 1u);
  // 150 ms is 6615 frames, one full round and 2205 more, so the position is byte 4410.
  plat::fakeclock::Advance(150);
  s.Stop();
  EXPECT_EQ(snd::GetStatus(s.buffer), 0u);
  uint32_t pos = 0;
  snd::GetPosition(s.buffer, &pos, nullptr);
  EXPECT_EQ(pos, 2u * (6615 % 4410)) << "a looped sound stops where it was";
  s.Resume();
  // Resume takes looping from the flag PlayLoop set, which Stop leaves alone.
  EXPECT_EQ(snd::GetStatus(s.buffer), snd::kStatusPlaying | snd::kStatusLooping);
  // Starts again from the beginning: 50 ms are played before the pause and 50 remain, so 60 more
  // run past the end.
  s.PlayOnce();
  EXPECT_EQ(s.loop, 0u);
  plat::fakeclock::Advance(50);
  s.Pause();
  s.Resume();
  EXPECT_EQ(snd::GetStatus(s.buffer), snd::kStatusPlaying) << "the rest plays once";
  plat::fakeclock::Advance(60);
  EXPECT_EQ(snd::GetStatus(s.buffer), 0u);
  s.Release();
  EXPECT_EQ(s.buffer, nullptr);
  s.PlayOnce();  // nothing to play: only the flag
  s.Resume();
  s.Stop();
}

TEST_F(SoundTest, CacheSharesSoundsAtItsVolume) {
  const PcmSpec mono{22050, 16, 1, 1};
  const std::vector<uint8_t> w = testsupport::MakeWav(mono, testsupport::ConstantPcm(mono, 100, 7));
  Build({{"Voice.wav", w}, {"Other.wav", w}});
  cache_.Init();
  // Set while the cache is still empty, so the first sound can only get it on being loaded.
  cache_.SetVolume(-1200);
  SoundBuffer* a = cache_.Acquire(&pac_, "Voice.wav");
  ASSERT_NE(a, nullptr);
  int32_t v = 0;
  ASSERT_TRUE(snd::GetVolume(a->buffer, &v));
  EXPECT_EQ(v, -1200) << "a new sound gets the cache's volume";
  // Names match without regard to case. The second request returns the same object and adds a
  // reference instead of loading again.
  EXPECT_EQ(cache_.Acquire(&pac_, "VOICE.WAV"), a);
  EXPECT_EQ(cache_.References(a), 2);
  SoundBuffer* b = cache_.Acquire(&pac_, "Other.wav");
  ASSERT_NE(b, nullptr);
  cache_.SetVolume(-300);
  ASSERT_TRUE(snd::GetVolume(a->buffer, &v));
  EXPECT_EQ(v, -300);
  ASSERT_TRUE(snd::GetVolume(b->buffer, &v));
  EXPECT_EQ(v, -300);
  EXPECT_EQ(cache_.Acquire(&pac_, "none.wav"), nullptr);
  // Counts sounds, not references: three successful requests made two entries, and the failed one
  // added none.
  EXPECT_EQ(cache_.Count(), 2u);
  // Two requests need two releases; the sound leaves the cache with the second.
  cache_.Release(a);
  EXPECT_EQ(cache_.Count(), 2u);
  cache_.Release(a);
  EXPECT_EQ(cache_.Count(), 1u);
  SoundBuffer stranger;
  // A sound the cache did not hand out changes nothing.
  cache_.Release(&stranger);
  EXPECT_EQ(cache_.Count(), 1u);
}

TEST_F(SoundTest, NothingLoadsWithoutADevice) {
  const PcmSpec mono{22050, 16, 1, 1};
  Build({{"s.wav", testsupport::MakeWav(mono, testsupport::ConstantPcm(mono, 100, 7))}});
  SYS_SetSoundDevice(nullptr);
  SoundBuffer s;
  EXPECT_EQ(s.LoadMember(&pac_, "s.wav"), 0);
  EXPECT_EQ(cache_.Acquire(&pac_, "s.wav"), nullptr);
  // The same object loads once the device is back. SoundEnv still closes dev_ itself, whichever
  // device the system plays on.
  SYS_SetSoundDevice(dev_);
  EXPECT_EQ(s.LoadMember(&pac_, "s.wav"), 1);
  // The length is given because the bytes contain zeros: 12 of RIFF header, 24 of fmt chunk, 8 of
  // data header and 20 of samples make 64.
  dir_.WriteHostFile("loose.wav", std::string(reinterpret_cast<const char*>(
      testsupport::MakeWav(mono, testsupport::ConstantPcm(mono, 10, 7)).data()), 64));
  EXPECT_EQ(s.LoadFile("loose.wav"), 1) << "a loose file";
  EXPECT_EQ(s.LoadFile("absent.wav"), 0);
  // The buffer of loose.wav was still held before this load, so a failure also drops the earlier
  // sound.
  EXPECT_EQ(s.buffer, nullptr) << "a failed load leaves no buffer";
}

}  // namespace

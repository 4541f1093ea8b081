/*
 * Tests the two sound file readers on images built in memory, then loading and playback on a
 * headless device. The reader tests need no device: they pass a table of good and damaged files to
 * one shared check. The device tests write files to a temporary folder, open the device with
 * SND_Init and advance a fake clock to decide how much sound has played. Where output matters,
 * capture is switched on before the play and the samples are pumped out afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/shell/shell.h"
#include "engine/sound/sound.h"
#include "engine/shell/utility.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_folder.h"

namespace snd = plat::snd;
using testsupport::PcmSpec;

namespace {

// Gives samples from -10000 to 9999 that differ between neighbours and between channels: frame 0
// is -10000 on channel 0 and -9000 on channel 1, so swapped channels or shifted data show up. The
// cast comes before the subtraction, which would otherwise wrap in unsigned arithmetic.
int Ramp(uint32_t k, int c) { return static_cast<int>((k * 37 + c * 1000) % 20000) - 10000; }

struct ReaderCase {
  const char* what;
  std::vector<uint8_t> file;
  bool ok;
};

void ExpectParses(const std::vector<ReaderCase>& cases,
                  int (*parse)(const uint8_t*, size_t, std::vector<uint8_t>&, snd::WaveFormat&),
                  const PcmSpec& spec, const std::vector<uint8_t>& pcm) {
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts with stale bytes: a failed parse must empty the vector, and a good one must replace
    // its content, not append to it.
    std::vector<uint8_t> out = {1, 2, 3};
    snd::WaveFormat f;
    ASSERT_EQ(parse(c.file.data(), c.file.size(), out, f), c.ok ? 1 : 0);
    if (!c.ok) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    EXPECT_EQ(f.channels, spec.channels);
    EXPECT_EQ(f.samplesPerSec, spec.rate);
    EXPECT_EQ(f.bitsPerSample, spec.bits);
    // Bytes per frame over all channels, for example 2 x 16 / 8 = 4.
    EXPECT_EQ(f.blockAlign, spec.channels * spec.bits / 8);
    EXPECT_EQ(out, pcm);
  }
}

TEST(SoundFiles, WavReader) {
  using testsupport::MakeWav;
  using testsupport::WavOptions;
  const PcmSpec spec{22050, 16, 2};
  const std::vector<uint8_t> pcm = testsupport::MakePcm(spec, 301, Ramp);
  PcmSpec adpcm = spec;
  adpcm.formatTag = 2;
  PcmSpec twelve = spec;
  twelve.bits = 12;
  std::vector<uint8_t> notRiff = MakeWav(spec, pcm);
  notRiff[0] = 'X';
  std::vector<uint8_t> notWave = MakeWav(spec, pcm);
  notWave[8] = 'X';
  const std::vector<uint8_t> good = MakeWav(spec, pcm);
  // A fmt chunk may be longer than 16 bytes, and an odd length is followed by a pad byte the
  // reader must skip. Chunk order is free, and unknown chunks are passed over. In the fmt cut, the
  // 12-byte RIFF header and 8-byte chunk header put the fmt body at 20 to 36, so a file ending at
  // 30 breaks off inside it.
  const std::vector<ReaderCase> cases = {
      {"plain", good, true},
      {"fmt of 18 bytes", MakeWav(spec, pcm, WavOptions{18}), true},
      {"odd fmt of 19 bytes, padded", MakeWav(spec, pcm, WavOptions{19}), true},
      {"LIST before data", MakeWav(spec, pcm, WavOptions{16, true}), true},
      {"data before fmt", MakeWav(spec, pcm, WavOptions{16, false, true}), true},
      {"fmt of 14 bytes", MakeWav(spec, pcm, WavOptions{14}), false},
      {"not PCM", MakeWav(adpcm, pcm), false},
      {"12-bit", MakeWav(twelve, pcm), false},
      {"data longer than the file", MakeWav(spec, pcm, WavOptions{16, false, false, 1}), false},
      {"empty data", MakeWav(spec, {}), false},
      {"not RIFF", notRiff, false},
      {"not WAVE", notWave, false},
      {"cut in the data", std::vector<uint8_t>(good.begin(), good.end() - 10), false},
      {"cut in the fmt", std::vector<uint8_t>(good.begin(), good.begin() + 30), false},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12), false},
  };
  ExpectParses(cases, SND_ParseWav, spec, pcm);
}

TEST(SoundFiles, SndReader) {
  using testsupport::MakeSnd;
  using testsupport::SndOptions;
  const PcmSpec spec{11025, 8, 1};
  // Runs of equal bytes, so that the packed body has matches.
  std::vector<uint8_t> pcm;
  // Makes 40 runs of 3 to 42 bytes, 900 in all.
  for (int i = 0; i < 40; ++i) pcm.insert(pcm.end(), 3 + i % 50, static_cast<uint8_t>(100 + i));
  std::vector<uint8_t> badMagic = MakeSnd(spec, pcm);
  badMagic[1] = 'M';
  const std::vector<uint8_t> raw = MakeSnd(spec, pcm, SndOptions{false});
  const std::vector<uint8_t> packed = MakeSnd(spec, pcm);
  PcmSpec adpcm = spec;
  adpcm.formatTag = 2;
  // The body starts at byte 25, so a 25-byte file has a whole header and no samples, while 24
  // bytes cut the header itself. The huge size must be refused from the bytes actually present.
  const std::vector<ReaderCase> cases = {
      {"packed", packed, true},
      {"raw", raw, true},
      // The stream unpacks to more than the header's size: refused, nothing
      // is written past the block.
      {"stream larger than the header says", MakeSnd(spec, pcm, SndOptions{true, -10}), false},
      {"packed body cut", std::vector<uint8_t>(packed.begin(), packed.end() - 3), false},
      {"raw body cut", std::vector<uint8_t>(raw.begin(), raw.end() - 1), false},
      {"huge size", MakeSnd(spec, pcm, SndOptions{false, 0x7FFFFFF0}), false},
      {"bad magic", badMagic, false},
      {"not PCM", MakeSnd(adpcm, pcm), false},
      {"header only", std::vector<uint8_t>(raw.begin(), raw.begin() + 25), false},
      {"short header", std::vector<uint8_t>(raw.begin(), raw.begin() + 24), false},
  };
  ExpectParses(cases, SND_ParseSnd, spec, pcm);

  // A header larger than the stream: the block has the header's size, the
  // rest silence, which is 0x80 in 8-bit samples and 0 in 16-bit ones.
  for (const uint16_t bits : {8, 16}) {
    SCOPED_TRACE(bits);
    const PcmSpec s{11025, bits, 1};
    std::vector<uint8_t> out;
    snd::WaveFormat f;
    // The header claims 8 bytes more than the stream yields, so the result is 900 + 8 = 908 bytes.
    // The same 900 bytes serve as 8-bit and as 16-bit samples; only the tail differs.
    const std::vector<uint8_t> longer = MakeSnd(s, pcm, SndOptions{true, 8});
    ASSERT_EQ(SND_ParseSnd(longer.data(), longer.size(), out, f), 1);
    ASSERT_EQ(out.size(), pcm.size() + 8);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), out.begin()));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<std::ptrdiff_t>(pcm.size()), out.end()),
              std::vector<uint8_t>(8, bits == 8 ? 0x80 : 0));
  }
}

// The device is not opened here, so a test can check calls before SND_Init or make the opening
// fail. Teardown shuts down regardless, so SND_Shutdown must also bear a device that never opened
// or is already closed.
class SoundDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::fakeclock::Enable(true);
    plat::fakeclock::Set(1000);
    SYS_InitDataPath();
  }
  void TearDown() override {
    SND_Shutdown();
    plat::fakeclock::Enable(false);
  }
  testsupport::TempFolder folder{true};
};

TEST_F(SoundDevice, LoadsByExtensionIntoBuffers) {
  const PcmSpec spec{44100, 16, 1};
  const std::vector<uint8_t> pcm = testsupport::MakePcm(spec, 100, Ramp);
  testsupport::WriteFileBytes(folder.path(), "Se/a.wav", testsupport::MakeWav(spec, pcm));
  testsupport::WriteFileBytes(folder.path(), "Se/b.SND", testsupport::MakeSnd(spec, pcm));
  testsupport::WriteFileBytes(folder.path(), "Se/c.wav", testsupport::MakeSnd(spec, pcm));  // wrong kind

  EXPECT_EQ(SND_Load("SE\\a.wav"), nullptr);  // no device yet
  ASSERT_EQ(SND_Init(nullptr), 1);
  EXPECT_EQ(SYS_GetSoundDevice(), SND_GetDevice());
  // The names differ from the files on disk in letter case and slash direction, and the lookup
  // must still find them.
  for (const char* name : {"SE\\a.wav", "se\\B.snd"}) {
    SCOPED_TRACE(name);
    SoundHandle b = SND_Load(name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(snd::BufferBytes(b), pcm.size());
    void *p1, *p2;
    uint32_t n1, n2;
    // With the entire-buffer flag the offset and size of 0 are ignored and the lock covers the
    // whole buffer.
    ASSERT_TRUE(snd::Lock(b, 0, 0, &p1, &n1, &p2, &n2, snd::kLockEntireBuffer));
    EXPECT_EQ(std::memcmp(p1, pcm.data(), pcm.size()), 0);
    snd::Unlock(b, p1, 0, nullptr, 0);
    EXPECT_EQ(SND_IsPlaying(b), 0);
    SND_SetPos(b, 0);
    EXPECT_EQ(SND_Play(b, 0), 1);
    EXPECT_EQ(SND_GetStatus(b), snd::kStatusPlaying);
    plat::fakeclock::Advance(3);  // 132 frames: past its end
    EXPECT_EQ(SND_IsPlaying(b), 0);
    SND_Release(b);
  }
  // The extension selects the reader, so SND content under a .wav name fails instead of being
  // recognised.
  EXPECT_EQ(SND_Load("SE\\c.wav"), nullptr);
  EXPECT_EQ(SND_Load("SE\\missing.wav"), nullptr);
  EXPECT_EQ(SND_Load(nullptr), nullptr);

  SND_Shutdown();
  EXPECT_EQ(SYS_GetSoundDevice(), nullptr);
  EXPECT_EQ(SND_Load("SE\\a.wav"), nullptr);
}

// After a failed opening the game must run silently, so the wrappers accept null handles: queries
// and plays return 0, and the rest do nothing.
TEST_F(SoundDevice, NoDeviceMeansNoSound) {
  snd::headless::FailNextOpen();
  EXPECT_EQ(SND_Init(nullptr), 0);
  EXPECT_EQ(SND_GetDevice(), nullptr);
  EXPECT_EQ(SYS_GetSoundDevice(), nullptr);
  EXPECT_EQ(SND_CreateBuffer(nullptr, 100, kSoundLoadFlags, snd::PcmFormat(22050, 8, 1)), nullptr);
  EXPECT_EQ(SND_Play(nullptr, 1), 0);
  SND_Stop(nullptr);
  SND_SetVolume(nullptr, -100);
  SND_SetPan(nullptr, 100);
  SND_SetPos(nullptr, 0);
  EXPECT_EQ(SND_GetStatus(nullptr), 0u);
  SND_Release(nullptr);
}

TEST_F(SoundDevice, PlayFileOnceKeepsOneBuffer) {
  const PcmSpec spec{44100, 16, 1};
  testsupport::WriteFileBytes(folder.path(), "Se/Ganbare.wav",
                              testsupport::MakeWav(spec, testsupport::ConstantPcm(spec, 441, 1000)));
  ASSERT_EQ(SND_Init(nullptr), 1);
  // Capture runs from before the first play, so frame numbers count from its start. The second
  // play begins 5 ms later, at frame 220, and the full 25 ms give 1102 frames.
  snd::headless::Capture(true);
  EXPECT_EQ(SND_PlayFileOnce("Se\\Ganbare.wav"), 1);
  plat::fakeclock::Advance(5);
  EXPECT_EQ(SND_PlayFileOnce("Se\\Ganbare.wav"), 1);  // the first is released, the second starts
  plat::fakeclock::Advance(20);
  snd::headless::Pump();
  const auto& out = snd::headless::Captured();
  ASSERT_EQ(out.size(), 2u * 1102);
  EXPECT_EQ(out[2 * 200], 1000);
  // Frame 620 lies past the first sound's 441 frames, so this sample comes from the second play.
  EXPECT_EQ(out[2 * 220 + 2 * 400], 1000);  // one sound at a time, never two summed
  // Frame 662 is one beyond 220 + 441, which leaves room for the half frame lost in rounding 5 ms.
  EXPECT_EQ(out[2 * 220 + 2 * 441 + 2], 0);  // the second has ended
  EXPECT_EQ(SND_PlayFileOnce("Se\\none.wav"), 0);
  snd::headless::Capture(false);
}

TEST_F(SoundDevice, DebugSequencePlaysItsSound) {
  // 2205 samples at 22050 Hz last 100 ms, so the sound still fills the whole 50 ms captured below,
  // which is 2205 frames at 44.1 kHz. The level is a multiple of 256, so 8-bit samples hold it
  // exactly and the output can be compared without tolerance.
  const PcmSpec spec{22050, 8, 1};
  testsupport::WriteFileBytes(folder.path(), "Wav/Ganbare.wav",
                              testsupport::MakeWav(spec, testsupport::ConstantPcm(spec, 2205, 256 * 40)));
  ASSERT_EQ(SND_Init(nullptr), 1);
  snd::headless::Capture(true);
  SYS_ResetShellState();
  // Feeds the sequence one character per message, as typing would. Completing it sets DebugMode
  // and starts the sound.
  for (const char* p = "twepladokix"; *p; ++p) SYS_WndProc(plat::win::Msg::Char, static_cast<unsigned char>(*p), 0);
  EXPECT_EQ(DebugMode, 1u);
  plat::fakeclock::Advance(50);
  snd::headless::Pump();
  const auto& out = snd::headless::Captured();
  ASSERT_EQ(out.size(), 2u * 2205);
  EXPECT_EQ(out[0], 256 * 40);
  EXPECT_EQ(out[2 * 2204 + 1], 256 * 40);
  snd::headless::Capture(false);
  // DebugMode is global and would otherwise stay set for later tests in the same process.
  DebugMode = 0;
  SYS_ResetShellState();
}

}  // namespace

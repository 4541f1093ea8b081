// Streamed music on the headless mixer and clock: the worker's refills at the
// two half notifications, loops in the captured output, start offsets, the
// tail and the stop, pause and resume, fades on the message loop's timer, and
// releasing a playing stream.
#include "adventure/media/stream_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "adventure/files/pac_archive.h"
#include "engine/sound/sound.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/sound.h"
#include "platform/threads.h"
#include "tests/adventure/sound_env.h"
#include "tests/support/pac_writer.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_folder.h"

namespace snd = plat::snd;
using testsupport::PcmSpec;

namespace {

// The device's own format: output frames are the track's frames unchanged.
const PcmSpec kCd{44100, 16, 2, 1};
constexpr uint32_t kRate = 44100;

// Every frame of a track names itself: the left sample holds the low 15 bits
// of its index, the right one the rest.
int Value(uint32_t k, int c) {
  return c == 0 ? static_cast<int>(k % 32768) - 16384 : static_cast<int>(k / 32768) * 100 - 10000;
}
int64_t Index(std::pair<int, int> frame) {
  return int64_t{(frame.second + 10000) / 100} * 32768 + (frame.first + 16384);
}

class StreamTest : public SoundEnv {
 protected:
  StreamTest() : SoundEnv(100000) {}
  void TearDown() override {
    pac_.Clear();
    SoundEnv::TearDown();
  }
  void Build(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members) {
    testsupport::PacWriter w;
    for (const auto& [name, bytes] : members) w.Add(name, bytes);
    ASSERT_TRUE(w.WriteTo("bgm.pac"));
    ASSERT_TRUE(pac_.AddPac("bgm.pac"));
  }
  static std::vector<uint8_t> Track(const PcmSpec& spec, uint32_t frames) {
    return testsupport::MakeWav(spec, testsupport::MakePcm(spec, frames, Value));
  }

  // Opens a stream whose worker's refills are counted from 0.
  int Open(StreamSound& s, const char* name) {
    expected_ = 0;
    return s.Open(&pac_, name);
  }
  // Waits (in real time, without a limit the test relies on) until the worker
  // has handled every notification the mixer has given it.
  void WaitWorker(const StreamSound& s) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (s.WorkerRefills() < expected_) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the worker did not refill";
      std::this_thread::yield();
    }
  }
  // Advances the clock by ms in steps, letting the worker keep up, running
  // the message loop's timers.
  void Run(StreamSound& s, uint32_t ms, uint32_t step = 10) {
    for (uint32_t t = 0; t < ms; t += step) {
      snd::Buffer* b = s.buffer;
      const bool playing = b && (snd::GetStatus(b) & snd::kStatusPlaying);
      uint32_t before = 0, after = 0;
      if (b) snd::GetPosition(b, &before, nullptr);
      plat::fakeclock::Advance(step);
      snd::headless::Pump();
      if (playing) {
        snd::GetPosition(b, &after, nullptr);
        for (uint32_t note : {0u, s.HalfSize()}) {
          const bool crossed = after >= before ? (note >= before && note < after) : (note >= before || note < after);
          if (crossed) ++expected_;
        }
      }
      WaitWorker(s);
      plat::DispatchTimers();
      EXPECT_GE(s.GetPositionMs(), 0);
    }
  }
  // Output frame j (left, right) as captured.
  static std::pair<int, int> Out(size_t j) {
    const auto& c = snd::headless::Captured();
    return {c.at(2 * j), c.at(2 * j + 1)};
  }
  static size_t OutFrames() { return snd::headless::Captured().size() / 2; }
  // Frames of the capture that differ from the track's frames as f maps them
  // (f < 0: silence); the first few reported.
  static int Mismatches(size_t count, const std::function<int64_t(size_t)>& f, std::string* first) {
    int bad = 0;
    for (size_t j = 0; j < count; ++j) {
      const int64_t k = f(j);
      const int wl = k < 0 ? 0 : Value(static_cast<uint32_t>(k), 0), wr = k < 0 ? 0 : Value(static_cast<uint32_t>(k), 1);
      const auto [l, r] = Out(j);
      if (l != wl || r != wr) {
        if (bad++ < 3)
          *first += "frame " + std::to_string(j) + ": " + std::to_string(l) + "," + std::to_string(r) + " not " +
                    std::to_string(wl) + "," + std::to_string(wr) + "; ";
      }
    }
    return bad;
  }
  void ExpectLoop(const char* member, uint32_t frames, int32_t loopPoint, uint32_t seconds) {
    StreamSound s;
    ASSERT_EQ(Open(s, member), 1);
    s.PlayLooped(loopPoint, 0);
    snd::headless::Capture(true);
    Run(s, seconds * 1000);
    ASSERT_GE(OutFrames(), size_t{seconds} * kRate);
    const uint32_t loopFrame = static_cast<uint32_t>(int64_t{loopPoint} * kRate / 100);
    std::string first;
    const int bad = Mismatches(size_t{seconds} * kRate, [&](size_t j) -> int64_t {
      if (j < frames) return static_cast<int64_t>(j);
      return loopFrame + static_cast<int64_t>((j - frames) % (frames - loopFrame));
    }, &first);
    EXPECT_EQ(bad, 0) << first;
    EXPECT_EQ(s.GetState(), StreamSound::kPlaying);
    s.Release();
  }

  testsupport::TempFolder dir_{true};
  PacArchive pac_;
  uint32_t expected_ = 0;
};

TEST_F(StreamTest, TimesBecomeBlockAlignedByteOffsets) {
  struct Case {
    int32_t hundredths;
    PcmSpec spec;
    uint64_t offset;
  };
  const Case cases[] = {
      {150, kCd, 264600},                       // 1.5 s of 176,400 B/s
      {1, {22050, 16, 1, 1}, 440},              // 441 bytes: half a sample
      {3, {22050, 16, 2, 1}, 2644},             // 2646 rounded to 4 bytes
      {20000, kCd, 35280000},                   // 200 s: past 32 bits in the product
      {2000000, kCd, 3528000000},               // beyond any track, still exact
      {-5, kCd, 0},
      {7, {11025, 8, 1, 1}, 771},
  };
  for (const Case& c : cases) {
    const snd::WaveFormat f = snd::PcmFormat(c.spec.rate, c.spec.bits, c.spec.channels);
    EXPECT_EQ(StreamSound::ByteOffset(c.hundredths, f), c.offset) << c.hundredths << " at " << c.spec.rate;
  }

  // Started at 150: the first frame played is frame 66,150.
  Build({{"cd.wav", Track(kCd, 3 * kRate)}, {"mono.wav", Track({22050, 16, 1, 1}, 22050)}});
  {
    StreamSound s;
    ASSERT_EQ(Open(s, "cd.wav"), 1);
    EXPECT_EQ(s.HalfSize(), 176400u);
    s.Play(150);
    snd::headless::Capture(true);
    Run(s, 500);
    std::string first;
    EXPECT_EQ(Mismatches(kRate / 2, [](size_t j) { return static_cast<int64_t>(j) + 66150; }, &first), 0) << first;
  }
  // 22,050 Hz mono from 1 hundredth: sample 220, not the bytes between two
  // samples; every other output frame is a track frame.
  {
    StreamSound s;
    ASSERT_EQ(Open(s, "mono.wav"), 1);
    s.Play(1);
    snd::headless::Capture(true);
    Run(s, 100);
    for (size_t j = 0; j < 2000; j += 2) {
      ASSERT_EQ(Out(j).first, Value(static_cast<uint32_t>(220 + j / 2), 0)) << j;
    }
  }
}

TEST_F(StreamTest, LoopEndingInsideAHalfGoesOnWithoutAGap) {
  Build({{"loop.wav", Track(kCd, kRate * 5 / 2)}});
  ExpectLoop("loop.wav", kRate * 5 / 2, 100, 6);
}

TEST_F(StreamTest, LoopRegionShorterThanAHalfIsRepeatedWithinIt) {
  Build({{"short.wav", Track(kCd, kRate * 12 / 10)}});
  ExpectLoop("short.wav", kRate * 12 / 10, 90, 4);
}

TEST_F(StreamTest, TailThenOneSilentHalfThenStop) {
  Build({{"once.wav", Track(kCd, 3 * kRate)}});
  StreamSound s;
  ASSERT_EQ(Open(s, "once.wav"), 1);
  EXPECT_EQ(s.GetState(), StreamSound::kStopped);
  EXPECT_TRUE(s.HasWorker());
  s.Play(150);
  snd::headless::Capture(true);
  Run(s, 1990);
  EXPECT_EQ(s.GetState(), StreamSound::kDataUsedUp);
  EXPECT_NE(snd::GetStatus(s.buffer), 0u);
  Run(s, 30);
  EXPECT_EQ(s.GetState(), StreamSound::kStopped) << "stopped as the silent half begins";
  EXPECT_EQ(snd::GetStatus(s.buffer), 0u);
  std::string first;
  EXPECT_EQ(Mismatches(2 * kRate, [](size_t j) { return j < 66150 ? static_cast<int64_t>(j) + 66150 : -1; }, &first),
            0)
      << first;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (s.HasWorker()) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the worker did not end";
    std::this_thread::yield();
  }
  EXPECT_GE(s.GetPositionMs(), 0);
  s.Play(0);
  EXPECT_EQ(snd::GetStatus(s.buffer), 0u) << "a stopped stream plays only when opened again";
  ASSERT_EQ(Open(s, "once.wav"), 1);
  s.Play(0);
  EXPECT_NE(snd::GetStatus(s.buffer), 0u);
}

TEST_F(StreamTest, PauseKeepsTheWorkerAndResumeGoesOnWithLaterData) {
  Build({{"p.wav", Track(kCd, 10 * kRate)}});
  StreamSound s;
  ASSERT_EQ(Open(s, "p.wav"), 1);
  s.Play(0);
  snd::headless::Capture(true);
  Run(s, 1500);
  const int64_t lastBefore = Index(Out(OutFrames() - 1));
  s.Pause();
  EXPECT_EQ(s.GetState(), StreamSound::kPaused);
  EXPECT_EQ(snd::GetStatus(s.buffer), 0u);
  Run(s, 500);
  EXPECT_TRUE(s.HasWorker()) << "the worker stays through a pause";
  s.Pause();
  s.Resume();
  snd::headless::Capture(true);
  expected_ += 2;  // both halves refilled
  WaitWorker(s);
  EXPECT_EQ(s.GetState(), StreamSound::kPlaying);
  Run(s, 10);
  // What plays after the resume follows what had been buffered: up to two
  // seconds later in the track than where it paused.
  const int64_t firstAfter = Index(Out(0));
  EXPECT_GT(firstAfter, lastBefore);
  EXPECT_LE(firstAfter - lastBefore, int64_t{2} * kRate + 1);
  std::string first;
  EXPECT_EQ(Mismatches(400, [&](size_t j) { return firstAfter + static_cast<int64_t>(j); }, &first), 0) << first;
  s.Resume();  // only when paused
  EXPECT_EQ(s.GetState(), StreamSound::kPlaying);
  // A stopped stream does not pause, so Resume cannot start it again.
  s.Stop();
  s.Pause();
  EXPECT_EQ(s.GetState(), StreamSound::kStopped);
  s.Resume();
  EXPECT_EQ(snd::GetStatus(s.buffer), 0u);
  StreamSound fresh;
  ASSERT_EQ(Open(fresh, "p.wav"), 1);
  fresh.Pause();
  fresh.Resume();
  EXPECT_EQ(fresh.GetState(), StreamSound::kStopped) << "opened, never played";
  EXPECT_EQ(snd::GetStatus(fresh.buffer), 0u);
}

TEST_F(StreamTest, FadesRunOnTheMessageLoopTimer) {
  Build({{"f.wav", Track(kCd, 5 * kRate)}, {"g.wav", Track(kCd, 5 * kRate)}});
  StreamSound s;
  ASSERT_EQ(Open(s, "f.wav"), 1);
  s.PlayLoopedFadeIn(640, -1000, 0, 0);
  EXPECT_EQ(StreamSound::Fading(), &s);
  EXPECT_EQ(plat::TimerInterval(s.FadeTimer()), 10u);
  int32_t v = 0;
  ASSERT_TRUE(snd::GetVolume(s.buffer, &v));
  EXPECT_EQ(v, -10000);
  Run(s, 320);
  ASSERT_TRUE(snd::GetVolume(s.buffer, &v));
  EXPECT_EQ(v, -10000 + 9000 * 320 / 640) << "the last tick at 320 ms";
  Run(s, 330);
  ASSERT_TRUE(snd::GetVolume(s.buffer, &v));
  EXPECT_EQ(v, -1000);
  EXPECT_EQ(StreamSound::Fading(), nullptr);
  EXPECT_EQ(s.GetState(), StreamSound::kPlaying);

  s.FadeOut(1000);
  const uint32_t timer = s.FadeTimer();
  EXPECT_EQ(plat::TimerInterval(timer), 15u);
  Run(s, 14, 14);
  ASSERT_TRUE(snd::GetVolume(s.buffer, &v));
  EXPECT_EQ(v, -1000) << "not before 15 ms";
  Run(s, 1, 1);
  ASSERT_TRUE(snd::GetVolume(s.buffer, &v));
  EXPECT_EQ(v, -1000 - 9000 * 15 / 1000);

  // While this one fades, a fade-in of another starts from 0 at its volume.
  StreamSound other;
  ASSERT_EQ(other.Open(&pac_, "g.wav"), 1);
  other.PlayFadeIn(1000, -500, 300);
  ASSERT_TRUE(snd::GetVolume(other.buffer, &v));
  EXPECT_EQ(v, -500);
  EXPECT_EQ(StreamSound::Fading(), &s);
  EXPECT_EQ(other.FadeTimer(), 0u);
  other.FadeOut(100);
  EXPECT_EQ(other.FadeTimer(), 0u) << "ignored while another fades";
  other.Release();

  Run(s, 1000, 5);
  EXPECT_EQ(s.GetState(), StreamSound::kStopped);
  EXPECT_EQ(StreamSound::Fading(), nullptr);
  EXPECT_EQ(s.FadeTimer(), 0u);
  EXPECT_EQ(plat::TimerInterval(timer), 0u) << "the timer is gone";
}

TEST_F(StreamTest, ReleaseWhilePlayingOrRefillingEnds) {
  Build({{"r.wav", Track(kCd, 4 * kRate)}});
  for (int i = 0; i < 40; ++i) {
    StreamSound s;
    ASSERT_EQ(Open(s, "r.wav"), 1);
    s.PlayLooped(50, 0);
    // The notifications reach the worker while the main thread releases.
    plat::fakeclock::Advance(static_cast<uint32_t>(500 + 37 * i));
    snd::headless::Pump();
    if (i % 2) s.Pause();
    if (i % 3 == 0) s.Stop();
    s.Release();
    EXPECT_FALSE(s.HasWorker());
    EXPECT_EQ(s.buffer, nullptr);
  }
  StreamSound kept;
  ASSERT_EQ(Open(kept, "r.wav"), 1);
  kept.Play(0);
  plat::fakeclock::Advance(700);
  snd::headless::Pump();
  // The destructor releases.
}

TEST_F(StreamTest, OpenRefusesWhatCannotBeStreamed) {
  testsupport::WavOptions list;
  list.listBeforeData = true;
  const std::vector<uint8_t> pcm = testsupport::MakePcm(kCd, 100, Value);
  testsupport::AdpcmWavOptions adpcm;
  Build({{"list.wav", testsupport::MakeWav(kCd, pcm, list)},
         {"adpcm.wav", testsupport::MakeAdpcmWav(adpcm, std::vector<uint8_t>(512, 0))},
         {"tiny.wav", std::vector<uint8_t>{'R', 'I', 'F', 'F'}},
         {"ok.wav", testsupport::MakeWav(kCd, pcm)}});
  StreamSound s;
  for (const char* name : {"list.wav", "adpcm.wav", "tiny.wav", "missing.wav"}) {
    EXPECT_EQ(Open(s, name), 0) << name;
    EXPECT_FALSE(s.HasWorker());
    s.Play(0);
    EXPECT_EQ(s.GetPositionMs(), 0);
  }
  // Without a device the stream opens and stays silent.
  SYS_SetSoundDevice(nullptr);
  EXPECT_EQ(Open(s, "ok.wav"), 1);
  s.PlayLooped(0, 0);
  EXPECT_EQ(s.buffer, nullptr);
  EXPECT_EQ(s.GetPositionMs(), 0);
  s.FadeOut(100);
  s.Stop();
  SYS_SetSoundDevice(dev_);
  // A start beyond the data plays the silent tail and stops.
  ASSERT_EQ(Open(s, "ok.wav"), 1);
  s.Play(500);
  Run(s, 2100);
  EXPECT_EQ(s.GetState(), StreamSound::kStopped);
}

// On SDL's audio thread (the dummy driver, in real time): the worker refills
// as the callback's notifications come, and a release while it plays ends.
TEST(StreamSdl, RefillsFromTheAudioThreadAndReleases) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  plat::UseHeadless(false);
  snd::Device* dev = snd::OpenDevice();
  plat::UseHeadless(true);
  if (!dev) GTEST_SKIP() << "no SDL audio driver";
  plat::debugcapture::Enable(true);
  testsupport::TempFolder dir(true);
  const PcmSpec spec{8000, 8, 1, 1};
  testsupport::PacWriter w;
  w.Add("t.wav", testsupport::MakeWav(spec, testsupport::MakePcm(spec, 3000, Value)));
  ASSERT_TRUE(w.WriteTo("t.pac"));
  PacArchive pac;
  ASSERT_TRUE(pac.AddPac("t.pac"));
  SYS_SetSoundDevice(dev);
  {
    StreamSound s;
    ASSERT_EQ(s.Open(&pac, "t.wav"), 1);
    s.PlayLooped(10, 0);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (s.WorkerRefills() < 2) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "no refills from the audio thread";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(s.GetState(), StreamSound::kPlaying);
    s.Release();
    EXPECT_FALSE(s.HasWorker());
  }
  SYS_SetSoundDevice(nullptr);
  snd::CloseDevice(dev);
  plat::debugcapture::Enable(false);
}

}  // namespace

/*
 * Checks the sound mixer's buffers by their exact output, position, status and events. The Mixer
 * tests run headless on a fake clock: a test advances the time, calls Pump, and reads the mixed
 * frames back from the capture, so expected values follow from the sample rate alone. Streamer
 * adds a worker thread that refills a looping buffer when position notifications set its events.
 * The SdlAudio tests open a device on SDL's dummy driver instead, where a callback mixes in real
 * time, so they wait or poll rather than count frames.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/threads.h"

namespace snd = plat::snd;

namespace {

class Mixer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The backend and the clock are chosen before OpenDevice, so the device starts on the time
    // base that the tests step by hand. The tests only advance from here, so the 5000 enters no
    // expected value.
    plat::UseHeadless(true);
    plat::fakeclock::Enable(true);
    plat::fakeclock::Set(5000);
    dev = snd::OpenDevice();
    ASSERT_NE(dev, nullptr);
    snd::headless::Capture(true);
  }
  void TearDown() override {
    snd::CloseDevice(dev);
    snd::headless::Capture(false);
    plat::fakeclock::Enable(false);
  }

  // A buffer holding the bytes.
  snd::Buffer* Make(const snd::WaveFormat& f, const std::vector<uint8_t>& bytes,
                    uint32_t flags = snd::flags::CtrlVolume | snd::flags::CtrlPan) {
    // The size is in bytes, not frames: 4410 frames from Mono16 make 8820. This helper returns a
    // pointer, so it can use only the EXPECT macros; a fatal ASSERT needs a void function.
    snd::Buffer* b = snd::CreateBuffer(dev, f, static_cast<uint32_t>(bytes.size()), flags);
    EXPECT_NE(b, nullptr);
    void* p1;
    uint32_t n1;
    // With kLockEntireBuffer the zero offset and length are ignored. The whole buffer comes back
    // as one region, so no second region has to be asked for.
    EXPECT_TRUE(snd::Lock(b, 0, 0, &p1, &n1, nullptr, nullptr, snd::kLockEntireBuffer));
    std::memcpy(p1, bytes.data(), n1);
    EXPECT_TRUE(snd::Unlock(b, p1, n1, nullptr, 0));
    return b;
  }
  static std::vector<uint8_t> Mono16(size_t frames, int16_t value) {
    std::vector<uint8_t> v(frames * 2);
    for (size_t i = 0; i < frames; ++i) std::memcpy(&v[2 * i], &value, 2);
    return v;
  }
  // Captured frame i (left, right).
  static std::pair<int, int> Frame(size_t i) {
    // The capture is interleaved stereo, so frame i sits at 2i and 2i + 1. at() throws when fewer
    // frames were captured than a test expects, instead of reading past the end.
    const auto& c = snd::headless::Captured();
    return {c.at(2 * i), c.at(2 * i + 1)};
  }
  static size_t CapturedFrames() { return snd::headless::Captured().size() / 2; }

  snd::Device* dev = nullptr;
};

TEST_F(Mixer, OneBufferAtKnownVolumeAndPan) {
  // Volume and pan are in hundredths of a decibel, so the gain is 10^(v / 2000): -600 turns 10000
  // into 5012. A negative pan lowers the right side only, adding to the volume: -1000 with -2000
  // gives 3162 on the left and -3000 in all, 316, on the right. A volume above 0 does not amplify.
  struct Case {
    int32_t volume, pan;
    int left, right;
  } cases[] = {
      {0, 0, 10000, 10000},       {-600, 0, 5012, 5012},   {-1000, -2000, 3162, 316},
      {-1000, 2000, 316, 3162},   {0, 10000, 0, 10000},    {0, -10000, 10000, 0},
      {-10000, 0, 0, 0},          {-20000, 0, 0, 0},       {500, 0, 10000, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    snd::Buffer* b = Make(snd::PcmFormat(44100, 16, 1), Mono16(4410, 10000));
    ASSERT_TRUE(snd::SetVolume(b, c.volume));
    ASSERT_TRUE(snd::SetPan(b, c.pan));
    // The capture would otherwise still hold the previous case's frames, and Frame(0) would read
    // those.
    snd::headless::ClearCaptured();
    ASSERT_TRUE(snd::Play(b, false));
    plat::fakeclock::Advance(50);
    snd::headless::Pump();
    // 50 ms at 44100 Hz is 2205 frames. The buffer lasts 100 ms, so the last captured frame, 2204,
    // is still sounding.
    ASSERT_EQ(CapturedFrames(), 2205u);
    EXPECT_EQ(Frame(0), std::make_pair(c.left, c.right));
    EXPECT_EQ(Frame(2204), std::make_pair(c.left, c.right));
    snd::ReleaseBuffer(b);
  }
}

TEST_F(Mixer, TwoBuffersAddAndClip) {
  snd::Buffer* a = Make(snd::PcmFormat(44100, 16, 1), Mono16(441, 20000));
  // 882 bytes make 220 whole frames of four bytes; the two bytes left over are not played.
  snd::Buffer* b = Make(snd::PcmFormat(44100, 16, 2), Mono16(441, 20000));  // 220 stereo frames
  snd::Play(a, false);
  snd::Play(b, false);
  plat::fakeclock::Advance(10);
  snd::headless::Pump();
  ASSERT_EQ(CapturedFrames(), 441u);
  // 20000 + 20000 is 40000, which must saturate at 32767 rather than wrap to a negative sample.
  EXPECT_EQ(Frame(0), std::make_pair(32767, 32767));
  EXPECT_EQ(Frame(219), std::make_pair(32767, 32767));
  EXPECT_EQ(Frame(220), std::make_pair(20000, 20000));  // the stereo one has ended
  EXPECT_EQ(snd::GetStatus(b), 0u);
  EXPECT_EQ(snd::GetStatus(a), 0u);
  snd::ReleaseBuffer(a);
  snd::ReleaseBuffer(b);
}

TEST_F(Mixer, NotificationsAtStartHalfAndStop) {
  snd::Buffer* b = Make(snd::PcmFormat(44100, 16, 1), Mono16(4410, 1000),
                        snd::flags::CtrlPositionNotify | snd::flags::CtrlVolume);
  plat::Event start, half, stopped;
  // Offsets are in bytes: 4410 is frame 2205, the middle of the 8820-byte buffer.
  const snd::Notification list[] = {{0, &start}, {4410, &half}, {snd::kNotifyOnStop, &stopped}};
  ASSERT_TRUE(snd::SetNotifications(b, list, 3));
  ASSERT_TRUE(snd::Play(b, false));
  EXPECT_FALSE(snd::SetNotifications(b, list, 3));  // not while playing
  // Play alone does not signal offset 0; the event comes once frames are mixed.
  EXPECT_FALSE(start.IsSet());
  plat::fakeclock::Advance(1);
  snd::headless::Pump();
  // Waiting also resets the event, so the checks after the stop can tell that it was not set a
  // second time.
  EXPECT_TRUE(start.Wait(0));
  // 49 ms in all, still short of the notification at frame 2205.
  plat::fakeclock::Advance(48);  // 2160 frames
  snd::headless::Pump();
  EXPECT_FALSE(half.IsSet());
  plat::fakeclock::Advance(2);  // 2249 frames
  snd::headless::Pump();
  EXPECT_TRUE(half.Wait(0));
  EXPECT_FALSE(stopped.IsSet());
  EXPECT_EQ(snd::GetStatus(b), snd::kStatusPlaying);
  plat::fakeclock::Advance(50);
  // No Pump comes first: asking for the status is enough to account for the time passed. At 101 ms
  // the 4410 frames are over, so the stop event is set by the time it is checked.
  EXPECT_EQ(snd::GetStatus(b), 0u);
  EXPECT_TRUE(stopped.Wait(0));
  EXPECT_FALSE(start.IsSet());
  EXPECT_FALSE(half.IsSet());
  // Starts at 1 so that the 0 below must have been written by GetPosition.
  uint32_t play = 1;
  ASSERT_TRUE(snd::GetPosition(b, &play, nullptr));
  EXPECT_EQ(play, 0u);  // a finished one-shot is back at its start
  // Without the notify flag no list is taken.
  snd::Buffer* plain = Make(snd::PcmFormat(44100, 16, 1), Mono16(10, 0));
  EXPECT_FALSE(snd::SetNotifications(plain, list, 3));
  snd::ReleaseBuffer(plain);
  snd::ReleaseBuffer(b);
}

TEST_F(Mixer, Resamples22050MonoEightBit) {
  std::vector<uint8_t> pcm(22050);
  // Values run from 96 to 159, on both sides of 128, the silent level of unsigned 8-bit sound.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(96 + (i * 7) % 64);
  snd::Buffer* b = Make(snd::PcmFormat(22050, 8, 1), pcm);
  ASSERT_TRUE(snd::Play(b, false));
  plat::fakeclock::Advance(999);
  EXPECT_EQ(snd::GetStatus(b), snd::kStatusPlaying);
  plat::fakeclock::Advance(1);
  EXPECT_EQ(snd::GetStatus(b), 0u);  // one second of source takes one second
  ASSERT_EQ(CapturedFrames(), 44100u);
  // Widens a source byte to 16 bits: 96 becomes -32 * 256 = -8192.
  auto s = [&](size_t k) { return (static_cast<int>(pcm[k]) - 128) * 256; };
  // The bound keeps k + 1 inside the source, as each odd output frame needs the sample after it.
  for (size_t k = 0; k + 1 < pcm.size(); k += 997) {
    EXPECT_EQ(Frame(2 * k), std::make_pair(s(k), s(k))) << k;
    // At twice the source rate, odd frames fall halfway between two samples. Bytes 96 and 103 give
    // -8192 and -6400, so -7296. Both are multiples of 256, so halving loses nothing.
    const int mid = (s(k) + s(k + 1)) / 2;
    EXPECT_EQ(Frame(2 * k + 1), std::make_pair(mid, mid)) << k;
  }
  snd::ReleaseBuffer(b);
}

TEST_F(Mixer, LoopingPositionAndFrequency) {
  snd::Buffer* b = Make(snd::PcmFormat(44100, 16, 1), Mono16(441, 100), snd::flags::CtrlFrequency);
  // The buffer holds 441 frames, 10 ms at its own rate, which frequency 0 selects. The third step
  // ends at 20 ms, output frame 882, so it adds 882 - 661 = 221 frames; rounding its 5 ms alone
  // would give 220 and a wrong position. The last step adds 88 source frames to 221, giving byte
  // 618.
  struct Step {
    uint32_t frequency, ms, bytePos;
  } steps[] = {
      // Output frames are counted from the total time: 220, 661, 882, 1058.
      {0, 5, 220 * 2},
      {0, 10, 220 * 2},            // 441 more: once round, the same place
      {88200, 5, (220 + 442 - 441) * 2},  // 221 more at twice the rate
      {22050, 4, (221 + 88) * 2},         // 176 more at half the rate
  };
  ASSERT_TRUE(snd::Play(b, true));
  EXPECT_EQ(snd::GetStatus(b), snd::kStatusPlaying | snd::kStatusLooping);
  for (const Step& st : steps) {
    ASSERT_TRUE(snd::SetFrequency(b, st.frequency));
    plat::fakeclock::Advance(st.ms);
    uint32_t play = 0, write = 0;
    ASSERT_TRUE(snd::GetPosition(b, &play, &write));
    EXPECT_EQ(play, st.bytePos) << st.frequency;
    EXPECT_EQ(write, play);
  }
  EXPECT_FALSE(snd::SetFrequency(b, 50));
  uint32_t hz = 0;
  ASSERT_TRUE(snd::SetFrequency(b, snd::kFrequencyOriginal));
  ASSERT_TRUE(snd::GetFrequency(b, &hz));
  EXPECT_EQ(hz, 44100u);
  // Byte 881 is the second half of frame 440, the last one.
  ASSERT_TRUE(snd::SetPosition(b, 881));  // rounded down to a whole frame
  uint32_t play = 0;
  snd::GetPosition(b, &play, nullptr);
  EXPECT_EQ(play, 880u);
  ASSERT_TRUE(snd::Stop(b));
  EXPECT_EQ(snd::GetStatus(b), 0u);
  snd::GetPosition(b, &play, nullptr);
  EXPECT_EQ(play, 880u);  // stop keeps the position
  snd::ReleaseBuffer(b);
}

TEST_F(Mixer, LockWrapsInTwoRegions) {
  snd::Buffer* b = Make(snd::PcmFormat(8000, 8, 1), std::vector<uint8_t>(100, 1));
  void *p1, *p2;
  uint32_t n1, n2;
  // 90 + 20 runs past the end at 100, so the lock is split into bytes 90 to 99 and bytes 0 to 9.
  ASSERT_TRUE(snd::Lock(b, 90, 20, &p1, &n1, &p2, &n2, 0));
  EXPECT_EQ(n1, 10u);
  EXPECT_EQ(n2, 10u);
  EXPECT_EQ(static_cast<uint8_t*>(p1)[0], 1);
  void *q1, *q2;
  uint32_t m1, m2;
  EXPECT_FALSE(snd::Lock(b, 0, 1, &q1, &m1, &q2, &m2, 0));  // one lock at a time
  // Different fill values show below which region landed where, and that the 1s between them were
  // left alone.
  std::memset(p1, 7, n1);
  std::memset(p2, 9, n2);
  ASSERT_TRUE(snd::Unlock(b, p1, n1, p2, n2));
  ASSERT_TRUE(snd::Lock(b, 0, 0, &q1, &m1, &q2, &m2, snd::kLockEntireBuffer));
  ASSERT_EQ(m1, 100u);
  EXPECT_EQ(m2, 0u);
  EXPECT_EQ(q2, nullptr);
  const uint8_t* all = static_cast<uint8_t*>(q1);
  EXPECT_EQ(all[0], 9);
  EXPECT_EQ(all[9], 9);
  EXPECT_EQ(all[10], 1);
  EXPECT_EQ(all[89], 1);
  EXPECT_EQ(all[90], 7);
  EXPECT_EQ(all[99], 7);
  ASSERT_TRUE(snd::Unlock(b, q1, 0, nullptr, 0));
  // Bad ranges.
  EXPECT_FALSE(snd::Lock(b, 100, 1, &q1, &m1, &q2, &m2, 0));
  EXPECT_FALSE(snd::Lock(b, 0, 101, &q1, &m1, &q2, &m2, 0));
  EXPECT_FALSE(snd::Lock(b, 0, 0, &q1, &m1, &q2, &m2, 0));
  EXPECT_FALSE(snd::Lock(b, 95, 10, &q1, &m1, nullptr, nullptr, 0));  // wraps, no second region given
  snd::ReleaseBuffer(b);
}

TEST_F(Mixer, NullAndClosedDevicesPlayNothing) {
  EXPECT_EQ(snd::CreateBuffer(nullptr, snd::PcmFormat(44100, 16, 2), 100, 0), nullptr);
  EXPECT_EQ(snd::CreateBuffer(dev, snd::PcmFormat(44100, 12, 2), 100, 0), nullptr);
  EXPECT_EQ(snd::CreateBuffer(dev, snd::PcmFormat(44100, 16, 3), 100, 0), nullptr);
  // Only the tag differs from a PCM format, so the refusal must come from the tag.
  snd::WaveFormat adpcm = snd::PcmFormat(22050, 16, 1);
  adpcm.formatTag = 2;
  EXPECT_EQ(snd::CreateBuffer(dev, adpcm, 100, 0), nullptr);
  EXPECT_FALSE(snd::Play(nullptr, true));
  EXPECT_FALSE(snd::Stop(nullptr));
  EXPECT_EQ(snd::GetStatus(nullptr), 0u);
  EXPECT_FALSE(snd::SetVolume(nullptr, 0));
  EXPECT_FALSE(snd::SetPosition(nullptr, 0));
  snd::ReleaseBuffer(nullptr);
  snd::CloseDevice(nullptr);

  // The failure applies to one open only; the next OpenDevice below succeeds.
  snd::headless::FailNextOpen();
  EXPECT_EQ(snd::OpenDevice(), nullptr);

  // A buffer outlives its device: it stops, never plays again and frees.
  snd::Device* other = snd::OpenDevice();
  ASSERT_NE(other, nullptr);
  snd::Buffer* b = snd::CreateBuffer(other, snd::PcmFormat(44100, 16, 2), 4000,
                                     snd::flags::CtrlPositionNotify);
  ASSERT_NE(b, nullptr);
  plat::Event stopped;
  const snd::Notification n = {snd::kNotifyOnStop, &stopped};
  ASSERT_TRUE(snd::SetNotifications(b, &n, 1));
  // A looping buffer does not end by itself, so the stop event can only come from closing the
  // device.
  ASSERT_TRUE(snd::Play(b, true));
  snd::CloseDevice(other);
  EXPECT_TRUE(stopped.IsSet());
  EXPECT_EQ(snd::GetStatus(b), 0u);
  EXPECT_FALSE(snd::Play(b, false));
  snd::ReleaseBuffer(b);
}

// A streaming buffer of two halves that a worker thread refills when the
// play position reaches each half, as music is streamed.
class Streamer : public plat::WorkerThread {
 public:
  static constexpr uint32_t kHalfFrames = 441;  // 10 ms
  snd::Buffer* buffer = nullptr;
  plat::Event firstHalf, secondHalf, stopped, refilled;
  // Number of the next block; its samples all hold 100 times this. It needs no lock because the
  // test calls Fill only before Start, and afterwards only the worker does.
  int16_t next = 1;
  // Ends Run while the events it waits on still exist.
  ~Streamer() override {
    stopped.Set();
    Join();
  }

  void Fill(uint32_t byteOffset) {
    void *p1, *p2;
    uint32_t n1, n2;
    // Each half lies wholly inside the buffer, so the lock does not wrap and filling the first
    // region is enough. A failed lock leaves the block number unchanged.
    if (!snd::Lock(buffer, byteOffset, kHalfFrames * 2, &p1, &n1, &p2, &n2, 0)) return;
    auto* s = static_cast<int16_t*>(p1);
    for (uint32_t i = 0; i < n1 / 2; ++i) s[i] = static_cast<int16_t>(next * 100);
    ++next;
    snd::Unlock(buffer, p1, n1, p2, n2);
  }

 protected:
  int Run() override {
    // The index returned by WaitForAny picks the action, so this order matters. The lowest set
    // event wins, so a pending refill is served before the stop.
    plat::Event* events[] = {&firstHalf, &secondHalf, &stopped};
    for (;;) {
      const int hit = plat::WaitForAny(events, 3);
      if (hit == 2) return -1;
      // Reaching one half means the other has just been played, so the opposite half is written:
      // firstHalf fills from byte 882, secondHalf from byte 0.
      Fill(hit == 0 ? kHalfFrames * 2 : 0);
      // Set only after the unlock, so a test that waited for it knows the new block is in place.
      refilled.Set();
    }
  }
};

TEST_F(Mixer, StreamingBufferRefilledByAWorker) {
  Streamer st;
  st.buffer = snd::CreateBuffer(dev, snd::PcmFormat(44100, 16, 1), Streamer::kHalfFrames * 4,
                                snd::flags::CtrlPositionNotify | snd::flags::CtrlVolume);
  ASSERT_NE(st.buffer, nullptr);
  const snd::Notification list[] = {
      {0, &st.firstHalf}, {Streamer::kHalfFrames * 2, &st.secondHalf}, {snd::kNotifyOnStop, &st.stopped}};
  ASSERT_TRUE(snd::SetNotifications(st.buffer, list, 3));
  st.Fill(0);  // block 1, before playing
  ASSERT_TRUE(st.Start());
  ASSERT_TRUE(snd::Play(st.buffer, true));
  // Each 10 ms the position enters the other half and the worker refills the
  // half just played; the test waits for it before moving the clock on.
  plat::fakeclock::Advance(1);
  snd::headless::Pump();
  ASSERT_TRUE(st.refilled.Wait(10000));
  for (int i = 0; i < 5; ++i) {
    plat::fakeclock::Advance(10);
    snd::headless::Pump();
    ASSERT_TRUE(st.refilled.Wait(10000)) << i;
  }
  // Stopping sets the stop event, which ends the worker's Run with -1; the join would otherwise
  // time out.
  snd::Stop(st.buffer);
  ASSERT_TRUE(st.Join(10000));
  EXPECT_EQ(st.ExitCode(), -1);
  // Frame 441k + 100 of the output plays block k + 1.
  ASSERT_GE(CapturedFrames(), 5 * 441u);
  for (uint32_t k = 0; k < 5; ++k) {
    // Frame 100 lies well inside a block, away from the edges where two blocks meet.
    EXPECT_EQ(Frame(441 * k + 100).first, static_cast<int>(100 * (k + 1))) << k;
  }
  snd::ReleaseBuffer(st.buffer);
}

}  // namespace

namespace {

// The SDL backend on SDL's dummy audio driver: its callback mixes, a one-shot
// ends and sets its stop event.
TEST(SdlAudio, CallbackMixesAndEndsAOneShot) {
  // SDL reads this variable when its audio starts, so it must be set before the device is opened.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  plat::UseHeadless(false);
  snd::Device* dev = snd::OpenDevice();
  // Switched back at once, so that a skip leaves the headless backend selected for later tests.
  plat::UseHeadless(true);
  if (!dev) GTEST_SKIP() << "no SDL audio driver";
  EXPECT_GT(snd::DeviceBufferFrames(dev), 0u);
  EXPECT_LE(snd::DeviceBufferFrames(dev), snd::kDeviceBufferFrames);
  snd::Buffer* b = snd::CreateBuffer(dev, snd::PcmFormat(22050, 8, 1), 441, snd::flags::CtrlPositionNotify);
  ASSERT_NE(b, nullptr);
  plat::Event stopped;
  const snd::Notification n = {snd::kNotifyOnStop, &stopped};
  ASSERT_TRUE(snd::SetNotifications(b, &n, 1));
  ASSERT_TRUE(snd::Play(b, false));
  // The 441 frames last 20 ms; the long timeout only bounds a slow machine.
  EXPECT_TRUE(stopped.Wait(20000));
  EXPECT_EQ(snd::GetStatus(b), 0u);
  snd::ReleaseBuffer(b);
  snd::CloseDevice(dev);
}

// The game changes a playing buffer from its own thread while SDL's callback
// mixes it (the ThreadSanitizer build runs this): controls, position, a lock
// of the data and a new buffer all go through the mixer's lock.
TEST(SdlAudio, BuffersChangeWhileTheCallbackMixes) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  plat::UseHeadless(false);
  snd::Device* dev = snd::OpenDevice();
  plat::UseHeadless(true);
  if (!dev) GTEST_SKIP() << "no SDL audio driver";
  const uint32_t flags = snd::flags::CtrlVolume | snd::flags::CtrlPan | snd::flags::CtrlFrequency;
  snd::Buffer* b = snd::CreateBuffer(dev, snd::PcmFormat(22050, 16, 1), 4410, flags);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(snd::Play(b, true));
  uint32_t play = 0, write = 0;
  bool moved = false;  // the callback did mix meanwhile
  for (int i = 0; i < 200; ++i) {
    // Over the rounds the volume runs from 0 to -4900, the pan from -10000 to 10000 and the
    // frequency from 11025 to 20975.
    EXPECT_TRUE(snd::SetVolume(b, -(i % 50) * 100));
    EXPECT_TRUE(snd::SetPan(b, (i % 21 - 10) * 1000));
    EXPECT_TRUE(snd::SetFrequency(b, 11025u + static_cast<uint32_t>(i) * 50u));
    EXPECT_TRUE(snd::GetPosition(b, &play, &write));
    // Remembered across rounds, because the position is put back to 0 every tenth round and may
    // read 0 at any single look.
    moved = moved || play != 0;
    if (i % 10 == 0) {
      EXPECT_TRUE(snd::SetPosition(b, 0));
    }
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (snd::Lock(b, 0, 882, &p1, &n1, &p2, &n2, 0)) {
      std::memset(p1, i & 0x7F, n1);
      snd::Unlock(b, p1, n1, p2, n2);
    }
    if (i % 50 == 0) {
      snd::Buffer* extra = snd::CreateBuffer(dev, snd::PcmFormat(22050, 8, 1), 441, 0);
      ASSERT_NE(extra, nullptr);
      EXPECT_TRUE(snd::Play(extra, false));
      // Released while it may still be playing, so the mixer must let go of it during a callback's
      // work.
      snd::ReleaseBuffer(extra);
    }
    // 200 rounds of at least 200 microseconds give the callback 40 ms or more to run in.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(snd::GetStatus(b), snd::kStatusPlaying | snd::kStatusLooping);
  EXPECT_TRUE(snd::Stop(b));
  snd::ReleaseBuffer(b);
  snd::CloseDevice(dev);
}

}  // namespace

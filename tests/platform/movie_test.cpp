/*
 * Plays clips built in memory and checks the pictures, times and sound that come out. A Source
 * goes to Open, which gives null and an error text when it refuses; then Run starts the movie and
 * repeated NextFrame calls draw the picture that is due into the fixture's buffer. Time comes from
 * a fake clock that the tests move by hand, so the due picture is known exactly. The colour at the
 * centre of the buffer tells which picture of the clip was drawn.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/movie.h"
#include "platform/sound.h"
#include "tests/support/movie_files.h"
#include "tests/support/temp_folder.h"

namespace mv = plat::movie;
namespace snd = plat::snd;
using testsupport::MovieSpec;

namespace {

// One clip for the whole program: 320 x 240, 25 a second, 1 s with a tone.
const std::vector<uint8_t>& Clip() {
  // Encoded on the first call and shared by the tests after it; a test that needs other bytes
  // changes a copy.
  static const std::vector<uint8_t> bytes = testsupport::MpegMovieBytes(MovieSpec{});
  return bytes;
}

// TearDown gives the clock back, since the fake one is global and would stand still for later
// tests.
class Movie : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::fakeclock::Enable(true);
    plat::fakeclock::Set(1000);
    ASSERT_FALSE(Clip().empty());
  }
  void TearDown() override { plat::fakeclock::Enable(false); }

  // Built from the vector's pointer and size. The tests keep the vector alive longer than the
  // movie opened from it.
  static mv::Source Memory(const std::vector<uint8_t>& b) { return mv::Source::Memory(b.data(), b.size()); }
  // The picture's centre pixel as 8-bit levels.
  testsupport::Rgb Centre() const {
    // Row 120, column 160, so index 120 * 336 + 160 = 40480. The pixel holds 5 bits of red, 6 of
    // green and 5 of blue; shifted up to 8 bits, 0xFFFF becomes 248, 252, 248.
    const uint16_t p = pixels[static_cast<size_t>(120) * kPitch + 160];
    return {static_cast<uint8_t>((p >> 11) << 3), static_cast<uint8_t>(((p >> 5) & 63) << 2),
            static_cast<uint8_t>((p & 31) << 3)};
  }
  // Which picture of the clip the centre shows (-1: none is near).
  int ShownFrame() const {
    const testsupport::Rgb c = Centre();
    for (int k = 0; k < 25; ++k) {
      const testsupport::Rgb e = testsupport::MovieFrameColour(k);
      // The margins allow for the bits lost in the 16-bit pixel and for lossy coding. The first
      // picture within them wins, so neighbouring colours must differ by more than this.
      if (std::abs(c.r - e.r) <= 16 && std::abs(c.g - e.g) <= 16 && std::abs(c.b - e.b) <= 24) return k;
    }
    return -1;
  }

  static constexpr int32_t kPitch = 336;  // wider than the picture
  // Starts as zeros, which the check of the padding columns relies on.
  std::vector<uint16_t> pixels = std::vector<uint16_t>(static_cast<size_t>(kPitch) * 240, 0);
};

TEST_F(Movie, PicturesFollowTheClock) {
  std::unique_ptr<mv::Movie> m = mv::Open(Memory(Clip()), mv::Options{});
  ASSERT_NE(m, nullptr) << mv::LastError();
  EXPECT_EQ(m->Width(), 320);
  EXPECT_EQ(m->Height(), 240);
  // Times count 10,000,000 to the second. The margin of 400,000 is 40 ms, one picture at 25 a
  // second.
  EXPECT_NEAR(static_cast<double>(m->Duration()), 10'000'000.0, 400'000.0);
  EXPECT_EQ(m->Time(), 0);

  m->Run();
  ASSERT_TRUE(m->NextFrame(pixels.data(), kPitch));
  EXPECT_EQ(ShownFrame(), 0);
  // The clock has not moved since picture 0 was drawn, so there is nothing new to give.
  EXPECT_FALSE(m->NextFrame(pixels.data(), kPitch)) << "no newer picture is due yet";
  // Column 320 on is the pitch's padding: never written.
  EXPECT_EQ(pixels[static_cast<size_t>(10) * kPitch + 330], 0);

  // 120 ms at 40 ms a picture makes picture 3 due; pictures 1 and 2 are passed over.
  plat::fakeclock::Advance(120);
  EXPECT_EQ(m->Time(), 1'200'000);
  ASSERT_TRUE(m->NextFrame(pixels.data(), kPitch));
  EXPECT_EQ(ShownFrame(), 3);

  // A stall of a second: the newest due picture at once, the older ones gone.
  plat::fakeclock::Advance(1000);
  ASSERT_TRUE(m->NextFrame(pixels.data(), kPitch));
  // The clock is now at 1120 ms, past the end of the 1 s clip, so its last picture, number 24, is
  // due.
  EXPECT_EQ(ShownFrame(), 24);
  EXPECT_TRUE(m->Ended());
  EXPECT_GE(m->Time(), m->Duration());
}

TEST_F(Movie, WorkerDecodesAheadOnTheTestClock) {
  mv::Options o;
  o.decoding = mv::Decoding::kWorker;
  std::unique_ptr<mv::Movie> m = mv::Open(Memory(Clip()), o);
  ASSERT_NE(m, nullptr) << mv::LastError();
  m->Run();
  // NextFrame never waits: the test waits (bounded) for the worker instead.
  auto until = [&](int frame) {
    // At most 2000 tries with 2 ms of sleep between them, about 4 s. The fake clock stands still
    // meanwhile, so waiting makes no later picture due. A picture past the wanted one also ends
    // the wait and then fails the caller's comparison.
    for (int i = 0; i < 2000; ++i) {
      if (m->NextFrame(pixels.data(), kPitch) && ShownFrame() >= frame) return ShownFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ShownFrame();
  };
  EXPECT_EQ(until(0), 0);
  plat::fakeclock::Advance(120);
  EXPECT_EQ(until(3), 3);
  plat::fakeclock::Advance(1000);
  EXPECT_EQ(until(24), 24);
  // The end may be noticed a little after the last picture is drawn, so it gets a bounded wait of
  // its own.
  for (int i = 0; i < 2000 && !m->Ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(m->Ended());
}

TEST_F(Movie, CutClipEndsAtTheCut) {
  std::vector<uint8_t> half(Clip().begin(), Clip().begin() + static_cast<ptrdiff_t>(Clip().size() / 2));
  std::unique_ptr<mv::Movie> m = mv::Open(Memory(half), mv::Options{});
  ASSERT_NE(m, nullptr) << mv::LastError();
  m->Run();
  int last = -1;
  uint32_t endedAt = 0;
  // Zero in endedAt means not ended yet. The loop runs to twice the clip's full length, so a movie
  // that never ends fails the assertion below instead of hanging.
  for (uint32_t t = 0; t <= 2000 && endedAt == 0; t += 20) {
    if (m->NextFrame(pixels.data(), kPitch)) last = ShownFrame();
    if (m->Ended()) endedAt = t;
    plat::fakeclock::Advance(20);
  }
  ASSERT_NE(endedAt, 0u) << "a cut movie ends by its stream";
  // Half the bytes is not exactly half of the 25 pictures, as coded pictures differ in size; hence
  // the wide bounds. Ending before 900 ms shows that the full 1 s was not waited out.
  EXPECT_GT(last, 4);
  EXPECT_LT(last, 20);
  EXPECT_LT(endedAt, 900u);
}

TEST_F(Movie, ByteRangeOfABiggerFile) {
  testsupport::TempFolder dir;
  std::vector<uint8_t> file(5000, 0xA5);
  // Another clip right behind: a reader that ran past the range would see it.
  const std::vector<uint8_t> other = testsupport::MpegMovieBytes(MovieSpec{64, 48, 25, 5, false, 440});
  file.insert(file.end(), Clip().begin(), Clip().end());
  file.insert(file.end(), other.begin(), other.end());
  dir.WriteHostFile("pack.bin", std::string(file.begin(), file.end()));

  mv::Source s;
  s.path = dir.Host("pack.bin");
  s.offset = 5000;
  s.size = static_cast<int64_t>(Clip().size());
  std::unique_ptr<mv::Movie> m = mv::Open(s, mv::Options{});
  ASSERT_NE(m, nullptr) << mv::LastError();
  EXPECT_EQ(m->Width(), 320);
  m->Run();
  int last = -1;
  // 80 steps of 20 ms are 1.6 s, enough for the 1 s clip. Running on into the clip behind it would
  // spoil the last picture or the end.
  for (int i = 0; i < 80 && !m->Ended(); ++i) {
    if (m->NextFrame(pixels.data(), kPitch)) last = ShownFrame();
    plat::fakeclock::Advance(20);
  }
  EXPECT_EQ(last, 24);
  EXPECT_TRUE(m->Ended());

  // The range must lie in the file.
  s.size = static_cast<int64_t>(file.size());
  EXPECT_EQ(mv::Open(s, mv::Options{}), nullptr);
  EXPECT_NE(std::string(mv::LastError()).find("outside"), std::string::npos) << mv::LastError();
  s.path = dir.Host("missing.mpg");
  EXPECT_EQ(mv::Open(s, mv::Options{}), nullptr);
}

TEST_F(Movie, InputThatIsNoPlayableMovieIsRefused) {
  std::vector<uint8_t> noise(64 * 1024);
  uint32_t x = 12345;
  // A fixed seed gives the same noise on every run; the unsigned product simply wraps.
  for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 214013 + 2531011) >> 16);
  std::vector<uint8_t> zeroWide = Clip();
  // The sequence header's 12-bit width.
  for (size_t i = 0; i + 6 < zeroWide.size(); ++i) {
    // After the start code 00 00 01 B3 the width takes one byte and the upper half of the next.
    // For 320, which is 0x140, those are 0x14 and 0x0. The lower half belongs to the height and is
    // kept.
    if (zeroWide[i] == 0 && zeroWide[i + 1] == 0 && zeroWide[i + 2] == 1 && zeroWide[i + 3] == 0xB3) {
      zeroWide[i + 4] = 0;
      zeroWide[i + 5] &= 0x0F;
    }
  }
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"random bytes", noise, "not a movie"},
      {"empty", {}, "not a movie"},
      {"sound only", testsupport::MpegMovieBytes(MovieSpec{320, 240, 25, 0, true, 440}), "no video"},
      {"too wide", testsupport::MpegMovieBytes(MovieSpec{2064, 16, 25, 2, false, 440}), "size"},
      {"no width", zeroWide, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mv::Open(Memory(c.bytes), mv::Options{}), nullptr);
    EXPECT_NE(std::string(mv::LastError()).find(c.reason), std::string::npos) << mv::LastError();
    EXPECT_STRNE(mv::LastError(), "");
  }
}

TEST_F(Movie, SoundReachesTheMixer) {
  snd::Device* dev = snd::OpenDevice();
  ASSERT_NE(dev, nullptr);
  snd::headless::Capture(true);
  {
    // The movie lives in this block, so it is gone before the capture is read and before the
    // device it plays on is closed.
    mv::Options o;
    o.audio = dev;
    std::unique_ptr<mv::Movie> m = mv::Open(Memory(Clip()), o);
    ASSERT_NE(m, nullptr) << mv::LastError();
    m->Run();
    // 40 steps of 20 ms make 0.8 s, short of the clip's end, so the tone is still playing when it
    // stops.
    for (int i = 0; i < 40; ++i) {
      plat::fakeclock::Advance(20);
      m->NextFrame(pixels.data(), kPitch);
    }
  }
  const std::vector<int16_t> out = snd::headless::Captured();
  snd::headless::Capture(false);
  snd::CloseDevice(dev);
  // 0.8 s mixed; from 0.1 s to 0.7 s the 440 Hz tone: loud, and crossing zero
  // about 880 times a second.
  ASSERT_GE(out.size(), static_cast<size_t>(2 * 44100 * 7 / 10));
  double energy = 0;
  int crossings = 0;
  // Counted in stereo pairs at 44100 a second: 4410 is 0.1 s and 30870 is 0.7 s. Index 2 * i takes
  // the first channel of a pair.
  const size_t from = 4410, to = 44100 * 7 / 10;
  for (size_t i = from; i < to; ++i) {
    energy += static_cast<double>(out[2 * i]) * out[2 * i];
    if ((out[2 * i] < 0) != (out[2 * i + 2] < 0)) ++crossings;
  }
  const double rms = std::sqrt(energy / static_cast<double>(to - from));
  EXPECT_GT(rms, 3000.0);
  // A 440 Hz tone crosses zero twice a cycle, so 0.6 s gives 528 crossings. A wrong sample rate or
  // gaps of silence would move the count.
  EXPECT_NEAR(crossings, 880 * 0.6, 30);
}

}  // namespace

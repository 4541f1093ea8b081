#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/threads.h"

namespace {

TEST(Event, AutoResetReleasesOneWaitManualResetStays) {
  plat::Event autoEv(false, true);
  EXPECT_TRUE(autoEv.Wait(0));
  EXPECT_FALSE(autoEv.Wait(0));

  plat::Event manual(true, false);
  EXPECT_FALSE(manual.Wait(1));
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.IsSet());
}

TEST(Event, WaitForAnyTakesTheLowestSetEventOnly) {
  plat::Event a, b, c;
  plat::Event* list[] = {&a, nullptr, &b, &c};
  EXPECT_EQ(plat::WaitForAny(list, 4, 0), -1);
  c.Set();
  b.Set();
  EXPECT_EQ(plat::WaitForAny(list, 4, 0), 2);
  EXPECT_FALSE(b.IsSet());
  EXPECT_TRUE(c.IsSet());
  EXPECT_EQ(plat::WaitForAny(list, 4, 0), 3);
  EXPECT_EQ(plat::WaitForAny(list, 4, 1), -1);
  EXPECT_EQ(plat::WaitForAny(nullptr, 0, 0), -1);
}

// A worker that answers each request on one event until told to stop.
class Echo : public plat::WorkerThread {
 public:
  plat::Event request, stop, answered;
  std::atomic<int> answers{0};
  // Ends Run while the events it waits on still exist.
  ~Echo() override {
    stop.Set();
    Join();
  }

 protected:
  int Run() override {
    plat::Event* events[] = {&request, &stop};
    for (;;) {
      if (plat::WaitForAny(events, 2) == 1) return 7;
      ++answers;
      answered.Set();
    }
  }
};

TEST(WorkerThread, WakesOnEventsAndEndsWithItsResult) {
  Echo echo;
  ASSERT_TRUE(echo.Start());
  for (int i = 0; i < 3; ++i) {
    echo.request.Set();
    ASSERT_TRUE(echo.answered.Wait(10000));
  }
  EXPECT_TRUE(echo.IsRunning());
  echo.stop.Set();
  ASSERT_TRUE(echo.Join());
  EXPECT_FALSE(echo.IsRunning());
  EXPECT_EQ(echo.ExitCode(), 7);
  EXPECT_EQ(echo.answers.load(), 3);
  // It can run again.
  ASSERT_TRUE(echo.Start());
  echo.stop.Set();
  EXPECT_TRUE(echo.Join());
}

// Timers fire on the thread that dispatches them, once per due interval, and
// a procedure may kill its own timer or another.
struct TimerLog {
  std::vector<std::pair<uint32_t, uint32_t>> calls;  // timer, time
  uint32_t killAt = 0;
  uint32_t killOther = 0;
};
void LogTimer(uint32_t timer, void* user) {
  auto* log = static_cast<TimerLog*>(user);
  log->calls.emplace_back(timer, plat::TimeMs());
  if (log->killAt && plat::TimeMs() >= log->killAt) plat::KillTimer(timer);
  if (log->killOther) {
    plat::KillTimer(log->killOther);
    log->killOther = 0;
  }
}

TEST(Timers, FireWhenDueFromTheDispatchingThread) {
  plat::fakeclock::Enable(true);
  plat::fakeclock::Set(0xFFFFFFF0u);  // the clock wraps on the way
  TimerLog a, b;
  EXPECT_EQ(plat::SetTimer(10, nullptr, nullptr), 0u);
  const uint32_t tb = plat::SetTimer(3, LogTimer, &b);
  const uint32_t ta = plat::SetTimer(15, LogTimer, &a);
  ASSERT_NE(ta, 0u);
  ASSERT_NE(tb, ta);
  EXPECT_EQ(plat::TimerInterval(ta), 15u);
  EXPECT_EQ(plat::TimerInterval(tb), plat::kTimerMinimumMs) << "short intervals are raised";
  plat::fakeclock::Advance(14);
  EXPECT_EQ(plat::DispatchTimers(), 1);  // b at 10
  EXPECT_TRUE(a.calls.empty());
  plat::fakeclock::Advance(1);
  EXPECT_EQ(plat::DispatchTimers(), 1);
  ASSERT_EQ(a.calls.size(), 1u);
  EXPECT_EQ(a.calls[0], std::make_pair(ta, 0xFFFFFFF0u + 15));
  plat::fakeclock::Advance(100);
  EXPECT_EQ(plat::DispatchTimers(), 2) << "a late timer fires once";
  EXPECT_EQ(a.calls.size(), 2u);
  // Both due: b's procedure kills itself and a before a's turn.
  b.killAt = plat::TimeMs() + 15;
  b.killOther = ta;
  plat::fakeclock::Advance(15);
  EXPECT_EQ(plat::DispatchTimers(), 1);
  EXPECT_EQ(plat::TimerInterval(ta), 0u);
  EXPECT_EQ(plat::TimerInterval(tb), 0u);
  EXPECT_EQ(a.calls.size(), 2u);
  EXPECT_FALSE(plat::KillTimer(tb));
  plat::fakeclock::Advance(100);
  EXPECT_EQ(plat::DispatchTimers(), 0);
  plat::fakeclock::Enable(false);
}

TEST(WorkerThread, OtherThreadsSeeWhetherItRuns) {
  Echo echo;
  ASSERT_TRUE(echo.Start());
  std::atomic<bool> sawRunning{false};
  std::thread watcher([&] { sawRunning = echo.IsRunning(); });
  watcher.join();
  EXPECT_TRUE(sawRunning.load());
  echo.stop.Set();
  ASSERT_TRUE(echo.Join());
  std::thread after([&] { sawRunning = echo.IsRunning(); });
  after.join();
  EXPECT_FALSE(sawRunning.load());
  EXPECT_EQ(echo.ExitCode(), 7);
}

// A worker whose owner forgot to end it: Run waits on a member of the derived
// part.
class Forgotten : public plat::WorkerThread {
 public:
  plat::Event never;

 protected:
  int Run() override {
    never.Wait();
    return 0;
  }
};

TEST(WorkerThreadDeathTest, DestroyedWhileRunningEndsTheProgramWithAReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto* w = new Forgotten;
        if (w->Start()) delete w;
      },
      // ThreadSanitizer, where it runs, reports the same misuse first.
      "destroyed while its Run is still running|data race on vptr");
}

}  // namespace

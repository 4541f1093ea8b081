#include <gtest/gtest.h>

#include <atomic>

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

}  // namespace

/*
 * Gives the program events, worker threads and message-loop timers built on the standard library.
 * A wait takes the lowest set event under the shared lock or sleeps on the shared condition, and
 * setting an event wakes the sleepers to look again. A worker runs Run on its own thread, stores
 * the exit code and then sets done_, on which Join waits. Timers sit in a list under a separate
 * lock, and DispatchTimers calls the due ones on its caller's thread.
 */
#include "platform/threads.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace plat {
namespace {

// All events share one lock and one condition: a wait for several events
// then needs nothing more, and the few threads of the program make the
// shared wake-ups cheap.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::condition_variable& Cond() {
  static std::condition_variable c;
  return c;
}

// Index of the lowest set event, consuming it when auto-reset; -1 when none.
int TakeFirstSet(Event* const* events, size_t count, bool (*isSet)(Event*), void (*consume)(Event*)) {
  // The caller holds Lock(), so testing and consuming are one step. With events 1 and 2 set this
  // returns 1 and leaves 2 set for the next wait.
  for (size_t i = 0; i < count; ++i) {
    if (events[i] && isSet(events[i])) {
      consume(events[i]);
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

Event::Event(bool manualReset, bool initiallySet) : manual_(manualReset), set_(initiallySet) {}

Event::~Event() = default;

void Event::Set() {
  {
    std::lock_guard<std::mutex> g(Lock());
    set_ = true;
  }
  // Every sleeper must wake: the condition is shared, so a single notification could go to a
  // thread waiting for another event.
  Cond().notify_all();
}

void Event::Reset() {
  std::lock_guard<std::mutex> g(Lock());
  set_ = false;
}

bool Event::IsSet() const {
  std::lock_guard<std::mutex> g(Lock());
  return set_;
}

bool Event::Wait(uint32_t timeoutMs) {
  Event* self = this;
  return WaitForAny(&self, 1, timeoutMs) == 0;
}

int WaitForAny(Event* const* events, size_t count, uint32_t timeoutMs) {
  if (!events || count == 0) return -1;
  // Made here because this function is a friend of Event and TakeFirstSet is not.
  auto isSet = [](Event* e) { return e->set_; };
  auto consume = [](Event* e) {
    if (!e->manual_) e->set_ = false;
  };
  std::unique_lock<std::mutex> g(Lock());
  int hit = TakeFirstSet(events, count, isSet, consume);
  if (hit >= 0 || timeoutMs == 0) return hit;
  if (timeoutMs == kWaitInfinite) {
    while ((hit = TakeFirstSet(events, count, isSet, consume)) < 0) Cond().wait(g);
    return hit;
  }
  // One fixed deadline, since a Set of any event wakes this wait: woken after 60 of 100 ms, it
  // sleeps only the remaining 40.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while ((hit = TakeFirstSet(events, count, isSet, consume)) < 0) {
    if (Cond().wait_until(g, deadline) == std::cv_status::timeout) {
      // An event may have been set just as the time ran out, so look once more.
      return TakeFirstSet(events, count, isSet, consume);
    }
  }
  return hit;
}

WorkerThread::~WorkerThread() {
  if (!thread_.joinable()) return;
  if (IsRunning() || thread_.get_id() == std::this_thread::get_id()) {
    // Run may still use the derived part, which has been destroyed.
    std::fputs("plat::WorkerThread destroyed while its Run is still running\n", stderr);
    std::abort();
  }
  // Run has returned; what the thread still does touches only this part.
  thread_.join();
}

bool WorkerThread::Start() {
  Join();
  // Cleared before the thread exists: a short Run could otherwise set done_ before the reset, and
  // a later Join would wait for ever.
  done_.Reset();
  {
    std::lock_guard<std::mutex> g(Lock());
    exitCode_ = 0;
    running_ = true;
  }
  try {
    thread_ = std::thread(&WorkerThread::Body, this);
  } catch (...) {
    {
      std::lock_guard<std::mutex> g(Lock());
      running_ = false;
    }
    done_.Set();
    return false;
  }
  return true;
}

void WorkerThread::Body() {
  int code = Run();
  {
    std::lock_guard<std::mutex> g(Lock());
    exitCode_ = code;
    running_ = false;
  }
  // Comes last, so that a thread released by Join finds the exit code in place.
  done_.Set();
}

bool WorkerThread::Join(uint32_t timeoutMs) {
  if (!thread_.joinable()) return true;
  if (thread_.get_id() == std::this_thread::get_id()) return false;
  // std::thread::join has no time-out, so the timed part waits on done_ instead.
  if (!done_.Wait(timeoutMs)) return false;
  thread_.join();
  return true;
}

bool WorkerThread::IsRunning() const {
  std::lock_guard<std::mutex> g(Lock());
  return running_;
}

int WorkerThread::ExitCode() const {
  std::lock_guard<std::mutex> g(Lock());
  return exitCode_;
}

namespace {

struct Timer {
  uint32_t id;
  uint32_t interval;
  uint32_t due;
  TimerProc proc;
  void* user;
};

std::mutex& TimerLock() {
  static std::mutex m;
  return m;
}
std::vector<Timer>& Timers() {
  static std::vector<Timer> t;
  return t;
}
uint32_t g_nextTimerId = 1;

Timer* FindTimer(uint32_t id) {
  for (Timer& t : Timers())
    if (t.id == id) return &t;
  return nullptr;
}

}  // namespace

uint32_t SetTimer(uint32_t intervalMs, TimerProc proc, void* user) {
  if (!proc) return 0;
  const uint32_t interval = intervalMs < kTimerMinimumMs ? kTimerMinimumMs : intervalMs;
  const uint32_t now = TimeMs();
  std::lock_guard<std::mutex> g(TimerLock());
  uint32_t id = g_nextTimerId++;
  // The counter has wrapped; 0 means failure to callers, so take 1.
  if (id == 0) id = g_nextTimerId++;
  Timers().push_back(Timer{id, interval, now + interval, proc, user});
  return id;
}

bool KillTimer(uint32_t timer) {
  std::lock_guard<std::mutex> g(TimerLock());
  std::vector<Timer>& all = Timers();
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (it->id != timer) continue;
    all.erase(it);
    return true;
  }
  return false;
}

uint32_t TimerInterval(uint32_t timer) {
  std::lock_guard<std::mutex> g(TimerLock());
  const Timer* t = FindTimer(timer);
  return t ? t->interval : 0;
}

int DispatchTimers() {
  const uint32_t now = TimeMs();
  std::vector<uint32_t> due;
  {
    std::lock_guard<std::mutex> g(TimerLock());
    // The signed difference survives the clock's wrap: due 0xFFFFFFF8 and now 5 give 13, which is
    // due.
    for (const Timer& t : Timers())
      if (static_cast<int32_t>(now - t.due) >= 0) due.push_back(t.id);
  }
  int fired = 0;
  for (uint32_t id : due) {
    TimerProc proc = nullptr;
    void* user = nullptr;
    {
      // A procedure called before may have killed this timer.
      std::lock_guard<std::mutex> g(TimerLock());
      Timer* t = FindTimer(id);
      if (!t) continue;
      // Counted from now, not from the old due time: interval 10, due 100, now 135 gives 145. Set
      // before the call, so a nested dispatch does not fire it again at once.
      t->due = now + t->interval;
      proc = t->proc;
      user = t->user;
    }
    // Called without the lock, which is not recursive, so the procedure may itself set or kill
    // timers.
    proc(id, user);
    ++fired;
  }
  return fired;
}

uint32_t MsUntilNextTimer(uint32_t limit) {
  const uint32_t now = TimeMs();
  std::lock_guard<std::mutex> g(TimerLock());
  for (const Timer& t : Timers()) {
    const int32_t left = static_cast<int32_t>(t.due - now);
    limit = std::min(limit, left <= 0 ? 0u : static_cast<uint32_t>(left));
  }
  return limit;
}

}  // namespace plat

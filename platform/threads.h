// Events and worker threads in the shape the game uses them: auto- and
// manual-reset events that any thread (the audio callback included) may set,
// waits with a time-out, a wait for the first of several events, a worker
// thread object whose virtual Run is the thread's body, and timers that the
// main thread's message loop delivers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <thread>

namespace plat {

constexpr uint32_t kWaitInfinite = 0xFFFFFFFFu;

class Event {
 public:
  // An auto-reset event is reset by the one wait it releases; a manual-reset
  // event stays set until Reset.
  explicit Event(bool manualReset = false, bool initiallySet = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // True when the event was set within the time-out (milliseconds of real
  // time; kWaitInfinite waits for ever, 0 only tests).
  bool Wait(uint32_t timeoutMs = kWaitInfinite);
  // The current state without consuming it.
  bool IsSet() const;

 private:
  friend int WaitForAny(Event* const* events, size_t count, uint32_t timeoutMs);
  bool manual_;
  bool set_;
};

// Waits until one of the events is set: returns the index of the lowest set
// event (consuming it when it is auto-reset), or -1 when the time-out passes
// or no event is given. Null entries are never set.
int WaitForAny(Event* const* events, size_t count, uint32_t timeoutMs = kWaitInfinite);

// A thread whose body is the virtual Run. Start runs it; the owner makes Run
// return (by an event, typically) and joins it before the derived object goes:
// Run uses the derived part, which is gone by the time the base destructor
// runs. That destructor joins a thread whose Run has returned, and ends the
// program with a report when Run is still running (it would use freed
// members). Start and Join belong to the owning thread; IsRunning and
// ExitCode may be asked from any thread.
class WorkerThread {
 public:
  WorkerThread() = default;
  virtual ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts the thread (waiting first for any thread this object ran before).
  // False when the thread cannot be made.
  bool Start();
  // Waits for the thread to end; true when it has ended (or never ran).
  bool Join(uint32_t timeoutMs = kWaitInfinite);
  bool IsRunning() const;
  // Run's result once the thread has ended, 0 before.
  int ExitCode() const;

 protected:
  virtual int Run() { return 0; }

 private:
  void Body();
  std::thread thread_;
  Event done_{true, false};
  // Both under the events' lock: set by Start, cleared with the exit code as
  // Run returns.
  int exitCode_ = 0;
  bool running_ = false;
};

// Timers of the message loop: a timer calls its procedure every interval
// milliseconds of plat::TimeMs() (the test clock when enabled), on the thread
// that runs DispatchTimers, which PeekMessage of the window module does. A
// late timer fires once, not once per interval missed. Intervals below
// kTimerMinimumMs are raised to it.
constexpr uint32_t kTimerMinimumMs = 10;
using TimerProc = void (*)(uint32_t timer, void* user);
// A new timer's id (never 0); 0 when proc is null.
uint32_t SetTimer(uint32_t intervalMs, TimerProc proc, void* user);
// False when no such timer runs. A procedure may kill its own timer.
bool KillTimer(uint32_t timer);
// The interval of a running timer, 0 for none.
uint32_t TimerInterval(uint32_t timer);
// Calls the procedure of every timer that is due; how many were called.
int DispatchTimers();
// Milliseconds until the first timer falls due (0: one is due now), or limit
// when none falls due sooner: how long the message loop may sleep.
uint32_t MsUntilNextTimer(uint32_t limit);

}  // namespace plat

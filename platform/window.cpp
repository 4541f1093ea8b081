/*
 * Runs the program's one main window and its message queue, either on the SDL backend or on a
 * simulated window held in memory. Nearly every call asks Real() and goes to sdl:: or to the
 * headless state. Posted messages and backend events meet in one locked queue, from which
 * PeekMessage and GetMessage take them, and DispatchMessage hands them to the window procedure.
 * Create and Destroy bypass the queue and call the procedure directly. Presenting a frame also
 * records the picture size, which the conversions between client and picture points depend on.
 */
#include "platform/window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/display_present.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window_backend.h"

namespace plat::win {

namespace {

// Border and caption sizes of the simulated window; the metric functions return the same values in
// headless, so rectangles and metrics agree.
constexpr int kDefaultFrame = 4, kDefaultCaption = 19;

struct Headless {
  bool hasWindow = false;
  bool minimized = false, fullscreen = false, topmost = false;
  // Gives (4, 23), which puts the outer rectangle's corner at the desktop's (0, 0).
  int32_t x = kDefaultFrame, y = kDefaultFrame + kDefaultCaption;  // client origin
  int32_t clientW = 640, clientH = 480;
  int depth = 16;
  int screenW = 1024, screenH = 768;
  std::set<int> keysDown;
  // Oldest first, never longer than frameHistory.
  std::vector<headless::Frame> frames;
  size_t frameHistory = 0;  // frames kept for a test (none unless asked)
  uint64_t presents = 0;
  std::vector<headless::MessageBoxRecord> boxes;
  int answer = 0;  // 0: the default answer of the box's buttons
};

// Kept outside Headless because Reset replaces that struct whole and this switch has to outlast
// it.
std::atomic<bool> g_echoBoxes{false};

// Guards g_queue alone; the other globals here are not covered by it.
std::mutex g_queueMutex;
std::condition_variable g_queueSignal;  // headless waits: a message was posted
std::deque<Message> g_queue;

WndProc g_proc = nullptr;
bool g_created = false;     // CreateMainWindow succeeded and no Destroy yet
bool g_destroying = false;  // inside DestroyMainWindow
bool g_imeEnabled = true;
int g_pictureW = 640, g_pictureH = 480;
std::vector<EventHook> g_hooks;
Headless g_hl;

bool Real() { return !plat::IsHeadless(); }

// Adds a message at the end of the queue. With coalescePaint a Paint is dropped while another one
// waits, since one repaint answers both; the waiting one has already given its signal.
void Push(const Message& m, bool coalescePaint) {
  {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    if (coalescePaint && m.msg == Msg::Paint &&
        std::any_of(g_queue.begin(), g_queue.end(), [](const Message& q) { return q.msg == Msg::Paint; }))
      return;
    g_queue.push_back(m);
  }
  g_queueSignal.notify_all();
  // A thread asleep in sdl::Wait does not watch the condition variable, so it needs its own
  // wake-up.
  if (Real()) sdl::Wake();
}

bool Pop(Message* out, bool remove) {
  std::lock_guard<std::mutex> lock(g_queueMutex);
  if (g_queue.empty()) return false;
  if (out != nullptr) *out = g_queue.front();
  if (remove) g_queue.pop_front();
  return true;
}

bool QueueEmpty() {
  std::lock_guard<std::mutex> lock(g_queueMutex);
  return g_queue.empty();
}

void ClientSize(int* w, int* h) {
  if (Real()) {
    sdl::GetClientSize(w, h);
  } else if (g_hl.fullscreen) {
    *w = g_hl.screenW, *h = g_hl.screenH;
  } else {
    *w = g_hl.clientW, *h = g_hl.clientH;
  }
  // Keeps the area at least 1 by 1, so that the fit never works on an empty one.
  if (*w < 1) *w = 1;
  if (*h < 1) *h = 1;
}

// The picture's place in the client area: scaled to fit, aspect kept, centred
// (the rule the present draws by).
void PictureRect(int* dx, int* dy, int* dw, int* dh) {
  int cw, ch;
  ClientSize(&cw, &ch);
  const Rect r = plat::dd::present::Fit(cw, ch, g_pictureW, g_pictureH);
  *dx = r.left;
  *dy = r.top;
  *dw = r.right - r.left;
  *dh = r.bottom - r.top;
}

// Rounds towards minus infinity, for b above 0: -1 / 2 gives -1, where plain division gives 0. A
// point just left of or above the picture thus stays outside it instead of landing on its first
// column or row.
int FloorDiv(int64_t a, int64_t b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

// The low four bits hold the button set and the icon bits lie above them: YesNo with IconQuestion
// is 0x24, which masks to 4 and answers IdYes.
int DefaultAnswer(uint32_t flags) {
  switch (flags & 0xF) {
    case mb::YesNo: return mb::IdYes;
    default: return mb::IdOk;
  }
}

}  // namespace

namespace detail {
void PostFromEvent(const Message& m) { Push(m, true); }
void RunEventHooks(const void* sdlEvent) {
  // A hook may register another; iterate over a copy.
  std::vector<EventHook> hooks = g_hooks;
  for (auto& h : hooks)
    if (h) h(sdlEvent);
}
}  // namespace detail

bool CreateMainWindow(std::string_view titleSjis, WndProc proc) {
  if (g_created) return false;
  if (Real()) {
    if (!sdl::Create(Cp932ToUtf8(titleSjis))) return false;
  } else {
    g_hl.hasWindow = true;
  }
  g_proc = proc;
  // Set before the procedure is called, so that HasWindow is already true while it handles Create.
  g_created = true;
  if (g_proc != nullptr) g_proc(Msg::Create, 0, 0);
  return true;
}

bool HasWindow() { return g_created; }

void DestroyMainWindow() {
  if (!g_created || g_destroying) return;
  // Stops a second destruction when the procedure calls DestroyMainWindow again while handling
  // Destroy.
  g_destroying = true;
  if (g_proc != nullptr) g_proc(Msg::Destroy, 0, 0);  // the window still answers queries here
  if (Real())
    sdl::Destroy();
  else
    g_hl.hasWindow = false;
  g_created = false;
  g_destroying = false;
}

// Timers and the pump come before the look at the queue, so a message posted by a timer procedure
// can be returned by this same call.
bool PeekMessage(Message* out, bool remove) {
  plat::DispatchTimers();  // timer procedures run from the message loop
  if (Real()) sdl::Pump();
  return Pop(out, remove);
}

bool GetMessage(Message* out) {
  Message m;
  for (;;) {
    if (Real()) sdl::Pump();
    if (Pop(&m, true)) break;
    if (!Real()) {
      // Nothing will ever arrive in headless: an empty queue ends the loop.
      m = Message{Msg::Quit, 0, 0};
      break;
    }
    plat::DispatchTimers();
    // Sleeps until the next timer, at most 100 ms, and then the loop looks at the queue again.
    sdl::Wait(plat::MsUntilNextTimer(100));
  }
  // Copied for Quit too, so that the caller can read the exit code from wParam.
  if (out != nullptr) *out = m;
  return m.msg != Msg::Quit;
}

void DispatchMessage(const Message& m) {
  // Quit is never dispatched; messages for a window that is gone are dropped.
  if (m.msg == Msg::Quit || !g_created || g_proc == nullptr) return;
  g_proc(m.msg, m.wParam, m.lParam);
}

void PostMessage(const Message& m) { Push(m, false); }

void PostQuitMessage(int exitCode) {
  // Widened with its sign, so -1 comes back as -1 when wParam is cast to int. Messages queued
  // earlier are still delivered first.
  Push(Message{Msg::Quit, static_cast<uintptr_t>(static_cast<intptr_t>(exitCode)), 0}, false);
}

void WaitForMessage(uint32_t maxMs) {
  if (Real()) sdl::Pump();
  // Shortens the sleep to the next timer; 0 means one is due now, and the caller has to get back
  // to dispatching.
  maxMs = plat::MsUntilNextTimer(maxMs);
  if (!QueueEmpty() || maxMs == 0) return;
  if (Real()) return sdl::Wait(maxMs);
  if (plat::fakeclock::Enabled()) return;  // the test moves the clock itself
  std::unique_lock<std::mutex> lock(g_queueMutex);
  // The predicate is checked under the lock before sleeping, so a message posted since the
  // QueueEmpty test above is not missed.
  g_queueSignal.wait_for(lock, std::chrono::milliseconds(maxMs), [] { return !g_queue.empty(); });
}

Rect GetWindowRect() {
  if (Real()) return sdl::GetWindowRect();
  if (g_hl.fullscreen) return Rect{0, 0, g_hl.screenW, g_hl.screenH};
  // Grows the client area by the frame on each side and the caption on top: the default 640x480
  // client gives an outer size of 648x507.
  return Rect{g_hl.x - kDefaultFrame, g_hl.y - kDefaultFrame - kDefaultCaption, g_hl.x + g_hl.clientW + kDefaultFrame,
              g_hl.y + g_hl.clientH + kDefaultFrame};
}

void MoveWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (Real()) return sdl::MoveWindow(x, y, width, height);
  // The inverse of GetWindowRect: the arguments describe the outer window, the stored values its
  // client area. An outer 648x507 gives back 640x480, and sizes too small for the frame end at 1.
  g_hl.x = x + kDefaultFrame;
  g_hl.y = y + kDefaultFrame + kDefaultCaption;
  g_hl.clientW = std::max(1, width - 2 * kDefaultFrame);
  g_hl.clientH = std::max(1, height - 2 * kDefaultFrame - kDefaultCaption);
}

void SetClientSize(int32_t width, int32_t height) {
  if (Real()) return sdl::SetClientSize(width, height);
  g_hl.clientW = std::max(1, width);
  g_hl.clientH = std::max(1, height);
}

bool IsMinimized() { return Real() ? sdl::IsMinimized() : g_hl.minimized; }

void SetFullscreen(bool on) {
  if (Real()) return sdl::SetFullscreen(on);
  // The client size is left alone, so the window has its old size again after full screen.
  g_hl.fullscreen = on;
}

bool IsFullscreen() { return Real() ? sdl::IsFullscreen() : g_hl.fullscreen; }

void SetTopmost(bool on) {
  if (Real()) return sdl::SetTopmost(on);
  g_hl.topmost = on;
}

void SetImeEnabled(bool on) {
  // Remembered for both backends, since ImeEnabled answers from here without asking SDL.
  g_imeEnabled = on;
  if (Real()) sdl::SetImeEnabled(on);
}

bool ImeEnabled() { return g_imeEnabled; }

void ShowAndActivate() {
  if (Real()) return sdl::ShowAndActivate();
  g_hl.minimized = false;
}

int ScreenWidth() { return Real() ? sdl::ScreenWidth() : g_hl.screenW; }
int ScreenHeight() { return Real() ? sdl::ScreenHeight() : g_hl.screenH; }

int FrameWidth() {
  if (!Real()) return kDefaultFrame;
  int w, h, c;
  sdl::Borders(&w, &h, &c);
  return w;
}
int FrameHeight() {
  if (!Real()) return kDefaultFrame;
  int w, h, c;
  sdl::Borders(&w, &h, &c);
  return h;
}
int CaptionHeight() {
  if (!Real()) return kDefaultCaption;
  int w, h, c;
  sdl::Borders(&w, &h, &c);
  return c;
}

int DesktopDepth() { return Real() ? 16 : g_hl.depth; }

bool IsKeyDownAsync(int virtualKey) {
  if (Real()) return sdl::IsKeyDown(virtualKey);
  return g_hl.keysDown.count(virtualKey) != 0;
}

void PresentFrame16(const uint16_t* pixels, int width, int height, int pitch, bool is565) {
  // Bad frames are ignored without being counted. The pitch is in bytes and a pixel takes two, so
  // a 640 pixel row needs at least 1280.
  if (pixels == nullptr || width <= 0 || height <= 0 || pitch < width * 2) return;
  // Recorded before the backends part, so that point conversion follows the latest frame in both.
  g_pictureW = width;
  g_pictureH = height;
  if (Real()) return sdl::Present(pixels, width, height, pitch, is565);
  ++g_hl.presents;
  // Only the frames a test asked for are kept; the oldest one's buffer is
  // reused for the newest.
  if (g_hl.frameHistory == 0) return;
  // Grows up to the history size, then rotates: A B C becomes B C A, and the buffer of A is
  // overwritten with the new frame.
  if (g_hl.frames.size() < g_hl.frameHistory) g_hl.frames.emplace_back();
  else std::rotate(g_hl.frames.begin(), g_hl.frames.begin() + 1, g_hl.frames.end());
  headless::Frame& f = g_hl.frames.back();
  f.width = width;
  f.height = height;
  f.is565 = is565;
  f.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  // Stepped as bytes because the pitch may include padding after each row; the copy is packed
  // without it.
  const auto* row = reinterpret_cast<const uint8_t*>(pixels);
  for (int y = 0; y < height; ++y, row += pitch)
    std::copy_n(reinterpret_cast<const uint16_t*>(row), width, f.pixels.data() + static_cast<size_t>(y) * width);
}

void RepaintWhole() {
  if (Real()) sdl::RepaintWhole();
}

void ClientToPicture(int cx, int cy, int* px, int* py) {
  int dx, dy, dw, dh;
  PictureRect(&dx, &dy, &dw, &dh);
  // Takes off the bar, then scales; the product is formed in 64 bits so that it cannot overflow.
  // With a 640 wide picture shown 1280 wide from 0, client 101 gives 50.
  if (px != nullptr) *px = FloorDiv(static_cast<int64_t>(cx - dx) * g_pictureW, dw);
  if (py != nullptr) *py = FloorDiv(static_cast<int64_t>(cy - dy) * g_pictureH, dh);
}

void PictureToClient(int px, int py, int* cx, int* cy) {
  int dx, dy, dw, dh;
  PictureRect(&dx, &dy, &dw, &dh);
  // Scales first and then adds the bar. Rounding makes the round trip inexact: in the doubled
  // picture client 101 maps to 50, and 50 maps back to 100.
  if (cx != nullptr) *cx = dx + FloorDiv(static_cast<int64_t>(px) * dw, g_pictureW);
  if (cy != nullptr) *cy = dy + FloorDiv(static_cast<int64_t>(py) * dh, g_pictureH);
}

void* SdlWindow() { return Real() ? sdl::Window() : nullptr; }

void AddEventHook(EventHook hook) { g_hooks.push_back(std::move(hook)); }

int MessageBox(std::string_view textSjis, std::string_view captionSjis, uint32_t flags) {
  if (Real()) return sdl::MessageBox(Cp932ToUtf8(textSjis), Cp932ToUtf8(captionSjis), flags);
  // Headless never blocks: the box is recorded with its CP932 bytes unconverted, and an answer is
  // returned at once.
  g_hl.boxes.push_back(headless::MessageBoxRecord{std::string(textSjis), std::string(captionSjis), flags});
  if (g_echoBoxes.load()) {
    const std::string caption = Cp932ToUtf8(captionSjis), text = Cp932ToUtf8(textSjis);
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    std::fflush(stderr);
  }
  return g_hl.answer != 0 ? g_hl.answer : DefaultAnswer(flags);
}

namespace headless {

void Reset() {
  {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_queue.clear();
  }
  // A fresh struct also brings back the default screen size, depth, answer and a frame history of
  // 0. Event hooks stay registered.
  g_hl = Headless{};
  g_proc = nullptr;
  g_created = false;
  g_destroying = false;
  g_imeEnabled = true;
  g_pictureW = 640;
  g_pictureH = 480;
}

void Send(Message m) { Push(m, false); }
void SetDesktopDepth(int bits) { g_hl.depth = bits; }
void SetScreenSize(int width, int height) {
  g_hl.screenW = width;
  g_hl.screenH = height;
}
void SetKeyDownAsync(int virtualKey, bool down) {
  if (down)
    g_hl.keysDown.insert(virtualKey);
  else
    g_hl.keysDown.erase(virtualKey);
}
void SetMinimized(bool on) { g_hl.minimized = on; }
// Refers to the live list, which the next PresentFrame16 may reorder or overwrite.
const std::vector<Frame>& Frames() { return g_hl.frames; }
uint64_t PresentCount() { return g_hl.presents; }
void SetFrameHistory(size_t n) {
  // Lowering the number drops the oldest frames at once: with five kept and n = 2, the first three
  // go.
  g_hl.frameHistory = n;
  if (g_hl.frames.size() > n)
    g_hl.frames.erase(g_hl.frames.begin(), g_hl.frames.end() - static_cast<std::ptrdiff_t>(n));
}
const std::vector<MessageBoxRecord>& MessageBoxes() { return g_hl.boxes; }
// An answer of 0 brings back the default for the box's buttons.
void SetMessageBoxAnswer(int answer) { g_hl.answer = answer; }
void EchoMessageBoxes(bool on) { g_echoBoxes.store(on); }

}  // namespace headless

}  // namespace plat::win

// The one main window and its message queue.
//
// Real backend: an SDL2 window whose client area shows the 640x480 picture;
// full screen is desktop full screen with the picture scaled to fit, aspect
// kept. SDL events become the messages the game's window procedure handles.
// Headless backend: a message queue the test fills; presented frames and
// message boxes are recorded.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::win {

enum class Msg : uint32_t {
  Create = 0x0001,
  Destroy = 0x0002,
  Activate = 0x0006,       // wParam low word: 0 inactive, 1 active, 2 active by click; high word: minimised
  Paint = 0x000F,
  Close = 0x0010,
  Quit = 0x0012,           // wParam: exit code; never dispatched
  ActivateApp = 0x001C,    // wParam: 1 the program becomes active, 0 it loses activation
  NcActivate = 0x0086,     // wParam: active flag
  KeyDown = 0x0100,        // wParam: virtual-key code
  Char = 0x0102,           // wParam: character (CP932 byte or ASCII)
  Command = 0x0111,
};

struct Message {
  Msg msg = Msg::Create;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Virtual-key codes the game uses.
namespace vk {
constexpr int NonConvert = 0x1D;
constexpr int F4 = 0x73;
}  // namespace vk

using WndProc = intptr_t (*)(Msg msg, uintptr_t wParam, intptr_t lParam);

// Creates and shows the main window with its title (CP932) and procedure; the
// procedure receives Create before this returns. False on failure.
bool CreateMainWindow(std::string_view titleSjis, WndProc proc);
bool HasWindow();
// Destroys the window: the procedure receives Destroy first, synchronously.
void DestroyMainWindow();

// Message queue in the order of the events. PeekMessage with remove false
// leaves the message waiting. GetMessage waits for one; false for Quit (in
// headless, where nothing else can arrive, an empty queue reads as Quit 0).
// Messages for a window that has been destroyed are not dispatched.
bool PeekMessage(Message* out, bool remove);
bool GetMessage(Message* out);
void DispatchMessage(const Message& m);
void PostMessage(const Message& m);
void PostQuitMessage(int exitCode);
// Blocks until a message may be waiting, a timer (plat::SetTimer) falls due
// or maxMs have passed (the idle wait of the message loop; never longer than maxMs). In
// headless it sleeps on the real clock until a message is posted (from any
// thread) and returns at once while the test clock is on.
void WaitForMessage(uint32_t maxMs);


// Window placement in desktop pixels: the outer rectangle of the window.
Rect GetWindowRect();
void MoveWindow(int32_t x, int32_t y, int32_t width, int32_t height);
// Client-area size; the picture is scaled into it.
void SetClientSize(int32_t width, int32_t height);
bool IsMinimized();
void SetFullscreen(bool on);
bool IsFullscreen();
void SetTopmost(bool on);
void ShowAndActivate();
// The input method (on by default). Off, typed keys still give their
// characters (as Windows does with the IME switched off), but no composition.
void SetImeEnabled(bool on);
bool ImeEnabled();

// Desktop metrics (the classic system metrics).
int ScreenWidth();
int ScreenHeight();
int FrameWidth();    // border width of a framed window
int FrameHeight();
int CaptionHeight();
// Colour depth of the desktop: 16 on the real backend (the picture is converted
// when shown), settable in headless.
int DesktopDepth();

// State of a key now (virtual-key code), read outside the message queue.
bool IsKeyDownAsync(int virtualKey);

// Shows a 16-bit frame (565, or 555 when is565 is false) in the window, scaled
// to the client area with its aspect kept, black bars beside it. pitch is in
// bytes. The real backend shows only frames whose picture changed, and of
// those only the rectangles that changed, except after RepaintWhole, an
// expose, a resize, a full-screen switch or a present that failed.
void PresentFrame16(const uint16_t* pixels, int width, int height, int pitch, bool is565);
// The next frame presented is shown whole (the display device was made anew).
void RepaintWhole();
// Maps a point of the client area to picture coordinates (of the last
// presented frame's size, 640x480 before any). Points in the black bars
// beside the picture map outside 0..size-1; callers clamp.
void ClientToPicture(int cx, int cy, int* px, int* py);
void PictureToClient(int px, int py, int* cx, int* cy);

// The SDL window (SDL_Window*) on the real backend, null in headless.
void* SdlWindow();
// Raw SDL events (SDL_Event*) seen by the pump, for the input module.
using EventHook = std::function<void(const void* sdlEvent)>;
void AddEventHook(EventHook hook);

// Message boxes. Flags and answers keep the classic values.
namespace mb {
constexpr uint32_t Ok = 0x0, OkCancel = 0x1, YesNo = 0x4, IconError = 0x10, IconQuestion = 0x20,
                   IconWarning = 0x30, IconInfo = 0x40, TaskModal = 0x2000;
constexpr int IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7;
}  // namespace mb
// Text and caption in CP932; shown in UTF-8. Returns the button pressed.
int MessageBox(std::string_view textSjis, std::string_view captionSjis, uint32_t flags);

namespace headless {
// Resets the headless window state: no window, empty queue, no records.
void Reset();
// Messages the test sends (as if the user acted).
void Send(Message m);
void SetDesktopDepth(int bits);
void SetScreenSize(int width, int height);
void SetKeyDownAsync(int virtualKey, bool down);
void SetMinimized(bool on);
struct Frame {
  int width = 0, height = 0;
  bool is565 = true;
  std::vector<uint16_t> pixels;  // width * height, rows packed
};
const std::vector<Frame>& Frames();
uint64_t PresentCount();
// Keep the last `n` presented frames. None are kept unless a test asks (a
// headless run copies no frame); Reset asks for none again.
void SetFrameHistory(size_t n);
struct MessageBoxRecord {
  std::string text, caption;  // CP932 as given
  uint32_t flags = 0;
};
const std::vector<MessageBoxRecord>& MessageBoxes();
// Answer given to the next message boxes (IdOk by default; for Yes/No IdYes).
void SetMessageBoxAnswer(int answer);
// The program run without a window also writes each message box to stderr
// ("caption: text" in UTF-8), so a scripted run shows why it stopped. Off
// by default (tests read the records); Reset leaves it as it is.
void EchoMessageBoxes(bool on);
}  // namespace headless

}  // namespace plat::win

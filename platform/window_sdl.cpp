// SDL2 backend of the main window.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/display_present.h"
#include "platform/text.h"
#include "platform/window_backend.h"
#include "platform/window_keys.h"

namespace plat::win::sdl {

namespace {

constexpr int kDefaultFrame = 4, kDefaultCaption = 19;

// How frames reach the window. By default the program converts and scales the
// picture itself into the window's own surface (shared memory on X11, no GPU
// and no renderer threads), updating only the rectangles that changed.
// VELTRANE_PRESENT=renderer picks SDL's renderer (a streaming texture the
// renderer scales), for machines where its GPU path costs less.
enum class Path { Surface, Renderer };
Path g_path = Path::Surface;
plat::dd::present::ChangeTracker g_changes;
bool g_wholeNext = true;  // the next present shows the whole picture and the bars
SDL_Surface* g_shownSurface = nullptr;  // the surface of the last present, and its shape
int g_shownW = 0, g_shownH = 0;
uint32_t g_shownFormat = 0;

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
int g_texW = 0, g_texH = 0;
bool g_tex565 = true;
bool g_ownVideo = false;
// The window's place and size before it went full screen.
SDL_Rect g_windowed{};
bool g_haveWindowed = false;
bool g_textInput = true;  // SDL text input (and with it the input method) on
std::atomic<uint32_t> g_wakeEvent{0};

uint32_t WakeEventType() {
  uint32_t t = g_wakeEvent.load();
  if (t == 0) {
    t = SDL_RegisterEvents(1);
    if (t == static_cast<uint32_t>(-1)) t = SDL_USEREVENT;
    g_wakeEvent.store(t);
  }
  return t;
}

void Post(Msg msg, uintptr_t wParam = 0, intptr_t lParam = 0) { detail::PostFromEvent(Message{msg, wParam, lParam}); }

bool AltHeld(uint16_t mod) { return (mod & KMOD_ALT) != 0; }

void Translate(const SDL_Event& e) {
  detail::RunEventHooks(&e);
  if (g_window == nullptr) return;
  switch (e.type) {
    case SDL_WINDOWEVENT: {
      if (e.window.windowID != SDL_GetWindowID(g_window)) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // The order Windows sends them when the program comes to the front.
          Post(Msg::ActivateApp, 1);
          Post(Msg::NcActivate, 1);
          Post(Msg::Activate, 1 | (IsMinimized() ? 0x10000u : 0u));
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Post(Msg::NcActivate, 0);
          Post(Msg::Activate, 0 | (IsMinimized() ? 0x10000u : 0u));
          Post(Msg::ActivateApp, 0);
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // What the window showed may be gone: the paint shows it whole.
          g_wholeNext = true;
          Post(Msg::Paint);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          Post(Msg::Close);
          break;
        default:
          break;
      }
      break;
    }
    case SDL_QUIT:
      // Interrupt signal or the session closing: ask the window to close.
      Post(Msg::Close);
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = e.key.keysym;
      const int vk = keys::VirtualKeyFromSdl(k.sym, k.scancode);
      if (vk == 0) break;
      if (AltHeld(k.mod) || vk == 0x12) {
        // System keys do not reach the window procedure; Alt+F4 closes.
        if (vk == 0x73 && !e.key.repeat) Post(Msg::Close);
        break;
      }
      Post(Msg::KeyDown, static_cast<uintptr_t>(vk), e.key.repeat ? 0x40000001 : 1);
      int c = keys::CharFromVirtualKey(vk);
      if (c == 0 && !g_textInput) c = keys::CharFromSdlKey(k.sym, k.mod);
      if (c != 0) Post(Msg::Char, static_cast<uintptr_t>(c), 1);
      break;
    }
    case SDL_TEXTINPUT: {
      // One character message per CP932 byte, as a multibyte window gets them.
      const std::string sjis = Utf8ToCp932(e.text.text);
      for (unsigned char c : sjis) Post(Msg::Char, c, 1);
      break;
    }
    default:
      break;
  }
}

void DestroyTexture() {
  if (g_texture != nullptr) SDL_DestroyTexture(g_texture);
  g_texture = nullptr;
  g_texW = g_texH = 0;
}

// The window's own surface, black; false when there is none or the
// conversion cannot write its format.
bool StartSurface() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* s = SDL_GetWindowSurface(g_window);
  if (s == nullptr) return false;
  const SDL_PixelFormat* f = s->format;
  if (!plat::dd::present::Supported(f->BytesPerPixel, f->Rmask, f->Gmask, f->Bmask)) {
    SDL_SetError("pixel format %s", SDL_GetPixelFormatName(f->format));
    return false;
  }
  SDL_FillRect(s, nullptr, 0);
  SDL_UpdateWindowSurface(g_window);
  return true;
}

bool StartRenderer() {
  g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_ACCELERATED);
  if (g_renderer == nullptr) g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
  if (g_renderer == nullptr) {
    std::fprintf(stderr, "renderer creation failed: %s\n", SDL_GetError());
    return false;
  }
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  SDL_RenderPresent(g_renderer);
  return true;
}

}  // namespace

bool Create(const std::string& titleUtf8) {
  if (g_window != nullptr) return false;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "video start-up failed: %s\n", SDL_GetError());
      return false;
    }
    g_ownVideo = true;
  }
  // Without a display SDL may fall back to a driver that shows nothing; the
  // program would run unseen for ever. Only a driver asked for by name (an
  // SDL_VIDEODRIVER setting) may be one of those.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked == nullptr || std::strstr(asked, driver) == nullptr) {
      std::fprintf(stderr,
                   "no display: SDL found only its \"%s\" video driver, which shows nothing. Run with "
                   "VELTRANE_HEADLESS=1 to play without a window, or set SDL_VIDEODRIVER=%s to use it anyway.\n",
                   driver, driver);
      Destroy();
      return false;
    }
  }
  WakeEventType();
  g_window = SDL_CreateWindow(titleUtf8.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                              SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (g_window == nullptr) {
    std::fprintf(stderr, "window creation failed: %s\n", SDL_GetError());
    Destroy();
    return false;
  }
  const char* path = std::getenv("VELTRANE_PRESENT");
  g_path = (path != nullptr && std::strcmp(path, "renderer") == 0) ? Path::Renderer : Path::Surface;
  if (g_path == Path::Surface && !StartSurface()) {
    std::fprintf(stderr, "window surface unavailable (%s); presenting through the renderer\n", SDL_GetError());
    g_path = Path::Renderer;
  }
  if (g_path == Path::Renderer && !StartRenderer()) {
    Destroy();
    return false;
  }
  g_wholeNext = true;
  g_changes.Invalidate();
  if (g_textInput)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
  return true;
}

void SetImeEnabled(bool on) {
  g_textInput = on;
  if (g_window == nullptr) return;
  if (on)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

void Destroy() {
  DestroyTexture();
  if (g_renderer != nullptr) SDL_DestroyRenderer(g_renderer);
  g_renderer = nullptr;
  if (g_window != nullptr) {
    SDL_StopTextInput();
    SDL_DestroyWindow(g_window);
  }
  g_window = nullptr;
  g_shownSurface = nullptr;
  g_haveWindowed = false;
  if (g_ownVideo) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_ownVideo = false;
  }
}

bool Exists() { return g_window != nullptr; }
void* Window() { return g_window; }

void Pump() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) Translate(e);
}

void Wait(uint32_t maxMs) {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
    SDL_Delay(std::min<uint32_t>(maxMs, 100));
    return;
  }
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min<uint32_t>(maxMs, 0x7FFFFFFF))) != 0) Translate(e);
  Pump();
}

void Wake() {
  const uint32_t t = g_wakeEvent.load();
  if (t == 0 || SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event e{};
  e.type = t;
  SDL_PushEvent(&e);
}

void Borders(int* frameW, int* frameH, int* caption) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (g_window != nullptr && !IsFullscreen() &&
      SDL_GetWindowBordersSize(g_window, &top, &left, &bottom, &right) == 0 && (top | left | bottom | right) != 0) {
    *frameW = left;
    *frameH = bottom;
    *caption = std::max(0, top - bottom);
    return;
  }
  *frameW = kDefaultFrame;
  *frameH = kDefaultFrame;
  *caption = kDefaultCaption;
}

Rect GetWindowRect() {
  if (g_window == nullptr) return Rect{};
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(g_window, &x, &y);
  SDL_GetWindowSize(g_window, &w, &h);
  if (IsFullscreen()) return Rect{x, y, x + w, y + h};
  int fw, fh, cap;
  Borders(&fw, &fh, &cap);
  return Rect{x - fw, y - fh - cap, x + w + fw, y + h + fh};
}

void MoveWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (g_window == nullptr) return;
  int fw, fh, cap;
  Borders(&fw, &fh, &cap);
  SDL_SetWindowPosition(g_window, x + fw, y + fh + cap);
  SDL_SetWindowSize(g_window, std::max(1, width - 2 * fw), std::max(1, height - 2 * fh - cap));
}

void SetClientSize(int32_t width, int32_t height) {
  if (g_window != nullptr) SDL_SetWindowSize(g_window, std::max(1, width), std::max(1, height));
}

void GetClientSize(int* width, int* height) {
  *width = 640;
  *height = 480;
  if (g_window != nullptr) SDL_GetWindowSize(g_window, width, height);
}

bool IsMinimized() { return g_window != nullptr && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_MINIMIZED) != 0; }

void SetFullscreen(bool on) {
  if (g_window == nullptr) return;
  g_wholeNext = true;
  const bool was = IsFullscreen();
  if (on && !was) {
    // SDL takes a full-screen window to cover its display at once, but only a
    // window manager acts on the request: without one the window would stay
    // where and as large as it was, and the renderer would draw a display-sized
    // picture into it (scaled wrong and cut off). Placing it over the display
    // first makes the window and SDL agree whether or not the request is
    // honoured; the windowed place is put back when full screen ends.
    SDL_GetWindowPosition(g_window, &g_windowed.x, &g_windowed.y);
    SDL_GetWindowSize(g_window, &g_windowed.w, &g_windowed.h);
    g_haveWindowed = true;
    const int index = SDL_GetWindowDisplayIndex(g_window);
    SDL_Rect b{};
    if (index >= 0 && SDL_GetDisplayBounds(index, &b) == 0 && b.w > 0 && b.h > 0) {
      SDL_SetWindowPosition(g_window, b.x, b.y);
      SDL_SetWindowSize(g_window, b.w, b.h);
    }
  }
  SDL_SetWindowFullscreen(g_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!on && was && g_haveWindowed) {
    SDL_SetWindowSize(g_window, g_windowed.w, g_windowed.h);
    SDL_SetWindowPosition(g_window, g_windowed.x, g_windowed.y);
    g_haveWindowed = false;
  }
}

bool IsFullscreen() {
  return g_window != nullptr && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SetTopmost(bool on) {
  if (g_window != nullptr) SDL_SetWindowAlwaysOnTop(g_window, on ? SDL_TRUE : SDL_FALSE);
}

void ShowAndActivate() {
  if (g_window == nullptr) return;
  SDL_ShowWindow(g_window);
  SDL_RestoreWindow(g_window);
  SDL_RaiseWindow(g_window);
}

namespace {
SDL_DisplayMode DesktopMode() {
  SDL_DisplayMode m{};
  m.w = 640;
  m.h = 480;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return m;
  int index = g_window != nullptr ? SDL_GetWindowDisplayIndex(g_window) : 0;
  if (index < 0) index = 0;
  SDL_DisplayMode d{};
  if (SDL_GetDesktopDisplayMode(index, &d) == 0 && d.w > 0 && d.h > 0) m = d;
  return m;
}
}  // namespace

int ScreenWidth() { return DesktopMode().w; }
int ScreenHeight() { return DesktopMode().h; }

bool IsKeyDown(int virtualKey) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  SDL_PumpEvents();  // the key state follows the events SDL has read
  if (virtualKey >= 1 && virtualKey <= 6 && virtualKey != 3) {
    const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    const int button = virtualKey == 1 ? SDL_BUTTON_LEFT
                       : virtualKey == 2 ? SDL_BUTTON_RIGHT
                       : virtualKey == 4 ? SDL_BUTTON_MIDDLE
                       : virtualKey == 5 ? SDL_BUTTON_X1
                                         : SDL_BUTTON_X2;
    return (buttons & SDL_BUTTON(button)) != 0;
  }
  int count = 0;
  const uint8_t* state = SDL_GetKeyboardState(&count);
  if (state == nullptr) return false;
  for (int s = 0; s < count; ++s) {
    if (state[s] == 0) continue;
    const auto sc = static_cast<SDL_Scancode>(s);
    const int vk = keys::VirtualKeyFromSdl(SDL_GetKeyFromScancode(sc), sc);
    if (vk == virtualKey) return true;
    // Left and right variants of the modifier keys.
    if ((virtualKey == 0xA0 && sc == SDL_SCANCODE_LSHIFT) || (virtualKey == 0xA1 && sc == SDL_SCANCODE_RSHIFT) ||
        (virtualKey == 0xA2 && sc == SDL_SCANCODE_LCTRL) || (virtualKey == 0xA3 && sc == SDL_SCANCODE_RCTRL) ||
        (virtualKey == 0xA4 && sc == SDL_SCANCODE_LALT) || (virtualKey == 0xA5 && sc == SDL_SCANCODE_RALT))
      return true;
  }
  return false;
}

void RepaintWhole() { g_wholeNext = true; }

namespace {

// The renderer's present: the picture into a streaming texture of its own
// format, scaled and letterboxed by the renderer. False when it failed.
bool PresentRenderer(const uint16_t* pixels, int width, int height, int pitch, bool is565) {
  if (g_renderer == nullptr) return false;
  if (g_texture == nullptr || g_texW != width || g_texH != height || g_tex565 != is565) {
    DestroyTexture();
    g_texture = SDL_CreateTexture(g_renderer, is565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555,
                                  SDL_TEXTUREACCESS_STREAMING, width, height);
    if (g_texture == nullptr) return false;
    g_texW = width;
    g_texH = height;
    g_tex565 = is565;
  }
  if (SDL_UpdateTexture(g_texture, nullptr, pixels, pitch) != 0) return false;

  // Letterbox in output pixels (which may be finer than window coordinates).
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(g_renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
  const Rect fit = plat::dd::present::Fit(ow, oh, width, height);
  const SDL_Rect dst{fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top};
  // Whole multiples stay sharp; other scales are smoothed.
  const bool whole = dst.w % width == 0 && dst.h % height == 0 && dst.w / width == dst.h / height;
  SDL_SetTextureScaleMode(g_texture, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_RenderSetViewport(g_renderer, nullptr);
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  SDL_RenderCopy(g_renderer, g_texture, nullptr, &dst);
  SDL_RenderPresent(g_renderer);
  return true;
}

// The window surface's present: the changed rectangles (or, when the surface
// is new or the last present failed, the whole picture with its bars)
// converted and scaled into the surface, and only those rectangles sent.
bool PresentSurface(const plat::dd::present::Picture& pic, std::vector<Rect> rects, bool whole) {
  namespace pr = plat::dd::present;
  SDL_Surface* s = SDL_GetWindowSurface(g_window);
  if (s == nullptr) return false;
  const SDL_PixelFormat* f = s->format;
  if (s != g_shownSurface || s->w != g_shownW || s->h != g_shownH || f->format != g_shownFormat) {
    if (!pr::Supported(f->BytesPerPixel, f->Rmask, f->Gmask, f->Bmask)) return false;
    whole = true;
  }
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  const pr::Target target{static_cast<uint8_t*>(s->pixels), s->w, s->h, s->pitch, f->BytesPerPixel,
                          f->Rmask, f->Gmask, f->Bmask};
  const Rect place = pr::Fit(s->w, s->h, pic.width, pic.height);
  if (whole) {
    rects.assign(1, Rect{0, 0, pic.width, pic.height});
    pr::FillBars(target, place);
  }
  std::vector<SDL_Rect> sent;
  for (const Rect& r : rects) {
    const Rect d = pr::Draw(target, place, pic, r);
    if (d.left < d.right && d.top < d.bottom) sent.push_back(SDL_Rect{d.left, d.top, d.right - d.left, d.bottom - d.top});
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  g_shownSurface = s;
  g_shownW = s->w;
  g_shownH = s->h;
  g_shownFormat = f->format;
  if (whole) return SDL_UpdateWindowSurface(g_window) == 0;
  if (sent.empty()) return true;
  return SDL_UpdateWindowSurfaceRects(g_window, sent.data(), static_cast<int>(sent.size())) == 0;
}

}  // namespace

void Present(const uint16_t* pixels, int width, int height, int pitch, bool is565) {
  if (g_window == nullptr) return;
  // Only a frame whose picture changed is shown (unless it must be whole).
  const plat::dd::present::Picture pic{pixels, width, height, pitch, is565};
  bool fresh = false;
  std::vector<Rect> rects = g_changes.Changes(pic, &fresh);
  const bool whole = g_wholeNext || fresh;
  if (rects.empty() && !whole) return;
  const bool ok = g_path == Path::Renderer ? PresentRenderer(pixels, width, height, pitch, is565)
                                           : PresentSurface(pic, std::move(rects), whole);
  // A present that failed leaves the window unknown: the next one is whole.
  g_wholeNext = !ok;
}

int MessageBox(const std::string& textUtf8, const std::string& captionUtf8, uint32_t flags) {
  const uint32_t kind = flags & 0xF;
  SDL_MessageBoxButtonData buttons[2];
  int count = 0;
  int fallback = mb::IdOk;
  if (kind == mb::YesNo) {
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, mb::IdYes, "Yes"};
    buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, mb::IdNo, "No"};
    count = 2;
    fallback = mb::IdNo;
  } else if (kind == mb::OkCancel) {
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, mb::IdOk, "OK"};
    buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, mb::IdCancel, "Cancel"};
    count = 2;
    fallback = mb::IdCancel;
  } else {
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, mb::IdOk, "OK"};
    count = 1;
  }
  uint32_t sdlFlags = SDL_MESSAGEBOX_INFORMATION;
  switch (flags & 0xF0) {
    case mb::IconError: sdlFlags = SDL_MESSAGEBOX_ERROR; break;
    case mb::IconWarning: sdlFlags = SDL_MESSAGEBOX_WARNING; break;
    default: break;
  }
  SDL_MessageBoxData data{};
  data.flags = sdlFlags;
  data.window = g_window;
  data.title = captionUtf8.c_str();
  data.message = textUtf8.c_str();
  data.numbuttons = count;
  data.buttons = buttons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
    // No way to show it: keep the text on stderr and take the cautious answer.
    std::fprintf(stderr, "[%s] %s\n", captionUtf8.c_str(), textUtf8.c_str());
    return fallback;
  }
  return pressed;
}

}  // namespace plat::win::sdl

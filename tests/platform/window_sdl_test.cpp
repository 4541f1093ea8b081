// The SDL backend of the window, on whatever video driver SDL finds (the
// tests run with the dummy driver; under an X server it opens a real window).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/window.h"

namespace win = plat::win;

namespace {

std::vector<win::Message> g_dispatched;

intptr_t Proc(win::Msg msg, uintptr_t wParam, intptr_t lParam) {
  g_dispatched.push_back({msg, wParam, lParam});
  return 0;
}

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a display, the dummy driver (whose software renderer can be
    // read back) rather than whatever off-screen driver SDL would pick.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("SDL_VIDEODRIVER") == nullptr)
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    plat::UseHeadless(false);
    win::headless::Reset();
    g_dispatched.clear();
  }
  void TearDown() override {
    win::DestroyMainWindow();
    win::headless::Reset();
    plat::UseHeadless(true);
  }

  // Drains the queue.
  static std::vector<win::Message> Drain() {
    std::vector<win::Message> out;
    win::Message m;
    while (win::PeekMessage(&m, true)) out.push_back(m);
    return out;
  }
  static std::vector<win::Message> Only(const std::vector<win::Message>& v, std::initializer_list<win::Msg> kinds) {
    std::vector<win::Message> out;
    for (const auto& m : v)
      for (win::Msg k : kinds)
        if (m.msg == k) out.push_back(m);
    return out;
  }
};

TEST_F(SdlWindowTest, WindowEventsBecomeMessages) {
  int hooked = 0;
  win::AddEventHook([&](const void* e) {
    if (static_cast<const SDL_Event*>(e)->type == SDL_KEYDOWN) ++hooked;
  });
  ASSERT_TRUE(win::CreateMainWindow("VELTRANE \x83\x65\x83\x58\x83\x67", Proc));
  ASSERT_FALSE(g_dispatched.empty());
  EXPECT_EQ(g_dispatched[0].msg, win::Msg::Create);
  auto* w = static_cast<SDL_Window*>(win::SdlWindow());
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "VELTRANE \u30c6\u30b9\u30c8");
  int cw = 0, ch = 0;
  SDL_GetWindowSize(w, &cw, &ch);
  EXPECT_EQ(cw, 640);
  EXPECT_EQ(ch, 480);
  EXPECT_EQ(win::DesktopDepth(), 16);
  EXPECT_GT(win::ScreenWidth(), 0);
  Drain();

  const uint32_t id = SDL_GetWindowID(w);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&e);
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.windowID = id;
  k.key.keysym.sym = SDLK_F4;
  k.key.keysym.scancode = SDL_SCANCODE_F4;
  SDL_PushEvent(&k);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  t.text.windowID = id;
  std::strcpy(t.text.text, "a\u3042");
  SDL_PushEvent(&t);
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);

  const auto got = Only(Drain(), {win::Msg::ActivateApp, win::Msg::NcActivate, win::Msg::Activate, win::Msg::KeyDown,
                                  win::Msg::Char, win::Msg::Close});
  const std::vector<std::pair<win::Msg, uintptr_t>> want = {
      {win::Msg::ActivateApp, 1}, {win::Msg::NcActivate, 1}, {win::Msg::Activate, 1},
      {win::Msg::NcActivate, 0},  {win::Msg::Activate, 0},   {win::Msg::ActivateApp, 0},
      {win::Msg::KeyDown, 0x73},  {win::Msg::Char, 'a'},     {win::Msg::Char, 0x82},
      {win::Msg::Char, 0xA0},     {win::Msg::Close, 0},
  };
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].msg, want[i].first) << i;
    EXPECT_EQ(got[i].wParam & 0xFFFF, want[i].second) << i;
  }
  EXPECT_EQ(hooked, 1);

  // With the input method off, the keys themselves type their characters; with
  // it on, characters come only from text input.
  k.key.keysym.sym = SDLK_t;
  k.key.keysym.scancode = SDL_SCANCODE_T;
  SDL_PushEvent(&k);
  auto typed = Only(Drain(), {win::Msg::KeyDown, win::Msg::Char});
  win::SetImeEnabled(false);
  EXPECT_FALSE(win::ImeEnabled());
  SDL_PushEvent(&k);
  for (const auto& m : Only(Drain(), {win::Msg::KeyDown, win::Msg::Char})) typed.push_back(m);
  ASSERT_EQ(typed.size(), 3u);
  EXPECT_EQ(typed[0].msg, win::Msg::KeyDown);
  EXPECT_EQ(typed[1].msg, win::Msg::KeyDown);
  EXPECT_EQ(typed[2].msg, win::Msg::Char);
  EXPECT_EQ(typed[2].wParam, static_cast<uintptr_t>('t'));
  win::SetImeEnabled(true);

  // A message posted by another thread reaches the waiting loop.
  std::thread poster([] { win::PostMessage({win::Msg::Command, 7, 0}); });
  poster.join();
  win::WaitForMessage(10);
  win::Message m;
  ASSERT_TRUE(win::PeekMessage(&m, true));
  EXPECT_EQ(m.msg, win::Msg::Command);

  g_dispatched.clear();
  win::DestroyMainWindow();
  ASSERT_EQ(g_dispatched.size(), 1u);
  EXPECT_EQ(g_dispatched[0].msg, win::Msg::Destroy);
  EXPECT_FALSE(win::HasWindow());
  EXPECT_EQ(win::SdlWindow(), nullptr);
}

// Left half red, right half blue.
std::vector<uint16_t> RedBlueFrame() {
  std::vector<uint16_t> frame(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) frame[y * 640 + x] = x < 320 ? 0xF800 : 0x001F;
  return frame;
}

// The default present: the program's own conversion into the window surface.
TEST_F(SdlWindowTest, PresentedFrameIsShownLetterboxed) {
  ASSERT_TRUE(win::CreateMainWindow("frame", Proc));
  auto* w = static_cast<SDL_Window*>(win::SdlWindow());
  EXPECT_EQ(SDL_GetRenderer(w), nullptr);  // no renderer on this path
  std::vector<uint16_t> frame = RedBlueFrame();
  win::PresentFrame16(frame.data(), 640, 480, 640 * 2, true);
  auto probe = [&](int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(w);
    EXPECT_NE(s, nullptr);
    if (s == nullptr || x >= s->w || y >= s->h) return 0xDEADu;
    uint32_t px = 0;
    SDL_Rect rect{x, y, 1, 1};
    SDL_Surface* one = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_BlitSurface(s, &rect, one, nullptr);
    std::memcpy(&px, one->pixels, 4);
    SDL_FreeSurface(one);
    return px & 0xFFFFFF;
  };
  auto scribble = [&](int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(w);
    SDL_Rect rect{x, y, 1, 1};
    SDL_FillRect(s, &rect, SDL_MapRGB(s->format, 0, 255, 0));
  };
  EXPECT_EQ(probe(10, 10), 0xFF0000u);
  EXPECT_EQ(probe(630, 470), 0x0000FFu);

  // The same picture again is not presented; a change presents only its own
  // rectangle; after an expose the whole picture is shown again.
  scribble(20, 20);
  win::PresentFrame16(frame.data(), 640, 480, 640 * 2, true);
  EXPECT_EQ(probe(20, 20), 0x00FF00u);
  frame[400 * 640 + 500] = 0xFFFF;
  win::PresentFrame16(frame.data(), 640, 480, 640 * 2, true);
  EXPECT_EQ(probe(500, 400), 0xFFFFFFu);
  EXPECT_EQ(probe(20, 20), 0x00FF00u);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(w);
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  SDL_PushEvent(&e);
  const auto paints = Only(Drain(), {win::Msg::Paint});
  EXPECT_EQ(paints.size(), 1u);
  win::PresentFrame16(frame.data(), 640, 480, 640 * 2, true);
  EXPECT_EQ(probe(20, 20), 0xFF0000u);
  scribble(20, 20);
  win::RepaintWhole();
  win::PresentFrame16(frame.data(), 640, 480, 640 * 2, true);
  EXPECT_EQ(probe(20, 20), 0xFF0000u);
  // A display device made anew asks for the same.
  scribble(20, 20);
  plat::dd::ReleaseDevice();
  ASSERT_EQ(plat::dd::CreateDevice(false, 640, 480, 16), plat::dd::Ok);
  plat::dd::ReleaseDevice();
  win::PresentFrame16(frame.data(), 640, 480, 640 * 2, true);
  EXPECT_EQ(probe(20, 20), 0xFF0000u);

  // A wider window: black bars left and right, the picture centred; a window
  // of a size that is no whole multiple takes the nearest pixel.
  win::SetClientSize(960, 480);
  Drain();
  win::PresentFrame16(frame.data(), 640, 480, 640 * 2, true);
  EXPECT_EQ(probe(100, 240), 0x000000u);
  EXPECT_EQ(probe(170, 240), 0xFF0000u);
  EXPECT_EQ(probe(790, 240), 0x0000FFu);
  EXPECT_EQ(probe(860, 240), 0x000000u);
  int px = 0, py = 0;
  win::ClientToPicture(160, 0, &px, &py);
  EXPECT_EQ(px, 0);
  win::ClientToPicture(799, 479, &px, &py);
  EXPECT_EQ(px, 639);
  EXPECT_EQ(py, 479);
  win::SetClientSize(1000, 750);  // x 1.5625
  Drain();
  win::PresentFrame16(frame.data(), 640, 480, 640 * 2, true);
  EXPECT_EQ(probe(499, 300), 0xFF0000u);  // source column floor(499 * 640 / 1000) = 319
  EXPECT_EQ(probe(500, 300), 0x0000FFu);  // 320
  // The white pixel at 500, 400 is destination column 782 (the columns whose
  // floor(i * 640 / 1000) is 500) of rows 625 and 626.
  EXPECT_EQ(probe(781, 625), 0x0000FFu);
  EXPECT_EQ(probe(782, 625), 0xFFFFFFu);
  EXPECT_EQ(probe(782, 626), 0xFFFFFFu);
  EXPECT_EQ(probe(783, 626), 0x0000FFu);
  EXPECT_EQ(probe(782, 627), 0x0000FFu);
}

// The renderer, picked by the environment, shows the same.
TEST_F(SdlWindowTest, RendererPathShowsTheFrameLetterboxed) {
  setenv("VELTRANE_PRESENT", "renderer", 1);
  const bool made = win::CreateMainWindow("frame", Proc);
  unsetenv("VELTRANE_PRESENT");
  ASSERT_TRUE(made);
  auto* w = static_cast<SDL_Window*>(win::SdlWindow());
  SDL_Renderer* r = SDL_GetRenderer(w);
  ASSERT_NE(r, nullptr);
  const std::vector<uint16_t> frame = RedBlueFrame();
  win::PresentFrame16(frame.data(), 640, 480, 640 * 2, true);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  if ((info.flags & SDL_RENDERER_SOFTWARE) == 0) GTEST_SKIP() << "renderer " << info.name << " is not read back";
  auto probe = [&](int x, int y) {
    uint32_t px = 0;
    SDL_Rect rect{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_ARGB8888, &px, 4), 0) << SDL_GetError();
    return px & 0xFFFFFF;
  };
  EXPECT_EQ(probe(10, 10), 0xFF0000u);
  EXPECT_EQ(probe(630, 470), 0x0000FFu);
  win::SetClientSize(960, 480);
  Drain();
  win::PresentFrame16(frame.data(), 640, 480, 640 * 2, true);
  EXPECT_EQ(probe(100, 240), 0x000000u);
  EXPECT_EQ(probe(170, 240), 0xFF0000u);
  EXPECT_EQ(probe(790, 240), 0x0000FFu);
  EXPECT_EQ(probe(860, 240), 0x000000u);
}

// Without a display SDL falls back to a driver that shows nothing: the window
// is refused with a message rather than run unseen, unless that driver was
// asked for by name (as the fixture asks for "dummy").
TEST_F(SdlWindowTest, DriverThatShowsNothingIsRefusedUnlessAskedFor) {
  if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr)
    GTEST_SKIP() << "a display is there: SDL does not fall back";
  const char* named = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = named ? named : "";
  ::unsetenv("SDL_VIDEODRIVER");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
  testing::internal::CaptureStderr();
  const bool created = win::CreateMainWindow("VELTRANE", Proc);
  const std::string err = testing::internal::GetCapturedStderr();
  if (named) ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  EXPECT_FALSE(created);
  EXPECT_EQ(win::SdlWindow(), nullptr);
  // Either no driver at all, or one that shows nothing, named in the refusal.
  if (err.find("video start-up failed") == std::string::npos) {
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("VELTRANE_HEADLESS=1"), std::string::npos) << err;
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);

  // Asked for by name, the same driver is used.
  ASSERT_TRUE(win::CreateMainWindow("VELTRANE", Proc));
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "dummy");
}

}  // namespace

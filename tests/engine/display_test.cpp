/*
 * Runs the display layer on the headless platform, where the tests choose the pixel format, pitch,
 * desktop depth and failures, and then read back message boxes and presented frames. DD_Init fills
 * the globals g_Display and g_PixelFormat, which the later calls work on, so it has to succeed
 * before surfaces are made or a frame is presented. The tests follow the device through creation,
 * failure, mode switches and surface loss, and check that the count of live surfaces comes out
 * right. The fixture resets the platform and both globals before each test, and after it demands
 * that no surface is left.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/display/display.h"
#include "engine/display/display_text.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/window.h"

namespace {

namespace hw = plat::win::headless;
namespace hd = plat::dd::headless;

class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    hw::Reset();
    hw::SetFrameHistory(1);
    hd::Reset();
    g_Display = DisplayState{};
    g_PixelFormat = PixelFormat{};
  }
  void TearDown() override {
    DD_ReleaseAll();
    hd::Reset();
    EXPECT_EQ(plat::dd::LiveSurfaceCount(), 0) << "a surface was leaked";
  }
  // DD_Init may change the mode it is given. Here that lands in a local copy, so tests that need
  // the resulting mode call DD_Init themselves.
  static int32_t Init(int32_t fullScreen = 0) { return DD_Init(640, 480, 16, fullScreen); }
};

TEST_F(Display, InitBuildsTheDeviceForEitherFormat) {
  struct Case {
    bool is565;
    PixelFormat expected;
    uint16_t green;
  };
  const Case cases[] = {
      {true, {3, 2, 3, 0, 5, 11, 0xf800, 0x07e0, 0x001f}, 0x07e0},
      {false, {3, 3, 3, 0, 5, 10, 0x7c00, 0x03e0, 0x001f}, 0x03e0},
  };
  for (const Case& c : cases) {
    hd::SetFormat565(c.is565);
    // Cleared so that the second round cannot pass on values left by the first.
    g_PixelFormat = PixelFormat{0, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t fs = 0;
    ASSERT_EQ(DD_Init(640, 480, 16, fs), 1);
    EXPECT_EQ(fs, 0);
    EXPECT_TRUE(g_Display.primary && g_Display.renderTarget && g_Display.clipper);
    EXPECT_EQ(g_Display.clip.right, 640);
    EXPECT_EQ(g_Display.clip.bottom, 480);
    // The primary and the render target are not part of this count, which covers only surfaces
    // from DD_CreateSurface.
    EXPECT_EQ(DD_GetSurfaceCount(), 0);
    const PixelFormat& f = g_PixelFormat;
    EXPECT_EQ(std::memcmp(&f, &c.expected, sizeof f), 0);
    // Green keeps 6 bits in 565: 255 >> 2 = 63, and 63 << 5 = 0x07e0. With 5 bits it is 255 >> 3 =
    // 31, and 31 << 5 = 0x03e0.
    EXPECT_EQ(DD_PackColor(0, 255, 0), c.green);
    DDSurfaceDesc d;
    ASSERT_EQ(DD_GetDesc(g_Display.renderTarget, &d), 0);
    EXPECT_EQ(DD_Is565(d), c.is565);
    EXPECT_EQ(d.memory, plat::dd::Memory::System);
    DD_ReleaseAll();
  }
  EXPECT_TRUE(hw::MessageBoxes().empty());
}

TEST_F(Display, WindowOnAnotherDesktopDepthAsksForFullScreen) {
  hw::SetDesktopDepth(32);
  hw::SetMessageBoxAnswer(plat::win::mb::IdCancel);
  int32_t fs = 0;
  EXPECT_EQ(DD_Init(640, 480, 16, fs), 0);
  EXPECT_FALSE(g_Display.primary);
  ASSERT_EQ(hw::MessageBoxes().size(), 1u);
  EXPECT_EQ(hw::MessageBoxes()[0].text, display_text::kNoWindowMode);
  EXPECT_EQ(hw::MessageBoxes()[0].caption, display_text::kInfoCaption);

  // With OK the same call goes on in full screen and writes 1 back to fs. No clipper is made, as
  // only window mode has one.
  hw::SetMessageBoxAnswer(plat::win::mb::IdOk);
  EXPECT_EQ(DD_Init(640, 480, 16, fs), 1);
  EXPECT_EQ(fs, 1);
  EXPECT_FALSE(g_Display.clipper);
  // Later switches to a window are refused without a message.
  EXPECT_EQ(DD_Recreate(640, 480, 16, 0), 0);
  // One box for each of the two DD_Init calls, and none from DD_Recreate.
  EXPECT_EQ(hw::MessageBoxes().size(), 2u);
}

TEST_F(Display, CreationFailuresReleaseEverythingAndSayWhy) {
  for (hd::Op op : {hd::Op::CreateDevice, hd::Op::CreatePrimary, hd::Op::CreateClipper, hd::Op::CreateSurface}) {
    // Also drops the message box of the round before, so that exactly one is expected each time.
    hw::Reset();
    hd::InjectFailure(op, 0);
    EXPECT_EQ(Init(), 0);
    EXPECT_EQ(plat::dd::LiveSurfaceCount(), 0);
    EXPECT_FALSE(g_Display.primary || g_Display.renderTarget || g_Display.clipper || g_Display.device);
    ASSERT_EQ(hw::MessageBoxes().size(), 1u);
    EXPECT_EQ(hw::MessageBoxes()[0].text, display_text::kInitFailed);
    EXPECT_EQ(hw::MessageBoxes()[0].caption, display_text::kErrorCaption);
  }
}

TEST_F(Display, PresentedFrameEqualsTheRenderTarget) {
  for (bool is565 : {true, false}) {
    hd::SetFormat565(is565);
    // Padding makes a row longer than its 1280 bytes of pixels, so code that steps by width
    // instead of pitch would shift the picture.
    hd::SetPitchPadding(10);
    ASSERT_EQ(Init(), 1);
    // A client larger than the picture still presents the whole picture.
    plat::win::SetClientSize(1280, 1024);
    DDSurfaceDesc d;
    ASSERT_EQ(DD_Lock(g_Display.renderTarget, &d), 0);
    ASSERT_GT(d.pitch, 640 * 2);
    std::vector<uint16_t> expected;
    for (int y = 0; y < 480; ++y) {
      // The pitch is in bytes, so the row is found through a byte pointer before it is read as
      // 16-bit pixels.
      auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d.pixels) + y * d.pitch);
      for (int x = 0; x < 640; ++x) {
        row[x] = static_cast<uint16_t>(x * 31 + y * 977);
        expected.push_back(row[x]);
      }
    }
    ASSERT_EQ(DD_Unlock(g_Display.renderTarget), 0);
    const uint64_t before = hw::PresentCount();
    EXPECT_EQ(DD_Present(), 0);
    EXPECT_EQ(hw::PresentCount(), before + 1);
    ASSERT_FALSE(hw::Frames().empty());
    const hw::Frame& f = hw::Frames().back();
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
    EXPECT_EQ(f.is565, is565);
    EXPECT_TRUE(f.pixels == expected);
    DD_ReleaseAll();
  }
}

TEST_F(Display, ModeSwitchKeepsTheLiveSurfaceCount) {
  ASSERT_EQ(Init(), 1);
  DDSurface* a = DD_CreateSurface(32, 32, 1);
  DDSurface* b = DD_CreateSurface(16, 8, 0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(DD_GetSurfaceCount(), 2);
  // Points at the field and not at the surface, since DD_Recreate may put another surface there.
  DDSurface* const* target = &g_Display.renderTarget;
  for (int32_t fs : {1, 0, 1}) {
    ASSERT_EQ(DD_Recreate(640, 480, 16, fs), 1);
    EXPECT_EQ(DD_GetSurfaceCount(), 2);
    EXPECT_EQ(g_Display.fullScreen, fs);
    EXPECT_EQ(g_Display.clipper != nullptr, fs == 0);
    EXPECT_EQ(plat::dd::LiveSurfaceCount(), 4);  // a, b, primary, render target
    EXPECT_TRUE(*target);
    EXPECT_EQ(DD_Present(), 0);
  }
  EXPECT_EQ(DD_ReleaseSurface(a), 0);
  EXPECT_EQ(DD_ReleaseSurface(b), 0);
  EXPECT_EQ(DD_GetSurfaceCount(), 0);
  // A second release of the same surface leaves the count alone.
  EXPECT_EQ(DD_ReleaseSurface(a), 0);
  EXPECT_EQ(DD_GetSurfaceCount(), 0);
}

TEST_F(Display, LostSurfacesAreFreedAndPresentRecovers) {
  ASSERT_EQ(Init(), 1);
  DDSurface* s = DD_CreateSurface(8, 8, 0);
  ASSERT_TRUE(s);
  hd::LoseAllSurfaces();
  // The first present reports the loss and restores what is needed, so the next one succeeds.
  EXPECT_EQ(DD_Present(), plat::dd::SurfaceLost);
  EXPECT_EQ(DD_Present(), 0);
  EXPECT_EQ(DD_ReleaseSurface(s), 0);
  EXPECT_EQ(DD_GetSurfaceCount(), 0);
  // Only the primary and the render target remain.
  EXPECT_EQ(plat::dd::LiveSurfaceCount(), 2);
}

TEST_F(Display, NewSurfacesAreClearAndFillRectStaysInside) {
  hd::SetPitchPadding(4);
  ASSERT_EQ(Init(), 1);
  DDSurface* s = DD_CreateSurface(6, 4, 1);
  ASSERT_TRUE(s);
  // Right and bottom are exclusive. Cut to the 6 by 4 surface, the rectangle covers x 0 to 2 and y
  // 2 to 3.
  const RECT r{-3, 2, 3, 100};
  EXPECT_EQ(DD_FillRect(s, &r, 0x1234), 0);
  DDSurfaceDesc d;
  ASSERT_EQ(DD_Lock(s, &d), 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const uint16_t p = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d.pixels) + y * d.pitch)[x];
      // The pixels outside the rectangle were never written, so their 0 shows that a new surface
      // starts clear.
      EXPECT_EQ(p, (y >= 2 && x < 3) ? 0x1234 : 0) << x << "," << y;
    }
  DD_Unlock(s);
  DD_ReleaseSurface(s);
}

}  // namespace

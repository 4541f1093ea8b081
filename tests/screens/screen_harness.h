// What the encyclopedia, gallery and music-room tests share: the screen
// world, frames that run the wait step before the objects, one-frame input
// and host commands with integer arguments.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "adventure/host/host.h"
#include "adventure/services.h"
#include "engine/services.h"
#include "platform/debug.h"
#include "tests/support/screen_world.h"

namespace testsupport {

class ScreenHarness : public ::testing::Test {
 protected:
  explicit ScreenHarness(const std::vector<int32_t>& thumbnails = {1, 2, 3, 4, 5, 6, 7, 8},
                         const std::vector<std::string>& leaveOut = {})
      : world_(thumbnails, leaveOut) {}
  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    args_.resize(kScriptArgCount);
    AdvWaitMode = kWaitRun;
    ClearInput();
    plat::debugcapture::Take();
  }
  void TearDown() override { ClearInput(); }

  static void ClearInput() {
    MouseRecord.buttons = 0;
    MouseMoved = 0;
    GamePad.pressed = GamePad.repeat = 0;
  }
  void Frame() {
    AdvWaitStep();
    world_.Frame();
    ClearInput();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until the condition holds, at most `limit`; whether it did.
  template <class Done>
  bool FramesUntil(Done done, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // One frame with a pad word: repeat for the arrows, pressed for the rest.
  void Pad(uint16_t bits) {
    GamePad.repeat = bits & 0xF;
    GamePad.pressed = bits & ~0xF;
    Frame();
  }
  void Click(int32_t x, int32_t y, int32_t buttons = mousebits::PrimaryPressed | mousebits::PrimaryHeld) {
    MouseRecord.x = x;
    MouseRecord.y = y;
    MouseRecord.buttons = buttons;
    Frame();
  }
  void MoveMouse(int32_t x, int32_t y) {
    MouseRecord.x = x;
    MouseRecord.y = y;
    MouseMoved = 1;
    Frame();
  }
  int32_t Call(int32_t command, const std::vector<int32_t>& ints = {}) {
    for (ScriptCell& a : args_) a = ScriptCell{};
    for (size_t i = 0; i < ints.size(); ++i) {
      args_[i].type = 12;
      args_[i].value = ints[i];
    }
    return AdvSysCall(command, args_.data());
  }

  static constexpr uint16_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8, kDecide = 0x10, kCancel = 0x20;

  ScreenWorld world_;
  std::vector<ScriptCell> args_;
};

}  // namespace testsupport

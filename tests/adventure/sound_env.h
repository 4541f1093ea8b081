// Shared set-up of the adventure's sound tests: headless, debug lines
// captured, the test clock from `clockStart` and a headless sound device the
// system plays on (dev_); torn down with the device's capture switched off.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/sound/sound.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/sound.h"

class SoundEnv : public ::testing::Test {
 protected:
  explicit SoundEnv(uint32_t clockStart) : clockStart_(clockStart) {}

  void SetUp() override {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
    plat::fakeclock::Enable(true);
    plat::fakeclock::Set(clockStart_);
    dev_ = plat::snd::OpenDevice();
    ASSERT_NE(dev_, nullptr);
    SYS_SetSoundDevice(dev_);
  }
  void TearDown() override {
    SYS_SetSoundDevice(nullptr);
    plat::snd::headless::Capture(false);
    plat::snd::CloseDevice(dev_);
    plat::fakeclock::Enable(false);
    plat::debugcapture::Enable(false);
  }

  plat::snd::Device* dev_ = nullptr;

 private:
  uint32_t clockStart_;
};

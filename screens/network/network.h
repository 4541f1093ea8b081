// The network scenes' system displays: the voice notice (five hexagon tiles
// flying together over a flashing band while a voice names the event), the
// staged download bar (the script waits for each and each releases it) and
// the rest-time clock in the upper right corner.
#pragma once
#include <cstdint>

#include "adventure/services.h"

class SoundBuffer;

namespace network {

constexpr int32_t kNoticeKinds = 6;
// DirectSound volume of a voice for the voice volume setting 0..128.
int32_t VoiceVolume(int32_t setting);

// What the clock shows for t frames left: minutes (at most 99), seconds,
// hundredths; a negative t shows zeros.
struct ClockFace {
  int32_t minutes, seconds, hundredths;
  bool warning;  // the last 30 seconds: the second sequence
};
ClockFace RestTimeFace(int32_t t);

}  // namespace network

// One hexagon tile. Creation record: word 1 delay index, 2, 3 the hexagon's
// centre in the composed picture, pointer 22 the composed picture.
class VoiceMessageEntry : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  ImageSurface* tile = nullptr;  // A: the hexagon cut out
  ImageSurface* work = nullptr;  // B: A brightened for the flash
  ScreenObject* outline[2] = {};  // not owned
  int32_t total = 36;
  int32_t step = 0;
  int32_t delay = 0;
};

// Creation record word 1: the event kind 0..5.
class VoiceMessageScreen : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override {}

  VoiceMessageEntry* tiles[5] = {};
  ScreenObject* band[2] = {};  // not owned
  SoundBuffer* voice = nullptr;
  int32_t kind = 0;
  bool valid = false;
  int32_t total = 78;
  int32_t flash = 0;
  int32_t step = 0;
  int32_t counter = 0;
};

// The download bar; no creation record. Ends the script's wait as it goes.
class DownloadEffect : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override {}

  SoundBuffer* done = nullptr;
  int32_t total = 36;
  int32_t step = 0;
  int32_t blink = 0;
  int32_t blinkStep = 16;
};

// The rest-time clock. Creation word 1: the timer selector of
// mSCR_TimeLeft_Get. Its value follows the timer every frame; the level
// pulses between 128 and 256.
class RestTimeDisplay : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override { Kill(); }

  int32_t level = 256;
  int32_t levelStep = -8;
};

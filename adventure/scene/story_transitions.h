// The story's three picture-eating transitions: the logout (the screen
// dissolves under scattered digits and a sideways smear into black), the
// abort (noise boxes and a chequered decay, a glitch, a television switch-off
// to a line) and the dive (a rotating tunnel of light, a scan effect, a
// white-out and the scene back as it was).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "adventure/scene/transitions.h"

class AniFile;
class SoundBuffer;

// The smears, in place over a 16-bit picture of the display format, channel
// by channel; every neighbour is taken from the picture before the smear.
void SmearLogout(uint16_t* pixels, int32_t pitch, int32_t width, int32_t height);
void SmearAbort(uint16_t* pixels, int32_t pitch, int32_t width, int32_t height);
void SmearDive(uint16_t* pixels, int32_t pitch, int32_t width, int32_t height);

// The dive's tunnel: for every screen pixel its depth and angle (0..255),
// column by column (index x * 480 + y).
struct TunnelEntry {
  uint8_t depth, angle;
};
const std::vector<TunnelEntry>& DiveTunnelMap();
// Every screen pixel from the 256 x 256 texture through the map, turned by n
// and scrolled by scroll / 8.
void DrawDiveTunnel(uint16_t* screen, int32_t pitch, const uint16_t* texture, int32_t texturePitch, int32_t n,
                    int32_t scroll);
// Every pixel lightened by (random mod 8) + w / 8 (at most 31) thirty-seconds
// toward white; from reads the source (it may be the screen itself).
void LightenPicture(uint16_t* to, int32_t toPitch, const uint16_t* from, int32_t fromPitch, int32_t width,
                    int32_t height, int32_t w);

class LogoutTransition : public ScreenTransition {
 public:
  static constexpr int32_t kFrames = 62;
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Term() override;

 private:
  AniFile* digits_ = nullptr;
  SoundBuffer* sound_ = nullptr;
};

// States: 0 decay, 1 glitch, 2 squeeze, 3 line.
class AbortTransition : public ScreenTransition {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Term() override;

 private:
  SoundBuffer* sound_ = nullptr;
};

class DiveTransition;

// The scan lines over the tunnel: two traces meet in the middle, a white
// band opens between two lines, the emblem flashes in, and on closing the
// lines part and the emblem grows and fades. States 0..6.
class DiveEffect : public ScreenObject {
 public:
  static constexpr int32_t kClosed = 5;
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  void Term() override;

  DiveTransition* owner = nullptr;
  int32_t step = 0;
  int32_t total = 36;

 private:
  void KillTraces();
  ScreenObject* traces_[2] = {};
  AniFile* ani_ = nullptr;
  SoundBuffer* sound_ = nullptr;
};

// States: 0 tunnel (the white-out rises once the effect has closed in), 1
// the scene coming back.
class DiveTransition : public ScreenTransition {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Term() override;

  // The effect going first leaves the dive.
  void Forget(const DiveEffect* effect);
  const DiveEffect* Effect() const { return effect_; }
  bool EffectMade() const { return effectMade_; }
  ImageSurface* Texture() const { return texture_.get(); }

  int32_t n = 0;
  int32_t speed = 0;
  int32_t scroll = 0;
  int32_t lineBudget = 0;
  int32_t spriteLevel = 0;
  int32_t white = 0;

 private:
  void MakeEffect();
  std::unique_ptr<ImageSurface> texture_;
  ImageSurface* emblem_ = nullptr;
  AniFile* sparks_ = nullptr;
  AniFile* ani_ = nullptr;
  SoundBuffer* sound1_ = nullptr;
  SoundBuffer* sound2_ = nullptr;
  DiveEffect* effect_ = nullptr;
  bool effectMade_ = false;
  bool whiteStarted_ = false;
};

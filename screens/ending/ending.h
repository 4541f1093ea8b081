// The closing credits and the ending: the staff roll captions, the ending
// pictures and the particle emitters that host command 129 makes and 130
// steers through EffectSlots. Every one of them clears the registers that
// still name it when it goes, so a register never outlives its object.
#pragma once
#include <cstdint>
#include <memory>

#include "adventure/services.h"

namespace ending {

// Empties every effect register that holds the object.
void ForgetEffectSlots(const ScreenObject* object);
// The animation of the main group (colour-key flag as given), reported by the
// class name when it is missing.
AniFile* AcquireAni(const char* name, int32_t colorKey, const char* who);
void ReleaseAni(AniFile*& ani);
ImageSurface* AcquirePicture(const char* name, int32_t colorKey, const char* who);
void ReleasePicture(ImageSurface*& picture);

// A script word of a place, speed or direction held within +-65536 (far off
// the screen either way, and small enough that a whole life of per-frame
// steps stays in 32 bits); reported when it was outside.
constexpr int32_t kWordLimit = 65536;
int32_t HeldWord(int32_t value, const char* who);

// What the hexagon tiles read of the tiled picture they light: its size and
// scroll offset, kept with the last values once the picture has gone.
struct PictureTrack {
  int32_t width = 0, height = 0;
  int32_t x = 0, y = 0;
  bool alive = true;
};

// Cosine and sine of direction d (256 steps a turn, any d: taken & 255)
// times 256, truncated toward zero.
int32_t Cos256(int32_t d);
int32_t Sin256(int32_t d);

}  // namespace ending

// ---------------------------------------------------------------------------
// Staff roll captions
// ---------------------------------------------------------------------------

// A caption of "Staffroll1.ani" that slides in with torn rows and scrolls up.
// Creation record: word 1 the tick of sequence 0 (the caption shown), 2 x, 3
// y, 8 the type (0 slides in from the left, 1 from the right, 3 and 4 hold at
// y 180 and 260 until closed).
class StaffRoll1 : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  int32_t tick = 0;
  int32_t fx = 0;  // x, 8.8 fixed point
  int32_t type = 0;
  int32_t speed = 0, accel = 0;
  int32_t level = 256;
};

// A caption of "Staffroll2.ani" with a sweeping light bar. Creation record:
// word 1 the tick, 2 x, 3 y. Holds until closed.
class StaffRoll2 : public ScreenObject {
 public:
  static constexpr int32_t kBars = 80;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  int32_t tick = 0;
  int32_t level = 256;
  int32_t bars[kBars] = {};
  int32_t lit = 0;
  int32_t side = 0;  // 0 sweeps from the left, 1 from the right, 2 from the centre
};

// ---------------------------------------------------------------------------
// Ending pictures (layer 9)
// ---------------------------------------------------------------------------

// A picture tiled over the screen from a random offset that the script can
// scroll. Creation record: text 17 the picture's name.
class SceneEffectA : public ScreenObject {
 public:
  static constexpr int32_t kScrollTotal = 136;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  // Eases the offset by (dx, dy) over 16 frames from where it is now.
  void Scroll(int32_t dx, int32_t dy);

  ImageSurface* picture = nullptr;
  int32_t offsetX = 0, offsetY = 0;
  int32_t level = 256;
  int32_t startX = 0, startY = 0, targetX = 0, targetY = 0;
  int32_t sum = 0, step = 0;
  std::shared_ptr<ending::PictureTrack> track = std::make_shared<ending::PictureTrack>();
};

// A picture drifting at a constant speed for 144 frames. Creation record:
// words 2, 3 position, 4, 5 speed (pixels a frame), text 17 the name.
class SceneEffectB : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;

  ImageSurface* picture = nullptr;
  int32_t speedX = 0, speedY = 0;
  int32_t level = 0;
  int32_t mode = kDrawAlpha;
  int32_t hold = 0;
};

// A picture panning 144 pixels inside a straight or slanted window with two
// traced edges. Creation record: word 1 the kind 0..11, 8 the window's place,
// text 17 the name; kind 11 also words 9 and 10 (source top and height).
class SceneEffectC : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;

  ImageSurface* picture = nullptr;
  int32_t kind = 0;
  RECT source{};
  int32_t sx = 0, sy = 0;
  int32_t level = 0;
  int32_t mode = kDrawAlpha;
  int32_t hold = 0;
  ScreenObject* traces[2] = {};  // not owned
};

// Frames of "ENDING2_01.ANI" repeated across (kinds 0, 1) or down (2, 3) the
// screen, stepping through four frames with cross-fades for 336 frames.
// Creation record: word 1 the kind (taken & 3), 2, 3 position, 4, 5 speed.
class EndingTitle : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;

  int32_t kind = 0;
  int32_t speedX = 0, speedY = 0;
  int32_t tick = 0, previousTick = 0;
  int32_t changes = 0;
  int32_t level = 0;

 private:
  void DrawCopies(int32_t frame, int32_t mode, int32_t alpha) const;
};

// ---------------------------------------------------------------------------
// Particle emitters (default layer, drawing nothing themselves)
// ---------------------------------------------------------------------------

// Sprays fading "Hex.ani" hexagons in a direction the script can turn.
class HexEffect : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  // Ramps direction (256 a turn, the shorter way), speed (8.8) and rate (256
  // = a cell a frame) to these values over the frames; 0 frames ramps
  // nothing.
  void SetTarget(int32_t direction, int32_t speed, int32_t rate, int32_t frames);

  int32_t direction = 0, speed = 0, rate = 0;
  int32_t accumulator = 0;
  int32_t from[3] = {}, to[3] = {};
  int32_t rampFrames = 0, remaining = 0;
};

// Creation record: words 2, 3 position, 4, 5 velocity (8.8), pointer 22 the
// emitter's animation, of which the cell keeps its own reference.
class HexEffectCell : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;

  int32_t fx = 0, fy = 0, vx = 0, vy = 0;
  int32_t level = 256;
};

// Throws bursts of 64 "0101.ani" digits along a random line every 16 frames.
class BinaryDigitsEffect : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void BeginClose() override;

  int32_t counter = 0;
};

// Creation record: word 1 the direction 0..11, 2, 3 the burst's centre, 8
// its place on the line, pointer 22 the emitter's animation (not owned: the
// emitter outlives its drops).
class BinaryDigitsDrop : public ScreenObject {
 public:
  static constexpr int32_t kLineStep = 12;
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;

  int32_t direction = 0;
  int32_t vx = 0, vy = 0;
  int32_t tick = 0;
  int32_t level = 0;
  int32_t hold = 0;
};

// Lights hexagonal cells of the tiled picture with "Hex4.bmp", the tiles
// following its scrolling. Creation record: word 1 the kind 0..2, pointer 24
// the SceneEffectA (refused, reported, without one).
class HexPictureEffect : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;

  int32_t kind = 0;
  int32_t col = 0, row = 0;
  int32_t cells = 16;  // tiles to add this frame
  int32_t counter = 0;
  ImageSurface* picture = nullptr;
  std::shared_ptr<ending::PictureTrack> track;

 private:
  void AddTile(int32_t c, int32_t r);
};

// Creation record: words 2, 3 its place; pointer 22 the emitter's picture
// (not owned: the emitter outlives its tiles). Its track is set before it is
// added.
class HexPictureTile : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;

  ImageSurface* picture = nullptr;
  std::shared_ptr<ending::PictureTrack> track;
  int32_t madeX = 0, madeY = 0;
  int32_t level = 256;
};

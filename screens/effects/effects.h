// The small objects the scripts put on the screen: free animation frames
// addressed by slot (placed, faded, moved, shown and hidden), the pulsing
// start prompt, and the electrocardiogram line that sweeps across the screen
// and dies away.
#pragma once
#include <cstdint>

#include "adventure/services.h"

// One frame of any ".ani" member at a free position (layer 9). Creation
// record: word 1 the slot (kept as id), 2 and 3 the position, 8 the tick of
// sequence 0 shown, text 17 the member. A missing member is reported; the
// object then draws nothing but fades and moves as ever.
class AniEffect : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;

  // Runs a fade of the level from `from` to `to` over `frames` frames in a
  // drawing mode, and shows the object. A fade of no frames ends at once on
  // `to`.
  void StartFade(int32_t mode, int32_t from, int32_t to, int32_t frames);
  // Moves from where it stands to (tx, ty) over n frames, fast first and
  // slowing down, and shows the object. A move of no frames ends at once on
  // the target.
  void StartMove(int32_t tx, int32_t ty, int32_t n);
  bool IsFading() const { return fading != 0; }

  int32_t tick = 0;
  int32_t drawMode = 0;
  int32_t fadeStep = 0, fadeFrames = 0;
  int32_t fadeFrom = 0, fadeTo = 0;
  int32_t fading = 0;
  int32_t level = 0;
  int32_t shown = 1;
  int32_t startX = 0, startY = 0, targetX = 0, targetY = 0;
  // n (n + 1) / 2 and the parts gone so far: 64 bits, as n is any script value.
  int64_t moveTotal = 0, moveSum = 0;
  int32_t moveRemaining = 0, moveFrames = 0;
  int32_t moving = 0;
};

// The start prompt of "PushStart.ani" at (320, 400) (layer 1), its additive
// level running 0 to 256 and back in steps of 16. ActivePushStart while it
// lives.
class PushStartPrompt : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;

  int32_t level = 0;
  int32_t levelStep = 16;
};

// The heartbeat: a trace over the base line y 240 drawn point by point with
// the frame of "CardiacBeat.ani", left of a sweep that moves 80 pixels a
// frame; past the middle its swing falls, then its level, and after 13
// frames it is gone. The trace is drawn anew each frame from the game's
// random numbers.
class HeartbeatEffect : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;

  int32_t sweepX = 0;
  int32_t amplitude = 160;
  int32_t level = 256;
};

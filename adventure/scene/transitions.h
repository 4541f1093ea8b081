// Screen transitions: modal objects of layer 12 that take a picture of the
// render target when they start, animate it over the frozen scene, and on
// ending say in the game state whether the screen is now a plain fill. The
// fades, the dimmed backdrop behind menus, the cross-fade between two scenes
// and the quake live here.
#pragma once
#include <cstdint>
#include <memory>

#include "adventure/images/image_surface.h"
#include "adventure/objects/screen_object.h"

// What every transition shares: the register, the battle freeze and the hold
// of the scene passes while it runs, its captured pictures.
class ScreenTransition : public ScreenObject {
 public:
  ~ScreenTransition() override;
  // Leaves the transition register, then the base kill.
  void Kill() override;
  void Term() override;

  // A skip is requested: skipping, or a new left click or decide press this
  // frame that has not already ended a wait.
  static bool SkipRequested();

 protected:
  // Layer 12, the register, the battle tasks frozen and the scene passes held.
  void Enter();
  // The battle tasks and scene passes run again unless a fill or an event
  // picture covers the screen.
  static void ResumeScene();
  // Leaves the register (when it still names this transition).
  void LeaveRegister();
  // A 640 x 480 copy of the render target without colour key; an empty
  // surface when there is none.
  static std::unique_ptr<ImageSurface> CaptureScreen();
  // The render target as a drawing destination, or null.
  static ImageSurface* Screen();

  std::unique_ptr<ImageSurface> captured_;
};

// Six fades of the captured picture. Record: word 6 step (progress a frame),
// word 8 kind: 0 in from black, 1 out to black, 2 in from white, 3 out to
// white, 4 glitch in, 5 glitch out.
class FadeTransition : public ScreenTransition {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;

  int32_t kind = 0;
  int32_t step = 0;

 private:
  void End();
};

// The scene dimmed to a scan-line picture behind the menus: darkens (state
// 0), holds a frozen backdrop (state 1) until the transition is finished
// (state 2), then brightens again.
class CaptureFadeTransition : public ScreenTransition {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Term() override;
  // The frozen picture of state 1 (null before it is taken).
  ImageSurface* Backdrop() const { return backdrop_.get(); }

 private:
  std::unique_ptr<ImageSurface> backdrop_;
};

// From the scene now to the scene with another event picture and no standing
// characters. Record: word 1 event picture id (negative: none), word 6 step.
class CrossfadeTransition : public ScreenTransition {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Term() override;

  int32_t step = 0;

 private:
  std::unique_ptr<ImageSurface> next_;
};

// The captured screen shaken at random with a falling amplitude and an
// optional white flash. Record: word 8 amplitude, word 9 its decay a frame,
// word 10 flash level, word 11 its decay a frame. The amplitude lives in
// progress, its decay in count; the quake ends when the amplitude reaches 0
// (or passes it).
class QuakeTransition : public ScreenTransition {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;

  int32_t mode = 0;  // 6 (brighten) with a flash, else 0
  int32_t flash = 0;
  int32_t flashDecay = 0;
  int32_t offsetX = 0, offsetY = 0;
};

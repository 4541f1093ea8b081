// The object manager: owns every screen object from Add until the sweep after
// its Kill, keeps them in 13 layers (layer 12 modal) and runs their updates
// and draws in fixed layer orders.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "adventure/objects/screen_object.h"

// What the draw passes read of the program's state and what they ask of the
// render target and the render-pass task.
class ObjectSceneHost {
 public:
  virtual ~ObjectSceneHost() = default;
  // The game state's screen-filled flag and its 16-bit fill colour.
  virtual bool ScreenFilled() const = 0;
  virtual uint16_t FillColour() const = 0;
  virtual bool EventPictureShown() const = 0;
  virtual bool TransitionRunning() const = 0;
  virtual bool StageMapLoaded() const = 0;
  virtual uint32_t WaitMode() const = 0;
  // Fills the whole 640x480 render target.
  virtual void FillRenderTarget(uint16_t colour) = 0;
  // Screen-shake offsets to 0.
  virtual void ResetShake() = 0;
  // 1 lets the render passes run again, 0 holds the scene passes.
  virtual void HoldScenePasses(int on) = 0;
  // Captures the battle scene into the capture slot, draws the capture onto
  // the render target, releases the slot.
  virtual void CaptureScene() = 0;
  virtual void DrawCapture() = 0;
  virtual void FreeCapture() = 0;
};

class ObjectManager {
 public:
  static constexpr int kLayerCount = 13;
  static constexpr int kModalLayer = 12;
  // AdvWaitMode value under which the scene below is drawn by someone else.
  static constexpr uint32_t kWaitModeSceneDrawn = 19;

  explicit ObjectManager(ObjectSceneHost* host = nullptr);
  ObjectManager(const ObjectManager&) = delete;
  ObjectManager& operator=(const ObjectManager&) = delete;
  ~ObjectManager();

  // A null host gets the program's own (the game state, the screen registers,
  // the stage map and the render-pass task).
  void SetHost(ObjectSceneHost* host);

  ScreenObject* Add(ScreenObject* object, const ObjectParams* params);
  ScreenObject* AddFront(ScreenObject* object, const ObjectParams* params);
  ScreenObject* InitThenAdd(ScreenObject* object, const ObjectParams* params);

  void Flush();
  void Sweep();
  void KillAll();
  void UpdateAll();
  void DrawAll();
  void DrawForCapture(int reuseCapture);
  void DrawForThumbnail();

  void UpdateLayer(int layer);
  void DrawLayer(int layer);

  // Read access for the code that looks objects up (and for tests).
  const std::vector<ScreenObject*>& Layer(int layer) const;
  const std::vector<ScreenObject*>& PendingAppend() const { return pendingAppend_; }
  const std::vector<ScreenObject*>& PendingPrepend() const { return pendingPrepend_; }
  bool ModalActive() const { return !layers_[kModalLayer].empty(); }

 private:
  // No object is destroyed while a walk over the layers (update, draw, kill,
  // sweep) runs: a Sweep asked for during one runs when the outermost walk
  // ends. A Flush during a walk places objects at once, but an update pass
  // does not run the objects it placed.
  class Walk;
  void UpdateLayers(std::initializer_list<int> order);
  void DrawLayers(std::initializer_list<int> order);
  void SweepNow();
  void EndWalk();
  void KillLayers();
  bool PlacedDuringWalk(const ScreenObject* object) const;
  bool PlainScene() const;
  // The start of a still picture of the scene (a capture or a thumbnail): no
  // shake, the scene passes held; a filled screen or a plain scene is drawn
  // as its one colour, and then true: the picture holds nothing more.
  bool StartStill();
  void DestroyAll();
  ScreenObject* Enqueue(std::vector<ScreenObject*>& pending, ScreenObject* object, const ObjectParams* params);

  ObjectSceneHost* host_;
  std::array<std::vector<ScreenObject*>, kLayerCount> layers_;
  std::vector<ScreenObject*> pendingAppend_;
  std::vector<ScreenObject*> pendingPrepend_;
  std::vector<ScreenObject*> placedDuringWalk_;
  int walkDepth_ = 0;
  bool sweepRequested_ = false;
};

// The program's one manager, made at adventure start-up and destroyed at
// shutdown.
ObjectManager* AdvObjectManager();
void AdvCreateObjectManager();
void AdvDestroyObjectManager();

ScreenObject* AdvAddObject(ScreenObject* object, const ObjectParams* params);
ScreenObject* AdvAddObjectFront(ScreenObject* object, const ObjectParams* params);
ScreenObject* AdvInitThenAddObject(ScreenObject* object, const ObjectParams* params);
void AdvFlushObjects();
void AdvSweepObjects();
void AdvUpdateObjects();
void AdvDrawObjects();

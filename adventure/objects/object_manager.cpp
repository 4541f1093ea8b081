#include "adventure/objects/object_manager.h"

#include <algorithm>

#include "adventure/adv_debug.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/services.h"
#include "battle/services.h"
#include "engine/services.h"

namespace {

// The program's state as the draw passes see it: the game state's fill, the
// event-picture and transition registers, the stage map, the shake.
class ProgramSceneHost final : public ObjectSceneHost {
 public:
  bool ScreenFilled() const override { return g_GameState != nullptr && g_GameState->screenFilled != 0; }
  uint16_t FillColour() const override { return g_GameState != nullptr ? g_GameState->fillColour : 0; }
  bool EventPictureShown() const override { return ActiveEventPicture != nullptr; }
  bool TransitionRunning() const override { return ActiveTransition != nullptr; }
  bool StageMapLoaded() const override { return g_StageMap.loaded != 0; }
  uint32_t WaitMode() const override { return AdvWaitMode; }
  void FillRenderTarget(uint16_t colour) override {
    if (g_Display.renderTarget == nullptr) return;
    const RECT whole{0, 0, 640, 480};
    DD_FillRect(g_Display.renderTarget, &whole, colour);
  }
  void ResetShake() override { ShakeX = ShakeY = 0; }
  void HoldScenePasses(int resume) override { RP_HoldScenePasses(resume); }
  void CaptureScene() override { RP_CaptureLayer(kCaptureSlot); }
  void DrawCapture() override {
    if (g_Display.renderTarget != nullptr) RP_DrawCaptureLayer(g_Display.renderTarget);
  }
  void FreeCapture() override { RP_FreeLayer(kCaptureSlot); }

 private:
  static constexpr int32_t kCaptureSlot = 10;  // the render-pass task's scene capture
};

ProgramSceneHost g_programHost;
ObjectManager* g_manager = nullptr;

const std::vector<ScreenObject*> kNoObjects;

}  // namespace

// Marks a walk over the layer lists; the outermost walk runs a sweep that was
// asked for while it lasted.
class ObjectManager::Walk {
 public:
  explicit Walk(ObjectManager& manager) : manager_(manager) { ++manager_.walkDepth_; }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  ~Walk() { manager_.EndWalk(); }

 private:
  ObjectManager& manager_;
};

ObjectManager::ObjectManager(ObjectSceneHost* host) : host_(host != nullptr ? host : &g_programHost) {}

ObjectManager::~ObjectManager() { DestroyAll(); }

void ObjectManager::SetHost(ObjectSceneHost* host) { host_ = host != nullptr ? host : &g_programHost; }

// Queued before its Init runs, so an object its Init adds is placed after it.
ScreenObject* ObjectManager::Enqueue(std::vector<ScreenObject*>& pending, ScreenObject* object,
                                     const ObjectParams* params) {
  if (object == nullptr) return nullptr;
  pending.push_back(object);
  object->ResetFields();
  object->Init(params);
  return object;
}

ScreenObject* ObjectManager::Add(ScreenObject* object, const ObjectParams* params) {
  return Enqueue(pendingAppend_, object, params);
}

ScreenObject* ObjectManager::AddFront(ScreenObject* object, const ObjectParams* params) {
  return Enqueue(pendingPrepend_, object, params);
}

ScreenObject* ObjectManager::InitThenAdd(ScreenObject* object, const ObjectParams* params) {
  if (object == nullptr) return nullptr;
  object->ResetFields();
  object->Init(params);
  pendingAppend_.push_back(object);
  return object;
}

namespace {
// The layer an object goes to; a layer outside 0..12 is reported and the
// object lives in the default layer, so it is still updated, drawn and swept.
int CheckedLayer(ScreenObject* object) {
  if (object->layer >= 0 && object->layer < ObjectManager::kLayerCount) return object->layer;
  AdvDebugReport("screen object with layer %d put on layer %d", static_cast<int>(object->layer),
                 static_cast<int>(ScreenObject::kDefaultLayer));
  object->layer = ScreenObject::kDefaultLayer;
  return object->layer;
}
}  // namespace

void ObjectManager::Flush() {
  // Init of an object may add others; take each list as it stands.
  std::vector<ScreenObject*> append;
  append.swap(pendingAppend_);
  std::vector<ScreenObject*> prepend;
  prepend.swap(pendingPrepend_);
  for (ScreenObject* object : append) layers_[static_cast<std::size_t>(CheckedLayer(object))].push_back(object);
  for (ScreenObject* object : prepend) {
    auto& list = layers_[static_cast<std::size_t>(CheckedLayer(object))];
    list.insert(list.begin(), object);
  }
  // Placed while a pass runs: the update pass leaves them for the next frame.
  if (walkDepth_ > 0) {
    placedDuringWalk_.insert(placedDuringWalk_.end(), append.begin(), append.end());
    placedDuringWalk_.insert(placedDuringWalk_.end(), prepend.begin(), prepend.end());
  }
}

void ObjectManager::Sweep() {
  if (walkDepth_ > 0) {
    sweepRequested_ = true;
    return;
  }
  SweepNow();
}

void ObjectManager::SweepNow() {
  ++walkDepth_;
  do {
    sweepRequested_ = false;
    // Every dead object's Term runs before any dead object is destroyed, so a
    // Term may still look at another object that dies in this sweep. A Term
    // may kill more objects (they go in the same sweep) or add and flush new
    // ones (which is why each is taken out of its list by value).
    std::vector<ScreenObject*> doomed;
    for (;;) {
      std::vector<ScreenObject*> dead;
      for (const auto& list : layers_) {
        for (ScreenObject* object : list) {
          if (object->dead != 0) dead.push_back(object);
        }
      }
      if (dead.empty()) break;
      for (ScreenObject* object : dead) {
        object->Term();
        for (auto& list : layers_) {
          auto it = std::find(list.begin(), list.end(), object);
          if (it != list.end()) {
            list.erase(it);
            break;
          }
        }
        doomed.push_back(object);
      }
    }
    for (ScreenObject* object : doomed) delete object;
  } while (sweepRequested_);
  if (--walkDepth_ == 0) placedDuringWalk_.clear();
}

void ObjectManager::EndWalk() {
  if (--walkDepth_ != 0) return;
  placedDuringWalk_.clear();
  if (sweepRequested_) SweepNow();
}

bool ObjectManager::PlacedDuringWalk(const ScreenObject* object) const {
  return std::find(placedDuringWalk_.begin(), placedDuringWalk_.end(), object) != placedDuringWalk_.end();
}

void ObjectManager::KillLayers() {
  Walk walk(*this);
  for (const auto& list : layers_) {
    const std::vector<ScreenObject*> objects = list;
    for (ScreenObject* object : objects) object->Kill();
  }
}

void ObjectManager::KillAll() {
  KillLayers();
  Sweep();
}

// Walks go over a copy of the list: objects flushed in meanwhile are not
// reached, and none is destroyed before the walk ends.
void ObjectManager::UpdateLayer(int layer) {
  if (layer < 0 || layer >= kLayerCount) return;
  Walk walk(*this);
  const std::vector<ScreenObject*> objects = layers_[static_cast<std::size_t>(layer)];
  for (ScreenObject* object : objects) {
    if (!PlacedDuringWalk(object)) object->Update();
  }
}

void ObjectManager::DrawLayer(int layer) {
  if (layer < 0 || layer >= kLayerCount) return;
  Walk walk(*this);
  const std::vector<ScreenObject*> objects = layers_[static_cast<std::size_t>(layer)];
  for (ScreenObject* object : objects) object->Draw();
}

void ObjectManager::UpdateLayers(std::initializer_list<int> order) {
  for (int layer : order) UpdateLayer(layer);
}

void ObjectManager::DrawLayers(std::initializer_list<int> order) {
  for (int layer : order) DrawLayer(layer);
}

void ObjectManager::UpdateAll() {
  Walk walk(*this);
  if (ModalActive()) {
    UpdateLayers({12, 6, 7, 8, 9, 10, 11});
  } else {
    UpdateLayers({0, 5, 4, 3, 2, 1, 6, 7, 8, 9, 10, 11});
  }
}

bool ObjectManager::PlainScene() const {
  return !host_->EventPictureShown() && !host_->TransitionRunning() && !host_->StageMapLoaded() &&
         host_->WaitMode() != kWaitModeSceneDrawn;
}

void ObjectManager::DrawAll() {
  Walk walk(*this);
  const bool filled = host_->ScreenFilled();
  if (filled) {
    host_->FillRenderTarget(host_->FillColour());
  } else if (PlainScene()) {
    host_->FillRenderTarget(0);
  }
  if (host_->TransitionRunning()) {
    DrawLayers({12, 9, 10, 6, 7, 8, 11});
    return;
  }
  if (!filled) DrawLayers({0, 5, 4, 1, 2, 3});
  DrawLayers({9, 10, 6, 7, 8, 11});
}

bool ObjectManager::StartStill() {
  host_->ResetShake();
  host_->HoldScenePasses(1);
  if (host_->ScreenFilled()) {
    host_->FillRenderTarget(host_->FillColour());
    return true;
  }
  if (PlainScene()) {
    host_->FillRenderTarget(0);
    return true;
  }
  return false;
}

void ObjectManager::DrawForCapture(int reuseCapture) {
  Walk walk(*this);
  if (StartStill()) return;
  if (ModalActive()) {
    DrawLayers({12, 9, 10, 11});
    return;
  }
  if (reuseCapture == 0) host_->CaptureScene();
  host_->DrawCapture();
  host_->FreeCapture();
  DrawLayers({0, 5, 4, 1, 2, 3});
}

void ObjectManager::DrawForThumbnail() {
  Walk walk(*this);
  if (StartStill()) return;
  host_->CaptureScene();
  host_->DrawCapture();
  host_->FreeCapture();
  if (host_->TransitionRunning()) host_->HoldScenePasses(0);
  DrawLayers({0, 5, 4, 1, 2, 3, 9, 10, 11});
}

const std::vector<ScreenObject*>& ObjectManager::Layer(int layer) const {
  if (layer < 0 || layer >= kLayerCount) return kNoObjects;
  return layers_[static_cast<std::size_t>(layer)];
}

void ObjectManager::DestroyAll() {
  KillLayers();
  // Pending objects have had their Init, so they get their Term and are
  // destroyed too. A Term that adds objects adds them to the lists emptied
  // here; they go in the next round.
  for (;;) {
    std::vector<ScreenObject*> all;
    for (auto& list : layers_) {
      all.insert(all.end(), list.begin(), list.end());
      list.clear();
    }
    all.insert(all.end(), pendingAppend_.begin(), pendingAppend_.end());
    all.insert(all.end(), pendingPrepend_.begin(), pendingPrepend_.end());
    pendingAppend_.clear();
    pendingPrepend_.clear();
    if (all.empty()) break;
    ++walkDepth_;
    for (ScreenObject* object : all) object->Term();
    for (ScreenObject* object : all) delete object;
    --walkDepth_;
  }
  placedDuringWalk_.clear();
  sweepRequested_ = false;
}

ObjectManager* AdvObjectManager() { return g_manager; }

void AdvCreateObjectManager() {
  if (g_manager == nullptr) g_manager = new ObjectManager();
}

void AdvDestroyObjectManager() {
  // Objects' Terms may still reach the manager through the free functions
  // while it is being destroyed.
  ObjectManager* manager = g_manager;
  delete manager;
  g_manager = nullptr;
}

namespace {
ScreenObject* RefuseObject(ScreenObject* object) {
  AdvDebugReport("screen object added with no object manager");
  delete object;
  return nullptr;
}
}  // namespace

ScreenObject* AdvAddObject(ScreenObject* object, const ObjectParams* params) {
  return g_manager != nullptr ? g_manager->Add(object, params) : RefuseObject(object);
}
ScreenObject* AdvAddObjectFront(ScreenObject* object, const ObjectParams* params) {
  return g_manager != nullptr ? g_manager->AddFront(object, params) : RefuseObject(object);
}
ScreenObject* AdvInitThenAddObject(ScreenObject* object, const ObjectParams* params) {
  return g_manager != nullptr ? g_manager->InitThenAdd(object, params) : RefuseObject(object);
}
void AdvFlushObjects() {
  if (g_manager != nullptr) g_manager->Flush();
}
void AdvSweepObjects() {
  if (g_manager != nullptr) g_manager->Sweep();
}
void AdvUpdateObjects() {
  if (g_manager != nullptr) g_manager->UpdateAll();
}
void AdvDrawObjects() {
  if (g_manager != nullptr) g_manager->DrawAll();
}

/*
 * Checks when the object manager initialises, places, updates, draws and destroys screen objects,
 * by comparing logs of events. Probes and a recording host append to one shared list of strings,
 * so calls to objects and calls to the host come out as a single sequence. An add queues an
 * object, a flush places it in its numbered layer, and a sweep ends the killed ones; the fixture's
 * frame runs flush, sweep, update and draw in that order. The tests at the end use the
 * program-wide functions, the adventure's start-up and shutdown, and a render target with its
 * render-pass task.
 */
#include "adventure/objects/object_manager.h"

#include "adventure/services.h"
#include "platform/debug.h"
#include "tests/support/adventure_data.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// A host whose flags the test sets and which logs what the draw passes ask
// of the render target and the render-pass task.
class RecordingHost final : public ObjectSceneHost {
 public:
  // Keeps only a reference, so the list has to outlive the host.
  explicit RecordingHost(Events& log) : log_(log) {}
  bool filled = false;
  // 0x1234 is 4660, the number in the expected Fill lines; being other than 0, it tells the fill
  // of a filled screen from the black fill of a plain scene.
  uint16_t fillColour = 0x1234;
  bool eventPicture = false;
  bool transition = false;
  bool stageMap = false;
  uint32_t waitMode = 1;

  bool ScreenFilled() const override { return filled; }
  uint16_t FillColour() const override { return fillColour; }
  bool EventPictureShown() const override { return eventPicture; }
  bool TransitionRunning() const override { return transition; }
  bool StageMapLoaded() const override { return stageMap; }
  uint32_t WaitMode() const override { return waitMode; }
  void FillRenderTarget(uint16_t colour) override { log_.push_back("Fill " + std::to_string(colour)); }
  void ResetShake() override { log_.push_back("Shake0"); }
  // 1 lets the scene passes run and 0 holds them, so "Passes 0" in a log means they are stopped
  // again.
  void HoldScenePasses(int on) override { log_.push_back("Passes " + std::to_string(on)); }
  void CaptureScene() override { log_.push_back("Capture"); }
  void DrawCapture() override { log_.push_back("DrawCapture"); }
  void FreeCapture() override { log_.push_back("FreeCapture"); }

 private:
  Events& log_;
};

// A screen object that logs its Init, Update, Draw, Term and destruction, and
// runs an action the test gives it in Init or Update.
class Probe final : public ScreenObject {
 public:
  using Action = std::function<void(Probe&)>;
  Probe(Events& log, std::string name, int32_t initLayer) : log_(log), name_(std::move(name)), initLayer_(initLayer) {}
  ~Probe() override { log_.push_back("Destroy " + name_); }

  void Init(const ObjectParams*) override {
    log_.push_back("Init " + name_);
    // The add calls Init, so the layer is settled before a flush places the object.
    layer = initLayer_;
    if (onInit) onInit(*this);
  }
  void Term() override {
    log_.push_back("Term " + name_);
    if (onTerm) onTerm(*this);
  }
  void Update() override {
    log_.push_back("Update " + name_);
    ++updates;
    if (onUpdate) {
      // Taken out of the member before it runs, so that the next frame's update does not repeat
      // it: an action that adds an object adds one, not one per frame.
      Action action = std::move(onUpdate);
      action(*this);  // once
    }
  }
  void Draw() override { log_.push_back("Draw " + name_); }

  Action onInit, onUpdate, onTerm;
  int updates = 0;

 private:
  Events& log_;
  std::string name_;
  int32_t initLayer_;
};

class ObjectManagerTest : public ::testing::Test {
 public:
  // The order of these three members matters. They are destroyed in reverse, so the manager goes
  // first and its remaining probes can still write their Term and Destroy lines into the log.
  Events log;
  RecordingHost host{log};
  ObjectManager manager{&host};

  // The manager owns a probe once it is added and deletes it when it is swept or when the manager
  // ends, so the tests never delete one and must not use its pointer after that.
  Probe* Make(const std::string& name, int32_t layer = 8) { return new Probe(log, name, layer); }
  Probe* Add(const std::string& name, int32_t layer = 8) {
    return static_cast<Probe*>(manager.Add(Make(name, layer), nullptr));
  }
  // One adventure frame: flush, sweep, update; then the render pass's draw.
  Events Frame() {
    // Removes the Init lines of adds made before the frame; a test that wants to see those has to
    // read the log before it calls this.
    log.clear();
    manager.Flush();
    manager.Sweep();
    manager.UpdateAll();
    manager.DrawAll();
    Events out = log;
    log.clear();
    return out;
  }
  // Pairs each object with its name, since a layer hands out plain ScreenObject pointers and a
  // probe's name is private.
  std::vector<std::pair<std::string, ScreenObject*>> named;
};

// An add runs Init at once but only queues the object. In the first frame b is therefore
// initialised in the middle of the update pass, yet neither updated nor drawn until the next
// frame's flush has placed it.
TEST_F(ObjectManagerTest, ObjectAddedDuringUpdateFirstRunsInTheNextFrame) {
  Probe* a = Add("a");
  a->onUpdate = [this](Probe&) { Add("b"); };
  const std::vector<Events> frames = {
      {"Update a", "Init b", "Fill 0", "Draw a"},
      {"Update a", "Update b", "Fill 0", "Draw a", "Draw b"},
  };
  log.clear();
  for (std::size_t f = 0; f < frames.size(); ++f) EXPECT_EQ(Frame(), frames[f]) << "frame " << f;
}

// A transition launched from a screen's Update flushes at once, so that it
// is drawn in that frame; the update pass still does not run it.
TEST_F(ObjectManagerTest, FlushDuringTheUpdatePlacesObjectsWithoutRunningThem) {
  struct Case {
    const char* what;
    int32_t layerOfNew;
    bool front;
    std::vector<Events> frames;
  };
  // Whatever its place, n is drawn in the frame that flushed it but first updated in the next. In
  // the front case the insertion shifts the layer under the running walk, which must still go on
  // to c without running a twice or starting n. In the last case layer 9 comes after 8 in the
  // update but before it in the draw, so n is skipped even though its layer is still to come.
  const std::vector<Case> cases = {
      {"same layer, appended",
       8,
       false,
       {{"Update a", "Init n", "Update c", "Fill 0", "Draw a", "Draw c", "Draw n"},
        {"Update a", "Update c", "Update n", "Fill 0", "Draw a", "Draw c", "Draw n"}}},
      {"same layer, in front of the walk",
       8,
       true,
       {{"Update a", "Init n", "Update c", "Fill 0", "Draw n", "Draw a", "Draw c"},
        {"Update n", "Update a", "Update c", "Fill 0", "Draw n", "Draw a", "Draw c"}}},
      {"a layer the pass has not reached yet",
       9,
       false,
       {{"Update a", "Init n", "Update c", "Fill 0", "Draw n", "Draw a", "Draw c"},
        {"Update a", "Update c", "Update n", "Fill 0", "Draw n", "Draw a", "Draw c"}}},
  };
  for (const Case& c : cases) {
    // Ends the objects of the case before; they were all placed by its frames, so none is left in
    // the queue to join this one.
    manager.KillAll();
    Probe* a = Add("a");
    Add("c");
    manager.Flush();
    a->onUpdate = [this, &c](Probe&) {
      Probe* n = Make("n", c.layerOfNew);
      if (c.front) {
        manager.AddFront(n, nullptr);
      } else {
        manager.Add(n, nullptr);
      }
      manager.Flush();
    };
    log.clear();
    for (std::size_t f = 0; f < c.frames.size(); ++f) EXPECT_EQ(Frame(), c.frames[f]) << c.what << ", frame " << f;
  }
}

TEST_F(ObjectManagerTest, AddFrontAndInitOrder) {
  // Add and AddFront queue the object and then call its Init; InitThenAdd calls Init first. The
  // difference shows only when Init adds something itself.
  enum How { kAdd, kFront, kInitThenAdd };
  struct Step {
    How how;
    std::string name;
    bool addsChildInInit;
  };
  struct Case {
    const char* what;
    std::vector<std::vector<Step>> frames;  // adds made before each flush
    std::vector<std::string> layer;
  };
  // Objects put in front each go to the head of the layer, so a then b gives b, a. For a child
  // added in Init, a plain add has already queued the parent, giving p, p.child, while InitThenAdd
  // queues the child first, giving p.child, p.
  const std::vector<Case> cases = {
      {"appends keep order", {{{kAdd, "a", false}, {kAdd, "b", false}}}, {"a", "b"}},
      {"fronts end in reverse", {{{kFront, "a", false}, {kFront, "b", false}}}, {"b", "a"}},
      {"fronts go before appends of the same flush",
       {{{kAdd, "a", false}, {kFront, "b", false}, {kAdd, "c", false}}},
       {"b", "a", "c"}},
      {"front of a later flush goes before living objects",
       {{{kAdd, "a", false}}, {{kFront, "b", false}}},
       {"b", "a"}},
      {"parent added precedes its child", {{{kAdd, "p", true}}}, {"p", "p.child"}},
      {"init-then-add parent follows its child", {{{kInitThenAdd, "p", true}}}, {"p.child", "p"}},
  };
  for (const Case& c : cases) {
    // A manager for each case keeps the layer free of earlier objects; it deletes its probes at
    // the end of the case, which is why the name list is emptied at each start.
    ObjectManager m(&host);
    named.clear();
    for (const auto& frame : c.frames) {
      for (const Step& s : frame) {
        Probe* p = Make(s.name);
        named.emplace_back(s.name, p);
        if (s.addsChildInInit) {
          // Has to be set before the add below, because the add itself calls Init.
          p->onInit = [this, &m, name = s.name](Probe&) {
            Probe* child = Make(name + ".child");
            named.emplace_back(name + ".child", child);
            m.Add(child, nullptr);
          };
        }
        if (s.how == kAdd) m.Add(p, nullptr);
        if (s.how == kFront) m.AddFront(p, nullptr);
        if (s.how == kInitThenAdd) m.InitThenAdd(p, nullptr);
      }
      m.Flush();
    }
    std::vector<std::string> got;
    for (ScreenObject* o : m.Layer(8)) {
      for (const auto& [name, p] : named) {
        if (p == o) got.push_back(name);
      }
    }
    EXPECT_EQ(got, c.layer) << c.what;
  }
  named.clear();
}

TEST_F(ObjectManagerTest, ModalLayerFreezesTheSceneLayers) {
  struct Case {
    const char* what;
    bool modalObject;
    bool transition;
    Events updates;
    Events draws;
  };
  // An object in layer 12 stops the updates of layers 0 to 5, while 6 to 11 still run after it.
  // Drawing depends on the transition instead: with one running, layer 12 is drawn in place of
  // layers 0 to 5; without one, the scene is drawn as usual and layer 12 is not. Layers 1 to 3
  // also update in the order 3, 2, 1 but draw in the order 1, 2, 3.
  const std::vector<Case> cases = {
      {"no modal object",
       false,
       false,
       {"0", "5", "4", "3", "2", "1", "6", "7", "8", "9", "10", "11"},
       {"0", "5", "4", "1", "2", "3", "9", "10", "6", "7", "8", "11"}},
      {"transition in layer 12",
       true,
       true,
       {"12", "6", "7", "8", "9", "10", "11"},
       {"12", "9", "10", "6", "7", "8", "11"}},
      {"modal object but no transition drawing",
       true,
       false,
       {"12", "6", "7", "8", "9", "10", "11"},
       {"0", "5", "4", "1", "2", "3", "9", "10", "6", "7", "8", "11"}},
  };
  for (const Case& c : cases) {
    Events events;
    RecordingHost h(events);
    h.transition = c.transition;
    // A fill would spoil the draw list: cutting five characters off "Fill 0" leaves "0", which
    // would pass for layer 0.
    h.stageMap = true;  // no fill
    {
      ObjectManager m(&h);
      for (int layer = 0; layer < 12; ++layer) m.Add(new Probe(events, std::to_string(layer), layer), nullptr);
      if (c.modalObject) m.Add(new Probe(events, "12", 12), nullptr);
      m.Flush();
      events.clear();
      m.UpdateAll();
      Events updates;
      for (const auto& e : events) updates.push_back(e.substr(std::string("Update ").size()));
      EXPECT_EQ(updates, c.updates) << c.what;
      events.clear();
      m.DrawAll();
      Events draws;
      for (const auto& e : events) draws.push_back(e.substr(std::string("Draw ").size()));
      EXPECT_EQ(draws, c.draws) << c.what;
    }
  }
}

// KillAll ends only objects a flush has placed. The queued c survives it, and the next frame's
// flush brings it in as usual. Every Term runs before the first deletion, so an object may still
// reach another one from its Term.
TEST_F(ObjectManagerTest, KillAllLeavesPendingObjectsAlive) {
  Add("a");
  Add("b", 3);
  manager.Flush();
  log.clear();
  Add("c");
  manager.KillAll();
  EXPECT_EQ(log, (Events{"Init c", "Term b", "Term a", "Destroy b", "Destroy a"}));  // layer 3 before 8
  EXPECT_EQ(Frame(), (Events{"Update c", "Fill 0", "Draw c"}));
}

TEST_F(ObjectManagerTest, SweepDestroysExactlyTheKilledOnesOnce) {
  struct Case {
    const char* what;
    // Gives the three probes the actions that make up the case; it runs before the first flush,
    // while they are still queued.
    std::function<void(ObjectManagerTest&, std::vector<Probe*>&)> arrange;
    std::vector<Events> frames;
  };
  // Each case starts with living a, b, c on layer 8 and runs the frames.
  const std::vector<Case> cases = {
      {"killed object is still updated and drawn until the sweep",
       [](ObjectManagerTest&, std::vector<Probe*>& p) { p[1]->onUpdate = [](Probe& self) { self.Kill(); }; },
       {{"Update a", "Update b", "Update c", "Fill 0", "Draw a", "Draw b", "Draw c"},
        {"Term b", "Destroy b", "Update a", "Update c", "Fill 0", "Draw a", "Draw c"},
        {"Update a", "Update c", "Fill 0", "Draw a", "Draw c"}}},
      {"killing another during the update",
       [](ObjectManagerTest&, std::vector<Probe*>& p) {
         Probe* c = p[2];
         p[0]->onUpdate = [c](Probe&) { c->Kill(); };
       },
       {{"Update a", "Update b", "Update c", "Fill 0", "Draw a", "Draw b", "Draw c"},
        {"Term c", "Destroy c", "Update a", "Update b", "Fill 0", "Draw a", "Draw b"}}},
      {"kill and sweep from its own update waits for the pass to end",
       [](ObjectManagerTest& t, std::vector<Probe*>& p) {
         p[0]->onUpdate = [&t](Probe& self) {
           self.Kill();
           // A sweep asked for inside the update pass is put off until the pass is over. Otherwise
           // a would be deleted while its own Update is still running, and the walk would lose its
           // place; the log shows its Term after "Update c" and before the draw.
           t.manager.Sweep();
         };
       },
       {{"Update a", "Update b", "Update c", "Term a", "Destroy a", "Fill 0", "Draw b", "Draw c"},
        {"Update b", "Update c", "Fill 0", "Draw b", "Draw c"}}},
      {"kill-all from an update finishes the walk first",
       [](ObjectManagerTest& t, std::vector<Probe*>& p) {
         // Put off in the same way: c is still updated after the call, then all three end before
         // the draw, which is left with the fill alone.
         p[1]->onUpdate = [&t](Probe&) { t.manager.KillAll(); };
       },
       {{"Update a", "Update b", "Update c", "Term a", "Term b", "Term c", "Destroy a", "Destroy b", "Destroy c",
         "Fill 0"},
        {"Fill 0"}}},
      {"a term that adds and flushes in front of the layer",
       [](ObjectManagerTest& t, std::vector<Probe*>& p) {
         p[2]->onUpdate = [](Probe& self) { self.Kill(); };
         // The flush inside Term changes the layer while the sweep is at work. The new object is
         // in place before c is deleted, and since the sweep comes before the update, n already
         // runs in this frame.
         p[2]->onTerm = [&t](Probe&) {
           t.manager.AddFront(t.Make("n"), nullptr);
           t.manager.Flush();
         };
       },
       {{"Update a", "Update b", "Update c", "Fill 0", "Draw a", "Draw b", "Draw c"},
        {"Term c", "Init n", "Destroy c", "Update n", "Update a", "Update b", "Fill 0", "Draw n", "Draw a", "Draw b"}}},
      {"a term that kills another takes it in the same sweep, terms before destruction",
       [](ObjectManagerTest&, std::vector<Probe*>& p) {
         Probe* a = p[0];
         p[2]->onUpdate = [](Probe& self) { self.Kill(); };
         // The sweep has to look again after a Term, because a stands before c in the layer and
         // was alive when the sweep began. Both Terms come before either deletion, so the pointer
         // to a is still valid here.
         p[2]->onTerm = [a](Probe&) { a->Kill(); };
       },
       {{"Update a", "Update b", "Update c", "Fill 0", "Draw a", "Draw b", "Draw c"},
        {"Term c", "Term a", "Destroy c", "Destroy a", "Update b", "Fill 0", "Draw b"}}},
  };
  for (const Case& c : cases) {
    manager.KillAll();
    log.clear();
    std::vector<Probe*> p = {Add("a"), Add("b"), Add("c")};
    c.arrange(*this, p);
    for (std::size_t f = 0; f < c.frames.size(); ++f) EXPECT_EQ(Frame(), c.frames[f]) << c.what << ", frame " << f;
    // One more sweep must log nothing, which shows that no object is ended twice and no killed one
    // is left behind.
    manager.Sweep();
    EXPECT_TRUE(log.empty()) << c.what;
  }
}

// A sweep looks only at placed objects, so the first one leaves the killed a in the queue. The
// frame's flush then places it and the sweep right after takes it, before it could be updated or
// drawn.
TEST_F(ObjectManagerTest, ObjectKilledWhilePendingIsSweptAfterItsFlush) {
  Probe* a = Add("a");
  a->Kill();
  manager.Sweep();
  EXPECT_EQ(log, (Events{"Init a"}));
  log.clear();
  EXPECT_EQ(Frame(), (Events{"Term a", "Destroy a", "Fill 0"}));
}

// Unlike KillAll, the manager's destructor ends queued objects too, and it also runs all Terms
// before the first deletion.
TEST_F(ObjectManagerTest, DestructionEndsLivingAndPendingObjects) {
  Events events;
  {
    ObjectManager m(&host);
    m.Add(new Probe(events, "living", 2), nullptr);
    m.Flush();
    m.Add(new Probe(events, "pending", 8), nullptr);
    events.clear();
  }
  EXPECT_EQ(events, (Events{"Term living", "Term pending", "Destroy living", "Destroy pending"}));
}

TEST_F(ObjectManagerTest, LayerOutsideTheRangeLivesInTheDefaultLayer) {
  // Switched on before the adds, so a report is caught whether the add or the flush makes it.
  plat::debugcapture::Enable(true);
  Probe* a = Add("a", 13);
  Probe* b = Add("b", -1);
  manager.Flush();
  const std::string report = plat::debugcapture::Take();
  plat::debugcapture::Enable(false);
  ASSERT_EQ(manager.Layer(8).size(), 2u);
  EXPECT_EQ(a->layer, 8);
  EXPECT_EQ(b->layer, 8);
  EXPECT_NE(report.find("layer 13"), std::string::npos) << report;
  EXPECT_NE(report.find("layer -1"), std::string::npos) << report;
}

TEST_F(ObjectManagerTest, ResetOnAdd) {
  // Overrides nothing, so the values checked below come from the add and the base class, not from
  // an Init of the test's own.
  class Plain final : public ScreenObject {};
  Plain* o = new Plain;
  ImageSurface img;
  int aniStandIn = 0;
  o->image = &img;
  o->image2 = &img;
  // Not a real animation, only an address other than null. It must never be followed, and the test
  // relies on the add setting the pointer to null.
  o->ani = reinterpret_cast<AniFile*>(&aniStandIn);
  o->user = 101;
  struct Field {
    const char* name;
    int32_t ScreenObject::*field;
    int32_t expected;  // after the add, from a previous value of 1000 + index
  };
  const std::vector<Field> fields = {
      {"layer", &ScreenObject::layer, 8},       {"id", &ScreenObject::id, 1001},
      {"x", &ScreenObject::x, 0},               {"y", &ScreenObject::y, 0},
      {"width", &ScreenObject::width, 0},       {"height", &ScreenObject::height, 0},
      {"param", &ScreenObject::param, 64},      {"count", &ScreenObject::count, 0},
      {"aniSeq", &ScreenObject::aniSeq, 0},     {"aniStep", &ScreenObject::aniStep, 0},
      {"state", &ScreenObject::state, 0},       {"progress", &ScreenObject::progress, 0},
      {"frames", &ScreenObject::frames, 1012},  {"user2", &ScreenObject::user2, 1013},
      {"dead", &ScreenObject::dead, 0},
  };
  // Gives each field a value of its own, so one the add leaves alone can be recognised: id has
  // index 1 and keeps 1001, frames has index 12 and keeps 1012, user2 keeps 1013. A dead mark of
  // 1014 has to go back to 0, or the object would count as killed from the start.
  for (std::size_t i = 0; i < fields.size(); ++i) o->*fields[i].field = static_cast<int32_t>(1000 + i);
  manager.Add(o, nullptr);
  for (const Field& f : fields) EXPECT_EQ(o->*f.field, f.expected) << f.name;
  EXPECT_EQ(o->image, nullptr);
  EXPECT_EQ(o->image2, nullptr);
  EXPECT_EQ(o->ani, nullptr);
  EXPECT_EQ(o->user, 101u);
}

TEST_F(ObjectManagerTest, DrawPassesFillAndLayers) {
  enum Pass { kDrawAll, kCapture, kReuseCapture, kThumbnail };
  struct Case {
    const char* what;
    Pass pass;
    bool filled, eventPicture, transition, stageMap;
    uint32_t waitMode;
    bool modal;
    Events expected;
  };
  const Events fill0 = {"Fill 0"};
  // In a full draw the fill colour wins when the screen is filled, and layers 0 to 5 are left out;
  // the black fill is made only if no event picture, stage map, transition or wait mode 19
  // applies. Both capture passes first reset the shake and let the scene passes run. A transition
  // capture of a scene then draws layers 0 to 5 only, while a thumbnail adds 9, 10 and 11 but
  // never the windows of 6 to 8. Reusing a capture skips "Capture" but still draws and frees it.
  const std::vector<Case> cases = {
      {"plain scene", kDrawAll, false, false, false, false, 1, false,
       {"Fill 0", "0", "5", "4", "1", "2", "3", "9", "10", "6", "7", "8", "11"}},
      {"filled shows only the interface layers", kDrawAll, true, false, false, false, 1, false,
       {"Fill 4660", "9", "10", "6", "7", "8", "11"}},
      {"event picture covers the screen", kDrawAll, false, true, false, false, 1, false,
       {"0", "5", "4", "1", "2", "3", "9", "10", "6", "7", "8", "11"}},
      {"wait mode 19 draws over the scene", kDrawAll, false, false, false, false, 19, false,
       {"0", "5", "4", "1", "2", "3", "9", "10", "6", "7", "8", "11"}},
      {"filled under a transition", kDrawAll, true, false, true, false, 1, true,
       {"Fill 4660", "12", "9", "10", "6", "7", "8", "11"}},
      {"capture of a plain scene", kCapture, false, false, false, false, 1, false, {"Shake0", "Passes 1", "Fill 0"}},
      {"capture of a filled screen", kCapture, true, true, false, true, 1, false,
       {"Shake0", "Passes 1", "Fill 4660"}},
      {"capture under a modal object", kCapture, false, false, true, false, 1, true,
       {"Shake0", "Passes 1", "12", "9", "10", "11"}},
      {"capture over the battle scene", kCapture, false, false, false, true, 1, false,
       {"Shake0", "Passes 1", "Capture", "DrawCapture", "FreeCapture", "0", "5", "4", "1", "2", "3"}},
      {"capture reusing the last one", kReuseCapture, false, true, false, false, 1, false,
       {"Shake0", "Passes 1", "DrawCapture", "FreeCapture", "0", "5", "4", "1", "2", "3"}},
      {"thumbnail of a plain scene", kThumbnail, false, false, false, false, 1, false,
       {"Shake0", "Passes 1", "Fill 0"}},
      {"thumbnail over the battle scene", kThumbnail, false, false, false, true, 1, false,
       {"Shake0", "Passes 1", "Capture", "DrawCapture", "FreeCapture", "0", "5", "4", "1", "2", "3", "9", "10",
        "11"}},
      {"thumbnail during a transition holds the passes again", kThumbnail, false, false, true, false, 1, true,
       {"Shake0", "Passes 1", "Capture", "DrawCapture", "FreeCapture", "Passes 0", "0", "5", "4", "1", "2", "3", "9",
        "10", "11"}},
  };
  for (const Case& c : cases) {
    Events events;
    RecordingHost h(events);
    h.filled = c.filled;
    h.eventPicture = c.eventPicture;
    h.transition = c.transition;
    h.stageMap = c.stageMap;
    h.waitMode = c.waitMode;
    ObjectManager m(&h);
    for (int layer = 0; layer < 12; ++layer) m.Add(new Probe(events, std::to_string(layer), layer), nullptr);
    if (c.modal) m.Add(new Probe(events, "12", 12), nullptr);
    m.Flush();
    events.clear();
    if (c.pass == kDrawAll) m.DrawAll();
    if (c.pass == kCapture) m.DrawForCapture(0);
    if (c.pass == kReuseCapture) m.DrawForCapture(1);
    if (c.pass == kThumbnail) m.DrawForThumbnail();
    Events got;
    // Only the probes' lines are shortened to their layer number. "DrawCapture" has no space after
    // "Draw", so it stays whole like the host's other lines.
    for (const auto& e : events) got.push_back(e.rfind("Draw ", 0) == 0 ? e.substr(5) : e);
    EXPECT_EQ(got, c.expected) << c.what;
    events.clear();
    h.transition = false;
    m.KillAll();
  }
}

// The program-wide functions act on one manager, which exists between the create and destroy
// calls. The front add puts b ahead of a, so updates run b, a, c; the sweep takes only the killed
// a, and destroying the manager ends b and c in layer order.
TEST(AdvObjectFunctions, ReachTheProgramsManager) {
  Events log;
  AdvCreateObjectManager();
  ASSERT_NE(AdvObjectManager(), nullptr);
  ScreenObject* a = AdvAddObject(new Probe(log, "a", 4), nullptr);
  AdvAddObjectFront(new Probe(log, "b", 4), nullptr);
  AdvInitThenAddObject(new Probe(log, "c", 4), nullptr);
  AdvFlushObjects();
  AdvUpdateObjects();
  a->Kill();
  AdvSweepObjects();
  EXPECT_EQ(log, (Events{"Init a", "Init b", "Init c", "Update b", "Update a", "Update c", "Term a", "Destroy a"}));
  log.clear();
  AdvDestroyObjectManager();
  EXPECT_EQ(AdvObjectManager(), nullptr);
  EXPECT_EQ(log, (Events{"Term b", "Term c", "Destroy b", "Destroy c"}));
}

}  // namespace

namespace {

TEST(AdvObjectFunctions, AdventureFrameRunsTheObjects) {
  testsupport::TempFolder dir(true);  // start-up and shutdown read and write "Save\Config.dat"
  Events log;
  ASSERT_TRUE(testsupport::WriteAdventureData(dir.path()));
  ASSERT_EQ(AdvInit(), 1);
  AdvAddObject(new Probe(log, "a", 8), nullptr);
  AdvDrawCursorMarks();  // still pending: not drawn
  // Places and updates the queued object in one call, so the draw after it finds the object; the
  // single "Draw a" in the log belongs to that second draw.
  AdvUpdateInput();
  AdvDrawCursorMarks();
  AdvExit();
  EXPECT_EQ(log, (Events{"Init a", "Update a", "Draw a", "Term a", "Destroy a"}));
  EXPECT_EQ(AdvObjectManager(), nullptr);
}

}  // namespace

// The program's own host reaches the render-pass task: a capture for a
// transition takes the scene into slot 10, draws it and frees the slot.
#include "battle/services.h"
#include "engine/services.h"
#include "tests/engine/sprite_fixture.h"

namespace {

class ProgramHostTest : public SpriteEnv {
 protected:
  void SetUp() override {
    SpriteEnv::SetUp();
    DrawSkip = 0;
    ASSERT_NE(RP_CreateWithPasses(), nullptr);
    g_StageMap.loaded = 1;  // a battle scene below: not a plain black screen
  }
  void TearDown() override {
    // The stage map is a global, so it is put back for the tests that follow.
    g_StageMap.loaded = 0;
    SpriteEnv::TearDown();
  }
  static uint16_t TargetPixel() {
    DDSurfaceDesc d;
    // A failed lock gives 0xFFFF, which matches neither the marker colour 0x5555 nor the expected
    // 1, so it cannot pass for a good result.
    if (DD_Lock(g_Display.renderTarget, &d) != 0) return 0xFFFF;
    const uint16_t p = reinterpret_cast<const uint16_t*>(d.pixels)[0];
    DD_Unlock(g_Display.renderTarget);
    return p;
  }
};

TEST_F(ProgramHostTest, CaptureForATransitionGoesThroughTheRenderPassTask) {
  Events log;
  ObjectManager manager;
  manager.Add(new Probe(log, "scene", 0), nullptr);
  manager.Add(new Probe(log, "window", 8), nullptr);
  manager.Flush();
  const RECT whole{0, 0, 640, 480};
  // Marks the target with a colour the capture does not have; reading 1 afterwards proves that the
  // capture was drawn over it.
  DD_FillRect(g_Display.renderTarget, &whole, 0x5555);
  RP_SwitchScenePasses(1);
  // Without this hold the passes would be running already, and the checks below could not tell
  // whether DrawForCapture had started them.
  RP_HoldScenePasses(0);  // as a transition holds them
  manager.DrawForCapture(0);
  // The scene passes run again, the capture (the cleared scene) is on the
  // render target, its slot is free, and only the scene layers are drawn.
  EXPECT_EQ(RP_Task->exec[1]->current, 1);
  EXPECT_EQ(RP_Task->exec[2]->current, 1);
  EXPECT_EQ(TargetPixel(), 1);
  const auto* data = static_cast<const RenderPassData*>(RP_Task->data);
  // A negative bitmap marks the slot as free again.
  EXPECT_LT(data->slots[kSceneCaptureSlot].bitmap, 0);
  EXPECT_EQ(data->capture, -1);
  EXPECT_EQ(log, (Events{"Init scene", "Init window", "Draw scene"}));
}

}  // namespace

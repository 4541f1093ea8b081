// Map objects and doors: the stage's door assignment in the sorted order of
// the object list, slides, shutters and doors put in place at once.
#include "tests/battle/map_fixture.h"

namespace {

class DoorTest : public MapEnv {
 protected:
  // A stage whose object set is `stage`, with the given objects. Every kind
  // plays a two-step sequence of a 32 x 32 picture.
  void Load(const std::string& stage, const std::vector<fixtures::MapObjectEntry>& objects, int steps = 2) {
    fixtures::SprSpec set;
    set.names = {"doors"};
    set.patterns.push_back(fixtures::OnePart(RECT{-16, -32, 16, 0}, RECT{0, 0, 32, 32}));
    for (int k = 0; k < 128; ++k) {
      set.anims[k] = {{0, 10}};
      if (steps > 1) set.anims[k].push_back({0, 10});
    }
    Write("Bmp\\Map\\" + stage + ".spr", fixtures::MakeSpr(set));
    Write("Bmp\\Map\\doors.grp", fixtures::MakeSheet(32, 200, [](int, int) { return uint16_t{0x4444}; }));
    fixtures::MapSpec s = Spec();
    s.objectSet = "Bmp\\Map\\" + stage + ".spr";
    s.objects = objects;
    WriteMap("doors", s);
    ASSERT_EQ(Map_Load("doors"), 1);
  }
  static SpriteObject* Sprite(TASK* t) { return SPR_GetObject(t->disp->sprite); }
  static int Step(TASK* t) { return t->exec[0]->current; }
};

TEST_F(DoorTest, DoorsAreNumberedInTheSortedOrderAndSlide) {
  Load("00_00_ob", {{6, 500, 300}, {7, 200, 100}, {6, 400, 200}, {5, 100, 150}});
  TASK* const* special = g_StageMap.specialObjects;
  ASSERT_NE(special[0], nullptr);
  ASSERT_NE(special[1], nullptr);
  ASSERT_NE(special[2], nullptr);
  EXPECT_EQ(special[3], nullptr);
  EXPECT_EQ(DOOR_Data(special[0])->kind, 7);
  EXPECT_EQ(DOOR_Data(special[1])->y, 200);
  EXPECT_EQ(DOOR_Data(special[2])->y, 300);
  EXPECT_EQ(DOOR_Data(special[1])->actions[0], 0);
  EXPECT_EQ(DOOR_Data(special[1])->actions[1], 1);
  EXPECT_EQ(DOOR_Data(special[0])->actions[0], 2);
  // Kind 5 is no door on this stage.
  EXPECT_EQ(DOOR_Data(TASK_Get(g_StageMap.objectTasks[1]))->current, -99);

  // Action 0 of a kind-6 door slides it left to base - 160 at 16, 14, ... 4.
  TASK* door = special[1];
  ASSERT_EQ(DOOR_PlayAction(1, 0), 1);
  std::vector<int32_t> xs;
  for (int i = 0; i < 40 && Step(door) == 1; ++i) {
    TASK_RunAll();
    xs.push_back(Sprite(door)->x);
  }
  std::vector<int32_t> want;
  int32_t x = 400, speed = 16;
  while (x > 240) {
    x = std::max(x - speed, 240);
    if (speed > 4) speed -= 2;
    want.push_back(x);
  }
  EXPECT_EQ(xs, want);
  EXPECT_EQ(xs[0], 384);
  EXPECT_EQ(xs[1], 370);
  EXPECT_EQ(Step(door), 0) << "done: back to idle";
  // Action 1 slides it back.
  ASSERT_EQ(DOOR_PlayAction(1, 1), 1);
  for (int i = 0; i < 60 && Step(door) == 1; ++i) TASK_RunAll();
  EXPECT_EQ(Sprite(door)->x, 400);
  // Unregistered objects and actions are refused.
  EXPECT_EQ(DOOR_PlayAction(5, 0), 0);
  EXPECT_EQ(DOOR_PlayAction(1, 3), 0);
  EXPECT_EQ(DOOR_PlayAction(-1, 0), 0);
}

TEST_F(DoorTest, ShutterHeldShutAndDoorsPutInPlace) {
  Load("02_01_ob", {{98, 300, 300}});
  TASK* shutter = g_StageMap.specialObjects[0];
  ASSERT_NE(shutter, nullptr);
  ASSERT_EQ(DOOR_PlayAction(0, 2), 1);  // door kind 22
  for (int i = 0; i < 5; ++i) {
    TASK_RunAll();
    const SpritePattern* p = SPR_GetPattern(g_StageMap.objectSet, Sprite(shutter)->pattern);
    EXPECT_EQ(p->parts[0].dst.bottom - p->parts[0].dst.top, 176);
    EXPECT_EQ(Step(shutter), 1) << "never done";
  }
  DOOR_StopAction(0);
  EXPECT_EQ(Step(shutter), 0);
  DOOR_RemoveMapObjects();
  Map_Free();

  Load("06_00_ob", {{84, 700, 300}});
  TASK* door = g_StageMap.specialObjects[0];
  ASSERT_EQ(DOOR_PlayAction(0, 2), 1);  // door kind 43: put at base - 400
  EXPECT_EQ(Sprite(door)->x, 300);
  TASK_RunAll();
  EXPECT_EQ(Step(door), 0);
}

TEST_F(DoorTest, ListedKindOnAnotherStageIsAPlainObject) {
  Load("99_99_ob", {{6, 500, 300}}, 1);
  TASK* t = TASK_Get(g_StageMap.objectTasks[0]);
  MapObjectData* d = DOOR_Data(t);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->current, -99);
  EXPECT_EQ(d->animated, 0);
  EXPECT_EQ(g_StageMap.specialObjects[0], nullptr);
  DOOR_RemoveMapObjects();
  EXPECT_EQ(g_StageMap.objectTasks[0], -1);
}

}  // namespace

// Standing characters and the simple screen transitions: a character composed
// from its body frame and parts, placed by slot, faded in, cross-faded to
// another row or to the expression of a message's face code, kept through a
// save and a load; fades, the capture fade, the crossfade and the quake on the
// modal layer with the waits they end; bad numbers from scripts refused.
#include "adventure/scene/character_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "adventure/files/pac_archive.h"
#include "adventure/host/host.h"
#include "adventure/message/message_window.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/scene/transitions.h"
#include "adventure/script/script_vm.h"
#include "adventure/services.h"
#include "adventure/settings/info_tables.h"
#include "adventure/settings/system_block.h"
#include "adventure/state/game_state.h"
#include "adventure/state/save_game.h"
#include "battle/services.h"
#include "engine/services.h"
#include "platform/debug.h"
#include "platform/random.h"
#include "tests/support/ani_files.h"
#include "tests/support/host_call.h"
#include "tests/support/image_files.h"
#include "tests/support/message_world.h"
#include "tests/support/pac_writer.h"

namespace {

#define A "\x82\xa0"  // あ

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kBody{200, 40, 40};
constexpr Rgb kFace1{40, 200, 40};
constexpr Rgb kFace2{40, 40, 200};
constexpr Rgb kPatch{160, 160, 40};

std::vector<uint8_t> SolidBmp(int32_t w, int32_t h, Rgb c) {
  fixtures::BmpLayout b;
  b.width = w;
  b.height = h;
  for (int32_t i = 0; i < w * h; ++i) {
    b.pixels.push_back(c.b);
    b.pixels.push_back(c.g);
    b.pixels.push_back(c.r);
  }
  return fixtures::MakeBmp(b);
}

uint16_t Px(Rgb c) { return PackPixel(g_PixelFormat, c.r, c.g, c.b); }

void SetRow(int32_t row, const char* expression, const char* body,
            std::vector<std::tuple<const char*, int32_t, int32_t>> parts) {
  StandInfoRow& r = StandInfo[row];
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.expression, expression);
  std::strcpy(r.body, body);
  for (size_t i = 0; i < parts.size(); ++i) {
    std::strcpy(r.parts[i].name, std::get<0>(parts[i]));
    r.parts[i].x = std::get<1>(parts[i]);
    r.parts[i].y = std::get<2>(parts[i]);
  }
}

// The message world with a standing-picture group: "Body.ani" (one 40 x 100
// frame, hot spot (20, 0)) and the parts "Face1.bmp", "Face2.bmp" (16 x 16)
// and "Patch.bmp" (40 x 40); StandInfo rows 10..14 belong to speaker 3:
//   10 "A12B34" body + Face1 at (312, 390)    11 "A12B99" body + Face2 there
//   12 "A12B77" body + Face1 again            13 "P00000" Patch at (250, 300)
//   14 "P00001" Patch at (260, 340) (lower)
// Row 100 lies in no range. Event pictures 6 and 7 are main-group sheets.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    fixtures::AniSpec body;
    body.sheet = "BodySheet.bmp";
    body.frames = {{0, 0, 40, 100, 20, 0}};
    body.sequences = {{{0, 1}}};
    testsupport::PacWriter stand;
    stand.Add("Body.ani", fixtures::MakeAni(body));
    stand.Add("BodySheet.bmp", SolidBmp(40, 100, kBody));
    stand.Add("Face1.bmp", SolidBmp(16, 16, kFace1));
    stand.Add("Face2.bmp", SolidBmp(16, 16, kFace2));
    stand.Add("Patch.bmp", SolidBmp(40, 40, kPatch));
    ASSERT_TRUE(stand.WriteTo("stand.pac"));
    stand_ = std::make_unique<PacArchive>();
    ASSERT_TRUE(stand_->AddPac("stand.pac"));
    AdvGroups[kGroupStand] = stand_.get();

    std::memset(StandInfo, 0, sizeof StandInfo);
    std::memset(StandRanges, 0xFF, sizeof StandRanges);  // every range -1..-1: empty
    StandRanges[3] = {10, 14};
    SetRow(10, "A12B34", "Body.ani", {{"Face1.bmp", 312, 390}});
    SetRow(11, "A12B99", "Body.ani", {{"Face2.bmp", 312, 390}});
    SetRow(12, "A12B77", "Body.ani", {{"Face1.bmp", 312, 390}});
    SetRow(13, "P00000", "", {{"Patch.bmp", 250, 300}});
    SetRow(14, "P00001", "", {{"Patch.bmp", 260, 340}});
    SetRow(100, "A12B99", "Body.ani", {});
    std::memset(VisualInfo, 0, sizeof VisualInfo);
    std::strcpy(VisualInfo[6].base, "MenuTitleSheet.bmp");
    std::strcpy(VisualInfo[7].base, "MessageSheet.bmp");
    AdvWaitMode = kWaitRun;
    ActiveTransition = ActiveEventPicture = nullptr;
    MouseRecord.buttons = 0;
    GamePad.pressed = 0;
    InputConsumed = 0;
    plat::debugcapture::Take();
  }
  void TearDown() override {
    AdvResetScene();
    AdvGroups[kGroupStand] = nullptr;
    std::memset(StandInfo, 0, sizeof StandInfo);
    std::memset(StandRanges, 0, sizeof StandRanges);
    std::memset(VisualInfo, 0, sizeof VisualInfo);
    AdvWaitMode = 0;
    SkipActive = 0;
  }

  static CharacterPicture* Character(int slot) { return dynamic_cast<CharacterPicture*>(ObjectSlots[slot]); }

  // A character placed over a plain fill, so it shows at once.
  static CharacterPicture* Place(int slot, int row) {
    g_GameState->screenFilled = 1;
    auto* c = static_cast<CharacterPicture*>(AdvPlaceCharacter(slot, row));
    g_GameState->screenFilled = 0;
    AdvFlushObjects();
    return c;
  }

  testsupport::HostCall Call;

  // One frame as the adventure frame runs it, then the drawing.
  void Frame() {
    AdvWaitStep();
    world_.Frame();
    AdvDrawObjects();
    MouseRecord.buttons = 0;
    GamePad.pressed = 0;
  }
  // Frames until the running transition has ended; their count.
  int FramesUntilNoTransition() {
    int n = 0;
    while (ActiveTransition != nullptr && n < 400) {
      Frame();
      ++n;
    }
    return n;
  }

  testsupport::MessageWorld world_;
  std::unique_ptr<PacArchive> stand_;
};

// ---------------------------------------------------------------------------
// Standing characters
// ---------------------------------------------------------------------------

TEST_F(SceneTest, CharacterComposesItsBodyAndPartsAndTakesItsSlotsPlace) {
  struct Case {
    int slot, layer, x;
    bool edgeMask;
  };
  const Case cases[] = {{0, 1, 299, true}, {1, 4, 139, true}, {2, 5, 459, true}, {3, 3, 299, false},
                        {4, 2, 299, true}};
  for (const Case& k : cases) {
    CharacterPicture* c = Place(k.slot, 10);
    ASSERT_NE(c, nullptr) << k.slot;
    EXPECT_EQ(ObjectSlots[k.slot], c);
    EXPECT_EQ(c->layer, k.layer) << k.slot;
    EXPECT_EQ(c->x, k.x) << k.slot;
    EXPECT_EQ(c->y, 379) << k.slot;
    EXPECT_EQ(c->speaker, 3);
    EXPECT_EQ(c->state, CharacterPicture::kShown) << "a plain fill shows it at once";
    ASSERT_NE(c->Picture(), nullptr);
    EXPECT_EQ(c->Picture()->width, 42);  // 300..340 and a spare column
    EXPECT_EQ(c->Picture()->height, 101);
    EXPECT_EQ(c->Picture()->EdgeMask() != nullptr, k.edgeMask) << k.slot;
  }
  // Slot 3 adds its picture to the scene; slot 0 covers it.
  const Rgb grey{40, 40, 40};
  for (int slot : {0, 3}) {
    AdvRenderTarget->FillRect(0, 0, 640, 480, Px(grey), 0, 256);
    Character(slot)->Draw();
    int32_t r, g, b;
    testsupport::MessageWorld::Channels(world_.Pixel(305, 450), r, g, b);
    if (slot == 0) {
      EXPECT_EQ(world_.Pixel(305, 450), Px(kBody));
    } else {
      EXPECT_GT(r, 230);
      EXPECT_GT(g, 70);
      EXPECT_GT(b, 70);
    }
  }
  // Drawn over black (slots 3 and 4, at slot 0's place, gone): body and face
  // where the row puts them, nothing beside.
  Character(3)->Kill();
  Character(4)->Kill();
  AdvSweepObjects();
  world_.Draw();
  EXPECT_EQ(world_.Pixel(305, 450), Px(kBody));
  EXPECT_EQ(world_.Pixel(318, 396), Px(kFace1));
  EXPECT_EQ(world_.Pixel(290, 450), 0);
  EXPECT_EQ(world_.Pixel(145, 450), Px(kBody));  // slot 1
  EXPECT_EQ(world_.Pixel(465, 450), Px(kBody));  // slot 2
}

TEST_F(SceneTest, CharacterOverAPictureFadesInOverEightFramesAndOutAgain) {
  AdvShowCg(6);
  AdvFlushObjects();
  auto* c = static_cast<CharacterPicture*>(AdvPlaceCharacter(0, 10));
  std::vector<int32_t> progress;
  while (c->state == CharacterPicture::kFadingIn && progress.size() < 20) {
    world_.Frame();
    progress.push_back(c->progress);
  }
  EXPECT_EQ(progress, (std::vector<int32_t>{32, 64, 96, 128, 160, 192, 224, 256}));
  // A newcomer that replaces another fades in twice as fast, and the old
  // one's end leaves the slot to it.
  auto* fresh = static_cast<CharacterPicture*>(AdvPlaceCharacter(0, 11));
  fresh->swap = 1;
  c->swap = 1;
  c->BeginClose();
  int frames = 0;
  while (fresh->state == CharacterPicture::kFadingIn && frames < 20) {
    world_.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(fresh->swap, 0);
  for (int i = 0; i < 8; ++i) world_.Frame();
  EXPECT_EQ(ObjectSlots[0], fresh);
  // Fading out takes 8 frames, then the slot is empty.
  fresh->BeginClose();
  for (int i = 0; i < 7; ++i) world_.Frame();
  EXPECT_EQ(fresh->dead, 0);
  world_.Frame();
  EXPECT_EQ(fresh->dead, 1);
  EXPECT_EQ(ObjectSlots[0], nullptr);
  world_.Frame();
}

TEST_F(SceneTest, ChangePictureCrossFadesFromASnapshotOfTheOldLook) {
  AdvShowCg(-1);  // a frozen black screen under the character
  CharacterPicture* c = Place(0, 10);
  AdvFinishCharacterFades();

  c->ChangePicture(10);
  EXPECT_EQ(c->state, CharacterPicture::kShown) << "the current row changes nothing";
  EXPECT_EQ(c->Snapshot(), nullptr);

  c->ChangePicture(11);
  EXPECT_EQ(c->Row(), 11);
  EXPECT_EQ(c->state, CharacterPicture::kCrossFading);
  EXPECT_EQ(c->progress, 256);
  ImageSurface* snap = c->Snapshot();
  ASSERT_NE(snap, nullptr);
  EXPECT_EQ(c->width, 299);
  EXPECT_EQ(c->height, 379);
  // The snapshot holds the old look inside the silhouettes: the old face,
  // the body; outside them it is transparent.
  ASSERT_TRUE(snap->Lock());
  auto at = [snap](int32_t sx, int32_t sy) { return snap->pixels[(sy - 379) * snap->pitch + (sx - 299)]; };
  const uint16_t face = at(318, 396), body = at(305, 450), beside = at(299, 379);
  snap->Unlock();
  EXPECT_EQ(face, Px(kFace1));
  EXPECT_EQ(body, Px(kBody));
  EXPECT_EQ(beside, 0);

  // Drawn at full strength the old face still shows; four frames later the
  // new one, and the snapshot is gone.
  world_.Draw();
  EXPECT_EQ(world_.Pixel(318, 396), Px(kFace1));
  for (int i = 0; i < 3; ++i) world_.Frame();
  EXPECT_EQ(c->state, CharacterPicture::kCrossFading);
  world_.Frame();
  EXPECT_EQ(c->state, CharacterPicture::kShown);
  EXPECT_EQ(c->Snapshot(), nullptr);
  world_.Draw();
  EXPECT_EQ(world_.Pixel(318, 396), Px(kFace2));
  EXPECT_EQ(world_.Pixel(305, 450), Px(kBody));
}

TEST_F(SceneTest, SnapshotCoversBothPicturesWhenTheNewOneReachesLower) {
  AdvShowCg(-1);
  CharacterPicture* c = Place(0, 13);
  AdvFinishCharacterFades();
  EXPECT_EQ(c->x, 249);
  EXPECT_EQ(c->y, 299);
  c->ChangePicture(14);
  ASSERT_NE(c->Snapshot(), nullptr);
  EXPECT_EQ(c->width, 249);
  EXPECT_EQ(c->height, 299);
  const int32_t right = c->x + c->Picture()->width, bottom = c->y + c->Picture()->height;
  EXPECT_EQ(c->width + c->Snapshot()->width, right);
  EXPECT_EQ(c->height + c->Snapshot()->height, bottom);
  EXPECT_GT(bottom, 299 + 42);
}

TEST_F(SceneTest, MessageFaceCodeChangesTheSpeakersExpression) {
  CharacterPicture* c = Place(0, 10);
  CharacterPicture* stranger = Place(2, 100);
  EXPECT_EQ(stranger->speaker, -1);
  g_GameState->characters[0] = 10;
  g_GameState->characters[2] = 100;
  ObjectParams p;
  p[1] = 0;
  p[8] = 40, p[9] = 320, p[10] = 600, p[11] = 440;
  auto* w = static_cast<MessageWindow*>(AdvAddObject(NewMessageWindow(), &p));
  for (int i = 0; i < 8; ++i) world_.Frame();

  struct Case {
    int32_t speaker;
    const char* text;
    int32_t row;  // of the slot-0 character afterwards
  };
  const Case cases[] = {
      {3, "@fA12B99" A, 11},  // the first row of speaker 3 with that code
      {3, "@fZZZZZZ" A, 11},  // a code no row has: unchanged
      {5, "@fA12B77" A, 11},  // another speaker: not this character
      {3, "@fA12B77" A, 12},
  };
  for (const Case& k : cases) {
    w->ShowMessage(k.speaker, k.text, 0);
    for (int i = 0; i < 12; ++i) world_.Frame();
    EXPECT_EQ(c->Row(), k.row) << k.text;
    EXPECT_EQ(g_GameState->characters[0], k.row) << k.text;
  }
  EXPECT_EQ(stranger->Row(), 100) << "a character outside every range keeps its picture";
  EXPECT_EQ(g_GameState->characters[2], 100);
}

TEST_F(SceneTest, SaveAndLoadRebuildTheCharacters) {
  g_GameState->screenFilled = 1;
  Call(72, {0, 10});
  Call(72, {2, 13});
  AdvFlushObjects();
  ASSERT_NE(Character(0), nullptr);
  ASSERT_EQ(AdvSaveGame(3, 0), 1);

  AdvResetScene();
  g_GameState->Reset();
  EXPECT_EQ(Character(0), nullptr);
  ASSERT_EQ(AdvLoadGame(3), 1);
  AdvFlushObjects();
  ASSERT_NE(Character(0), nullptr);
  ASSERT_NE(Character(2), nullptr);
  EXPECT_EQ(Character(1), nullptr);
  EXPECT_EQ(Character(0)->Row(), 10);
  EXPECT_EQ(Character(2)->Row(), 13);
  EXPECT_EQ(Character(2)->layer, 5);
  EXPECT_EQ(g_GameState->characters[0], 10);
  EXPECT_EQ(g_GameState->characters[2], 13);
  EXPECT_EQ(g_GameState->characters[1], -1);
}

TEST_F(SceneTest, CharacterCommandsPlaceChangeAndRemove) {
  // Over an event picture the show waits until the character has faded in.
  AdvShowCg(6);
  AdvFlushObjects();
  Call(71, {1, 10});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitCharacter));
  ASSERT_NE(Character(1), nullptr);
  EXPECT_EQ(g_GameState->characters[1], 10);
  int frames = 0;
  while (AdvWaitMode == kWaitCharacter && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 9);  // 8 frames of fade, then the wait step sees it shown
  // A change cross-fades in place and waits for it.
  AdvWaitMode = kWaitRun;
  Call(73, {1, 11});
  EXPECT_EQ(Character(1)->Row(), 11);
  EXPECT_EQ(Character(1)->state, CharacterPicture::kCrossFading);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitCharacterChange));
  EXPECT_EQ(g_GameState->characters[1], 11);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitCharacterChange));
  // Removal fades out and empties the slot.
  AdvWaitMode = kWaitRun;
  Call(75, {1});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitCharacterGone));
  EXPECT_EQ(g_GameState->characters[1], -1);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(ObjectSlots[1], nullptr);
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitCharacterGone));
}

// A character fading out after its removal takes no change, neither from the
// change commands (with or without a stage map) nor from a face code: the
// removal stands and a save keeps the slot empty.
TEST_F(SceneTest, AFadingOutCharacterTakesNoChange) {
  for (const bool stage : {false, true}) {
    SCOPED_TRACE(stage ? "stage map" : "no stage map");
    AdvShowCg(6);
    AdvFlushObjects();
    g_StageMap.loaded = 0;
    Call(72, {1, 10});
    AdvFinishCharacterFades();
    AdvWaitMode = kWaitRun;
    CharacterPicture* c = Character(1);
    ASSERT_NE(c, nullptr);
    AdvShowCg(-1);  // no event picture: the change command cross-fades in place
    AdvFlushObjects();
    Call(76, {1});
    ASSERT_EQ(c->state, CharacterPicture::kFadingOut);
    AdvWaitMode = kWaitRun;
    g_StageMap.loaded = stage ? 1 : 0;
    Call(73, {1, 11});
    g_StageMap.loaded = 0;
    c->SetExpression("A12B99");
    EXPECT_EQ(c->state, CharacterPicture::kFadingOut);
    EXPECT_EQ(c->Row(), 10);
    EXPECT_EQ(Character(1), c) << "no newcomer took the slot";
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitRun));
    EXPECT_EQ(g_GameState->characters[1], -1);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(ObjectSlots[1], nullptr);
    EXPECT_EQ(g_GameState->characters[1], -1);
  }
}

// ---------------------------------------------------------------------------
// Transitions
// ---------------------------------------------------------------------------

TEST_F(SceneTest, FadeRunsOnTheModalLayerAndEndsItsWait) {
  AdvShowCg(6);  // its pixel (10, 1) is (40, 4, 200)
  AdvFlushObjects();
  Call(46, {64});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitTransition));
  auto* fade = dynamic_cast<FadeTransition*>(ActiveTransition);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->kind, 0);
  EXPECT_EQ(fade->step, 64);
  EXPECT_EQ(g_GameState->capturePending, 0);
  AdvFlushObjects();
  ASSERT_EQ(AdvObjectManager()->Layer(ObjectManager::kModalLayer).size(), 1u);
  // Brighter frame by frame from black: the scan-line copy of the capture.
  std::vector<int32_t> blues;
  int frames = 0;
  while (AdvWaitMode == kWaitTransition && frames < 20) {
    Frame();
    int32_t r, g, b;
    testsupport::MessageWorld::Channels(world_.Pixel(10, 1), r, g, b);
    blues.push_back(b);
    ++frames;
  }
  EXPECT_EQ(frames, 6);  // 4 steps to 256, its end, then the wait step
  EXPECT_GT(blues[0], 0);
  for (size_t i = 1; i < 4; ++i) EXPECT_GT(blues[i], blues[i - 1]) << i;
  EXPECT_EQ(ActiveTransition, nullptr);
  EXPECT_TRUE(AdvObjectManager()->Layer(ObjectManager::kModalLayer).empty());
  EXPECT_EQ(g_GameState->screenFilled, 0);  // the picture lies under it
}

TEST_F(SceneTest, EachFadeLeavesTheScreenAsItsKindSays) {
  const uint16_t white = Px({255, 255, 255});
  struct Case {
    int32_t command;
    bool picture;  // an event picture is shown
    int32_t filled;
    uint16_t colour;
  };
  const Case cases[] = {
      {46, false, 1, 0},  {46, true, 0, 0},     {47, false, 1, 0}, {47, true, 1, 0},
      {48, false, 1, 0},  {48, true, 0, 0},     {49, true, 1, white}, {52, false, 1, 0},
      {52, true, 0, 0},   {53, true, 1, white},
  };
  for (const Case& k : cases) {
    AdvResetScene();
    g_GameState->screenFilled = 0;
    g_GameState->fillColour = 0;
    if (k.picture) AdvShowCg(6);
    Call(k.command, {32});
    ASSERT_NE(ActiveTransition, nullptr) << k.command;
    EXPECT_EQ(FramesUntilNoTransition(), 9) << k.command;
    EXPECT_EQ(g_GameState->screenFilled, k.filled) << k.command << " " << k.picture;
    if (k.filled != 0) {
      EXPECT_EQ(g_GameState->fillColour, k.colour) << k.command;
    }
  }
}

TEST_F(SceneTest, FadeStepsAndSkips) {
  // A step of 256 or more ends on the first frame.
  Call(47, {300});
  world_.Frame();
  EXPECT_EQ(ActiveTransition->state, 1);
  world_.Frame();
  EXPECT_EQ(ActiveTransition, nullptr);
  // The fade speed scales the step.
  g_SystemBlock.FadeSpeed = 1;
  Call(46, {25});
  EXPECT_EQ(static_cast<FadeTransition*>(ActiveTransition)->step, 12);
  g_SystemBlock.FadeSpeed = 2;
  FramesUntilNoTransition();
  // Skipping a fade out to black still leaves the black fill.
  g_GameState->screenFilled = 0;
  g_GameState->fillColour = 5;
  Call(47, {4});
  SkipActive = 1;
  world_.Frame();
  world_.Frame();
  SkipActive = 0;
  EXPECT_EQ(ActiveTransition, nullptr);
  EXPECT_EQ(g_GameState->screenFilled, 1);
  EXPECT_EQ(g_GameState->fillColour, 0);
  // A new click skips the fade, unless it already ended a wait this frame.
  for (int consumed : {1, 0}) {
    Call(46, {4});
    AdvFlushObjects();
    ScreenObject* fade = ActiveTransition;
    InputConsumed = consumed;
    MouseRecord.buttons = mousebits::PrimaryPressed;
    fade->Draw();
    MouseRecord.buttons = 0;
    InputConsumed = 0;
    EXPECT_EQ(fade->state, consumed != 0 ? 0 : 1) << consumed;
    FramesUntilNoTransition();
  }
}

TEST_F(SceneTest, CaptureFadeDimsHoldsUntilFinishedAndBrightens) {
  AdvShowCg(6);
  AdvFlushObjects();
  Call(51, {0});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitCaptureFade));
  EXPECT_EQ(g_GameState->capturePending, 1);
  ScreenObject* fade = ActiveTransition;
  ASSERT_NE(dynamic_cast<CaptureFadeTransition*>(fade), nullptr);
  std::vector<int32_t> progress;
  for (int i = 0; i < 7; ++i) {
    // Clicking does not end it.
    MouseRecord.buttons = mousebits::PrimaryPressed;
    Frame();
    progress.push_back(fade->progress);
  }
  EXPECT_EQ(progress, (std::vector<int32_t>{224, 192, 160, 128, 96, 64, 64}));
  EXPECT_EQ(fade->state, 1);
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitCaptureFade)) << "its hold ends the wait";
  // The held backdrop is the dimmed scene.
  int32_t r, g, b;
  testsupport::MessageWorld::Channels(world_.Pixel(5, 1), r, g, b);
  EXPECT_GT(b, 0);
  EXPECT_LT(b, 100);  // 200 in the picture
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(ActiveTransition, fade);
  AdvWaitMode = kWaitRun;
  Call(50, {0});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitTransitionEnd));
  EXPECT_EQ(g_GameState->capturePending, 0);
  EXPECT_EQ(FramesUntilNoTransition(), 6);
}

TEST_F(SceneTest, CrossfadeGoesToTheNextPictureWithoutTheCharacters) {
  AdvShowCg(6);
  AdvFlushObjects();
  Place(0, 10);
  Place(2, 11);
  AdvFinishCharacterFades();
  g_GameState->characters[0] = 10;
  g_GameState->characters[2] = 11;
  Call(60, {7, 64});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitTransition));
  auto* cross = dynamic_cast<CrossfadeTransition*>(ActiveTransition);
  ASSERT_NE(cross, nullptr);
  for (int slot : {0, 2}) {
    EXPECT_EQ(ObjectSlots[slot], nullptr);
    EXPECT_EQ(g_GameState->characters[slot], -1);
  }
  EXPECT_EQ(g_GameState->eventCg, 7);
  // The old scene has the body where the new one has the picture's black.
  ASSERT_TRUE(cross->image->Lock());
  const uint16_t before = cross->image->pixels[450 * cross->image->pitch + 305];
  cross->image->Unlock();
  ASSERT_TRUE(cross->image2->Lock());
  const uint16_t after = cross->image2->pixels[450 * cross->image2->pitch + 305];
  cross->image2->Unlock();
  EXPECT_EQ(before, Px(kBody));
  EXPECT_EQ(after, 0);
  EXPECT_EQ(FramesUntilNoTransition(), 4);
  EXPECT_EQ(g_GameState->screenFilled, 0);
  // To no picture at all.
  Call(60, {-1, 64});
  EXPECT_EQ(g_GameState->eventCg, -1);
  EXPECT_EQ(ActiveEventPicture, nullptr);
  FramesUntilNoTransition();
}

TEST_F(SceneTest, QuakeShakesDecaysAndEnds) {
  plat::Srand(7);
  Call(61, {160, 16, 128, 16});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitTransition));
  auto* quake = dynamic_cast<QuakeTransition*>(ActiveTransition);
  ASSERT_NE(quake, nullptr);
  EXPECT_EQ(quake->mode, 6);
  std::vector<int32_t> flash, amplitude;
  int frames = 0, widest = 0;
  while (ActiveTransition != nullptr && frames < 30) {
    const int32_t n = quake->progress / 16;
    world_.Frame();
    EXPECT_GE(quake->offsetX, -n / 2);
    EXPECT_LE(quake->offsetX, n - n / 2);
    EXPECT_GE(quake->offsetY, -n / 2);
    EXPECT_LE(quake->offsetY, n - n / 2);
    widest = std::max({widest, std::abs(quake->offsetX), std::abs(quake->offsetY)});
    flash.push_back(quake->flash);
    amplitude.push_back(quake->progress);
    ++frames;
  }
  EXPECT_EQ(frames, 10);
  EXPECT_GT(widest, 0);
  EXPECT_LE(widest, 5);
  EXPECT_EQ(amplitude.front(), 144);
  EXPECT_EQ(amplitude.back(), 0);
  EXPECT_EQ(std::vector<int32_t>(flash.begin(), flash.begin() + 8),
            (std::vector<int32_t>{112, 96, 80, 64, 48, 32, 16, 0}));
  // An amplitude that is no multiple of its decay ends at 0 too.
  Call(61, {100, 16, 0, 0});
  EXPECT_EQ(static_cast<QuakeTransition*>(ActiveTransition)->mode, 0);
  frames = 0;
  while (ActiveTransition != nullptr && frames < 30) {
    world_.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 7);
}

TEST_F(SceneTest, BadNumbersFromScriptsAreRefused) {
  struct Case {
    int32_t command;
    std::vector<int32_t> args;
  };
  const Case cases[] = {
      {46, {0}},          {47, {-5}},          {48, {0}},           {49, {0}},
      {52, {0}},          {53, {-1}},          {60, {kVisualInfoRows, 20}}, {60, {-1, 0}},
      {61, {160, 0, 0, 0}}, {61, {-16, 16, 0, 0}}, {61, {160, 16, 257, 0}}, {61, {160, 16, -1, 0}},
      {61, {160, 16, 0, -1}}, {71, {5, 10}},    {71, {-1, 10}},      {72, {0, kStandInfoRows}},
      {73, {5, 11}},      {74, {0, -1}},
  };
  Place(0, 10);
  for (const Case& k : cases) {
    AdvWaitMode = kWaitRun;
    Call(k.command, k.args);
    AdvFlushObjects();
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitRun)) << k.command;
    EXPECT_EQ(ActiveTransition, nullptr) << k.command;
    EXPECT_EQ(Character(0)->Row(), 10) << k.command;
    for (int slot = 1; slot < CharacterPicture::kSlots; ++slot) EXPECT_EQ(ObjectSlots[slot], nullptr) << k.command;
    EXPECT_NE(plat::debugcapture::Take().find("ignored"), std::string::npos) << k.command;
  }
  // Rows a save file names are checked as well.
  EXPECT_EQ(AdvPlaceCharacter(0, 5000), nullptr);
  EXPECT_EQ(AdvPlaceCharacter(7, 10), nullptr);
  EXPECT_NE(plat::debugcapture::Take().find("none is placed"), std::string::npos);
}

}  // namespace

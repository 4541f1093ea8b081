// The chapter card (hexagon band, title pieces, timing, clicks and skipping)
// and the chapter end (jingle volume, beats, noise, the torn end picture),
// with their bad data: animations of too few or too many frames, chapters
// outside the table, missing members; and a script that runs both.
#include "screens/chapter/chapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/host/host.h"
#include "adventure/runtime/startup.h"
#include "adventure/services.h"
#include "battle_modes/services.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/random.h"
#include "screens/services.h"
#include "screens/widgets/widgets.h"
#include "tests/support/chapter_fixtures.h"
#include "tests/support/script_assembler.h"

namespace {

// Holds a chapter world and steps it frame by frame. The screens, the wait mode, the input and the
// script are globals, so SetUp and TearDown put them back around each test.
class ChapterTest : public ::testing::Test {
 protected:
  // leaveOut names members to omit from the test data, and cardFrames is the number of frames in
  // the card's animation. The default of 4 gives three title pieces and a label.
  explicit ChapterTest(const std::vector<std::string>& leaveOut = {}, int32_t cardFrames = 4)
      : world_(leaveOut, cardFrames) {}

  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    world_.Load({{"Card", "", "", "", 0, 0, 0, {-1, -1, -1}}}, {});
    AdvWaitMode = kWaitRun;
    SkipActive = 0;
    ActiveChapterCard = nullptr;
    // The chapter end's jingle takes its volume from this setting: 128 with level 96 gives the
    // -2500 expected further down.
    g_SystemBlock.SeVolume = 128;
    plat::Srand(7);
    ClearInput();
    // The text captured so far is dropped, so that a test finds only what its own commands report.
    plat::debugcapture::Take();
  }
  void TearDown() override {
    // Normally null by now, but a failed assertion in the script test can leave a script behind.
    delete AdvScript;
    AdvScript = nullptr;
    ClearInput();
    BAT_Run_Set(1);
  }

  static void ClearInput() {
    MouseRecord.buttons = 0;
    MouseMoved = 0;
    GamePad.pressed = GamePad.repeat = GamePad.held = 0;
  }
  // The wait machine steps first and so sees what the previous frame left. Input is cleared last,
  // which makes a press set by a test last for exactly one frame.
  void Frame() {
    AdvWaitStep();
    world_.world.Frame();
    ClearInput();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Host command 68 or 69 for the chapter, as the script gives it.
  void Command(int32_t command, int32_t chapter) {
    // The command takes the chapter from the game state, not from its arguments.
    g_GameState->chapter = chapter;
    std::vector<ScriptCell> args(kScriptArgCount);
    AdvSysCall(command, args.data());
    // This is the new screen's first update, so tests that count frames start from 1. The wait
    // machine is not stepped, which leaves the wait mode as the command set it.
    world_.world.Frame();  // the new screen is placed
  }
  // Both kinds of screen share ActiveChapterCard. The cast gives null when the other kind is up or
  // none is.
  static ChapterCardScreen* Card() { return dynamic_cast<ChapterCardScreen*>(ActiveChapterCard); }
  static ChapterEndScreen* End() { return dynamic_cast<ChapterEndScreen*>(ActiveChapterCard); }

  // Frames until the chapter-card pointer empties (at most `limit`): a screen
  // that kills itself in one update is swept at the start of the next.
  int FramesUntilGone(int limit) {
    // When the screen never goes, the count stops at the limit, so a test fails on the number
    // instead of hanging.
    int n = 0;
    while (ActiveChapterCard != nullptr && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }

  testsupport::ChapterWorld world_;
};

// ---------------------------------------------------------------------------
// Chapter card
// ---------------------------------------------------------------------------

TEST_F(ChapterTest, HexagonBandStartsClosedAndKeepsItsGrid) {
  for (uint32_t seed : {1u, 7u, 1234u, 99999u}) {
    plat::Srand(seed);
    const std::vector<chapter::HexCell> cells = chapter::BuildHexField();
    ASSERT_FALSE(cells.empty()) << seed;
    for (const chapter::HexCell& c : cells) {
      EXPECT_EQ(c.x % 9, 0) << seed;
      // Below x 128 every draw is 0: the first column closes the band.
      EXPECT_GE(c.x, 135) << seed;
      const bool even = (c.x / 9) % 2 == 0;
      // Cells in a column are 26 apart, and neighbouring columns are shifted by half of that, 13.
      // Since % keeps the sign of a negative y, 26 is added before the second %: -7 stays -7, then
      // becomes 19.
      EXPECT_EQ(((c.y % 26) + 26) % 26, even ? 19 : 6) << seed << " " << c.x << " " << c.y;
    }
  }
}

TEST_F(ChapterTest, CardPlacesItsPiecesAndLabelAndClosesAfter128Frames) {
  Command(68, 0);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitChapterCard));
  ChapterCardScreen* card = Card();
  ASSERT_NE(card, nullptr);
  ASSERT_EQ(card->pieceCount, 3);
  int32_t xs[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(card->pieces[i], nullptr);
    xs[i] = card->pieces[i]->x;
    EXPECT_EQ(card->pieces[i]->y, 240 - 16);
  }
  EXPECT_EQ(std::vector<int32_t>(xs, xs + 3), (std::vector<int32_t>{540, 580, 620}));
  ASSERT_NE(card->label, nullptr);
  EXPECT_EQ(card->label->x, 632 - 48);
  EXPECT_EQ(card->label->y, 170);
  EXPECT_FALSE(card->cells.empty());
  EXPECT_EQ(plat::debugcapture::Take().find("chapter card"), std::string::npos);

  // The first update ran with the placing frame.
  int frames = 1;
  // The limit of 200 only stops the loop if the card never closes by itself.
  while (card->state == 0 && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 128);
  EXPECT_EQ(card->pieces[0], nullptr);  // handed over to their closing
  EXPECT_TRUE(card->cells.empty());
  // Sixteen frames of closing, and one more in which the dead screen is swept and the pointer
  // emptied.
  EXPECT_EQ(FramesUntilGone(40), 16 + 1);
  AdvWaitStep();  // the wait is over (with no script the machine then stands)
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitChapterCard));
}

TEST_F(ChapterTest, CardTakesAClickOrSkippingOnlyOnceTheTitleStands) {
  struct Case {
    const char* what;
    bool skip;
  };
  for (const Case& c : {Case{"click", false}, Case{"skip", true}}) {
    Command(68, 0);
    ChapterCardScreen* card = Card();
    ASSERT_NE(card, nullptr) << c.what;
    // Runs the world's frame without AdvWaitStep, so the click or the skip flag lasts for that one
    // update and is then taken back.
    auto press = [&] {
      if (c.skip)
        SkipActive = 1;
      else
        MouseRecord.buttons = mousebits::PrimaryPressed;
      world_.world.Frame();
      SkipActive = 0;
      ClearInput();
    };
    // One placing frame and these eight make nine, so the press falls on frame 10.
    Frames(8);
    press();  // frame 10: the last piece is still being traced
    EXPECT_EQ(card->state, 0) << c.what;
    // Frames 11 to 39. State 3 of the last piece means that it stands, and from then on a press
    // closes the card.
    Frames(29);
    ASSERT_EQ(card->pieces[2]->state, 3) << c.what;
    press();  // frame 40
    EXPECT_EQ(card->state, 1) << c.what;
    EXPECT_EQ(FramesUntilGone(40), 16 + 1) << c.what;
    // The next pass opens a new card in the same world, so the parts of this one must be gone
    // first.
    Frames(20);  // the closing parts go too
  }
}

TEST_F(ChapterTest, CardDrawsTheFrozenSceneUnderItsParts) {
  // A scene filled with blue before the card: the capture keeps it.
  g_GameState->screenFilled = 1;
  g_GameState->fillColour = PackPixel(g_PixelFormat, 0, 0, 200);
  Command(68, 0);
  // The fill is switched off once the card has its capture, so blue found later can only come from
  // that capture.
  g_GameState->screenFilled = 0;
  Frames(60);
  world_.world.Draw();
  int32_t r, g, b;
  testsupport::MessageWorld::Channels(world_.world.Pixel(20, 20), r, g, b);
  // The low three bits of 200 are 0, so it survives a 5-bit channel unchanged.
  EXPECT_EQ(b, 200);
  // The label stands at its place, added onto the capture.
  ChapterCardPartB* label = Card()->label;
  testsupport::MessageWorld::Channels(world_.world.Pixel(label->x - 48 + 10, label->y), r, g, b);
  // The blue scene has no red, so any red here belongs to the label.
  EXPECT_GT(r, 0);
}

TEST_F(ChapterTest, ChapterOutsideTheTableEndsTheWaitAtOnce) {
  // One below the table, the first past its end, and one well beyond.
  for (int32_t chapter : {-1, 62, 80}) {
    for (int32_t command : {68, 69}) {
      Command(command, chapter);  // its first update
      EXPECT_NE(plat::debugcapture::Take().find("lies outside 0..61"), std::string::npos);
      // The screen already ended itself in the update that Command ran, so only the sweeping frame
      // is left.
      EXPECT_EQ(FramesUntilGone(5), 1) << command << " " << chapter;
      AdvWaitStep();
      EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitChapterCard));
    }
  }
}

class ChapterShortCardTest : public ChapterTest {
 protected:
  // An animation of one frame leaves no pieces for the title.
  ChapterShortCardTest() : ChapterTest({}, 1) {}
};

TEST_F(ChapterShortCardTest, CardWithoutPiecesShowsNoTitleAndTakesAClickAtOnce) {
  Command(68, 0);
  EXPECT_NE(plat::debugcapture::Take().find("has 1 frames in sequence 0"), std::string::npos);
  ChapterCardScreen* card = Card();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->pieceCount, 0);
  EXPECT_EQ(card->label, nullptr);
  Frames(9);
  // This is frame 11. The full card is still tracing its title about then and ignores a press, but
  // with no last piece to wait for the click counts at once. The secondary button works like the
  // primary one.
  MouseRecord.buttons = mousebits::SecondaryPressed;
  Frame();
  EXPECT_EQ(card->state, 1);
}

class ChapterLongCardTest : public ChapterTest {
 protected:
  // Twenty frames are more than the 16 pieces a card can hold.
  ChapterLongCardTest() : ChapterTest({}, 20) {}
};

TEST_F(ChapterLongCardTest, CardOfTooManyFramesShowsSixteenPieces) {
  Command(68, 0);
  EXPECT_NE(plat::debugcapture::Take().find("the first 16 pieces"), std::string::npos);
  ChapterCardScreen* card = Card();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->pieceCount, 16);
  // The skip test looks at the 16th piece: a click counts once it stands.
  Frames(30);
  MouseRecord.buttons = mousebits::PrimaryPressed;
  Frame();
  // By frame 32 the 16th piece does not stand yet, so the click is lost and not kept for later.
  EXPECT_EQ(card->state, 0);
  while (card->pieces[15]->state != 3) Frame();
  // A pad button closes the card just as a click does.
  GamePad.pressed = 0x40;
  Frame();
  EXPECT_EQ(card->state, 1);
}

class ChapterMissingTest : public ChapterTest {
 protected:
  // Leaves out art for the card, the picture of the end and its jingle, so that both screens have
  // to run without them.
  ChapterMissingTest() : ChapterTest({"Card.ani", "Hex2.ani", "Card_end.bmp", "Chapter03.wav"}) {}
};

TEST_F(ChapterMissingTest, MissingMembersAreReportedAndTheTimingHolds) {
  Command(68, 0);
  const std::string report = plat::debugcapture::Take();
  EXPECT_NE(report.find("\"Card.ani\" is missing"), std::string::npos);
  EXPECT_NE(report.find("\"Hex2.ani\" is missing"), std::string::npos);
  int frames = 1;
  while (Card() != nullptr && Card()->state == 0) {
    Frame();
    ++frames;
  }
  // Same length as the complete card: the 128 frames do not depend on the pieces being there.
  EXPECT_EQ(frames, 128);
  EXPECT_EQ(FramesUntilGone(40), 16 + 1);

  Command(69, 0);
  const std::string endReport = plat::debugcapture::Take();
  EXPECT_NE(endReport.find("\"Card_end.bmp\" is missing"), std::string::npos);
  EXPECT_NE(endReport.find("\"Chapter03.wav\" is missing"), std::string::npos);
  ASSERT_NE(End(), nullptr);
  EXPECT_EQ(End()->jingle, nullptr);
  // Without picture and jingle the end still runs through its rise of 12 frames and four beats, 76
  // frames at the least.
  EXPECT_GT(FramesUntilGone(400), 12 + 4 * 16);
  world_.world.Draw();  // nothing to draw but the noise
}

// ---------------------------------------------------------------------------
// Chapter end
// ---------------------------------------------------------------------------

TEST(ChapterEndVolume, FollowsTheSettingAndTheLevel) {
  struct Case {
    int32_t setting, level, volume;
  };
  // A setting or a level of 0 gives -10000. Otherwise the volume rises with the level: at setting
  // 128, level 96 gives -2500 and level 256 gives -1679.
  for (const Case& c : {Case{0, 96, -10000}, Case{128, 0, -10000}, Case{128, 96, -2500}, Case{128, 256, -1679},
                        Case{64, 128, -3359}}) {
    EXPECT_EQ(ChapterEndScreen::JingleVolume(c.setting, c.level), c.volume) << c.setting << " " << c.level;
  }
}

TEST_F(ChapterTest, ChapterEndBeatsFourTimesThenGoes) {
  Command(69, 0);
  ChapterEndScreen* end = End();
  ASSERT_NE(end, nullptr);
  ASSERT_NE(end->jingle, nullptr);
  EXPECT_EQ(plat::snd::GetStatus(end->jingle->buffer) & plat::snd::kStatusLooping, plat::snd::kStatusLooping);
  int frames = 1;
  while (end->state == 0) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 12);
  // State 0 raises the level to 96 within 12 updates, the one made by Command included.
  EXPECT_EQ(end->level, 96);
  int32_t volume = 0;
  plat::snd::GetVolume(end->jingle->buffer, &volume);
  EXPECT_EQ(volume, -2500);
  int beats = 0;
  while (end->state == 1 && frames < 400) {
    Frame();
    ++frames;
    // On the frame that counts a new beat the level has just jumped to its peak of 256.
    if (end->beats != beats) {
      beats = end->beats;
      EXPECT_EQ(end->level, 256);
    }
  }
  EXPECT_EQ(end->beats, 4);
  // At most eight frames of closing and the one that sweeps the screen.
  EXPECT_LE(FramesUntilGone(20), 8 + 1);
  AdvWaitStep();  // the wait is over (with no script the machine then stands)
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitChapterCard));
}

TEST_F(ChapterTest, ChapterEndTakesAClickInItsPulse) {
  Command(69, 0);
  ChapterEndScreen* end = End();
  ASSERT_NE(end, nullptr);
  // Frame 15, just after the 12 frames of the rise, so the end is in its first beat.
  Frames(14);
  ASSERT_EQ(end->state, 1);
  // Taken before the click, so that the picture's own state can be read once the screen is
  // closing.
  ChapterEndPicture* picture = end->picture;
  ASSERT_NE(picture, nullptr);
  MouseRecord.buttons = mousebits::PrimaryPressed;
  Frame();
  EXPECT_EQ(end->state, 2);
  // The click ends the screen after the first beat; the other three are not played.
  EXPECT_EQ(end->beats, 1);
  EXPECT_EQ(picture->state, 1);
  EXPECT_LE(FramesUntilGone(20), 8 + 1);
}

TEST_F(ChapterTest, ChapterEndNoiseIsGreyWithinItsLevelAndThePictureShakesAtItsCorner) {
  Command(69, 0);
  ChapterEndScreen* end = End();
  ASSERT_NE(end, nullptr);
  for (int i = 0; i < 20; ++i) {
    ChapterEndPicture* picture = end->picture;
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->picture, nullptr);
    // The corner rests at x 624 - 64 = 560 and y 464 - 32 = 432. The shake moves each by -2 to 1,
    // so x stays within 558..561 and y within 430..433.
    EXPECT_GE(picture->x + 64 - 624, -2);
    EXPECT_LE(picture->x + 64 - 624, 1);
    EXPECT_GE(picture->y + 32 - 464, -2);
    EXPECT_LE(picture->y + 32 - 464, 1);
    Frame();
  }
  for (int32_t level : {0, 1, 96, 200, 256}) {
    chapter::DrawChapterNoise(AdvRenderTarget, level);
    // The darkest and brightest grey for a level: 96 gives 48..144, and 256 gives 128..384, cut to
    // 255.
    const int32_t lo = level - level / 2, hi = std::min(255, 2 * level - level / 2);
    int32_t minGrey = 255, maxGrey = 0;
    for (int32_t y = 0; y < 480; y += 7) {
      for (int32_t x = 0; x < 640; x += 3) {
        int32_t r, g, b;
        testsupport::MessageWorld::Channels(world_.world.Pixel(x, y), r, g, b);
        // 5 or 6 bits a channel: the grey's low bits are lost alike.
        ASSERT_EQ(r & ~7, b & ~7) << x << " " << y;
        // A 6-bit green loses its two low bits, so the lower limit is rounded down to a multiple
        // of 4. The upper one needs no such room, as lost bits only make a value smaller.
        ASSERT_GE(g, (lo & ~3) - 0) << level;
        ASSERT_LE(g, hi) << level;
        minGrey = std::min(minGrey, g);
        maxGrey = std::max(maxGrey, g);
      }
    }
    // At levels 0 and 1 the range is too narrow to tell noise from a fill.
    if (level >= 96) {
      EXPECT_GT(maxGrey - minGrey, level / 3) << level;  // noise, not a plain fill
    }
  }
}

TEST_F(ChapterTest, ChapterEndNoiseDrawsTheGeneratorsNumbersInOrder) {
  // The plain reading: a number a pixel, and after one whose low 8 bits are 0
  // a second for the length of the streak of that grey.
  for (int32_t level : {96, 256}) {
    plat::Srand(11);
    std::vector<uint16_t> expected(640 * 480);
    int32_t run = 0;
    uint16_t streak = 0;
    for (uint16_t& p : expected) {
      // Pixels of a streak take no number from the generator. The run is not cut at the end of a
      // row but goes on into the next.
      if (run > 0) {
        p = streak;
        --run;
        continue;
      }
      const int r = plat::Rand();
      // With level 96 and r = 100: 100 % 97 = 3, and 96 + 3 - 48 = 51.
      const auto g = static_cast<uint32_t>(std::min(255, level + r % (level + 1) - level / 2));
      p = PackPixel(g_PixelFormat, g, g, g);
      // For r = 512 the low 8 bits are 0, so this pixel's grey is repeated over the next 16 to 23
      // pixels, the length coming from a second number.
      if ((r & 0xFF) == 0) {
        streak = p;
        run = 16 + plat::Rand() % 8;
      }
    }
    // The next number shows where the generator stands. DrawChapterNoise must leave it at the same
    // place, or whatever draws numbers afterwards would change.
    const int after = plat::Rand();
    plat::Srand(11);
    chapter::DrawChapterNoise(AdvRenderTarget, level);
    std::vector<uint16_t> drawn(640 * 480);
    ASSERT_EQ(AdvRenderTarget->ReadPixels(drawn.data(), 640, 480), 1);
    EXPECT_EQ(drawn, expected) << level;
    EXPECT_EQ(plat::Rand(), after) << level;
  }
}

TEST(TornRows, PicturesUnderTwoRowsAndLevelZeroAreDrawnStraight) {
  testsupport::MessageWorld world;
  ASSERT_TRUE(world.ok);
  struct Case {
    int32_t height, level;
  };
  // One row at a high level, and several rows at level 0: neither may be shifted.
  for (const Case& c : {Case{1, 200}, Case{3, 0}}) {
    ImageSurface picture(16, c.height, 1);
    picture.FillRect(0, 0, 16, c.height, PackPixel(g_PixelFormat, 255, 255, 255), kDrawCopy, 256);
    AdvRenderTarget->Clear();
    DrawTornRows(&picture, AdvRenderTarget, 100, 50, c.level);
    for (int32_t r = 0; r < c.height; ++r) {
      // The picture is 16 wide and drawn at x 100, so 100 and 115 are its outer columns, and 99
      // and 116 must stay empty.
      EXPECT_NE(world.Pixel(100, 50 + r), 0) << c.height;
      EXPECT_NE(world.Pixel(115, 50 + r), 0) << c.height;
      EXPECT_EQ(world.Pixel(99, 50 + r), 0) << c.height;
      EXPECT_EQ(world.Pixel(116, 50 + r), 0) << c.height;
    }
  }
  // Torn: with a high level the top and bottom rows leave their place.
  ImageSurface tall(16, 40, 1);
  tall.FillRect(0, 0, 16, 40, PackPixel(g_PixelFormat, 255, 255, 255), kDrawCopy, 256);
  plat::Srand(3);
  int moved = 0;
  for (int i = 0; i < 8; ++i) {
    AdvRenderTarget->Clear();
    DrawTornRows(&tall, AdvRenderTarget, 300, 100, 128);
    // A top row shifted right bares x 300 and one shifted left bares x 315, so either counts as
    // moved.
    if (world.Pixel(300, 100) == 0 || world.Pixel(315, 100) == 0) ++moved;
    EXPECT_NE(world.Pixel(307, 120), 0);  // the middle row stays
  }
  // The shift is random and may come out as none, so not all eight tries have to move.
  EXPECT_GT(moved, 4);
}

// ---------------------------------------------------------------------------
// A script that runs both
// ---------------------------------------------------------------------------

TEST_F(ChapterTest, ScriptWaitsForTheCardAndTheEndAndRepeatsItsFrames) {
  // Host 86 stores the pushed number as the chapter. The script stores 1 only after the wait of
  // host 69, so chapter 1 marks that both screens have finished.
  const std::vector<uint8_t> bytes = testsupport::AssembleScriptBytes(R"(
@0:
  push 0
  host 86 1
  host 68 0
  push 0
  host 102 1
  host 69 0
  push 1
  host 86 1
  end
)");
  ASSERT_TRUE(plat::fs::AtomicReplace("Chapter.bin", bytes.data(), bytes.size()));
  // Returns nothing because ASSERT macros need a void function. A failed one leaves only this
  // lambda, and the test goes on.
  auto run = [&](std::vector<uint64_t>& hashes, int& cardFrames, int& endFrames) {
    // Both runs start from the same seed and a cleared target; otherwise their pictures could not
    // be compared.
    plat::Srand(42);
    AdvRenderTarget->Clear();
    // Neither 0 nor 1, so the card's chapter 0 must come from the script and the loop below does
    // not end before it begins.
    g_GameState->chapter = 9;
    AdvScript = new AdvScriptHost;
    ASSERT_TRUE(AdvScript->StartScript(nullptr, "Chapter.bin"));
    ASSERT_TRUE(AdvScript->JumpToLabel(0));
    AdvWaitMode = kWaitRun;
    AdvWaitStep();
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitChapterCard));
    ASSERT_NE(Card(), nullptr);
    EXPECT_EQ(Card()->chapterNumber, 0);
    cardFrames = endFrames = 0;
    for (int i = 0; i < 400 && g_GameState->chapter != 1; ++i) {
      // Noted before the frame runs, so the frame that sweeps a screen still counts for it.
      const bool card = Card() != nullptr, end = End() != nullptr;
      world_.world.Frame();
      world_.world.Draw();
      cardFrames += card, endFrames += end;
      // Folds every fifth pixel of every fifth row into one number by xor and multiply. The order
      // of the pixels matters, and the unsigned product simply wraps.
      uint64_t h = 1469598103934665603ull;
      for (int32_t y = 0; y < 480; y += 5)
        for (int32_t x = 0; x < 640; x += 5) h = (h ^ world_.world.Pixel(x, y)) * 1099511628211ull;
      hashes.push_back(h);
      // Once a screen is gone, this step lets the script run on to its next command.
      AdvWaitStep();
    }
    EXPECT_EQ(g_GameState->chapter, 1);
    EXPECT_EQ(g_GameState->chapterRow, 0);
    delete AdvScript;
    AdvScript = nullptr;
    world_.world.Frame();
  };
  std::vector<uint64_t> first, second;
  int card1, end1, card2, end2;
  run(first, card1, end1);
  Frames(40);  // the last closing parts go
  run(second, card2, end2);
  // 128 frames open, 16 closing and one to sweep. The placing frame is inside the loop here, so
  // nothing is added for it.
  EXPECT_EQ(card1, 128 + 16 + 1);
  EXPECT_GT(end1, 12 + 4 * 16);
  EXPECT_EQ(card1, card2);
  EXPECT_EQ(end1, end2);
  // Compares the number of frames as well as the picture of each one.
  EXPECT_EQ(first, second);
}

}  // namespace

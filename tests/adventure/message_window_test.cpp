// Message windows and the message display: opening, hiding and reappearing
// with their children, the invisible types, window ids outside the slots,
// name plates, ruled lines, the page-wait marker and face icons, and a whole
// headless frame of an open window with its text probed pixel by pixel.
#include "adventure/message/message_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "adventure/message/message_text.h"
#include "adventure/objects/object_manager.h"
#include "adventure/objects/ptr_list.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/services.h"
#include "adventure/state/game_state.h"
#include "screens/services.h"
#include "tests/support/message_world.h"

namespace {

#define A "\x82\xa0"  // あ
#define I "\x82\xa2"  // い

class MessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_.ok); }

  MessageWindow* Open(int32_t id, int32_t type, int32_t l = 40, int32_t t = 320, int32_t r = 600,
                      int32_t b = 440) {
    ObjectParams p;
    p[0] = type;
    p[1] = id;
    p[8] = l, p[9] = t, p[10] = r, p[11] = b;
    return static_cast<MessageWindow*>(AdvAddObject(NewMessageWindow(), &p));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_.Frame();
  }
  MessageText* Text(int id) { return dynamic_cast<MessageText*>(TextAreas[id]); }
  static int32_t Count(const std::vector<ScreenObject*>& layer, bool (*is)(const ScreenObject*)) {
    int32_t n = 0;
    for (const ScreenObject* o : layer) n += is(o) && o->dead == 0 ? 1 : 0;
    return n;
  }
  static int32_t Icons() {
    return Count(AdvObjectManager()->Layer(8), [](const ScreenObject* o) {
      return dynamic_cast<const MessageIcon*>(o) != nullptr;
    });
  }

  testsupport::MessageWorld world_;
};

TEST_F(MessageWindowTest, OpensInEightFramesOrAtOnceWhileSkipping) {
  MessageWindow* w = Open(0, 0);
  EXPECT_EQ(MessageWindows[0], w);
  std::vector<int32_t> values;
  for (int i = 0; i < 8; ++i) {
    world_.Frame();
    values.push_back(w->value);
  }
  EXPECT_EQ(values, (std::vector<int32_t>{8, 15, 21, 26, 30, 33, 35, 36}));
  EXPECT_EQ(w->windowState, kWindowOpen);
  EXPECT_NE(w->Trace(0), nullptr);

  MessageWindow* skipped = Open(1, 0);
  SkipActive = 1;
  world_.Frame();
  SkipActive = 0;
  EXPECT_EQ(skipped->windowState, kWindowOpen);
  EXPECT_EQ(skipped->value, 36);
  EXPECT_NE(skipped->Trace(0), nullptr);
  EXPECT_NE(skipped->Trace(1), nullptr);
}

TEST_F(MessageWindowTest, HideAndReappearCarryTheChildren) {
  MessageWindow* w = Open(0, 0);
  Frames(2);
  w->Hide();  // during the opening: hiding from the full value
  EXPECT_EQ(w->windowState, kWindowHiding);
  EXPECT_EQ(w->value, 36);
  Frames(8);
  EXPECT_EQ(w->windowState, kWindowHidden);

  w->Reappear();
  Frames(8);
  ASSERT_EQ(w->windowState, kWindowOpen);
  w->ShowMessage(0, A I, 0);
  Frames(10);
  MessageText* text = Text(0);
  ASSERT_NE(text, nullptr);
  Glyph* g = text->GlyphAt(0);
  ASSERT_EQ(g->state, kGlyphShown);

  w->Reappear();  // open already: nothing
  EXPECT_EQ(w->windowState, kWindowOpen);
  w->Hide();
  Frames(8);
  EXPECT_EQ(g->state, kGlyphHidden);
  EXPECT_EQ(PageMarker->state, 2);
  w->Reappear();
  Frames(7);
  EXPECT_EQ(w->windowState, kWindowReappearing);
  EXPECT_EQ(g->state, kGlyphHidden);  // the children wait for the zoom
  world_.Frame();
  EXPECT_EQ(w->windowState, kWindowOpen);
  EXPECT_EQ(g->state, kGlyphFadingIn);
  EXPECT_EQ(PageMarker->state, 1);
}

TEST_F(MessageWindowTest, InvisibleWindowsDrawNothingButOwnTheirText) {
  for (int32_t type : {2, 3}) {
    MessageWindow* w = Open(type, type);
    world_.Frame();
    EXPECT_EQ(w->windowState, kWindowOpen) << type;
    EXPECT_EQ(w->Trace(0), nullptr) << type;
    w->ShowMessage(0, A "@p" I, 0);
    EXPECT_NE(Text(type), nullptr) << type;
    EXPECT_EQ(w->Children()->Count(), 0u) << type;
    EXPECT_EQ(PageMarker, nullptr) << type;
    // The click still advances the text.
    EXPECT_EQ(w->Advance(), 0);
    EXPECT_EQ(w->Advance(), 0);
    EXPECT_EQ(Text(type)->GlyphCount(), 2);
  }
  // Only the glyphs draw.
  Frames(3);
  for (int32_t i = 0; i < Text(2)->GlyphCount(); ++i) Text(2)->GlyphAt(i)->state = kGlyphWaiting;
  for (int32_t i = 0; i < Text(3)->GlyphCount(); ++i) Text(3)->GlyphAt(i)->state = kGlyphWaiting;
  world_.Draw();
  int32_t lit = 0;
  for (int32_t y = 0; y < 480; y += 2)
    for (int32_t x = 0; x < 640; x += 2) lit += world_.Pixel(x, y) != 0 ? 1 : 0;
  EXPECT_EQ(lit, 0);
}

TEST_F(MessageWindowTest, LinesOfATypeThreeWindowAreCentred) {
  MessageWindow* w = Open(0, 3, 100, 100, 300, 200);
  w->ShowMessage(0, A I "@n" A, 0);
  MessageText* t = Text(0);
  ASSERT_EQ(t->GlyphCount(), 3);
  // Line width 200, 16-pixel characters: (x0 - x_last + 200) / 2 - 8.
  EXPECT_EQ(t->GlyphAt(0)->x, 102 + (102 - 118 + 200) / 2 - 8);
  EXPECT_EQ(t->GlyphAt(2)->x, 102 + 200 / 2 - 8);
  // A text that ends at a line start centres an empty line: nothing moves.
  w->ShowMessage(0, A "@n", 0);
  EXPECT_EQ(Text(0)->GlyphAt(0)->x, 102 + 200 / 2 - 8);
}

TEST_F(MessageWindowTest, WindowIdsOutsideTheSlotsAreRefused) {
  MessageWindow* w = Open(16, 0);
  MessageWindow* n = Open(-1, 0);
  for (ScreenObject* slot : MessageWindows) EXPECT_EQ(slot, nullptr);
  // It shows nothing, and a click finishes at once so the script goes on.
  w->ShowMessage(0, A, 0);
  for (ScreenObject* slot : TextAreas) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(w->Advance(), 1);
  Frames(9);
  w->BeginClose();
  n->Kill();
  Frames(10);
  EXPECT_TRUE(AdvObjectManager()->Layer(6).empty());
}

// Corners from anywhere in 32 bits (whoever makes the window) are held
// within one picture beyond each edge: the window opens, draws and closes
// without an overflow.
TEST_F(MessageWindowTest, ExtremeCornersOpenDrawAndClose) {
  struct Case {
    int32_t l, t, r, b, left, top, width, x;
  };
  for (const Case c : {Case{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, -640, -480, 1920, 320},
                       Case{INT32_MAX, 0, INT32_MIN, 10, 1280, 0, -1920, 320},
                       Case{INT32_MAX - 1, 0, INT32_MAX, 10, 1280, 0, 0, 1280}}) {
    SCOPED_TRACE(c.l);
    MessageWindow* w = Open(0, 0, c.l, c.t, c.r, c.b);
    EXPECT_EQ(w->left, c.left);
    EXPECT_EQ(w->top, c.top);
    EXPECT_EQ(w->boxWidth, c.width);
    EXPECT_EQ(w->x, c.x);
    Frames(8);
    EXPECT_EQ(w->windowState, kWindowOpen);
    world_.Draw();
    w->BeginClose();
    Frames(10);
  }
}

TEST_F(MessageWindowTest, KillLeavesTheSlotAtOnceAndTermFreesTheFrame) {
  MessageWindow* w = Open(4, 0);
  Frames(8);
  ASSERT_NE(w->ani, nullptr);
  w->Kill();
  EXPECT_EQ(MessageWindows[4], nullptr);
  EXPECT_NE(w->ani, nullptr);  // still drawn this frame
  world_.Draw();
  MessageWindow* again = Open(4, 1);
  EXPECT_EQ(MessageWindows[4], again);
  world_.Frame();  // the sweep
  EXPECT_EQ(MessageWindows[4], again);
  EXPECT_EQ(AdvAniBank->Count(), 1u);  // the new window's reference only
}

TEST_F(MessageWindowTest, NamePlatesOfTwoSpeakersInARow) {
  std::strcpy(g_GameState->names[1], "Ann");
  std::strcpy(g_GameState->names[2], "Bob");
  MessageWindow* w = Open(0, 0);
  Frames(8);
  w->ShowMessage(1, A, 0);
  MessageText* first = w->NamePlate();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->PlainText(), "Ann");
  EXPECT_EQ(first->leftMargin, 40 + 35 + (184 - 3 * 8) / 2);
  EXPECT_EQ(first->kind, kTextNamePlate);
  EXPECT_EQ(w->state, 1);
  std::vector<int32_t> offsets;
  for (int i = 0; i < 7; ++i) {
    world_.Frame();
    offsets.push_back(w->width);
  }
  EXPECT_EQ(offsets, (std::vector<int32_t>{-3, -5, -7, -9, -10, -11, -11}));

  w->ShowMessage(2, I, 0);
  MessageText* second = w->NamePlate();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(first->dead, 1);
  EXPECT_EQ(second->PlainText(), "Bob");
  Frames(3);
  EXPECT_EQ(w->width, -11);  // no slide back between the two
  EXPECT_EQ(w->height, -11);

  // A speaker without a name: the plate goes and the tab slides back.
  g_GameState->names[3][0] = '\0';
  w->ShowMessage(3, A, 0);
  EXPECT_EQ(w->NamePlate(), nullptr);
  Frames(7);
  EXPECT_EQ(w->width, 0);
  // Speakers outside the name table have none.
  w->ShowMessage(400, A, 0);
  EXPECT_EQ(w->NamePlate(), nullptr);
}

TEST_F(MessageWindowTest, AWideNameOverhangsThePlateEqually) {
  std::strcpy(g_GameState->names[1], std::string(30, 'n').c_str());
  MessageWindow* w = Open(0, 0);
  w->ShowMessage(1, A, 0);
  const MessageText* plate = w->NamePlate();
  ASSERT_NE(plate, nullptr);
  const int32_t plateLeft = 40 + 35, plateRight = plateLeft + 184;
  const int32_t nameLeft = plate->leftMargin, nameRight = nameLeft + 30 * 8;
  EXPECT_EQ(plateLeft - nameLeft, nameRight - plateRight);
  EXPECT_EQ(plateLeft - nameLeft, 28);
}

TEST_F(MessageWindowTest, RuledLinesMarkerAndFont) {
  MessageWindow* w = Open(0, 0);
  Frames(8);
  w->ShowMessage(0, A "@n" I "@n@r" A "@" I I "@", 0);
  EXPECT_EQ(w->Children()->Count(), 3u);  // one per line, none for the annotation
  ASSERT_NE(PageMarker, nullptr);
  EXPECT_EQ(PageMarker->state, 0);  // not drawn before a glyph places it
  auto* line = static_cast<TextUnderline*>(w->Children()->First());
  EXPECT_EQ(line->x, 42);
  EXPECT_EQ(line->y, 322 + 13 + 16 + 1);
  EXPECT_EQ(line->width, 596);
  // Font 0 lines get none.
  w->ShowMessage(0, "@s0" A "@n" I, 0);
  EXPECT_EQ(w->Children()->Count(), 0u);
  // Each page gets its lines as it is laid out.
  w->ShowMessage(0, A "@p@n" I, 0);
  EXPECT_EQ(w->Children()->Count(), 1u);
  WaitTarget = 0;
  Frames(10);
  EXPECT_EQ(PageMarker->state, 1);
  EXPECT_EQ(PageMarker->x, 42 + 16);
  EXPECT_EQ(w->Advance(), 0);
  EXPECT_EQ(w->Children()->Count(), 2u);
}

TEST_F(MessageWindowTest, FacesStayWithinAMessageAndCloseBetweenMessages) {
  MessageWindow* w = Open(0, 0);
  Frames(8);
  w->ShowMessage(0, "@fA12B34" A "@fA12B34" I, 0);
  Frames(10);
  const ScreenObject* icon = FaceIcons[0];
  ASSERT_NE(icon, nullptr);
  EXPECT_STREQ(static_cast<const MessageIcon*>(icon)->pictureName, "A34.bmp");
  EXPECT_EQ(static_cast<const MessageIcon*>(icon)->placeholder, 0);
  EXPECT_EQ(Icons(), 1);
  EXPECT_EQ(icon->state, 1);  // faded in by 64 a frame: shown at 256
  EXPECT_EQ(icon->x, 40 + 32);
  // The next message closes it, and its face makes a new one.
  w->ShowMessage(0, "@fA12B34" A, 0);
  EXPECT_EQ(FaceIcons[0], nullptr);
  Frames(10);
  EXPECT_NE(FaceIcons[0], nullptr);
  EXPECT_NE(FaceIcons[0], icon);
  EXPECT_EQ(Icons(), 1);
  // A missing picture shows as a placeholder.
  w->ShowMessage(0, "@fZ00000" A, 0);
  Frames(10);
  ASSERT_NE(FaceIcons[0], nullptr);
  EXPECT_EQ(static_cast<const MessageIcon*>(FaceIcons[0])->placeholder, 1);
}

TEST_F(MessageWindowTest, IconFadesEndWhenTheStepPassesTheirEnd) {
  ObjectParams p;
  p[1] = 0;
  p.SetText(17, "A34.bmp");
  auto* icon = static_cast<MessageIcon*>(AdvAddObject(new MessageIcon, &p));
  icon->progress = 200;  // not on the 64 grid
  icon->Update();
  EXPECT_EQ(icon->state, 1);
  EXPECT_EQ(icon->progress, 256);
  icon->progress = 40;
  icon->Hide(1);
  icon->Update();
  EXPECT_EQ(icon->state, 4);
  icon->progress = 40;
  icon->BeginClose();
  icon->Update();
  EXPECT_EQ(icon->dead, 1);
}

TEST_F(MessageWindowTest, HideFirstShowsTheMessageAfterTheZoom) {
  MessageWindow* w = Open(0, 0);
  Frames(8);
  w->Hide();
  Frames(8);
  w->ShowMessage(0, A I, 1);
  EXPECT_EQ(w->windowState, kWindowReappearing);
  MessageText* t = Text(0);
  Frames(7);
  EXPECT_EQ(t->GlyphAt(1)->state, kGlyphHidden);
  world_.Frame();
  EXPECT_EQ(t->GlyphAt(0)->state, kGlyphFadingIn);
  EXPECT_EQ(t->GlyphAt(1)->state, kGlyphFadingIn);  // together, delays gone
}

TEST_F(MessageWindowTest, VoicePlaysFromTheVoiceGroup) {
  MessageWindow* w = Open(0, 0);
  w->ShowMessage(0, "@v0001" A, 0);
  EXPECT_EQ(Text(0)->HasVoice(), 1);
  EXPECT_STREQ(Text(0)->voiceName, "0001.wav");
  ASSERT_NE(AdvVoice->buffer, nullptr);
  EXPECT_EQ(Text(0)->ReplayVoice(), 1);
  // A voice that is not there is simply not heard.
  w->ShowMessage(0, "@v0099" A, 0);
  EXPECT_EQ(Text(0)->ReplayVoice(), 0);
}

// The options' voice switches: speakers 0..15 by their own word, the others
// by one word for all.
TEST_F(MessageWindowTest, VoiceSwitchesSilenceTheirSpeakers) {
  MessageWindow* w = Open(0, 0);
  struct Case {
    int32_t speaker;
    int32_t* word;
  };
  const Case cases[] = {{1, &g_SystemBlock.VoiceEnable[1]}, {15, &g_SystemBlock.VoiceEnable[15]},
                        {20, &g_SystemBlock.VoiceEnableOthers}};
  for (const Case& c : cases) {
    for (const int32_t on : {1, 0}) {
      SCOPED_TRACE(c.speaker * 10 + on);
      *c.word = on;
      if (AdvVoice->buffer != nullptr) plat::snd::Stop(AdvVoice->buffer);
      w->ShowMessage(c.speaker, "@v0001" A, 0);
      const bool playing = (plat::snd::GetStatus(AdvVoice->buffer) & plat::snd::kStatusPlaying) != 0;
      EXPECT_EQ(playing, on != 0);
    }
    *c.word = 1;
  }
}

// A whole frame: a framed window, open, with a two-line message fully shown.
TEST_F(MessageWindowTest, HeadlessFrameOfAnOpenWindow) {
  g_SystemBlock.TextSpeed = 4;
  MessageWindow* w = Open(0, 0, 40, 320, 600, 440);
  Frames(8);
  w->ShowMessage(0, A I "@n" I A, 0);
  Frames(12);
  ASSERT_TRUE(Text(0)->Complete());
  for (int32_t i = 0; i < Text(0)->GlyphCount(); ++i) ASSERT_EQ(Text(0)->GlyphAt(i)->state, kGlyphShown);
  world_.Draw();
  int32_t r = 0, g = 0, b = 0;
  // Bottom-right corner: pieces 6 and 7 added at (600, 440) outside the fill:
  // sheet colours (128, 32, 200) + (160, 32, 200).
  testsupport::MessageWorld::Channels(world_.Pixel(600, 440), r, g, b);
  EXPECT_EQ(r, 248);
  EXPECT_EQ(g, 64);
  EXPECT_EQ(b, 248);
  // The striped background at level 192: rows alternate the two colours.
  int32_t r2 = 0, g2 = 0, b2 = 0;
  testsupport::MessageWorld::Channels(world_.Pixel(560, 400), r, g, b);
  testsupport::MessageWorld::Channels(world_.Pixel(560, 401), r2, g2, b2);
  EXPECT_NEAR(g, 100 * 192 / 256, 4);
  EXPECT_NEAR(g2, 50 * 192 / 256, 4);
  EXPECT_NEAR(r, 24 * 192 / 256, 8);
  // A glyph of the first line: its solid ink in the text colour's ramp.
  const Glyph* first = Text(0)->GlyphAt(0);
  EXPECT_EQ(first->x, 42);
  EXPECT_EQ(first->y, 322 + 13);
  testsupport::MessageWorld::Channels(world_.Pixel(first->x + 4, first->y + 8), r, g, b);
  EXPECT_GT(g, 150);
  EXPECT_NE(world_.Pixel(first->x + 4, first->y + 8), world_.Pixel(560, 400));
  // A ruled line under each line, in its own colour.
  const uint16_t ruled = PackPixel(g_PixelFormat, 57, 178, 132);
  EXPECT_EQ(world_.Pixel(300, first->y + 17), ruled);
  EXPECT_EQ(world_.Pixel(300, first->y + 31 + 17), ruled);
  EXPECT_NE(world_.Pixel(300, first->y + 18), ruled);
  // The traced edges have run along the top edge.
  EXPECT_NE(world_.Pixel(320, 320), world_.Pixel(320, 321));
}

}  // namespace

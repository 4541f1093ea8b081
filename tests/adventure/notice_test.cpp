// The notice popups driven by their host commands and waits: the notice's
// trace, growth, text and small face, its close on the click; the animated
// box's growth and line; the text copy cut at a whole character; missing
// corner pieces and face pictures reported while the popups still work.
#include "adventure/notice/notice_popups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/files/pac_archive.h"
#include "adventure/host/host.h"
#include "adventure/host/host_texts.h"
#include "adventure/images/image_surface.h"
#include "adventure/message/message_text.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/script/script_cell.h"
#include "adventure/services.h"
#include "adventure/settings/info_tables.h"
#include "adventure/settings/system_block.h"
#include "adventure/state/game_state.h"
#include "engine/services.h"
#include "platform/debug.h"
#include "tests/support/ani_files.h"
#include "tests/support/host_call.h"
#include "tests/support/message_fixtures.h"
#include "tests/support/message_world.h"
#include "tests/support/pac_writer.h"

namespace {

#define A "\x82\xa0"  // あ

constexpr int32_t kFaceWidth = 40, kFaceHeight = 60;

class NoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    for (auto& name : MiniFaceNames) name[0] = '\0';
    g_SystemBlock.ExclusiveItem = 0;
    AdvWaitMode = kWaitRun;
    MouseRecord.buttons = 0;
    GamePad.pressed = 0;
    plat::debugcapture::Take();
  }
  void TearDown() override {
    for (auto& name : MiniFaceNames) name[0] = '\0';
    g_SystemBlock.ExclusiveItem = 0;
    AdvWaitMode = kWaitBattle;
  }

  // The corner pieces and the third small face join the main group.
  void AddPopupData() {
    testsupport::PacWriter pac;
    pac.Add("Detail.ani", testsupport::DetailAniBytes());
    pac.Add("DetailSheet.bmp", testsupport::SheetBmpBytes(32, 8));
    pac.Add("MiniFace3.bmp", testsupport::SheetBmpBytes(kFaceWidth, kFaceHeight));
    ASSERT_TRUE(pac.WriteTo("popups.pac"));
    ASSERT_TRUE(AdvMainGroup()->AddPac("popups.pac"));
    std::strcpy(MiniFaceNames[2], "MiniFace3.bmp");
  }

  testsupport::HostCall Call;
  // One adventure frame: the wait step, then the objects; the input goes.
  void Frame() {
    AdvWaitStep();
    world_.Frame();
    MouseRecord.buttons = 0;
    GamePad.pressed = 0;
  }
  // Frames until the wait has ended (the script has nothing left: mode 0);
  // how many, or -1 after `limit`.
  int Resume(int limit = 200) {
    for (int n = 1; n <= limit; ++n) {
      Frame();
      if (AdvWaitMode == kWaitBattle) return n;
    }
    return -1;
  }
  NoticeWindow* Notice() const { return dynamic_cast<NoticeWindow*>(ActiveNotice); }
  uint16_t Pixel(int32_t x, int32_t y) const { return world_.Pixel(x, y); }
  static void ExpectColour(uint16_t pixel, int32_t r, int32_t g, int32_t b, const char* what) {
    int32_t pr = 0, pg = 0, pb = 0;
    testsupport::MessageWorld::Channels(pixel, pr, pg, pb);
    EXPECT_LE(std::abs(pr - r), 8) << what;
    EXPECT_LE(std::abs(pg - g), 8) << what;
    EXPECT_LE(std::abs(pb - b), 8) << what;
  }

  // The notice's near-white text ink (shaded light in the glyph's middle).
  static void ExpectInk(uint16_t pixel) {
    int32_t r = 0, g = 0, b = 0;
    testsupport::MessageWorld::Channels(pixel, r, g, b);
    EXPECT_GE(std::min({r, g, b}), 170);
    EXPECT_LE(std::max({r, g, b}) - std::min({r, g, b}), 8);
  }

  testsupport::MessageWorld world_;
};

TEST_F(NoticeTest, NoticeOpensWithItsTraceShowsTextAndFaceAndClosesOnCommand) {
  AddPopupData();
  g_SystemBlock.ExclusiveItem = 3;
  Call(81);
  NoticeWindow* notice = Notice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitNoticeOpen));
  EXPECT_EQ(notice->left, 160);
  EXPECT_EQ(notice->right, 625);
  ASSERT_NE(notice->Trace(), nullptr);
  ASSERT_NE(notice->Face(), nullptr);
  ScreenObject* face = notice->Face();
  // A second open only waits for the one on screen.
  Call(81);
  EXPECT_EQ(ActiveNotice, notice);

  // The trace is drawn over 6 frames, the box grows in 6 more; then the wait
  // for the open notice ends.
  const int frames = Resume();
  EXPECT_EQ(frames, 14);  // the 14th frame's wait step sees it open
  EXPECT_EQ(notice->state, kNoticeRevealing);
  EXPECT_EQ(notice->Trace(), nullptr);
  EXPECT_EQ(notice->TextObject(), nullptr);  // the text is empty
  EXPECT_EQ(face->state, 1);                 // slid in after 8 frames
  EXPECT_EQ(face->x, -16);
  EXPECT_EQ(face->y, 480 - kFaceHeight);

  // Settling from white: the grid brightened at level 224 of 256.
  world_.Draw();
  int32_t r = 0, g = 0, b = 0;
  testsupport::MessageWorld::Channels(Pixel(160 + 8, 449 - 3), r, g, b);
  EXPECT_GE(std::min({r, g, b}), 180);

  // The text, 4 bytes, is centred in the box.
  Call(93, {}, {"ABCD"});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitAnyClick));
  MessageText* text = notice->TextObject();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->leftMargin, 160 + (465 - 36) / 2);
  EXPECT_EQ(text->top, 336 + 58 - 10);
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(notice->state, kNoticeRevealing);  // settles from white in 8 frames
  Frame();
  EXPECT_EQ(notice->state, kNoticeShown);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitAnyClick));  // until a click
  MouseRecord.buttons = mousebits::PrimaryPressed;
  EXPECT_EQ(Resume(1), 1);
  for (int i = 0; i < 60; ++i) Frame();

  world_.Draw();
  // The grid: lines every 16 pixels on dark green, the text on it, the face at
  // the lower left, the corner pieces (sheet colours, additive on black).
  ExpectColour(Pixel(160 + 8, 449 - 3), 0, 64, 0, "box");
  ExpectColour(Pixel(160 + 16, 449 - 3), 0, 128, 0, "grid column");
  ExpectColour(Pixel(160 + 8, 336 + 32), 0, 128, 0, "grid row");
  ASSERT_GT(text->GlyphCount(), 0);
  const Glyph* first = text->GlyphAt(0);
  ExpectInk(Pixel(first->x + 3, first->y + 8));
  ExpectColour(Pixel(0, 479), 16 * 4, (kFaceHeight - 1) * 4, 200, "face");
  ExpectColour(Pixel(160 + 1, 336 - 20 + 1), 4, 4, 200, "piece 0");

  // Closing: the face slides out, the notice fades for 8 frames, and the wait
  // for its close ends when it is gone.
  Call(82);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitNoticeClose));
  EXPECT_EQ(notice->state, kNoticeClosing);
  EXPECT_EQ(notice->TextObject(), nullptr);
  EXPECT_EQ(face->state, 2);
  EXPECT_EQ(Resume(), 10);  // 8 frames of fading, the sweep, the wait step
  EXPECT_EQ(ActiveNotice, nullptr);
  for (int i = 0; i < 20; ++i) Frame();
  world_.Draw();
  EXPECT_EQ(Pixel(160 + 8, 449 - 3), 0);
  EXPECT_EQ(Pixel(0, 479), 0);
  EXPECT_EQ(AdvImageCache()->Count(), 0u);  // the face and the pieces given back
  EXPECT_EQ(plat::debugcapture::Take(), "");
}

TEST_F(NoticeTest, ObtainedItemIsNamedInTheOpenNotice) {
  AddPopupData();
  std::strcpy(ItemInfo[5].name, "Key");
  Call(81);
  ASSERT_EQ(Resume(), 14);
  Call(32, {5});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitAnyClick));
  char expected[64];
  std::snprintf(expected, sizeof expected, kHostItemObtainedFormat, "Key");
  EXPECT_EQ(std::string(Notice()->Text()), expected);
  ASSERT_NE(Notice()->TextObject(), nullptr);
  EXPECT_EQ(Notice()->TextObject()->Source(), expected);
  EXPECT_EQ(g_SystemBlock.ItemGot[5], 1);
  ItemInfo[5] = ItemInfoRow{};
}

TEST_F(NoticeTest, DevelopmentNoticeClosesOnTheClickAndEndsTheWait) {
  AddPopupData();
  g_GameState->pendingLoadout = 3;
  Call(30);
  NoticeWindow* notice = Notice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->left, 88);  // no companion: no face, the box 72 further left
  EXPECT_EQ(notice->right, 553);
  EXPECT_EQ(notice->Face(), nullptr);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitDevelopNotice));
  for (int i = 0; i < 14; ++i) Frame();
  EXPECT_EQ(WaitCount, 1);  // opened: its text set
  EXPECT_EQ(g_GameState->pendingLoadout, -1);
  EXPECT_NE(notice->TextObject(), nullptr);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(notice->state, kNoticeShown);  // stays until the click
  GamePad.pressed = padbits::Z;
  Frame();
  EXPECT_EQ(notice->state, kNoticeClosing);
  EXPECT_EQ(Resume(), 9);  // the click's frame faded once already
  EXPECT_EQ(ActiveNotice, nullptr);
}

TEST_F(NoticeTest, TextsAreCentredUpToTheLineAndStandHigherWithMoreLines) {
  AddPopupData();
  g_SystemBlock.ExclusiveItem = 3;
  ObjectParams p;
  const std::string twoLines(100, 'a');  // 57 characters of 8 pixels a line
  p.SetText(17, twoLines.c_str());
  auto* notice = static_cast<NoticeWindow*>(AdvAddObject(NewNoticeWindow(), &p));
  for (int i = 0; i < 13; ++i) world_.Frame();
  ASSERT_EQ(notice->state, kNoticeRevealing);
  MessageText* text = notice->TextObject();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->leftMargin, 160 + 16);
  EXPECT_EQ(text->top, 336 + 58 - 20);
  struct Case {
    size_t length;
    int32_t x;
  };
  // 50 bytes are 450 pixels: centred; 51 are 459: from the left margin.
  for (const Case& c : {Case{50, 160 + (465 - 450) / 2}, Case{51, 160 + 16}, Case{0, 160 + 232}}) {
    const std::string t(c.length, 'b');
    notice->SetText(t.c_str());
    ASSERT_NE(notice->TextObject(), nullptr);
    EXPECT_EQ(notice->TextObject()->leftMargin, c.x) << c.length;
    EXPECT_EQ(notice->TextObject()->top, 336 + 48) << c.length;
  }
}

TEST_F(NoticeTest, TextCopiesAreCutAtAWholeCharacter) {
  AddPopupData();
  struct Case {
    std::string text;
    size_t kept;
  };
  const Case cases[] = {
      {std::string(1021, 'a') + A, 1023},        // fits with its terminator
      {std::string(1022, 'a') + A, 1022},        // the pair would be split: left out
      {std::string(1023, 'a') + "bc", 1023},     // single bytes cut at the size
      {std::string(1020, 'a') + A A, 1022},
  };
  for (const Case& c : cases) {
    ObjectParams p;
    p.SetText(17, c.text.c_str());
    auto* notice = static_cast<NoticeWindow*>(AdvAddObject(NewNoticeWindow(), &p));
    EXPECT_EQ(std::strlen(notice->Text()), c.kept) << c.text.size();
    EXPECT_EQ(std::string(notice->Text()), c.text.substr(0, c.kept));
    notice->SetText(c.text.c_str());  // the replaced text likewise
    EXPECT_EQ(std::strlen(notice->Text()), c.kept) << c.text.size();
    notice->Kill();
    world_.Frame();
    EXPECT_EQ(ActiveNotice, nullptr);
  }
  // The box takes the same bounded text: 1022 bytes, 4599 pixels.
  ObjectParams p;
  const std::string longText = std::string(1022, 'a') + A;
  p.SetText(17, longText.c_str());
  auto* box = static_cast<AnimatedBox*>(AdvAddObject(NewAnimatedBox(), &p));
  EXPECT_EQ(box->left, 310 - 1022 * 9 / 2);
  EXPECT_EQ(box->right, 330 + 1022 * 9 / 2);
  box->Kill();
  world_.Frame();
  EXPECT_EQ(ActiveBox, nullptr);
}

TEST_F(NoticeTest, AnimatedBoxGrowsShowsItsLineAndClosesOnTheClick) {
  Call(92, {}, {"BOX"});
  auto* box = dynamic_cast<AnimatedBox*>(ActiveBox);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitBox));
  EXPECT_EQ(box->left, 310 - 13);
  EXPECT_EQ(box->right, 330 + 13);
  EXPECT_EQ(box->top, 224);
  EXPECT_EQ(box->bottom, 257);
  // Growing: the outline of the box scaled about its centre by value / 21.
  const int32_t values[] = {6, 11, 15, 18, 20};
  for (int32_t v : values) {
    Frame();
    ASSERT_EQ(box->state, kNoticeOpening);
    EXPECT_EQ(box->progress, v);
    world_.Draw();
    const int32_t cx = (297 + 343) / 2, cy = (224 + 257) / 2;
    const int32_t l = cx - (cx - 297) * v / 21, t = cy - (cy - 224) * v / 21;
    ExpectColour(Pixel(l, cy), 56, 179, 133, "outline left");
    ExpectColour(Pixel(cx, t), 56, 179, 133, "outline top");
    EXPECT_EQ(Pixel(l - 1, cy), 0) << v;
    EXPECT_EQ(Pixel(l + 1, cy), 0) << v;
  }
  Frame();
  EXPECT_EQ(box->state, kNoticeRevealing);
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(box->state, kNoticeShown);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitBox));
  world_.Draw();
  ExpectColour(Pixel(297 + 16, 224 + 3), 0, 128, 0, "grid column");
  ExpectColour(Pixel(297 + 4, 224 + 3), 0, 64, 0, "box");
  // Font 1's glyphs are 8 x 16 of solid ink from (10, 8): the line's yellow,
  // shaded light in the glyph's middle.
  for (int32_t gx : {10 + 3, 10 + 8 + 3, 10 + 16 + 3}) {
    int32_t r = 0, g = 0, b = 0;
    testsupport::MessageWorld::Channels(Pixel(297 + gx, 224 + 8 + 8), r, g, b);
    EXPECT_GE(r, 200) << gx;
    EXPECT_GE(g, 200) << gx;
    EXPECT_LE(b, 72) << gx;
  }
  // The click closes it; the script goes on while it fades.
  MouseRecord.buttons = mousebits::PrimaryPressed;
  EXPECT_EQ(Resume(1), 1);
  EXPECT_EQ(ActiveBox, nullptr);
  EXPECT_EQ(InputConsumed, 1);
  for (int i = 0; i < 7; ++i) world_.Frame();
  EXPECT_EQ(AdvObjectManager()->Layer(8).size(), 1u);  // still fading
  world_.Frame();
  EXPECT_TRUE(AdvObjectManager()->Layer(8).empty());
}

TEST_F(NoticeTest, MissingPiecesAndFacesAreReportedAndTheNoticeStillWorks) {
  struct Case {
    int32_t companion;
    const char* report;
  };
  const Case cases[] = {
      {2, "picture \"\" of face 1 cannot be loaded"},
      {3, "picture \"MiniFace3.bmp\" of face 2 cannot be loaded"},
      {9, "face 8 lies outside 0..5"},
  };
  std::strcpy(MiniFaceNames[2], "MiniFace3.bmp");  // named, but not in the data
  for (const Case& c : cases) {
    g_SystemBlock.ExclusiveItem = c.companion;
    Call(81);
    NoticeWindow* notice = Notice();
    ASSERT_NE(notice, nullptr);
    const std::string reports = plat::debugcapture::Take();
    EXPECT_NE(reports.find("\"Detail.ani\" cannot be loaded"), std::string::npos) << reports;
    EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
    EXPECT_EQ(Resume(), 14);
    Call(93, {}, {"X"});
    for (int i = 0; i < 10; ++i) world_.Frame();
    world_.Draw();
    ExpectColour(Pixel(160 + 8, 449 - 3), 0, 64, 0, "box");
    Call(82);
    EXPECT_EQ(Resume(), 10);
    EXPECT_EQ(ActiveNotice, nullptr);
    for (int i = 0; i < 20; ++i) world_.Frame();
  }
  EXPECT_EQ(AdvImageCache()->Count(), 0u);
}

}  // namespace

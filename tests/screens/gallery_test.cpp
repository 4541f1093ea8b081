// The CG mode and the scene album through host commands 3 and 4: pages and
// thumbnails, moves between the grid and the tabs, the viewer's walk through
// the seen variants, unavailable entries, the album's answer in variable 63
// and its kept page; rows that name pictures or flow rows outside their
// tables.
#include "screens/gallery/gallery.h"

#include <cstring>

#include "tests/screens/screen_harness.h"
#include "tests/support/screen_fixtures.h"

namespace {

class GalleryTest : public testsupport::ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    savedEntries_ = CgModeEntries;
    CgModeEntries = 174;
    CgAlbumPage = 0;
    // Entry 0: four variants, the first, second and fourth seen; entry 1:
    // one variant never seen; entry 2 names a picture past the table.
    Row(CGInfo[0], testsupport::CgInfoRowBytes({1, 2, 3, 4}));
    Row(CGInfo[1], testsupport::CgInfoRowBytes({5}));
    Row(CGInfo[2], testsupport::CgInfoRowBytes({6, 999}));
    for (int c : {0, 1, 3}) g_SystemBlock.CgSeenFlags[0][c] = 1;
    g_SystemBlock.CgSeenFlags[2][1] = 1;
  }
  void TearDown() override {
    CgModeEntries = savedEntries_;
    CgAlbumPage = 0;
    ScreenHarness::TearDown();
  }
  template <class R>
  static void Row(R& row, const std::vector<uint8_t>& bytes) {
    std::memcpy(&row, bytes.data(), sizeof row);
  }

  static GalleryScreen* Cg() { return static_cast<GalleryScreen*>(ActiveCgMode); }
  static CgAlbumScreen* Album() { return static_cast<CgAlbumScreen*>(ActiveCgAlbum); }
  // Frames until the grid takes input.
  bool Ready(GalleryScreen* (*screen)()) {
    const bool ok = FramesUntil([screen] {
      GalleryScreen* s = screen();
      if (s == nullptr || s->state != 2 || ActiveTransition != nullptr) return false;
      for (const GalleryThumbnail* t : s->thumbnails)
        if (t == nullptr || t->state != 1) return false;
      return true;
    });
    Frame();
    world_.TakeSystemSounds();
    return ok;
  }
  static GalleryScreen* CgScreen() { return Cg(); }
  static GalleryScreen* AlbumScreen() { return Album(); }
  void OpenCg() {
    Call(3);
    ASSERT_EQ(AdvWaitMode, 20u);
    ASSERT_TRUE(Ready(CgScreen));
  }
  static int32_t Focus(const GalleryScreen* s) { return s->focusedThumb >= 0 ? s->focusedThumb : 100 + s->focusedTab; }

  int32_t savedEntries_ = 0;
};

TEST_F(GalleryTest, CgModePagesWrapAndEntriesPastTheCountShowNothing) {
  OpenCg();
  GalleryScreen* s = Cg();
  EXPECT_EQ(s->Pages(), 11);
  EXPECT_EQ(s->thumbnails[5]->x, 181);
  EXPECT_EQ(s->thumbnails[5]->y, 156);
  EXPECT_EQ(Focus(s), 0);
  EXPECT_EQ(g_GameState->eventCg, 916);
  Pad(kUp);
  ASSERT_EQ(Focus(s), 100);
  Pad(kDecide);  // previous page from page 0: the last page
  ASSERT_TRUE(Ready(CgScreen));
  EXPECT_EQ(s->page, 10);
  EXPECT_EQ(s->thumbnails[0]->entry, 160);
  EXPECT_EQ(s->thumbnails[14]->noData, 1);
  EXPECT_EQ(s->thumbnails[15]->noData, 1);
  EXPECT_EQ(s->thumbnails[13]->noData, 0);
  world_.Draw();
  // Entry 173, not seen, shows the no-data picture; 174 shows nothing.
  EXPECT_NE(world_.Pixel(148 * 1 + 33 + 64, 106 * 3 + 50 + 48), 0);
  EXPECT_EQ(world_.Pixel(148 * 2 + 33 + 64, 106 * 3 + 50 + 48), 0);
  Pad(kRight);
  ASSERT_EQ(Focus(s), 101);
  Pad(kDecide);
  ASSERT_TRUE(Ready(CgScreen));
  EXPECT_EQ(s->page, 0);
}

TEST_F(GalleryTest, GridMovesWrapInRowsAndReachTheTabs) {
  OpenCg();
  GalleryScreen* s = Cg();
  struct Move {
    uint16_t pad;
    int32_t focus;
  };
  const Move moves[] = {{kDown, 4}, {kLeft, 7}, {kRight, 4}, {kRight, 5}, {kDown, 9},  {kDown, 13},
                        {kDown, 100}, {kLeft, 102}, {kRight, 100}, {kUp, 13}, {kUp, 9},  {kUp, 5},
                        {kUp, 1},   {kUp, 100}, {kRight, 101}, {kDown, 1}};
  for (const Move& m : moves) {
    Pad(m.pad);
    EXPECT_EQ(Focus(s), m.focus) << "pad " << m.pad;
    EXPECT_EQ(world_.TakeSystemSounds(), std::vector<int>{1});
  }
  MoveMouse(148 * 3 + 33 + 10, 106 * 2 + 50 + 10);
  EXPECT_EQ(Focus(s), 11);
}

TEST_F(GalleryTest, ViewerWalksTheSeenVariantsThenReturnsToTheGrid) {
  OpenCg();
  GalleryScreen* s = Cg();
  const GalleryThumbnail* t = s->thumbnails[0];
  ASSERT_EQ(t->available, 1);
  ASSERT_EQ(t->pictureCount, 3);
  EXPECT_EQ(t->KeptId(0), 1);
  EXPECT_EQ(t->KeptId(1), 2);
  EXPECT_EQ(t->KeptId(2), 4);
  Pad(kDecide);
  EXPECT_EQ(world_.TakeSystemSounds(), std::vector<int>{2});
  EXPECT_EQ(t->visible, 0);
  auto viewing = [] { return Cg()->state == 4 && ActiveTransition == nullptr; };
  ASSERT_TRUE(FramesUntil(viewing));
  EXPECT_EQ(g_GameState->eventCg, 1);
  for (int32_t next : {2, 4}) {
    Pad(kDecide);
    ASSERT_TRUE(FramesUntil(viewing));
    EXPECT_EQ(g_GameState->eventCg, next);
  }
  Pad(kDecide);
  EXPECT_EQ(s->state, 5);
  ASSERT_TRUE(Ready(CgScreen));
  EXPECT_EQ(g_GameState->eventCg, 916);
  EXPECT_EQ(s->thumbnails[0]->visible, 1);
  // Leaving ends the wait once the screen has gone.
  Pad(kCancel);
  EXPECT_EQ(world_.TakeSystemSounds(), std::vector<int>{4});
  ASSERT_TRUE(FramesUntil([] { return ActiveCgMode == nullptr; }));
  Frame();
  EXPECT_NE(AdvWaitMode, 20u);
  EXPECT_EQ(ActiveEventPicture, nullptr);
}

TEST_F(GalleryTest, UnseenEntriesAndPicturesPastTheTableAreNotAvailable) {
  OpenCg();
  const std::string report = plat::debugcapture::Take();
  EXPECT_NE(report.find("999"), std::string::npos) << report;
  GalleryScreen* s = Cg();
  for (int i : {1, 2}) {
    EXPECT_EQ(s->thumbnails[i]->available, 0) << i;
    EXPECT_EQ(s->thumbnails[i]->pictureCount, 1) << i;  // the no-data picture
    EXPECT_EQ(s->thumbnails[i]->KeptId(0), -1) << i;
  }
  Pad(kRight);
  world_.TakeSystemSounds();
  Pad(kDecide);
  EXPECT_EQ(world_.TakeSystemSounds(), std::vector<int>{5});
  EXPECT_EQ(s->state, 2);
  EXPECT_EQ(ActiveTransition, nullptr);
  // One picture, or none, never cycles.
  Frames(40);
  EXPECT_EQ(s->thumbnails[1]->shownIndex, 0);
}

TEST_F(GalleryTest, ThumbnailsOfSeveralPicturesTakeTurns) {
  OpenCg();
  const GalleryThumbnail* t = Cg()->thumbnails[0];
  const int32_t first = t->shownIndex;
  Frames(16);
  EXPECT_EQ(t->shownIndex, (first + 1) % 3);
}

TEST_F(GalleryTest, AlbumAnswersInVariable63AndKeepsItsPage) {
  Row(SceneInfo[0], testsupport::SceneInfoRowBytes({5, 5, 5, 5}, "Scene", {3, 4}));
  Row(SceneInfo[1], testsupport::SceneInfoRowBytes({400, 6, 6, 6}, "Far", {3}));
  Row(SceneInfo[2], testsupport::SceneInfoRowBytes({5, 5, 5, 5}, "Unpictured", {99}));  // no such thumbnail
  Row(SceneInfo[17], testsupport::SceneInfoRowBytes({7, 8, 9, 10}, "Later", {5}));
  g_SystemBlock.FlowFlags[5][2] = 1;
  g_SystemBlock.FlowFlags[10][2] = 1;
  g_GameState->variables[63] = 77;
  Call(4);
  ASSERT_EQ(AdvWaitMode, 21u);
  ASSERT_TRUE(Ready(AlbumScreen));
  EXPECT_NE(plat::debugcapture::Take().find("400"), std::string::npos);
  CgAlbumScreen* a = Album();
  EXPECT_EQ(g_GameState->eventCg, 917);
  EXPECT_EQ(a->thumbnails[0]->available, 1);
  EXPECT_EQ(a->thumbnails[0]->pictureCount, 2);
  EXPECT_EQ(a->thumbnails[1]->available, 0);
  // Reached but without a picture that loads: nothing to show or cycle.
  EXPECT_EQ(a->thumbnails[2]->available, 1);
  EXPECT_EQ(a->thumbnails[2]->pictureCount, 0);
  Frames(20);
  world_.Draw();
  EXPECT_EQ(a->thumbnails[2]->shownIndex, 0);
  EXPECT_NE(a->popup, nullptr);  // the focused scene's title
  Pad(kRight);
  EXPECT_EQ(a->popup, nullptr);  // not available: no title
  Pad(kLeft);
  Pad(kDecide);
  EXPECT_EQ(g_GameState->variables[63], 0);
  ASSERT_TRUE(FramesUntil([] { return ActiveCgAlbum == nullptr; }));
  Frame();
  EXPECT_NE(AdvWaitMode, 21u);
  EXPECT_EQ(ActiveEventPicture, nullptr);

  // Next page, then cancel: -1, and the next visit opens on that page.
  Call(4);
  ASSERT_TRUE(Ready(AlbumScreen));
  Pad(kUp);
  Pad(kRight);
  ASSERT_EQ(Album()->focusedTab, 1);
  Pad(kDecide);
  ASSERT_TRUE(Ready(AlbumScreen));
  EXPECT_EQ(Album()->page, 1);
  EXPECT_EQ(Album()->thumbnails[1]->available, 1);  // scene 17
  Pad(kCancel);
  EXPECT_EQ(g_GameState->variables[63], -1);
  ASSERT_TRUE(FramesUntil([] { return ActiveCgAlbum == nullptr; }));
  Call(4);
  ASSERT_TRUE(Ready(AlbumScreen));
  EXPECT_EQ(Album()->page, 1);
  EXPECT_EQ(Album()->Pages(), 3);
}

}  // namespace

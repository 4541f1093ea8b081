// The save and load menu: rows arriving, paging and the pad, saving (yes,
// no, a write that fails), loading (empty, damaged and good slots) and the
// detail panel.
#include "screens/savemenu/save_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/host/host.h"
#include "adventure/services.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "screens/services.h"
#include "screens/menus/menus.h"
#include "tests/support/chapter_fixtures.h"
#include "tests/support/message_fixtures.h"
#include "tests/support/message_world.h"
#include "tests/support/pac_writer.h"

namespace {

// Drives the save and load menu through whole frames against real files in the Save folder. SetUp
// supplies the detail panel's pictures, a fixed clock, counting sounds and a freshly filled slot
// table; TearDown puts the clock back and empties the sound table. Tests open the menu in mode 1
// to save or mode 0 to load, wait until it is choosing, give input for one frame and answer the
// question it raises. Results are read from the slot table, the file bytes, row pixels, sound
// counts and captured debug text. Tests that change files behind the menu do so before opening it.
class CountingSound : public SoundBuffer {
 public:
  void PlayOnce() override { ++plays; }
  int plays = 0;
};

// Stands in for AdvLocalTime, so a saved slot's date is known exactly: year 2001 down to second
// 56. The parameter is a reference to an array of six, so an array of another size does not
// compile.
void FixedDate(int32_t (&date)[6]) {
  const int32_t d[6] = {2001, 4, 1, 12, 34, 56};
  for (int i = 0; i < 6; ++i) date[i] = d[i];
}

class SaveMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    testsupport::PacWriter pac;
    pac.Add("Detail.ani", testsupport::DetailAniBytes());
    pac.Add("DetailSheet.bmp", testsupport::SheetBmpBytes(32, 8));
    ASSERT_TRUE(pac.WriteTo("detail.pac"));
    // Added before a test can open a menu, since the detail panel takes its animation and sheet
    // from here.
    ASSERT_TRUE(AdvMainGroup()->AddPac("detail.pac"));
    for (int i = 0; i < kSystemSounds; ++i) AdvSystemSounds[i] = &sounds_[i];
    keptDate_ = AdvLocalTime;
    AdvLocalTime = FixedDate;
    AdvSystemState = 0;
    AdvWaitMode = kWaitClick;
    AdvCurrentSlot = 0;
    ConfirmResult = 0;
    g_SystemBlock.SaveMenuPage = 0;
    g_SystemBlock.SaveMenuRow = 0;
    ASSERT_TRUE(plat::fs::MakeDirs("Save"));
    FillSaveSlotTable();
    ClearInput();
    // Drops the text captured so far, so that later searches see what the test itself caused.
    plat::debugcapture::Take();
  }
  void TearDown() override {
    for (SoundBuffer*& s : AdvSystemSounds) s = nullptr;
    AdvLocalTime = keptDate_;
    ClearInput();
  }

  static void ClearInput() {
    MouseRecord.buttons = 0;
    MouseMoved = 0;
    GamePad.pressed = GamePad.repeat = 0;
  }
  void Frame() {
    world_.Frame();
    ClearInput();
  }
  // The position stays, but ClearInput resets MouseMoved after the next frame, so the pointer
  // counts as moved for that one frame.
  static void MouseAt(int32_t mx, int32_t my) {
    MouseRecord.x = mx;
    MouseRecord.y = my;
    MouseMoved = 1;
  }
  int Plays(int n) const { return sounds_[n - 1].plays; }

  SaveMenu* Open(int32_t mode) {
    ObjectParams p;
    p[8] = mode;
    auto* menu = static_cast<SaveMenu*>(AdvAddObject(NewSaveMenu(), &p));
    WaitChoosing(menu);
    return menu;
  }
  void WaitChoosing(SaveMenu* menu) {
    for (int i = 0; i < 60 && menu->state != SaveMenu::kChoosing; ++i) Frame();
    ASSERT_EQ(menu->state, SaveMenu::kChoosing);
  }
  // Answers the question the menu asked: yes (the pad's decide) or no.
  void Answer(SaveMenu* menu, bool yes) {
    auto* dialog = static_cast<ConfirmDialog*>(ActiveConfirmDialog);
    ASSERT_NE(dialog, nullptr);
    // Frames pass until the dialog stands in state 2; the answer is a single press, and the loop
    // below then waits for the menu to act on it.
    for (int i = 0; i < 30 && dialog->state != 2; ++i) Frame();
    GamePad.pressed = yes ? padbits::Z : padbits::X;
    Frame();
    // A confirmed load ends the menu, which is gone after that frame.
    for (int i = 0; i < 40 && ActiveSaveMenu == menu && menu->state == SaveMenu::kQuestion; ++i) Frame();
  }
  void Decide() {
    GamePad.pressed = padbits::Z;
    Frame();
  }
  static SaveRow* Row(SaveMenu* menu, int r) { return static_cast<SaveRow*>(menu->children[r]); }
  // The channels of a pixel of a picture.
  static void At(ImageSurface* image, int32_t x, int32_t y, int32_t& r, int32_t& g, int32_t& b) {
    ASSERT_TRUE(image->Lock());
    const uint16_t px = image->pixels[y * image->pitch + x];
    image->Unlock();
    testsupport::MessageWorld::Channels(px, r, g, b);
  }
  // Text is drawn in a gradient 64 levels either side of its colour.
  static bool White(ImageSurface* image, int32_t x, int32_t y) {
    int32_t r = 0, g = 0, b = 0;
    At(image, x, y, r, g, b);
    return r >= 184 && g >= 184 && b >= 184;
  }
  static bool Green(ImageSurface* image, int32_t x, int32_t y) {
    int32_t r = 0, g = 0, b = 0;
    At(image, x, y, r, g, b);
    // The gradient can lift red and blue up to 64 levels from zero, hence the two upper limits.
    return r <= 64 && g >= 168 && b <= 64;
  }
  static std::vector<uint8_t> FileBytes(const char* name) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(plat::fs::ReadAll(name, bytes, size_t{4} << 20)) << name;
    return bytes;
  }

  testsupport::MessageWorld world_;
  CountingSound sounds_[kSystemSounds];
  // The clock function in place before SetUp, put back by TearDown because AdvLocalTime is global.
  void (*keptDate_)(int32_t (&)[6]) = nullptr;
};

TEST_F(SaveMenuTest, RowsArriveFromBothSidesOnThePageLastUsed) {
  g_SystemBlock.SaveMenuPage = 3;
  // Row indexes 0 to 9 are the rows; 12 is a button, so the menu is expected to start on row 0
  // while keeping the page.
  g_SystemBlock.SaveMenuRow = 12;  // the page-forward button, last time
  ObjectParams p;
  p[8] = 1;
  // Added directly instead of through Open, which would run on until the rows have settled and
  // miss their arrival.
  auto* menu = static_cast<SaveMenu*>(AdvAddObject(NewSaveMenu(), &p));
  EXPECT_EQ(ActiveSaveMenu, menu);
  EXPECT_EQ(g_SystemBlock.SaveMenuRow, 0);
  Frame();  // builds the title, footer and buttons
  for (int r = 0; r < SaveMenu::kRows; ++r) {
    Frame();
    SaveRow* row = Row(menu, r);
    ASSERT_NE(row, nullptr) << r;
    // Even rows enter from the right and leave to the left, odd rows the other way round. One row
    // is built per frame, each with its own sound 6.
    EXPECT_EQ(row->homeX, r % 2 == 0 ? 640 : -640) << r;
    EXPECT_EQ(row->exitX, r % 2 == 0 ? -640 : 640) << r;
    EXPECT_EQ(row->homeY, 44 + 40 * r) << r;
    // Page 3 starts at slot 3 * 10 = 30.
    EXPECT_EQ(row->Slot(), 30 + r) << r;
    EXPECT_EQ(Plays(6), r + 1);
  }
  EXPECT_EQ(menu->current, menu->children[0]);
  WaitChoosing(menu);
  for (int r = 0; r < SaveMenu::kRows; ++r) EXPECT_EQ(menu->children[r]->x, 0) << r;
}

TEST_F(SaveMenuTest, PagesWrapAndThePadMovesBetweenRowsAndButtons) {
  SaveMenu* menu = Open(0);
  MenuWidget* back = menu->children[SaveMenu::kPageBack];
  MouseAt(back->x + 2, back->y + 2);
  Frame();
  ASSERT_EQ(menu->current, back);
  Decide();
  // One page back from page 0 wraps to the last page, 9.
  EXPECT_EQ(g_SystemBlock.SaveMenuPage, 9);
  WaitChoosing(menu);
  // Slots 90..99, numbered 91 to 100: the last one in three digits from x 44.
  EXPECT_EQ(Row(menu, 9)->Slot(), 99);
  EXPECT_TRUE(White(Row(menu, 9)->image, 45, 13));
  EXPECT_FALSE(White(Row(menu, 8)->image, 45, 13));
  EXPECT_TRUE(White(Row(menu, 8)->image, 53, 13));

  ASSERT_EQ(menu->current, back) << "the page button stays chosen";
  // From a page button, Up goes to the last row and Down to the first; from the last row, Down
  // wraps to the first.
  GamePad.repeat = padbits::Up;
  Frame();
  EXPECT_EQ(menu->current, menu->children[9]);
  EXPECT_EQ(g_SystemBlock.SaveMenuRow, 9);
  GamePad.repeat = padbits::Down;
  Frame();
  EXPECT_EQ(menu->current, menu->children[0]);
  MenuWidget* forward = menu->children[SaveMenu::kPageForward];
  MouseAt(forward->x + 2, forward->y + 2);
  Frame();
  ASSERT_EQ(menu->current, forward);
  GamePad.repeat = padbits::Down;
  Frame();
  EXPECT_EQ(menu->current, menu->children[0]);
  GamePad.repeat = padbits::Right;
  Frame();
  // Right turns one page forward, and from page 9 that wraps to 0.
  EXPECT_EQ(g_SystemBlock.SaveMenuPage, 0);

  // Cancel closes the menu and clears the registration at once.
  WaitChoosing(menu);
  GamePad.pressed = padbits::X;
  Frame();
  EXPECT_EQ(ActiveSaveMenu, nullptr);
}

TEST_F(SaveMenuTest, SavingShowsTheNewRowOrKeepsTheFile) {
  GameState& g = *g_GameState;
  // These two variables shape the caption checked below: the "2" in it is the cleared count.
  g.variables[kVarCleared] = 1;
  g.variables[kVarClearedCount] = 2;
  SaveMenu* menu = Open(1);
  Decide();
  ASSERT_EQ(menu->state, SaveMenu::kQuestion);
  EXPECT_EQ(menu->panel, nullptr) << "an empty row has no details";
  SaveRow* old = Row(menu, 0);
  Answer(menu, true);
  EXPECT_EQ(Plays(9), 1);
  EXPECT_TRUE(plat::fs::Exists("Save\\Save001.dat"));
  const SaveSlotInfo& info = SaveSlotTable[0];
  // The literal is split before the "2" because a hex escape takes in every hex digit that follows
  // it, so \x79 and 2 would otherwise be read as one escape.
  EXPECT_EQ(std::string(info.caption), "\x81\x79" "2\x8e\xfc\x96\xda\x83\x4e\x83\x8a\x83\x41\x81\x7a");
  EXPECT_EQ(info.year, 2001);
  EXPECT_EQ(info.second, 56);
  EXPECT_NE(old->dead + old->state, 0) << "the old row slides out";
  // A successful save builds a new row object, so the pointer kept in old must differ from the row
  // now in the list.
  ASSERT_NE(Row(menu, 0), old);
  EXPECT_EQ(Row(menu, 0)->hasData, 1);
  EXPECT_EQ(menu->current, menu->children[0]);
  EXPECT_EQ(Row(menu, 0)->blink, 1);
  WaitChoosing(menu);

  // No leaves the file as it was.
  const std::vector<uint8_t> before = FileBytes("Save\\Save001.dat");
  // Changed so that a save made in spite of the "no" would give different bytes and be noticed.
  g.variables[kVarClearedCount] = 5;
  Decide();
  EXPECT_NE(menu->panel, nullptr) << "a row with data shows its details";
  Answer(menu, false);
  EXPECT_EQ(menu->state, SaveMenu::kChoosing);
  EXPECT_EQ(FileBytes("Save\\Save001.dat"), before);
  EXPECT_EQ(Plays(9), 1);

  // A file name taken by a folder: nothing is written and the player is told.
  ASSERT_TRUE(plat::fs::MakeDirs("Save\\Save002.dat"));
  GamePad.repeat = padbits::Down;
  Frame();
  const int refused = Plays(5);
  Decide();
  Answer(menu, true);
  EXPECT_EQ(Plays(9), 1);
  EXPECT_EQ(Plays(5), refused + 1);
  // Chapter -1 marks a slot without data; the failed save must not leave a record for a file that
  // does not exist.
  EXPECT_EQ(SaveSlotTable[1].chapter, -1);
  EXPECT_EQ(Row(menu, 1)->hasData, 0);
  ASSERT_NE(ActiveBox, nullptr);
  EXPECT_NE(plat::debugcapture::Take().find("could not be saved"), std::string::npos);
  WaitChoosing(menu);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_NE(ActiveBox, nullptr) << "the box stays until a click";
  GamePad.pressed = padbits::Z;  // closes the box and nothing else
  Frame();
  EXPECT_EQ(menu->state, SaveMenu::kChoosing);
  EXPECT_EQ(ActiveConfirmDialog, nullptr);
  for (int i = 0; i < 40 && ActiveBox != nullptr; ++i) Frame();
  EXPECT_EQ(ActiveBox, nullptr);
}

TEST_F(SaveMenuTest, LoadingRefusesEmptyAndDamagedSlots) {
  // Slot 1 damaged in its battle block (its sizes intact), slot 2 good.
  ASSERT_EQ(AdvSaveGame(1, 0), 1);
  ASSERT_EQ(AdvSaveGame(2, 0), 1);
  std::vector<uint8_t> bytes = FileBytes("Save\\Save002.dat");
  ASSERT_GT(bytes.size(), 28u);
  // The header holds the two block sizes in little-endian order at bytes 8 and 12, and the blocks
  // follow from byte 28. The top byte is cast first because shifting it left by 24 as a plain int
  // could run into the sign bit.
  const uint32_t block1 = bytes[8] | bytes[9] << 8 | bytes[10] << 16 | static_cast<uint32_t>(bytes[11]) << 24;
  const uint32_t block2 = bytes[12] | bytes[13] << 8 | bytes[14] << 16 | static_cast<uint32_t>(bytes[15]) << 24;
  // Checked before the memset, which relies on these sizes to stay within the buffer.
  ASSERT_LE(28u + block1 + block2, bytes.size());
  // The second block starts right after the first. It is overwritten at its full length, so the
  // sizes in the header still agree with the file.
  std::memset(bytes.data() + 28 + block1, 0xFF, block2);
  ASSERT_TRUE(plat::fs::AtomicReplace("Save\\Save002.dat", bytes.data(), bytes.size()));
  FillSaveSlotTable();
  ASSERT_GE(SaveSlotTable[1].chapter, 0) << "the list reads only the state block";

  SaveMenu* menu = Open(0);
  const int refused = Plays(5);
  Decide();  // row 0: empty
  EXPECT_EQ(Plays(5), refused + 1);
  EXPECT_EQ(ActiveConfirmDialog, nullptr);
  EXPECT_EQ(menu->state, SaveMenu::kChoosing);

  GamePad.repeat = padbits::Down;
  Frame();
  // Clears earlier messages, so that the text found below comes from this decide.
  plat::debugcapture::Take();
  Decide();  // row 1: damaged
  EXPECT_EQ(Plays(5), refused + 2);
  EXPECT_EQ(ActiveConfirmDialog, nullptr);
  EXPECT_EQ(menu->panel, nullptr);
  EXPECT_EQ(menu->state, SaveMenu::kChoosing);
  EXPECT_EQ(AdvSystemState, 0);
  EXPECT_NE(plat::debugcapture::Take().find("cannot be loaded"), std::string::npos);

  GamePad.repeat = padbits::Down;
  Frame();
  Decide();  // row 2: good
  ASSERT_EQ(menu->state, SaveMenu::kQuestion);
  ASSERT_NE(menu->panel, nullptr);
  Answer(menu, true);
  EXPECT_EQ(AdvSystemState, 7);
  EXPECT_EQ(AdvCurrentSlot, 2);
  EXPECT_EQ(AdvWaitMode, kWaitClick);
  EXPECT_EQ(ActiveSaveMenu, nullptr);
}

TEST_F(SaveMenuTest, DetailPanelShowsTheSlotsPictureAndRecords) {
  GameState& g = *g_GameState;
  g.playHours = 1;
  g.playMinutes = 2;
  g.playSeconds = 3;
  // The trailing () zeroes the buffer, so bytes that Serialize might not write have a known value.
  std::unique_ptr<uint8_t[]> image(new uint8_t[kStateImageSize]());
  g.Serialize(image.get(), AdvSerializeContext());
  std::vector<uint16_t> thumb(kThumbnailPixels);
  // Values run from 0x1000 to 0x1060 and are never 0, so a copied pixel cannot be mistaken for the
  // black of a missing thumbnail.
  for (size_t i = 0; i < thumb.size(); ++i) thumb[i] = static_cast<uint16_t>(0x1000 + i % 97);
  ASSERT_EQ(SaveFile::Write(image.get(), thumb.data(), 0), 1);
  // Slot 1's file no longer reads whole: cut short after its state block.
  ASSERT_EQ(SaveFile::Write(image.get(), thumb.data(), 1), 1);
  std::vector<uint8_t> bytes = FileBytes("Save\\Save002.dat");
  // The last byte is flipped and one more is added, so the file is a byte longer than it was
  // written while its beginning is unchanged.
  bytes.back() ^= 0xFF;
  bytes.push_back(0);
  ASSERT_TRUE(plat::fs::AtomicReplace("Save\\Save002.dat", bytes.data(), bytes.size()));

  SaveMenu* menu = Open(1);
  Decide();
  SaveDetailPanel* panel = menu->panel;
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->image, nullptr);
  EXPECT_EQ(panel->image->width, 529);
  EXPECT_EQ(panel->image->height, 161);
  ASSERT_TRUE(panel->image->Lock());
  const uint16_t* px = panel->image->pixels;
  const int32_t pitch = panel->image->pitch;
  // The thumbnail's top left corner lies at (16, 20) of the panel, so its pixel (7, 5) is found at
  // (23, 25).
  EXPECT_EQ(px[(20 + 5) * pitch + 16 + 7], thumb[5 * kThumbnailWidth + 7]);
  EXPECT_EQ(px[(20 + 60) * pitch + 16 + 100], thumb[60 * kThumbnailWidth + 100]);
  panel->image->Unlock();
  EXPECT_TRUE(Green(panel->image, 209, 49)) << "PLAY TIME";
  EXPECT_TRUE(Green(panel->image, 361, 49)) << "01:02:03";
  // Two pixel rows higher there is no ink, which fixes the text's vertical position.
  EXPECT_FALSE(Green(panel->image, 209, 47));
  // The panel grows out of its trace and settles.
  for (int i = 0; i < 400 && panel->state != 3; ++i) Frame();
  EXPECT_EQ(panel->state, 3);
  Answer(menu, false);
  EXPECT_EQ(menu->panel, nullptr);
  WaitChoosing(menu);

  GamePad.repeat = padbits::Down;
  Frame();
  // The menu is open for saving, so a damaged slot still gets its question and panel; when loading
  // it would be refused.
  Decide();
  ASSERT_NE(menu->panel, nullptr);
  ASSERT_TRUE(menu->panel->image->Lock());
  EXPECT_EQ(menu->panel->image->pixels[(20 + 5) * menu->panel->image->pitch + 16 + 7], 0) << "a black thumbnail";
  menu->panel->image->Unlock();
}

// A row's chapter title takes the chapter's colour; an index from data
// outside the eight colours takes the first.
TEST_F(SaveMenuTest, ChapterColoursComeFromTheTableWithinItsEight) {
  struct Case {
    int32_t colour;
    int32_t r, g, b;  // the colour the title is drawn in
  };
  const ChapterFlowInfoRow kept = ChapterFlowInfo[0];
  // 9 lies past the last of the eight colours and -2 before the first; both must give the colour
  // of index 0.
  for (const Case c : {Case{1, 200, 200, 32}, Case{9, 48, 200, 160}, Case{-2, 48, 200, 160}}) {
    testsupport::ChapterFlowRecord record;
    record.title = "T";
    record.colour = c.colour;
    const std::vector<uint8_t> bytes = testsupport::ChapterFlowInfoRecordBytes(record);
    // The copy below writes over one row of a global table, so a record of another size must stop
    // the test here.
    ASSERT_EQ(bytes.size(), sizeof(ChapterFlowInfoRow));
    std::memcpy(&ChapterFlowInfo[0], bytes.data(), bytes.size());
    // Chapter 0 ties the save to the table row just replaced.
    g_GameState->chapter = 0;
    ASSERT_EQ(AdvSaveGame(0, 0), 1);
    SaveMenu* menu = Open(1);
    // The gradient of the 16-row glyph passes its colour on its 12th row.
    int32_t r = 0, g = 0, b = 0;
    At(Row(menu, 0)->image, 79, 12 + 11, r, g, b);
    EXPECT_NEAR(r, c.r, 24) << c.colour;
    EXPECT_NEAR(g, c.g, 24) << c.colour;
    EXPECT_NEAR(b, c.b, 24) << c.colour;
    GamePad.pressed = padbits::X;
    Frame();
    // Gives the cancelled menu time to slide out before the next case opens another.
    for (int i = 0; i < 20; ++i) Frame();
  }
  // The table is global, so the row is restored for the tests that follow.
  ChapterFlowInfo[0] = kept;
}

}  // namespace

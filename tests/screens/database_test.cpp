// The encyclopedia through host commands 15 to 23: opening, the entry
// buttons, the player's choice, the pages under the access level, the
// authorisation panel, closing; its parts on their own (frame pieces, the
// data stream, the page box, the value panel); bad ids and missing data.
#include "screens/database/database.h"

#include <cstring>
#include <string>

#include "platform/random.h"
#include "screens/menus/menus.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/screen_fixtures.h"

namespace {

// Joins n lines of "x" with the "@n" line break and puts none after the last, so Lines(3) is
// "x@nx@nx" and the row count of a page equals n. Zero gives an empty string.
std::string Lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += i + 1 < n ? "x@n" : "x";
  return s;
}

// Overwrites one row of the global table with the bytes the fixture builds. The copy takes the
// size of a whole row and the id is used unchecked, so it must lie inside the table. An empty
// string in pages stands for a page that is passed over.
void Entry(int32_t id, int32_t face, const std::string& name, const std::array<std::string, 4>& pages) {
  const std::vector<uint8_t> bytes = testsupport::DatabaseInfoRowBytes(face, name, pages);
  std::memcpy(&DatabaseInfo[id], bytes.data(), sizeof DatabaseInfo[id]);
}

// Drives the screen through host commands and watches its state number. The tests rely on these: 0
// opening, 1 open, 3 idle with its buttons, 5 opening a following page, 7 page ready to read, 8
// thumb being dragged, 9 choice over. The helpers build on each other: Choose runs Open and List
// first, and Reading then waits for a page.
class DatabaseTest : public testsupport::ScreenHarness {
 protected:
  // The names in leaveOut go on to the harness as files to do without; the default leaves out
  // none.
  explicit DatabaseTest(const std::vector<std::string>& leaveOut = {}) : ScreenHarness({1}, leaveOut) {}
  void SetUp() override {
    ScreenHarness::SetUp();
    Entry(3, -1, "Alpha", {"A", "", "B", ""});
    Entry(7, 2, "Seven", {"AB", "CD", "", ""});
    Entry(10, 3, "Ten", {"P0", "P1", "P2", "P3"});
    Entry(15, -1, "Fifteen", {"F", "", "", ""});
    Entry(20, -1, "Closed", {kDatabaseClosedPage, "", "", ""});
    Entry(30, -1, "Long", {Lines(30), "", "", ""});
    Entry(31, -1, "Longer", {Lines(48), "", "", ""});
  }
  static DatabaseScreen* Db() { return static_cast<DatabaseScreen*>(ActiveDatabase); }
  // The null test lets this be polled while no screen exists, where it is simply false.
  static bool StateIs(int32_t s) { return Db() != nullptr && Db()->state == s; }

  void Open() {
    Call(15);
    ASSERT_EQ(AdvWaitMode, 27u);
    ASSERT_TRUE(FramesUntil([] { return StateIs(1); }, 20));
  }
  // Entry buttons for the ids, the rest of the 16 slots empty.
  void List(std::vector<int32_t> ids) {
    // Command 16 gets all sixteen slots, so a short list is padded with -1; a longer one would be
    // cut.
    ids.resize(16, -1);
    Call(16, ids);
    ASSERT_EQ(AdvWaitMode, 30u);
    ASSERT_TRUE(FramesUntil([] { return StateIs(3); }, 40));
    // State 3 comes before the host's wait is released, so one more frame is run. The buttons'
    // sounds are then dropped so that later checks hear only their own.
    Frame();
    world_.TakeSystemSounds();
  }
  // Opens with the ids and lets the player choose, moving down `down` slots.
  void Choose(const std::vector<int32_t>& ids, int down) {
    Open();
    List(ids);
    Call(17);
    ASSERT_EQ(AdvWaitMode, 29u);
    Frame();
    // Each press goes to the next filled slot, so `down` counts buttons and not slot numbers when
    // the list has gaps.
    for (int i = 0; i < down; ++i) Pad(kDown);
    world_.TakeSystemSounds();
    Pad(kDecide);
  }
  // Stopping on 9 as well as 7 lets a page loop end as soon as the choice is over instead of using
  // up 200 frames. Only 7 gives true; a timeout gives false too.
  bool Reading() { return FramesUntil([] { return StateIs(7) || StateIs(9); }, 200) && StateIs(7); }
  // The page shown, by the first character of its text.
  static std::string Shown() { return Db()->pageText != nullptr ? Db()->pageText->Source().substr(0, 2) : ""; }
};

TEST_F(DatabaseTest, ScriptedSessionOpensListsChoosesReadsAndCloses) {
  Call(15);
  Frames(15);
  ASSERT_TRUE(StateIs(0));
  Frame();
  ASSERT_TRUE(StateIs(1));
  EXPECT_EQ(Db()->pieces.size(), 49u);
  EXPECT_EQ(Call(19), -1);  // nothing chosen yet
  Frame();
  EXPECT_LE(AdvWaitMode, 1u);  // the wait ended

  std::vector<int32_t> ids = {3, -1, 7, 100};
  ids.resize(16, -1);
  Call(16, ids);
  DatabaseEntryButton* const* slots = Db()->slots;
  ASSERT_NE(slots[0], nullptr);
  EXPECT_EQ(slots[1], nullptr);
  struct Place {
    int slot;
    int32_t x, y;
  };
  // An empty slot keeps its place: y is 72 + 24 * slot, so slot 2 is at 120 although slot 1 has no
  // button.
  for (const Place& p : {Place{0, 504, 72}, Place{2, 504, 120}, Place{3, 504, 144}}) {
    EXPECT_EQ(slots[p.slot]->x, p.x);
    EXPECT_EQ(slots[p.slot]->y, p.y);
  }
  EXPECT_EQ(slots[3]->labelX, 45);  // the quit label, centred
  // One frame apart, each with its sound.
  for (int k = 0; k < 3; ++k) {
    // Three buttons for three filled slots: the gap at slot 1 costs neither a frame nor a sound.
    Frame();
    EXPECT_EQ(world_.TakeSystemSounds(), std::vector<int>{6}) << k;
  }
  ASSERT_TRUE(FramesUntil([] { return StateIs(3); }, 20));
  Frame();
  EXPECT_LE(AdvWaitMode, 1u);  // the wait ended

  Call(17);
  ASSERT_EQ(Db()->current, slots[0]);
  EXPECT_EQ(slots[0]->highlighted, 1);
  Pad(kDown);
  // One press passes the empty slot 1.
  EXPECT_EQ(Db()->current, slots[2]);
  EXPECT_EQ(world_.TakeSystemSounds(), std::vector<int>{1});
  Pad(kDecide);
  EXPECT_EQ(world_.TakeSystemSounds(), std::vector<int>{2});
  ASSERT_NE(Db()->pageBox, nullptr);
  EXPECT_EQ(Db()->pageBox->direct, 0);
  ASSERT_TRUE(Reading());
  EXPECT_EQ(Shown(), "AB");
  ASSERT_NE(Db()->face, nullptr);
  EXPECT_EQ(Db()->face->picture, 2);
  // A probe of the page: the page text's first glyph and the face are drawn.
  world_.Draw();
  EXPECT_NE(world_.Pixel(62 + 10, 111 + 10), 0);
  EXPECT_NE(world_.Pixel(161, 72 + 6), 0);
  EXPECT_EQ(Call(19), 7);
  // No access panel: the first page is the last one read.
  Pad(kDecide);
  EXPECT_TRUE(StateIs(9));
  Frame();
  EXPECT_LE(AdvWaitMode, 1u);  // the wait ended

  Call(18);
  EXPECT_EQ(AdvWaitMode, 28u);
  int frames = 0;
  // The cap of 60 turns a screen that never closes into a failed count rather than an endless
  // loop.
  while (ActiveDatabase != nullptr && frames < 60) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 33);  // 32 frames, then the sweep
  Frame();
  EXPECT_LE(AdvWaitMode, 1u);  // the wait ended
}

TEST_F(DatabaseTest, ClosingRightAfterOpeningTakesSixteenFrames) {
  Open();
  List({3});
  Call(18);
  int frames = 0;
  while (ActiveDatabase != nullptr && frames < 60) {
    Frame();
    ++frames;
  }
  // Without a page opened the closing is half as long: 16 frames, then the sweep.
  EXPECT_EQ(frames, 17);
}

TEST_F(DatabaseTest, PagesPastTheAccessLevelAreNotRead) {
  struct Case {
    int32_t level;  // -1: no access panel
    std::vector<std::string> read;
  };
  // Entry 3 has text on pages 0 and 2 only. Level 1 reaches just the empty page 1, so "A" stays
  // alone; level 2 passes over page 1 and reads "B"; level 3 adds only the empty page 3.
  const Case cases[] = {{-1, {"A"}}, {0, {"A"}}, {1, {"A"}}, {2, {"A", "B"}}, {3, {"A", "B"}}};
  for (const Case& c : cases) {
    Choose({3}, 0);
    // Sent once an entry has been chosen, command 20 sets the access level to its argument less
    // one. Sent while the buttons are idle, it opens a slot instead.
    if (c.level >= 0) Call(20, {c.level + 1});
    std::vector<std::string> read;
    while (Reading()) {
      read.push_back(Shown().substr(0, 1));
      Click(300, 300);
    }
    EXPECT_EQ(read, c.read) << "level " << c.level;
    EXPECT_TRUE(StateIs(9));
    Call(18);
    ASSERT_TRUE(FramesUntil([] { return ActiveDatabase == nullptr; }, 40));
  }
}

TEST_F(DatabaseTest, QuitAndEntryFifteenEndTheChoiceWithoutAPage) {
  // Entry 15 has text on its first page and still shows none; 100 is the quit button. Command 19
  // reports either id afterwards.
  for (int down : {0, 1}) {
    Choose({15, 100}, down);
    EXPECT_TRUE(StateIs(9)) << down;
    EXPECT_EQ(Db()->pageBox, nullptr);
    EXPECT_EQ(Db()->pageText, nullptr);
    EXPECT_EQ(Call(19), down == 0 ? 15 : 100);
    Call(18);
    ASSERT_TRUE(FramesUntil([] { return ActiveDatabase == nullptr; }, 40));
  }
}

TEST_F(DatabaseTest, AClosedPageShowsTheClosedStamp) {
  Choose({20}, 0);
  // Silenced first, so that a hit in the loop below can only be a new start of the sound.
  world_.Silence("Database03.wav");
  ASSERT_TRUE(Reading());
  bool stamp = false;
  for (int i = 0; i < 12 && !stamp; ++i) {
    // Asked before the frame is run, so a sound begun as the page became ready is heard as well.
    stamp = world_.Playing("Database03.wav");
    Frame();
  }
  EXPECT_TRUE(stamp);
}

TEST_F(DatabaseTest, EntryTenChangesItsFaceWithEveryPageAndOpensThemDirectly) {
  Choose({10}, 0);
  // Level 3 opens all four pages.
  Call(20, {4});
  EXPECT_EQ(Db()->pageBox->page, 3);  // its box names page 3
  std::vector<int32_t> faces;
  std::vector<int32_t> direct;
  while (Reading()) {
    faces.push_back(Db()->face != nullptr ? Db()->face->picture : -1);
    Click(300, 300);
    // Only a click that leads to a further page gives state 5, hence three samples for four pages.
    if (StateIs(5)) direct.push_back(Db()->pageBox->direct);
  }
  EXPECT_EQ(faces, (std::vector<int32_t>{3, 6, 5, 7}));
  EXPECT_EQ(direct, (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(DatabaseTest, LongPagesFollowTheNewestLineAndTheThumbDrags) {
  Choose({30, 31}, 0);
  ASSERT_TRUE(Reading());
  EXPECT_EQ(Db()->scrollBar->rows, 30);
  // The page shows 24 rows and stays at its end: 30 - 24 = 6, and 48 - 24 = 24 for the longer one.
  // Each row is 15 pixels, so the text's top is at 72 - 90 = -18.
  EXPECT_EQ(Db()->scrollBar->position, 6);
  EXPECT_EQ(Db()->pageText->top, 72 - 15 * 6);
  Call(18);
  ASSERT_TRUE(FramesUntil([] { return ActiveDatabase == nullptr; }, 40));

  Choose({30, 31}, 1);
  ASSERT_TRUE(Reading());
  ScrollBar* bar = Db()->scrollBar;
  ASSERT_EQ(bar->rows, 48);
  ASSERT_EQ(bar->position, 24);
  const int32_t tx = bar->thumb.left + 2, ty = (bar->thumb.top + bar->thumb.bottom) / 2;
  Click(tx, ty);
  ASSERT_TRUE(StateIs(8));
  // Dragging 94 pixels up with the button held takes the position from 24 to 12, half of the
  // range. The text's top follows to 72 - 180 = -108.
  Click(tx, ty - 94, mousebits::PrimaryHeld);
  EXPECT_EQ(bar->position, 12);
  EXPECT_EQ(Db()->pageText->top, 72 - 15 * 12);
  // Letting the button go ends the drag and returns to reading.
  Click(tx, ty - 94, 0);
  EXPECT_TRUE(StateIs(7));
  // The pad scrolls a line at a time.
  Pad(kDown);
  EXPECT_EQ(bar->position, 13);
  Pad(kUp);
  Pad(kUp);
  EXPECT_EQ(bar->position, 11);
}

TEST_F(DatabaseTest, AuthorisationPanelIsDrawnThenGrantedOrDenied) {
  for (const int32_t command : {22, 23}) {
    Open();
    List({3});
    Call(21);
    EXPECT_EQ(AdvWaitMode, 31u);
    ASSERT_NE(Db()->sidePanel, nullptr);
    ASSERT_TRUE(FramesUntil([] { return StateIs(3); }, 80));
    EXPECT_EQ(Db()->sidePanel->state, 2);
    const char* sound = command == 22 ? "Database02.wav" : "Database03.wav";
    world_.Silence(sound);
    Call(command);
    // Each command has its own wait: 32 for granting, 33 for denying.
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(command + 10));
    bool stamped = false;
    for (int i = 0; i < 120 && !StateIs(3); ++i) {
      // Sampled on each frame and remembered, because the sound may start at any point before the
      // panel goes.
      stamped = stamped || world_.Playing(sound);
      Frame();
    }
    EXPECT_TRUE(StateIs(3));
    EXPECT_TRUE(stamped) << command;
    EXPECT_EQ(Db()->sidePanel, nullptr);
    Call(18);
    ASSERT_TRUE(FramesUntil([] { return ActiveDatabase == nullptr; }, 40));
  }
}

TEST_F(DatabaseTest, BadIdsAndSlotsAreReportedAndChangeNothing) {
  Open();
  // Empties the capture, so that what is found below was reported after this point.
  plat::debugcapture::Take();
  List({101, 7});
  EXPECT_NE(plat::debugcapture::Take().find("101"), std::string::npos);
  EXPECT_EQ(Db()->slots[0], nullptr);
  ASSERT_NE(Db()->slots[1], nullptr);
  Call(20, {5});  // slot 5 is empty
  EXPECT_NE(plat::debugcapture::Take().find("slot 5"), std::string::npos);
  EXPECT_TRUE(StateIs(3));
  EXPECT_EQ(Db()->pageBox, nullptr);
  // The choice starts on the first filled slot.
  Call(17);
  EXPECT_EQ(Db()->current, Db()->slots[1]);
  // Command 19 names the current button's entry, even with no page opened.
  EXPECT_EQ(Call(19), 7);
  // Without buttons nothing is current.
  Call(16, std::vector<int32_t>(16, -1));
  ASSERT_TRUE(FramesUntil([] { return StateIs(3); }, 20));
  EXPECT_EQ(Call(19), -1);
  // Nothing to choose: the choice ends at once.
  Call(17);
  EXPECT_TRUE(StateIs(9));
  Frame();
  EXPECT_LE(AdvWaitMode, 1u);  // the wait ended
}

TEST_F(DatabaseTest, DirectOpeningShowsTheSlotsEntryWithoutTheBox) {
  Open();
  // The first five only fill places, so that slot 5, counted from 0, holds entry 7. An id may
  // stand in several slots.
  List({3, 3, 3, 3, 3, 7});
  Call(20, {5});
  ASSERT_NE(Db()->pageBox, nullptr);
  EXPECT_EQ(Db()->pageBox->direct, 1);
  ASSERT_TRUE(Reading());
  EXPECT_EQ(Shown(), "AB");
  EXPECT_EQ(Call(19), 7);
}

// ---------------------------------------------------------------------------
// Parts
// ---------------------------------------------------------------------------

TEST_F(DatabaseTest, SideColumnPiecesFlashAgainAfter1024Frames) {
  struct Case {
    int32_t group;
    bool again;
  };
  // Groups 3 and 5 flash again; 2 and 7 lie on either side of them and must stay at rest.
  for (const Case& c : {Case{0, false}, Case{2, false}, Case{3, true}, Case{5, true}, Case{7, false}}) {
    ObjectParams p;
    p[1] = 1, p[2] = 40, p[3] = 40, p[8] = 0, p[9] = c.group;
    auto* piece = static_cast<DatabaseFrame*>(AdvAddObject(new DatabaseFrame, &p));
    ASSERT_TRUE(FramesUntil([piece] { return piece->state == 2; }, 60));
    // Frame 1023 is the last one at rest for every group; the next one separates them.
    Frames(1023);
    EXPECT_EQ(piece->state, 2) << c.group;
    Frame();
    EXPECT_EQ(piece->state == 1, c.again) << c.group;
    piece->Kill();
  }
}

TEST_F(DatabaseTest, DataStreamRunsBurstsOfTheBlankGlyphWhileTheCounterGoesOn) {
  // A fixed seed makes the bursts fall in the same places on every run.
  plat::Srand(12345);
  auto* stream = static_cast<DatabaseGlyphColumn*>(AdvAddObject(new DatabaseGlyphColumn, nullptr));
  Frame();
  stream->AddActivity(300);
  std::vector<int32_t> glyphs;
  for (int k = 0; k < 65; ++k) {
    Frame();
    ASSERT_FALSE(stream->rows.empty());
    glyphs.push_back(stream->rows.back()->glyph);
  }
  EXPECT_EQ(stream->activity, 0);  // capped at 64, one a frame
  Frame();
  EXPECT_EQ(stream->rows.back()->glyph, glyphs.back());  // nothing more without activity
  int runs = 0;
  for (size_t k = 0; k < glyphs.size(); ++k) {
    if (glyphs[k] != DatabaseGlyphColumn::kBurstGlyph) {
      // The counter also advances under a burst, so the glyph depends on the sample's index alone:
      // sample 40 must be 3, whatever bursts came before it.
      EXPECT_EQ(glyphs[k], static_cast<int32_t>(k % 37)) << k;
      continue;
    }
    size_t end = k;
    while (end < glyphs.size() && glyphs[end] == DatabaseGlyphColumn::kBurstGlyph) ++end;
    // A run that touches the end of the samples may be cut short, so its length is not checked.
    if (end < glyphs.size()) {
      EXPECT_GE(end - k, 2u);
      EXPECT_LE(end - k, 3u);
    }
    ++runs;
    // The loop's own increment then lands on the first glyph after the run.
    k = end - 1;
  }
  EXPECT_GE(runs, 3);
  // Rows climb 8 pixels a frame and go above y 212.
  for (const DatabaseGlyphRow* row : stream->rows) EXPECT_GE(row->y, DatabaseGlyphColumn::kTopY);
  // 246 / 8 gives 30 whole steps, and the starting row makes 31.
  EXPECT_LE(stream->rows.size(), static_cast<size_t>((458 - 212) / 8 + 1));
}

TEST_F(DatabaseTest, AClickEndsThePageBoxBlinkAtOnce) {
  ObjectParams p;
  p[1] = 1;
  auto* box = static_cast<DatabasePageBox*>(AdvAddObject(new DatabasePageBox, &p));
  Frames(3);
  ASSERT_EQ(box->state, 0);
  ASSERT_NE(box->traces[0], nullptr);
  world_.Silence("Database01.wav");
  Click(10, 10);
  EXPECT_EQ(box->state, 1);
  EXPECT_EQ(box->traces[0], nullptr);
  EXPECT_TRUE(world_.Playing("Database01.wav"));
  // Left alone it ends on its fourth turn: up to 256, down to 128, twice.
  auto* slow = static_cast<DatabasePageBox*>(AdvAddObject(new DatabasePageBox, &p));
  int frames = 0;
  while (slow->state == 0 && frames < 200) {
    Frame();
    ++frames;
  }
  // The blink moves by 8 a frame: 256 takes 32 frames, and each later stretch of 128 takes 16, 80
  // in all.
  EXPECT_EQ(frames, 32 + 16 + 16 + 16);
}

TEST_F(DatabaseTest, ValueThreeHasItsOwnSound) {
  auto* panel = static_cast<DatabaseValuePanel*>(AdvAddObject(new DatabaseValuePanel, nullptr));
  // 3 comes twice, so its sound must also return after other values.
  for (const int32_t v : {3, 1, 0, 3}) {
    world_.Silence("Database02.wav");
    world_.Silence("Database03.wav");
    panel->SetValue(v);
    Frames(8);
    EXPECT_EQ(world_.Playing("Database03.wav"), v == 3) << v;
    EXPECT_EQ(world_.Playing("Database02.wav"), v != 3) << v;
  }
}

// ---------------------------------------------------------------------------
// Missing data
// ---------------------------------------------------------------------------

class DatabaseWithoutDataTest : public DatabaseTest {
 protected:
  // The base constructor hands these names to the harness before SetUp runs.
  DatabaseWithoutDataTest() : DatabaseTest({"Database.ani", "DatabaseFace.ani", "Database01.wav"}) {}
};

TEST_F(DatabaseWithoutDataTest, EveryWaitEndsAsWithTheDataAndEachLossIsReportedOnce) {
  plat::debugcapture::Take();
  // Entry 7 has a face picture, so the missing face file is really asked for.
  Choose({7}, 0);
  ASSERT_TRUE(Reading());
  EXPECT_EQ(Shown(), "AB");
  // Allows page 1; without it the click below would end the choice after "AB".
  Call(20, {2});
  Click(300, 300);
  ASSERT_TRUE(Reading());
  EXPECT_EQ(Shown(), "CD");
  Call(21);
  ASSERT_TRUE(FramesUntil([] { return StateIs(3); }, 80));
  Call(22);
  ASSERT_TRUE(FramesUntil([] { return StateIs(3); }, 120));
  Call(18);
  ASSERT_TRUE(FramesUntil([] { return ActiveDatabase == nullptr; }, 40));
  // Draws once more before the report is taken, so that a repeat caused by drawing is counted too.
  world_.Draw();
  const std::string report = plat::debugcapture::Take();
  for (const char* name : {"\"Database.ani\"", "\"DatabaseFace.ani\"", "\"Database01.wav\""}) {
    const size_t first = report.find(name);
    EXPECT_NE(first, std::string::npos) << name;
    // If the name was never found, first + 1 wraps to 0 and this search finds nothing either, so
    // only the check above fails.
    EXPECT_EQ(report.find(name, first + 1), std::string::npos) << name << "\n" << report;
  }
}

}  // namespace

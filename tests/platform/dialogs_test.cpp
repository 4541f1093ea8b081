/*
 * Drives the dialog layer without a screen. Dialogs are created from a template, the headless side
 * plays the user or takes answers that were queued beforehand, and the events that reach a
 * dialog's Proc are recorded and compared. Requests with no answer waiting go to a separate list
 * of unexpected ones, which tests check to be empty or to have grown by one. The layout test works
 * on the template alone and opens no dialog.
 */
#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/window.h"

namespace dlg = plat::dlg;
namespace hl = plat::dlg::headless;

namespace {

struct Log {
  std::vector<dlg::Event> events;
  // The returned function keeps a pointer to this Log, so the Log must stay in place for as long
  // as a dialog may still send events.
  dlg::Proc Proc() {
    return [this](dlg::Handle, const dlg::Event& e) { events.push_back(e); };
  }
  // A negative id or code matches any, so Count(Note::Init) counts over the whole dialog.
  int Count(dlg::Note n, int id = -1, int code = -1) const {
    int k = 0;
    for (const auto& e : events)
      if (e.note == n && (id < 0 || e.id == id) && (code < 0 || e.code == code)) ++k;
    return k;
  }
};

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Headless mode comes first, so that no later call in the test opens a real window.
    plat::UseHeadless(true);
    hl::SetUnexpected([this](const std::string& what) { unexpected.push_back(what); });
    hl::Reset();
  }
  void TearDown() override {
    hl::Reset();
    // The callback holds this fixture, so it must be gone before the fixture is destroyed.
    hl::SetUnexpected(nullptr);
  }
  std::vector<std::string> unexpected;
  Log log;
  std::vector<std::string> order;
};

// A dialog with one or more of each kind the tests need. The Group flag starts a radio group that
// runs to the next flag: 13, 14 and 15 belong together and 16 stands alone. Button 17 starts
// disabled, and the positions are left at zero for FlowLayout to fill.
dlg::Template Sample() {
  dlg::Template t;
  t.id = 300;
  t.caption = "\x83\x65\x83\x58\x83\x67";  // "テスト"
  t.width = 150;
  t.height = 120;
  using K = dlg::Kind;
  t.controls = {
      {K::Static, 10, "Name", 0, 0, 0, 0, 0},
      {K::Edit, 11, "", 0, 0, 0, 0, 0},
      {K::Check, 12, "Loop", 0, 0, 0, 0, 0},
      {K::Radio, 13, "A", 0, 0, 0, 0, dlg::Group},
      {K::Radio, 14, "B", 0, 0, 0, 0, 0},
      {K::Radio, 15, "C", 0, 0, 0, 0, 0},
      {K::Radio, 16, "X", 0, 0, 0, 0, dlg::Group},
      {K::Button, 17, "Off", 0, 0, 0, 0, dlg::Disabled},
      {K::Combo, 18, "", 0, 0, 0, 0, 0},
      {K::ListBox, 19, "", 0, 0, 0, 0, 0},
      {K::Button, dlg::IdOk, "OK", 0, 0, 0, 0, dlg::Default},
  };
  return t;
}

TEST_F(Dialogs, UserActionsNotifyAndProgramChangesDoNot) {
  const dlg::Handle h = dlg::Create(Sample(), 0, log.Proc());
  ASSERT_NE(h, 0u);
  EXPECT_EQ(log.Count(dlg::Note::Init), 1);
  EXPECT_EQ(hl::Find(300), h);

  // The program's own changes notify nothing.
  EXPECT_TRUE(dlg::SetText(h, 11, "7"));
  dlg::SetCheck(h, 12, true);
  dlg::ListAdd(h, 19, "a");
  dlg::ListSelect(h, 19, 0);
  EXPECT_EQ(log.Count(dlg::Note::Command), 0);

  // Typing replaces the text with one change per character, two-byte
  // characters whole.
  ASSERT_TRUE(hl::Type(h, 11, "1\x82\xa0" "2"));
  EXPECT_EQ(log.Count(dlg::Note::Command, 11, dlg::Change), 4);  // cleared, then 3 characters
  EXPECT_EQ(dlg::GetText(h, 11), "1\x82\xa0" "2");

  ASSERT_TRUE(hl::Click(h, 12));
  // SetCheck above had ticked the box, so the click clears it.
  EXPECT_FALSE(dlg::IsChecked(h, 12));
  EXPECT_FALSE(hl::Click(h, 17)) << "a disabled button is not clickable";
  dlg::Enable(h, 17, true);
  EXPECT_TRUE(hl::Click(h, 17));
  // One and not two: the refused click on the disabled button sent no event.
  EXPECT_EQ(log.Count(dlg::Note::Command, 17, dlg::Clicked), 1);
}

TEST_F(Dialogs, RadioGroupsAreExclusiveWithinThemselves) {
  const dlg::Handle h = dlg::Create(Sample(), 0, log.Proc());
  // One radio is set in both groups, so that the click on 15 can show which of them it clears.
  dlg::CheckRadio(h, 16);
  dlg::CheckRadio(h, 13);
  ASSERT_TRUE(hl::Click(h, 15));
  EXPECT_FALSE(dlg::IsChecked(h, 13));
  EXPECT_TRUE(dlg::IsChecked(h, 15));
  EXPECT_TRUE(dlg::IsChecked(h, 16)) << "another group keeps its radio";
  // Setting a radio from the program clears its neighbours just as a click does.
  dlg::SetCheck(h, 14, true);
  EXPECT_FALSE(dlg::IsChecked(h, 15));
}

TEST_F(Dialogs, ListsSelectDoubleClickAndRefuseBadText) {
  const dlg::Handle h = dlg::Create(Sample(), 0, log.Proc());
  for (const char* r : {"a", "b", "c"}) dlg::ListAdd(h, 19, r);
  EXPECT_TRUE(dlg::ListSetRow(h, 19, 1, "B"));
  EXPECT_EQ(hl::Rows(h, 19), (std::vector<std::string>{"a", "B", "c"}));
  // Row 2 is not selected yet, so the double click first selects it; hence one SelChange and one
  // DoubleClick.
  ASSERT_TRUE(hl::DoubleClick(h, 19, 2));
  EXPECT_EQ(log.Count(dlg::Note::Command, 19, dlg::SelChange), 1);
  EXPECT_EQ(log.Count(dlg::Note::Command, 19, dlg::DoubleClick), 1);
  EXPECT_EQ(dlg::ListSelection(h, 19), 2);
  // Three rows are numbered 0 to 2, so 3 is past the end.
  EXPECT_FALSE(hl::Select(h, 19, 3));
  EXPECT_FALSE(hl::DoubleClick(h, 18, 0)) << "a combo has no double click";

  // Bytes that are no Shift-JIS text are refused and change nothing.
  EXPECT_EQ(dlg::ListAdd(h, 19, "\x81"), -1);
  EXPECT_FALSE(dlg::SetText(h, 10, "\xa0\x81\x20"));
  EXPECT_EQ(dlg::GetText(h, 10), "Name");
  EXPECT_EQ(dlg::ListCount(h, 19), 3);
}

TEST_F(Dialogs, ModalRunsItsDriverNestedAndReturnsItsResult) {
  dlg::Template inner = Sample();
  inner.id = 301;
  int innerResult = 0;
  // Drivers are taken in the order in which modal dialogs open. The first clicks OK in the outer
  // dialog, whose Proc opens the inner one; the second ends that with 42, and only then does the
  // outer Proc go on and end its own with 7.
  hl::OnModal([](dlg::Handle h) { hl::Click(h, dlg::IdOk); });
  hl::OnModal([](dlg::Handle h) { dlg::EndModal(h, 42); });
  const int outer = dlg::RunModal(Sample(), 0, [&](dlg::Handle h, const dlg::Event& e) {
    if (e.note == dlg::Note::Command && e.id == dlg::IdOk) {
      innerResult = dlg::RunModal(inner, h, [](dlg::Handle, const dlg::Event&) {});
      dlg::EndModal(h, 7);
    }
  });
  EXPECT_EQ(outer, 7);
  EXPECT_EQ(innerResult, 42);
  EXPECT_TRUE(hl::Open().empty());
  EXPECT_TRUE(unexpected.empty());

  // No driver: reported, and the dialog is cancelled.
  int cancels = 0;
  // Both drivers are used up by now. The cancel arrives as an ordinary IdCancel command, and the
  // Proc still has to call EndModal itself.
  dlg::RunModal(Sample(), 0, [&](dlg::Handle h, const dlg::Event& e) {
    if (e.note == dlg::Note::Command && e.id == dlg::IdCancel) {
      ++cancels;
      dlg::EndModal(h, 0);
    }
  });
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(unexpected.size(), 1u);
}

TEST_F(Dialogs, MessageBoxesAndChoosersAnswerFromTheScript) {
  hl::AnswerMessageBox(plat::win::mb::IdYes);
  EXPECT_EQ(dlg::MessageBox(0, "q", "c", plat::win::mb::YesNo), plat::win::mb::IdYes);
  ASSERT_EQ(hl::MessageBoxes().size(), 1u);
  EXPECT_EQ(hl::MessageBoxes()[0].text, "q");
  EXPECT_TRUE(unexpected.empty());
  // The one queued answer was spent on the first box, so this one is reported.
  dlg::MessageBox(0, "surprise", "c", 0);
  EXPECT_EQ(unexpected.size(), 1u);

  hl::AnswerFile("/tmp/a.wav");
  // An empty answer stands for a chooser that the user cancelled.
  hl::AnswerFile(std::nullopt);
  dlg::FileRequest r;
  r.folder = "/tmp";
  EXPECT_EQ(dlg::ChooseFile(0, r), std::optional<std::string>("/tmp/a.wav"));
  EXPECT_EQ(dlg::ChooseFile(0, r), std::nullopt);
  EXPECT_EQ(hl::FileRequests().at(1).folder, "/tmp");
  hl::AnswerFolder("/x");
  EXPECT_EQ(dlg::BrowseFolder(0, "t", "/"), std::optional<std::string>("/x"));
}

TEST_F(Dialogs, DestroyTakesOwnedDialogsFirstAndCloseIsCancel) {
  const dlg::Handle owner = dlg::Create(Sample(), 0, [&](dlg::Handle h, const dlg::Event& e) {
    if (e.note == dlg::Note::Destroy) order.push_back("owner");
    // Closing only sends IdCancel; it is this Proc that destroys the dialog. Without the line both
    // dialogs would stay open after hl::Close.
    if (e.note == dlg::Note::Command && e.id == dlg::IdCancel) dlg::Destroy(h);
  });
  dlg::Template t = Sample();
  t.id = 302;
  const dlg::Handle child = dlg::Create(t, owner, [&](dlg::Handle, const dlg::Event& e) {
    if (e.note == dlg::Note::Destroy) order.push_back("child");
  });
  ASSERT_TRUE(dlg::Exists(child));
  hl::Close(owner);
  EXPECT_EQ(order, (std::vector<std::string>{"child", "owner"}));
  EXPECT_FALSE(dlg::Exists(owner));
  EXPECT_FALSE(dlg::Exists(child));
}

TEST(DialogLayout, FlowPlacesControlsWithoutOverlap) {
  dlg::Template t = Sample();
  dlg::FlowLayout(t);
  for (size_t i = 0; i < t.controls.size(); ++i) {
    const auto& a = t.controls[i];
    EXPECT_GT(a.w, 0);
    for (size_t k = i + 1; k < t.controls.size(); ++k) {
      const auto& b = t.controls[k];
      // Two boxes are apart if one ends at or before the start of the other on either axis, so
      // touching edges are allowed.
      const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << i << " and " << k;
    }
  }
  EXPECT_EQ(t.controls[1].y, t.controls[0].y) << "an edit after its label shares its row";
}

}  // namespace

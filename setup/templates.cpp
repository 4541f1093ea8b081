/*
 * Builds the pages of the setup window as plain data, with no window code. The four functions
 * start from the same Page, so caption and size agree, and all but the main page add a list of
 * controls. A row gives kind, id, text, x, y, width, height and flags, with -1 as the id of
 * decoration.
 */
#include "setup/app.h"
#include "setup/texts.h"

namespace setup {

namespace {

using plat::dlg::Control;
using CK = plat::dlg::Kind;
using plat::dlg::Template;

constexpr int kWidth = 171, kHeight = 291;

Template Page(int id) {
  Template t;
  t.id = id;
  t.caption = text::kCaption;
  t.width = kWidth;
  t.height = kHeight;
  return t;
}

}  // namespace

Template MainTemplate() { return Page(kMainTemplate); }

Template LauncherTemplate() {
  Template t = Page(kLauncherTemplate);
  // Buttons are 20 high and start 26 apart, so the last ends at 276, inside the page height of
  // 291.
  t.controls = {
      {CK::Picture, -1, "", 0, 0, 171, 196, 0},
      {CK::Button, kStartButton, text::kStart, 36, 204, 100, 20, plat::dlg::Disabled},
      {CK::Button, kInstallButton, text::kInstall, 36, 230, 100, 20, plat::dlg::Default},
      {CK::Button, kQuitButton, text::kQuit, 36, 256, 100, 20, 0},
  };
  return t;
}

Template InstallTemplate() {
  Template t = Page(kInstallTemplate);
  // Positions are relative to the page, not to the group boxes: the first box covers y 60 to 130
  // and the second 136 to 220, so moving a box means moving its rows too.
  t.controls = {
      {CK::Picture, -1, "", 0, 0, 171, 56, 0},
      {CK::GroupBox, -1, text::kDestGroup, 5, 60, 161, 70, 0},
      {CK::Static, kNoteText, "", 10, 72, 151, 24, 0},
      {CK::Edit, kFolderEdit, "", 10, 100, 112, 14, 0},
      {CK::Button, kBrowseButton, text::kBrowse, 126, 100, 36, 14, 0},
      {CK::GroupBox, -1, text::kKindGroup, 5, 136, 161, 84, 0},
      {CK::Radio, kFullRadio, text::kFull, 10, 148, 151, 14, plat::dlg::Group},
      {CK::Radio, kMinimalRadio, text::kMinimal, 10, 166, 151, 14, 0},
      {CK::Static, -1, text::kMark, 10, 184, 10, 12, 0},
      {CK::Static, -1, text::kCdNote, 20, 184, 141, 30, 0},
      {CK::Button, kBeginButton, text::kBegin, 20, 250, 60, 20, plat::dlg::Default},
      {CK::Button, kBackButton, text::kBack, 91, 250, 60, 20, 0},
  };
  return t;
}

Template CopyTemplate() {
  Template t = Page(kCopyTemplate);
  // Each text sits just above its bar.
  t.controls = {
      {CK::Picture, -1, "", 0, 0, 171, 148, 0},
      {CK::Static, kFileText, "", 5, 154, 161, 24, 0},
      {CK::Progress, kFileBar, "", 5, 182, 161, 12, 0},
      {CK::Static, kCountText, "", 5, 200, 161, 14, 0},
      {CK::Progress, kTotalBar, "", 5, 218, 161, 12, 0},
      {CK::Button, kAbortButton, text::kAbort, 55, 250, 60, 20, 0},
  };
  return t;
}

}  // namespace setup

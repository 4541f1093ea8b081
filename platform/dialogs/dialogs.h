// Dialogs: templates of controls, modeless and modal dialogs, message boxes,
// file choosers and the folder browser.
//
// One model holds every open dialog and its controls; the calls below change
// the model and the backend shows it. The real backend lays each dialog out
// in a GTK 3 window beside the game window (started by the first dialog,
// pumped with Pump()); the headless backend keeps only the model, which a
// test drives through dlg::headless.
//
// Texts cross as Shift-JIS (CP932); host paths as UTF-8. A text that cannot
// be converted is refused (false), never altered.
//
// Notifications reach a dialog's procedure only for what the user does (or
// the headless driver does for the user); setting a text, a check, a
// selection or a row from the program notifies nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::dlg {

enum class Kind : uint8_t {
  Static,    // text
  Picture,   // an RGB picture (SetPicture)
  Edit,      // one line of text (Multiline: several)
  Button,    // push button; the default button answers Enter
  Check,     // check box, ticked by a click
  Radio,     // radio button; a group runs from a control with Group to the next
  ListBox,   // rows of text, one selected
  Combo,     // drop-down list of rows, one selected
  Progress,  // progress bar
  GroupBox,  // a frame with a title around other controls
};

// Control style flags.
constexpr uint32_t Disabled = 1u << 0;
constexpr uint32_t Group = 1u << 1;      // starts a radio group
constexpr uint32_t Default = 1u << 2;    // the default push button
constexpr uint32_t Multiline = 1u << 3;  // edit of several lines
constexpr uint32_t ReadOnly = 1u << 4;   // edit that shows only
constexpr uint32_t Hidden = 1u << 5;

// Standard command ids: the close box and Escape send Cancel.
constexpr int IdOk = 1;
constexpr int IdCancel = 2;

struct Control {
  Kind kind = Kind::Static;
  int id = -1;               // -1 for controls that are never addressed
  std::string text;          // Shift-JIS
  int x = 0, y = 0, w = 0, h = 0;  // dialog units; w == 0 lets FlowLayout place it
  uint32_t style = 0;
};

struct Template {
  int id = 0;
  std::string caption;  // Shift-JIS
  int width = 0, height = 0;  // dialog units
  std::string font;     // face name, Shift-JIS; empty for the default
  int pointSize = 9;
  std::vector<Control> controls;
};

// Places every control whose width is 0 in columns from the top left: one
// per row, except that an edit or combo that follows a static text shares
// its row; a new column begins when the height is used up. A list box takes
// the rest of its column.
void FlowLayout(Template& t);

// Dialog-unit scale of the real backend, in pixels per 4 horizontal and 8
// vertical units (the classic base units of a 9-point face).
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 12;

using Handle = uint32_t;  // 0 = none

enum class Note : uint8_t { Init, Command, Destroy };
// Command codes.
constexpr int Clicked = 0;      // button, check box, radio
constexpr int SelChange = 1;    // list box or combo: the user chose a row
constexpr int DoubleClick = 2;  // list box row double-clicked
constexpr int Change = 0x300;   // edit: the text changed (once per keystroke)

struct Event {
  Note note = Note::Init;
  int id = 0;    // control id of a Command
  int code = 0;  // command code
};
using Proc = std::function<void(Handle, const Event&)>;

// Creates a modeless dialog owned by `owner` (0: beside the game window):
// the procedure gets Init, then the dialog is shown. 0 on failure
// (LastError() says why; without a display the real backend cannot start).
Handle Create(const Template& t, Handle owner, Proc proc);
// Runs a modal dialog in its own loop (nothing else of the program runs but
// the dialogs' own events) until EndModal; returns EndModal's result, -1 when
// the dialog could not be made.
int RunModal(const Template& t, Handle owner, Proc proc);
void EndModal(Handle h, int result);
// Sends Destroy, then removes the dialog. Unknown handles are ignored.
void Destroy(Handle h);
bool Exists(Handle h);
int TemplateOf(Handle h);  // 0 for an unknown handle

void Show(Handle h, bool shown);
// Screen position of the window's top left, in pixels (a request: the
// desktop may place it elsewhere).
void Move(Handle h, int x, int y);
bool Position(Handle h, int* x, int* y);

void Enable(Handle h, int id, bool on);
bool IsEnabled(Handle h, int id);
bool SetText(Handle h, int id, std::string_view sjis);
std::string GetText(Handle h, int id);
bool SetCaption(Handle h, std::string_view sjis);
void SetCheck(Handle h, int id, bool on);
bool IsChecked(Handle h, int id);
// Ticks `id` and unticks the other radios of its group.
void CheckRadio(Handle h, int id);

// Rows of a list box or combo.
void ListReset(Handle h, int id);
int ListAdd(Handle h, int id, std::string_view sjis);  // index, -1 refused
bool ListSetRow(Handle h, int id, int row, std::string_view sjis);
bool ListInsert(Handle h, int id, int row, std::string_view sjis);
bool ListDelete(Handle h, int id, int row);
int ListCount(Handle h, int id);
std::string ListRow(Handle h, int id, int row);
int ListSelection(Handle h, int id);  // -1 none
void ListSelect(Handle h, int id, int row);  // -1 clears
int ListTop(Handle h, int id);
void ListSetTop(Handle h, int id, int row);

void SetProgressRange(Handle h, int id, int min, int max);
void SetProgress(Handle h, int id, int pos);
// An RGB picture, 3 bytes a pixel, rows packed.
void SetPicture(Handle h, int id, int width, int height, const std::vector<uint8_t>& rgb);

// Message box over `owner` (0: none). Flags and answers are those of
// plat::win::mb. Returns the answer; the headless backend answers from its
// script.
int MessageBox(Handle owner, std::string_view textSjis, std::string_view captionSjis, uint32_t flags);

struct FileFilter {
  std::string label;    // Shift-JIS
  std::string pattern;  // "*.wav", several separated by ';'
};
struct FileRequest {
  bool save = false;          // save chooser (asks before overwriting) or open (must exist)
  std::string folder;         // host path to start in (UTF-8)
  std::string name;           // initial file name (UTF-8)
  std::vector<FileFilter> filters;
};
// The chosen host path, or nothing when cancelled.
std::optional<std::string> ChooseFile(Handle owner, const FileRequest& request);
std::optional<std::string> BrowseFolder(Handle owner, std::string_view titleSjis, const std::string& folder);

// Handles pending window events without waiting (once a frame), or waits up
// to waitMs for one (a program whose only windows are dialogs).
void Pump(uint32_t waitMs = 0);
// True while any dialog is shown (the game does not pause for them).
bool AnyShown();

const char* LastError();

// The real backend writes the captions and control rectangles of the shown
// windows (screen pixels) to the file named by VELTRANE_DIALOG_LAYOUT
// whenever they change: lines "window TEMPLATE X Y W H CAPTION" and
// "control TEMPLATE ID X Y W H ROW_TOP ROW_HEIGHT"; while a message box is
// shown, "message X Y W H CAPTION", "text TEXT" (its lines joined) and
// "answer RESULT X Y W H" for each of its buttons (RESULT as MessageBox
// returns it).

namespace headless {
// Forgets every dialog and script.
void Reset();
std::vector<Handle> Open();  // in creation order
Handle Find(int templateId);  // the last opened of that template, 0 none

// What the user does. False (and nothing sent) for a missing or disabled
// control or one of another kind.
bool Type(Handle h, int id, std::string_view sjis);  // replaces the text, a Change per character
bool Click(Handle h, int id);
bool Select(Handle h, int id, int row);
bool DoubleClick(Handle h, int id, int row);
void Close(Handle h);  // the close box: Cancel

std::vector<std::string> Rows(Handle h, int id);
int ProgressPos(Handle h, int id);

// Scripted answers, used in order.
void OnModal(std::function<void(Handle)> driver);  // drives the next modal dialog
void AnswerMessageBox(int answer);
void AnswerFile(std::optional<std::string> path);
void AnswerFolder(std::optional<std::string> path);

struct MessageBoxRecord {
  std::string text, caption;  // Shift-JIS
  uint32_t flags = 0;
  int answer = 0;
};
const std::vector<MessageBoxRecord>& MessageBoxes();
const std::vector<FileRequest>& FileRequests();

// Called with a description when a message box, chooser or modal dialog has
// no scripted answer (it is then cancelled) or a modal dialog's driver left
// it open. The default prints the description and aborts.
void SetUnexpected(std::function<void(const std::string&)> handler);
}  // namespace headless

}  // namespace plat::dlg

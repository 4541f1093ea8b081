// The dialog model shared by both backends, and the backend interface.
#pragma once
#include <map>
#include <memory>

#include "platform/dialogs/dialogs.h"

namespace plat::dlg {

struct ControlState {
  Control c;
  bool enabled = true;
  bool shown = true;
  bool checked = false;
  std::vector<std::string> rows;  // list box, combo
  int selection = -1;
  int top = 0;
  int min = 0, max = 100, pos = 0;  // progress
  int picWidth = 0, picHeight = 0;
  std::vector<uint8_t> picture;
};

struct DialogState {
  Handle handle = 0;
  Template t;
  Handle owner = 0;
  std::shared_ptr<Proc> proc;
  bool shown = false;
  bool placed = false;  // Move was called
  int x = 0, y = 0;
  bool modal = false, ended = false, destroying = false;
  int result = 0;
  std::vector<ControlState> controls;
  void* view = nullptr;  // the backend's window

  ControlState* Find(int id);
};

// What changed of a control, for the backend to show.
enum class Part : uint8_t { Text, Enabled, Shown, Checked, Rows, Selection, Top, Progress, Picture };

class Backend {
 public:
  virtual ~Backend() = default;
  // Called before the first window; false when windows cannot be shown.
  virtual bool Start() = 0;
  virtual void Make(DialogState& d) = 0;
  virtual void Unmake(DialogState& d) = 0;
  virtual void ShowWindow(DialogState& d) = 0;
  virtual void Placed(DialogState& d) = 0;
  virtual void Caption(DialogState& d) = 0;
  virtual void Update(DialogState& d, ControlState& c, Part what, int row) = 0;
  // Runs until d.ended (or the dialog is gone).
  virtual void ModalLoop(Handle h) = 0;
  virtual int MessageBox(DialogState* owner, std::string_view text, std::string_view caption, uint32_t flags) = 0;
  virtual std::optional<std::string> ChooseFile(DialogState* owner, const FileRequest& r) = 0;
  virtual std::optional<std::string> BrowseFolder(DialogState* owner, std::string_view title,
                                                  const std::string& folder) = 0;
  virtual void Pump(uint32_t waitMs) = 0;
};

std::unique_ptr<Backend> MakeGtkBackend();
std::unique_ptr<Backend> MakeHeadlessBackend();

// Model access for the backends.
DialogState* Lookup(Handle h);
std::map<Handle, std::unique_ptr<DialogState>>& Dialogs();
void SetError(const char* why);
// Delivers a notification (the dialog may be gone afterwards).
void Notify(Handle h, const Event& e);
// What the user did, applied to the model and notified: the backends call
// these from their events.
void UserText(Handle h, int id, std::string sjis);  // the whole new text
void UserClick(Handle h, int id);
void UserSelect(Handle h, int id, int row, bool doubleClick);
void UserCancel(Handle h);

}  // namespace plat::dlg

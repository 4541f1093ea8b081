/*
 * Keeps the state of all dialogs in one map from handle to DialogState and passes changes on to a
 * backend that shows them. Program calls look up the handle, change the model and then tell the
 * backend through Changed or a direct call; the User functions do the same for user input and then
 * notify the dialog's procedure. Ready picks and starts the backend on first need, so creating a
 * dialog or asking for a message box or chooser goes through it. Since a procedure may destroy its
 * own dialog, a DialogState pointer must not be used after Notify without a new Lookup.
 */
#include "platform/dialogs/model.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/text.h"

namespace plat::dlg {

namespace {

struct Model {
  std::map<Handle, std::unique_ptr<DialogState>> dialogs;
  // Starts at 1 because handle 0 means no dialog.
  Handle next = 1;
  std::unique_ptr<Backend> backend;
  bool headless = false;
  // Two flags, so that a failed Start is remembered and not tried again on the next call.
  bool started = false, startFailed = false;
  std::string error;
};

Model& M() {
  static Model m;
  return m;
}

// Returns the started backend, or null when it could not start. If the headless setting has
// changed since the last call, the old backend is dropped and both flags are cleared, which gives
// the new one its own attempt at Start.
Backend* Ready() {
  Model& m = M();
  const bool headless = IsHeadless();
  if (m.backend && m.headless != headless) {
    m.backend.reset();
    m.started = m.startFailed = false;
  }
  if (!m.backend) {
    m.headless = headless;
    m.backend = headless ? MakeHeadlessBackend() : MakeGtkBackend();
  }
  if (!m.started && !m.startFailed) {
    if (m.backend->Start()) {
      m.started = true;
    } else {
      m.startFailed = true;
    }
  }
  return m.started ? m.backend.get() : nullptr;
}

bool Convertible(std::string_view sjis) { return Cp932ToUtf8Exact(sjis).has_value(); }

bool IsList(const ControlState* c) { return c && (c->c.kind == Kind::ListBox || c->c.kind == Kind::Combo); }

// Radio group bounds around control index i.
void RadioGroup(const DialogState& d, size_t i, size_t* first, size_t* last) {
  // The group reaches back to a radio with the Group style or to the first of the run, and forward
  // until the next Group style or another kind. With four radios where 0 and 2 carry Group, index
  // 1 gives 0 to 1 and index 3 gives 2 to 3.
  size_t a = i;
  while (a > 0 && !(d.controls[a].c.style & Group) && d.controls[a - 1].c.kind == Kind::Radio) --a;
  size_t b = i;
  while (b + 1 < d.controls.size() && d.controls[b + 1].c.kind == Kind::Radio && !(d.controls[b + 1].c.style & Group))
    ++b;
  *first = a;
  *last = b;
}

// A dialog without a view has nothing to refresh, so the change stays in the model alone; the
// headless backend sets no view and is called regardless. A row of -1 means that no single row is
// named.
void Changed(DialogState& d, ControlState& c, Part what, int row = -1) {
  if (d.view || M().headless) {
    if (Backend* b = M().backend.get()) b->Update(d, c, what, row);
  }
}

// Texts are checked before anything is stored, so a refusal leaves no dialog behind. The state
// enters the map before the backend and the procedure hear of it, because both may look the handle
// up.
Handle Make(const Template& t, Handle owner, Proc proc, bool modal) {
  Backend* b = Ready();
  if (!b) return 0;
  for (const Control& c : t.controls) {
    if (!Convertible(c.text)) {
      SetError("a control text is not Shift-JIS");
      return 0;
    }
  }
  if (!Convertible(t.caption)) {
    SetError("the caption is not Shift-JIS");
    return 0;
  }
  Model& m = M();
  auto d = std::make_unique<DialogState>();
  d->handle = m.next++;
  // When the counter comes round to 0 that value is skipped.
  if (m.next == 0) m.next = 1;
  d->t = t;
  // Runs on the dialog's own copy, so the caller's template is unchanged. It must come before the
  // controls are copied into ControlState, or they would miss their positions.
  FlowLayout(d->t);
  // An owner that does not exist is stored as 0, leaving the dialog unowned.
  d->owner = Lookup(owner) ? owner : 0;
  d->proc = std::make_shared<Proc>(std::move(proc));
  d->modal = modal;
  for (const Control& c : d->t.controls) {
    ControlState s;
    s.c = c;
    s.enabled = !(c.style & Disabled);
    s.shown = !(c.style & Hidden);
    d->controls.push_back(std::move(s));
  }
  DialogState& ref = *d;
  const Handle h = d->handle;
  m.dialogs[h] = std::move(d);
  b->Make(ref);
  Notify(h, Event{Note::Init, 0, 0});
  // The procedure may destroy the dialog during Init; then nothing is shown, yet the handle is
  // still returned.
  if (DialogState* again = Lookup(h)) {
    again->shown = true;
    b->ShowWindow(*again);
  }
  return h;
}

}  // namespace

// With duplicate ids the first control wins. The pointer goes into the controls vector, which is
// filled in Make and not resized afterwards in this code.
ControlState* DialogState::Find(int id) {
  for (ControlState& c : controls)
    if (c.c.id == id) return &c;
  return nullptr;
}

// The state is held by unique_ptr, so the pointer survives other dialogs being added or removed,
// but not Destroy of this one.
DialogState* Lookup(Handle h) {
  if (h == 0) return nullptr;
  auto it = M().dialogs.find(h);
  return it == M().dialogs.end() ? nullptr : it->second.get();
}

std::map<Handle, std::unique_ptr<DialogState>>& Dialogs() { return M().dialogs; }

void SetError(const char* why) { M().error = why; }
// The pointer is into the stored string, so the next SetError may invalidate it.
const char* LastError() { return M().error.c_str(); }

void Notify(Handle h, const Event& e) {
  DialogState* d = Lookup(h);
  if (!d || !d->proc || !*d->proc) return;
  std::shared_ptr<Proc> keep = d->proc;  // the dialog may be destroyed by its own procedure
  (*keep)(h, e);
}

// Places controls whose width is 0 in columns, top to bottom, and leaves the others where they
// are. Rows are 14 apart, so at height 200 a column takes 13 rows, at y 4 to 172; the next would
// end at 198, past 196, and starts a new column at x 108.
void FlowLayout(Template& t) {
  const int margin = 4, gap = 2, rowH = 12, colW = 100;
  const int height = t.height > 0 ? t.height : 200;
  int x = margin, y = margin;
  for (size_t i = 0; i < t.controls.size(); ++i) {
    Control& c = t.controls[i];
    if (c.w != 0) continue;
    // A label directly before an unplaced edit or combo shares its row, each taking half the
    // column.
    Control* field = nullptr;
    if (c.kind == Kind::Static && i + 1 < t.controls.size()) {
      Control& n = t.controls[i + 1];
      if ((n.kind == Kind::Edit || n.kind == Kind::Combo) && n.w == 0) field = &n;
    }
    // A list box fills the rest of the column but is at least 96 high. At height 200 and y 32 it
    // gets 164; at y 130 only 66 remain, so it moves to a new column and gets 192.
    int h = c.kind == Kind::ListBox ? std::max(rowH * 8, height - margin - y) : rowH;
    // The test y > margin keeps an item taller than the column from opening one new column after
    // another.
    if (y + h > height - margin && y > margin) {
      x += colW + margin;
      y = margin;
      if (c.kind == Kind::ListBox) h = std::max(rowH * 8, height - 2 * margin);
    }
    c.x = x;
    c.y = y;
    c.w = field ? colW / 2 : colW;
    c.h = h;
    if (field) {
      field->x = x + colW / 2;
      field->y = y;
      field->w = colW / 2;
      field->h = rowH;
      // The field was placed together with its label, so it is stepped over.
      ++i;
    }
    y += h + gap;
  }
  // The dialog grows to hold its controls plus a margin and never shrinks. A template of size 0 by
  // 0 with three plain rows ends as 108 by 48; the 200 used above only decides the column breaks.
  int right = 0, bottom = 0;
  for (const Control& c : t.controls) {
    right = std::max(right, c.x + c.w + margin);
    bottom = std::max(bottom, c.y + c.h + margin);
  }
  t.width = std::max(t.width, right);
  t.height = std::max(t.height, bottom);
}

Handle Create(const Template& t, Handle owner, Proc proc) { return Make(t, owner, std::move(proc), false); }

// Returns -1 when the dialog could not be made, 0 when it was destroyed during the loop, otherwise
// the result given to EndModal.
int RunModal(const Template& t, Handle owner, Proc proc) {
  const Handle h = Make(t, owner, std::move(proc), true);
  if (!h) return -1;
  M().backend->ModalLoop(h);
  DialogState* d = Lookup(h);
  if (!d) return 0;
  // Read before Destroy, which frees the state.
  const int result = d->result;
  Destroy(h);
  return result;
}

// Only marks the dialog as ended; RunModal destroys it once the loop returns, so the procedure
// that calls this can go on using the handle. A later call replaces the result.
void EndModal(Handle h, int result) {
  if (DialogState* d = Lookup(h)) {
    d->ended = true;
    d->result = result;
  }
}

void Destroy(Handle h) {
  DialogState* d = Lookup(h);
  // The flag stops the recursion when a procedure calls Destroy again while handling its Destroy
  // notification.
  if (!d || d->destroying) return;
  d->destroying = true;
  d->ended = true;
  // Owned dialogs go first, as their owner's children would.
  std::vector<Handle> owned;
  // Collected before the recursion, which erases from this same map.
  for (auto& [k, v] : M().dialogs)
    if (v->owner == h) owned.push_back(k);
  for (Handle o : owned) Destroy(o);
  // Sent while the dialog is still in the map, so the procedure can read its controls one last
  // time.
  Notify(h, Event{Note::Destroy, 0, 0});
  d = Lookup(h);
  if (!d) return;
  if (M().backend) M().backend->Unmake(*d);
  M().dialogs.erase(h);
}

bool Exists(Handle h) { return Lookup(h) != nullptr; }

int TemplateOf(Handle h) {
  DialogState* d = Lookup(h);
  return d ? d->t.id : 0;
}

void Show(Handle h, bool shown) {
  DialogState* d = Lookup(h);
  if (!d || d->shown == shown) return;
  d->shown = shown;
  // The pointer is set here: a dialog gets into the map only after Ready has returned a backend.
  M().backend->ShowWindow(*d);
}

void Move(Handle h, int x, int y) {
  DialogState* d = Lookup(h);
  if (!d) return;
  d->x = x;
  d->y = y;
  d->placed = true;
  M().backend->Placed(*d);
}

bool Position(Handle h, int* x, int* y) {
  DialogState* d = Lookup(h);
  // On failure x and y are left unwritten.
  if (!d) return false;
  *x = d->x;
  *y = d->y;
  return true;
}

void Enable(Handle h, int id, bool on) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!c || c->enabled == on) return;
  c->enabled = on;
  Changed(*d, *c, Part::Enabled);
}

bool IsEnabled(Handle h, int id) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  return c && c->enabled;
}

// Sends no notification itself, unlike UserText, so a procedure can correct a field while handling
// a change to it. Setting the same text succeeds without an update.
bool SetText(Handle h, int id, std::string_view sjis) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!c) return false;
  if (!Convertible(sjis)) {
    SetError("the text is not Shift-JIS");
    return false;
  }
  if (c->c.text == sjis) return true;
  c->c.text = std::string(sjis);
  Changed(*d, *c, Part::Text);
  return true;
}

std::string GetText(Handle h, int id) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  return c ? c->c.text : std::string();
}

bool SetCaption(Handle h, std::string_view sjis) {
  DialogState* d = Lookup(h);
  if (!d || !Convertible(sjis)) return false;
  d->t.caption = std::string(sjis);
  M().backend->Caption(*d);
  return true;
}

void SetCheck(Handle h, int id, bool on) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!c) return;
  // Switching a radio on has to clear the rest of its group. Switching it off touches this one
  // alone and may leave the group with none checked.
  if (on && c->c.kind == Kind::Radio) {
    CheckRadio(h, id);
    return;
  }
  if (c->checked == on) return;
  c->checked = on;
  Changed(*d, *c, Part::Checked);
}

bool IsChecked(Handle h, int id) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  return c && c->checked;
}

void CheckRadio(Handle h, int id) {
  DialogState* d = Lookup(h);
  if (!d) return;
  for (size_t i = 0; i < d->controls.size(); ++i) {
    if (d->controls[i].c.id != id) continue;
    size_t first = i, last = i;
    if (d->controls[i].c.kind == Kind::Radio) RadioGroup(*d, i, &first, &last);
    // For a control that is not a radio the range is just itself, so it is simply checked.
    // Controls already in the right state are skipped and cause no update.
    for (size_t k = first; k <= last; ++k) {
      const bool on = k == i;
      if (d->controls[k].checked == on) continue;
      d->controls[k].checked = on;
      Changed(*d, d->controls[k], Part::Checked);
    }
    return;
  }
}

void ListReset(Handle h, int id) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!IsList(c)) return;
  c->rows.clear();
  c->selection = -1;
  c->top = 0;
  Changed(*d, *c, Part::Rows);
}

// Returns the index of the new row, or -1 on failure, and names that row to the backend.
int ListAdd(Handle h, int id, std::string_view sjis) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!IsList(c) || !Convertible(sjis)) return -1;
  c->rows.emplace_back(sjis);
  Changed(*d, *c, Part::Rows, static_cast<int>(c->rows.size()) - 1);
  return static_cast<int>(c->rows.size()) - 1;
}

bool ListSetRow(Handle h, int id, int row, std::string_view sjis) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!IsList(c) || row < 0 || !Convertible(sjis)) return false;
  // A row equal to the count appends, so a list can be filled by index from 0. With three rows,
  // row 3 appends and row 4 is refused.
  if (row == static_cast<int>(c->rows.size())) return ListAdd(h, id, sjis) >= 0;
  if (row > static_cast<int>(c->rows.size())) return false;
  if (c->rows[static_cast<size_t>(row)] == sjis) return true;
  c->rows[static_cast<size_t>(row)] = std::string(sjis);
  Changed(*d, *c, Part::Rows, row);
  return true;
}

bool ListInsert(Handle h, int id, int row, std::string_view sjis) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!IsList(c) || row < 0 || row > static_cast<int>(c->rows.size()) || !Convertible(sjis)) return false;
  c->rows.insert(c->rows.begin() + row, std::string(sjis));
  // The selection stays with its item: with row 2 selected, an insert at 2 moves it to 3 and an
  // insert at 3 leaves it.
  if (c->selection >= row) ++c->selection;
  Changed(*d, *c, Part::Rows);
  return true;
}

bool ListDelete(Handle h, int id, int row) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!IsList(c) || row < 0 || row >= static_cast<int>(c->rows.size())) return false;
  c->rows.erase(c->rows.begin() + row);
  // Deleting the selected row clears the selection; deleting one above it moves it up, so with 4
  // selected, deleting row 1 gives 3.
  if (c->selection == row) c->selection = -1;
  else if (c->selection > row) --c->selection;
  Changed(*d, *c, Part::Rows);
  return true;
}

int ListCount(Handle h, int id) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  return IsList(c) ? static_cast<int>(c->rows.size()) : 0;
}

std::string ListRow(Handle h, int id, int row) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!IsList(c) || row < 0 || row >= static_cast<int>(c->rows.size())) return {};
  return c->rows[static_cast<size_t>(row)];
}

int ListSelection(Handle h, int id) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  return IsList(c) ? c->selection : -1;
}

void ListSelect(Handle h, int id, int row) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!IsList(c)) return;
  // A row out of range clears the selection instead of being refused.
  if (row < 0 || row >= static_cast<int>(c->rows.size())) row = -1;
  if (c->selection == row) return;
  c->selection = row;
  Changed(*d, *c, Part::Selection);
}

int ListTop(Handle h, int id) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  return IsList(c) ? c->top : 0;
}

void ListSetTop(Handle h, int id, int row) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!IsList(c)) return;
  // The inner max keeps the upper bound at 0 for an empty list, where count - 1 would be -1 and
  // std::clamp would have its bounds reversed.
  row = std::clamp(row, 0, std::max(0, static_cast<int>(c->rows.size()) - 1));
  if (c->top == row) return;
  c->top = row;
  Changed(*d, *c, Part::Top);
}

void SetProgressRange(Handle h, int id, int min, int max) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  // An empty or reversed range is ignored, which keeps min below max for the clamp here and in
  // SetProgress. A position of 80 becomes 50 when the range turns into 0 to 50.
  if (!c || c->c.kind != Kind::Progress || max <= min) return;
  c->min = min;
  c->max = max;
  c->pos = std::clamp(c->pos, min, max);
  Changed(*d, *c, Part::Progress);
}

void SetProgress(Handle h, int id, int pos) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!c || c->c.kind != Kind::Progress) return;
  c->pos = std::clamp(pos, c->min, c->max);
  Changed(*d, *c, Part::Progress);
}

void SetPicture(Handle h, int id, int width, int height, const std::vector<uint8_t>& rgb) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  // The data must be exactly three bytes per pixel, 24 for a 4 by 2 picture. The product is taken
  // in size_t so that it does not overflow int.
  if (!c || c->c.kind != Kind::Picture || width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
    return;
  c->picWidth = width;
  c->picHeight = height;
  c->picture = rgb;
  Changed(*d, *c, Part::Picture);
}

// Returns 0 when no backend could start or a text does not convert. An unknown owner reaches the
// backend as null.
int MessageBox(Handle owner, std::string_view textSjis, std::string_view captionSjis, uint32_t flags) {
  Backend* b = Ready();
  if (!b) return 0;
  if (!Convertible(textSjis) || !Convertible(captionSjis)) {
    SetError("the text is not Shift-JIS");
    return 0;
  }
  return b->MessageBox(Lookup(owner), textSjis, captionSjis, flags);
}

std::optional<std::string> ChooseFile(Handle owner, const FileRequest& request) {
  Backend* b = Ready();
  if (!b) return std::nullopt;
  for (const FileFilter& f : request.filters)
    if (!Convertible(f.label)) return std::nullopt;
  return b->ChooseFile(Lookup(owner), request);
}

std::optional<std::string> BrowseFolder(Handle owner, std::string_view titleSjis, const std::string& folder) {
  Backend* b = Ready();
  if (!b || !Convertible(titleSjis)) return std::nullopt;
  return b->BrowseFolder(Lookup(owner), titleSjis, folder);
}

void Pump(uint32_t waitMs) {
  Model& m = M();
  // Does not go through Ready, so pumping never starts a backend.
  if (m.started && m.backend) m.backend->Pump(waitMs);
}

bool AnyShown() {
  for (auto& [h, d] : M().dialogs)
    if (d->shown) return true;
  return false;
}

// --- user actions ----------------------------------------------------------

void UserText(Handle h, int id, std::string sjis) {
  // The new text is stored and reported to the procedure but, unlike in SetText, not passed to
  // Changed.
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!c || c->c.kind != Kind::Edit) return;
  c->c.text = std::move(sjis);
  Notify(h, Event{Note::Command, id, Change});
}

void UserClick(Handle h, int id) {
  DialogState* d = Lookup(h);
  if (!d) return;
  for (size_t i = 0; i < d->controls.size(); ++i) {
    ControlState& c = d->controls[i];
    if (c.c.id != id) continue;
    if (c.c.kind == Kind::Check) {
      // The state is switched before the notification, so the procedure already reads the new
      // value.
      c.checked = !c.checked;
      Changed(*d, c, Part::Checked);
    } else if (c.c.kind == Kind::Radio) {
      CheckRadio(h, id);
    }
    Notify(h, Event{Note::Command, id, Clicked});
    return;
  }
}

void UserSelect(Handle h, int id, int row, bool doubleClick) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!IsList(c) || row < 0 || row >= static_cast<int>(c->rows.size())) return;
  if (c->selection != row) {
    c->selection = row;
    Changed(*d, *c, Part::Selection);
  }
  // Sent even when the row was already selected.
  Notify(h, Event{Note::Command, id, SelChange});
  // The first notification may have destroyed the dialog; Notify looks the handle up again and
  // then does nothing.
  if (doubleClick) Notify(h, Event{Note::Command, id, DoubleClick});
}

// Arrives as a click on IdCancel, whether or not such a control exists. Closing the dialog is left
// to the procedure.
void UserCancel(Handle h) { Notify(h, Event{Note::Command, IdCancel, Clicked}); }

}  // namespace plat::dlg

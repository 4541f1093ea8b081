// The headless backend: the model alone, driven by the test.
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/dialogs/model.h"
#include "platform/text.h"

namespace plat::dlg {

namespace {

// Answers are queued ahead of time and taken from the front, one per request, while the record
// vectors keep what was asked. order lists the handles of the open dialogs, oldest first, as Make
// and Unmake maintain it.
struct Script {
  std::deque<std::function<void(Handle)>> modal;
  std::deque<int> boxes;
  std::deque<std::optional<std::string>> files, folders;
  std::vector<headless::MessageBoxRecord> boxRecords;
  std::vector<FileRequest> fileRecords;
  std::vector<Handle> order;
  std::function<void(const std::string&)> unexpected;
};

Script& S() {
  static Script s;
  return s;
}

// With a handler set this returns, so callers still need a fallback answer; without one the
// process aborts.
void Unexpected(const std::string& what) {
  if (S().unexpected) {
    S().unexpected(what);
    return;
  }
  std::fprintf(stderr, "dialogs: unexpected %s\n", what.c_str());
  std::abort();
}

class Headless final : public Backend {
 public:
  bool Start() override { return true; }
  void Make(DialogState& d) override { S().order.push_back(d.handle); }
  void Unmake(DialogState& d) override { std::erase(S().order, d.handle); }
  void ShowWindow(DialogState&) override {}
  void Placed(DialogState&) override {}
  void Caption(DialogState&) override {}
  void Update(DialogState&, ControlState&, Part, int) override {}
  void ModalLoop(Handle h) override {
    Script& s = S();
    if (s.modal.empty()) {
      Unexpected("modal dialog " + std::to_string(TemplateOf(h)));
      if (Lookup(h)) UserCancel(h);
      return;
    }
    // The driver leaves the queue before it runs, so a second modal dialog opened inside it gets
    // the next driver and not the same one.
    auto driver = std::move(s.modal.front());
    s.modal.pop_front();
    driver(h);
    // Looked up afresh, since the driver may have destroyed the dialog.
    DialogState* d = Lookup(h);
    if (d && !d->ended) {
      Unexpected("modal dialog " + std::to_string(d->t.id) + " left open by its driver");
      if (Lookup(h)) EndModal(h, IdCancel);
    }
  }
  int MessageBox(DialogState*, std::string_view text, std::string_view caption, uint32_t flags) override {
    Script& s = S();
    headless::MessageBoxRecord r{std::string(text), std::string(caption), flags, IdCancel};
    if (s.boxes.empty()) {
      Unexpected("message box \"" + Cp932ToUtf8(text) + "\"");
      // The fallback depends on the low four bits of flags: 0x20 leaves 0 and gives IdOk, 0x21
      // leaves 1 and gives IdCancel.
      r.answer = (flags & 0xF) == 0 ? IdOk : IdCancel;
    } else {
      r.answer = s.boxes.front();
      s.boxes.pop_front();
    }
    s.boxRecords.push_back(r);
    return r.answer;
  }
  std::optional<std::string> ChooseFile(DialogState*, const FileRequest& r) override {
    Script& s = S();
    // Recorded before the queue is checked, so a request that has no answer waiting is listed too.
    s.fileRecords.push_back(r);
    if (s.files.empty()) {
      Unexpected("file chooser in " + r.folder);
      return std::nullopt;
    }
    // A queued nullopt counts as an answer and is returned quietly, unlike an empty queue, which
    // is reported.
    auto a = s.files.front();
    s.files.pop_front();
    return a;
  }
  std::optional<std::string> BrowseFolder(DialogState*, std::string_view, const std::string& folder) override {
    Script& s = S();
    if (s.folders.empty()) {
      Unexpected("folder browser in " + folder);
      return std::nullopt;
    }
    auto a = s.folders.front();
    s.folders.pop_front();
    return a;
  }
  void Pump(uint32_t) override {}
};

ControlState* Usable(Handle h, int id, std::initializer_list<Kind> kinds) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  if (!c || !c->enabled || !c->shown) return nullptr;
  for (Kind k : kinds)
    if (c->c.kind == k) return c;
  return nullptr;
}

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<Headless>(); }

namespace headless {

void Reset() {
  std::vector<Handle> all;
  // Handles are copied first because Destroy erases from the map being walked. Destroy ignores a
  // handle that already went with its owner.
  for (auto& [h, d] : Dialogs()) all.push_back(h);
  for (Handle h : all) Destroy(h);
  // The handler is carried over the reset; the queues and records are not.
  auto keep = std::move(S().unexpected);
  S() = Script{};
  S().unexpected = std::move(keep);
}

std::vector<Handle> Open() { return S().order; }

Handle Find(int templateId) {
  // Walks from newest to oldest, so of two open dialogs with the same template the later one is
  // found.
  for (auto it = S().order.rbegin(); it != S().order.rend(); ++it)
    if (TemplateOf(*it) == templateId) return *it;
  return 0;
}

// Works like typing over the old text: a non-empty field is first emptied, then the text grows by
// one character per UserText call, each with its own notification. For the bytes 41 83 41 the
// procedure sees "A", then all three bytes, because 83 is a lead byte and its pair is never split.
bool Type(Handle h, int id, std::string_view sjis) {
  if (!Usable(h, id, {Kind::Edit}) || !Cp932ToUtf8Exact(sjis)) return false;
  std::string text;
  if (!GetText(h, id).empty()) UserText(h, id, text);
  for (size_t i = 0; i < sjis.size();) {
    const size_t n = IsSjisLead(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
    text.append(sjis.substr(i, n));
    i += n;
    // The procedure may destroy the dialog on an earlier change; the remaining characters are then
    // dropped and the typing still counts as done.
    if (!Lookup(h)) return true;
    UserText(h, id, text);
  }
  return true;
}

bool Click(Handle h, int id) {
  if (!Usable(h, id, {Kind::Button, Kind::Check, Kind::Radio})) return false;
  UserClick(h, id);
  return true;
}

bool Select(Handle h, int id, int row) {
  if (!Usable(h, id, {Kind::ListBox, Kind::Combo}) || row < 0 || row >= ListCount(h, id)) return false;
  UserSelect(h, id, row, false);
  return true;
}

bool DoubleClick(Handle h, int id, int row) {
  if (!Usable(h, id, {Kind::ListBox}) || row < 0 || row >= ListCount(h, id)) return false;
  UserSelect(h, id, row, true);
  return true;
}

void Close(Handle h) {
  if (Lookup(h)) UserCancel(h);
}

std::vector<std::string> Rows(Handle h, int id) {
  std::vector<std::string> out;
  for (int i = 0, n = ListCount(h, id); i < n; ++i) out.push_back(ListRow(h, id, i));
  return out;
}

int ProgressPos(Handle h, int id) {
  DialogState* d = Lookup(h);
  ControlState* c = d ? d->Find(id) : nullptr;
  return c ? c->pos : 0;
}

void OnModal(std::function<void(Handle)> driver) { S().modal.push_back(std::move(driver)); }
void AnswerMessageBox(int answer) { S().boxes.push_back(answer); }
void AnswerFile(std::optional<std::string> path) { S().files.push_back(std::move(path)); }
void AnswerFolder(std::optional<std::string> path) { S().folders.push_back(std::move(path)); }
// The reference is to the live record, so later boxes appear in it and Reset empties it.
const std::vector<MessageBoxRecord>& MessageBoxes() { return S().boxRecords; }
const std::vector<FileRequest>& FileRequests() { return S().fileRecords; }
void SetUnexpected(std::function<void(const std::string&)> handler) { S().unexpected = std::move(handler); }

}  // namespace headless

}  // namespace plat::dlg

/*
 * Runs the setup window, from button presses to an installed, removed or started game. Open builds
 * the pages, whose events reach OnLauncher, OnInstall and Cancel; Begin then carries out a whole
 * installation inside one event. During the copy, Pump lets further events in, and these steer the
 * copy through abort_ and quitAfter_. The registry key decides whether the game counts as
 * installed, while the manifest in the game folder decides which existing files may be replaced or
 * removed.
 */
#include "setup/app.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/window.h"
#include "setup/texts.h"

namespace setup {

namespace dlg = plat::dlg;
namespace mb = plat::win::mb;

namespace {

constexpr char kProductWord[] = "Veltrane";
constexpr char kLockedEntryFolder[] = "ZEFA/VELTRANE";

std::string Format(const char* fmt, const std::string& a, const std::string& b = {}) {
  std::vector<char> buf(std::strlen(fmt) + a.size() + b.size() + 16);
  std::snprintf(buf.data(), buf.size(), fmt, a.c_str(), b.c_str());
  return buf.data();
}

std::string FormatCount(int total, int done) {
  char buf[128];
  std::snprintf(buf, sizeof buf, text::kCopied, total, done);
  return buf;
}

std::string Sjis(const std::string& utf8) { return plat::Utf8ToCp932(utf8); }

std::string ProgramBesideSetup() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return kProductWord;
  std::string self(buf, static_cast<size_t>(n));
  return self.substr(0, self.find_last_of('/') + 1) + std::string(kProgramName);
}

// The entry of `dir` whose name equals `name` ignoring ASCII case (as names on
// the disc are matched), exact spelling first.
std::string MatchName(const std::string& dir, const std::string& name) {
  // dir must end in a slash, since the name is appended directly. If only the case differs, the
  // first match readdir delivers wins; no match gives an empty string.
  struct stat st{};
  if (::lstat((dir + name).c_str(), &st) == 0) return name;
  std::string found;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() == name.size() &&
          std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          })) {
        found = n;
        break;
      }
    }
    ::closedir(d);
  }
  return found;
}

// Host path of a '/'-separated name on the disc, or empty.
std::string OnDisc(const std::string& root, const std::string& rel) {
  // Each level is matched before the next is tried, so Bmp/Map can resolve to BMP/map. root must
  // already end in a slash.
  std::string p = root;
  size_t i = 0;
  while (i < rel.size()) {
    size_t j = rel.find('/', i);
    if (j == std::string::npos) j = rel.size();
    const std::string n = MatchName(p, rel.substr(i, j - i));
    if (n.empty()) return {};
    p += n;
    if (j < rel.size()) p.push_back('/');
    i = j + 1;
  }
  return p;
}

// The first Read has no buffer and only asks for the size; the second fills the string.
// WriteString stores the terminating zero with the value, so the text is cut there. A failed first
// Read gives an empty string.
std::string ReadString(const char* name) {
  size_t size = 0;
  if (!plat::reg::Read(kRegistryKey, name, nullptr, 0, &size)) return {};
  std::string s(size, '\0');
  plat::reg::Read(kRegistryKey, name, s.data(), s.size());
  s.resize(std::strlen(s.c_str()));
  return s;
}

bool WriteString(const char* name, const std::string& value) {
  return plat::reg::Write(kRegistryKey, name, plat::reg::Type::String, value.c_str(), value.size() + 1);
}

}  // namespace

std::string DesktopEntryPath() {
  return plat::shell::DataHome() + "/applications/" + kLockedEntryFolder + "/VELTRANE.desktop";
}

App::App(Options options) : opt_(std::move(options)) {
  if (opt_.program.empty()) opt_.program = ProgramBesideSetup();
  if (opt_.chunk == 0) opt_.chunk = 1;
}

App::~App() { Quit(); }

bool App::Open() {
  // Builds a page's handler: cancel goes to Cancel on whichever page, other commands to the member
  // given. The main dialog passes null and so reacts to cancel alone.
  auto page = [this](void (App::*onCommand)(int)) {
    return [this, onCommand](dlg::Handle, const dlg::Event& e) {
      if (e.note != dlg::Note::Command) return;
      if (e.id == dlg::IdCancel) {
        Cancel();
      } else if (onCommand) {
        (this->*onCommand)(e.id);
      }
    };
  };
  main_ = dlg::Create(MainTemplate(), 0, page(nullptr));
  if (!main_) return false;
  // The pages are the windows the user sees; the main dialog owns them.
  dlg::Show(main_, false);
  launcher_ = dlg::Create(LauncherTemplate(), main_, page(&App::OnLauncher));
  install_ = dlg::Create(InstallTemplate(), main_, page(&App::OnInstall));
  // The abort button only raises the flag. This handler can run from Pump in the middle of
  // CopyFiles, which has to notice the flag and unwind by itself.
  copy_ = dlg::Create(CopyTemplate(), main_, [this](dlg::Handle, const dlg::Event& e) {
    if (e.note != dlg::Note::Command) return;
    if (e.id == dlg::IdCancel) {
      Cancel();
    } else if (e.id == kAbortButton &&
               Ask(copy_, text::kAskAbort, "", mb::YesNo | mb::IconQuestion) == mb::IdYes) {
      abort_ = 1;
    }
  });
  if (!launcher_ || !install_ || !copy_) {
    Quit();
    return false;
  }
  dlg::SetText(install_, kNoteText, Format(text::kDestNote, kProductWord));
  dlg::SetText(install_, kFolderEdit, Sjis(plat::shell::DataHome() + "/ZEFA/"));
  dlg::CheckRadio(install_, kFullRadio);
  dlg::Show(install_, false);
  dlg::Show(copy_, false);
  Refresh();
  dlg::Show(launcher_, true);
  return true;
}

// The main dialog goes last because it owns the pages. Zeroed handles let the destructor call this
// again after an earlier Quit without destroying anything twice.
void App::Quit() {
  for (dlg::Handle* h : {&copy_, &install_, &launcher_, &main_}) {
    if (*h) dlg::Destroy(*h);
    *h = 0;
  }
  done_ = true;
}

int App::Ask(dlg::Handle owner, const std::string& textSjis, const char* caption, uint32_t flags) {
  return dlg::MessageBox(owner, textSjis, caption, flags);
}

void App::ShowPage(dlg::Handle page) {
  for (dlg::Handle h : {launcher_, install_, copy_})
    if (h != page) dlg::Show(h, false);
  dlg::Show(page, true);
}

// Handlers run inside this call, so abort_ may have changed when it returns and the copy has to
// test it again.
void App::Pump() {
  dlg::Pump(0);
  if (opt_.onPump) opt_.onPump();
}

// The close box or Escape on any page.
void App::Cancel() {
  if (running_) {
    // While the copy runs a close never destroys the pages under it: the
    // first asks, a later one aborts and ends setup after the clean-up.
    if (abort_ == 0) {
      if (Ask(copy_, text::kAskAbort, "", mb::YesNo | mb::IconQuestion) == mb::IdYes) abort_ = 1;
    } else {
      abort_ = 1;
      quitAfter_ = true;
    }
    return;
  }
  // Begin leaves abort_ at -1 after a copy, so a close then ends setup without a question, until
  // CopyFiles sets it back to 0.
  if (abort_ != 0) {
    Quit();
  } else if (Ask(launcher_, text::kAskAbort, "", mb::YesNo | mb::IconQuestion) == mb::IdYes) {
    abort_ = 1;
  }
}

// One button both installs and removes, and OnLauncher picks the action from installed_, so this
// has to run after the key is created or deleted.
void App::Refresh() {
  installed_ = plat::reg::KeyExists(kRegistryKey);
  dlg::Enable(launcher_, kStartButton, installed_);
  dlg::SetText(launcher_, kInstallButton, installed_ ? text::kRemove : text::kInstall);
}

void App::OnLauncher(int id) {
  if (id == kInstallButton) {
    if (!installed_) {
      ShowPage(install_);
    } else if (Ask(launcher_, text::kAskUninstall, text::kConfirm, mb::YesNo | mb::IconQuestion) == mb::IdYes) {
      Uninstall();
    }
  } else if (id == kStartButton) {
    StartGame();
  } else if (id == kQuitButton) {
    Quit();
  }
}

// The folder comes from the registry, so it must be acceptable and hold a readable manifest before
// anything is deleted. A refusal keeps the key, and the game still counts as installed. An INSTALL
// value other than MIN, even a missing one, means full; the kind only adds folders to try to
// remove.
void App::Uninstall() {
  const std::string folder = ReadString("DIRECTORY");
  const Kind kind = ReadString("INSTALL") == "MIN" ? Kind::Minimal : Kind::Full;
  if (!IsAcceptableFolder(folder) || !LoadManifest(folder) || !RemoveInstallation(folder, ListFolders(kind))) {
    Ask(launcher_, text::kBadFolder, "", mb::Ok | mb::IconError);
    return;
  }
  const std::string entry = DesktopEntryPath();
  ::unlink(entry.c_str());
  ::rmdir(entry.substr(0, entry.find_last_of('/')).c_str());
  plat::reg::Delete(kRegistryKey, "");
  Refresh();
}

void App::StartGame() {
  const std::string folder = ReadString("DIRECTORY");
  const std::string program = Join(folder, kProgramName);
  // Join turns an empty folder into a path at the root, so the folder itself is tested before
  // anything is started.
  if (!folder.empty() && folder.front() == '/' && plat::shell::StartIn(program, folder)) {
    Quit();
    return;
  }
  Ask(launcher_, Format(text::kStartFailed, Sjis(program)), "", mb::Ok | mb::IconError);
}

void App::OnInstall(int id) {
  if (id == kBackButton) {
    ShowPage(launcher_);
  } else if (id == kBrowseButton) {
    std::string folder = plat::Cp932ToUtf8(dlg::GetText(install_, kFolderEdit));
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (auto chosen = dlg::BrowseFolder(install_, text::kBrowseTitle, folder))
      dlg::SetText(install_, kFolderEdit, Sjis(WithSlash(*chosen)));
  } else if (id == kBeginButton) {
    Begin();
  }
}

void App::Begin() {
  std::string dest = plat::Cp932ToUtf8(dlg::GetText(install_, kFolderEdit));
  if (dest.empty() || dest.front() != '/') {
    Ask(install_, text::kNotAbsolute, "", mb::Ok | mb::IconError);
    return;
  }
  dest = WithSlash(dest);
  const Kind kind = dlg::IsChecked(install_, kFullRadio) ? Kind::Full : Kind::Minimal;
  const char* ask = kind == Kind::Full ? text::kAskFull : text::kAskMinimal;
  if (Ask(install_, Format(ask, Sjis(dest), kProductWord), text::kConfirm, mb::YesNo | mb::IconQuestion) !=
      mb::IdYes)
    return;
  // The user names the parent: /home/u/games/ becomes /home/u/games/Veltrane/, and this inner
  // folder is what gets checked, filled and recorded.
  const std::string folder = dest + kProductWord + "/";
  if (!IsAcceptableFolder(folder)) {
    Ask(install_, text::kRefused, "", mb::Ok | mb::IconError);
    return;
  }
  // The shift gives units of 1,048,576 bytes, and an unknown amount counts as 0. With 1000 free, a
  // minimal installation goes on at once while a full one asks first.
  const uint64_t freeMb = plat::shell::FreeBytes(dest).value_or(0) >> 20;
  if (freeMb < (kind == Kind::Full ? 1600u : 900u) &&
      Ask(install_, text::kAskShort, text::kConfirm, mb::YesNo | mb::IconError) != mb::IdYes)
    return;

  ShowPage(copy_);
  // While this is set, Cancel only raises flags, because destroying the pages would pull them from
  // under CopyFiles. quitAfter_ is acted on once CleanUp has finished.
  running_ = true;
  const bool copied = CopyFiles(folder, kind);
  running_ = false;
  abort_ = -1;
  if (!copied) {
    CleanUp(folder, kind);
    if (quitAfter_) {
      Quit();
      return;
    }
    ShowPage(install_);
    return;
  }
  // Uninstall and StartGame read these values back. If either cannot be written the key is
  // deleted, since Refresh would take even a half-filled key for an installation.
  if (!WriteString("INSTALL", kind == Kind::Minimal ? "MIN" : "FULL") || !WriteString("DIRECTORY", folder)) {
    Ask(copy_, text::kNotRecorded, "", mb::Ok | mb::IconError);
    plat::reg::Delete(kRegistryKey, "");
    CleanUp(folder, kind);
    ShowPage(install_);
    return;
  }
  if (!plat::shell::WriteDesktopEntry(DesktopEntryPath(), "VELTRANE", folder + std::string(kProgramName), folder))
    Ask(copy_, text::kNoEntry, "", mb::Ok | mb::IconError);
  Ask(copy_, text::kDone, text::kEnd, mb::Ok);
  Refresh();
  ShowPage(launcher_);
}

void App::CountText() {
  dlg::SetText(copy_, kCountText, FormatCount(total_, copied_));
  dlg::SetProgress(copy_, kTotalBar, total_ > 0 ? copied_ * 100 / total_ : 0);
}

// Turns the file list into copy steps, in list order. A mark such as *1 sets root for the entries
// after it, the program comes from opt_.program, and a name ending in a backslash stands for the
// regular files directly inside that folder.
bool App::Plan(Kind kind, std::vector<Item>& plan) {
  std::string root;
  for (const std::string& entry : FileList(kind)) {
    if (entry[0] == '*') {
      if (entry.size() < 2 || entry[1] < '1' || entry[1] > '4') continue;
      const int disc = entry[1] - '0';
      // The volume is looked for again after each OK, so the user can insert the disc and go on.
      // abort_ is tested twice because a handler may raise it meanwhile.
      for (;;) {
        if (auto found = plat::shell::FindVolumeByLabel(DiscLabel(disc))) {
          root = *found;
          break;
        }
        Pump();
        if (abort_ == 1) return false;
        if (Ask(copy_, text::kDiscPrompt[disc - 1], text::kDiscCaption, mb::OkCancel | mb::IconError) != mb::IdOk ||
            abort_ == 1)
          return false;
      }
      continue;
    }
    if (entry == kProgramEntry) {
      plan.push_back({std::string(kProgramName), opt_.program, entry, true});
      continue;
    }
    std::string rel = entry;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    if (rel.back() != '/') {
      plan.push_back({rel, OnDisc(root, rel), entry, false});
      continue;
    }
    rel.pop_back();
    const std::string dir = OnDisc(root, rel);
    DIR* d = dir.empty() ? nullptr : ::opendir(dir.c_str());
    if (!d) {
      Ask(copy_, Format(text::kCopyFailed, entry), "", mb::Ok | mb::IconError);
      return false;
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
      struct stat st{};
      // Regular files only: no folders, links or devices.
      if (::lstat((dir + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(e->d_name);
    }
    ::closedir(d);
    // readdir promises no order, so sorting makes the copy order repeatable. Targets keep the
    // list's spelling of the folder, sources the disc's.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) plan.push_back({rel + "/" + n, dir + "/" + n, Sjis(n), false});
  }
  return true;
}

// State from an earlier run is cleared first, as the user may begin again after a failure. The
// whole plan is made before any file is copied, so total_ is known for the progress bar.
bool App::CopyFiles(const std::string& folder, Kind kind) {
  abort_ = 0;
  copied_ = total_ = 0;
  quitAfter_ = false;
  manifest_.clear();
  listed_.clear();
  madeFolders_.clear();
  dlg::SetProgress(copy_, kFileBar, 0);
  dlg::SetProgress(copy_, kTotalBar, 0);
  dlg::SetText(copy_, kFileText, "");
  CountText();
  std::vector<Item> plan;
  if (!Plan(kind, plan)) return false;
  total_ = static_cast<int>(plan.size());
  CountText();
  if (!MakeTargetFolder(folder, "")) {
    Ask(copy_, text::kRefused, "", mb::Ok | mb::IconError);
    return false;
  }
  // A manifest from an earlier installation names files this one may replace.
  if (auto earlier = LoadManifest(folder)) {
    // Carrying the entries over keeps files this copy does not touch in the manifest, such as the
    // extra folders when a minimal installation goes over a full one.
    manifest_ = *earlier;
    for (const auto& e : manifest_) listed_.insert(e.path);
  }
  // Written before the first file because RemoveInstallation refuses a folder without a manifest;
  // a copy that breaks off later can then still be cleaned up.
  const std::vector<uint8_t> bytes = EncodeManifest(manifest_);
  if (!ReplaceFile(Join(folder, kManifestName), bytes)) {
    Ask(copy_, text::kRefused, "", mb::Ok | mb::IconError);
    return false;
  }
  for (const Item& item : plan) {
    if (!CopyOne(folder, item)) {
      if (abort_ != 1) Ask(copy_, Format(text::kCopyFailed, item.label), "", mb::Ok | mb::IconError);
      return false;
    }
  }
  return true;
}

bool App::MakeTargetFolder(const std::string& folder, const std::string& rel) {
  const std::string path = WithSlash(folder);
  // The installation folder's own levels, then those below it, none a link.
  std::string base = "/";
  std::string all = path.substr(1) + rel;
  size_t i = 0;
  // Folder /a/b/ with rel Bmp/Map gives all = a/b/Bmp/Map and below = 4. The levels starting at 0
  // and 2 may be links to folders; Bmp starts at 4, so a link there is refused.
  const size_t below = path.size() - 1;  // characters of `all` that belong to the folder itself
  while (i < all.size()) {
    size_t j = all.find('/', i);
    if (j == std::string::npos) j = all.size();
    if (j > i) {
      base += all.substr(i, j - i);
      struct stat st{};
      if (::lstat(base.c_str(), &st) != 0) {
        if (::mkdir(base.c_str(), 0755) != 0) return false;
        // Recorded parent first, so CleanUp can walk the list backwards. Folders that already
        // existed are not recorded.
        madeFolders_.push_back(base);
      } else if (!S_ISDIR(st.st_mode) && !(i < below && S_ISLNK(st.st_mode))) {
        return false;
      } else if (S_ISLNK(st.st_mode)) {
        // A link among the folder's own levels is the user's choice; it
        // must lead to a folder.
        struct stat to{};
        if (::stat(base.c_str(), &to) != 0 || !S_ISDIR(to.st_mode)) return false;
      }
      base.push_back('/');
    }
    i = j + 1;
  }
  return true;
}

bool App::CopyOne(const std::string& folder, const Item& item) {
  dlg::SetText(copy_, kFileText, Format(text::kCopying, Sjis(item.src.empty() ? item.rel : item.src)));
  dlg::SetProgress(copy_, kFileBar, 0);
  const size_t slash = item.rel.find_last_of('/');
  if (slash != std::string::npos && !MakeTargetFolder(folder, item.rel.substr(0, slash))) return false;
  const std::string target = Join(folder, item.rel);
  struct stat st{};
  // A file the user put at one of the names is never replaced.
  if (::lstat(target.c_str(), &st) == 0 && (!listed_.count(item.rel) || !S_ISREG(st.st_mode))) return false;
  if (item.src.empty()) return false;
  // O_NONBLOCK keeps the open from waiting on a pipe, and the fstat on the open descriptor then
  // rejects whatever is not a regular file.
  const int in = ::open(item.src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return false;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  // The data takes the real name only once it is complete, so a copy that breaks off leaves no cut
  // file under the target name.
  const std::string part = target + ".part";
  const int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                         item.program ? 0755 : 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  const bool failing = !opt_.failName.empty() && item.rel.substr(item.rel.find_last_of('/') + 1) == opt_.failName;
  // A false return makes CopyChunks answer Stopped, which then ends like a failure: the .part file
  // is removed and CopyOne returns false.
  const CopyResult r = CopyChunks(in, out, size, opt_.chunk, [&](uint64_t pos) {
    dlg::SetProgress(copy_, kFileBar, Percent(pos, size));
    Pump();
    if (abort_ != 1) return true;
    ShowPage(install_);
    return false;
  }, failing ? opt_.failAfter : UINT64_MAX);
  bool ok = r == CopyResult::Done;
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (ok && item.program) ok = ::chmod(part.c_str(), 0755) == 0;
  if (!ok || ::rename(part.c_str(), target.c_str()) != 0) {
    ::unlink(part.c_str());
    return false;
  }
  // A replaced file has its size updated instead of getting a second entry. Saving the manifest
  // after each file keeps the finished ones known if a later file fails.
  if (!listed_.count(item.rel)) {
    manifest_.push_back({item.rel, size});
    listed_.insert(item.rel);
  } else {
    for (auto& e : manifest_)
      if (e.path == item.rel) e.size = size;
  }
  if (!ReplaceFile(Join(folder, kManifestName), EncodeManifest(manifest_))) return false;
  dlg::SetProgress(copy_, kFileBar, 100);
  ++copied_;
  CountText();
  return true;
}

// The recorded folders go in reverse, children before parents, and rmdir refuses one that still
// holds something. Without a manifest the first step removes nothing, but the second still
// applies.
void App::CleanUp(const std::string& folder, Kind kind) {
  RemoveInstallation(folder, ListFolders(kind));
  // Folders this copy made and left empty.
  for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->c_str());
  madeFolders_.clear();
}

}  // namespace setup

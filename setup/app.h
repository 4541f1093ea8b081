// Setup's window: the launcher page (start, install or remove, quit), the
// install page (folder, full or minimal) and the copy page (progress, abort),
// one shown at a time, all living for the whole run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "setup/files.h"

namespace setup {

// Template and control ids.
enum : int {
  kMainTemplate = 101, kLauncherTemplate = 103, kInstallTemplate = 104, kCopyTemplate = 105,
  kInstallButton = 1000, kStartButton = 1001, kQuitButton = 1002, kBackButton = 1003, kBeginButton = 1004,
  kBrowseButton = 1005, kFolderEdit = 1006, kFullRadio = 1007, kMinimalRadio = 1008, kFileBar = 1009,
  kTotalBar = 1010, kAbortButton = 1011, kFileText = 1012, kCountText = 1013, kNoteText = 1014,
};

inline constexpr char kRegistryKey[] = "Software\\ZEFA\\Veltrane";

struct Options {
  size_t chunk = 1000000;  // bytes copied between two pumps
  // The program installed in place of the disc's (empty: the one beside setup).
  std::string program;
  // A read of the file of this name fails once this many bytes were read.
  std::string failName;
  uint64_t failAfter = 0;
  // Called where the copy lets the window respond (between chunks, before a
  // disc prompt): tests act there as the user would.
  std::function<void()> onPump;
};

plat::dlg::Template MainTemplate();
plat::dlg::Template LauncherTemplate();
plat::dlg::Template InstallTemplate();
plat::dlg::Template CopyTemplate();

// Where the desktop entry goes.
std::string DesktopEntryPath();

class App {
 public:
  explicit App(Options options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Makes the window; false when the dialogs cannot be shown.
  bool Open();
  // True once setup should end (quit, started the game, closed).
  bool Done() const { return done_; }

  plat::dlg::Handle main() const { return main_; }
  plat::dlg::Handle launcher() const { return launcher_; }
  plat::dlg::Handle install() const { return install_; }
  plat::dlg::Handle copy() const { return copy_; }
  int abortFlag() const { return abort_; }

 private:
  struct Item {
    std::string rel;    // below the installation folder, '/'-separated
    std::string src;    // host path on the disc (empty: not there)
    std::string label;  // for the failure message (Shift-JIS)
    bool program = false;
  };

  void Quit();
  void Cancel();
  void Refresh();
  void OnLauncher(int id);
  void OnInstall(int id);
  void Begin();
  void Uninstall();
  void StartGame();
  void ShowPage(plat::dlg::Handle page);
  void Pump();
  int Ask(plat::dlg::Handle owner, const std::string& text, const char* caption, uint32_t flags);

  bool CopyFiles(const std::string& folder, Kind kind);
  bool Plan(Kind kind, std::vector<Item>& plan);
  bool CopyOne(const std::string& folder, const Item& item);
  bool MakeTargetFolder(const std::string& folder, const std::string& rel);
  void CleanUp(const std::string& folder, Kind kind);
  void CountText();

  Options opt_;
  plat::dlg::Handle main_ = 0, launcher_ = 0, install_ = 0, copy_ = 0;
  bool installed_ = false, running_ = false, quitAfter_ = false, done_ = false;
  int abort_ = 0;  // 0 copy may run, 1 abort asked, -1 after a copy
  int total_ = 0, copied_ = 0;
  std::vector<ManifestEntry> manifest_;
  std::set<std::string> listed_;          // paths in manifest_
  std::vector<std::string> madeFolders_;  // folders the copy created, in order
};

}  // namespace setup

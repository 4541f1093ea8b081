// Shell services: volumes (game discs) found by their label, the user's
// folders, free space, desktop entries, starting a program in its folder and
// the one-instance lock.
//
// The game finds its disc by volume label. Volumes are looked up, in order:
//   1. the list set by SetDiscFolders() (tests, and callers that know better);
//   2. the environment variable VELTRANE_DISCS, for a machine without a disc
//      drive or with the disc copied to a folder:
//          VELTRANE_DISCS="VTULX=/home/me/discs/one;VT2=/home/me/discs/two"
//      entries separated by ';', each LABEL=FOLDER (the folder is a host path);
//   3. the optical media mounted on the machine (iso9660 and udf file systems in
//      /proc/self/mountinfo, in the order listed there), labelled through the
//      links in /dev/disk/by-label.
// Labels are compared ignoring ASCII case. The headless backend looks at the
// settable list only, so tests see exactly the discs they set.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::shell {

struct Volume {
  std::string label;
  std::string root;  // host folder, always ending with '/'
};

// Replaces the settable list (an empty list clears it). Roots are given as host
// folders; a missing trailing '/' is added.
void SetDiscFolders(std::vector<Volume> volumes);

// Every volume in lookup order (settable list, VELTRANE_DISCS, mounted media).
std::vector<Volume> ListVolumes();

// Root of the first volume whose label equals `label` ignoring case.
std::optional<std::string> FindVolumeByLabel(std::string_view label);

// The user's folders (XDG base directories, with their documented fallbacks
// below $HOME); no trailing '/'.
std::string DataHome();    // $XDG_DATA_HOME, else ~/.local/share
std::string ConfigHome();  // $XDG_CONFIG_HOME, else ~/.config
std::string HomeDir();     // $HOME, else the password entry
// $XDG_RUNTIME_DIR when set to an existing folder, else ConfigHome()/veltrane.
std::string LockFolder();

// Free bytes for an unprivileged user (f_bavail x f_frsize) of the file system
// holding `hostPath`, or of its nearest existing parent when it does not exist
// yet. Nothing when it cannot be queried.
std::optional<uint64_t> FreeBytes(const std::string& hostPath);
// Headless runs take free space from this stub (nothing: the query fails);
// the real backend never does.
void SetFreeBytesStub(std::optional<uint64_t> bytes);

// A desktop entry's Exec value that runs `program` with no arguments: the
// path in double quotes with '"', '`', '$' and '\' escaped, '%' doubled, then
// escaped as a string value ("\\" for '\').
std::string DesktopExec(const std::string& program);
// The program path back out of such an Exec value; nothing when it is not one.
std::optional<std::string> ParseDesktopExec(std::string_view exec);
// Writes (atomically: a temporary file in the same folder renamed over it) a
// desktop entry of Type=Application named `name` that starts `program` in
// the folder `workdir`. The folders on the way are created. False on failure.
bool WriteDesktopEntry(const std::string& path, std::string_view name, const std::string& program,
                       const std::string& workdir);

// Starts `program` (no arguments) with `folder` as its current folder,
// without waiting. False when it cannot be started (missing, not executable).
bool StartIn(const std::string& program, const std::string& folder);

// The one-instance guard: an exclusive flock on LockFolder()/NAME. The kernel
// frees it when the process ends, however it ends.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  // False when another process holds it (or the lock file cannot be made).
  bool Acquire(const std::string& name);
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The pieces of the lookup, exposed for tests.
namespace detail {
// Parses "LABEL=/path;LABEL2=/path2"; malformed entries are skipped.
std::vector<Volume> ParseDiscList(std::string_view text);
// Undoes the "\x20" escapes of /dev/disk/by-label link names.
std::string DecodeHexEscapes(std::string_view name);
// Undoes the "\040" escapes of /proc/self/mountinfo fields.
std::string DecodeOctalEscapes(std::string_view field);
// Optical volumes of a mountinfo text whose source device has a link in the
// by-label folder (device paths compared after resolving links).
std::vector<Volume> ScanMountedMedia(std::string_view mountinfo, const std::string& byLabelDir);
}  // namespace detail

}  // namespace plat::shell

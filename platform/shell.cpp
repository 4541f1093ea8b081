/*
 * Gathers labelled volumes from several sources into one list and answers a lookup with the first
 * match. ListVolumes builds the list anew on each call, so a disc mounted since the last one is
 * found. The settable list is the state kept between calls; it is copied under its mutex, and the
 * environment and mount table are read after the lock is released.
 */
#include "platform/shell.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/backend.h"

namespace plat::shell {

namespace {

std::mutex g_mutex;
std::vector<Volume> g_discFolders;

std::string WithSlash(std::string root) {
  // "/mnt/cd" becomes "/mnt/cd/", and an empty root becomes "/".
  if (root.empty() || root.back() != '/') root.push_back('/');
  return root;
}

// Folds ASCII letters without the locale; other bytes, such as those of UTF-8 letters, must match
// exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Falls back to the path as given when it cannot be resolved, so the caller still has text to
// compare.
std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return path;
  return buf;
}

// Runs of spaces give no empty fields, so indexes stay dependable. Spaces inside a mountinfo path
// are written as octal escapes and do not split it.
std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) out.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

namespace detail {

std::vector<Volume> ParseDiscList(std::string_view text) {
  std::vector<Volume> out;
  size_t i = 0;
  // The <= lets an empty last entry through, which is then dropped for lack of '='.
  while (i <= text.size()) {
    size_t j = text.find(';', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view entry = text.substr(i, j - i);
    size_t eq = entry.find('=');
    // Label and folder must both be non-empty: "A=/x;B=" yields only A with root "/x/". The first
    // '=' splits, so a folder may itself contain one.
    if (eq != std::string_view::npos && eq > 0 && eq + 1 < entry.size()) {
      out.push_back({std::string(entry.substr(0, eq)), WithSlash(std::string(entry.substr(eq + 1)))});
    }
    i = j + 1;
  }
  return out;
}

std::string DecodeHexEscapes(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // i + 3 is the last character of an escape; a shorter or malformed one is copied unchanged.
    // "A\x20B" gives 2 * 16 + 0 = 32, a space.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && HexDigit(name[i + 2]) >= 0 &&
        HexDigit(name[i + 3]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(name[i + 2]) * 16 + HexDigit(name[i + 3])));
      i += 3;
    } else {
      out.push_back(name[i]);
    }
  }
  return out;
}

std::string DecodeOctalEscapes(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // A first digit of at most 3 keeps the value within a byte: \377 is 255, and \040 is 4 * 8 =
    // 32, a space.
    if (field[i] == '\\' && i + 3 < field.size() &&
        field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
        field[i + 3] >= '0' && field[i + 3] <= '7') {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

std::vector<Volume> ScanMountedMedia(std::string_view mountinfo, const std::string& byLabelDir) {
  // Label of each device that has one.
  std::vector<std::pair<std::string, std::string>> labels;  // (device, label)
  // Without this folder the label list stays empty and no mounted disc is reported.
  if (DIR* d = ::opendir(byLabelDir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      labels.emplace_back(RealPath(byLabelDir + "/" + n), DecodeHexEscapes(n));
    }
    ::closedir(d);
  }
  std::vector<Volume> out;
  size_t i = 0;
  while (i < mountinfo.size()) {
    size_t j = mountinfo.find('\n', i);
    if (j == std::string_view::npos) j = mountinfo.size();
    std::vector<std::string> f = SplitFields(mountinfo.substr(i, j - i));
    i = j + 1;
    // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
    size_t dash = 0;
    // The number of optional fields varies, so the lone "-" is searched for: with none it is field
    // 6, the type field 7 and the source field 8.
    for (size_t k = 6; k < f.size(); ++k) {
      if (f[k] == "-") {
        dash = k;
        break;
      }
    }
    // The search starts at 6, so 0 can only mean that no separator was found. A line that ends
    // before the source is skipped too.
    if (dash == 0 || dash + 2 >= f.size()) continue;
    const std::string& fstype = f[dash + 1];
    if (fstype != "iso9660" && fstype != "udf") continue;
    // Unescaped first, since realpath needs the real file name. Resolving both sides lets a source
    // such as /dev/cdrom match a label link that leads to /dev/sr0.
    std::string device = RealPath(DecodeOctalEscapes(f[dash + 2]));
    for (const auto& [dev, label] : labels) {
      if (dev == device) {
        out.push_back({label, WithSlash(DecodeOctalEscapes(f[4]))});
        break;
      }
    }
  }
  return out;
}

}  // namespace detail

void SetDiscFolders(std::vector<Volume> volumes) {
  for (auto& v : volumes) v.root = WithSlash(std::move(v.root));
  std::lock_guard<std::mutex> lock(g_mutex);
  g_discFolders = std::move(volumes);
}

std::vector<Volume> ListVolumes() {
  std::vector<Volume> out;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    out = g_discFolders;
  }
  if (IsHeadless()) return out;
  if (const char* env = std::getenv("VELTRANE_DISCS")) {
    for (auto& v : detail::ParseDiscList(env)) out.push_back(std::move(v));
  }
  std::ifstream in("/proc/self/mountinfo");
  if (in) {
    std::stringstream ss;
    // Read as a stream to its end, because files under /proc report no useful size beforehand.
    ss << in.rdbuf();
    for (auto& v : detail::ScanMountedMedia(ss.str(), "/dev/disk/by-label")) out.push_back(std::move(v));
  }
  return out;
}

std::optional<std::string> FindVolumeByLabel(std::string_view label) {
  for (const auto& v : ListVolumes()) {
    // The first match wins, so a folder from SetDiscFolders or VELTRANE_DISCS hides a mounted disc
    // with the same label.
    if (EqualsNoCase(v.label, label)) return v.root;
  }
  return std::nullopt;
}

}  // namespace plat::shell

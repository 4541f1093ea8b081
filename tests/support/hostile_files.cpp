/*
 * Plants an awkward file system object at a path, checks later that it was left alone, and removes
 * it. A test loops over HostileKinds, calls MakeHostile, runs its reader or writer, asks
 * StillHostile and ends with ClearHostile. The same path and content must go to each step, since
 * nothing is remembered here; the link target is worked out again from the path each time. The
 * injected failure is the exception: it lives in the platform layer until ClearHostile ends it.
 */
#include "tests/support/hostile_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"

namespace testsupport {

namespace {

constexpr off_t kHugeSize = off_t{1} << 41;  // 2 TiB, sparse

bool WriteContent(const std::string& path, const std::string& content) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(content.data(), static_cast<std::streamsize>(content.size()));
  return static_cast<bool>(f);
}

// Where a link points: beside the folder of the name, so that listings of
// that folder show the link alone.
std::string LinkTarget(const std::string& hostPath) {
  // The target lands one folder above the link's own: "/t/Save/Config.dat" gives
  // "/t/.Config.dat.link-target".
  const std::filesystem::path p(hostPath);
  // Built by appending: GCC 12 at -O3 warns falsely on a literal + string here.
  std::string name(1, '.');
  name.append(p.filename().string()).append(".link-target");
  return (p.parent_path().parent_path() / name).string();
}

std::string ReadContent(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace

std::vector<HostileKind> HostileKinds() {
  std::vector<HostileKind> v = {{Hostile::Huge, "huge sparse file"},
                                {Hostile::Fifo, "FIFO"},
                                {Hostile::Folder, "folder"},
                                {Hostile::Unreadable, "unreadable (injected)"},
                                {Hostile::DanglingLink, "link to nothing"},
                                {Hostile::FileLink, "link to a file"}};
  if (::geteuid() != 0) v.push_back({Hostile::ModeZero, "mode 000"});
  return v;
}

bool MakeHostile(Hostile kind, const std::string& hostPath, const std::string& content) {
  std::error_code ec;
  const std::filesystem::path p(hostPath);
  std::filesystem::create_directories(p.parent_path(), ec);
  std::filesystem::remove_all(p, ec);
  // Flushed between removing the old entry and making the new one, so that nothing cached about
  // the old entry is used for the new.
  plat::fs::FlushCache();
  switch (kind) {
    case Hostile::Huge: {
      const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) return false;
      // ftruncate sets the length without writing data, so the file takes up next to no disk space
      // where sparse files are supported.
      const bool ok = ::ftruncate(fd, kHugeSize) == 0;
      ::close(fd);
      return ok;
    }
    case Hostile::Fifo:
      return ::mkfifo(hostPath.c_str(), 0644) == 0;
    case Hostile::Folder:
      return std::filesystem::create_directory(p, ec);
    case Hostile::Unreadable:
      if (!WriteContent(hostPath, content)) return false;
      // On disk this stays an ordinary readable file; only opens through the platform layer are
      // meant to fail.
      plat::fs::InjectUnreadable(hostPath);
      return true;
    case Hostile::ModeZero:
      return WriteContent(hostPath, content) && ::chmod(hostPath.c_str(), 0) == 0;
    case Hostile::DanglingLink:
      // A target left by an earlier FileLink at the same path would make this link resolve.
      std::filesystem::remove(LinkTarget(hostPath), ec);
      return ::symlink(LinkTarget(hostPath).c_str(), hostPath.c_str()) == 0;
    case Hostile::FileLink:
      return WriteContent(LinkTarget(hostPath), content) && ::symlink(LinkTarget(hostPath).c_str(), hostPath.c_str()) == 0;
  }
  return false;
}

bool IsLink(Hostile kind) { return kind == Hostile::DanglingLink || kind == Hostile::FileLink; }

// Looks at the path with lstat, so a link is judged as a link and not as what it points to. Huge,
// Fifo and Folder are checked without reading: a FIFO with no writer would block the open.
bool StillHostile(Hostile kind, const std::string& hostPath, const std::string& content) {
  struct stat st{};
  if (::lstat(hostPath.c_str(), &st) != 0) return false;
  switch (kind) {
    case Hostile::Huge: return S_ISREG(st.st_mode) && st.st_size == kHugeSize;
    case Hostile::Fifo: return S_ISFIFO(st.st_mode);
    case Hostile::Folder: return S_ISDIR(st.st_mode);
    // Reads with a plain ifstream, which the platform layer's injected failure does not affect.
    case Hostile::Unreadable: return S_ISREG(st.st_mode) && ReadContent(hostPath) == content;
    case Hostile::DanglingLink: {
      struct stat target{};
      // stat follows the link and must still fail; success would mean that something was created
      // through it.
      return S_ISLNK(st.st_mode) && ::stat(hostPath.c_str(), &target) != 0;
    }
    case Hostile::FileLink: {
      struct stat target{};
      // The target's content is compared too, so a write that went through the link is noticed
      // even though the link itself is intact.
      return S_ISLNK(st.st_mode) && ::lstat(LinkTarget(hostPath).c_str(), &target) == 0 && S_ISREG(target.st_mode) &&
             ReadContent(LinkTarget(hostPath)) == content;
    }
    case Hostile::ModeZero:
      if (!S_ISREG(st.st_mode) || (st.st_mode & 0777) != 0) return false;
      ::chmod(hostPath.c_str(), 0600);
      {
        // The mode is opened to 0600 just for this comparison and set back to 0 before returning,
        // so the check can be repeated.
        const bool same = ReadContent(hostPath) == content;
        ::chmod(hostPath.c_str(), 0);
        return same;
      }
  }
  return false;
}

void ClearHostile(const std::string& hostPath) {
  // An empty path ends the injected failure.
  plat::fs::InjectUnreadable("");
  ::chmod(hostPath.c_str(), 0600);
  std::error_code ec;
  // remove_all deletes a link itself and not its target, so the target needs the separate removal
  // below.
  std::filesystem::remove_all(hostPath, ec);
  std::filesystem::remove(LinkTarget(hostPath), ec);
  plat::fs::FlushCache();
}

}  // namespace testsupport

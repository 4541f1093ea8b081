// The user's folders, free space, desktop entries, program start and the
// one-instance lock.
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/backend.h"
#include "platform/shell.h"

// StartIn passes this on, so the started program gets this process's environment.
extern char** environ;

namespace plat::shell {

namespace {

std::mutex g_stubMutex;
// Empty until set, so a headless FreeBytes reports nothing by default.
std::optional<uint64_t> g_freeStub;

// An empty result means unset or unusable and sends the caller to its fallback. Trailing slashes
// go so that callers can append "/name": "/data//" becomes "/data", while a lone "/" stays.
std::string EnvFolder(const char* name) {
  const char* v = std::getenv(name);
  // Relative values are invalid by the base-directory rules and are ignored.
  if (v && v[0] == '/') {
    std::string s = v;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  }
  return {};
}

bool IsFolder(const std::string& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates each prefix in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the leading
// slash.
bool MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  // EEXIST is also reported when a plain file has the name, so the finished path is checked to be
  // a folder.
  return IsFolder(path);
}

bool WriteAllFd(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // write may take fewer bytes than offered, so the loop goes on from where it stopped. An
    // interrupted call is repeated; a result of 0 counts as failure, or the loop might never end.
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string HomeDir() {
  std::string h = EnvFolder("HOME");
  if (!h.empty()) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string DataHome() {
  std::string d = EnvFolder("XDG_DATA_HOME");
  return d.empty() ? HomeDir() + "/.local/share" : d;
}

std::string ConfigHome() {
  std::string d = EnvFolder("XDG_CONFIG_HOME");
  return d.empty() ? HomeDir() + "/.config" : d;
}

std::string LockFolder() {
  std::string d = EnvFolder("XDG_RUNTIME_DIR");
  // The fallback may not exist yet; Acquire creates it before opening the lock file.
  return !d.empty() && IsFolder(d) ? d : ConfigHome() + "/veltrane";
}

void SetFreeBytesStub(std::optional<uint64_t> bytes) {
  std::lock_guard<std::mutex> lock(g_stubMutex);
  g_freeStub = bytes;
}

std::optional<uint64_t> FreeBytes(const std::string& hostPath) {
  if (IsHeadless()) {
    std::lock_guard<std::mutex> lock(g_stubMutex);
    return g_freeStub;
  }
  std::string p = hostPath.empty() ? std::string(".") : hostPath;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // Climbs one level at a time: for "/data/games/new" with only "/data" present, two queries fail
  // and the third answers for "/data".
  for (;;) {
    struct statvfs vs{};
    // Widened before multiplying, so the product is not cut to 32 bits where the fields are that
    // narrow.
    if (::statvfs(p.c_str(), &vs) == 0) return static_cast<uint64_t>(vs.f_bavail) * vs.f_frsize;
    // Only a missing path leads to the parent; after another error, such as no permission, the
    // parent's figure might belong to a different file system.
    if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
    const size_t slash = p.find_last_of('/');
    // assign(count, char): GCC 12 at -O3 warns falsely on assigning a literal here.
    if (slash == std::string::npos) {
      p.assign(1, '.');
    } else if (slash == 0) {
      if (p == "/") return std::nullopt;
      p.assign(1, '/');
    } else {
      p.resize(slash);
    }
  }
}

// The order of the passes matters: the second doubles the backslashes the first one put in. The
// path /opt/a$b%c becomes "/opt/a\$b%%c" and then "/opt/a\\$b%%c"; a backslash in the path ends up
// as four.
std::string DesktopExec(const std::string& program) {
  std::string quoted = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
    if (c == '%') quoted.push_back('%');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  std::string out;
  for (char c : quoted) {
    if (c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Undoes the two passes of DesktopExec in reverse order. Only a single quoted argument is
// accepted, so a bare path or a command with arguments gives nothing.
std::optional<std::string> ParseDesktopExec(std::string_view exec) {
  // String-value escapes first, then the quoting of the command line.
  std::string s;
  for (size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] == '\\') {
      if (++i == exec.size()) return std::nullopt;
      switch (exec[i]) {
        case '\\': s.push_back('\\'); break;
        case 's': s.push_back(' '); break;
        case 'n': s.push_back('\n'); break;
        case 't': s.push_back('\t'); break;
        case 'r': s.push_back('\r'); break;
        default: return std::nullopt;
      }
    } else {
      s.push_back(exec[i]);
    }
  }
  // The size test keeps a lone quote from serving as both the opening and the closing one.
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return std::nullopt;
  std::string out;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\') {
      // The last character is the closing quote and cannot be the second half of an escape, so
      // "a\" is refused.
      if (i + 2 >= s.size()) return std::nullopt;
      const char n = s[++i];
      if (n != '"' && n != '`' && n != '$' && n != '\\') return std::nullopt;
      out.push_back(n);
    } else if (c == '%') {
      // A single '%' would begin a field code such as %f, which is not part of a path.
      if (i + 2 >= s.size() || s[i + 1] != '%') return std::nullopt;
      out.push_back('%');
      ++i;
    } else if (c == '"' || c == '`' || c == '$') {
      // This also catches "a" "b", which passes the test of its first and last characters.
      return std::nullopt;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool WriteDesktopEntry(const std::string& path, std::string_view name, const std::string& program,
                       const std::string& workdir) {
  // Path= is a plain string value: only its backslashes and line breaks are escaped.
  std::string dir;
  for (char c : workdir) {
    if (c == '\\') dir += "\\\\";
    else if (c == '\n') dir += "\\n";
    else dir.push_back(c);
  }
  const std::string text = "[Desktop Entry]\nType=Application\nName=" + std::string(name) +
                           "\nExec=" + DesktopExec(program) + "\nPath=" + dir + "\nTerminal=false\n";
  const size_t slash = path.find_last_of('/');
  // Needs a folder part to create and to hold the temporary file; a path directly under "/" is
  // refused too.
  if (slash == std::string::npos || slash == 0) return false;
  const std::string folder = path.substr(0, slash);
  if (!MakeFolders(folder)) return false;
  // For /home/u/a.desktop and process 42 this is /home/u/.a.desktop.tmp42; the process number
  // keeps two writers apart.
  const std::string tmp = folder + "/." + path.substr(slash + 1) + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  // Flushed before the rename, so that after a crash the final name does not stand for a file
  // whose data never reached the disk.
  const bool ok = WriteAllFd(fd, text) && ::fsync(fd) == 0;
  // close stands first so that it runs even when writing failed; the rename is reached only when
  // everything before it succeeded.
  if (::close(fd) != 0 || !ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

bool StartIn(const std::string& program, const std::string& folder) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // The folder changes in the child alone, before it executes the program, so a relative program
  // path is looked up from there.
  bool ok = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) == 0;
  pid_t pid = 0;
  if (ok) {
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    // A spawn reports a failed chdir or exec by its result.
    ok = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  return ok;
}

// Closing the descriptor releases the lock. The file itself stays: if it were removed, two
// processes could hold locks on different files of the same name.
InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool InstanceLock::Acquire(const std::string& name) {
  // One object holds one lock: once held, a further call succeeds without looking at name.
  if (fd_ >= 0) return true;
  const std::string folder = LockFolder();
  if (!MakeFolders(folder)) return false;
  const std::string path = folder + "/" + name;
  // O_CLOEXEC: a program started from here does not inherit (and hold) it.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // LOCK_NB makes a held lock fail at once instead of waiting. The lock belongs to this open of
  // the file, so a second InstanceLock in the same process is refused as well.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  // Set only after locking, so Held() is not true for a file that was merely opened.
  fd_ = fd;
  return true;
}

}  // namespace plat::shell

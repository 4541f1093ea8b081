#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/text.h"

namespace plat::fs {

namespace {

// ---------------------------------------------------------------------------
// Folder listing cache

struct Entry {
  std::string name;
  unsigned char type;  // DT_* from readdir; DT_UNKNOWN when not known
};

struct Listing {
  bool listed = false;  // false: the folder could not be opened
  // Entries by ASCII-lower-case name; several host names may fold together.
  std::unordered_map<std::string, std::vector<Entry>> byLower;
};

constexpr size_t kMaxCachedFolders = 4096;

std::mutex g_cacheMutex;
std::unordered_map<std::string, Listing> g_cache;
std::atomic<int64_t> g_injectFailAfter{-1};
std::atomic<uint32_t> g_tempCounter{0};
std::mutex g_injectMutex;
std::string g_injectUnreadable;  // host path that tests make unreadable

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string Join(const std::string& dir, std::string_view name) {
  std::string r = dir;
  if (r.empty() || r.back() != '/') r.push_back('/');
  r.append(name);
  return r;
}

std::string Parent(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Listing ReadListing(const std::string& dir) {
  Listing l;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return l;
  l.listed = true;
  while (dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    l.byLower[Lower(n)].push_back(Entry{std::string(n), e->d_type});
  }
  ::closedir(d);
  for (auto& kv : l.byLower)
    std::sort(kv.second.begin(), kv.second.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return l;
}

// Caller holds g_cacheMutex.
Listing& CachedListing(const std::string& dir, bool* fresh) {
  auto it = g_cache.find(dir);
  if (it != g_cache.end()) {
    *fresh = false;
    return it->second;
  }
  if (g_cache.size() >= kMaxCachedFolders) g_cache.clear();
  *fresh = true;
  return g_cache[dir] = ReadListing(dir);
}

const Entry* FindIn(const Listing& l, std::string_view name) {
  auto it = l.byLower.find(Lower(name));
  if (it == l.byLower.end() || it->second.empty()) return nullptr;
  for (const Entry& e : it->second)
    if (e.name == name) return &e;  // the exact spelling wins
  return &it->second.front();
}

enum class Found { Hit, HitStale, Miss, Unlisted };

// Looks `name` up in `dir`; a miss re-reads the folder once.
Found Lookup(const std::string& dir, std::string_view name, Entry* out) {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  bool fresh = false;
  Listing* l = &CachedListing(dir, &fresh);
  const Entry* e = FindIn(*l, name);
  if (e == nullptr && !fresh) {
    *l = ReadListing(dir);
    fresh = true;
    e = FindIn(*l, name);
  }
  if (e != nullptr) {
    *out = *e;
    return fresh ? Found::Hit : Found::HitStale;
  }
  if (l->listed) return Found::Miss;
  // A folder that may be entered but not read (mode 711): its entries can
  // still be reached by their exact names.
  struct stat st{};
  if (::lstat(Join(dir, name).c_str(), &st) == 0) {
    *out = Entry{std::string(name), S_ISDIR(st.st_mode) ? static_cast<unsigned char>(DT_DIR) : static_cast<unsigned char>(DT_UNKNOWN)};
    return Found::Hit;
  }
  return Found::Unlisted;
}

void NoteCreated(const std::string& hostPath, unsigned char type) {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  auto it = g_cache.find(Parent(hostPath));
  if (it == g_cache.end()) return;
  std::string base = BaseName(hostPath);
  auto& v = it->second.byLower[Lower(base)];
  for (Entry& e : v)
    if (e.name == base) {
      e.type = type;
      return;
    }
  v.push_back(Entry{base, type});
  std::sort(v.begin(), v.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

void NoteRemoved(const std::string& hostPath) {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_cache.erase(hostPath);
  auto it = g_cache.find(Parent(hostPath));
  if (it == g_cache.end()) return;
  std::string base = BaseName(hostPath);
  auto lit = it->second.byLower.find(Lower(base));
  if (lit == it->second.byLower.end()) return;
  auto& v = lit->second;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Entry& e) { return e.name == base; }), v.end());
}

void DropListing(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_cache.erase(dir);
}

// ---------------------------------------------------------------------------
// Name splitting

bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += len;
  }
  return true;
}

// True when the CP932 text ends in a lead byte that waits for its trail byte.
bool EndsInSjisLead(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    if (IsSjisLead(static_cast<unsigned char>(s[i]))) {
      if (i + 1 == s.size()) return true;
      i += 2;
    } else {
      ++i;
    }
  }
  return false;
}

// Splits a name into components. '/' always separates. '\' separates too,
// except where it is the trail byte of a two-byte CP932 character; a part
// that is valid UTF-8 (a host folder) is never joined. CP932 components are
// turned into the UTF-8 the files have on disk.
std::vector<std::string> SplitComponents(std::string_view rest) {
  std::vector<std::string> raw;
  size_t start = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || rest[i] == '/' || rest[i] == '\\') {
      raw.emplace_back(rest.substr(start, i - start));
      // Mark what ended the part: a '/' part is never joined to the next.
      raw.back().push_back(i < rest.size() && rest[i] == '/' ? '/' : '\\');
      start = i + 1;
    }
  }
  std::vector<std::string> out;
  for (size_t i = 0; i < raw.size(); ++i) {
    std::string part = raw[i];
    char sep = part.back();
    part.pop_back();
    while (sep == '\\' && i + 1 < raw.size() && !ValidUtf8(part) && EndsInSjisLead(part)) {
      ++i;
      part.push_back('\\');
      part += raw[i];
      sep = part.back();
      part.pop_back();
    }
    out.push_back(ValidUtf8(part) ? part : Cp932ToUtf8(part));
  }
  return out;
}

struct Resolved {
  std::string path;
  // Hit when every component was found; otherwise how the first missing one
  // was missed (Miss: absent from a folder that was just read).
  Found status = Found::Hit;
  std::vector<std::string> staleDirs;  // folders whose cached listing was trusted
};

// True when the '/'-separated parts of the name are all UTF-8 without '\':
// splitting such a name gives back its own parts.
bool PlainHostName(std::string_view s) { return s.find('\\') == std::string_view::npos && ValidUtf8(s); }

// Host folders found by HostPrefixEnd (cleared with the listings).
std::unordered_set<std::string> g_hostDirs;

bool HostIsDir(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (g_hostDirs.count(path)) return true;
  }
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  if (g_hostDirs.size() >= kMaxCachedFolders) g_hostDirs.clear();
  g_hostDirs.insert(path);
  return true;
}

// How much of an absolute name is the host's own: its longest run of leading
// folders that exist as spelled, or the whole name when it names a file as
// spelled (a last part without '\' is tried so). Those bytes are taken as
// they are, never converted from CP932 nor split at '\' (a host folder may be
// any bytes). 0 when the name is plain.
size_t HostPrefixEnd(std::string_view name) {
  if (name.empty() || name[0] != '/' || PlainHostName(name)) return 0;
  size_t end = name.rfind('/');
  if (name.find('\\', end) == std::string_view::npos) {
    struct stat st{};
    if (::stat(std::string(name).c_str(), &st) == 0) return name.size();
  }
  while (end != std::string_view::npos && end > 0) {
    if (HostIsDir(std::string(name.substr(0, end)))) return end;
    end = name.rfind('/', end - 1);
  }
  return 0;
}

std::optional<Resolved> ResolveImpl(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  std::string base;
  std::string_view rest = name;
  if (const size_t host = HostPrefixEnd(name); host != 0) {
    base = std::string(name.substr(0, host));
    rest.remove_prefix(host);
  } else if (name[0] == '/' || name[0] == '\\') {
    base = "/";
    rest.remove_prefix(1);
  } else if (name.size() >= 2 && name[1] == ':' &&
             ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    base = "/";
    rest.remove_prefix(2);
  } else {
    base = CurrentDir();
  }

  std::vector<std::string> comps;
  for (std::string& c : SplitComponents(rest)) {
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (!comps.empty())
        comps.pop_back();
      else
        base = Parent(base);
      continue;
    }
    comps.push_back(std::move(c));
  }

  Resolved r;
  r.path = base;
  bool missing = false;
  for (size_t i = 0; i < comps.size(); ++i) {
    if (missing) {
      r.path = Join(r.path, comps[i]);
      continue;
    }
    Entry e;
    Found f = Lookup(r.path, comps[i], &e);
    if (f == Found::Hit || f == Found::HitStale) {
      if (f == Found::HitStale) r.staleDirs.push_back(r.path);
      std::string next = Join(r.path, e.name);
      if (i + 1 < comps.size()) {
        bool isDir = e.type == DT_DIR;
        if (e.type == DT_UNKNOWN || e.type == DT_LNK) {
          struct stat st{};
          isDir = ::stat(next.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
          if (!isDir && ::lstat(next.c_str(), &st) != 0) {
            // Gone since it was listed: the rest is simply missing.
            r.path = Join(r.path, comps[i]);
            missing = true;
            r.status = Found::Unlisted;
            continue;
          }
        }
        if (!isDir) return std::nullopt;
      }
      r.path = std::move(next);
    } else {
      r.path = Join(r.path, comps[i]);
      missing = true;
      r.status = f;
    }
  }
  return r;
}

bool HostStat(const std::string& path, struct stat* st) { return ::stat(path.c_str(), st) == 0; }

// The name itself, not what a link there points to: a link of any kind, even
// one to nothing, exists and is no regular file.
bool HostLstat(const std::string& path, struct stat* st) { return ::lstat(path.c_str(), st) == 0; }

}  // namespace

// ---------------------------------------------------------------------------

std::string CurrentDir() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) {
      std::string s(buf.data());
      while (s.size() > 1 && s.back() == '/') s.pop_back();
      return s;
    }
    if (errno != ERANGE || buf.size() > (1u << 20)) return ".";
    buf.resize(buf.size() * 2);
  }
}

bool SetCurrentDir(const std::string& hostPath) { return ::chdir(hostPath.c_str()) == 0; }

bool IsSafeDataName(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '\\' || name[0] == '/') return false;
  if (name.find(':') != std::string_view::npos) return false;  // drive or stream
  if (name.find('\0') != std::string_view::npos) return false;
  // Judged on the components Resolve() will use, so that a CP932 character
  // whose trail byte is '\' is neither a separator nor an empty name.
  for (const std::string& c : SplitComponents(name))
    if (c.empty() || c == "." || c == "..") return false;
  return true;
}

std::optional<std::string> Resolve(std::string_view winName) {
  auto r = ResolveImpl(winName);
  if (!r) return std::nullopt;
  return std::move(r->path);
}

std::optional<std::string> ResolveExisting(std::string_view winName) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto r = ResolveImpl(winName);
    if (!r) return std::nullopt;
    struct stat st{};
    if (HostLstat(r->path, &st)) return std::move(r->path);
    // A missing name in a folder that was just read is really missing; a
    // failure behind a cached entry means the cache is out of date.
    if (r->status == Found::Miss || r->staleDirs.empty()) return std::nullopt;
    for (const std::string& d : r->staleDirs) DropListing(d);
  }
  return std::nullopt;
}

void FlushCache() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_cache.clear();
  g_hostDirs.clear();
}

bool Exists(std::string_view winName) { return ResolveExisting(winName).has_value(); }

bool IsDirectory(std::string_view winName) {
  auto p = ResolveExisting(winName);
  struct stat st{};
  return p && HostStat(*p, &st) && S_ISDIR(st.st_mode);
}

int64_t FileSize(std::string_view winName) {
  auto p = ResolveExisting(winName);
  struct stat st{};
  if (!p || !HostLstat(*p, &st) || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool MakeDirs(std::string_view winName) {
  auto p = Resolve(winName);
  if (!p) return false;
  const std::string& path = *p;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    std::string prefix = path.substr(0, i);
    struct stat st{};
    if (HostStat(prefix, &st)) {
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    NoteCreated(prefix, DT_DIR);
  }
  struct stat st{};
  return HostStat(path, &st) && S_ISDIR(st.st_mode);
}

namespace {
thread_local Error t_lastError = Error::None;
bool SetError(Error e) {
  t_lastError = e;
  return false;
}
}  // namespace

Error LastErrorCode() { return t_lastError; }

const char* LastError() {
  switch (t_lastError) {
    case Error::None: return "no error";
    case Error::Missing: return "missing";
    case Error::NotRegular: return "not a regular file";
    case Error::Unreadable: return "cannot be read";
    case Error::TooLarge: return "too large";
    case Error::Short: return "changed while being read";
    case Error::BadName: return "bad name";
    case Error::WriteFailed: return "could not be written";
    case Error::Exists: return "already exists";
    case Error::CreateFailed: return "cannot be created";
  }
  return "unknown error";
}

bool ReadAll(std::string_view winName, std::vector<uint8_t>& out, size_t maxSize) {
  out.clear();
  File f;
  if (!f.Open(winName, File::ForRead)) return false;
  int64_t size = f.Size();
  if (size < 0) return SetError(Error::Unreadable);
  if (static_cast<uint64_t>(size) > maxSize) return SetError(Error::TooLarge);
  out.resize(static_cast<size_t>(size));
  size_t got = 0;
  while (got < out.size()) {
    size_t n = f.Read(out.data() + got, out.size() - got);
    if (n == 0) break;
    got += n;
  }
  if (got != out.size()) {
    // The file changed size under us or a read failed.
    out.clear();
    return SetError(Error::Short);
  }
  return true;
}

namespace {

// The pid of a temporary file the atomic replace names ".NAME.tmpPID_N", or 0.
long TempFileOwner(std::string_view n) {
  if (n.size() < 2 || n[0] != '.') return 0;
  const size_t tmp = n.rfind(".tmp");
  if (tmp == std::string_view::npos || tmp < 2) return 0;
  std::string_view tail = n.substr(tmp + 4);
  const size_t under = tail.find('_');
  if (under == 0 || under == std::string_view::npos || under + 1 == tail.size() || under > 9) return 0;
  long pid = 0;
  for (size_t i = 0; i < tail.size(); ++i) {
    if (i == under) continue;
    if (tail[i] < '0' || tail[i] > '9') return 0;
    if (i < under) pid = pid * 10 + (tail[i] - '0');
  }
  return pid;
}

// Removes the temporary files that an interrupted replace left in the folder:
// those of processes that no longer run. A live process's file (this one's
// included) is never touched.
void RemoveStaleTemps(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(d)) {
    const long pid = TempFileOwner(e->d_name);
    if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    stale.emplace_back(e->d_name);
  }
  ::closedir(d);
  for (const std::string& n : stale) {
    const std::string path = Join(dir, n);
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) NoteRemoved(path);
  }
}

}  // namespace

bool AtomicReplace(std::string_view winName, const void* data, size_t size) {
  const int64_t failAfter = g_injectFailAfter.exchange(-1);
  auto target = Resolve(winName);
  if (!target) return SetError(Error::BadName);
  struct stat old{};
  const bool hadOld = HostLstat(*target, &old);
  // A folder, FIFO, device or link (of any kind) stays.
  if (hadOld && !S_ISREG(old.st_mode)) return SetError(Error::NotRegular);

  const std::string dir = Parent(*target);
  const std::string base = BaseName(*target);
  RemoveStaleTemps(dir);
  std::string tmp;
  int fd = -1;
  for (int tries = 0; tries < 16 && fd < 0; ++tries) {
    tmp = Join(dir, "." + base + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(g_tempCounter++));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return SetError(Error::WriteFailed);
  }
  if (fd < 0) return SetError(Error::WriteFailed);

  bool ok = true;
  if (hadOld) (void)::fchmod(fd, old.st_mode & 07777);
  const auto* p = static_cast<const uint8_t*>(data);
  size_t limit = size;
  if (failAfter >= 0 && static_cast<uint64_t>(failAfter) < size) limit = static_cast<size_t>(failAfter);
  size_t done = 0;
  while (ok && done < limit) {
    ssize_t n = ::write(fd, p + done, limit - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  if (failAfter >= 0) ok = false;  // the injected failure
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), target->c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return SetError(Error::WriteFailed);
  }
  // Make the rename itself durable; failure here leaves a whole file either way.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  NoteCreated(*target, DT_REG);
  return true;
}

void InjectWriteFailureAfter(int64_t bytes) { g_injectFailAfter.store(bytes < 0 ? -1 : bytes); }

void InjectUnreadable(std::string_view winName) {
  std::optional<std::string> p;
  if (!winName.empty()) p = Resolve(winName);
  std::lock_guard<std::mutex> lock(g_injectMutex);
  g_injectUnreadable = p ? *p : std::string();
}

bool CreateNew(std::string_view winName, const void* data, size_t size) {
  const int64_t failAfter = g_injectFailAfter.exchange(-1);
  auto target = Resolve(winName);
  if (!target) return SetError(Error::BadName);
  struct stat st{};
  if (HostLstat(*target, &st)) return SetError(Error::Exists);
  // Written whole under a temporary name first, then linked to the final
  // name, which fails when anything is there: an interrupted create leaves
  // no short file under the final name, and nothing there is replaced.
  const std::string dir = Parent(*target);
  const std::string base = BaseName(*target);
  RemoveStaleTemps(dir);
  std::string tmp;
  int fd = -1;
  for (int tries = 0; tries < 16 && fd < 0; ++tries) {
    tmp = Join(dir, "." + base + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(g_tempCounter++));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return SetError(Error::CreateFailed);
  }
  if (fd < 0) return SetError(Error::CreateFailed);
  bool ok = true;
  const auto* p = static_cast<const uint8_t*>(data);
  size_t limit = size;
  if (failAfter >= 0 && static_cast<uint64_t>(failAfter) < size) limit = static_cast<size_t>(failAfter);
  size_t done = 0;
  while (ok && done < limit) {
    ssize_t n = ::write(fd, p + done, limit - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  if (failAfter >= 0) ok = false;  // the injected failure
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return SetError(Error::WriteFailed);
  }
  Error placed = Error::None;
  if (::link(tmp.c_str(), target->c_str()) != 0) {
    placed = errno == EEXIST ? Error::Exists : Error::CreateFailed;
    // Folders that keep no hard links: a rename that never replaces.
    if (placed == Error::CreateFailed && (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP)) {
      placed = ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0 ? Error::None
               : errno == EEXIST                                                                 ? Error::Exists
                                                                                                 : Error::CreateFailed;
    }
  }
  ::unlink(tmp.c_str());
  if (placed != Error::None) return SetError(placed);
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  NoteCreated(*target, DT_REG);
  return true;
}

bool Remove(std::string_view winName) {
  auto p = ResolveExisting(winName);
  if (!p) return false;
  struct stat st{};
  if (::lstat(p->c_str(), &st) != 0) return false;
  int r = S_ISDIR(st.st_mode) ? ::rmdir(p->c_str()) : ::unlink(p->c_str());
  if (r != 0) return false;
  NoteRemoved(*p);
  return true;
}

std::vector<std::string> ListDir(std::string_view winName) {
  std::vector<std::string> names;
  auto p = ResolveExisting(winName);
  if (!p) return names;
  Listing l = ReadListing(*p);
  if (!l.listed) return names;
  for (const auto& kv : l.byLower)
    for (const Entry& e : kv.second) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (g_cache.size() >= kMaxCachedFolders) g_cache.clear();
    g_cache[*p] = std::move(l);
  }
  return names;
}

// ---------------------------------------------------------------------------
// File

File::~File() { Close(); }

File::File(File&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

bool File::Open(std::string_view winName, Mode mode) {
  Close();
  std::optional<std::string> p = mode == ForWrite ? Resolve(winName) : ResolveExisting(winName);
  if (!p) return SetError(mode == ForWrite ? Error::BadName : Error::Missing);
  // Non-blocking so that opening a FIFO or a device never waits; the flag is
  // cleared once the file is known to be regular.
  // A link at the name is never followed: it is no regular file here.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  switch (mode) {
    case ForRead: flags |= O_RDONLY; break;
    case ForWrite: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case ForReadWrite: flags |= O_RDWR; break;
  }
  if (mode != ForWrite) {
    std::lock_guard<std::mutex> lock(g_injectMutex);
    if (!g_injectUnreadable.empty() && *p == g_injectUnreadable) return SetError(Error::Unreadable);
  }
  int fd = ::open(p->c_str(), flags, 0666);
  if (fd < 0)
    return SetError(errno == ENOENT                   ? Error::Missing
                    : errno == ENXIO || errno == ELOOP ? Error::NotRegular
                                                       : Error::Unreadable);
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return SetError(Error::NotRegular);
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) (void)::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  fd_ = fd;
  if (mode == ForWrite) NoteCreated(*p, DT_REG);
  return true;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

size_t File::Read(void* buf, size_t n) {
  if (fd_ < 0) return 0;
  size_t done = 0;
  auto* p = static_cast<uint8_t*>(buf);
  while (done < n) {
    ssize_t r = ::read(fd_, p + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

size_t File::Write(const void* buf, size_t n) {
  if (fd_ < 0) return 0;
  size_t done = 0;
  const auto* p = static_cast<const uint8_t*>(buf);
  while (done < n) {
    ssize_t r = ::write(fd_, p + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

int64_t File::Seek(int64_t offset, Whence whence) {
  if (fd_ < 0) return -1;
  int w = whence == Begin ? SEEK_SET : whence == Current ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(fd_, static_cast<off_t>(offset), w);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t File::Tell() const {
  if (fd_ < 0) return -1;
  off_t r = ::lseek(fd_, 0, SEEK_CUR);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t File::Size() const {
  if (fd_ < 0) return -1;
  struct stat st{};
  if (::fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

}  // namespace plat::fs

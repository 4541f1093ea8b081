/*
 * Does the disk work of setup: it says what an installation consists of, copies file data, and
 * keeps the manifest that records what was installed. EncodeManifest and ReplaceFile put the
 * manifest on disk, and LoadManifest reads it back through DecodeManifest, which rejects malformed
 * data as a whole. RemoveInstallation depends on that record: it deletes the files named there,
 * then those folders that have become empty.
 */
#include "setup/files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "platform/bytes.h"
#include "platform/shell.h"

namespace setup {

namespace {

constexpr uint32_t kManifestMagic = 0x4E414D56;  // "VMAN"
constexpr uint32_t kMaxManifestPath = 4096;

// A star entry names the disc for the entries after it, so it has to come first. A trailing
// backslash marks a folder, other names are single files. The minimal kind drops three entries.
std::vector<std::string> MakeList(Kind kind) {
  std::vector<std::string> l = {"*1",          "Bmp\\BatParts\\", "Bmp\\Cursor\\", "Bmp\\Effect\\", "Bmp\\Hell\\",
                                "Bmp\\Map\\",  "Bmp\\Meka\\",     "Bmp\\Menu\\",   "Bmp\\",         "Dat\\BatVoice\\",
                                "Dat\\Cpu\\",  "Dat\\Waza\\",     "Dat\\",         "Se\\Voice\\",   "Se\\",
                                "Bmp_adv.pac", "Chapter.pac",     "Face.pac",      "Font.pac",      "Script.pac",
                                "Se_Adv.pac",  "Stand.pac",       "Table.pac",     "Thumbnail.pac", "Visual.pac",
                                "Voice1.pac",  "Movie\\",         "Bgm.pac",       "Voice2.pac",    "Veltrane.exe",
                                "Ulx.pac",     "Update.pac"};
  if (kind == Kind::Minimal)
    std::erase_if(l, [](const std::string& e) { return e == "Bmp\\Hell\\" || e == "Movie\\" || e == "Bgm.pac"; });
  return l;
}

// Links are followed where the path exists. One that does not exist yet, such as a new
// installation folder, is only stripped of trailing slashes so that it can still be compared.
std::string Resolved(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf)) return buf;
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Kind of `rel` below `folder`, reached through real folders only: 'f' a
// regular file, 'd' a folder, 0 missing or anything else.
char Below(const std::string& folder, std::string_view rel) {
  std::string p = WithSlash(folder);
  size_t i = 0;
  for (;;) {
    const size_t j = rel.find('/', i);
    p += rel.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
    struct stat st{};
    if (::lstat(p.c_str(), &st) != 0) return 0;
    if (j == std::string_view::npos) return S_ISREG(st.st_mode) ? 'f' : S_ISDIR(st.st_mode) ? 'd' : 0;
    // A link in the middle of the path ends the walk with 0, so a removal cannot follow it out of
    // the folder.
    if (!S_ISDIR(st.st_mode)) return 0;
    p.push_back('/');
    i = j + 1;
  }
}

}  // namespace

const std::vector<std::string>& FileList(Kind kind) {
  static const std::vector<std::string> full = MakeList(Kind::Full), minimal = MakeList(Kind::Minimal);
  return kind == Kind::Full ? full : minimal;
}

const char* DiscLabel(int disc) {
  static const char* const labels[] = {"VTULX", "disc2", "disc3", "disc4"};
  return disc >= 1 && disc <= 4 ? labels[disc - 1] : "";
}

// Up to 10,000,000 bytes the exact product is used; above that size is divided first, so 5,000,000
// of 25,000,000 gives 5,000,000 / 250,000 = 20. An empty file gives 0.
int Percent(uint64_t pos, uint64_t size) {
  if (size == 0) return 0;
  if (size <= 10000000) return static_cast<int>(pos * 100 / size);
  return static_cast<int>(pos / (size / 100));
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

std::string Join(const std::string& folder, std::string_view rel) { return WithSlash(folder) + std::string(rel); }

bool IsSafeRelative(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  // The cast matters: with a signed char, the bytes of non-ASCII UTF-8 names would be negative and
  // fail the test against 0x20.
  for (char c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\') return false;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    const std::string_view part = path.substr(i, j - i);
    if (part.empty() || part == "." || part == "..") return false;
    i = j + 1;
  }
  return true;
}

// DecodeManifest reads the same layout, so both must change together. A path of 5 bytes takes 4 +
// 5 + 8 = 17 bytes, with the low half of the size first.
std::vector<uint8_t> EncodeManifest(const std::vector<ManifestEntry>& entries) {
  std::vector<uint8_t> out;
  plat::ByteWriter w(out);
  w.U32(kManifestMagic);
  w.U32(static_cast<uint32_t>(entries.size()));
  for (const auto& e : entries) {
    w.U32(static_cast<uint32_t>(e.path.size()));
    w.Bytes(e.path.data(), e.path.size());
    w.U32(static_cast<uint32_t>(e.size));
    w.U32(static_cast<uint32_t>(e.size >> 32));
  }
  return out;
}

// out stays empty unless the whole input is accepted. The count is checked before reserve, so a
// false one cannot ask for huge memory: with 17 bytes left, 17 / 13 = 1 and a count of 2 is
// refused. Leftover bytes are refused too.
bool DecodeManifest(std::span<const uint8_t> bytes, std::vector<ManifestEntry>& out) {
  out.clear();
  plat::ByteReader r(bytes);
  if (r.U32() != kManifestMagic) return false;
  const uint32_t count = r.U32();
  // Each entry takes at least 13 bytes: the count is bounded by the data.
  if (!r.Ok() || count > r.Remaining() / 13) return false;
  std::vector<ManifestEntry> entries;
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t len = r.U32();
    if (len > kMaxManifestPath) return false;
    const std::span<const uint8_t> name = r.Span(len);
    const uint64_t lo = r.U32();
    const uint64_t hi = r.U32();
    if (!r.Ok()) return false;
    ManifestEntry e{std::string(reinterpret_cast<const char*>(name.data()), name.size()), lo | (hi << 32)};
    if (!IsSafeRelative(e.path)) return false;
    entries.push_back(std::move(e));
  }
  if (!r.AtEnd()) return false;
  out = std::move(entries);
  return true;
}

// The data goes to a file beside the target and is then renamed over it, so a failed write leaves
// the old content in place. The process id keeps two running setups from sharing a temporary name.
bool ReplaceFile(const std::string& path, std::span<const uint8_t> data) {
  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

// Gives nothing for a missing file, a link, anything not regular, 64 MiB or more, a read that ends
// early, or content DecodeManifest rejects.
std::optional<std::vector<ManifestEntry>> LoadManifest(const std::string& folder) {
  const std::string path = Join(folder, kManifestName);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st{};
  std::vector<uint8_t> bytes;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < (64 << 20);
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (ok && done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  std::vector<ManifestEntry> entries;
  if (!ok || !DecodeManifest(bytes, entries)) return std::nullopt;
  return entries;
}

// Only the root and the home folder themselves are refused, also when reached through a link; a
// folder below home passes.
bool IsAcceptableFolder(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return false;
  const std::string real = Resolved(folder);
  return real != "/" && real != Resolved(plat::shell::HomeDir());
}

std::vector<std::string> ListFolders(Kind kind) {
  std::vector<std::string> out;
  for (std::string e : FileList(kind)) {
    if (e.empty() || e.back() != '\\') continue;
    e.pop_back();
    std::replace(e.begin(), e.end(), '\\', '/');
    out.push_back(e);
  }
  return out;
}

// True means the folder and its manifest were accepted, not that each deletion worked.
// Bmp/Map/a.bmp adds Bmp and Bmp/Map to the folders to try, and a leftover .part file beside a
// listed name goes as well. The manifest is deleted after the files it lists.
bool RemoveInstallation(const std::string& folder, const std::vector<std::string>& alsoFolders) {
  if (!IsAcceptableFolder(folder)) return false;
  const auto entries = LoadManifest(folder);
  if (!entries) return false;
  std::set<std::string> folders(alsoFolders.begin(), alsoFolders.end());
  for (const auto& e : *entries) {
    if (Below(folder, e.path) == 'f') ::unlink(Join(folder, e.path).c_str());
    const std::string part = e.path + ".part";
    if (Below(folder, part) == 'f') ::unlink(Join(folder, part).c_str());
    for (size_t s = e.path.find('/'); s != std::string::npos; s = e.path.find('/', s + 1))
      folders.insert(e.path.substr(0, s));
  }
  std::erase_if(folders, [](const std::string& f) { return !IsSafeRelative(f); });
  // Deepest first; a folder that still holds something stays.
  std::vector<std::string> order(folders.begin(), folders.end());
  // A subfolder's path is longer than its parent's, so sorting by length puts Bmp/Map before Bmp.
  std::sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const auto& f : order)
    if (Below(folder, f) == 'd') ::rmdir(Join(folder, f).c_str());
  ::unlink(Join(folder, kManifestName).c_str());
  ::rmdir(folder.c_str());
  return true;
}

// With chunk 1,000,000 and size 2,500,000, between is called at 1,000,000 and 2,000,000, and the
// last 500,000 bytes end the copy. A file shorter than one chunk finishes without a call. A source
// whose length no longer equals size gives Failed.
CopyResult CopyChunks(int in, int out, uint64_t size, size_t chunk, const std::function<bool(uint64_t)>& between,
                      uint64_t failAt) {
  if (chunk == 0) chunk = 1;
  std::vector<uint8_t> buf(chunk);
  uint64_t pos = 0;
  for (;;) {
    size_t want = chunk;
    // A failAt of 1,500,000 cuts the second chunk to 500,000; that counts as the end, and pos
    // falls short of a larger size. The min keeps the subtraction from wrapping.
    const bool limited = pos + want > failAt;
    if (limited) want = static_cast<size_t>(failAt - std::min(pos, failAt));
    size_t got = 0;
    while (got < want) {
      const ssize_t n = ::read(in, buf.data() + got, want - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return CopyResult::Failed;
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    size_t done = 0;
    while (done < got) {
      const ssize_t n = ::write(out, buf.data() + done, got - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return CopyResult::Failed;
      done += static_cast<size_t>(n);
    }
    pos += got;
    // A short chunk is the end: complete only at the source's length.
    if (got < chunk) return pos == size ? CopyResult::Done : CopyResult::Failed;
    if (between && !between(pos)) return CopyResult::Stopped;
  }
}

}  // namespace setup

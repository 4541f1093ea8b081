// Files with Windows-style names.
//
// The game names its files as it always has ("Bmp\Map\a.map", "Save\Config.dat"),
// relative to its folder or under an absolute folder. Resolve() turns such a
// name into a host path: '\' and '/' both separate components, and each
// component is matched against the folder's entries ignoring ASCII case (the
// listing of each folder is cached; the cache is refreshed when a lookup
// misses, and files this module creates are added to it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::fs {

// The process's current folder (host path, no trailing separator).
std::string CurrentDir();
bool SetCurrentDir(const std::string& hostPath);

// A name that comes from data (archive members, scripts, data tables) may only
// name something below the folder it is joined to: not absolute (no leading
// '\' or '/', no drive letter), no "." or ".." component, no empty name.
bool IsSafeDataName(std::string_view name);

// The host path of a Windows-style name. Relative names are taken from the
// current folder; a name beginning with '/' is absolute; a drive prefix "X:"
// is dropped and the rest taken from the root. Components that exist are
// matched ignoring case; components that do not exist keep their spelling, so
// the result can be used to create the file. std::nullopt when the name is
// empty or a component other than the last is an existing non-folder.
std::optional<std::string> Resolve(std::string_view winName);

// Resolve() only when the result exists.
std::optional<std::string> ResolveExisting(std::string_view winName);

// Forget every cached folder listing.
void FlushCache();

bool Exists(std::string_view winName);
bool IsDirectory(std::string_view winName);
// Size in bytes, or -1 when the file cannot be read.
int64_t FileSize(std::string_view winName);

// Creates the folder and its parents; true when it exists afterwards.
bool MakeDirs(std::string_view winName);

// Whole-file read of a regular file of at most maxSize bytes (the most its
// format can hold); false, out cleared and LastError() set when the file is
// missing, not a regular file (opened without blocking, so a FIFO cannot
// hang the caller; a link of any kind at the name, even one to nothing,
// exists and is not a regular file), unreadable, larger than maxSize or
// changed while read.
bool ReadAll(std::string_view winName, std::vector<uint8_t>& out, size_t maxSize);

// Why the last failed call of this module on this thread failed.
enum class Error { None, Missing, NotRegular, Unreadable, TooLarge, Short, BadName, Exists, WriteFailed, CreateFailed };
Error LastErrorCode();
// The same as a short text ("missing", "not a regular file", ...).
const char* LastError();

// Writes through a temporary file in the same folder (".NAME.tmpPID_N"),
// flushed and renamed over the target: on any failure the previous file is
// left whole and false is returned (LastError() says why). A target that
// exists but is not a regular file (a link included) is never replaced. Temporary files that processes no longer running
// left in the folder are removed first.
bool AtomicReplace(std::string_view winName, const void* data, size_t size);

// Tests can make the next AtomicReplace or CreateNew fail after writing
// `bytes` bytes of the temporary file (-1 turns the injection off).
void InjectWriteFailureAfter(int64_t bytes);

// Tests can make one existing file fail to open for reading, as a file of mode
// 000 does for anyone but root (an empty name turns the injection off).
void InjectUnreadable(std::string_view winName);

bool Remove(std::string_view winName);

// Creates the file only when nothing of that name exists (not even a link to
// nothing; the name resolved ignoring case first): the data is written whole
// to a temporary file in the same folder, which then appears under the name
// only if nothing is there. False when the name exists (Exists), the file
// cannot be created (CreateFailed) or the write fails (WriteFailed); nothing
// partly written is ever left under the name.
bool CreateNew(std::string_view winName, const void* data, size_t size);

// Names of the entries of a folder (host spelling), sorted; empty when the
// folder cannot be listed.
std::vector<std::string> ListDir(std::string_view winName);

// A file opened for reading, writing or both, over a host file descriptor.
class File {
 public:
  // (The modes are named For* so that they do not clash with Read/Write.)
  enum Mode { ForRead, ForWrite /* create or truncate */, ForReadWrite /* existing */ };
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& o) noexcept;
  File& operator=(File&& o) noexcept;

  // Only regular files open (checked without blocking on a FIFO or device;
  // a link at the name is never followed); false with LastError() set
  // otherwise.
  bool Open(std::string_view winName, Mode mode);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Bytes read (0 at the end or on error).
  size_t Read(void* buf, size_t n);
  // Bytes written; short on error.
  size_t Write(const void* buf, size_t n);
  enum Whence { Begin, Current, End };
  // New position, or -1.
  int64_t Seek(int64_t offset, Whence whence);
  int64_t Tell() const;
  int64_t Size() const;

 private:
  int fd_ = -1;
};

// Reader of the classic "SZDD" compressed files that the LZ expand functions
// read; a file without the header is passed through unchanged. False when the
// file cannot be read or its compressed body is damaged.
bool ReadExpanded(std::string_view winName, std::vector<uint8_t>& out);
bool ExpandSzdd(const uint8_t* data, size_t size, std::vector<uint8_t>& out);

}  // namespace plat::fs

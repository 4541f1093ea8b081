/*
 * Serves reads, writes and seeks from one of two backings, chosen by kind_. A file keeps an
 * absolute position and a window inside file_; memory and resources keep a cursor relative to
 * base_. Each public open method closes the stream first, so a failed open leaves it closed rather
 * than on its old source. Read goes through Remaining, which turns any position outside the data
 * into zero bytes, and the typed reads and CopyFrom build on Read and Write. Two path helpers at
 * the end step over Shift-JIS characters.
 */
#include "adventure/files/file_stream.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "adventure/files/pac_archive.h"
#include "platform/text.h"

namespace {

struct Resource {
  std::string name;
  std::string type;
  // Not owned: only the pointer is kept, while name and type are copied.
  const uint8_t* data;
  size_t size;
};

// Guards the list below, which is built on first use, so registering from another file's static
// initialiser works too.
std::mutex g_resourceMutex;
std::vector<Resource>& Resources() {
  static std::vector<Resource> list;
  return list;
}

// An unbounded memory view ends here (positions stay within int64_t).
constexpr uint64_t kUnboundedEnd = uint64_t{1} << 62;

}  // namespace

FileStream::~FileStream() { Close(); }

// Resets the fields of both backings, so nothing of the old source shows through after the next
// open. Closing twice does no harm.
bool FileStream::Close() {
  file_.Close();
  hostPath_.clear();
  owned_.reset();
  base_ = nullptr;
  cursor_ = 0;
  end_ = 0;
  size_ = pos_ = winStart_ = winEnd_ = 0;
  writable_ = false;
  kind_ = kClosed;
  return true;
}

bool FileStream::OpenFile(std::string_view path, bool write) {
  Close();
  auto host = write ? plat::fs::Resolve(path) : plat::fs::ResolveExisting(path);
  if (!host) return false;
  if (!file_.Open(*host, write ? plat::fs::File::ForWrite : plat::fs::File::ForRead)) return false;
  hostPath_ = *host;
  kind_ = kFile;
  writable_ = write;
  // A file opened for writing keeps an empty window here; Write moves winEnd_ as bytes arrive.
  if (!write) {
    int64_t s = file_.Size();
    size_ = winEnd_ = s > 0 ? static_cast<uint64_t>(s) : 0;
  }
  return true;
}

void FileStream::OpenView(uint8_t* base, uint64_t end, Kind kind) {
  base_ = base;
  cursor_ = 0;
  end_ = end;
  kind_ = kind;
}

bool FileStream::OpenMemory(void* block, uint32_t size) {
  Close();
  // With no known size, Size() reports 0xFFFFFFFF while the real bound for reads and writes is
  // kUnboundedEnd, so the two must not be mixed.
  if (size == 0) {
    OpenView(static_cast<uint8_t*>(block), kUnboundedEnd, kMemory);
    size_ = 0xFFFFFFFFu;
  } else {
    OpenView(static_cast<uint8_t*>(block), size, kMemory);
    size_ = size;
  }
  writable_ = true;
  return true;
}

void FileStream::RegisterResource(std::string_view name, std::string_view type, const void* data, size_t size) {
  std::lock_guard<std::mutex> lock(g_resourceMutex);
  Resources().push_back({std::string(name), std::string(type), static_cast<const uint8_t*>(data), size});
}

bool FileStream::OpenResource(std::string_view name, std::string_view type) {
  Close();
  // Held for the whole search, since a registration could reallocate the list under the loop. Of
  // duplicate names the first registered wins.
  std::lock_guard<std::mutex> lock(g_resourceMutex);
  for (const Resource& r : Resources()) {
    if (PacNameEquals(r.name, name) && PacNameEquals(r.type, type)) {
      // Read-only: writes are refused in Write.
      OpenView(const_cast<uint8_t*>(r.data), r.size, kResource);
      size_ = r.size;
      return true;
    }
  }
  return false;
}

bool FileStream::OpenMember(PacArchive* archive, std::string_view name) {
  Close();
  if (archive == nullptr) return false;
  const PacMember* m = archive->Find(name);
  if (m == nullptr) return false;
  const uint32_t size = m->expandedSize;
  // Handled before any allocation or file access. The null base is never dereferenced, because
  // Remaining is 0 and Read and Write return before their memcpy.
  if (size == 0) {
    // An empty member is present, just empty.
    OpenView(nullptr, 0, kMemory);
    return true;
  }
  // OpenInPlace leaves file_ at the member's first byte, so Tell gives the window's start. A
  // member of 200 bytes at offset 1000 gets the window 1000 to 1200; Seek(-50, 2) then goes to
  // 1150, where Tell gives 150 and Remaining 50.
  if (archive->OpenInPlace(name, file_)) {
    hostPath_ = m->containerPath;
    kind_ = kFile;
    winStart_ = pos_ = static_cast<uint64_t>(file_.Tell());
    winEnd_ = winStart_ + size;
    size_ = size;
    return true;
  }
  // A size too big to allocate makes the open fail instead of throwing. The block moves to owned_
  // only once it is completely filled.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size]);
  if (!block || !archive->ReadMember(name, block.get(), size)) return false;
  owned_ = std::move(block);
  OpenView(owned_.get(), size, kMemory);
  size_ = size;
  writable_ = true;
  return true;
}

uint64_t FileStream::Remaining() const {
  switch (kind_) {
    case kFile:
      return pos_ >= winStart_ && pos_ < winEnd_ ? winEnd_ - pos_ : 0;
    case kMemory:
    case kResource:
      // The sign is tested before the cast, as a negative cursor would otherwise become a huge
      // unsigned number.
      return cursor_ >= 0 && static_cast<uint64_t>(cursor_) < end_ ? end_ - static_cast<uint64_t>(cursor_) : 0;
    default:
      return 0;
  }
}

size_t FileStream::Read(void* buffer, size_t n) {
  uint64_t avail = Remaining();
  size_t count = n < avail ? n : static_cast<size_t>(avail);
  if (count == 0) return 0;
  if (kind_ == kFile) {
    // A short read advances pos_ by what really arrived, keeping it level with the file's own
    // position.
    size_t got = file_.Read(buffer, count);
    pos_ += got;
    return got;
  }
  std::memcpy(buffer, base_ + cursor_, count);
  cursor_ += static_cast<int64_t>(count);
  return count;
}

size_t FileStream::Write(const void* buffer, size_t n) {
  switch (kind_) {
    case kFile: {
      if (!writable_) return 0;
      size_t put = file_.Write(buffer, n);
      pos_ += put;
      // The size is the end of what was written, so rewriting after a Seek
      // does not count bytes twice.
      if (pos_ > winEnd_) winEnd_ = pos_;
      size_ = winEnd_;
      return put;
    }
    case kMemory: {
      // A block cannot grow: a write that crosses its end is cut there, and the returned count
      // tells the caller.
      uint64_t avail = Remaining();
      size_t count = n < avail ? n : static_cast<size_t>(avail);
      if (count == 0) return 0;
      std::memcpy(base_ + cursor_, buffer, count);
      cursor_ += static_cast<int64_t>(count);
      return count;
    }
    case kResource:
      return n;
    default:
      return 0;
  }
}

uint8_t FileStream::ReadU8() {
  uint8_t b[1] = {0};
  Read(b, 1);
  return b[0];
}

uint16_t FileStream::ReadU16() {
  uint8_t b[2] = {0, 0};
  Read(b, 2);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t FileStream::ReadU32() {
  // The zeros stand in for bytes that Read cannot deliver: with only 34 12 left, the result is
  // 0x00001234.
  uint8_t b[4] = {0, 0, 0, 0};
  Read(b, 4);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

size_t FileStream::WriteU32(uint32_t value) {
  // Splitting by shifts fixes the byte order whatever the host's own is.
  uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                  static_cast<uint8_t>(value >> 24)};
  return Write(b, 4);
}

size_t FileStream::CopyFrom(FileStream& source, size_t n) {
  // Checked before reading, so a closed target does not use up bytes of the source.
  if (kind_ == kClosed) return 0;
  std::vector<uint8_t> buf;
  uint64_t avail = source.Remaining();
  // Sized by what the source still has, so a huge n does not allocate a huge buffer. The source
  // advances by the bytes read even when Write stores fewer.
  buf.resize(n < avail ? n : static_cast<size_t>(avail));
  size_t got = source.Read(buf.data(), buf.size());
  if (got == 0) return 0;
  return Write(buf.data(), got);
}

// False only means the stream is closed. A refused target also returns true, so a caller that must
// know compares Tell.
bool FileStream::Seek(int64_t offset, int origin) {
  switch (kind_) {
    case kFile: {
      int64_t from = origin == 0 ? static_cast<int64_t>(winStart_)
                     : origin == 2 ? static_cast<int64_t>(winEnd_)
                                   : static_cast<int64_t>(pos_);
      int64_t target = 0;
      // A position before the file (or beyond any file) is refused and the
      // stream stays where it was.
      if (__builtin_add_overflow(from, offset, &target) || target < 0 ||
          file_.Seek(target, plat::fs::File::Begin) < 0)
        return true;
      pos_ = static_cast<uint64_t>(target);
      return true;
    }
    case kMemory:
    case kResource: {
      int64_t from = origin == 0 ? 0 : origin == 2 ? static_cast<int64_t>(end_) : cursor_;
      int64_t target = 0;
      // The cursor may land before the block or past its end; Remaining then gives 0 until another
      // Seek brings it back.
      if (!__builtin_add_overflow(from, offset, &target)) cursor_ = target;  // else it stays
      return true;
    }
    default:
      return false;
  }
}

uint32_t FileStream::Tell() const {
  switch (kind_) {
    case kFile:
      return static_cast<uint32_t>(pos_ - winStart_);
    case kMemory:
    case kResource:
      return static_cast<uint32_t>(cursor_);
    default:
      return 0;
  }
}

bool FileStream::GetWriteTime(FileWriteTime& out) const {
  // A member read in place counts as a file and reports its container's time; an expanded member
  // has none.
  if (kind_ != kFile) return false;
  struct stat st;
  if (::stat(hostPath_.c_str(), &st) != 0) return false;
  std::tm tm{};
  time_t t = st.st_mtim.tv_sec;
  if (localtime_r(&t, &tm) == nullptr) return false;
  // The C library counts years from 1900 and months from 0, so March 2001 arrives as 101 and 2 and
  // is stored as 2001 and 3.
  out.year = static_cast<uint16_t>(tm.tm_year + 1900);
  out.month = static_cast<uint16_t>(tm.tm_mon + 1);
  out.dayOfWeek = static_cast<uint16_t>(tm.tm_wday);
  out.day = static_cast<uint16_t>(tm.tm_mday);
  out.hour = static_cast<uint16_t>(tm.tm_hour);
  out.minute = static_cast<uint16_t>(tm.tm_min);
  out.second = static_cast<uint16_t>(tm.tm_sec);
  out.milliseconds = static_cast<uint16_t>(st.st_mtim.tv_nsec / 1000000);
  return true;
}

std::string PathFileName(std::string_view path) {
  size_t cut = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (plat::IsSjisLead(c) && i + 1 < path.size()) {
      ++i;  // the trail byte may be 0x5C and is not a separator
      continue;
    }
    if (c == '\\' && i > 0) cut = i;
  }
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

void PathAddBackslash(std::string& path) {
  if (path.size() < 2) return;
  bool endsWithBackslash = false;
  // Looking at the last byte alone would not do: a path ending in the bytes 83 5C ends in one
  // Shift-JIS character and still needs its backslash.
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (plat::IsSjisLead(c) && i + 1 < path.size()) {
      endsWithBackslash = false;
      ++i;
      continue;
    }
    endsWithBackslash = c == '\\';
  }
  if (!endsWithBackslash) path.push_back('\\');
}

/*
 * Keeps one flat list of members, gathered from PAC containers and loose files, and delivers their
 * bytes by name. Adding a container reads only its table; the data stays on disk, and the file is
 * opened again for each access. Stored members can be opened in place, while ReadMember also
 * expands packed ones with the two decoders. Those exist from Init until Clear, so after Clear
 * reading fails until Init runs again. Searches run in the order of adding, so an earlier member
 * hides a later one of the same name.
 */
#include "adventure/files/pac_archive.h"

#include <cstring>

#include "engine/services.h"
#include "adventure/files/file_stream.h"
#include "adventure/files/huffman.h"
#include "adventure/files/lzss.h"
#include "platform/bytes.h"

namespace {

// More entries than any archive of the game holds (about 76 MiB of table)
// mark a damaged or foreign file.
constexpr uint32_t kMaxMembers = 1u << 20;
// Width of the name field; with the three 32-bit numbers behind it an entry takes 76 bytes.
constexpr size_t kPacNameSize = 64;

// Host path of an existing file, made absolute.
std::optional<std::string> FullHostPath(std::string_view path) {
  auto host = plat::fs::ResolveExisting(path);
  if (!host) return std::nullopt;
  // Members keep this path and reopen it later, so a relative one would stop working once the
  // current directory changed.
  if (host->empty() || (*host)[0] != '/') return plat::fs::CurrentDir() + "/" + *host;
  return host;
}

// Whether an entry's claims fit the file: its bytes inside it, and its
// expanded size no more than its stored bytes can produce.
const char* CheckEntry(uint32_t method, uint64_t offset, uint64_t expanded, uint64_t stored, uint64_t fileSize) {
  // The offset is tested first so that the subtraction cannot wrap below zero. In a file of 100
  // bytes, offset 90 with 20 stored bytes fails, since only 10 remain.
  if (offset > fileSize || stored > fileSize - offset) return "stored bytes outside the file";
  switch (method) {
    case kPacStored:
      // Stored members are read by their expanded size, so that number has to fit the file as
      // well.
      if (expanded > fileSize - offset) return "bytes outside the file";
      return nullptr;
    case kPacLzss:
      // Ten stored bytes may claim at most 90 expanded ones.
      if (expanded > LzssDecoder::MaxExpanded(stored)) return "expanded size beyond what its bytes hold";
      return nullptr;
    case kPacHuffman:
      // Every byte costs at least one code bit, except in a block of one
      // repeated value, whose whole packed form is its 2-byte lone leaf.
      if (expanded > stored * 8 && !(stored == 2 && expanded <= PacArchive::kMaxLoneLeafExpanded))
        return "expanded size beyond what its bytes hold";
      return nullptr;
    default:
      return "unknown method";
  }
}

}  // namespace

bool PacNameEquals(std::string_view a, std::string_view b) {
  // Different lengths never match, which also lets the loop index both names with one counter.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // Folds only the ASCII letters, so the result does not depend on the locale: A, 65, becomes a,
    // 97.
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

PacArchive::PacArchive() { Init(); }

PacArchive::~PacArchive() { Clear(); }

// Also drops all members, so it starts an empty archive and is not a way to refresh a filled one.
void PacArchive::Init() {
  members_.clear();
  lzss_ = std::make_unique<LzssDecoder>();
  huffman_ = std::make_unique<HuffmanCodec>();
}

void PacArchive::Clear() {
  members_.clear();
  members_.shrink_to_fit();
  lzss_.reset();
  huffman_.reset();
}

// Takes all of a container or nothing: members_ is untouched until each entry has passed its
// check.
bool PacArchive::AddPac(std::string_view path) {
  auto full = FullHostPath(path);
  if (!full) return false;
  plat::fs::File f;
  if (!f.Open(*full, plat::fs::File::ForRead)) return false;
  const int64_t fileSize = f.Size();
  uint8_t header[kPacHeaderSize];
  if (fileSize < kPacHeaderSize || f.Read(header, sizeof header) != sizeof header) {
    SYS_DebugPrint("%s: not a PAC file (too short)", full->c_str());
    return false;
  }
  plat::ByteReader h(header, sizeof header);
  char magic[4];
  h.Bytes(magic, sizeof magic);
  const uint32_t count = h.U32();
  const uint32_t method = h.U32();
  // Only the first three bytes are compared; the fourth may be anything. A mismatch returns
  // without a report.
  if (std::memcmp(magic, "PAC", 3) != 0) return false;
  // The method belongs to the whole container and is copied into each of its members below.
  if (method > kPacHuffman) {
    SYS_DebugPrint("%s: unknown PAC method %u", full->c_str(), method);
    return false;
  }
  // Computed in 64 bits: 100,000,000 entries of 76 bytes make 7.6 billion, which would wrap in 32.
  // Both limits on the count are tested before the table is allocated.
  const uint64_t tableEnd = kPacHeaderSize + uint64_t{count} * kPacEntrySize;
  if (tableEnd > static_cast<uint64_t>(fileSize)) {
    SYS_DebugPrint("%s: %u entries do not fit in %lld bytes", full->c_str(), count,
                   static_cast<long long>(fileSize));
    return false;
  }
  if (count > kMaxMembers) {
    SYS_DebugPrint("%s: %u entries, more than an archive holds (%u)", full->c_str(), count, kMaxMembers);
    return false;
  }
  std::vector<uint8_t> table(static_cast<size_t>(tableEnd - kPacHeaderSize));
  if (!table.empty() && f.Read(table.data(), table.size()) != table.size()) {
    SYS_DebugPrint("%s: entry table cannot be read", full->c_str());
    return false;
  }
  plat::ByteReader r(table);
  // Collected apart from members_, so a bad entry halfway through discards the good ones before
  // it.
  std::vector<PacMember> added;
  added.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    PacMember m;
    char name[kPacNameSize];
    r.Text(name, sizeof name, kPacNameSize);  // at most 63 characters and the NUL
    m.name = name;
    m.containerPath = *full;
    m.offset = r.U32();
    m.expandedSize = r.U32();
    m.storedSize = r.U32();
    m.method = method;
    if (const char* why =
            CheckEntry(method, m.offset, m.expandedSize, m.storedSize, static_cast<uint64_t>(fileSize))) {
      SYS_DebugPrint("%s: entry %u \"%s\": %s", full->c_str(), i, m.name.c_str(), why);
      return false;
    }
    added.push_back(std::move(m));
  }
  for (auto& m : added) members_.push_back(std::move(m));
  return true;
}

// Takes the folder's own files and skips subfolders. A file that cannot be added is passed over,
// so true only says that the folder exists.
bool PacArchive::AddDirectory(std::string_view folder) {
  if (!plat::fs::IsDirectory(folder)) return false;
  std::string base(folder);
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base.push_back('\\');
  for (const std::string& name : plat::fs::ListDir(folder)) {
    std::string path = base + name;
    if (plat::fs::IsDirectory(path)) continue;
    AddFile(path);
  }
  return true;
}

bool PacArchive::AddFile(std::string_view path) {
  auto full = FullHostPath(path);
  if (!full || plat::fs::IsDirectory(*full)) return false;
  const int64_t size = plat::fs::FileSize(*full);
  if (size < 0) return false;
  // Member sizes are 32-bit, and a larger file would be recorded with a truncated size.
  if (size > 0xFFFFFFFFll) {
    SYS_DebugPrint("%s: too large for an archive member", full->c_str());
    return false;
  }
  PacMember m;
  // The name is cut at a slash because the path is already a host path here, not one with
  // backslashes.
  size_t slash = full->find_last_of('/');
  m.name = slash == std::string::npos ? *full : full->substr(slash + 1);
  m.containerPath = *full;
  m.expandedSize = m.storedSize = static_cast<uint32_t>(size);
  m.method = kPacStored;
  members_.push_back(std::move(m));
  return true;
}

// The pointer leads into members_: adding members, Init or Clear can leave it dangling, so use it
// before any of those.
const PacMember* PacArchive::Find(std::string_view name) const {
  for (const PacMember& m : members_) {
    if (PacNameEquals(m.name, name)) return &m;
  }
  return nullptr;
}

uint32_t PacArchive::MemberSize(std::string_view name) const {
  const PacMember* m = Find(name);
  // Zero means either a missing or an empty member; Find tells them apart.
  return m != nullptr ? m->expandedSize : 0;
}

bool PacArchive::OpenInPlace(std::string_view name, plat::fs::File& out) const {
  const PacMember* m = Find(name);
  // A member without a container path comes from a resource and has no file to open.
  if (m == nullptr || m->method != kPacStored || m->containerPath.empty()) return false;
  if (!out.Open(m->containerPath, plat::fs::File::ForRead)) return false;
  // On success the file stands at the member's first byte, which FileStream::OpenMember relies on
  // to place its window.
  if (out.Seek(m->offset, plat::fs::File::Begin) != static_cast<int64_t>(m->offset)) {
    out.Close();
    return false;
  }
  return true;
}

// The caller provides at least expandedSize bytes; any beyond that stay untouched. After a failure
// the buffer may already hold part of the output.
bool PacArchive::ReadMember(std::string_view name, uint8_t* out, size_t outSize) {
  const PacMember* m = Find(name);
  if (m == nullptr || outSize < m->expandedSize) return false;
  if (lzss_ == nullptr || huffman_ == nullptr) return false;
  FileStream src;
  if (m->containerPath.empty()) {
    if (!src.OpenResource(m->resourceName, m->resourceType)) return false;
  } else if (!src.OpenFile(m->containerPath, false)) {
    return false;
  }
  // The stream covers the whole container or resource, so the member's offset counts from its
  // start.
  src.Seek(m->offset, 0);
  if (m->method == kPacStored) {
    if (src.Read(out, m->expandedSize) != m->expandedSize) {
      SYS_DebugPrint("%s: member \"%s\" is cut short", m->containerPath.c_str(), m->name.c_str());
      return false;
    }
    return true;
  }
  std::vector<uint8_t> packed(m->storedSize);
  if (src.Read(packed.data(), packed.size()) != packed.size()) {
    SYS_DebugPrint("%s: member \"%s\" is cut short", m->containerPath.c_str(), m->name.c_str());
    return false;
  }
  size_t got = 0;
  if (m->method == kPacLzss) {
    got = lzss_->Decode(out, m->expandedSize, packed.data(), packed.size());
  } else if (m->method == kPacHuffman) {
    // The codec reads ones past the end of its input; codes that need more
    // bytes than the member stores mean the member was cut short.
    uint64_t bits = 0;
    got = huffman_->Decode(out, m->expandedSize, packed.data(), packed.size(), &bits);
    // Bits are rounded up to bytes: 17 bits need 3 bytes, so with only 2 stored the result is set
    // to 0 and the size check below rejects the member.
    if ((bits + 7) / 8 > packed.size()) got = 0;
  } else {
    return false;
  }
  // Expansion from LZSS that runs out of input early returns a smaller count and is caught here.
  if (got != m->expandedSize) {
    SYS_DebugPrint("%s: member \"%s\" is damaged (%zu of %u bytes)", m->containerPath.c_str(), m->name.c_str(), got,
                   m->expandedSize);
    return false;
  }
  return true;
}

bool PacArchive::FullPath(std::string_view name, std::string& out) const {
  for (const PacMember& m : members_) {
    // Unlike Find, this passes over packed members, so a stored one added later under the same
    // name is still found. For a member inside a PAC the path is that of the container.
    if (m.method == kPacStored && PacNameEquals(m.name, name)) {
      out = m.containerPath;
      return true;
    }
  }
  return false;
}

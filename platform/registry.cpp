/*
 * Keeps named values in one file that is read whole and replaced whole. Write and Delete load all
 * values, change the list in memory and save it; Read and KeyExists load the file again on each
 * call, so there is no cached copy to keep in step. One mutex is held from load to save, so two
 * threads cannot each load the same list and lose the other's change.
 */
#include "platform/registry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/debug.h"
#include "platform/files.h"
#include "platform/registry_store.h"
#include "platform/bytes.h"

namespace plat::reg {

namespace store {

namespace {

// Writes into a buffer sized beforehand: growing a vector by inserts makes
// gcc 12 at -O3 see a copy past a 4-byte allocation (a false stringop-overflow).
struct Writer {
  // Advances past the bytes written and is not checked against an end, so the buffer must be sized
  // beforehand for all that goes in.
  uint8_t* p;
  void U32(uint32_t v) {
    // Low byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
  }
  void Bytes(const void* src, size_t n) {
    // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
    if (n != 0) std::memcpy(p, src, n);
    p += n;
  }
};

// Parse rejects the whole file over one unlisted type, so a new enumerator of Type must be added
// here as well, or stores that hold it read as damaged.
bool KnownType(uint32_t t) {
  return t == static_cast<uint32_t>(Type::String) || t == static_cast<uint32_t>(Type::Binary) ||
         t == static_cast<uint32_t>(Type::Dword) || t == static_cast<uint32_t>(Type::MultiString);
}

}  // namespace

// Works byte by byte through a table built on the first call; the nine ASCII bytes "123456789"
// give 0xCBF43926.
uint32_t Crc32(const uint8_t* data, size_t size) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

bool Parse(const uint8_t* data, size_t size, std::vector<Value>& out) {
  out.clear();
  ByteReader r(data, size);
  uint8_t magic[4];
  r.Bytes(magic, 4);
  const uint32_t version = r.U32();
  const uint32_t count = r.U32();
  const uint32_t bodySize = r.U32();
  const uint32_t crc = r.U32();
  // Ok() is tested first, so magic is not compared after a read that failed.
  if (!r.Ok() || std::memcmp(magic, "VREG", 4) != 0 || version != 1) return false;
  // The body must fill the rest exactly: a file cut short or with bytes appended is refused.
  if (bodySize != r.Remaining()) return false;
  ByteReader body = r.Sub(bodySize);
  if (Crc32(body.Here(), bodySize) != crc) return false;
  // Each value takes at least 16 bytes, so count is bounded by the body.
  if (count > bodySize / 16) return false;

  std::vector<Value> values;
  // With count bounded, a damaged header cannot ask for a huge allocation: a 160-byte body admits
  // at most 10 values.
  values.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Value v;
    const uint32_t keyLen = body.U32();
    if (keyLen > kMaxKeyLen) return false;
    const std::span<const uint8_t> key = body.Span(keyLen);
    const uint32_t nameLen = body.U32();
    if (nameLen > kMaxNameLen) return false;
    const std::span<const uint8_t> name = body.Span(nameLen);
    const uint32_t type = body.U32();
    const uint32_t dataLen = body.U32();
    if (!body.Ok() || !KnownType(type) || dataLen > kMaxDataLen) return false;
    const std::span<const uint8_t> bytes = body.Span(dataLen);
    if (!body.Ok()) return false;
    v.key.assign(key.begin(), key.end());
    v.name.assign(name.begin(), name.end());
    v.type = static_cast<Type>(type);
    v.data.assign(bytes.begin(), bytes.end());
    values.push_back(std::move(v));
  }
  // The checksum covers the body but not the header, so a count that is too small shows up only
  // here, as bytes left over.
  if (!body.AtEnd()) return false;
  // The values are gathered in a local list and handed over last, so each failure above leaves out
  // empty.
  out = std::move(values);
  return true;
}

std::vector<uint8_t> Serialize(const std::vector<Value>& values) {
  size_t bodySize = 0;
  // 16 is the four u32 fields of a value. An 8-byte key, a 4-byte name and 4 bytes of data take
  // 32. The sum must match what the loop below writes, byte for byte.
  for (const Value& v : values) bodySize += 16 + v.key.size() + v.name.size() + v.data.size();
  std::vector<uint8_t> out(kHeaderSize + bodySize);
  Writer w{out.data() + kHeaderSize};
  for (const Value& v : values) {
    w.U32(static_cast<uint32_t>(v.key.size()));
    w.Bytes(v.key.data(), v.key.size());
    w.U32(static_cast<uint32_t>(v.name.size()));
    w.Bytes(v.name.data(), v.name.size());
    w.U32(static_cast<uint32_t>(v.type));
    w.U32(static_cast<uint32_t>(v.data.size()));
    w.Bytes(v.data.data(), v.data.size());
  }
  const uint8_t* body = out.data() + kHeaderSize;
  // The header is filled last because it carries the checksum of the finished body; the magic and
  // four u32 fields make up kHeaderSize.
  Writer h{out.data()};
  h.Bytes("VREG", 4);
  h.U32(1);
  h.U32(static_cast<uint32_t>(values.size()));
  h.U32(static_cast<uint32_t>(bodySize));
  h.U32(Crc32(body, bodySize));
  return out;
}

}  // namespace store

namespace {

std::mutex g_mutex;
std::string g_folderOverride;

// Environment values count only when absolute, since a relative one would tie the store to the
// current folder. The override is used as given, without "/veltrane" added.
std::string StoreFolder() {
  if (!g_folderOverride.empty()) return g_folderOverride;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/veltrane";
  const char* home = std::getenv("HOME");
  std::string h = home != nullptr ? home : "";
  if (h.empty() || h[0] != '/') {
    if (passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) h = pw->pw_dir;
  }
  if (h.empty()) h = "/tmp";
  return h + "/.config/veltrane";
}

// Folds ASCII letters only, so the result does not depend on the locale and other bytes stay as
// they are.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// "\Software\\A\" and "software\a" name the same key.
std::string NormalKey(std::string_view key) {
  std::string out;
  size_t start = 0;
  // Runs one step past the end to close the last component like the others. Empty components are
  // dropped, so a key of backslashes alone becomes empty, which Write, Delete and KeyExists
  // refuse.
  for (size_t i = 0; i <= key.size(); ++i) {
    if (i == key.size() || key[i] == '\\') {
      if (i > start) {
        if (!out.empty()) out.push_back('\\');
        out.append(key.substr(start, i - start));
      }
      start = i + 1;
    }
  }
  return out;
}

bool SameKey(const std::string& a, const std::string& b) { return Lower(NormalKey(a)) == Lower(NormalKey(b)); }

// The most the store file may hold: two of the largest values and room for
// many small ones. A write that would make it larger is refused, so the file
// the store writes can always be read back.
constexpr size_t kMaxStoreSize = size_t{2} * store::kMaxDataLen + (size_t{1} << 20);

// Set when the store file exists but cannot be read (not a regular file, no
// permission, too large): it is left as it is for the rest of the run, since
// writing would replace every value it holds. SetStoreFolder clears it.
bool g_storeKept = false;

// The stored values; false when the file exists but cannot be read (a missing
// or damaged file reads as empty).
bool Load(std::vector<store::Value>& values) {
  values.clear();
  if (g_storeKept) return false;
  std::vector<uint8_t> bytes;
  if (fs::ReadAll(StorePath(), bytes, kMaxStoreSize)) {
    // Parse leaves values empty when the bytes are damaged, so such a store counts as empty and
    // the next successful Write replaces it.
    store::Parse(bytes.data(), bytes.size(), values);
    return true;
  }
  if (fs::LastErrorCode() == fs::Error::Missing) return true;
  // Later calls return at the top, so the message below appears once until SetStoreFolder clears
  // the flag.
  g_storeKept = true;
  DebugOutput("settings store " + StorePath() + " cannot be read (" + fs::LastError() +
              "); it is not written in this run\n");
  return false;
}

bool Save(const std::vector<store::Value>& values) {
  if (g_storeKept) return false;
  std::vector<uint8_t> bytes = store::Serialize(values);
  // Refused before the disk is touched, so the previous store stays as it was.
  if (bytes.size() > kMaxStoreSize) return false;
  if (!fs::MakeDirs(StoreFolder())) return false;
  return fs::AtomicReplace(StorePath(), bytes.data(), bytes.size());
}

}  // namespace

bool Read(const std::string& key, const std::string& name, void* buf, size_t cap, size_t* size, Type* type) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<store::Value> values;
  // The result can be ignored: a failed load leaves the list empty and the lookup ends in false.
  Load(values);
  for (const store::Value& v : values) {
    if (!SameKey(v.key, key) || Lower(v.name) != Lower(name)) continue;
    // Copies what fits but reports the full size: a 10-byte value read with cap 4 writes 4 bytes
    // and sets *size to 10. A null buf just asks for size and type.
    if (buf != nullptr && cap > 0) std::memcpy(buf, v.data.data(), std::min(cap, v.data.size()));
    if (size != nullptr) *size = v.data.size();
    if (type != nullptr) *type = v.type;
    return true;
  }
  return false;
}

bool Write(const std::string& key, const std::string& name, Type type, const void* data, size_t size) {
  const std::string k = NormalKey(key);
  // These are the limits Parse enforces; one longer value in the file would make it reject all the
  // others too.
  if (k.empty() || k.size() > store::kMaxKeyLen || name.size() > store::kMaxNameLen || size > store::kMaxDataLen ||
      (size > 0 && data == nullptr))
    return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<store::Value> values;
  if (!Load(values)) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  bool found = false;
  for (store::Value& v : values) {
    // An update changes type and data but keeps the key and name as first spelled. Appending only
    // when nothing matches keeps Write from creating duplicates.
    if (SameKey(v.key, k) && Lower(v.name) == Lower(name)) {
      v.type = type;
      v.data.assign(p, p + size);
      found = true;
      break;
    }
  }
  if (!found) {
    store::Value v;
    v.key = k;
    v.name = name;
    v.type = type;
    v.data.assign(p, p + size);
    values.push_back(std::move(v));
  }
  return Save(values);
}

bool Delete(const std::string& key, const std::string& name) {
  const std::string k = Lower(NormalKey(key));
  if (k.empty()) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<store::Value> values;
  if (!Load(values)) return false;
  size_t before = values.size();
  std::erase_if(values, [&](const store::Value& v) {
    std::string vk = Lower(NormalKey(v.key));
    if (!name.empty()) return vk == k && Lower(v.name) == Lower(name);
    // The character after the prefix must be a backslash: deleting "software\a" also takes
    // "software\a\b" but leaves "software\ab".
    return vk == k || (vk.size() > k.size() && vk.compare(0, k.size(), k) == 0 && vk[k.size()] == '\\');
  });
  // Nothing matched, so the file is not rewritten and the caller gets false.
  if (values.size() == before) return false;
  return Save(values);
}

// Keys have no record of their own: one exists as long as a value lies in or below it, and goes
// with the last such value.
bool KeyExists(const std::string& key) {
  const std::string k = Lower(NormalKey(key));
  if (k.empty()) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<store::Value> values;
  Load(values);
  for (const store::Value& v : values) {
    const std::string vk = Lower(NormalKey(v.key));
    if (vk == k || (vk.size() > k.size() && vk.compare(0, k.size(), k) == 0 && vk[k.size()] == '\\')) return true;
  }
  return false;
}

// Must not lock g_mutex: Load and Save call this while it is held, and a std::mutex cannot be
// locked twice by one thread.
std::string StorePath() { return StoreFolder() + "/registry"; }

void SetStoreFolder(const std::string& hostFolder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_folderOverride = hostFolder;
  // The flag concerned the former file; left set, it would block a readable store in the new
  // folder.
  g_storeKept = false;
}

}  // namespace plat::reg

/*
 * Reads a stream's remaining bytes, or through it a whole archive member, into a vector in one go,
 * checking the size limit before memory is taken.
 */
#include "adventure/media/member_bytes.h"

#include <new>

#include "adventure/adv_debug.h"
#include "adventure/files/file_stream.h"

bool ReadStreamBytes(FileStream& stream, size_t maxSize, std::vector<uint8_t>& out, const char* label) {
  out.clear();
  const uint64_t n = stream.Remaining();
  if (n > maxSize) {
    AdvDebugReport("%s: %llu bytes, more than the %zu taken", label, static_cast<unsigned long long>(n), maxSize);
    return false;
  }
  try {
    out.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    AdvDebugReport("%s: no memory for %llu bytes", label, static_cast<unsigned long long>(n));
    return false;
  }
  // An empty stream succeeds with an empty vector and without a read; a short read clears the
  // vector, so no partial data is left behind.
  if (n != 0 && stream.Read(out.data(), out.size()) != out.size()) {
    AdvDebugReport("%s: cannot be read whole", label);
    out.clear();
    return false;
  }
  return true;
}

bool ReadMemberBytes(PacArchive* archive, const char* name, size_t maxSize, std::vector<uint8_t>& out) {
  out.clear();
  if (!archive || !name) return false;
  FileStream s;
  if (!s.OpenMember(archive, name)) return false;
  return ReadStreamBytes(s, maxSize, out, name);
}

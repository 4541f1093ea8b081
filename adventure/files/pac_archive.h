// Archives: ".pac" files and folders of loose files, mapped name -> bytes.
//
// PAC file, little-endian:
//   0   4       "PAC" and a NUL (only the first three bytes are compared)
//   4   4       u32 entry count
//   8   4       u32 method of every member: 0 stored, 1 LZSS, 2 Huffman
//   12  76 x n  entries (PacEntry)
// Members are looked up in the order added, names compared ignoring ASCII
// case; the first match wins. Every entry of a PAC file is checked against the
// file when it is added: a file with an entry outside it is refused whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

class HuffmanCodec;
class LzssDecoder;

// One stored entry of a PAC file.
struct PacEntry {
  char name[64];  // NUL-terminated
  uint32_t offset;        // from the start of the PAC file
  uint32_t expandedSize;
  uint32_t storedSize;    // bytes at the offset
};
static_assert(sizeof(PacEntry) == 76);
static_assert(offsetof(PacEntry, offset) == 64);
static_assert(offsetof(PacEntry, expandedSize) == 68);
static_assert(offsetof(PacEntry, storedSize) == 72);

constexpr uint32_t kPacHeaderSize = 12;
constexpr uint32_t kPacEntrySize = 76;
enum PacMethod : uint32_t { kPacStored = 0, kPacLzss = 1, kPacHuffman = 2 };

struct PacMember {
  std::string name;
  std::string containerPath;  // host path of the PAC file or loose file
  std::string resourceName;   // read from a built-in resource when the path is empty
  std::string resourceType;
  uint32_t offset = 0;
  uint32_t expandedSize = 0;
  uint32_t storedSize = 0;
  uint32_t method = kPacStored;
};

class PacArchive {
 public:
  // Largest member a Huffman entry may claim when its stored bytes are only a
  // lone-leaf tree (one repeated value, no code bits).
  static constexpr uint32_t kMaxLoneLeafExpanded = 64u << 20;

  PacArchive();
  virtual ~PacArchive();
  PacArchive(const PacArchive&) = delete;
  PacArchive& operator=(const PacArchive&) = delete;

  void Init();
  void Clear();

  // Adds every member of a PAC file. False (nothing added) when the file cannot
  // be opened, its magic differs or it is damaged.
  bool AddPac(std::string_view path);
  // Adds every file directly inside the folder as a stored member (subfolders
  // are not entered). False when the folder cannot be listed.
  bool AddDirectory(std::string_view folder);
  // Adds one loose file as a stored member named by its file name.
  bool AddFile(std::string_view path);

  const PacMember* Find(std::string_view name) const;
  // Expanded size of the first match, 0 when none.
  uint32_t MemberSize(std::string_view name) const;
  // A stored member: its container opened for reading, positioned at the
  // member's offset. False for compressed members.
  bool OpenInPlace(std::string_view name, plat::fs::File& out) const;
  // The whole member, expanded, into a block of at least the expanded size.
  bool ReadMember(std::string_view name, uint8_t* out, size_t outSize);
  // Container path of the first stored member of this name (compressed
  // members of the same name are passed over).
  bool FullPath(std::string_view name, std::string& out) const;

  size_t Count() const { return members_.size(); }
  const PacMember& Member(size_t i) const { return members_[i]; }

 private:
  std::vector<PacMember> members_;
  std::unique_ptr<LzssDecoder> lzss_;
  std::unique_ptr<HuffmanCodec> huffman_;
};

// Names compared as the archive compares them.
bool PacNameEquals(std::string_view a, std::string_view b);

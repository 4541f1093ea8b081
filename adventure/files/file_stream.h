// One byte-stream interface over a plain file, a caller's memory block, a
// resource built into the program, or a member of a PacArchive.
//
// A file stream is a window of its file: the whole file for OpenFile, the
// member's bytes for a stored archive member (read in place, never copied).
// Positions are not clamped by Seek; reads outside the window return nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

class PacArchive;

// A file's last-write time in local time, field for field as the game keeps it.
struct FileWriteTime {
  uint16_t year;
  uint16_t month;
  uint16_t dayOfWeek;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
};

class FileStream {
 public:
  enum Kind : uint32_t { kClosed = 0, kFile = 1, kMemory = 2, kResource = 3 };

  FileStream() = default;
  virtual ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Reading: the file must exist; window = the whole file. Writing: created or
  // truncated, size 0. False when the file cannot be opened.
  bool OpenFile(std::string_view path, bool write);
  // Read/write view of the caller's block (not owned); size 0 means unbounded.
  bool OpenMemory(void* block, uint32_t size);
  // Read-only view of a resource registered with RegisterResource.
  bool OpenResource(std::string_view name, std::string_view type);
  // A member of the archive: stored members are read in place from their
  // container file, compressed ones are expanded once into a block the stream
  // owns. A member of zero length opens as an empty stream. False when the
  // member is missing or cannot be read.
  bool OpenMember(PacArchive* archive, std::string_view name);
  bool Close();

  size_t Read(void* buffer, size_t n);
  size_t Write(const void* buffer, size_t n);
  // Little-endian typed reads; bytes past the end read as 0.
  uint8_t ReadU8();
  uint16_t ReadU16();
  uint32_t ReadU32();
  size_t WriteU32(uint32_t value);
  // Reads up to n bytes of the source and writes what was read here.
  size_t CopyFrom(FileStream& source, size_t n);
  // Origin 0: from the start, 2: from the end, any other: from the position.
  bool Seek(int64_t offset, int origin);
  // Position relative to the start; 0 when closed.
  uint32_t Tell() const;
  bool GetWriteTime(FileWriteTime& out) const;

  Kind kind() const { return kind_; }
  bool IsOpen() const { return kind_ != kClosed; }
  // For a file read: the window's size; written: bytes written; memory: the
  // block's size (0xFFFFFFFF when unbounded); member: its expanded size.
  uint64_t Size() const { return size_; }
  // Bytes between the position and the end (0 when outside).
  uint64_t Remaining() const;

  // Makes a block of bytes available to OpenResource under (name, type), names
  // compared ignoring case. The bytes must outlive every stream over them.
  static void RegisterResource(std::string_view name, std::string_view type, const void* data, size_t size);

 private:
  void OpenView(uint8_t* base, uint64_t end, Kind kind);

  plat::fs::File file_;
  std::string hostPath_;  // kind 1, for the write time
  uint64_t size_ = 0;
  uint64_t pos_ = 0;       // kind 1: absolute in the file
  uint64_t winStart_ = 0;  // kind 1
  uint64_t winEnd_ = 0;    // kind 1
  uint8_t* base_ = nullptr;  // kinds 2, 3
  int64_t cursor_ = 0;       // kinds 2, 3: offset from base
  uint64_t end_ = 0;         // kinds 2, 3: offset of the end
  Kind kind_ = kClosed;
  bool writable_ = false;
  std::unique_ptr<uint8_t[]> owned_;  // an expanded archive member
};

// The part of a path behind its last backslash (one at index 0, or the second
// byte of a Shift-JIS character, does not count); the whole path without one.
std::string PathFileName(std::string_view path);
// Appends a backslash unless the path is shorter than 2 characters or already
// ends with one.
void PathAddBackslash(std::string& path);
